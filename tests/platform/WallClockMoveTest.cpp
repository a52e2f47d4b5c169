/*
 * Checks that a wall clock move gives an instant the same date and time of day in another zone,
 * which makes it a different instant. The destination is not an argument of fromZone: each test
 * first installs a ZoneAndLocale, and the move takes its target from that. Expected values are
 * built separately, by reading the same calendar fields in the target zone.
 */
#include "platform/DateLib.h"
#include "platform/WallClockMove.h"
#include "testsupport/ZoneAndLocale.h"

#include <gtest/gtest.h>

namespace {

// QTime gets only hour and minute here, so a part of a second is added afterwards as an interval.
Date wallIn(const QByteArray &zone, int year, int month, int day, int hour, int minute, double fraction = 0.0)
{
    return Date::fromQDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone(zone)))
        .addingTimeInterval(fraction);
}

} // namespace

TEST(WallClockMove, AnInstantKeepsItsDateAndTimeOfDayInTheLibrarysZone)
{
    struct Case
    {
        const char *from;
        const char *to;
        int year, month, day, hour, minute;
        double fraction;
    };
    const Case cases[] = {
        {"Europe/Berlin", "Asia/Kathmandu", 2026, 3, 2, 8, 0, 0.0},
        {"Europe/Berlin", "America/Los_Angeles", 2026, 3, 2, 8, 0, 0.0},
        // Summer time on one side only, then on both.
        {"Europe/Berlin", "Asia/Kolkata", 2026, 8, 10, 17, 0, 0.0},
        {"Europe/Berlin", "America/Los_Angeles", 2026, 8, 10, 8, 0, 0.25},
        // Past the years whose offsets are kept.
        {"Asia/Kathmandu", "Europe/Berlin", 2250, 6, 1, 13, 45, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        // Has to be in place before fromZone is called and stay alive while the move is used.
        const testsupport::ZoneAndLocale there{QByteArray(c.to)};
        const std::shared_ptr<WallClockMove> move = WallClockMove::fromZone(c.from);
        ASSERT_NE(move, nullptr);
        const Date moved = (*move)(wallIn(c.from, c.year, c.month, c.day, c.hour, c.minute, c.fraction));
        // Berlin 08:00 on 2 March 2026 is 07:00 UTC and Kathmandu 08:00 is 02:15 UTC, so the first
        // case must move the instant back by 4 h 45 min, 17100 seconds.
        EXPECT_DOUBLE_EQ(moved.timeIntervalSinceReferenceDate(),
                         wallIn(c.to, c.year, c.month, c.day, c.hour, c.minute, c.fraction).timeIntervalSinceReferenceDate());
    }
}

TEST(WallClockMove, NothingMovesWithoutAnotherKnownZone)
{
    const testsupport::ZoneAndLocale there("Asia/Kathmandu");
    // No name, the zone already in force and an unknown name all answer null, so a caller has to
    // test the result before applying it.
    EXPECT_EQ(WallClockMove::fromZone(QByteArray()), nullptr);
    EXPECT_EQ(WallClockMove::fromZone("Asia/Kathmandu"), nullptr);
    EXPECT_EQ(WallClockMove::fromZone("Nowhere/Atlantis"), nullptr);
}
