/*
 * Checks how VLTimeLines turns a date and an amount of work into another date, and how it measures
 * the work between two dates. Table rows go through place() to one of four engine calls, and
 * results are compared as text so that a missing date can be compared too. The engine answers from
 * a cache of days and from effort lines for tasks, so later tests check that both grow together,
 * stop at a bound and can be prepared in idle turns. Calls change that cache, which makes their
 * order inside a test matter.
 */
#include "TimeLinesFixture.h"

#include <gtest/gtest.h>

using namespace timelinestest;

namespace {

// Add walks forward and Minus walks back. Effort is divided by the task's rate before it becomes
// time, while duration is working time as it is, so 6h of effort at rate 1.5 fill 4h.
enum class Op { AddEffort, MinusEffort, AddDuration, MinusDuration };

// One row: an amount in seconds placed from a date, with the date it must give. An expected value
// of none means that the engine must answer without a date.
struct PlaceCase {
    const char *name;
    Op op;
    double amount;
    Date from;
    // Decides the side of a gap on which a result falls when it touches one: 4h from Monday 08:00
    // reach 12:00 as an end, but 13:00 as a start, because work can't begin in the lunch break.
    bool forStartDate;
    OptionalDate expected;
};

// Passes the row unchanged to the engine; a null task stands for the project calendar at rate one.
// The switch has no default, so compilers can warn when an Op is added, and the return after it
// covers a value outside the enum.
OptionalDate place(VLTimeLines &engine, const TimeLinesTask *task, const PlaceCase &c)
{
    switch (c.op) {
    case Op::AddEffort: return engine.addWorkTimeIntervalEffort(task, c.amount, c.from, c.forStartDate);
    case Op::MinusEffort: return engine.minusWorkTimeIntervalEffort(task, c.amount, c.from, c.forStartDate);
    case Op::AddDuration: return engine.addWorkTimeIntervalDuration(task, c.amount, c.from, c.forStartDate);
    case Op::MinusDuration: return engine.minusWorkTimeIntervalDuration(task, c.amount, c.from, c.forStartDate);
    }
    return std::nullopt;
}

constexpr double kHour = 3600;
constexpr bool YES = true;
constexpr bool NO = false;

} // namespace

TEST(TimeLinesPlacement, StandardCalendarAtRateOne)
{
    // The cache starts a week before the Monday, so that the Friday before is cached too.
    StandardProject fixture(nullptr, day(-7, 8));
    VLTimeLines &engine = fixture.timeLines();
    // The day is 08:00-12:00 and 13:00-17:00, so 8h from 08:00 end at 17:00, while a start after
    // them is Tuesday 08:00. Zero amounts test the snapping alone: Monday 08:00 goes back to
    // Friday 17:00 as an end and stays as a start. With duration 0 the direction decides instead
    // of the flag: Add snaps forward even with NO, and Minus snaps back even with YES.
    const PlaceCase cases[] = {
        {"add 4h, end", Op::AddEffort, 4 * kHour, monday(8), NO, monday(12)},
        {"add 4h, start", Op::AddEffort, 4 * kHour, monday(8), YES, monday(13)},
        {"add 8h, end", Op::AddEffort, 8 * kHour, monday(8), NO, monday(17)},
        {"add 8h, start", Op::AddEffort, 8 * kHour, monday(8), YES, tuesday(8)},
        {"add 8h from Friday, start", Op::AddEffort, 8 * kHour, friday(8), YES, nextMonday(8)},
        {"add 1h from Saturday", Op::AddEffort, kHour, saturday(10), NO, nextMonday(9)},
        {"add 1h from lunch", Op::AddEffort, kHour, monday(12, 30), NO, monday(14)},
        {"add 1h from the evening", Op::AddEffort, kHour, monday(18), NO, tuesday(9)},
        {"add 0, end", Op::AddEffort, 0, monday(8), NO, previousFriday(17)},
        {"add 0, start", Op::AddEffort, 0, monday(8), YES, monday(8)},
        {"add 0 inside, end", Op::AddEffort, 0, monday(10), NO, monday(10)},
        {"add 0 inside, start", Op::AddEffort, 0, monday(10), YES, monday(10)},
        {"minus 4h, start", Op::MinusEffort, 4 * kHour, monday(17), YES, monday(13)},
        {"minus 4h, end", Op::MinusEffort, 4 * kHour, monday(17), NO, monday(12)},
        {"minus 8h, start", Op::MinusEffort, 8 * kHour, monday(17), YES, monday(8)},
        {"minus 8h, end", Op::MinusEffort, 8 * kHour, monday(17), NO, previousFriday(17)},
        {"minus 2h over the weekend, start", Op::MinusEffort, 2 * kHour, monday(9), YES, previousFriday(16)},
        {"minus 2h over the weekend, end", Op::MinusEffort, 2 * kHour, monday(9), NO, previousFriday(16)},
        {"minus 0 at noon, start", Op::MinusEffort, 0, monday(12), YES, monday(13)},
        {"minus 0 at noon, end", Op::MinusEffort, 0, monday(12), NO, monday(12)},
        {"duration 0 snaps forward", Op::AddDuration, 0, saturday(10), NO, nextMonday(8)},
        {"duration 0 snaps back", Op::MinusDuration, 0, monday(8), YES, previousFriday(17)},
        {"duration as effort", Op::AddDuration, 8 * kHour, monday(8), NO, monday(17)},
        {"minus duration", Op::MinusDuration, 8 * kHour, monday(17), YES, monday(8)},
    };
    for (const PlaceCase &c : cases)
        EXPECT_EQ(text(place(engine, nullptr, c)), text(c.expected)) << c.name;
}

// Work lands in the hours of the people who do it: a night shift (23:00-08:00 with a break at 03:00), a
// 24-hour resource, one that follows the project calendar, and a task without people.
TEST(TimeLinesPlacement, WorkLandsInTheResourcesOwnHours)
{
    StandardProject fixture(nullptr, day(-7, 8));
    FakeProject &project = fixture.project;
    // Resource 1 works 23:00-03:00 and 04:00-08:00, so one shift belongs to two dates: 8h from its
    // opening on Monday end on Tuesday at 08:00.
    project.addResource(1)->ownCalendar = fixture.host.add(VLCalendar::initWithDefaultsNight(&fixture.host));
    project.addResource(2)->ownCalendar = fixture.host.add(VLCalendar::initWithDefaults24(&fixture.host));
    project.addResource(3);
    const FakeTask *night = project.addTask({{1, 100.0}});
    const FakeTask *allDay = project.addTask({{2, 100.0}});
    const FakeTask *follower = project.addTask({{3, 100.0}});
    const FakeTask *nobody = project.addTask();
    VLTimeLines &engine = fixture.timeLines();

    struct Case { const char *name; const FakeTask *task; PlaceCase place; };
    // Monday 10:00 lies after the end of a night shift, so a start waits until 23:00. Five hours
    // from 23:00 are 4h up to 03:00, the skipped hour, and 1h from 04:00 to 05:00. For the
    // follower, 2h back from Tuesday 09:00 take 1h of Tuesday and 1h of Monday, which gives 16:00.
    const Case cases[] = {
        {"night: 8h end in the morning", night, {"", Op::AddEffort, 8 * kHour, monday(8), NO, tuesday(8)}},
        {"night: its start is 23:00", night, {"", Op::MinusEffort, 8 * kHour, tuesday(8), YES, monday(23)}},
        {"night: a start at the end of a shift moves to the next one", night,
         {"", Op::AddEffort, 0, monday(10), YES, monday(23)}},
        {"night: a start at the opening of a shift stays", night, {"", Op::AddEffort, 0, monday(23), YES, monday(23)}},
        {"night: a start inside a shift stays", night, {"", Op::AddEffort, 0, tuesday(1), YES, tuesday(1)}},
        {"night: the break is skipped", night, {"", Op::AddEffort, 5 * kHour, monday(23), NO, tuesday(5)}},
        {"night: Friday's shift runs into Saturday morning", night,
         {"", Op::AddEffort, 8 * kHour, friday(23), NO, saturday(8)}},
        {"24 hours: 10 days of work are 10 days", allDay, {"", Op::AddEffort, 240 * kHour, monday(8), NO, day(10, 8)}},
        {"24 hours: back again", allDay, {"", Op::MinusEffort, 240 * kHour, day(10, 8), YES, monday(8)}},
        {"24 hours: the weekend counts", allDay, {"", Op::AddEffort, 48 * kHour, saturday(0), NO, nextMonday(0)}},
        {"follower: the project's hours", follower, {"", Op::AddEffort, 8 * kHour, monday(8), NO, monday(17)}},
        {"follower: minus over the night", follower, {"", Op::MinusEffort, 2 * kHour, tuesday(9), NO, monday(16)}},
        {"nobody: the project's hours", nobody, {"", Op::AddEffort, 8 * kHour, monday(8), NO, monday(17)}},
        {"nobody: a start in the evening waits for the morning", nobody,
         {"", Op::AddEffort, 0, monday(18), YES, tuesday(8)}},
        // The night shift cuts the weekend into pieces nobody of this task works in: an end at Monday's
        // first moment still belongs to Friday, behind them.
        {"nobody: nothing to do from Monday morning ends on Friday", nobody,
         {"", Op::AddEffort, 0, nextMonday(8), NO, friday(17)}},
        {"follower: nothing to do from Monday morning ends on Friday", follower,
         {"", Op::AddEffort, 0, nextMonday(8), NO, friday(17)}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(text(place(engine, c.task, c.place)), text(c.place.expected)) << c.name;

    // What is measured is what was placed.
    EXPECT_EQ(engine.effortSeconds(night, monday(23), tuesday(8)), qint64(8 * kHour));
    EXPECT_EQ(engine.effortSeconds(allDay, monday(0), day(7)), qint64(7 * 24 * kHour));
}

TEST(TimeLinesPlacement, AtRateOneAndAHalf)
{
    StandardProject fixture(nullptr, day(-7, 8));
    fixture.project.addResource(1);
    fixture.project.addResource(2);
    const FakeTask *task = fixture.project.addTask({{1, 100}, {2, 50}});
    VLTimeLines &engine = fixture.timeLines();
    // Shares of 100 and 50 percent add up to rate 1.5. Effort shrinks by it: 12h / 1.5 = 8h, a
    // full day, so the next start is Tuesday 08:00; 3h become 2h and end at 10:00. Duration rows
    // ignore the rate, which is why 4h of duration and 6h of effort both end at 12:00.
    const PlaceCase cases[] = {
        {"effort 6h", Op::AddEffort, 6 * kHour, monday(8), NO, monday(12)},
        {"duration 4h", Op::AddDuration, 4 * kHour, monday(8), NO, monday(12)},
        {"effort 12h, start", Op::AddEffort, 12 * kHour, monday(8), YES, tuesday(8)},
        {"effort 3h", Op::AddEffort, 3 * kHour, monday(8), NO, monday(10)},
        {"minus effort 6h", Op::MinusEffort, 6 * kHour, monday(17), YES, monday(13)},
        {"minus duration 8h", Op::MinusDuration, 8 * kHour, monday(17), YES, monday(8)},
        {"minus duration 8h, end", Op::MinusDuration, 8 * kHour, monday(17), NO, previousFriday(17)},
    };
    for (const PlaceCase &c : cases)
        EXPECT_EQ(text(place(engine, task, c)), text(c.expected)) << c.name;
}

TEST(TimeLinesPlacement, GrowsTheCacheForwardAndBackward)
{
    StandardProject fixture;
    VLTimeLines &engine = fixture.timeLines();
    // 600 working days of 8 hours from Monday: well past the cached year.
    const OptionalDate end = engine.addWorkTimeIntervalEffort(nullptr, 600 * 8 * kHour, monday(8), NO);
    // ASSERT, not EXPECT: reading an empty optional below would be undefined, so the test has to
    // leave here.
    ASSERT_TRUE(end);
    EXPECT_EQ(DateLib::hour(*end), 17);
    EXPECT_LE(*end, engine.generalTimeLines().last().intervals().last().end());
    // The round trip: measuring the placed span must give back the 4800h that went in, across the
    // joint between old and new days.
    EXPECT_EQ(engine.effortSeconds(nullptr, monday(8), *end), 600 * 8 * 3600);

    // Subtracting more than the cache holds before the end grows it backward.
    const OptionalDate start = engine.minusWorkTimeIntervalEffort(nullptr, 300 * 8 * kHour, monday(17), YES);
    ASSERT_TRUE(start);
    EXPECT_EQ(DateLib::hour(*start), 8);
    EXPECT_LT(*start, monday(0));
    EXPECT_EQ(engine.generalTimeLines().first().date(), DateLib::startOfDay(engine.generalTimeLines().first().date()));
    EXPECT_EQ(engine.workSeconds(nullptr, *start, monday(17)), 300 * 8 * 3600);
}

TEST(TimeLinesPlacement, AStartOnTheLastCachedMomentMovesToTheNextWorkingDay)
{
    StandardProject fixture;
    VLTimeLines &engine = fixture.timeLines();
    // Copied before the placement, since growth makes a later day the last one.
    const VLTimeLineDay lastDay = engine.generalTimeLines().last();
    const Date lastEnd = lastDay.intervals().last().end();
    // The exact amount that uses up the cache: as an end it would fall on lastEnd, but as a start
    // it needs the following working day, which is not built yet.
    const qint64 toEnd = engine.effortSeconds(nullptr, monday(8), lastEnd);
    const OptionalDate start = engine.addWorkTimeIntervalEffort(nullptr, double(toEnd), monday(8), YES);
    ASSERT_TRUE(start);
    EXPECT_GT(*start, lastEnd);
    EXPECT_EQ(DateLib::hour(*start), 8);
    EXPECT_LE(DateLib::daysBetween(lastEnd, *start), 3);
}

TEST(TimeLinesPlacement, EdgesOfTheCacheStillGiveADate)
{
    // The project starts on Monday 08:00: the cache's first working moment.
    StandardProject fixture;
    VLTimeLines &engine = fixture.timeLines();
    // An end placed there belongs to the working day before.
    EXPECT_EQ(text(engine.addWorkTimeIntervalEffort(nullptr, 0, monday(8), NO)), text(previousFriday(17)));
    EXPECT_EQ(text(engine.addWorkTimeIntervalEffort(nullptr, 0, monday(8), YES)), text(monday(8)));
    EXPECT_EQ(text(engine.minusWorkTimeIntervalEffort(nullptr, 0, monday(8), NO)), text(previousFriday(17)));
    // Half a second before the cache's last working moment, taken back by a quarter second.
    StandardProject other;
    VLTimeLines &engine2 = other.timeLines();
    const Date lastEnd = engine2.generalTimeLines().last().intervals().last().end();
    EXPECT_EQ(text(engine2.minusWorkTimeIntervalEffort(nullptr, 0.25, lastEnd.addingTimeInterval(-0.5), YES)),
              text(lastEnd.addingTimeInterval(-0.75)));
}

TEST(TimeLinesPlacement, NoWorkingTimeAnswersNone)
{
    FakeCalendarHost host;
    // A calendar with no working intervals set: the placements below have to give up instead of
    // searching on for a working moment.
    StandardProject empty(VLCalendar::initWithDocument(&host));
    VLTimeLines &engine = empty.timeLines();
    EXPECT_FALSE(engine.addWorkTimeIntervalEffort(nullptr, kHour, monday(8), NO));
    EXPECT_FALSE(engine.minusWorkTimeIntervalEffort(nullptr, kHour, monday(8), NO));
    EXPECT_FALSE(engine.addWorkTimeIntervalDuration(nullptr, kHour, monday(8), NO));
    EXPECT_FALSE(engine.addWorkTimeIntervalDuration(nullptr, 0, monday(8), NO));
    EXPECT_FALSE(engine.availabilityDate(monday(8), nullptr));
    EXPECT_EQ(engine.effortSeconds(nullptr, monday(8), tuesday(8)), 0);
    EXPECT_EQ(engine.workSeconds(nullptr, monday(8), tuesday(8)), 0);

    // Working time that stops: a target beyond it is given up, not looped for.
    StandardProject sparse;
    auto calendar = VLCalendar::initWithDocument(&sparse.host);
    // A single working hour in the whole calendar: 1800s from Monday end at 09:30 on day 3, while
    // 2h can't be filled in either direction.
    calendar->setExceptionIntervals(CalendarDay::fromDate(day(3)), {hm(9, 0, 10, 0)});
    sparse.project.calendar = sparse.host.add(std::move(calendar));
    VLTimeLines &engine2 = sparse.timeLines();
    EXPECT_EQ(text(engine2.addWorkTimeIntervalEffort(nullptr, 1800, monday(8), NO)), text(day(3, 9, 30)));
    EXPECT_FALSE(engine2.addWorkTimeIntervalEffort(nullptr, 2 * kHour, monday(8), NO));
    EXPECT_FALSE(engine2.minusWorkTimeIntervalEffort(nullptr, 2 * kHour, day(10), NO));
    EXPECT_FALSE(engine.addWorkTimeIntervalEffort(nullptr, kHour, std::nullopt, NO));
    // NaN compares false with any number, so a countdown to zero on it might never end; it must be
    // answered with none, like the missing date above.
    EXPECT_FALSE(engine2.addWorkTimeIntervalEffort(nullptr, std::nan(""), monday(8), NO));
}

TEST(TimeLinesMeasure, StandardCalendarAtRateOneAndAtRateOneAndAHalf)
{
    StandardProject fixture(nullptr, day(-7, 8));
    fixture.project.addResource(1);
    fixture.project.addResource(2);
    const FakeTask *task = fixture.project.addTask({{1, 100}, {2, 50}});
    VLTimeLines &engine = fixture.timeLines();
    struct Case { Date from; Date to; qint64 expected; };
    // Time outside working hours counts for nothing: 12:30 to 13:30 gives 1800s, and Monday 18:00
    // to Tuesday 10:00 gives 2h. Swapped dates give the negative amount. In the last row 0.6s
    // become 0, so a fraction is cut, not rounded.
    const Case cases[] = {
        {monday(8), monday(17), 28800},
        {monday(8), monday(12, 30), 14400},
        {monday(12, 30), monday(13, 30), 1800},
        {monday(18), tuesday(10), 7200},
        {previousFriday(17), monday(8), 0},
        {saturday(10), nextMonday(9), 3600},
        {monday(0), tuesday(0), 28800},
        {monday(17), monday(8), -28800},
        {monday(8).addingTimeInterval(0.4), monday(8).addingTimeInterval(1), 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(engine.effortSeconds(nullptr, c.from, c.to), c.expected) << text(c.from).toStdString();
        EXPECT_EQ(engine.workSeconds(nullptr, c.from, c.to), c.expected) << text(c.from).toStdString();
    }
    // Effort carries the rate and working time doesn't: 14400s * 1.5 = 21600s.
    EXPECT_EQ(engine.effortSeconds(task, monday(8), monday(12)), 21600);
    EXPECT_EQ(engine.workSeconds(task, monday(8), monday(12)), 14400);
    // A missing date on either side measures as 0, not as an open range.
    EXPECT_EQ(engine.effortSeconds(task, std::nullopt, monday(12)), 0);
    EXPECT_EQ(engine.workSeconds(task, monday(8), std::nullopt), 0);
}

TEST(TimeLinesMeasure, AGrownCacheRebuildsStaleLinesBeforeMeasuring)
{
    StandardProject fixture;
    fixture.project.addTask();
    VLTimeLines &engine = fixture.timeLines();
    const VLEffortLinePtr before = engine.getEffortLine(QStringLiteral("None"));
    // 150 whole weeks on is again a Monday, 1050 days away and past the cached year, so measuring
    // there forces growth.
    const Date farMonday = day(7 * 150);
    // From 08:00 to 17:00 less the lunch hour is 8h. A line left at its old length would have no
    // days here to count.
    EXPECT_EQ(engine.effortSeconds(nullptr, farMonday.addingTimeInterval(8 * kHour),
                                   farMonday.addingTimeInterval(17 * kHour)),
              28800);
    const VLEffortLinePtr after = engine.getEffortLine(QStringLiteral("None"));
    EXPECT_NE(after, before);
    EXPECT_EQ(after->size(), engine.generalTimeLines().size());
}

TEST(TimeLinesMeasure, MillisecondsAndAvailability)
{
    StandardProject fixture;
    VLTimeLines &engine = fixture.timeLines();
    EXPECT_EQ(text(VLTimeLines::removeMillisecondsWithDate(monday(10, 15).addingTimeInterval(30.75))),
              text(monday(10, 15).addingTimeInterval(30)));
    EXPECT_FALSE(VLTimeLines::removeMillisecondsWithDate(std::nullopt));
    struct Case { Date date; Date expected; };
    // Availability is the first working moment at or after the date, so one already inside working
    // hours comes back unchanged.
    const Case cases[] = {
        {monday(12, 30), monday(13)},
        {monday(18), tuesday(8)},
        {saturday(10), nextMonday(8)},
        {monday(9), monday(9)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(text(engine.availabilityDate(c.date, nullptr)), text(c.expected));
}

// No placement far beyond the years a plan may take can be kept: growth for an effort no calendar
// can give stops at a bound past them, however often it is asked, in either direction.
TEST(TimeLinesGrowth, StopsAtABoundPastThePlanYears)
{
    struct Case { const char *name; Op op; Date from; };
    const Case cases[] = {
        {"forward", Op::AddEffort, monday(8)},
        {"backward", Op::MinusEffort, monday(17)},
        {"forward by duration", Op::AddDuration, monday(8)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StandardProject fixture;
        VLTimeLines &engine = fixture.timeLines();
        // 1e17 seconds are about three billion years, more than the bounded cache can give, yet
        // still an ordinary double.
        const PlaceCase place1{c.name, c.op, 1e17, c.from, NO, std::nullopt};
        // One call grows a bounded number of blocks; a few reach the bound.
        for (int call = 0; call < 4; ++call)
            EXPECT_EQ(text(place(engine, nullptr, place1)), text(std::nullopt));
        const qsizetype days = engine.generalTimeLines().size();
        // Both ends are checked in each case, so growth one way can't push the other end past its
        // bound unnoticed.
        EXPECT_LE(engine.generalTimeLines().last().date(), VLTimeLines::lastDayToGrow());
        EXPECT_GE(engine.generalTimeLines().first().date(), VLTimeLines::firstDayToGrow());
        // Asked again, it has nothing left to build.
        EXPECT_EQ(text(place(engine, nullptr, place1)), text(std::nullopt));
        EXPECT_EQ(engine.generalTimeLines().size(), days);
    }
}

// Grown ahead in idle turns, the days and the lines a placement needs are there before it asks, and
// it places as an engine that grew while placing does.
TEST(TimeLinesGrowth, GrownAheadThePlacementNeedsNoGrowth)
{
    StandardProject ahead;
    FakeTask *task = ahead.project.addTask();
    VLTimeLines &engine = ahead.timeLines();
    const Date planEnd = day(3 * 365);
    int slices = 0;
    // A true answer means that more turns are needed. The limit of 20 turns a loop that never
    // finishes into a failure.
    while (engine.growAheadSlice(planEnd))
        ASSERT_LT(++slices, 20);
    EXPECT_GE(slices, 3);
    // The days reach nearly a year past the plan's end, which leaves room for work placed beyond
    // it.
    EXPECT_GE(engine.generalTimeLines().last().date(), DateLib::addingDays(364, planEnd));
    EXPECT_FALSE(engine.growAheadSlice(planEnd));

    const qsizetype days = engine.generalTimeLines().size();
    const VLEffortLinePtr line = engine.getEffortLineWithTask(task);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->size(), days);
    // 700 working days are 140 weeks, about 980 days, so the result lies inside the three years
    // built ahead.
    const double effort = 700 * 8 * kHour;
    const OptionalDate placed = engine.addWorkTimeIntervalEffort(task, effort, monday(8), NO);
    EXPECT_EQ(engine.generalTimeLines().size(), days);
    // The same line as before, not a rebuilt one: the placement found it long enough.
    EXPECT_EQ(engine.getEffortLineWithTask(task), line);

    StandardProject grown;
    // This engine has grown nothing ahead and must extend its cache while placing, yet reach the
    // same date.
    FakeTask *same = grown.project.addTask();
    EXPECT_EQ(text(placed), text(grown.timeLines().addWorkTimeIntervalEffort(same, effort, monday(8), NO)));
}

// An idle walk that found every line up to date is not repeated for nothing, but lines the days
// outgrew or that were dropped since are made again by the next idle turns.
TEST(TimeLinesGrowth, IdleGrowthRemakesLinesChangedSinceItsLastWalk)
{
    StandardProject ahead;
    FakeTask *task = ahead.project.addTask();
    VLTimeLines &engine = ahead.timeLines();
    // Runs idle turns until none is needed and returns how many of them asked for more. It gives
    // up at 40, so a walk that never ends can't hang the test.
    const auto growUntilDone = [&engine](Date end) {
        int slices = 0;
        while (engine.growAheadSlice(end) && slices < 40)
            ++slices;
        return slices;
    };
    // Size alone could match a line that covers other days, so the last date is compared too; a
    // null line counts as not following.
    const auto lineFollowsTheDays = [&] {
        const VLEffortLinePtr line = engine.getEffortLineWithTask(task);
        return line && line->size() == engine.generalTimeLines().size()
               && line->last().date() == engine.generalTimeLines().last().date();
    };
    growUntilDone(day(3 * 365));
    ASSERT_TRUE(lineFollowsTheDays());
    // The days grown further by a later end: the line follows them.
    EXPECT_GT(growUntilDone(day(6 * 365)), 0);
    EXPECT_TRUE(lineFollowsTheDays());
    // Every line dropped with the calendars refreshed: the idle turns make the item's line again.
    engine.refreshCalendars();
    growUntilDone(day(6 * 365));
    EXPECT_TRUE(lineFollowsTheDays());
    EXPECT_FALSE(engine.growAheadSlice(day(6 * 365)));
}
