#include <gtest/gtest.h>

#include "platform/DateLib.h"
#include "platform/DateTexts.h"
#include "platform/ZoneOffsets.h"
#include "testsupport/ClockChanges.h"
#include "testsupport/TestSupport.h"
#include "testsupport/ZoneAndLocale.h"

#include <cmath>

using testsupport::localDate;

class DateLibBerlin : public ::testing::Test
{
protected:
    void SetUp() override { DateLib::setup(QTimeZone("Europe/Berlin"), QLocale(QLocale::English)); }
    void TearDown() override { DateLib::setupCurrent(); }
};

TEST_F(DateLibBerlin, StartOfDayOnSpringForwardDayIsLocalMidnight)
{
    // 2024-03-31: clocks go from 02:00 to 03:00, the day has 23 hours.
    const Date noon = localDate(2024, 3, 31, 12);
    const Date start = DateLib::startOfDay(noon);
    EXPECT_EQ(DateLib::hour(start), 0);
    EXPECT_EQ(DateLib::day(start), 31);
    EXPECT_DOUBLE_EQ(DateLib::startOfNextDay(noon).timeIntervalSinceDate(start), 23 * 3600.0);
}

TEST_F(DateLibBerlin, AddingDaysKeepsWallClockAcrossDaylightSaving)
{
    struct Case { int y, m, d, h; int days; int ey, em, ed; double elapsedHours; };
    const Case cases[] = {
        {2024, 3, 30, 9, 1, 2024, 3, 31, 23},   // spring forward
        {2024, 10, 26, 9, 1, 2024, 10, 27, 25}, // fall back
        {2024, 3, 31, 9, -1, 2024, 3, 30, -23},
        {2024, 1, 31, 9, 30, 2024, 3, 1, 30 * 24},
    };
    for (const Case &c : cases) {
        const Date from = localDate(c.y, c.m, c.d, c.h);
        const Date to = DateLib::addingDays(c.days, from);
        EXPECT_EQ(DateLib::year(to), c.ey);
        EXPECT_EQ(DateLib::month(to), c.em);
        EXPECT_EQ(DateLib::day(to), c.ed);
        EXPECT_EQ(DateLib::hour(to), c.h);
        EXPECT_DOUBLE_EQ(to.timeIntervalSinceDate(from), c.elapsedHours * 3600.0) << c.d << "+" << c.days;
    }
}

TEST_F(DateLibBerlin, WeekdayNumbersRunFromSundayOne)
{
    // 2024-03-31 was a Sunday.
    for (int offset = 0; offset < 7; ++offset)
        EXPECT_EQ(DateLib::weekday(localDate(2024, 3, 31 + offset, 1)), offset + 1);
}

TEST_F(DateLibBerlin, ComponentsCarryWhenBuildingDates)
{
    DateComponents c;
    c.year = 2024;
    c.month = 13;
    c.day = 31;
    c.hour = 23;
    c.minute = 60;
    const Date d = DateLib::dateFromComponents(c);
    EXPECT_EQ(DateLib::year(d), 2025);
    EXPECT_EQ(DateLib::month(d), 2);
    EXPECT_EQ(DateLib::day(d), 1);
    EXPECT_EQ(DateLib::hour(d), 0);
}

TEST_F(DateLibBerlin, CompareAtDayGranularityIgnoresTime)
{
    EXPECT_EQ(DateLib::compare(localDate(2024, 5, 1, 1), localDate(2024, 5, 1, 23), CalendarUnit::Day), 0);
    EXPECT_EQ(DateLib::compare(localDate(2024, 5, 1, 23), localDate(2024, 5, 2, 0), CalendarUnit::Day), -1);
    EXPECT_EQ(DateLib::daysBetween(localDate(2024, 3, 30, 23), localDate(2024, 4, 1, 0)), 2);
}

TEST_F(DateLibBerlin, WallClockTimesInTheDaylightSavingGapAndOverlap)
{
    // 02:30 does not exist on 2024-03-31: the clock reads 03:30 one hour after 01:30.
    const Date gap = localDate(2024, 3, 31, 2, 30);
    EXPECT_EQ(DateLib::hour(gap), 3);
    EXPECT_EQ(DateLib::minute(gap), 30);
    EXPECT_DOUBLE_EQ(gap.timeIntervalSinceDate(localDate(2024, 3, 31, 1, 30)), 3600.0);
    // 02:30 happens twice on 2024-10-27: the first one, still in summer time, is taken.
    const Date overlap = localDate(2024, 10, 27, 2, 30);
    EXPECT_DOUBLE_EQ(overlap.timeIntervalSinceDate(localDate(2024, 10, 27, 1, 30)), 3600.0);
    EXPECT_DOUBLE_EQ(DateLib::secondsIntoDay(localDate(2024, 10, 27, 4)), 4 * 3600.0);
}

// The date library reads offsets from a table it learns once; Qt's own answers are the reference, in
// zones with and without daylight saving, before and after 2038, on and next to the days clocks change.
TEST(DateLibZones, AnswersAgreeWithQtInEveryZoneAndYear)
{
    const char *zones[] = {"Europe/Berlin", "America/New_York", "Australia/Sydney", "Asia/Kolkata", "UTC"};
    const int years[] = {1950, 2024, 2037, 2038, 2050, 2062, 2150};
    for (const char *name : zones) {
        const QTimeZone zone(name);
        ASSERT_TRUE(zone.isValid()) << name;
        DateLib::setup(zone, QLocale(QLocale::English));
        for (int year : years) {
            // Every 31 h 7 min through March, April, September to November: both changes of any zone
            // above, at every hour of the day.
            for (int month : {3, 4, 9, 10, 11}) {
                const QDateTime first(QDate(year, month, 1), QTime(0, 0), zone);
                for (qint64 step = 0; step < 25; ++step) {
                    const QDateTime local = first.addSecs(step * (31 * 3600 + 7 * 60) + 17);
                    const Date date = Date::fromQDateTime(local);
                    const QDateTime shown = QDateTime::fromSecsSinceEpoch(local.toSecsSinceEpoch(), zone);
                    SCOPED_TRACE(QStringLiteral("%1 %2").arg(QString::fromLatin1(name), shown.toString(Qt::ISODate)).toStdString());
                    const DateComponents c = DateLib::components(date);
                    EXPECT_EQ(c.year, shown.date().year());
                    EXPECT_EQ(c.month, shown.date().month());
                    EXPECT_EQ(c.day, shown.date().day());
                    EXPECT_EQ(c.hour, shown.time().hour());
                    EXPECT_EQ(c.minute, shown.time().minute());
                    EXPECT_EQ(c.weekday, shown.date().dayOfWeek() % 7 + 1);
                    EXPECT_EQ(DateLib::hour(date), shown.time().hour());
                    EXPECT_DOUBLE_EQ(DateLib::secondsIntoDay(date), shown.time().msecsSinceStartOfDay() / 1000);
                    EXPECT_EQ(DateLib::startOfDay(date).secsSinceEpoch(),
                              double(shown.date().startOfDay(zone).toSecsSinceEpoch()));
                    EXPECT_EQ(DateLib::startOfNextDay(date).secsSinceEpoch(),
                              double(shown.date().addDays(1).startOfDay(zone).toSecsSinceEpoch()));
                    for (int days : {1, -1, 3, 7, 40}) {
                        const QDateTime byQt = shown.addDays(days);
                        const Date added = DateLib::addingDays(days, date);
                        const QDateTime readBack = QDateTime::fromSecsSinceEpoch(byQt.toSecsSinceEpoch(), zone);
                        if (readBack.date() == byQt.date() && readBack.time() == byQt.time()) {
                            EXPECT_EQ(added.secsSinceEpoch(), double(byQt.toSecsSinceEpoch())) << days;
                        } else {
                            // Past 2037 Qt can build a wall time with the offset of the wrong season, one
                            // that reads back as another time: the same wall time days on is what counts,
                            // or where the clock skips it, that time moved by the jump.
                            const QDateTime read = QDateTime::fromSecsSinceEpoch(qint64(added.secsSinceEpoch()), zone);
                            const QTime moved = shown.time().addSecs(read.offsetFromUtc() - shown.offsetFromUtc());
                            EXPECT_EQ(read.date(), shown.date().addDays(days)) << days;
                            EXPECT_TRUE(read.time() == shown.time() || read.time() == moved)
                                << days << ' ' << read.toString(Qt::ISODate).toStdString();
                        }
                    }
                    EXPECT_EQ(DateLib::daysBetween(date, Date::fromQDateTime(shown.addDays(40))), 40);
                    DateComponents wall;
                    wall.year = shown.date().year();
                    wall.month = shown.date().month();
                    wall.day = shown.date().day();
                    wall.hour = shown.time().hour();
                    wall.minute = shown.time().minute();
                    wall.second = shown.time().second();
                    // A repeated wall time means its first occurrence.
                    if (shown.offsetFromUtc() == shown.addSecs(-7200).offsetFromUtc()) {
                        EXPECT_EQ(DateLib::dateFromComponents(wall).secsSinceEpoch(), date.secsSinceEpoch());
                    }
                }
            }
        }
    }
    DateLib::setupCurrent();
}

// Whole hours and minutes are the local clock's, in zones a half or three quarters of an hour from
// UTC and on the days the clock jumps.
TEST(DateLibZones, HoursAndMinutesFollowTheLocalClock)
{
    struct Case
    {
        const char *zone;
        int y, m, d, h, min, s;  // the instant, on the local clock
        int startHour, nearestH; // the start of its hour and the nearest whole hour
    };
    const Case cases[] = {
        {"Asia/Kolkata", 2026, 12, 14, 13, 20, 0, 13, 13},
        {"Asia/Kolkata", 2026, 12, 14, 13, 40, 0, 13, 14},
        {"Asia/Kathmandu", 2026, 12, 14, 9, 29, 59, 9, 9},
        {"Asia/Kathmandu", 2026, 12, 14, 9, 31, 0, 9, 10},
        {"Europe/Berlin", 2026, 3, 29, 1, 40, 0, 1, 3},  // 02:00 is skipped: 01:40 is 20 min before 03:00
        {"Europe/Berlin", 2026, 10, 25, 3, 20, 0, 3, 3}, // the day the clock goes back an hour
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.h) + ":" + std::to_string(c.min));
        testsupport::ZoneAndLocale zone(c.zone);
        const Date at = localDate(c.y, c.m, c.d, c.h, c.min, c.s);
        const Date start = DateTexts::startOfHour(at);
        EXPECT_EQ(DateLib::hour(start), c.startHour);
        EXPECT_EQ(DateLib::minute(start), 0);
        EXPECT_LE(start.timeIntervalSinceDate(at), 0.0);
        EXPECT_GT(start.timeIntervalSinceDate(at), -3600.0);
        const Date nearest = DateTexts::nearestHour(at);
        EXPECT_EQ(DateLib::hour(nearest), c.nearestH);
        EXPECT_EQ(DateLib::minute(nearest), 0);
        EXPECT_EQ(DateLib::second(nearest), 0);
        EXPECT_LE(std::abs(nearest.timeIntervalSinceDate(at)), 1800.0);
        const Date minute = DateTexts::startOfMinute(at);
        EXPECT_EQ(DateLib::minute(minute), c.min);
        EXPECT_EQ(DateLib::second(minute), 0);
    }
}

// Date texts take the locale's names and its order of day, month and year.
// The years the engine places dates in end by the local calendar: an instant just inside them in one
// zone lies just outside in another.
TEST(DateLibZones, PlacedYearsEndByTheLocalCalendar)
{
    const struct
    {
        const char *zone;
        const char *utc;
        bool placed;
    } cases[] = {
        {"Asia/Tokyo", "1899-12-31T15:30:00Z", true},      // 00:30 on 1 January 1900 there
        {"Asia/Kolkata", "1899-12-31T15:30:00Z", false},   // still 1899 there
        {"America/Los_Angeles", "2200-01-01T05:00:00Z", true}, // New Year's Eve of 2199 there
        {"Asia/Tokyo", "2200-01-01T05:00:00Z", false},
        {"Asia/Kolkata", "2100-06-15T12:00:00Z", true},
        {"Asia/Kolkata", "2300-01-01T00:00:00Z", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.utc);
        const testsupport::ZoneAndLocale zone{QByteArray(c.zone)};
        const Date date = Date::fromQDateTime(QDateTime::fromString(QString::fromLatin1(c.utc), Qt::ISODate));
        EXPECT_EQ(ZoneOffsets::placesDate(date), c.placed);
    }
}

TEST(DateLibTexts, DateTextsFollowTheLocale)
{
    struct Case
    {
        QLocale locale;
        const char *dayMonthYear;
        const char *weekdayDayMonthYear;
        const char *weekdayDayMonth;
    };
    const Case cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), "14. Dezember 2026", "Mo., 14. Dez. 2026", "Mo., 14. Dez."},
        {QLocale(QLocale::English, QLocale::UnitedStates), "December 14, 2026", "Mon, Dec 14, 2026", "Mon, Dec 14"},
        {QLocale(QLocale::French, QLocale::France), "14 décembre 2026", "lun. 14 déc. 2026", "lun. 14 déc."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        testsupport::ZoneAndLocale locale("Europe/Berlin", c.locale);
        const Date at = localDate(2026, 12, 14, 10, 0);
        EXPECT_EQ(DateTexts::text(at, DateText::DayMonthYear).toStdString(), c.dayMonthYear);
        EXPECT_EQ(DateTexts::text(at, DateText::WeekdayDayMonthYear).toStdString(), c.weekdayDayMonthYear);
        EXPECT_EQ(DateTexts::text(at, DateText::WeekdayDayMonth).toStdString(), c.weekdayDayMonth);
        // A pattern's names are the locale's too.
        EXPECT_EQ(DateLib::format(at, QStringLiteral("MMMM")), c.locale.monthName(12, QLocale::LongFormat));
    }
}

// Around every move of every zone's clock in 2026-2030, a day starts at its first moment by its own
// clock (01:00 where 00:00 is skipped, the first 00:00 where it repeats), and a time of day on a date
// is that date's reading of it.
TEST(DateLibZones, DaysStartAtTheirFirstMomentAroundEveryMove)
{
    QStringList wrong;
    for (const testsupport::ClockChange &change : testsupport::clockChanges(2026, 2030)) {
        const testsupport::ZoneAndLocale zoneScope(change.zone);
        const QTimeZone zone(change.zone);
        for (int shift = -1; shift <= 1; ++shift) {
            const QDate day = change.day().addDays(shift);
            const Date first = testsupport::firstMomentOf(day, zone);
            const Date next = testsupport::firstMomentOf(day.addDays(1), zone);
            const Date noon = Date::fromQDateTime(QDateTime(day, QTime(12, 0), zone));
            const Date eight = Date::fromQDateTime(QDateTime(day, QTime(8, 0), zone));
            DateComponents atEight;
            atEight.year = day.year();
            atEight.month = day.month();
            atEight.day = day.day();
            atEight.hour = 8;
            const QString where = change.describe() + QLatin1Char(' ') + day.toString(Qt::ISODate);
            if (DateLib::startOfDay(noon) != first || DateLib::startOfNextDay(noon) != next
                || ZoneOffsets::localMidnight(day) != first)
                wrong << where + QStringLiteral(": the day starts ") + testsupport::wallText(DateLib::startOfDay(noon), change.zone);
            if (ZoneOffsets::localInstant(day, 8 * 3600) != eight || DateLib::dateFromComponents(atEight) != eight
                || DateLib::atTimeOfDay(noon, 8, 0) != eight)
                wrong << where + QStringLiteral(": 08:00 is ") + testsupport::wallText(ZoneOffsets::localInstant(day, 8 * 3600), change.zone);
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.mid(0, 30).join(QLatin1Char('\n')).toStdString();
}

// The kept offsets hold every move of a zone's clock in every year they keep, as the C library reads
// the zone data: past the data's last listed year, where the zone's rule gives the moves (in either
// hemisphere, at 24:00 or at -1:00, by half an hour), summer times of a week, zones that never move.
// A day starts where that clock says, and 08:00 is its reading of 08:00.
TEST(DateLibZones, KeptOffsetsHoldEveryMoveOfEveryYear)
{
    const char *zones[] = {"America/Santiago", "America/Havana",   "Asia/Kolkata",     "Asia/Tokyo",
                           "Australia/Sydney", "Australia/Lord_Howe", "Pacific/Auckland", "Pacific/Chatham",
                           "Europe/Berlin",    "America/Nuuk",     "Atlantic/Azores",  "Asia/Gaza",
                           "America/Recife",   "Africa/Casablanca", "UTC"};
    const qint64 first = QDateTime(QDate(ZoneOffsets::kFirstYear, 1, 1), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();
    const qint64 last = QDateTime(QDate(ZoneOffsets::kLastYear + 1, 1, 1), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch() - 1;
    QStringList wrong;
    for (const char *name : zones) {
        const testsupport::SystemZone system(name);
        const testsupport::ZoneAndLocale zoneScope(name);
        ZoneOffsets &offsets = ZoneOffsets::current();
        auto at = [&](qint64 utc) {
            return QString::fromLatin1(name) + QLatin1Char(' ')
                + QDateTime::fromSecsSinceEpoch(utc, QTimeZone::utc()).toString(Qt::ISODate) + QLatin1Char(' ');
        };
        if (offsets.offsetAt(first) != system.offsetAt(first))
            wrong << at(first) + QStringLiteral("starts at another offset");
        qint64 previous = first;
        for (const testsupport::ClockChange &move : system.changes(ZoneOffsets::kFirstYear, ZoneOffsets::kLastYear)) {
            if (offsets.changesWithin(previous, move.atUtc - 1) != false)
                wrong << at(previous) + QStringLiteral("moves before ") + move.describe();
            if (offsets.offsetAt(move.atUtc - 1) != move.offsetBefore || offsets.offsetAt(move.atUtc) != move.offsetAfter)
                wrong << at(move.atUtc) + QStringLiteral("keeps %1 then %2, not ")
                                              .arg(offsets.offsetAt(move.atUtc - 1).value_or(-1))
                                              .arg(offsets.offsetAt(move.atUtc).value_or(-1))
                            + move.describe();
            previous = move.atUtc;
            if (move.atUtc + move.offsetAfter < first + 3 * 86400)
                continue;
            for (const QDate &day : {move.day().addDays(-1), move.day(), move.day().addDays(1)}) {
                if (ZoneOffsets::localMidnight(day) != system.firstMomentOf(day))
                    wrong << move.describe() + QStringLiteral(": %1 starts %2")
                                 .arg(day.toString(Qt::ISODate), system.wallText(ZoneOffsets::localMidnight(day)));
                if (ZoneOffsets::localInstant(day, 8 * 3600) != system.instant(day, 8))
                    wrong << move.describe() + QStringLiteral(": 08:00 of %1 is %2")
                                 .arg(day.toString(Qt::ISODate), system.wallText(ZoneOffsets::localInstant(day, 8 * 3600)));
            }
        }
        if (offsets.changesWithin(previous, last) != false)
            wrong << at(previous) + QStringLiteral("moves after its last move");
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " wrong, the first:\n" << wrong.mid(0, 30).join(QLatin1Char('\n')).toStdString();
}
