/*
 * Handles one interval's block on a day or week grid: painting, dragging, resizing and keys. A
 * press stores the starting frame and picks move or resize by where the pointer lands; the moves
 * that follow change the widget's geometry alone, and the release turns that geometry back into
 * minutes, writes them into the item shared with the editor and then calls the delegate. Positions
 * become times through gridGeometry(), so a block without a grid neither moves nor resizes. The
 * week block swaps in its own grid type and shares the drag logic.
 */
#include "calendars/CalendarsWindowBlocks.h"

#include "calendars/CalendarTimes.h"
#include "platform/Localized.h"
#include "appearance/AppColors.h"
#include "appearance/AppFonts.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Used by both press() and the hover cursor, so the resize cursor shows exactly where a press
// resizes. A block 4 high or lower has no middle left and can be resized but not moved.
constexpr double kGrip = 2.0;

struct TypeColours
{
    const char *background;
    const char *border;
    const char *selected;
    const char *text;
};

TypeColours coloursOf(CalendarIntervalType type)
{
    switch (type) {
    case CalendarIntervalType::regular:
        return {"TQCalendarsRegularBackground", "TQCalendarsRegularBorder", "TQCalendarsRegularBackgroundSelect",
                "TQCalendarsRegularFont"};
    case CalendarIntervalType::extra:
        return {"TQCalendarsExtraBackground", "TQCalendarsExtraBorder", "TQCalendarsExtraBackgroundSelect",
                "TQCalendarsExtraFont"};
    case CalendarIntervalType::nonWorking:
        // Leaves the switch for the return below, which also serves a value outside the
        // enumerators.
        break;
    }
    return {"TQCalendarsNonWorkingBackground", "TQCalendarsNonWorkingBorder", "TQCalendarsNonWorkingBackgroundSelect",
            "TQCalendarsNonWorkingFont"};
}

QColor named(const char *name)
{
    return AppColors::color(QString::fromLatin1(name)).toQColor();
}


} // namespace

std::optional<CalendarIntervalType> calendarIntervalTypeFromRaw(int raw)
{
    // The enum is stored in a quint8, so without this check a cast of 256 would wrap to 0 and read
    // as nonWorking.
    if (raw < 0 || raw > 2)
        return std::nullopt;
    return CalendarIntervalType(raw);
}

TQCTimeLineIntervalView::TQCTimeLineIntervalView(QWidget *parent) : QWidget(parent)
{
    // Qt sends moves without a pressed button only when tracking is on, and the hover cursor in
    // mouseMoveEvent() depends on them.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_Hover);
}

void TQCTimeLineIntervalView::setType(CalendarIntervalType type)
{
    m_type = type;
    m_typeApplied = true;
    // The item is shared with the editor's list, so the new type shows there at once. Set the item
    // before the type, or the item keeps its old one.
    if (m_intervalItem)
        m_intervalItem->type = type;
    const TypeColours colours = coloursOf(type);
    m_backgroundColor = named(colours.background);
    m_borderColor = named(colours.border);
    m_selectedColor = named(colours.selected);
    m_textColor = named(colours.text);
    if (type == CalendarIntervalType::nonWorking)
        m_isNewTimeBlock = false;
    update();
}

std::optional<TQCGridGeometry> TQCTimeLineIntervalView::gridGeometry() const
{
    // The QPointer turns null when the grid is destroyed; a cast of null, or of another kind of
    // widget, ends in no geometry.
    if (const auto *grid = qobject_cast<const TQCTimeLineGrid *>(m_gridView.data()))
        return grid->geometry();
    return std::nullopt;
}

Date TQCTimeLineIntervalView::gridDay() const
{
    if (const auto *grid = qobject_cast<const TQCTimeLineGrid *>(m_gridView.data()))
        return grid->currentDate().value_or(DateLib::startOfDay(Date()));
    return DateLib::startOfDay(Date::now());
}

int TQCTimeLineIntervalView::roundedMinutesAt(double y) const
{
    // The y of the editor goes to the grid unconverted, so both must share an origin. Without a
    // grid the result is 0 for each y, which makes a block's start and end equal.
    const std::optional<TQCGridGeometry> grid = gridGeometry();
    if (!grid)
        return 0;
    // A position at the very bottom is the end of the day, not midnight of the next.
    if (grid->hourHeight() > 0.0 && y >= grid->contentRect().bottom())
        return CalendarTimes::kEndOfDay;
    // Times of day, not instants: a day whose clocks change keeps its 02:30.
    return CalendarTimes::roundedToQuarterHour(grid->minutesAtPosition(y));
}

QString TQCTimeLineIntervalView::intervalTitle() const
{
    // Tested before the grid, since an all-day block has no times to work out.
    if (m_type == CalendarIntervalType::nonWorking)
        return TQLocalized::string(QStringLiteral("All day non-working"));
    if (!gridGeometry())
        return TQLocalized::string(QStringLiteral("None"));
    const QRect frame = geometry();
    return CalendarTimes::blockTitle(roundedMinutesAt(frame.y()), roundedMinutesAt(frame.y() + frame.height()),
                                     frame.height());
}

void TQCTimeLineIntervalView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a unit in on each side, so the 1-wide border lies inside the widget instead of being
    // cut at its edge.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(bounds, 4.0, 4.0);
    painter.fillPath(path, m_selected ? m_selectedColor : m_backgroundColor);
    painter.setPen(QPen(m_borderColor, 1.0));
    painter.drawPath(path);
    painter.setClipPath(path);

    const QString title = intervalTitle();
    painter.setFont(AppFonts::SFProTextLight10());
    painter.setPen(m_textColor);
    const QFontMetricsF metrics(painter.font());
    // The wrapped title is measured first and its box then centred. A title taller than the block
    // starts above it: 26 high in a block of 10 gives a top of -8, and the clip path cuts what
    // sticks out.
    const QRectF measured =
        metrics.boundingRect(QRectF(0, 0, std::max(0.0, width() - 8.0), 1000.0), Qt::AlignCenter | Qt::TextWordWrap, title);
    const QRectF box((width() - measured.width()) / 2.0, (height() - measured.height()) / 2.0, measured.width(),
                     measured.height());
    painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, title);
}

void TQCTimeLineIntervalView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        QWidget::mousePressEvent(event);
        if (m_delegate)
            m_delegate->rightClickTimeInterval(this);
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    press(event->position(), false);
    event->accept();
}

void TQCTimeLineIntervalView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    press(event->position(), true);
    event->accept();
}

void TQCTimeLineIntervalView::press(const QPointF &local, bool doubleClick)
{
    // Compared on release, where an unchanged frame means a plain click and reports no change.
    m_startFrame = geometry();
    // Stays false for a non-working block and for a double click the delegate takes, so moves with
    // the button still held change nothing.
    m_dragging = false;
    if (m_type == CalendarIntervalType::nonWorking)
        return;
    raise();
    setFocus(Qt::MouseFocusReason);
    if (doubleClick && m_delegate && m_delegate->doubleClickTimeInterval(this))
        return;
    if (m_delegate)
        m_delegate->selectedTimeInterval(this);
    m_dragging = true;
    const std::optional<TQCGridGeometry> grid = gridGeometry();
    const QRectF content = grid ? grid->contentRect() : QRectF();
    newIntervalMinEnabledPoint = QPointF(0.0, content.top());
    newIntervalMaxEnabledPoint = QPointF(0.0, content.bottom());
    const double fromTop = local.y();
    // In a block 40 high, a press at 20 moves it, one at 2 resizes from the top and one at 38 from
    // the bottom.
    if (fromTop > kGrip && fromTop < height() - kGrip) {
        m_isMoved = true;
        m_isTopResize = false;
        m_isBottomResize = false;
        m_yOffsetAtTap = fromTop;
    } else {
        m_isMoved = false;
        m_isBottomResize = fromTop >= height() - kGrip;
        m_isTopResize = !m_isBottomResize;
        const QRect frame = geometry();
        // The edge that stays put is the one opposite the grip: for a block from 100 to 140 it is
        // 140 in a top resize and 100 in a bottom resize.
        newIntervalStartY = m_isTopResize ? frame.y() + frame.height() : frame.y();
    }
    update();
}

void TQCTimeLineIntervalView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_type == CalendarIntervalType::nonWorking) {
        event->accept();
        return;
    }
    if (!(event->buttons() & Qt::LeftButton) || !m_dragging) {
        const double y = event->position().y();
        setCursor(y <= kGrip || y >= height() - kGrip ? Qt::SizeVerCursor : Qt::PointingHandCursor);
        return;
    }
    // The block shifts under the pointer during a drag, so its own coordinates shift too; the
    // parent's stay fixed.
    const double y = mapToParent(event->position()).y();
    if (m_isMoved)
        moveTimeBlock(y);
    else
        resizeTimeBlock(y);
    afterDrag();
    event->accept();
}

void TQCTimeLineIntervalView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    const bool dragging = m_dragging;
    m_dragging = false;
    if (m_type == CalendarIntervalType::nonWorking || !dragging || geometry() == m_startFrame)
        return;
    const QRect frame = geometry();
    // Written before the delegate is called, because the editor merges and totals from the item's
    // interval.
    if (m_intervalItem && m_intervalItem->interval) {
        *m_intervalItem->interval = CalendarTimes::intervalFromMinutes(roundedMinutesAt(frame.y()),
                                                                      roundedMinutesAt(frame.y() + frame.height()));
    }
    if (m_delegate)
        m_delegate->changedTimeInterval(this);
}

void TQCTimeLineIntervalView::keyPressEvent(QKeyEvent *event)
{
    if (m_type == CalendarIntervalType::nonWorking) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        event->accept();
        // The delegate may schedule this block for deletion, so nothing here uses it after the
        // call.
        if (m_delegate)
            m_delegate->deletedTimeInterval(this);
        return;
    }
    QWidget::keyPressEvent(event);
}

void TQCTimeLineIntervalView::resizeTimeBlock(double y)
{
    const std::optional<TQCGridGeometry> grid = gridGeometry();
    if (!grid)
        return;
    const double a = newIntervalStartY;
    const double quarter = grid->hourHeight() / 4.0;
    const QRect frame = geometry();
    QRectF next;
    // The side is chosen by the pointer and not by the resize flags, so dragging past the fixed
    // edge carries on at its other side. The height is held at a quarter hour or more.
    if (a >= y) {
        const double top = std::max(y, newIntervalMinEnabledPoint.y());
        next = QRectF(frame.x(), top, frame.width(), std::max(a - top, quarter));
    } else {
        const double h = std::max(std::min(y - a, newIntervalMaxEnabledPoint.y() - a), quarter);
        next = QRectF(frame.x(), a, frame.width(), h);
    }
    // The frame follows the pointer without snapping; the title and the release do the rounding.
    setGeometry(next.toRect());
}

void TQCTimeLineIntervalView::moveTimeBlock(double y)
{
    const std::optional<TQCGridGeometry> grid = gridGeometry();
    if (!grid)
        return;
    const QRectF content = grid->contentRect();
    const double s = content.top();
    const double e = content.bottom();
    const QRect frame = geometry();
    // Keeps the grabbed point under the pointer: a pointer at 150 with a tap offset of 12 asks for
    // a top of 138, then held within the grid's content.
    const double top = std::min(std::max(y - m_yOffsetAtTap, s), e - frame.height());
    if (top <= 0.0)
        return;
    const int minutes = CalendarTimes::roundedToQuarterHour(grid->minutesAtPosition(top));
    const double snapped = grid->positionOfTime(minutes / 60, minutes % 60);
    // Snapping to a quarter hour can push the top past the limits just applied, so they are
    // applied again.
    const double placed = std::min(std::max(snapped, s), e - frame.height());
    move(frame.x(), int(placed));
    update();
}

// ---- week block ----

TQCWeekTimeLineIntervalView::TQCWeekTimeLineIntervalView(QWidget *parent) : TQCTimeLineIntervalView(parent) {}

std::optional<TQCGridGeometry> TQCWeekTimeLineIntervalView::gridGeometry() const
{
    // The grid is held as a plain QWidget, so the cast confirms its type; with none, the inherited
    // drag code leaves the frame alone.
    if (const auto *grid = qobject_cast<const TQCRegularGrid *>(gridView()))
        return grid->geometry();
    return std::nullopt;
}

Date TQCWeekTimeLineIntervalView::gridDay() const
{
    return DateLib::startOfDay(Date::now());
}
