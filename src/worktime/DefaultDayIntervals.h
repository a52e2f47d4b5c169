#pragma once

#include <QHash>
#include <QList>

class VLCalendar;

// Boundary times of a day: seconds after midnight, an interval end of 00:00 giving 86,400 (24:00).
using TimeBoundaries = QList<double>;

// A calendar's cached table of weekly-plan boundaries per weekday (1 Sunday .. 7 Saturday). Weekdays
// without working time have no entry.
class DefaultDayIntervals
{
public:
    explicit DefaultDayIntervals(const VLCalendar *calendar) : m_calendar(calendar) {}

    // Rebuilds the table from the calendar's current weekly plan.
    void setIntervals();
    const QHash<int, TimeBoundaries> &intervals() const { return m_intervals; }
    void setIntervals(const QHash<int, TimeBoundaries> &intervals) { m_intervals = intervals; }

    const VLCalendar *calendar() const { return m_calendar; }
    void setCalendar(const VLCalendar *calendar) { m_calendar = calendar; }

private:
    const VLCalendar *m_calendar = nullptr;
    QHash<int, TimeBoundaries> m_intervals;
};
