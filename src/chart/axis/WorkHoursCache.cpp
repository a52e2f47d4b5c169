/*
 * Turns a work calendar into consecutive local days with their working spans, and converts between
 * instants and working hours. appendDays fills both lists and renumber then sets the running
 * totals, without which the lookups give wrong sums. Days refer to their spans by index and count,
 * so the two lists must be built and copied in step. Growth returns a new object and leaves the
 * old one as it was for those still holding it.
 */
#include "chart/axis/WorkHoursCache.h"

#include "platform/ZoneOffsets.h"
#include "worktime/WorkCalendarSnapshot.h"

#include <algorithm>
#include <cmath>

namespace {

Date dayStartOf(const QDate &day)
{
    return ZoneOffsets::localMidnight(day);
}

} // namespace

void WorkHoursCache::appendDays(std::vector<Day> &days, std::vector<Span> &spans, Date from, Date to,
                                const WorkCalendarSnapshot &calendar)
{
    // Starts at the local midnight of `from`, so the first day is whole even when `from` is at
    // noon. A `to` inside a day takes in that whole day; a `to` at midnight doesn't add the day it
    // starts.
    QDate day = ZoneOffsets::localDate(from);
    Date start = dayStartOf(day);
    while (start < to) {
        const QDate nextDay = day.addDays(1);
        // Taken from the calendar date, not by adding 86400 seconds, so that days meet without gap
        // or overlap across a clock change.
        const Date next = dayStartOf(nextDay);
        Day entry;
        entry.start = start;
        entry.next = next;
        entry.firstSpan = int(spans.size());
        // Converts Qt's Monday = 1 to Sunday = 7 into Sunday = 1 to Saturday = 7: Sunday gives 7 %
        // 7 + 1 = 1, Monday 2. A day without an answer is still appended, with 0 hours, to keep
        // the list consecutive.
        const std::optional<WorkSpans> daySpans = calendar.spansForDay(day, day.dayOfWeek() % 7 + 1);
        if (daySpans) {
            // Across a clock change the wall-clock times must be placed through the zone.
            const bool plainDay = next.timeIntervalSinceDate(start) == 86400.0;
            auto instant = [&](double secondsOfDay) {
                // An end at 24:00 is the next day's start, however long this day is.
                if (secondsOfDay >= 86400.0)
                    return next;
                if (plainDay)
                    return start.addingTimeInterval(secondsOfDay);
                // The zone lookup takes whole seconds, so the fraction is added afterwards.
                const double whole = std::floor(secondsOfDay);
                return ZoneOffsets::localInstant(day, int(whole)).addingTimeInterval(secondsOfDay - whole);
            };
            for (const WorkSpan &span : *daySpans) {
                // Written as a negation so that a NaN bound is dropped along with empty and
                // reversed spans.
                if (!(span.end > span.begin) || !std::isfinite(span.begin) || !std::isfinite(span.end))
                    continue;
                // Cut to the day: a span from 22:00 to 26:00 (79200 to 93600) ends at 86400 and
                // counts 2 hours.
                Span placed{instant(std::max(0.0, span.begin)), instant(std::min(86400.0, span.end)), 0.0};
                // Elapsed time, not wall-clock time: 01:00 to 04:00 over a skipped hour counts 2
                // hours.
                placed.seconds = std::max(0.0, placed.end.timeIntervalSinceDate(placed.begin));
                if (placed.seconds <= 0.0)
                    continue;
                spans.push_back(placed);
                entry.hours += placed.seconds / 3600.0;
            }
        }
        entry.spanCount = int(spans.size()) - entry.firstSpan;
        days.push_back(entry);
        day = nextDay;
        start = next;
    }
}

void WorkHoursCache::renumber()
{
    double sum = 0.0;
    // Days of 8, 8, 0 and 8 hours get 0, 8, 16 and 16 before them.
    for (Day &day : days) {
        day.before = sum;
        sum += day.hours;
    }
}

std::shared_ptr<WorkHoursCache> WorkHoursCache::build(Date from, Date to, const WorkCalendarSnapshot &calendar)
{
    auto cache = std::make_shared<WorkHoursCache>();
    appendDays(cache->days, cache->spans, from, to, calendar);
    cache->renumber();
    return cache;
}

std::shared_ptr<WorkHoursCache> WorkHoursCache::extended(Date from, Date to, const WorkCalendarSnapshot &calendar) const
{
    // Must come first: firstDay and endOfLastDay below read the ends of the list.
    if (days.empty())
        return build(from, to, calendar);
    if (covers(from, to))
        return std::make_shared<WorkHoursCache>(*this);
    // A bar dragged past an end grows the axis a day per drag event, and each growth copies every day:
    // a growth reaches on by some slack, so most events find them.
    const double slack = growthSlackSeconds(days.size());
    // Only a side that is passed gets the slack. With 400 cached days the slack is 50, so a `to`
    // one day past the end adds about 51 days.
    if (from < firstDay())
        from = from.addingTimeInterval(-slack);
    if (to > endOfLastDay())
        to = to.addingTimeInterval(slack);
    auto cache = std::make_shared<WorkHoursCache>();
    const size_t extraDays = size_t(2.0 * slack / 86400.0) + 2;
    cache->days.reserve(days.size() + extraDays);
    cache->spans.reserve(spans.size() + 2 * extraDays);
    // Earlier days go in first to keep date order. appendDays stops before firstDay(), itself a
    // midnight, so no day appears twice.
    if (from < firstDay()) {
        appendDays(cache->days, cache->spans, from, firstDay(), calendar);
    }
    const int shift = int(cache->spans.size());
    // Copied by value, since each index moves by the spans now in front: with 62 of them,
    // firstSpan 4 becomes 66. The old spans must follow directly after those for the shift to
    // hold.
    for (Day day : days) {
        day.firstSpan += shift;
        cache->days.push_back(day);
    }
    cache->spans.insert(cache->spans.end(), spans.begin(), spans.end());
    if (to > endOfLastDay())
        appendDays(cache->days, cache->spans, endOfLastDay(), to, calendar);
    // The copied totals still count from the old first day, so all are set anew.
    cache->renumber();
    return cache;
}

bool WorkHoursCache::covers(Date from, Date to) const
{
    return !days.empty() && from >= firstDay() && to <= endOfLastDay();
}

bool WorkHoursCache::hasDayStartingAt(Date date) const
{
    const int index = dayIndex(date);
    return index >= 0 && index < int(days.size()) && days[size_t(index)].start == date;
}

int WorkHoursCache::dayIndex(Date date) const
{
    if (days.empty() || date < days.front().start)
        return -1;
    if (date >= days.back().next)
        return int(days.size());
    // The days follow each other without gaps, a day long apart give or take a clock change: the
    // day a whole count of days on is at most a step or two from the one sought. Every bar, period and
    // line of a large chart asks, which a search over years of days would make slow.
    const double daysOn = std::floor(date.timeIntervalSinceDate(days.front().start) / 86400.0);
    // Such a value can't be converted to an index, so this case falls back to a search.
    if (!std::isfinite(daysOn)) {
        const auto found = std::upper_bound(days.begin(), days.end(), date,
                                            [](Date value, const Day &day) { return value < day.start; });
        return int(found - days.begin()) - 1;
    }
    const int last = int(days.size()) - 1;
    int index = int(std::clamp(daysOn, 0.0, double(last)));
    // Corrects the guess both ways. Half an hour before the end of a 25-hour first day the guess
    // is 1 and steps back to 0; right after a 23-hour first day it is 0 and steps on to 1.
    while (index > 0 && date < days[size_t(index)].start)
        --index;
    while (index < last && !(date < days[size_t(index) + 1].start))
        ++index;
    return index;
}

double WorkHoursCache::hoursBefore(Date date) const
{
    const int index = dayIndex(date);
    if (index < 0)
        return 0.0;
    if (index >= int(days.size()))
        return days.back().before + days.back().hours;
    const Day &day = days[size_t(index)];
    double seconds = 0.0;
    // The break relies on a day's spans being in time order. With 40 hours before the day and
    // spans 9-12 and 13-17, 14:00 gives 40 + 3 + 1 = 44, and 12:30 gives 43.
    for (int i = day.firstSpan; i < day.firstSpan + day.spanCount; ++i) {
        const Span &span = spans[size_t(i)];
        if (date >= span.end)
            seconds += span.seconds;
        else if (date > span.begin)
            seconds += date.timeIntervalSinceDate(span.begin);
        else
            break;
    }
    return day.before + seconds / 3600.0;
}

Date WorkHoursCache::dateAfterWorkHours(Date from, double hours) const
{
    // The negated test also catches NaN, along with zero and negative hours.
    if (!(hours > 0.0) || days.empty())
        return from;
    const double target = hoursBefore(from) + hours;
    const double total = days.back().before + days.back().hours;
    if (target >= total)
        return days.back().next;
    // The first day whose working time reaches the target.
    const auto found = std::lower_bound(days.begin(), days.end(), target, [](const Day &day, double value) {
        // Strictly less, so a target met exactly at the close of a day stays on that day instead
        // of moving to the next working morning.
        return day.before + day.hours < value;
    });
    const Day &day = found == days.end() ? days.back() : *found;
    double remaining = (target - day.before) * 3600.0;
    Date result = day.start;
    for (int i = day.firstSpan; i < day.firstSpan + day.spanCount; ++i) {
        const Span &span = spans[size_t(i)];
        // With 40 hours before the day and spans 9-12 and 13-17, a target of 44 leaves 4 hours: 3
        // go to the morning, and the last one ends at 14:00.
        if (remaining <= span.seconds) {
            result = span.begin.addingTimeInterval(std::max(0.0, remaining));
            break;
        }
        remaining -= span.seconds;
        result = span.end;
    }
    // Hours too small to change the sum at the start of a working day would otherwise resolve to
    // the close of an earlier one.
    return std::max(result, from);
}
