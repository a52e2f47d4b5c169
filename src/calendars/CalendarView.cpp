/*
 * Shows one month as a grid of day cells and reports picks and month steps to a delegate. The
 * picked day is held as three numbers; generateDayRects turns the year and month into cells, which
 * both hit testing and painting read. A change of month must therefore be followed by
 * generateDayRects and a repaint, as stepMonths does. A click runs through tap, changeDateEvent
 * and doubleTap in that order. The calendar object decides colours and underlines only, so
 * painting copes without one.
 */
#include "calendars/CalendarView.h"

#include "calendars/CalendarSheets.h"
#include "platform/DateLib.h"
#include "appearance/AppFonts.h"
#include "ui/controls/VLClickGestureRecognizer.h"
#include "worktime/CalendarDay.h"
#include "worktime/VLCalendar.h"

#include <QPainter>

namespace {

using CalendarSheets::color;

Date dateOf(int year, int month, int day)
{
    DateComponents c;
    c.year = year;
    c.month = month;
    c.day = day;
    return DateLib::dateFromComponents(c);
}

} // namespace

CalendarView::CalendarView(QWidget *parent) : FlippedView(parent)
{
    resize(350, 268);
    // The cells are built from the current year and month, so the date is set before
    // generateDayRects runs. There is no delegate yet, so the title reaches nobody here and the
    // owner asks for it later with reloadNavigationTitle.
    setCurrentDate(Date::now());
    new VLClickGestureRecognizer(this, [this](const QPointF &location) { tap(location); });
    generateDayRects();
}

Date CalendarView::currentDate() const
{
    return dateOf(m_currentYear, m_currentMonth, m_currentDay);
}

// Keeps just the day, month and year; the time of day is dropped, and currentDate builds its date
// from these three. It neither rebuilds the cells nor repaints.
void CalendarView::setCurrentDate(Date date)
{
    const DateComponents c = DateLib::components(date);
    m_currentDay = c.day;
    m_currentMonth = c.month;
    m_currentYear = c.year;
}

int CalendarView::getLastDayOfMonth(Date date)
{
    return DateLib::toLocal(date).date().daysInMonth();
}

int CalendarView::getWeekdayOfFirstDayOfMonth(Date date)
{
    const DateComponents c = DateLib::components(date);
    return DateLib::weekday(dateOf(c.year, c.month, 1));
}

void CalendarView::generateDayRects()
{
    m_dayRects.clear();
    const Date shown = dateOf(m_currentYear, m_currentMonth, 1);
    const int days = getLastDayOfMonth(shown);
    // Weekdays count from 1 for Sunday. With weeks starting on Monday (2), a month that begins on
    // Sunday gives 1 - 2 = -1, which wraps to column 6, the last one.
    int column = getWeekdayOfFirstDayOfMonth(shown) - CalendarSheets::firstWeekday();
    if (column < 0)
        column += 7;
    int row = 0;
    for (int day = 1; day <= days; ++day) {
        m_dayRects.append({day, QString::number(day),
                           QRectF(column * kCellWidth, kCellsTop + row * kCellHeight, kCellWidth, kCellHeight)});
        if (column == 6) {
            ++row;
            column = 0;
        } else {
            ++column;
        }
    }
    reloadNavigationTitle();
}

QString CalendarView::navigationTitle() const
{
    return QStringLiteral("%1 %2")
        .arg(DateLib::locale().standaloneMonthName(m_currentMonth, QLocale::LongFormat).toUpper())
        .arg(m_currentYear);
}

void CalendarView::reloadNavigationTitle()
{
    if (m_calendarDelegate)
        m_calendarDelegate->setCalendarTitle(navigationTitle());
}

void CalendarView::tap(const QPointF &location)
{
    m_event = 1;
    for (const CalendarViewRect &cell : std::as_const(m_dayRects)) {
        // Neighbouring cells share an edge and contains() counts edges as inside, so x = 50 lies
        // in columns 0 and 1; the break lets the first match win. It also ends the walk before
        // doubleTap rebuilds the list.
        if (cell.frame.contains(location)) {
            m_currentDay = cell.value;
            changeDateEvent();
            update();
            break;
        }
    }
    doubleTap();
}

// Runs at the end of each tap, also one that hit no cell, and then passes on the unchanged date.
void CalendarView::doubleTap()
{
    m_event = 2;
    if (m_type == 0)
        generateDayRects();
    if (m_calendarDelegate)
        m_calendarDelegate->didDoubleTapCalendar(currentDate(), m_type);
}

void CalendarView::changeDateEvent()
{
    if (!m_calendarDelegate)
        return;
    m_calendarDelegate->didChangeCalendarDate(currentDate());
    m_calendarDelegate->didChangeCalendarDate(currentDate(), m_type, m_event);
}

void CalendarView::stepMonths(int months)
{
    // The day of the month stays where the new month has it, else it becomes the month's last day.
    setCurrentDate(DateLib::adding(CalendarUnit::Month, months, currentDate()));
    if (m_calendarDelegate) {
        reloadNavigationTitle();
        changeDateEvent();
    }
    generateDayRects();
    update();
}

void CalendarView::upButtonPressed()
{
    stepMonths(1);
}

void CalendarView::downButtonPressed()
{
    stepMonths(-1);
}

void CalendarView::paintEvent(QPaintEvent *event)
{
    FlippedView::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = AppFonts::SFProTextLight12();
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const QColor dayColor = color("CalendarDayFontColor");
    const QColor offColor = color("CalendarWDayFontColor");
    const QColor selectedColor = color("CalendarSelectDayFontColor");

    const QLocale locale = DateLib::locale();
    const int first = CalendarSheets::firstWeekday();
    painter.setPen(color("WorkHoursHeaderFontColor"));
    for (int i = 0; i < 7; ++i) {
        // Turns the column into a weekday from 1 (Sunday) to 7; the next line maps it to the
        // locale's 1 (Monday) to 7 (Sunday). With first = 2, column 0 gives 2 and so Monday,
        // column 6 gives 1 and so Sunday.
        const int weekday = (first - 1 + i) % 7 + 1;
        const QString name = locale.dayName((weekday + 5) % 7 + 1, QLocale::ShortFormat).toUpper();
        painter.drawText(QRectF(kCellWidth * i, 12.5 - metrics.height() / 2, kCellWidth, 25),
                         Qt::AlignHCenter | Qt::AlignTop, name);
    }

    const QDate today = DateLib::toLocal(Date::now()).date();
    for (const CalendarViewRect &cell : std::as_const(m_dayRects)) {
        QColor color = selectedColor;
        const QRectF &frame = cell.frame;
        const bool isToday = today == QDate(m_currentYear, m_currentMonth, cell.value);
        // The picked day keeps the selection colour and gets neither ring nor underline, even when
        // it is today or an exception.
        if (cell.value != m_currentDay) {
            const CalendarDay key{m_currentYear, m_currentMonth, cell.value};
            const int weekday = DateLib::weekday(key.startDate());
            const bool works = m_calendar && !m_calendar->weekdayIntervals(weekday).value_or(TimeIntervalList()).isEmpty();
            color = works ? dayColor : offColor;
            if (m_calendar && m_calendar->isRestDay(key))
                color = offColor;
            if (isToday) {
                painter.setPen(QPen(selectedColor, 1));
                painter.setBrush(Qt::NoBrush);
                painter.drawEllipse(QRectF(frame.x() + 25 - 12, frame.y() + 20 - 12 + 2, 24, 24));
            }
            if (m_calendar && m_calendar->workDayExceptions().contains(key)) {
                // The ring has its centre at y + 22 and radius 12; at the line's height, y + 28,
                // it is about 20.8 wide, so 14 keeps the line clear of it.
                const double width = isToday ? 14 : 20;
                painter.fillRect(QRectF(frame.x() + 25 - width / 2, frame.y() + 40 - 12, width, 0.5), selectedColor);
            }
        }
        painter.setPen(color);
        // Centred on the ring that marks today.
        painter.drawText(QRectF(frame.x(), frame.y() + 22 - metrics.height() / 2, kCellWidth, metrics.height()),
                         Qt::AlignCenter, cell.str);
    }
}
