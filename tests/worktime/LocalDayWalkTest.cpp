#include "TestPrinters.h"

#include "platform/DateLib.h"
#include "worktime/LocalDayWalk.h"

#include <QTimeZone>

#include <gtest/gtest.h>

// The walk gives the same midnights, dates and weekdays as asking the clock day by day, across
// daylight-saving changes, in zones that change at midnight, and far from today.
TEST(LocalDayWalk, MatchesTheClockDayByDay)
{
    struct Case {
        const char *zone;
        int year, month, day;
        int days;
    };
    const Case cases[] = {
        {"Europe/Berlin", 2024, 1, 1, 800},   {"Europe/Berlin", 1900, 1, 1, 400},
        {"Europe/Berlin", 2199, 6, 1, 300},   {"America/Sao_Paulo", 2016, 1, 1, 900},
        {"Asia/Beirut", 2020, 1, 1, 500},     {"UTC", 2024, 2, 20, 30},
        {"Australia/Lord_Howe", 2023, 1, 1, 400},
    };
    const QTimeZone saved = DateLib::timeZone();
    const QLocale savedLocale = DateLib::locale();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.zone);
        const QTimeZone zone(c.zone);
        ASSERT_TRUE(zone.isValid());
        DateLib::setup(zone, savedLocale);
        const Date from = Date::fromQDateTime(QDateTime(QDate(c.year, c.month, c.day), QTime(13, 30), zone));
        Date expected = DateLib::startOfDay(from);
        LocalDayWalk walk(from, DateLib::addingDays(c.days, from));
        for (int i = 0; i < c.days; ++i) {
            const Date next = DateLib::addingDays(1, expected);
            ASSERT_EQ(walk.midnight(), expected) << "day " << i;
            ASSERT_EQ(walk.nextMidnight(), next) << "day " << i;
            ASSERT_EQ(walk.date(), DateLib::toLocal(expected).date()) << "day " << i;
            ASSERT_EQ(walk.weekday(), DateLib::weekday(expected)) << "day " << i;
            walk.advance();
            expected = next;
        }
    }
    DateLib::setup(saved, savedLocale);
}
