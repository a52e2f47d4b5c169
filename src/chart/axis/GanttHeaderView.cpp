/*
 * Paints the time scale above the chart and offers the menu for its time mode. The header has no
 * scroll bars of its own: setOffsetX shifts its scene rectangle, and a horizontal wheel is only
 * passed on as scrollRequested. The attached chart supplies the periods for the lines and is given
 * this header's scene for the captions. Mode choices and left presses go out as notifications
 * carrying the document, not as calls to the chart.
 */
#include "chart/axis/GanttHeaderView.h"

#include "chart/pane/GanttView.h"
#include "chart/axis/Period.h"
#include "model/ProjectSettings.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "appearance/AppColors.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

HeaderTimeStyleMenu::HeaderTimeStyleMenu(const QString &title, VLDocument *document, QWidget *parent)
    : QMenu(title, parent), m_document(document)
{
    // The string table's keys with their English titles: a key without a translation shows the title.
    static const struct
    {
        const char *key;
        const char *english;
    } titles[4] = {{"day", "Day"}, {"week", "Week"}, {"month", "Month"}, {"year", "Year"}};
    for (quint64 mode = 0; mode < 4; ++mode) {
        const QString key = QString::fromLatin1(titles[mode].key);
        const QString translated = TQLocalized::string(key);
        QAction *item = addAction(translated == key ? QString::fromLatin1(titles[mode].english) : translated);
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, mode] { menuClickWithMode(mode); });
        m_items[mode] = item;
    }
    // Qt flips a checkable action when it is clicked, so the marks are set from the settings each
    // time the menu opens.
    connect(this, &QMenu::aboutToShow, this, &HeaderTimeStyleMenu::validateMenuItems);
}

void HeaderTimeStyleMenu::validateMenuItems()
{
    const ProjectSettings *settings = m_document ? m_document->projectSettings() : nullptr;
    for (quint64 mode = 0; mode < 4; ++mode)
        m_items[mode]->setChecked(settings && settings->timeMode() == mode);
}

void HeaderTimeStyleMenu::menuClickWithMode(quint64 mode)
{
    // The checked mode is asked for again all the same.
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("GanttViewSettingTimeMode"),
                                                         QVariant::fromValue(qint64(mode)), m_document);
}

GanttHeaderView::GanttHeaderView(VLDocument *document, QWidget *parent) : QGraphicsView(parent), m_document(document)
{
    setScene(&m_scene);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFixedHeight(kHeight);
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    m_scene.setItemIndexMethod(QGraphicsScene::NoIndex);
    applyOffset();
}

GanttHeaderView::~GanttHeaderView()
{
    // The captions belong to the chart's periods: hand them back before the scene goes.
    if (m_canvas && m_canvas->timeHeaderView() == &m_scene)
        m_canvas->setTimeHeaderView(nullptr);
}

void GanttHeaderView::setGanttView(GanttView *canvas)
{
    if (m_canvas == canvas)
        return;
    // The old chart is detached only if it still uses this scene; by now it may have been given
    // another one.
    if (m_canvas && m_canvas->timeHeaderView() == &m_scene)
        m_canvas->setTimeHeaderView(nullptr);
    m_canvas = canvas;
    if (m_canvas) {
        // The lines are read from the chart's periods at paint time, so a change of the axis needs
        // no more than a repaint.
        m_canvas->setTimeHeaderView(&m_scene);
        connect(m_canvas, &GanttView::axisChanged, this, [this] { viewport()->update(); });
        connect(m_canvas, &QObject::destroyed, this, [this] { m_canvas = nullptr; });
    }
    viewport()->update();
}

HeaderTimeStyleMenu *GanttHeaderView::timeStyleMenu()
{
    // Made on the first request and then kept; as a child of the header it is deleted with it.
    if (!m_menu)
        m_menu = new HeaderTimeStyleMenu(QString(), m_document, this);
    return m_menu;
}

void GanttHeaderView::setOffsetX(double x)
{
    // qFuzzyCompare is of no use when one value is 0, so both are shifted by 1. An unchanged
    // offset then causes no repaint.
    if (qFuzzyCompare(m_offsetX + 1.0, x + 1.0))
        return;
    m_offsetX = x;
    applyOffset();
}

void GanttHeaderView::applyOffset()
{
    // The visible rectangle is set outright: the scene need not be wider than the chart's axis.
    setSceneRect(QRectF(m_offsetX, 0.0, std::max(1, viewport()->width()), kHeight));
    viewport()->update();
}

void GanttHeaderView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    // The scene rectangle is as wide as the viewport, so a resize has to set it again.
    applyOffset();
}

void GanttHeaderView::drawBackground(QPainter *painter, const QRectF &rect)
{
    paintScale(painter, rect, m_canvas);
}

// Takes all it needs as arguments, so it can paint without a header widget. A null canvas still
// gets the fill and the bottom border.
void GanttHeaderView::paintScale(QPainter *painter, const QRectF &rect, const GanttView *canvas)
{
    painter->fillRect(rect, AppColors::color(QStringLiteral("TableHeaderFillColor")).toQColor());
    if (canvas) {
        QPen line(AppColors::color(QStringLiteral("PeriodLineColor")).toQColor(), 0.5);
        painter->setPen(line);
        for (const auto &period : canvas->periodArray()) {
            // The period's x and the rectangle are both in chart coordinates, since the scene
            // rectangle starts at the offset. Lines outside the part being redrawn are skipped.
            const double x = period->getPeriodEndLineXCoordinate();
            if (x >= rect.left() && x <= rect.right())
                painter->drawLine(QPointF(x, rect.top()), QPointF(x, rect.bottom()));
        }
    }
    // The border stays at the bottom whatever part is redrawn.
    painter->setPen(QPen(AppColors::color(QStringLiteral("TableHeaderBorderColor")).toQColor(), 0.5));
    // Half a point up, the line lies within the header: y is 33.5 for a height of 34.
    painter->drawLine(QPointF(rect.left(), kHeight - 0.5), QPointF(rect.right(), kHeight - 0.5));
}

void GanttHeaderView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // The notification carries an empty value, so it names no task.
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("SelectTask"), QVariant(), m_document);
        event->accept();
        return;
    }
    QGraphicsView::mousePressEvent(event);
}

void GanttHeaderView::contextMenuEvent(QContextMenuEvent *event)
{
    timeStyleMenu()->popup(event->globalPos());
    event->accept();
}

void GanttHeaderView::wheelEvent(QWheelEvent *event)
{
    const QPoint pixels = event->pixelDelta();
    // Pixel deltas are used when the device reports them. Otherwise one notch of 120 becomes 120 /
    // 120 * 3 * 20 = 60 pixels, and the sign is turned so that a positive delta scrolls towards
    // smaller x.
    const double dx = !pixels.isNull() ? -pixels.x() : -event->angleDelta().x() / 120.0 * 3 * 20;
    if (dx != 0.0)
        emit scrollRequested(dx);
    // A purely vertical wheel emits nothing but is accepted too, so it does not travel on to the
    // parent widget.
    event->accept();
}
