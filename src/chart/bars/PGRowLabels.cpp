/*
 * Measures, places and paints what stands around a row's bar: labels and icons, a group's collapse
 * arrow and the button that leads to a bar out of view. Text is measured late: markLabelsDirty
 * sets a flag, and ensureLabels rebuilds when a paint or a position query needs it. buildLabels
 * lays the pieces out relative to the left and right views; setLabelsFrame then sets those views
 * beside the bar and derives the body, which moveToTaskButton compares with the visible area.
 * Entry points that read the bar's place call ensureBar first, since a stale bar would give old
 * positions.
 */
#include "chart/bars/PGRow.h"

#include "chart/rows/RowOrganizer.h"
#include "model/DataContainer.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "platform/DateLib.h"
#include "model/Group.h"
#include "model/MileStone.h"
#include "model/Task.h"
#include "appearance/AppColors.h"
#include "appearance/PageTexts.h"

#include <QGraphicsScene>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>

#include <algorithm>

namespace {

// Pictures the application may lack; the row then draws its own marks of these sizes.
constexpr QSizeF kFallbackNoteSize(12.0, 12.0);
constexpr QSizeF kFallbackArrowSize(10.0, 10.0);
constexpr QSizeF kFallbackMoveButtonSize(14.0, 14.0);
// buildLabels centres the icon by subtracting 5, half of this side, so the two numbers have to
// change together.
constexpr double kConflictSide = 10.0;

QSizeF imageSizeOr(const QImage &image, QSizeF fallback)
{
    // The size is in logical units, not pixels: a 24 by 24 image with a device pixel ratio of 2
    // takes 12 by 12.
    return image.isNull() ? fallback : QSizeF(image.size()) / image.devicePixelRatio();
}

QSizeF textSize(const QFontMetricsF &metrics, const QString &text)
{
    // Without this an empty text would still get the font's line height.
    if (text.isEmpty())
        return {0.0, 0.0};
    return {metrics.horizontalAdvance(text), metrics.height()};
}

QString dateText(VLDocument *document, OptionalDate date)
{
    if (!date)
        return {};
    const QDateTime local = DateLib::toLocal(*date);
    const QLocale locale = DateLib::locale();
    QString text = locale.toString(local.date(), QLocale::ShortFormat);
    const ProjectSettings *settings = document->projectSettings();
    if (settings && settings->timeOfDay())
        text += QLatin1Char(' ') + locale.toString(local.time(), QLocale::ShortFormat);
    // Both arguments go into one arg() call, so a percent sign in the first text cannot be taken
    // for a place marker of the second.
    return QStringLiteral("%1 %2").arg(DateLib::format(*date, QStringLiteral("ddd")), text);
}

// A label on one line, left-aligned and centred in height; on a printed page cut through it, written
// as letters on one page only.
void drawLabel(QPainter *painter, const QGraphicsScene *scene, const QRectF &frame, const QString &text)
{
    PageTexts::draw(painter, scene, frame, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

// Calls `text` with the task as its concrete class, first match wins. The callable is compiled for
// all three classes, so a method it uses has to exist in each of them. The const_cast lets it call
// methods that are not const; a null or other task gives an empty text.
template <typename Text>
QString kindText(const TaskProtocolMTG *task, Text text)
{
    if (auto *t = dynamic_cast<Task *>(const_cast<TaskProtocolMTG *>(task)))
        return text(t);
    if (auto *m = dynamic_cast<MileStone *>(const_cast<TaskProtocolMTG *>(task)))
        return text(m);
    if (auto *g = dynamic_cast<Group *>(const_cast<TaskProtocolMTG *>(task)))
        return text(g);
    return {};
}

} // namespace

quint64 PGRow::leftLabelInfo() const
{
    // While the completion is being changed or the option is held, the left label and the prefix
    // give way and the right label shows code 7, the completion. buildLabels reads these codes, so
    // a change of the flag shows only once the labels are rebuilt.
    if (m_completedChanged || (m_rowOrganizer && m_rowOrganizer->optionHeld()))
        return 0;
    return m_document->projectSettings() ? m_document->projectSettings()->leftLabelInfo() : 0;
}

quint64 PGRow::leftLabelPrefix() const
{
    if (m_completedChanged || (m_rowOrganizer && m_rowOrganizer->optionHeld()))
        return 0;
    return m_document->projectSettings() ? m_document->projectSettings()->leftLabelPrefix() : 0;
}

quint64 PGRow::rightLabelInfo() const
{
    if (m_completedChanged || (m_rowOrganizer && m_rowOrganizer->optionHeld()))
        return 7;
    return m_document->projectSettings() ? m_document->projectSettings()->rightLabelInfo() : 0;
}

QString PGRow::getAssignedString() const
{
    const TaskProtocolMTG *current = task();
    if (!current)
        return {};
    QStringList texts;
    const QHash<qint64, double> resources = current->resources();
    for (auto it = resources.cbegin(); it != resources.cend(); ++it) {
        if (const std::optional<QString> text = current->infoStringForResource(it.key()))
            texts << *text;
    }
    // A QHash has no fixed order of iteration; sorting keeps the label the same from one build to
    // the next. Equal texts of different resources all stay in.
    std::sort(texts.begin(), texts.end());
    return texts.join(QStringLiteral("; "));
}

QString PGRow::labelText(quint64 code) const
{
    const TaskProtocolMTG *current = task();
    if (!current)
        return {};
    // Code 0 and unknown codes give an empty text, which buildLabels turns into a frame without
    // width.
    switch (code) {
    case 1:
        return current->title();
    case 2:
        return current->isGroup() ? QString() : getAssignedString();
    case 3:
        return dateText(m_document, current->startDate());
    case 4:
        return dateText(m_document, current->endDate());
    case 5:
        return kindText(current, [](auto *t) { return t->effortStringValue(); });
    case 6:
        return kindText(current, [](auto *t) { return t->durationStringValue(); });
    case 7:
        return kindText(current, [](auto *t) { return t->completedStringValue(); });
    case 8:
        return kindText(current, [](auto *t) { return t->taskCostStringValue(); });
    default:
        return {};
    }
}

QString PGRow::prefixTextFor(quint64 code) const
{
    const TaskProtocolMTG *current = task();
    if (!current)
        return {};
    // buildLabels repeats the range 1 to 3 to decide whether a prefix is shown, so a new code has
    // to be added there too.
    switch (code) {
    case 1:
        return current->WBSString();
    case 2:
        return QString::number(current->currentPosition());
    case 3:
        return QString::number(current->uniqueID());
    default:
        return {};
    }
}

void PGRow::markLabelsDirty()
{
    // Only the flag changes: the view frames keep their values until setLabelsFrame runs next, and
    // the RowLabels object is kept for reuse.
    m_labelsDirty = true;
}

void PGRow::ensureLabels()
{
    if (!m_labelsDirty && m_labels)
        return;
    const TaskProtocolMTG *current = task();
    // The labels stay marked dirty here, so a later call tries again once there is a task and a
    // bar.
    if (!current || !m_taskView)
        return;
    buildLabels(current);
    // Has to follow buildLabels: it places the views by the widths just measured.
    setLabelsFrame();
}

void PGRow::buildLabels(const TaskProtocolMTG *current)
{
    if (!m_labels)
        m_labels = std::make_unique<RowLabels>();
    RowLabels &l = *m_labels;
    const double h = m_height;
    l.labelFont = m_rowOrganizer->labelFontFor(current);
    // The prefix shares the label's font, so one set of metrics measures both. A font of its own
    // would need its own metrics below.
    l.prefixFont = l.labelFont;
    const QFontMetricsF &metrics = m_rowOrganizer->metricsFor(l.labelFont);

    // Conflict icon: once made it keeps its frame while hidden, so the label after it stays put.
    const bool conflicts = !current->conflicts().isEmpty();
    if (conflicts)
        m_conflictIconMade = true;
    l.conflictShown = conflicts;
    l.conflictFrame = m_conflictIconMade ? QRectF(0.0, 0.5 * h - 5.0, kConflictSide, kConflictSide) : QRectF();

    // Prefix.
    const quint64 prefixCode = leftLabelPrefix();
    l.prefixText = prefixTextFor(prefixCode);
    l.prefixShown = prefixCode >= 1 && prefixCode <= 3;
    if (l.prefixShown) {
        const QSizeF size = textSize(metrics, l.prefixText);
        // With a conflict and a row height of 20 the prefix starts at 10 + 5 = 15, otherwise at 0.
        const double x = conflicts ? l.conflictFrame.width() + 0.25 * h : 0.0;
        l.prefixFrame = QRectF(x, 0.5 * h - size.height() / 2.0, size.width(), size.height());
    } else {
        l.prefixFrame = QRectF();
    }

    // Left information label.
    l.leftText = labelText(leftLabelInfo());
    QSizeF size = textSize(metrics, l.leftText);
    const double width = size.width() + 6.0;
    const double textHeight = size.height() == 0.0 ? h : size.height();
    // Without a prefix the label follows the icon's frame, which keeps its width of 10 while
    // hidden. At a row height of 20 the label then starts at 15, or at 5 if the icon was never
    // made.
    const double edge = l.prefixShown ? l.prefixFrame.right() : l.conflictFrame.width();
    // An empty text still gets a frame at `edge`, because its right side is where the note icon
    // and the width of the whole left view are counted from.
    l.leftLabelFrame = l.leftText.isEmpty() ? QRectF(edge, 0.0, 0.0, 0.0)
                                            : QRectF(edge + 0.25 * h, 0.5 * h - textHeight / 2.0, width, textHeight);

    // Note icon.
    l.noteShown = !current->notes().isEmpty();
    if (l.noteShown) {
        const QSizeF note = imageSizeOr(m_document->dataContainer()->noteImageForImageViewBeforeTask, kFallbackNoteSize);
        // The gap of 17 is counted again in setLabelsFrame. With the label ending at 76 and a note
        // 12 wide, the icon spans 93 to 105, and 105 is the width of the left view.
        l.noteFrame = QRectF(l.leftLabelFrame.right() + 17.0, 0.5 * h - note.height() / 2.0, note.width(),
                             note.height());
    }

    // Right label.
    const quint64 rightCode = rightLabelInfo();
    // Code 0 means no right label at all; another code may still yield an empty text, so painting
    // tests both.
    l.rightShown = rightCode != 0;
    l.rightText = l.rightShown ? labelText(rightCode) : QString();
    size = textSize(metrics, l.rightText);
    l.rightLabelFrame = (!l.rightShown || l.rightText.isEmpty())
                            ? QRectF()
                            : QRectF(2.0, 0.5 * h - size.height() / 2.0, size.width(), size.height());
    // Cleared before setLabelsFrame runs, which otherwise would take the labels as not built and
    // shrink the views to the bar's edges.
    m_labelsDirty = false;
}

void PGRow::setLabelsFrame()
{
    // layoutBar comes through here itself while placing a stale bar. It clears the stale flag
    // first, so this call then does nothing instead of recursing.
    ensureBar();
    if (!m_taskView)
        return;
    const QRectF bar = m_taskView->frame();
    const double h = m_height;
    if (m_labels && !m_labelsDirty) {
        const RowLabels &l = *m_labels;
        const double noteWidth = l.noteShown ? l.noteFrame.width() : 0.0;
        const double labelsWidth = l.leftLabelFrame.right() + noteWidth + (l.noteShown ? 17.0 : 0.0);
        // With the bar at 200, labels 105 wide, a note and a row height of 20, the view starts at
        // 200 - 10 - 105 - 5 = 80. A group with an arrow 10 wide moves it 27 further left, to 53,
        // which leaves the arrow room at 173 to 183. The arrow's width is that of its previous
        // placement, as it is placed again only at the end of this method.
        double left = bar.left() - 10.0 - labelsWidth - (l.noteShown ? 0.25 * h : 0.0);
        if (m_taskKind == kGroupKind)
            left -= m_groupCollapsingViewFrame.width() + 17.0;
        m_leftViewFrame = QRectF(left, 0.0, labelsWidth, h);
        m_rightViewFrame = (l.rightShown && !l.rightText.isEmpty())
                               ? QRectF(bar.right() + 10.0, 0.0, l.rightLabelFrame.width(), h)
                               : QRectF(bar.right(), 0.0, 0.0, 0.0);
    } else {
        // Labels not built (row far from the view): the body is the bar alone.
        m_leftViewFrame = QRectF(bar.left(), 0.0, 0.0, 0.0);
        m_rightViewFrame = QRectF(bar.right(), 0.0, 0.0, 0.0);
    }
    // The body spans labels and bar sideways but keeps the bar's height. A left view from 80 and a
    // right view ending at 310 give a body 230 wide.
    const double minX = std::min(m_leftViewFrame.left(), bar.left());
    const double maxX = std::max(m_rightViewFrame.right(), bar.right());
    m_clearInfoBodyView = QRectF(minX, bar.top(), maxX - minX, bar.height());
    setFrameToGroupCollapsingButtonFrame();
    // A negative x means the labels or the bar reach past the canvas start: a bar at 30 with a
    // left view 50 wide and no note reports -30.
    if (minX < 0.0 && m_rowOrganizer->hooks().roomNeededBefore)
        m_rowOrganizer->hooks().roomNeededBefore(minX);
}

void PGRow::setFrameToGroupCollapsingButtonFrame()
{
    ensureBar();
    // The kind is the one the bar view was last made for. An empty frame makes paintLabels skip
    // the arrow.
    if (m_taskKind != kGroupKind || !m_taskView) {
        m_groupCollapsingViewFrame = QRectF();
        return;
    }
    const DataContainer *container = m_document->dataContainer();
    const QImage &image = m_groupCollapsed ? container->collapseArrowForGroupImage
                                           : container->unCollapseArrowForGroupImage;
    const QSizeF size = imageSizeOr(image, kFallbackArrowSize);
    // The 17 matches the room setLabelsFrame leaves for the arrow; changing one alone would push
    // the arrow into the labels or away from them.
    m_groupCollapsingViewFrame = QRectF(m_taskView->frame().left() - 17.0 - size.width(),
                                        0.5 * m_height - size.height() / 2.0, size.width(), size.height());
}

void PGRow::refreshSideViews()
{
    ensureBar();
    // Forces a new build even if the labels look current, for changes that nothing has marked,
    // such as another label code.
    markLabelsDirty();
    ensureLabels();
    if (m_taskView) {
        if (const TaskProtocolMTG *current = task())
            m_taskView->drawTask(current, barStateFor(current));
    }
    update();
}

// A body that reaches into the view, or across all of it, is in view: an arrow there would stand over
// its bar.
quint64 PGRow::positionAgainst(const QRectF &view) const
{
    const QRectF body = m_clearInfoBodyView;
    // Only the horizontal extent counts, and touching edges are in view. For a view from 100 to
    // 500, a body from 520 to 600 lies right of it and one from 20 to 90 left. A null view counts
    // as in view, so that no button appears.
    if (view.isNull() || (body.left() <= view.right() && body.right() >= view.left()))
        return kBodyInView;
    return body.left() > view.left() ? kBodyRightOfView : kBodyLeftOfView;
}

quint64 PGRow::taskInfoLabelPositions() const
{
    // The bar comes first, because the labels are placed against it and the comparison below reads
    // the body made from both.
    ensureBar();
    // The body counts its labels, as the row shows them when painted.
    const_cast<PGRow *>(this)->ensureLabels();
    return positionAgainst(m_rowOrganizer ? m_rowOrganizer->buttonArea() : QRectF());
}

std::optional<PGRow::MoveToTaskButton> PGRow::moveToTaskButton() const
{
    // mousePressEvent calls this hook without testing it and relies on there being no button while
    // the hook is unset.
    if (isHiddenRow() || !m_rowOrganizer || !m_rowOrganizer->hooks().moveToTaskButtonPressed)
        return std::nullopt;
    const QRectF view = m_rowOrganizer->buttonArea();
    if (view.isNull())
        return std::nullopt;
    const quint64 position = taskInfoLabelPositions();
    // Tested only after the position was asked for, since that call may place a stale bar and
    // create its view.
    if (!m_taskView || position == kBodyInView)
        return std::nullopt;
    const bool left = position == kBodyLeftOfView;
    const QImage image = left ? m_rowOrganizer->arrowToLeftImage() : m_rowOrganizer->arrowToRightImage();
    // No picture in this colour theme: a zero-size button.
    const QSizeF size = m_document->projectSettings() && m_document->projectSettings()->colorTheme() >= 2
                            ? QSizeF()
                            : imageSizeOr(image, kFallbackMoveButtonSize);
    const double h = m_height;
    // The button stands a quarter of the row height inside the visible edge. For a view from 100
    // to 500, a row height of 20 and a button 14 wide, x is 105 on the left and 481 on the right.
    const double x = left ? view.left() + 0.25 * h : view.right() - 0.25 * h - size.width();
    // A zero-size button still counts as shown for moveToTaskButtonShown, but it is not painted
    // and its frame contains no point to press.
    return MoveToTaskButton{QRectF(x, 0.5 * h - size.height() / 2.0, size.width(), size.height()), left};
}

void PGRow::setFramesForInfoViewsForPDF()
{
    ensureBar();
    markLabelsDirty();
    ensureLabels();
}

void PGRow::paintLabels(QPainter *painter)
{
    ensureBar();
    // The last chance to build: a row that was never refreshed measures its texts here, during its
    // first paint.
    ensureLabels();
    const DataContainer *container = m_document->dataContainer();
    const QColor labelColor = AppColors::color(QStringLiteral("RowLabelColor")).toQColor();

    // The arrow and the button use row coordinates, so they are drawn before the painter is moved
    // to the left view.
    if (m_taskKind == kGroupKind && !m_groupCollapsingViewFrame.isEmpty()) {
        const QImage &image = container->groupArrowImage(m_groupCollapsed);
        const QRectF r = m_groupCollapsingViewFrame;
        if (!image.isNull()) {
            painter->drawImage(r, image);
        } else {
            // A right-pointing triangle when collapsed, a downward one when expanded.
            QPolygonF triangle;
            if (m_groupCollapsed)
                triangle << r.topLeft() + QPointF(2, 0) << QPointF(r.right(), r.center().y()) << r.bottomLeft() + QPointF(2, 0);
            else
                triangle << r.topLeft() + QPointF(0, 2) << r.topRight() + QPointF(0, 2) << QPointF(r.center().x(), r.bottom());
            painter->setPen(Qt::NoPen);
            painter->setBrush(labelColor);
            painter->drawPolygon(triangle);
        }
    }

    if (const std::optional<MoveToTaskButton> button = moveToTaskButton(); button && !button->frame.isEmpty()) {
        const bool pointsLeft = button->pointsLeft;
        const QImage image = pointsLeft ? m_rowOrganizer->arrowToLeftImage() : m_rowOrganizer->arrowToRightImage();
        const QRectF r = button->frame;
        if (!image.isNull()) {
            painter->drawImage(r, image);
        } else {
            painter->setPen(QPen(labelColor, 1.5));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(r, 3, 3);
            // The sign turns the chevron: with -3 its tip lies 3 left of the centre and its open
            // ends 3 right of it.
            const double dx = pointsLeft ? -3 : 3;
            painter->drawLine(QPointF(r.center().x() - dx, r.top() + 3), QPointF(r.center().x() + dx, r.center().y()));
            painter->drawLine(QPointF(r.center().x() + dx, r.center().y()), QPointF(r.center().x() - dx, r.bottom() - 3));
        }
    }

    // ensureLabels may have returned without building, and the texts and frames of an earlier
    // build must not be drawn then.
    if (!m_labels || m_labelsDirty)
        return;
    const RowLabels &l = *m_labels;
    painter->save();
    // The frames of the left pieces count from this corner: with the view at 80, a label at 20 is
    // drawn at 100 in the row. The restore below has to come before the right label, which is
    // moved from the row's origin again.
    painter->translate(m_leftViewFrame.topLeft());
    if (l.conflictShown) {
        const QImage &image = container->conflictImageForImageViewBeforeTask;
        if (!image.isNull()) {
            painter->drawImage(l.conflictFrame, image);
        } else {
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(214, 48, 49));
            painter->drawEllipse(l.conflictFrame);
            painter->setPen(QPen(Qt::white, 1.5));
            const QPointF c = l.conflictFrame.center();
            painter->drawLine(c + QPointF(-2.5, 0), c + QPointF(2.5, 0));
        }
    }
    if (l.prefixShown && !l.prefixText.isEmpty()) {
        painter->setFont(l.prefixFont);
        painter->setPen(AppColors::color(QStringLiteral("PrefixLabelColor")).toQColor());
        drawLabel(painter, scene(), l.prefixFrame, l.prefixText);
    }
    if (!l.leftText.isEmpty()) {
        painter->setFont(l.labelFont);
        painter->setPen(labelColor);
        drawLabel(painter, scene(), l.leftLabelFrame, l.leftText);
    }
    if (l.noteShown) {
        const QImage &image = container->noteImageForImageViewBeforeTask;
        if (!image.isNull()) {
            painter->drawImage(l.noteFrame, image);
        } else {
            const QRectF r = l.noteFrame.adjusted(1, 0, -1, 0);
            // A note sheet reads the same in both appearances.
            painter->setPen(QPen(QColor(120, 90, 20), 1.0));
            painter->setBrush(QColor(255, 214, 102));
            painter->drawRect(r);
            painter->drawLine(QPointF(r.left() + 2, r.top() + 4), QPointF(r.right() - 2, r.top() + 4));
            painter->drawLine(QPointF(r.left() + 2, r.top() + 7), QPointF(r.right() - 2, r.top() + 7));
        }
    }
    painter->restore();
    if (l.rightShown && !l.rightText.isEmpty()) {
        painter->save();
        // The right view starts 10 past the bar and its text 2 further in, so the text begins 12
        // after the bar's end.
        painter->translate(m_rightViewFrame.topLeft());
        painter->setFont(l.labelFont);
        painter->setPen(labelColor);
        drawLabel(painter, scene(), l.rightLabelFrame, l.rightText);
        painter->restore();
    }
}
