#pragma once

#include "platform/Date.h"
#include "worktime/CalendarDay.h"

#include <QList>

#include <optional>
#include <utility>

class VLCalendar;

// A working interval of a day as seconds from midnight; an end of 24:00 is 86,400.
struct WorkSpan
{
    double begin = 0.0;
    double end = 0.0;
    bool operator==(const WorkSpan &) const = default;
};
using WorkSpans = QList<WorkSpan>;

// The few calendar questions the working-time lines ask, answered in seconds of day. Every read of a
// calendar by the engine goes through here, so the engine does not depend on how the calendar stores
// its intervals. A null calendar has no working time.
namespace timelinescalendar {

// The weekly plan's intervals of a weekday (1 Sunday .. 7 Saturday), in stored order; none without an entry.
std::optional<WorkSpans> weekdaySpans(const VLCalendar *calendar, int weekday);
// The intervals of the date's day: none on a rest day, the exception's when it has a non-empty one,
// else the weekly plan's.
std::optional<WorkSpans> dateSpans(const VLCalendar *calendar, Date date);
// True when the calendar has working time of its own: a weekly plan or an exception list. A resource
// calendar without either follows the project calendar.
bool hasOwnTime(const VLCalendar *calendar);
// True when a resource with this calendar keeps hours apart from the project's: working time of its
// own, or days off of its own.
bool keepsOwnHours(const VLCalendar *calendar, const VLCalendar *projectCalendar);
// True when the calendar has a weekly plan: a weekday or rest day it leaves out is then a day off, not a
// day that follows the project calendar.
bool hasWeeklyPlan(const VLCalendar *calendar);
// True on the calendar's rest day.
bool isRestDay(const VLCalendar *calendar, Date date);
// True on a rest day and on a day with a non-empty exception list.
bool isException(const VLCalendar *calendar, Date date);
bool isExceptionDay(const VLCalendar *calendar, const CalendarDay &day);
// The first and last day with a rest day or an exception; none without either (nor for a null calendar).
std::optional<std::pair<CalendarDay, CalendarDay>> datedDays(const VLCalendar *calendar);
// Rebuilds the calendar's per-weekday boundary table after its plan changed.
void rebuildWeekIntervals(VLCalendar *calendar);
// The calendar's own day walks, used to snap a date onto working time.
OptionalDate addWorkTime(const VLCalendar *calendar, double amount, Date date, bool forStartDate);
OptionalDate minusWorkTime(const VLCalendar *calendar, double amount, Date date, bool forStartDate);

} // namespace timelinescalendar
