/*
 * Lets the user pick a day in a month grid and a time on a clock, and shows both in a popover. The
 * calendar and the clock each turn input into a signal; the combined picker builds a full date
 * from it, lets its delegate replace that date, then shows the result in both parts and announces
 * it. The popover controller passes the date on to a completion handler, at each change and again
 * at closing. Dates are split and joined by the date library alone, so every part agrees on
 * calendar and time zone. Setting a date from code updates the parts without reporting a pick.
 */
#include "ui/controls/DatePickerPopover.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTimeEdit>
#include <QtMath>

#include "platform/DateLib.h"
#include "appearance/AppFonts.h"
#include "ui/controls/ControlGeometry.h"
#include "ui/controls/ControlPainting.h"
#include "ui/controls/InfoPopover.h"

namespace {

using ControlPainting::namedColor;

// Enough for the longest case: 31 days starting in the last column take 6 + 31 = 37 of the 42
// slots.
constexpr int kGridRows = 6;
constexpr qreal kHeaderShare = 0.28; // the header and the weekday row take this much of the height

// The order is shared with stepButtonRect() and with the month steps in mouseReleaseEvent(): year
// back, month back, month forward, year forward. Change all three together.
const char *const kStepGlyphs[] = {"\u00ab", "\u2039", "\u203a", "\u00bb"};

// Qt numbers weekdays 1 Monday .. 7 Sunday; the date library 1 Sunday .. 7 Saturday.
int libraryWeekday(Qt::DayOfWeek day)
{
    // Monday goes from 1 to 2 and Saturday from 6 to 7, while Sunday wraps from 7 to 1.
    return day == Qt::Sunday ? 1 : int(day) + 1;
}

int daysInMonth(int year, int month)
{
    return QDate(year, month, 1).daysInMonth();
}

} // namespace

bool showsFullDate(unsigned elements)
{
    // Compared with the whole flag, because a plain non-zero test would also accept a mask that
    // holds only some of its bits.
    return (elements & YearMonthDayDatePickerElementFlag) == YearMonthDayDatePickerElementFlag;
}

bool showsTime(unsigned elements)
{
    return (elements & HourMinuteDatePickerElementFlag) == HourMinuteDatePickerElementFlag;
}

MonthCalendarView::MonthCalendarView(QWidget *parent) : QWidget(parent)
{
    setFont(AppFonts::SFProTextLight9());
}

void MonthCalendarView::setDateValue(Date date)
{
    m_date = date;
    // The month on show is kept apart from the selected date, so that the user can leaf through
    // months without changing the date. Setting a date brings its own month back into view.
    const DateComponents c = DateLib::components(date);
    m_year = c.year;
    m_month = c.month;
    update();
}

void MonthCalendarView::stepMonths(int months)
{
    // Counting months from zero lets the division carry over years: January 2024 less one month is
    // 2024 * 12 + 0 - 1 = 24287, which gives year 2023 and remainder 11, so December.
    const int index = m_year * 12 + (m_month - 1) + months;
    m_year = index / 12;
    m_month = index % 12 + 1;
    update();
}

qreal MonthCalendarView::headerHeight() const
{
    return height() * kHeaderShare;
}

qreal MonthCalendarView::cellHeight() const
{
    return (height() - headerHeight()) / kGridRows;
}

int MonthCalendarView::firstColumn() const
{
    // The column of the first of the month. With weeks starting on Monday (2), a month that begins
    // on a Sunday (1) gives (1 - 2 + 7) % 7 = 6, the last column; adding 7 keeps the remainder
    // from going negative.
    const int firstWeekday = DateLib::weekday(DateLib::dateFromComponents({m_year, m_month, 1}));
    const int weekStart = libraryWeekday(DateLib::locale().firstDayOfWeek());
    return (firstWeekday - weekStart + 7) % 7;
}

QRectF MonthCalendarView::dayRect(int day) const
{
    // The empty rectangle contains no point, so a day outside the month can never be hit.
    if (day < 1 || day > daysInMonth(m_year, m_month))
        return QRectF();
    // Slots count from the top left cell, row by row: with the first day in column 6, day 2 has
    // slot 7 and opens the second row.
    const int slot = firstColumn() + day - 1;
    const qreal cellWidth = width() / 7.0;
    return QRectF((slot % 7) * cellWidth, headerHeight() + (slot / 7) * cellHeight(), cellWidth, cellHeight());
}

QRectF MonthCalendarView::stepButtonRect(int which) const
{
    const qreal rowHeight = headerHeight() / 2;
    const qreal buttonWidth = qMin<qreal>(16, width() / 8.0);
    // Buttons 0 and 1 stand at the left edge, 2 and 3 at the right. At a width of 160 each is 16
    // wide, and they start at 0, 16, 128 and 144.
    const qreal x = which < 2 ? which * buttonWidth : width() - (4 - which) * buttonWidth;
    return QRectF(x, 0, buttonWidth, rowHeight);
}

QString MonthCalendarView::title() const
{
    return DateLib::locale().standaloneMonthName(m_month, QLocale::LongFormat) + QLatin1Char(' ') + QString::number(m_year);
}

QRectF MonthCalendarView::titleRect() const
{
    const QRectF back = stepButtonRect(1);
    const QRectF forward = stepButtonRect(2);
    return QRectF(back.right(), 0, forward.left() - back.right(), back.height());
}

QFont MonthCalendarView::titleFont() const
{
    // Bold, and smaller where a long month name would not fit between the steps (the popover keeps
    // its size): a cut name reads as another month.
    QFont bold = font();
    bold.setWeight(QFont::DemiBold);
    const QString text = title();
    const qreal room = titleRect().width();
    // The application's fonts are sized in pixels.
    constexpr int kSmallest = 6;
    // A font sized in points reports a pixel size of -1, so the loop would leave it as it is. At
    // the smallest size the loop stops even if the text is still too wide.
    while (bold.pixelSize() > kSmallest && QFontMetricsF(bold).horizontalAdvance(text) > room)
        bold.setPixelSize(bold.pixelSize() - 1);
    return bold;
}

void MonthCalendarView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor text = namedColor(isEnabled() ? "ControlViewType1FontColor" : "ControlViewType1FontDisableColor");
    const QColor muted = namedColor("ControlViewType2FontColor");
    const QColor accent = namedColor("ControlViewType2FontSelectColor");
    painter.setFont(font());

    // Header: steps and the month's name.
    const qreal rowHeight = headerHeight() / 2;
    painter.setPen(text);
    for (int which = 0; which < 4; ++which)
        painter.drawText(stepButtonRect(which), Qt::AlignCenter, QString::fromUtf8(kStepGlyphs[which]));
    painter.setFont(titleFont());
    painter.drawText(titleRect(), Qt::AlignCenter, title());
    painter.setFont(font());

    // Weekday initials from the locale's first day of the week.
    const qreal cellWidth = width() / 7.0;
    const int weekStart = int(DateLib::locale().firstDayOfWeek());
    painter.setPen(muted);
    for (int column = 0; column < 7; ++column) {
        // Brings the day back into Qt's range of 1 to 7: with weeks starting on Sunday (7), column
        // 0 gives 7 and column 1 gives 1, Monday.
        const int qtDay = (weekStart - 1 + column) % 7 + 1;
        painter.drawText(QRectF(column * cellWidth, rowHeight, cellWidth, rowHeight), Qt::AlignCenter,
                         DateLib::locale().standaloneDayName(qtDay, QLocale::NarrowFormat));
    }

    const DateComponents selected = DateLib::components(m_date);
    const DateComponents today = DateLib::components(Date::now());
    for (int day = 1; day <= daysInMonth(m_year, m_month); ++day) {
        const QRectF cell = dayRect(day);
        // Year and month are compared too, so the mark disappears while another month is on show.
        const bool isSelected = selected.year == m_year && selected.month == m_month && selected.day == day;
        if (isSelected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(accent);
            const qreal side = qMin(cell.width(), cell.height()) - 1;
            painter.drawEllipse(QRectF(cell.center().x() - side / 2, cell.center().y() - side / 2, side, side));
        }
        const bool isToday = today.year == m_year && today.month == m_month && today.day == day;
        // The selected day lies on the accent circle and needs white text; today takes the accent
        // colour only when it is not selected.
        painter.setPen(isSelected ? QColor(Qt::white) : (isToday ? accent : text));
        painter.drawText(cell, Qt::AlignCenter, QString::number(day));
    }
}

void MonthCalendarView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF point = event->position();
    const int steps[] = {-12, -1, 1, 12};
    for (int which = 0; which < 4; ++which) {
        if (stepButtonRect(which).contains(point)) {
            // A step changes only the month on show; no date is picked and no signal is sent.
            stepMonths(steps[which]);
            return;
        }
    }
    for (int day = 1; day <= daysInMonth(m_year, m_month); ++day) {
        if (dayRect(day).contains(point)) {
            // Starting from the current date keeps its time of day: with 14:30 on the 5th
            // selected, a click on the 12th gives 14:30 on the 12th.
            DateComponents c = DateLib::components(m_date);
            c.year = m_year;
            c.month = m_month;
            c.day = day;
            // The old weekday belongs to the old day and must not go along with the new one.
            c.weekday = DateComponents::kUndefined;
            c.nanosecond = DateComponents::kUndefined;
            emit dayPicked(DateLib::dateFromComponents(c));
            return;
        }
    }
}

ClockView::ClockView(QWidget *parent) : QWidget(parent), m_edit(new QTimeEdit(this))
{
    m_edit->setDisplayFormat(QStringLiteral("HH:mm"));
    m_edit->setFont(AppFonts::SFProTextLight10());
    m_edit->setTimeSpec(Qt::UTC);
    connect(m_edit, &QTimeEdit::timeChanged, this, [this](QTime time) {
        // Only a change of hour or minute counts as a pick; a time equal to the one already held
        // stops here.
        if (time.hour() == m_hour && time.minute() == m_minute)
            return;
        m_hour = time.hour();
        m_minute = time.minute();
        update();
        emit timePicked(m_hour, m_minute);
    });
}

void ClockView::setDateValue(Date date)
{
    const DateComponents c = DateLib::components(date);
    m_hour = c.hour;
    m_minute = c.minute;
    // The edit is silent while code sets it, so showing a date is not mistaken for the user
    // picking a time.
    const QSignalBlocker blocker(m_edit);
    m_edit->setTime(QTime(m_hour, m_minute));
    update();
}

void ClockView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int editHeight = 20;
    m_edit->setGeometry(width() / 2 - 34, height() - editHeight, 68, editHeight);
}

void ClockView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Leaves room below the dial for the 20 high edit with a gap of 4, and a margin of 2 around
    // the dial. A view of 100 by 124 gives a diameter of 96 centred at (50, 50).
    const qreal available = qMin<qreal>(width(), height() - 24) - 4;
    if (available <= 0)
        return;
    const QPointF centre(width() / 2.0, 2 + available / 2);
    const qreal radius = available / 2;
    const QColor ink = namedColor("ControlViewType1FontColor");
    painter.setPen(QPen(namedColor("ControlViewType1BorderColor"), 1));
    painter.setBrush(namedColor("ControlViewType1FillColor"));
    painter.drawEllipse(centre, radius, radius);
    painter.setPen(QPen(ink, 1));
    for (int mark = 0; mark < 12; ++mark) {
        const qreal angle = qDegreesToRadians(mark * 30.0);
        // Angles run clockwise from twelve o'clock, and y grows downwards, hence the minus: mark 3
        // is at 90 degrees and points to (1, 0), three o'clock.
        const QPointF direction(qSin(angle), -qCos(angle));
        painter.drawLine(centre + direction * (radius * 0.85), centre + direction * (radius * 0.95));
    }
    // The hour hand moves on with the minutes: 15:30 gives (3 + 0.5) * 30 = 105 degrees, halfway
    // between three and four.
    const qreal hourAngle = qDegreesToRadians((m_hour % 12 + m_minute / 60.0) * 30.0);
    const qreal minuteAngle = qDegreesToRadians(m_minute * 6.0);
    painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre, centre + QPointF(qSin(hourAngle), -qCos(hourAngle)) * (radius * 0.5));
    painter.setPen(QPen(ink, 1.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre, centre + QPointF(qSin(minuteAngle), -qCos(minuteAngle)) * (radius * 0.78));
}

GraphicalDatePicker::GraphicalDatePicker(QWidget *parent)
    : QWidget(parent), m_calendar(new MonthCalendarView(this)), m_clock(new ClockView(this))
{
    connect(m_calendar, &MonthCalendarView::dayPicked, this, &GraphicalDatePicker::pick);
    connect(m_clock, &ClockView::timePicked, this, [this](int hour, int minute) {
        // The day and the seconds stay those of the current date; only the hour and minute come
        // from the clock.
        DateComponents c = DateLib::components(m_date);
        c.hour = hour;
        c.minute = minute;
        c.weekday = DateComponents::kUndefined;
        c.nanosecond = DateComponents::kUndefined;
        pick(DateLib::dateFromComponents(c));
    });
    layoutParts();
}

void GraphicalDatePicker::setDateValue(Date date)
{
    m_date = date;
    // Neither part signals a pick when its date is set, so pick() can call this without starting
    // another pick.
    m_calendar->setDateValue(date);
    m_clock->setDateValue(date);
}

void GraphicalDatePicker::setDatePickerElements(unsigned elements)
{
    m_elements = elements;
    layoutParts();
}

void GraphicalDatePicker::layoutParts()
{
    const QSizeF size = ControlGeometry::datePickerPopoverSize(showsFullDate(m_elements), showsTime(m_elements));
    // The size is fixed before the parts are placed, since their geometry is taken from the
    // picker's own width and height.
    setFixedSize(size.toSize());
    const bool date = showsFullDate(m_elements);
    const bool time = showsTime(m_elements);
    m_calendar->setVisible(date);
    m_clock->setVisible(time);
    if (date && time) {
        m_calendar->setGeometry(0, 0, width() / 2, height());
        // The clock takes what the halving leaves over, so an odd width of 301 splits into 150 and
        // 151 with no gap.
        m_clock->setGeometry(width() / 2, 0, width() - width() / 2, height());
    } else if (date) {
        m_calendar->setGeometry(rect());
    } else if (time) {
        m_clock->setGeometry(rect());
    }
}

void GraphicalDatePicker::pick(Date date)
{
    double interval = 0;
    Date proposed = date;
    // The delegate receives the date by reference and may change it; without a delegate the pick
    // stands as made.
    if (m_delegate)
        m_delegate->datePickerCellValidateProposedDateValue(this, proposed, interval);
    // The picker takes the final date before the signal goes out, because the controller's handler
    // reads the date back from the picker.
    setDateValue(proposed);
    emit dateChanged(proposed);
}

TFDatePickerPopoverController::TFDatePickerPopoverController(QObject *parent)
    : QObject(parent), m_view(new QWidget), m_datePicker(new GraphicalDatePicker(m_view))
{
    using namespace ControlGeometry;
    m_view->setFixedSize(kDatePopoverContentSize.toSize());
    m_datePicker->move(int(kDatePopoverInset), int(kDatePopoverInset));
    connect(m_datePicker, &GraphicalDatePicker::dateChanged, this, &TFDatePickerPopoverController::dateChanged);
}

TFDatePickerPopoverController::~TFDatePickerPopoverController()
{
    // Detached first, since a widget deletes its children: the popover must not take the view with
    // it. The picker is a child of the view and goes when the view is deleted.
    if (m_popover && m_view)
        m_view->setParent(nullptr);
    delete m_popover;
    delete m_view;
}

void TFDatePickerPopoverController::showDatePickerRelativeToRect(const QRect &rect, QWidget *view,
                                                                 CompletionHandler handler)
{
    using namespace ControlGeometry;
    m_completionHandler = std::move(handler);
    // The picker sits 5 points inside every edge of the content, which takes the picker's size.
    const QSize picker = datePickerPopoverSize(showsFullDate(m_datePicker->datePickerElements()),
                                               showsTime(m_datePicker->datePickerElements()))
                             .toSize();
    m_view->setFixedSize(picker + QSize(2 * int(kDatePopoverInset), 2 * int(kDatePopoverInset)));
    if (!m_view)
        return;
    if (m_popover) {
        // The view is reused for the next popover, so it is taken out of the old one before that
        // is deleted. The deferred deletion lets events still under way in the old popover finish.
        m_popover->hide();
        m_view->setParent(nullptr);
        m_popover->deleteLater();
    }
    // Owned here, not by the anchor, so that the picker outlives any anchor.
    m_popover = new InfoPopover(nullptr);
    m_popover->setContentWidget(m_view);
    connect(m_popover, &InfoPopover::popoverWillClose, this, &TFDatePickerPopoverController::popoverWillClose);
    m_view->show();
    m_popover->showRelativeToRect(rect, view, InfoPopover::Edge::MaxY);
}

void TFDatePickerPopoverController::dateChanged()
{
    if (m_completionHandler)
        m_completionHandler(m_datePicker->dateValue());
}

void TFDatePickerPopoverController::popoverWillClose()
{
    // Runs at closing even if nothing was picked, so the handler may receive a date it already
    // has.
    if (m_completionHandler)
        m_completionHandler(m_datePicker->dateValue());
}
