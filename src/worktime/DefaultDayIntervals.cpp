#include "worktime/DefaultDayIntervals.h"

#include "worktime/VLCalendar.h"

void DefaultDayIntervals::setIntervals()
{
    m_intervals.clear();
    if (!m_calendar)
        return;
    for (int weekday = 1; weekday <= 7; ++weekday) {
        TimeBoundaries boundaries = m_calendar->weekdayBoundaries(weekday);
        if (!boundaries.isEmpty())
            m_intervals.insert(weekday, std::move(boundaries));
    }
}
