/*
 * Draws the interval blocks of a day editor and turns mouse and key input into changes of their
 * frames. A press on a working block fixes its limits and picks move or resize, moves then alter
 * only the geometry, and the release tells the owner, so times are read back from the frame
 * through the owner's `DayScale`. `BlockLimits` supplies the limits for resizing as well as for
 * `NewIntervalDrawing`, which is driven by `begin`, `drag` and `finish` in that order and shows
 * its progress in a block that takes no input itself.
 */
#include "calendars/TimeBlockView.h"

#include "calendars/CalendarSheets.h"
#include "platform/Localized.h"
#include "appearance/AppColors.h"
#include "appearance/AppFonts.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// `QRect::bottom()` is one less than this sum, so the edge is computed here to agree with the
// scale's positions.
double bottomOf(const QWidget *view)
{
    return view->y() + view->height();
}

// Vertical extents only; touching counts as overlapping.
bool isCrossRect(double aTop, double aHeight, double bTop, double bHeight)
{
    return aTop <= bTop + bHeight && aTop + aHeight >= bTop;
}

} // namespace

namespace BlockLimits {

// A block that spans `y` limits neither side, since only blocks ending strictly above count here
// and only blocks starting strictly below count in `lower`. With a quarter of 5 and blocks ending
// at 60 and 100, a `y` of 130 gives 105.
double upper(const QList<TimeBlockView *> &others, double y, const DayScale &scale)
{
    double limit = scale.top;
    for (const TimeBlockView *view : others) {
        if (bottomOf(view) < y)
            limit = std::max(limit, bottomOf(view) + scale.quarter());
    }
    return limit;
}

double lower(const QList<TimeBlockView *> &others, double y, const DayScale &scale)
{
    double limit = scale.bottom();
    for (const TimeBlockView *view : others) {
        if (view->y() > y)
            limit = std::min(limit, view->y() - scale.quarter());
    }
    return limit;
}

} // namespace BlockLimits

TimeBlockView::TimeBlockView(TimeBlockOwner *owner, Grips grips, double borderWidth, QWidget *parent)
    : QWidget(parent), m_owner(owner), m_grips(grips), m_borderWidth(borderWidth)
{
    // Without tracking, moves arrive only while a button is down and the grip cursor could not
    // follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

void TimeBlockView::setSelected(bool value)
{
    m_selected = value;
    update();
}

void TimeBlockView::setTimeBlockStringValue(const QString &value)
{
    m_timeBlockStringValue = value;
    update();
}

int TimeBlockView::startMinutes() const
{
    return m_owner ? m_owner->blockScale().roundedMinutesAt(y()) : 0;
}

int TimeBlockView::endMinutes() const
{
    return m_owner ? m_owner->blockScale().roundedMinutesAt(y() + height()) : 0;
}

// A working block's text is computed from its frame at each paint, so it follows a drag without
// being stored.
QString TimeBlockView::title() const
{
    if (m_isNewTimeBlock)
        return m_timeBlockStringValue;
    if (m_isNonWorking)
        return TQLocalized::string(QStringLiteral("All day non-working"));
    return CalendarTimes::blockTitle(startMinutes(), endMinutes(), height());
}

QList<TimeBlockView *> TimeBlockView::otherBlocks() const
{
    // `blocksBeside` includes this block, which would otherwise limit its own movement.
    QList<TimeBlockView *> others = m_owner ? m_owner->blocksBeside(this) : QList<TimeBlockView *>();
    others.removeAll(const_cast<TimeBlockView *>(this));
    return others;
}

void TimeBlockView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_backgroundColor.isValid()) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 4, 4);
        QColor fill = m_backgroundColor;
        // Only the fill becomes translucent; the border keeps its colour.
        if (m_selected)
            fill.setAlphaF(0.9f);
        painter.fillPath(path, fill);
        // Clipped to the path, only the inner half of the line shows.
        painter.setClipPath(path);
        // The pen is doubled because half of it is clipped away: a border of 1 needs a pen of 2.
        painter.setPen(QPen(m_borderColor, m_borderWidth * 2));
        painter.drawPath(path);
        painter.setClipping(false);
    }
    painter.setFont(AppFonts::SFProTextLight10());
    painter.setPen(AppColors::color(QStringLiteral("WorkHoursTimeBlockFontColor")).toQColor());
    const QRectF box(5, 0, std::max(0, width() - 10), height());
    painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, title());
}

void TimeBlockView::mousePressEvent(QMouseEvent *event)
{
    // Cleared first, so a press that is turned down below cannot leave an earlier drag running.
    m_pressed = false;
    if (!isWorkingBlock() || event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    raise();
    setFocus(Qt::MouseFocusReason);
    if (m_owner)
        m_owner->didSelectTimeIntervalView(this);
    const QPointF owner = inOwner(event->position());
    const QList<TimeBlockView *> others = otherBlocks();
    const DayScale scale = m_owner ? m_owner->blockScale() : DayScale();
    // Limits are taken once, from the pointer's position at the press, and hold for a resize until
    // the release.
    m_minEnabled = BlockLimits::upper(others, owner.y(), scale);
    m_maxEnabled = BlockLimits::lower(others, owner.y(), scale);
    // Local y measured up from the bottom edge, 2-point grips at both ends.
    const double fromBottom = height() - event->position().y();
    const bool inMiddle = m_grips == Grips::Exclusive ? (fromBottom >= 2 && fromBottom <= height() - 2)
                                                      : (fromBottom > 2 && fromBottom < height() - 2);
    if (inMiddle) {
        m_isMoved = true;
        m_isTopResize = m_isBottomResize = false;
        // Equals the pointer's distance from the block's top; `viewMoved` subtracts it so the
        // block does not jump to the pointer.
        m_yOffsetAtTap = height() - fromBottom;
        getConstraintsMoved(y());
    } else {
        // The bottom grip is tested first, so it wins on a block too low to hold both grips.
        m_isBottomResize = m_grips == Grips::Exclusive ? fromBottom < 2 : fromBottom <= 2;
        m_isTopResize = !m_isBottomResize;
        m_isMoved = false;
        // The edge opposite the grip stays fixed: dragging the top keeps the bottom, and the
        // reverse.
        m_newIntervalStartY = m_isTopResize ? bottomOf(this) : y();
    }
    m_pressed = true;
    update();
    event->accept();
}

void TimeBlockView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The release that follows a double click then finds no press and reports no change.
    m_pressed = false;
    if (isWorkingBlock() && m_owner)
        m_owner->didDoubleClickTimeIntervalView(this);
    event->accept();
}

void TimeBlockView::mouseMoveEvent(QMouseEvent *event)
{
    if (!isWorkingBlock()) {
        event->accept();
        return;
    }
    if (!m_pressed || !(event->buttons() & Qt::LeftButton)) {
        updateCursor(event->position().y());
        return;
    }
    const QPointF owner = inOwner(event->position());
    if (m_isMoved)
        viewMoved(owner);
    else
        viewResize(owner);
    update();
}

void TimeBlockView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_pressed || !isWorkingBlock())
        return;
    m_pressed = false;
    // Reported after a plain click too, even if the frame is still the same.
    if (m_owner)
        m_owner->didChangeTimeIntervalView(this);
}

void TimeBlockView::keyPressEvent(QKeyEvent *event)
{
    if (!isWorkingBlock()) {
        event->accept();
        return;
    }
    // Backspace is the platform's Delete character; the Delete key of a PC keyboard does the same.
    if ((event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) && m_owner) {
        m_owner->didDeleteTimeIntervalView(this);
        // Nothing of the block is touched once the owner has been told to delete it.
        return;
    }
    QWidget::keyPressEvent(event);
}

void TimeBlockView::updateCursor(double localY)
{
    const double fromBottom = height() - localY;
    const bool grip = fromBottom <= 2 || fromBottom >= height() - 2;
    setCursor(grip ? Qt::SizeVerCursor : Qt::PointingHandCursor);
}

// Both grips follow one rule; the fixed edge was chosen at the press. Past the fixed edge the block
// grows from it towards the pointer; it is never lower than a quarter hour.
void TimeBlockView::viewResize(const QPointF &point)
{
    const double quarter = m_owner ? m_owner->blockScale().quarter() : 5.0;
    const double fixed = m_newIntervalStartY;
    double top = fixed;
    double height = 0;
    if (point.y() > fixed) {
        // The quarter is applied last, so it outweighs the limit. With the fixed edge at 100, a
        // limit of 120 and a quarter of 5, a pointer at 130 gives a height of 20 and one at 102
        // gives 5.
        height = std::max(std::min(point.y() - fixed, m_maxEnabled - fixed), quarter);
    } else {
        top = std::max(point.y(), m_minEnabled);
        height = std::max(fixed - top, quarter);
    }
    // The frame follows the pointer unsnapped; `startMinutes` and `endMinutes` round when they are
    // read.
    setGeometry(x(), int(top), width(), int(height));
}

void TimeBlockView::viewMoved(const QPointF &point)
{
    const DayScale scale = m_owner ? m_owner->blockScale() : DayScale();
    double top = point.y() - m_yOffsetAtTap;
    // The band must be updated before `limit` uses it, or the block could never leave its first
    // gap.
    getConstraints(top);
    auto limit = [this](double value) {
        value = std::max(value, m_constraintsMoved.startY);
        return std::min(value, m_constraintsMoved.endY - height());
    };
    top = limit(top);
    // Limited again because rounding to a quarter hour can push the top back out of the band.
    top = limit(scale.positionOfMinutes(scale.roundedMinutesAt(top)));
    move(x(), int(top));
}

void TimeBlockView::getConstraintsMoved(double top)
{
    const DayScale scale = m_owner ? m_owner->blockScale() : DayScale();
    m_constraintsMoved.startY = scale.top;
    m_constraintsMoved.endY = scale.bottom();
    for (const TimeBlockView *view : otherBlocks()) {
        if (bottomOf(view) < top)
            m_constraintsMoved.startY = std::max(m_constraintsMoved.startY, bottomOf(view) + scale.quarter());
        if (view->y() > top)
            m_constraintsMoved.endY = std::min(m_constraintsMoved.endY, view->y() - scale.quarter());
    }
}

// While the pointer keeps the block in its gap the band stays; once the block would sit wholly in
// another gap, a quarter hour clear of every block, the band moves there.
void TimeBlockView::getConstraints(double top)
{
    const DayScale scale = m_owner ? m_owner->blockScale() : DayScale();
    top = std::max(scale.top, std::min(top, scale.bottom() - double(height())));
    const double quarter = scale.quarter();
    for (const TimeBlockView *view : otherBlocks()) {
        // Each block is widened by a quarter at both ends. With a quarter of 5, a block at 100 to
        // 140 counts as 95 to 145, so a block 20 high keeps its old band at top 75, where it
        // touches, and may change it at 74.
        if (isCrossRect(top, height(), view->y() - quarter, view->height() + 2 * quarter))
            return;
    }
    getConstraintsMoved(top);
}

NewIntervalDrawing::NewIntervalDrawing(TimeBlockOwner *owner, TimeBlockView::Grips grips, double borderWidth,
                                       QWidget *editor)
    : m_owner(owner), m_view(new TimeBlockView(owner, grips, borderWidth, editor))
{
    m_view->setIsNewTimeBlock(true);
    m_view->setBorderColor(CalendarSheets::color("WorkHoursTimeBlockBorderColor"));
    m_view->setBackgroundColor(CalendarSheets::color("WorkHoursTimeBlockFillColor"));
    // Mouse events pass through to the editor beneath, so the block under the pointer does not
    // interrupt the drawing.
    m_view->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_view->hide();
}

void NewIntervalDrawing::begin(const QList<TimeBlockView *> &blocks, double y, int x, int width)
{
    // `begin` and `drag` need a non-null owner, as they read its scale unchecked.
    const DayScale scale = m_owner->blockScale();
    m_min = BlockLimits::upper(blocks, y, scale);
    m_max = BlockLimits::lower(blocks, y, scale);
    m_startY = std::min(std::max(y, m_min), m_max);
    m_view->setGeometry(x, int(m_startY), width, 0);
    m_view->show();
    m_view->raise();
    m_active = true;
    // Stays false until the first `drag`, which is how `finish` tells a plain click from a drawn
    // interval.
    m_isNewDrawing = false;
}

void NewIntervalDrawing::drag(double y)
{
    if (!m_active)
        return;
    m_isNewDrawing = true;
    m_view->raise();
    const DayScale scale = m_owner->blockScale();
    const double limited = std::min(std::max(y, m_min), m_max);
    const double snapped = scale.positionOfMinutes(scale.roundedMinutesAt(limited));
    const QRect frame = m_view->geometry();
    // The minimum and the absolute difference let the user draw upwards: a start of 100 and a
    // pointer snapped to 80 give top 80, height 20.
    m_view->setGeometry(frame.x(), int(std::min(m_startY, snapped)), frame.width(), int(std::abs(snapped - m_startY)));
    // Must follow `setGeometry`, because the title's times come from the new frame.
    m_view->setTimeBlockStringValue(
        CalendarTimes::blockTitle(m_view->startMinutes(), m_view->endMinutes(), m_view->height()));
}

std::optional<std::pair<int, int>> NewIntervalDrawing::finish()
{
    std::optional<std::pair<int, int>> drawn;
    // Both times are read before the geometry is cleared below, which would lose them.
    const int start = m_view->startMinutes();
    const int end = m_view->endMinutes();
    if (m_active && m_isNewDrawing && start != end)
        drawn = std::make_pair(start, end);
    m_view->setGeometry(QRect());
    m_view->hide();
    m_active = m_isNewDrawing = false;
    return drawn;
}
