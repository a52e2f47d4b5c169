/*
 * Tests a single piece of working time by itself: its clock times as seconds of the day, its
 * placement on a date as a VLTimeLine, and the rate at which a task's resources work through it. A
 * VLTimeLineInterval holds a weekday and clock times; a VLTimeLine joins it to a date and yields
 * real instants.
 */
#include "TimeLinesFixture.h"
#include "testsupport/ZoneAndLocale.h"

#include <gtest/gtest.h>

using namespace timelinestest;

namespace {

// Parts left out stay kUndefined, which lets the tests tell an unset minute from minute 0.
DateComponents hms(int hour, int minute = DateComponents::kUndefined, int second = DateComponents::kUndefined)
{
    DateComponents c;
    c.hour = hour;
    c.minute = minute;
    c.second = second;
    return c;
}

} // namespace

TEST(TimeLinePieces, SecondsOfDayByStartAndEndRules)
{
    struct Case { DateComponents time; double start; double end; };
    // Midnight depends on its role: as a start it is 0, as an end 86400. Unset components follow
    // the same rule.
    const Case cases[] = {
        {hms(8), 28800, 28800},
        {hms(17, 30), 63000, 63000},
        {hms(0, 0, 0), 0, 86400},
        {hms(0), 0, 86400},
        {DateComponents(), 0, 86400},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(VLTimeLineInterval::timeIntervalWithComponents(c.time), c.start);
        EXPECT_EQ(VLTimeLineInterval::timeIntervalEndWithComponents(c.time), c.end);
    }
    EXPECT_EQ(VLTimeLineInterval(2, hms(8, 0), hms(12, 0)).interval(), 14400);
    // The end counts as 86400, so the length is 86400 - 82800 = 3600 rather than negative.
    EXPECT_EQ(VLTimeLineInterval(2, hms(23, 0), hms(0, 0)).interval(), 3600);
}

TEST(TimeLinePieces, PlacingOnADateKeepsTheDayAndEndsAtNextMidnight)
{
    auto piece = std::make_shared<VLTimeLineInterval>(2, hms(23, 0), hms(0, 0));
    // The 14:30 must not matter: only the day is taken from this date.
    const VLTimeLine line(piece, testsupport::localDate(2026, 3, 2, 14, 30));
    EXPECT_EQ(text(line.start()), text(testsupport::localDate(2026, 3, 2, 23)));
    EXPECT_EQ(text(line.end()), text(testsupport::localDate(2026, 3, 3, 0)));
    EXPECT_EQ(line.dayIndexElement(), testsupport::localDate(2026, 3, 2).secsSinceEpoch());
    EXPECT_EQ(line.lineInterval().interval(), 3600);

    // The fast placement for a known midnight agrees with the component one.
    const Date midnight = testsupport::localDate(2026, 3, 2);
    const VLTimeLine fast(piece, midnight, DateLib::startOfNextDay(midnight));
    EXPECT_EQ(fast.start(), line.start());
    EXPECT_EQ(fast.end(), line.end());
}

TEST(TimeLinePieces, DaylightSavingDayKeepsIntervalApartFromInstants)
{
    // 2026-03-29: Europe/Berlin skips 02:00-03:00.
    const testsupport::ZoneAndLocale berlin("Europe/Berlin");
    auto whole = std::make_shared<VLTimeLineInterval>(1, hms(0, 0), hms(0, 0));
    const Date midnight = testsupport::localDate(2026, 3, 29);
    const VLTimeLine line(whole, midnight, DateLib::startOfNextDay(midnight));
    EXPECT_EQ(line.lineInterval().interval(), 86400);
    // The piece keeps its 24 clock hours, but only 23 hours pass between the two instants.
    EXPECT_EQ(line.end().timeIntervalSinceDate(line.start()), 82800);
    auto morning = std::make_shared<VLTimeLineInterval>(1, hms(8, 0), hms(12, 0));
    const VLTimeLine placed(morning, midnight, DateLib::startOfNextDay(midnight));
    // Adding 28800 s to midnight would give 09:00 on this day, so the start has to be found by
    // clock time.
    EXPECT_EQ(text(placed.start()), text(testsupport::localDate(2026, 3, 29, 8)));
}

TEST(TimeLinePieces, RateAndEffortLineKeyFollowTheAssignments)
{
    FakeProject project;
    project.addResource(3);
    project.addResource(7);
    project.addResource(5)->work = false;
    project.addResource(9)->productivityPercent = 50;
    project.addResource(11)->productivityPercent = 200;

    struct Case { QHash<qint64, double> assignments; const char *key; double rate; };
    // Each resource adds its assigned share, capped at 100 percent, times its productivity: 100
    // and 50 give 1.5, and 150 alone gives 1.0. With no working or known resource the rate is 1.0.
    // QHash has no fixed order, yet the key must list 3 before 7.
    const Case cases[] = {
        {{}, "None", 1.0},
        {{{3, 100}, {7, 50}}, "|3.100.0||7.50.0|", 1.5},
        {{{5, 1}}, "|5.1.0|", 1.0},
        {{{3, 37.5}}, "|3.37.5|", 0.375},
        {{{9, 100}}, "|9.100.0|", 0.5},
        {{{11, 100}}, "|11.100.0|", 2.0},
        {{{3, 150}}, "|3.150.0|", 1.0},
        {{{42, 100}}, "|42.100.0|", 1.0},
    };
    auto piece = std::make_shared<VLTimeLineInterval>(2, hms(8, 0), hms(12, 0));
    const VLTimeLine line(piece, monday(0));
    for (const Case &c : cases) {
        const FakeTask task(&project, c.assignments);
        EXPECT_EQ(VLTimeLineDay::idEffortTimeLineWithTask(&task), QString::fromLatin1(c.key));
        EXPECT_DOUBLE_EQ(line.coefficientDurationEffortWithTask(&task), c.rate) << c.key;
        // The piece lasts 14400 s, so a rate of 1.5 yields 21600 s of work.
        EXPECT_DOUBLE_EQ(line.sumResourcesIntervalWithTask(&task), 14400 * c.rate) << c.key;
    }
    EXPECT_EQ(VLTimeLineDay::idEffortTimeLineWithTask(nullptr), QStringLiteral("None"));
    EXPECT_EQ(line.coefficientDurationEffortWithTask(nullptr), 1.0);
}
