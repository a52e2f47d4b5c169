/*
 * Checks the arithmetic between times of day, quarter hours and grid pixels. The cases sit at the
 * edges, where rounding turns over, where a day ends at 24:00 and where a position falls outside
 * the grid. The calls work on plain values and grids, so no document or fixture is needed.
 */
#include "CalendarFixture.h"

#include "calendars/TimeGrids.h"
#include "platform/Functional.h"
#include "worktime/DateUtilities.h"

namespace caltest {
namespace {

TEST(CalendarTimes, QuarterHourRuleReachesTheEndOfTheDay)
{
    // The turning point lies between 7 and 8 minutes past a quarter: 8:52 goes back to 8:45, 8:53
    // on to 9:00, and 23:53 reaches 1440, the end of the day.
    const struct
    {
        int minutes;
        int rounded;
    } cases[] = {{0, 0}, {7, 0}, {8, 15}, {14, 15}, {8 * 60 + 52, 8 * 60 + 45}, {8 * 60 + 53, 9 * 60},
                 {23 * 60 + 45, 23 * 60 + 45}, {23 * 60 + 52, 23 * 60 + 45}, {23 * 60 + 53, 1440}, {1440, 1440}};
    for (const auto &c : cases)
        EXPECT_EQ(CalendarTimes::roundedToQuarterHour(c.minutes), c.rounded) << c.minutes;
}

// The shared date helpers keep their own day: after 23:45 they answer 23:59, and both answer alike.
TEST(CalendarTimes, SharedDateRoundingIsUnchanged)
{
    const struct
    {
        int hour, minute, hour2, minute2;
    } cases[] = {{8, 7, 8, 0}, {8, 8, 8, 15}, {9, 53, 10, 0}, {23, 44, 23, 45}, {23, 46, 23, 59}, {23, 59, 23, 59}};
    for (const auto &c : cases) {
        // The 30 seconds must not count: 8:07:30 is exactly half way and still gives 8:00.
        const Date date = localDate(2026, 3, 29, c.hour, c.minute, 30);
        EXPECT_EQ(Functional::dateToNearest15Minutes(date), localDate(2026, 3, 29, c.hour2, c.minute2));
        EXPECT_EQ(DateUtilities::roundedToQuarterHour(date), localDate(2026, 3, 29, c.hour2, c.minute2));
    }
}

TEST(CalendarTimes, SortedWorkIntervalsAreAscendingAndJoined)
{
    auto interval = TimeInterval::fromHoursMinutes;
    // Unsorted on purpose: 12:00-12:30 touches the morning, 16:00-18:00 overlaps the afternoon,
    // and the empty 9:00-9:00 leaves no trace.
    const TimeIntervalList drawn{interval(13, 0, 17, 0), interval(20, 0, 0, 0), interval(8, 0, 12, 0),
                                  interval(12, 0, 12, 30), interval(16, 0, 18, 0), interval(9, 0, 9, 0)};
    EXPECT_EQ(text(CalendarTimes::sortedWorkIntervals(drawn)), QStringLiteral("08:00-12:30 13:00-18:00 20:00-24:00"));
    EXPECT_EQ(CalendarTimes::sortedWorkIntervals(drawn).last().endInterval(), TimeInterval::kEndOfDay);
    EXPECT_EQ(text(CalendarTimes::sortedWorkIntervals({interval(0, 0, 0, 0)})), QStringLiteral("00:00-24:00"));
}

TEST(CalendarTimes, GridConversions)
{
    WorkHoursViewGrid week;
    DayTimelineGrid day;
    day.resize(300, 540);
    EXPECT_EQ(day.gridRect(), QRectF(39, 40, 261, 480));
    EXPECT_EQ(day.contentRect(), QRectF(59, 40, 225, 480));
    EXPECT_EQ(week.contentRect(), QRectF(50, 36, 777, 480));
    // Seven columns share 777 pixels, 111 each, so column 1 starts at 50 + 111 = 161. Positions
    // beyond either side get the nearest column.
    const struct
    {
        double x;
        int column;
    } columns[] = {{49.9, 0}, {50, 0}, {161, 1}, {826.9, 6}, {827, 6}, {2000, 6}};
    for (const auto &c : columns)
        EXPECT_EQ(week.dayNumber(QPointF(c.x, 100)), c.column) << c.x;

    const Date today = localDate(2026, 3, 29, 15, 0); // the day the clocks go forward
    // An hour is 480 / 24 = 20 pixels, so 8:00 lies at 36 + 160 = 196 even though the clocks skip
    // an hour that day. Fractions are cut off: 12:20 gives 282.67 and thus 282.
    EXPECT_EQ(week.convertTimeToPixel(localDate(2026, 3, 29, 8, 0)), 196);
    EXPECT_EQ(week.convertTimeToPixel(localDate(2026, 3, 29, 12, 20)), 282);
    EXPECT_EQ(week.convertTimeToPixel(localDate(2026, 3, 29, 23, 59)), 515);
    EXPECT_EQ(day.convertTimeToPixel(localDate(2026, 3, 29, 9, 31)), 230);
    EXPECT_EQ(week.convertPixelToTime(today, 36), localDate(2026, 3, 29, 0, 0));
    // Half a pixel above the grid still counts as midnight, whereas a whole pixel above returns
    // the date passed in unchanged.
    EXPECT_EQ(week.convertPixelToTime(today, 35.5), localDate(2026, 3, 29, 0, 0));
    EXPECT_EQ(week.convertPixelToTime(today, 35), today);
    // One pixel is three minutes and the fraction is dropped first: 179 * 3 = 537 minutes, which
    // is 8:57.
    EXPECT_EQ(week.convertPixelToTime(today, 36 + 160 + 19.9), localDate(2026, 3, 29, 8, 57));
    EXPECT_EQ(day.convertPixelToTime(today, 231), localDate(2026, 3, 29, 9, 33));
    EXPECT_EQ(day.convertPixelToTime(today, 39), today);
}

} // namespace
} // namespace caltest
