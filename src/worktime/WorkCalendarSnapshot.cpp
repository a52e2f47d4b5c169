/*
 * Measures working time on a calendar copy. The setters fill a weekly plan, exceptions and rest
 * days; a period, its ends in either order, is walked day by day, spansForDay picks each day's
 * intervals, and their overlaps with the period are summed in seconds since midnight.
 */
#include "worktime/WorkCalendarSnapshot.h"

#include "platform/DateLib.h"

#include <algorithm>

void WorkCalendarSnapshot::setWeekdaySpans(int weekday, std::optional<WorkSpans> spans)
{
    // Slot 0 of the array stays unused, and a weekday out of range is ignored.
    if (weekday >= 1 && weekday <= 7)
        m_plan[size_t(weekday)] = std::move(spans);
}

void WorkCalendarSnapshot::setException(const QDate &day, const WorkSpans &spans)
{
    m_exceptions.insert(day, spans);
}

void WorkCalendarSnapshot::addRestDay(const QDate &day)
{
    m_restDays.insert(day);
}

std::optional<WorkSpans> WorkCalendarSnapshot::spansForDay(const QDate &day, int weekday) const
{
    if (m_restDays.contains(day))
        return std::nullopt;
    const auto exception = m_exceptions.constFind(day);
    // An exception without intervals does not close the day; the weekly plan applies.
    if (exception != m_exceptions.cend() && !exception->isEmpty())
        return *exception;
    if (weekday < 1 || weekday > 7)
        return std::nullopt;
    return m_plan[size_t(weekday)];
}

double WorkCalendarSnapshot::workSecondsForDayFromDate(OptionalDate from, OptionalDate to) const
{
    if (!from || !to)
        return 0.0;
    const QDateTime local = DateLib::toLocal(*from);
    // Qt counts Monday 1 to Sunday 7, so Sunday becomes 7 % 7 + 1 = 1 and Monday 2.
    const std::optional<WorkSpans> spans = spansForDay(local.date(), local.date().dayOfWeek() % 7 + 1);
    if (!spans || spans->isEmpty())
        return 0.0;
    auto timeOfDay = [](Date date) {
        const DateComponents c = DateLib::components(date);
        return double(c.hour) * 3600.0 + c.minute * 60.0 + c.second;
    };
    const double a = timeOfDay(*from);
    // The next midnight has time of day 0, which would put the end before the start.
    const double z = *to == DateLib::startOfNextDay(*from) ? 86400.0 : timeOfDay(*to);
    double total = 0.0;
    for (const WorkSpan &span : *spans) {
        // Asking 09:00 to 13:00 of a span 08:00 to 12:00 adds 43200 - 32400 = 10800; ends that
        // only touch add 0.
        if (a <= span.end && z >= span.begin)
            total += std::min(span.end, z) - std::max(a, span.begin);
    }
    return total;
}

double WorkCalendarSnapshot::workSecondsForTimePeriodWithStart(OptionalDate start, OptionalDate end) const
{
    if (!start || !end)
        return 0.0;
    const Date low = std::min(*start, *end);
    const Date high = std::max(*start, *end);
    double total = 0.0;
    for (Date day = DateLib::startOfDay(low); day < high;) {
        const Date next = DateLib::startOfNextDay(day);
        total += workSecondsForDayFromDate(std::max(low, day), std::min(high, next));
        day = next;
    }
    return total;
}

double WorkCalendarSnapshot::workHoursForTimePeriodWithStart(OptionalDate start, OptionalDate end) const
{
    return workSecondsForTimePeriodWithStart(start, end) / 3600.0;
}
