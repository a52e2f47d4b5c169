#pragma once

#include "worktime/TimeInterval.h"

#include <QString>

// Times of day as the calendar editors handle them: whole minutes after midnight, where 1440 is the
// end of the day (an interval end stored as 00:00).
namespace CalendarTimes {

constexpr int kEndOfDay = 24 * 60;

// The shared quarter-hour rule, kept within 00:00 .. 24:00: a time after 23:52 becomes the end of
// the day rather than 23:59, so a block can reach midnight.
int roundedToQuarterHour(int minutesOfDay);

int beginningMinutes(const TimeInterval &interval);
// An end of 00:00 is 1440.
int endMinutes(const TimeInterval &interval);
// Hour and minute on both sides; an end of 1440 is stored as 00:00.
TimeInterval intervalFromMinutes(int beginning, int end);

// In ascending order, with overlapping and touching intervals joined: the working-time engine walks
// a day's intervals in stored order and expects them so. Empty intervals are dropped.
TimeIntervalList sortedWorkIntervals(const TimeIntervalList &intervals);
// Same working time, compared by start and end.
bool sameWorkIntervals(const TimeIntervalList &a, const TimeIntervalList &b);

// The time in the user's short time format; the end of the day reads 24:00 in a 24-hour format.
QString timeText(int minutesOfDay);
// A block's title: "From <start>\nTo <end>", or "<start> - <end>" for a block lower than 35 points.
QString blockTitle(int beginning, int end, double blockHeight);

} // namespace CalendarTimes

// The vertical scale of a day: hour 0 at `top`, `rowHeight` points per hour.
struct DayScale
{
    double top = 0.0;
    double rowHeight = 20.0;

    // Truncated to a whole point, as the grids place times.
    int positionOfMinutes(int minutesOfDay) const;
    // Whole points resolve to 3-minute steps; kept within the day.
    int minutesAt(double y) const;
    // The minutes at y, on the quarter-hour rule.
    int roundedMinutesAt(double y) const { return CalendarTimes::roundedToQuarterHour(minutesAt(y)); }
    // The bottom edge: 24:00.
    int bottom() const { return positionOfMinutes(CalendarTimes::kEndOfDay); }
    // A quarter hour in points.
    double quarter() const { return rowHeight / 4.0; }
};
