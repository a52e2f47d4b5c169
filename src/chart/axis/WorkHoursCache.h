#pragma once

#include "platform/Date.h"

#include <algorithm>
#include <memory>
#include <vector>

class VLCalendar;
class WorkCalendarSnapshot;

// The working hours of every day of the chart's axis, with running sums, so that the working time
// between any two instants of the axis costs two binary searches instead of a walk over the days.
// Hours are exact (a 7.5-hour day counts 7.5). A cache is never changed once shared: growth builds an
// extended copy and puts it in place.
struct WorkHoursCache
{
    struct Day
    {
        Date start;
        Date next;          // start of the following day (23 or 25 hours later across a clock change)
        double hours = 0.0; // working hours of the day
        double before = 0.0; // working hours of the cached days before this one
        int firstSpan = 0;
        int spanCount = 0;
    };
    // A working interval as instants, with its length in working seconds.
    struct Span
    {
        Date begin;
        Date end;
        double seconds = 0.0;
    };

    std::vector<Day> days; // consecutive, in order
    std::vector<Span> spans;

    // The days from the start's day up to (not including) the day after `to`'s last instant.
    static std::shared_ptr<WorkHoursCache> build(Date from, Date to, const WorkCalendarSnapshot &calendar);
    // A copy that also holds every day from `from` to `to`, and on a side where it grows some days
    // beyond.
    std::shared_ptr<WorkHoursCache> extended(Date from, Date to, const WorkCalendarSnapshot &calendar) const;
    // How far past a side a cache of this many days grows when it must: an eighth of them, at least a
    // month, so that an axis growing a day at a time mostly finds its days already there.
    static double growthSlackSeconds(size_t days) { return 86400.0 * double(std::max<size_t>(31, days / 8)); }

    bool isEmpty() const { return days.empty(); }
    Date firstDay() const { return days.front().start; }
    Date endOfLastDay() const { return days.back().next; }
    // True when every instant in [from, to) lies on a cached day.
    bool covers(Date from, Date to) const;
    // True when a day starts exactly at the instant.
    bool hasDayStartingAt(Date date) const;

    // Working hours from the first cached day's start to the instant (clamped to the cached days).
    double hoursBefore(Date date) const;
    double hoursBetween(Date from, Date to) const { return hoursBefore(to) - hoursBefore(from); }
    // The earliest instant not before `from` at which `hours` working hours since `from` are done;
    // 0 hours answers `from` itself. Beyond the cached days it answers the end of the last one.
    Date dateAfterWorkHours(Date from, double hours) const;

    int dayIndex(Date date) const; // the day holding the instant, -1 before the first, size() after the last

private:
    static void appendDays(std::vector<Day> &days, std::vector<Span> &spans, Date from, Date to,
                           const WorkCalendarSnapshot &calendar);
    void renumber();
};
