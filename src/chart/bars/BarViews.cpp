/*
 * Paints the chart's bars, their connect handles and the baseline shapes directly with a QPainter.
 * setFrame places a bar and drawTask stores its state and colours; paint reads only what was
 * stored, so a changed task shows after the next drawTask. The base class does the painting and
 * asks its subclasses for the outline through shapeForRect. Frames are in the row's coordinates,
 * whereas outlines start at 0, 0 and are moved into place by translating the painter.
 */
#include "chart/bars/BarViews.h"

#include "chart/bars/ChartShapes.h"
#include "model/TaskHelper.h"
#include "model/TaskProtocol.h"
#include "appearance/AppColors.h"

#include <QPainter>

namespace {

constexpr double kFallbackHandleSide = 10.0;

QImage connectImage(const char *name)
{
    // A missing resource gives a null image, which imageSize and paint answer with the oval.
    return QImage(QStringLiteral(":/images/%1").arg(QLatin1String(name)));
}

// The clip keeps only the inner half of a stroke, so a bar never grows past its frame.
void strokeInside(QPainter *painter, const QPainterPath &path, const QColor &color, double width)
{
    painter->save();
    // Intersecting keeps a clip the caller has set; replacing it would let the stroke show outside
    // that area.
    painter->setClipPath(path, Qt::IntersectClip);
    painter->setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);
    painter->restore();
}

} // namespace

QSizeF ConnectImageView::imageSize() const
{
    if (!imageConnect || imageConnect->isNull())
        return {kFallbackHandleSide, kFallbackHandleSide};
    // Size in logical units: an image 40 pixels wide with a ratio of 2 takes up 20.
    return QSizeF(imageConnect->size()) / imageConnect->devicePixelRatio();
}

void ConnectImageView::paint(QPainter *painter) const
{
    if (hidden || frame.isEmpty())
        return;
    if (imageConnect && !imageConnect->isNull()) {
        const QSizeF size = imageSize();
        // The image keeps its own size and is centred, never stretched: 20 wide in a frame of 30
        // starts 5 in.
        painter->drawImage(QPointF(frame.x() + (frame.width() - size.width()) / 2.0,
                                   frame.y() + (frame.height() - size.height()) / 2.0),
                           *imageConnect);
        return;
    }
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    // Leaves a tenth free on each side, so a 10 by 10 handle shows an 8 by 8 oval.
    painter->drawEllipse(QRectF(frame.x() + frame.width() * 0.1, frame.y() + frame.height() * 0.1,
                                frame.width() * 0.8, frame.height() * 0.8));
    painter->restore();
}

TaskViewProtocol::TaskViewProtocol()
{
    // Loaded once for the whole application, as the platform did at launch.
    static const QImage left = connectImage("icon_diagram_connect_left");
    static const QImage right = connectImage("icon_diagram_connect_right");
    // Function statics keep their address until the program ends, so the handles can hold plain
    // pointers that nobody has to free.
    m_left.imageConnect = &left;
    m_right.imageConnect = &right;
}

void TaskViewProtocol::setFrame(const QRectF &frame)
{
    m_frame = frame;
    connectViewFrame();
}

void TaskViewProtocol::connectViewFrame()
{
    const QSizeF l = m_left.imageSize();
    const QSizeF r = m_right.imageSize();
    // The handles lie outside the bar, touching its ends and centred on its height: for a bar from
    // x = 100 to 180 and handles 10 wide, they cover 90 to 100 and 180 to 190.
    m_left.frame = QRectF(m_frame.left() - l.width(), m_frame.top() + (m_frame.height() - l.height()) / 2.0,
                          l.width(), l.height());
    m_right.frame = QRectF(m_frame.right(), m_frame.top() + (m_frame.height() - r.height()) / 2.0, r.width(),
                           r.height());
}

void TaskViewProtocol::showConnectView(bool show, double mouseX)
{
    if (!show) {
        m_left.hidden = true;
        m_right.hidden = true;
        return;
    }
    // The exact middle belongs to the right handle: on a bar 80 wide, 39 shows the left one and 40
    // the right one.
    const bool left = mouseX < m_frame.width() / 2.0;
    m_left.hidden = !left;
    m_right.hidden = left;
    connectViewFrame();
}

void TaskViewProtocol::drawTask(const TaskProtocolMTG *, const BarState &state)
{
    // Overrides call this first and then set colours. Skipping it would leave shapeForRect, which
    // reads state(), with the old outline.
    m_state = state;
}

void TaskViewProtocol::setColors(const QColor &fill, const QColor &border, const QColor &complete)
{
    // rgba() keeps the alpha, and the readers use QColor::fromRgba because building a QColor
    // directly from a QRgb would drop it.
    m_taskColor = fill.rgba();
    m_borderColor = border.rgba();
    m_completeColor = complete.rgba();
}

QPainterPath TaskViewProtocol::mainPath() const
{
    QRectF rect(0.0, 0.0, m_frame.width(), m_frame.height());
    // Half a unit off each side: an 80 by 20 critical bar gets a 79 by 19 outline.
    if (m_state.critical)
        rect.adjust(0.5, 0.5, -0.5, -0.5);
    return shapeForRect(rect);
}

QRectF TaskViewProtocol::completePath() const
{
    if (m_state.completed == 0.0f)
        return {};
    // 25 percent of a bar 80 wide is 20. The value isn't limited here; above 100 the rectangle
    // runs past the bar, and paint's clip cuts it off.
    return QRectF(0.0, 0.0, m_frame.width() * double(m_state.completed) / 100.0, m_frame.height());
}

void TaskViewProtocol::paint(QPainter *painter) const
{
    if (m_frame.isEmpty())
        return;
    painter->save();
    painter->translate(m_frame.topLeft());
    const QPainterPath shape = mainPath();
    painter->setPen(Qt::NoPen);
    // The order matters: completion covers the fill, and the border comes last so that neither
    // hides it.
    painter->fillPath(shape, QColor::fromRgba(m_taskColor));
    const QRectF complete = completePath();
    if (!complete.isEmpty()) {
        // The clip makes the completion follow rounded or slanted edges, and its own save and
        // restore end the clip with it.
        painter->save();
        painter->setClipPath(shape, Qt::IntersectClip);
        painter->fillRect(complete, QColor::fromRgba(m_completeColor));
        painter->restore();
    }
    // Half of each width is clipped away, so 3.0 shows as 1.5 and 1.5 as 0.75.
    if (m_state.critical)
        strokeInside(painter, shape, QColor::fromRgba(m_state.criticalColor), 3.0);
    else
        strokeInside(painter, shape, QColor::fromRgba(m_borderColor), 1.5);
    painter->restore();
}

int TaskView::kind() const
{
    return kTaskKind;
}

void TaskView::drawTask(const TaskProtocolMTG *task, const BarState &state)
{
    TaskViewProtocol::drawTask(task, state);
    // Border and completion colours are derived from the fill, so a task needs just one colour.
    const VLColor color = VLColor::fromQColor(TaskHelper::getTaskColorWithTask(task));
    setColors(color.toQColor(), AppColors::borderColorFrom(color).toQColor(),
              AppColors::completeColorFrom(color).toQColor());
}

QPainterPath TaskView::shapeForRect(const QRectF &rect) const
{
    using namespace MYBezierPath;
    // With a baseline shown the bottom corners stay square, matching the baseline shape of type 0,
    // which rounds only its bottom corners.
    const unsigned mask = state().baselineShown ? (kTopLeft | kTopRight) : kAllCorners;
    return bezierPathWithRoundedRect(rect, mask, QSizeF(4.0, 4.0));
}

int MileStoneView::kind() const
{
    return kMileStoneKind;
}

void MileStoneView::drawTask(const TaskProtocolMTG *task, const BarState &state)
{
    TaskViewProtocol::drawTask(task, state);
    // The same colour rule as in TaskView, written out again; a change must be made in both to
    // keep tasks and milestones alike.
    const VLColor color = VLColor::fromQColor(TaskHelper::getTaskColorWithTask(task));
    setColors(color.toQColor(), AppColors::borderColorFrom(color).toQColor(),
              AppColors::completeColorFrom(color).toQColor());
}

QPainterPath MileStoneView::shapeForRect(const QRectF &rect) const
{
    // Mode 1 is the outline used above a baseline, mode 0 the one without; BaseObjectView draws
    // the baseline itself with mode 2.
    return MYBezierPath::getPathForMilestoneMode(state().baselineShown ? 1 : 0, rect);
}

int GroupView::kind() const
{
    return kGroupKind;
}

void GroupView::drawTask(const TaskProtocolMTG *task, const BarState &state)
{
    TaskViewProtocol::drawTask(task, state);
    // Without a task the previous colours stay; on a new bar these are 0, fully transparent.
    if (task)
        setColors(task->color(), task->borderColor(), task->completeColor());
}

QPainterPath GroupView::shapeForRect(const QRectF &rect) const
{
    return MYBezierPath::getPathForGroup(rect, state().collapsed);
}

std::unique_ptr<TaskViewProtocol> makeBarViewForKind(int kind)
{
    if (kind == kMileStoneKind)
        return std::make_unique<MileStoneView>();
    if (kind == kGroupKind)
        return std::make_unique<GroupView>();
    // Any other kind gets a task bar, so the caller never receives null.
    return std::make_unique<TaskView>();
}

QPainterPath BaseObjectView::path() const
{
    // Always inset by half a unit, unlike a bar, which is inset only when critical.
    const QRectF rect = QRectF(QPointF(0, 0), frame.size()).adjusted(0.5, 0.5, -0.5, -0.5);
    using namespace MYBezierPath;
    if (type == 0)
        return bezierPathWithRoundedRect(rect, kBottomLeft | kBottomRight, QSizeF(4.0, 4.0));
    if (type == 2)
        return getPathForMilestoneMode(2, rect);
    return {};
}

void BaseObjectView::paint(QPainter *painter) const
{
    const QPainterPath shape = path();
    // This is how types other than 0 and 2 come to draw nothing: path() returns an empty outline
    // for them.
    if (shape.isEmpty())
        return;
    painter->save();
    painter->translate(frame.topLeft());
    // Both colours are looked up by name at each paint, whereas a bar keeps its own from the last
    // drawTask.
    painter->fillPath(shape, AppColors::color(QStringLiteral("BaseViewColor")).toQColor());
    strokeInside(painter, shape, AppColors::color(QStringLiteral("BaselineTaskBorder")).toQColor(), 1.5);
    painter->restore();
}
