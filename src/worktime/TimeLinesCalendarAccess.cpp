#include "worktime/TimeLinesCalendarAccess.h"

// Placeholder until the calendar lands: no working time anywhere.
namespace timelinescalendar {

std::optional<WorkSpans> weekdaySpans(const VLCalendar *, int) { return std::nullopt; }
std::optional<WorkSpans> dateSpans(const VLCalendar *, Date) { return std::nullopt; }
bool isException(const VLCalendar *, Date) { return false; }
void rebuildWeekIntervals(VLCalendar *) {}
OptionalDate addWorkTime(const VLCalendar *, double, Date, bool) { return std::nullopt; }
OptionalDate minusWorkTime(const VLCalendar *, double, Date, bool) { return std::nullopt; }

} // namespace timelinescalendar

#include "worktime/WorkCalendarSnapshot.h"

WorkCalendarSnapshot WorkCalendarSnapshot::fromCalendar(const VLCalendar *)
{
    return WorkCalendarSnapshot();
}
