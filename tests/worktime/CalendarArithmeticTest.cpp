/*
 * Exercises working-time arithmetic on VLCalendar: walks forward and back by an amount of working
 * seconds, measurements between two dates, and default project dates. Tables of walks go through
 * one helper that picks the direction and compares the resulting dates. The fixture pins the zone
 * to Berlin before each test and restores zone and clock afterwards, so a test may set the clock
 * freely. Expected dates centre on the week of Monday 2026-03-02.
 */
#include "FakeCalendarHost.h"

#include "testsupport/TestSupport.h"
#include "worktime/VLCalendar.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

using testsupport::localDate;

namespace {

// 2026-03-02 is a Monday; tests run in Europe/Berlin.
Date monday(int hour, int minute = 0) { return localDate(2026, 3, 2, hour, minute); }
Date tuesday(int hour, int minute = 0) { return localDate(2026, 3, 3, hour, minute); }

enum class Op { Add, Minus };

struct WalkCase {
    const char *name;
    Op op;
    double amount;
    Date from;
    // Decides the side of a gap when the amount runs out exactly at an interval's end: 28800
    // seconds from Monday 08:00 give Monday 17:00 with false and Tuesday 08:00 with true.
    bool forStartDate;
    Date expected;
};

// A missing result ends this helper before the dereference, so the remaining rows are skipped, but
// the calling test carries on with its next statement.
void runWalks(const VLCalendar &calendar, std::initializer_list<WalkCase> cases)
{
    for (const WalkCase &c : cases) {
        const OptionalDate result = c.op == Op::Add ? calendar.addWorkTimeInterval(c.amount, c.from, c.forStartDate)
                                                    : calendar.minusWorkTimeInterval(c.amount, c.from, c.forStartDate);
        ASSERT_TRUE(result.has_value()) << c.name;
        EXPECT_EQ(result->toIsoString(), c.expected.toIsoString()) << c.name;
    }
}

class CalendarArithmetic : public ::testing::Test
{
protected:
    // The daylight-saving cases need Berlin whatever zone the run started in.
    void SetUp() override
    {
        // Must be read before setup replaces it, or TearDown would put Berlin back instead of the
        // zone the run started in.
        m_zone = DateLib::timeZone();
        DateLib::setup(QTimeZone("Europe/Berlin"), DateLib::locale());
    }
    void TearDown() override
    {
        // TearDown also runs after a failed assertion, so a clock set by one test cannot leak into
        // the next.
        setDateClockForTesting(std::nullopt);
        DateLib::setup(m_zone, DateLib::locale());
    }
    // Calendars receive this object's address and are locals of the test bodies, so the host
    // outlives them; each test gets a fresh one.
    FakeCalendarHost host;
    QTimeZone m_zone;
};

} // namespace

TEST_F(CalendarArithmetic, StandardWalks)
{
    auto calendar = VLCalendar::initWithDefaults(&host);
    // A working day is 08:00 to 12:00 and 13:00 to 17:00, 28800 seconds. Amount 0 only snaps:
    // forward from 12:00 to 13:00 even with forStartDate false, backward from Monday 08:00 to
    // Friday 17:00 even with true. A finite negative amount loses its sign, so adding -3600 at
    // 08:00 gives 09:00.
    runWalks(*calendar, {
        {"day to end", Op::Add, 28800, monday(8), false, monday(17)},
        {"day to next start", Op::Add, 28800, monday(8), true, tuesday(8)},
        {"half day end", Op::Add, 14400, monday(8), false, monday(12)},
        {"half day start", Op::Add, 14400, monday(8), true, monday(13)},
        {"snap saturday", Op::Add, 0, localDate(2026, 3, 7, 10), true, monday(8).addingTimeInterval(7 * 86400)},
        {"snap lunch", Op::Add, 0, monday(12), false, monday(13)},
        {"snap inside", Op::Add, 0, monday(9, 30), true, monday(9, 30)},
        {"minus day start", Op::Minus, 28800, monday(17), true, monday(8)},
        {"minus day end", Op::Minus, 28800, monday(17), false, localDate(2026, 2, 27, 17)},
        {"minus snap monday", Op::Minus, 0, monday(8), true, localDate(2026, 2, 27, 17)},
        {"minus snap lunch", Op::Minus, 0, monday(12, 30), true, monday(12)},
        {"negative amount", Op::Add, -3600, monday(8), false, monday(9)},
        {"week", Op::Add, 5 * 28800, monday(8), false, localDate(2026, 3, 6, 17)},
    });
}

TEST_F(CalendarArithmetic, StandardMeasures)
{
    auto calendar = VLCalendar::initWithDefaults(&host);
    // Monday gives 3 h before lunch and 4 h after, Tuesday 2 h: 9 h or 32400 seconds. Swapping the
    // dates gives the same positive result.
    EXPECT_EQ(calendar->workSecondsForTimePeriodWithStart(monday(9), tuesday(10)), 32400);
    EXPECT_EQ(calendar->workSecondsForTimePeriodWithStart(tuesday(10), monday(9)), 32400);
    EXPECT_EQ(calendar->workHoursForTimePeriodWithStart(monday(9), tuesday(10)), 9.0);
    EXPECT_EQ(calendar->workSecondsForTimePeriodWithStart(std::nullopt, monday(9)), 0);
    EXPECT_EQ(calendar->workSecondsForDayFromDate(monday(0), tuesday(0)), 28800);
    // The period opens inside the lunch break, so only 13:00 to 14:00 counts.
    EXPECT_EQ(calendar->workSecondsForDayFromDate(monday(12, 30), monday(14)), 3600);
    // A whole week from Saturday to Saturday.
    EXPECT_EQ(calendar->workSecondsForTimePeriodWithStart(localDate(2026, 2, 28), localDate(2026, 3, 7)), 5 * 28800);
}

TEST_F(CalendarArithmetic, DefaultProjectDates)
{
    auto calendar = VLCalendar::initWithDefaults(&host);
    struct Case {
        Date now;
        Date start;
        Date end;
    };
    // The end date moves on once 17:00 has passed, while the start stays on the current working
    // day: at 17:01 the project would run from Monday 08:00 to Tuesday 17:00. On a Saturday both
    // move to Monday.
    const Case cases[] = {
        {monday(16, 59), monday(8), monday(17)},
        {monday(17, 0), monday(8), monday(17)},
        {monday(17, 1), monday(8), tuesday(17)},
        {localDate(2026, 3, 7, 11), localDate(2026, 3, 9, 8), localDate(2026, 3, 9, 17)},
    };
    for (const Case &c : cases) {
        setDateClockForTesting(c.now);
        EXPECT_EQ(calendar->defaultStartDateForProject(), c.start) << c.now.toIsoString().toStdString();
        EXPECT_EQ(calendar->defaultEndDateForProject(), c.end) << c.now.toIsoString().toStdString();
    }
    EXPECT_EQ(calendar->startTimeOfWorkDay(monday(3))->hour, 8);
    EXPECT_EQ(calendar->endTimeOfWorkDay(monday(3))->hour, 17);
    EXPECT_FALSE(calendar->endTimeOfWorkDay(localDate(2026, 3, 7)).has_value());
}

TEST_F(CalendarArithmetic, FullDayAndNightShiftWalks)
{
    auto full = VLCalendar::initWithDefaults24(&host);
    // Monday's end and Tuesday's start are the same instant, so forStartDate makes no difference
    // here.
    runWalks(*full, {
        {"24h end", Op::Add, 86400, monday(0), false, tuesday(0)},
        {"24h start", Op::Add, 86400, monday(0), true, tuesday(0)},
    });
    EXPECT_EQ(full->workSecondsForTimePeriodWithStart(monday(0), localDate(2026, 3, 4)), 172800);

    auto night = VLCalendar::initWithDefaultsNight(&host);
    // Weekday nights work 00:00 to 03:00, 04:00 to 08:00 and 23:00 to 24:00. Eight hours from
    // Monday 23:00 use 1 h up to midnight, 3 h up to 03:00 and 4 h after the break, ending Tuesday
    // 08:00. Four hours end at 03:00, which forStartDate moves to 04:00.
    runWalks(*night, {
        {"night across midnight", Op::Add, 3600, monday(22), false, tuesday(0)},
        {"night minus start", Op::Minus, 3600, tuesday(1), true, tuesday(0)},
        {"night minus end", Op::Minus, 3600, tuesday(1), false, tuesday(0)},
        {"night shift", Op::Add, 8 * 3600, monday(23), false, tuesday(8)},
        {"night break", Op::Add, 4 * 3600, monday(23), true, tuesday(4)},
    });
    // Sunday 1 h, weekdays 8 h, Saturday 7 h.
    EXPECT_EQ(night->workSecondsForTimePeriodWithStart(localDate(2026, 3, 1), localDate(2026, 3, 8)), (1 + 5 * 8 + 7) * 3600.0);
}

TEST_F(CalendarArithmetic, DaylightSavingDayKeepsWallClockTimes)
{
    // 2026-03-29 (Sunday) has 23 hours in Berlin, 2026-10-25 has 25.
    auto full = VLCalendar::initWithDefaults24(&host);
    const Date springMorning = localDate(2026, 3, 29, 10);
    // At 10:00 only nine hours have elapsed since midnight; taking elapsed time for time of day
    // would snap to 09:00.
    EXPECT_EQ(full->addWorkTimeInterval(0, springMorning, true), springMorning);
    EXPECT_EQ(full->minusWorkTimeInterval(0, springMorning, false), springMorning);
    // The clock jumps from 02:00 to 03:00, so one hour after 01:00 reads 03:00.
    EXPECT_EQ(full->addWorkTimeInterval(3600, localDate(2026, 3, 29, 1), false)->toIsoString(),
              localDate(2026, 3, 29, 3).toIsoString());
    // Work is counted in wall-clock seconds, so a full day holds 86400 of them whether 23 or 25
    // hours really pass.
    EXPECT_EQ(full->addWorkTimeInterval(86400, localDate(2026, 3, 29), false), localDate(2026, 3, 30));
    EXPECT_EQ(full->addWorkTimeInterval(86400, localDate(2026, 10, 25), false), localDate(2026, 10, 26));
    EXPECT_EQ(full->workSecondsForTimePeriodWithStart(localDate(2026, 3, 29), localDate(2026, 3, 30)), 86400);
    EXPECT_EQ(full->workSecondsForTimePeriodWithStart(localDate(2026, 10, 25), localDate(2026, 10, 26)), 86400);
    // 02:30 happens twice on 2026-10-25; either one snaps onto itself.
    const Date firstHalfPastTwo = localDate(2026, 10, 25, 2, 30);
    // Adding elapsed seconds reaches the second 02:30, which the wall-clock fields alone could not
    // tell from the first.
    const Date secondHalfPastTwo = firstHalfPastTwo.addingTimeInterval(3600);
    EXPECT_EQ(DateLib::hour(secondHalfPastTwo), 2);
    for (Date d : {firstHalfPastTwo, secondHalfPastTwo}) {
        EXPECT_EQ(full->addWorkTimeInterval(0, d, true), d);
        EXPECT_EQ(full->minusWorkTimeInterval(0, d, true), d);
    }

    // A Standard calendar that works that Sunday: the morning still begins at 08:00.
    auto standard = VLCalendar::initWithDefaults(&host);
    // The weekly plan has no Sunday, so without this exception the walks would move on to Monday.
    standard->setExceptionIntervals({2026, 3, 29}, VLCalendar::standardIntervals());
    EXPECT_EQ(standard->addWorkTimeInterval(0, localDate(2026, 3, 29), true), localDate(2026, 3, 29, 8));
    EXPECT_EQ(standard->addWorkTimeInterval(28800, localDate(2026, 3, 29, 8), false), localDate(2026, 3, 29, 17));
    EXPECT_EQ(standard->workSecondsForTimePeriodWithStart(localDate(2026, 3, 29), localDate(2026, 3, 30)), 28800);
}

TEST_F(CalendarArithmetic, ExceptionsAndRestDaysShapeTheWalk)
{
    auto calendar = VLCalendar::initWithDefaults(&host);
    calendar->addRestDay({2026, 3, 3});
    calendar->setExceptionIntervals({2026, 3, 7}, {TimeInterval::fromHoursMinutes(10, 0, 12, 0)});
    // Tuesday is a rest day and Saturday works 10:00 to 12:00. An hour added at Friday 17:00 is
    // therefore spent on Saturday from 10:00 to 11:00, and snapping back from Wednesday 08:00
    // passes Tuesday to reach Monday 17:00.
    runWalks(*calendar, {
        {"skips rest day", Op::Add, 28800, monday(8), true, localDate(2026, 3, 4, 8)},
        {"saturday exception", Op::Add, 3600, localDate(2026, 3, 6, 17), false, localDate(2026, 3, 7, 11)},
        {"back over rest day", Op::Minus, 0, localDate(2026, 3, 4, 8), false, monday(17)},
    });
    // Monday, Wednesday, Thursday and Friday give four full days; Saturday's exception adds 7200
    // seconds.
    EXPECT_EQ(calendar->workSecondsForTimePeriodWithStart(monday(0), localDate(2026, 3, 9)), 4 * 28800 + 7200);
}

TEST_F(CalendarArithmetic, UnplaceableAmountsAndDates)
{
    auto calendar = VLCalendar::initWithDefaults(&host);
    host.endDate = localDate(2026, 6, 1);
    // Without a date to walk from, the answer is the host's end date, and the 3600 seconds are not
    // applied to it.
    EXPECT_EQ(calendar->addWorkTimeInterval(3600, std::nullopt, true), host.endDate);
    EXPECT_EQ(calendar->minusWorkTimeInterval(3600, std::nullopt, true), host.endDate);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(calendar->addWorkTimeInterval(nan, monday(9), true).has_value());
    EXPECT_FALSE(calendar->minusWorkTimeInterval(nan, monday(9), true).has_value());
    // Positive infinity returns the given date unchanged, whereas NaN and negative infinity give
    // no date.
    EXPECT_EQ(calendar->addWorkTimeInterval(inf, monday(9), true), monday(9));
    EXPECT_FALSE(calendar->addWorkTimeInterval(-inf, monday(9), true).has_value());
    EXPECT_FALSE(calendar->minusWorkTimeInterval(-inf, monday(9), true).has_value());
}

TEST_F(CalendarArithmetic, NoWorkingTimeAnswersNoneAtOnce)
{
    auto empty = VLCalendar::initWithDocument(&host);
    auto allRest = VLCalendar::initWithDefaults(&host);
    for (int day = 1; day <= 31; ++day)
        allRest->addRestDay({2026, 3, day});
    // Rest days cover March alone; zero-length intervals on Monday to Friday leave the other
    // months without working time too, although the weekdays still have entries.
    for (int weekday = 2; weekday <= 6; ++weekday)
        allRest->setWeekdayIntervals(weekday, {TimeInterval::fromHoursMinutes(9, 0, 9, 0)}); // zero length
    const auto started = std::chrono::steady_clock::now();
    for (const VLCalendar *calendar : {empty.get(), allRest.get()}) {
        EXPECT_FALSE(calendar->addWorkTimeInterval(3600, monday(9), true).has_value());
        EXPECT_FALSE(calendar->minusWorkTimeInterval(0, monday(9), false).has_value());
        EXPECT_FALSE(calendar->addWorkTimeInterval(0, monday(9), true).has_value());
    }
    // A calendar whose only working day is one exception: the walk gives up after its bound.
    auto oneDay = VLCalendar::initWithDocument(&host);
    oneDay->setExceptionIntervals({2026, 3, 2}, VLCalendar::standardIntervals());
    // The exception lies 29 days after the starting date, so the bound on the search has to reach
    // at least that far.
    EXPECT_EQ(oneDay->addWorkTimeInterval(0, localDate(2026, 2, 1), true), monday(8));
    EXPECT_FALSE(oneDay->addWorkTimeInterval(3600, monday(17), true).has_value());
    EXPECT_FALSE(oneDay->minusWorkTimeInterval(3600, monday(8), true).has_value());
    // Fixes now after the day's end, so the default dates do not depend on when the test runs.
    setDateClockForTesting(monday(18));
    EXPECT_FALSE(empty->defaultStartDateForProject().has_value());
    EXPECT_FALSE(empty->defaultEndDateForProject().has_value());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
}
