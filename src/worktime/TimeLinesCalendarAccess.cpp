/*
 * Passes calendar questions on to VLCalendar and turns its interval lists into begin and end pairs
 * in seconds of day. A null calendar is answered here with none or false, or left alone in the
 * rebuild. The functions hold no state, so an answer reflects the calendar as it stands at the
 * call. The snapshot builder at the end instead copies the stored plan, exceptions and rest days
 * over in one pass.
 */
#include "worktime/TimeLinesCalendarAccess.h"

#include "worktime/VLCalendar.h"
#include "worktime/WorkCalendarSnapshot.h"

#include <algorithm>

namespace {

WorkSpans toSpans(const TimeIntervalList &intervals)
{
    WorkSpans spans;
    spans.reserve(intervals.size());
    for (const TimeInterval &interval : intervals)
        spans.append({interval.beginningInterval(), interval.endInterval()});
    return spans;
}

// Keeps "no entry" apart from "an entry without intervals": none stays none, while an empty list
// becomes an empty span list.
std::optional<WorkSpans> toSpans(const std::optional<TimeIntervalList> &intervals)
{
    if (!intervals)
        return std::nullopt;
    return toSpans(*intervals);
}

} // namespace

namespace timelinescalendar {

std::optional<WorkSpans> weekdaySpans(const VLCalendar *calendar, int weekday)
{
    return calendar ? toSpans(calendar->weekdayIntervals(weekday)) : std::nullopt;
}

std::optional<WorkSpans> dateSpans(const VLCalendar *calendar, Date date)
{
    return calendar ? toSpans(calendar->intervalsWithDate(date)) : std::nullopt;
}

bool hasOwnTime(const VLCalendar *calendar)
{
    return calendar && (!calendar->workingPlanCalendar().isEmpty() || !calendar->workDayExceptions().isEmpty());
}

bool keepsOwnHours(const VLCalendar *calendar, const VLCalendar *projectCalendar)
{
    // Calendars are compared by address, so a resource that is handed the project calendar itself
    // does not count as having its own hours.
    return calendar && calendar != projectCalendar && (hasOwnTime(calendar) || !calendar->restDays().isEmpty());
}

bool hasWeeklyPlan(const VLCalendar *calendar)
{
    return calendar && !calendar->workingPlanCalendar().isEmpty();
}

bool isRestDay(const VLCalendar *calendar, Date date)
{
    return calendar && calendar->isRestDay(CalendarDay::fromDate(date));
}

bool isException(const VLCalendar *calendar, Date date)
{
    return calendar && calendar->isExceptionsWithDate(date);
}

bool isExceptionDay(const VLCalendar *calendar, const CalendarDay &day)
{
    return calendar && calendar->isExceptionsWithDay(day);
}

std::optional<std::pair<CalendarDay, CalendarDay>> datedDays(const VLCalendar *calendar)
{
    if (!calendar)
        return std::nullopt;
    std::optional<std::pair<CalendarDay, CalendarDay>> span;
    auto take = [&span](const CalendarDay &day) {
        // The first day taken becomes both ends; later ones only widen the span. Rest days on the
        // 10th and 3rd give 10..10, then 3..10.
        span = span ? std::pair(std::min(span->first, day), std::max(span->second, day)) : std::pair(day, day);
    };
    for (const CalendarDay &day : calendar->restDays())
        take(day);
    if (const VLCalendar::ExceptionMap &exceptions = calendar->workDayExceptions(); !exceptions.isEmpty()) {
        // The map is sorted by day, so its two end keys bound the exceptions without a loop. Rest
        // days have no such order and are scanned.
        take(exceptions.firstKey());
        take(exceptions.lastKey());
    }
    return span;
}

void rebuildWeekIntervals(VLCalendar *calendar)
{
    if (calendar)
        calendar->weekIntervals().setIntervals();
}

OptionalDate addWorkTime(const VLCalendar *calendar, double amount, Date date, bool forStartDate)
{
    return calendar ? calendar->addWorkTimeInterval(amount, date, forStartDate) : std::nullopt;
}

OptionalDate minusWorkTime(const VLCalendar *calendar, double amount, Date date, bool forStartDate)
{
    return calendar ? calendar->minusWorkTimeInterval(amount, date, forStartDate) : std::nullopt;
}

} // namespace timelinescalendar

WorkCalendarSnapshot WorkCalendarSnapshot::fromCalendar(const VLCalendar *calendar)
{
    WorkCalendarSnapshot snapshot;
    if (!calendar)
        return snapshot;
    const VLCalendar::WeeklyPlan &plan = calendar->workingPlanCalendar();
    for (auto it = plan.cbegin(); it != plan.cend(); ++it)
        snapshot.setWeekdaySpans(it.key(), toSpans(it.value()));
    const VLCalendar::ExceptionMap &exceptions = calendar->workDayExceptions();
    // Exceptions are passed on as stored, including those with an empty list, which the calendar's
    // own day lookup passes over.
    for (auto it = exceptions.cbegin(); it != exceptions.cend(); ++it)
        snapshot.setException(it.key().toQDate(), toSpans(it.value()));
    for (const CalendarDay &day : calendar->restDays())
        snapshot.addRestDay(day.toQDate());
    return snapshot;
}
