#include "TestPrinters.h"

#include "platform/DateLib.h"
#include "testsupport/ClockChanges.h"
#include "worktime/LocalDayWalk.h"

#include <QTimeZone>

#include <gtest/gtest.h>

// The walk gives the same day starts, dates and weekdays as asking the clock day by day, across
// daylight-saving changes, in zones that change at midnight (where a day may begin at 01:00, or
// repeat its first hour), and far from today, on both sides of the zone data's last year.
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
        {"Australia/Lord_Howe", 2023, 1, 1, 400}, {"America/Havana", 2026, 1, 1, 800},
        {"America/Santiago", 2026, 1, 1, 400}, {"Africa/Cairo", 2026, 1, 1, 400},
        // Past the zone data's own changes, where the zone's rule gives them: from a day before its last
        // year and from one after, in zones of either hemisphere.
        {"America/Santiago", 2037, 12, 1, 500}, {"America/Santiago", 2038, 3, 1, 300},
        {"Europe/Berlin", 2037, 6, 1, 700},   {"Australia/Lord_Howe", 2037, 9, 1, 600},
        {"Pacific/Chatham", 2038, 2, 1, 400}, {"America/Nuuk", 2037, 11, 1, 500},
        // Summer time that lasts a week.
        {"America/Recife", 2000, 9, 1, 60},   {"Asia/Gaza", 2040, 9, 1, 100},
    };
    const QTimeZone saved = DateLib::timeZone();
    const QLocale savedLocale = DateLib::locale();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.zone);
        const QTimeZone zone(c.zone);
        ASSERT_TRUE(zone.isValid());
        DateLib::setup(zone, savedLocale);
        const Date from = Date::fromQDateTime(QDateTime(QDate(c.year, c.month, c.day), QTime(13, 30), zone));
        Date expected = testsupport::firstMomentOf(QDate(c.year, c.month, c.day), zone);
        LocalDayWalk walk(from);
        for (int i = 0; i < c.days; ++i) {
            const QDate day = QDateTime::fromSecsSinceEpoch(qint64(expected.secsSinceEpoch()), zone).date();
            const Date next = testsupport::firstMomentOf(day.addDays(1), zone);
            ASSERT_EQ(walk.midnight(), expected) << "day " << i;
            ASSERT_EQ(walk.nextMidnight(), next) << "day " << i;
            ASSERT_EQ(walk.date(), day) << "day " << i;
            ASSERT_EQ(walk.weekday(), day.dayOfWeek() % 7 + 1) << "day " << i;
            walk.advance();
            expected = next;
        }
    }
    DateLib::setup(saved, savedLocale);
}
