#pragma once

#include "platform/Date.h"
#include "ui/controls/FlippedView.h"

#include <QList>
#include <QRectF>

class VLCalendar;

// One day cell of the month grid.
struct CalendarViewRect
{
    int value = 0;
    QString str;
    QRectF frame;
};

// Hears which day the month calendar picked.
class CalendarViewDelegate
{
public:
    virtual ~CalendarViewDelegate() = default;
    virtual void didChangeCalendarDate(Date) {}
    virtual void didChangeCalendarDate(Date date, int type, int event) = 0;
    virtual void didDoubleTapCalendar(Date, int) {}
    // The month title ("MONTH 2026") for the owner's label.
    virtual void setCalendarTitle(const QString &) {}
};

// The month calendar of the exceptions sheet: one month under a row of weekday names, starting on
// the user's first weekday. Working weekdays, weekdays without a plan and rest days differ in colour,
// exception days carry an underline, today a ring; a click picks a day.
class CalendarView : public FlippedView
{
    Q_OBJECT
public:
    static constexpr double kCellWidth = 50.0;
    static constexpr double kCellHeight = 40.0;
    static constexpr double kCellsTop = 28.0;

    explicit CalendarView(QWidget *parent = nullptr);

    Date currentDate() const;
    void setCurrentDate(Date date);
    int currentDay() const { return m_currentDay; }
    int currentMonth() const { return m_currentMonth; }
    int currentYear() const { return m_currentYear; }
    int type() const { return m_type; }
    int event() const { return m_event; }

    void setCalendar(VLCalendar *calendar) { m_calendar = calendar; update(); }
    VLCalendar *calendar() const { return m_calendar; }
    void setCalendarDelegate(CalendarViewDelegate *delegate) { m_calendarDelegate = delegate; }

    const QList<CalendarViewRect> &dayRects() const { return m_dayRects; }
    void generateDayRects();
    void reloadNavigationTitle();
    QString navigationTitle() const;

    void upButtonPressed();
    void downButtonPressed();

    static int getLastDayOfMonth(Date date);
    static int getWeekdayOfFirstDayOfMonth(Date date);

    QSize sizeHint() const override { return QSize(350, 268); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void tap(const QPointF &location);
    void doubleTap();
    void changeDateEvent();
    void stepMonths(int months);

    int m_type = 0;
    int m_minType = 0;
    int m_event = 0;
    int m_currentDay = 1;
    int m_currentMonth = 1;
    int m_currentYear = 2001;
    QList<CalendarViewRect> m_dayRects;
    CalendarViewDelegate *m_calendarDelegate = nullptr;
    VLCalendar *m_calendar = nullptr;
};
