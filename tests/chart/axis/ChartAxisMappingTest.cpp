/*
 * Checks how the chart's horizontal axis turns dates into x positions and back, and how it divides
 * time into periods and days. Working time alone has width, so nights, lunch breaks, weekends and
 * holidays collapse to a single x. Some tests drive a canvas made by the fixture, while others
 * build the cache of working hours directly from a calendar snapshot and compare it with the time
 * zone's own midnights, a plain search or a second cache. Calendar, scale and time mode are set
 * before the canvas is made, so that its first layout already uses them.
 */
#include "../ChartFixture.h"

#include "testsupport/ZoneAndLocale.h"
#include "worktime/WorkCalendarSnapshot.h"

#include <QTimeZone>

#include <algorithm>
#include <cmath>

using namespace charttest;

namespace {

// One row of the table: an instant and the x expected for it, with the name printed on failure.
struct DateCase
{
    const char *name;
    Date date;
    double x;
};

} // namespace

// 10 points per working hour; the axis starts on Monday 2 March 00:00 (Sunday has no working time).
TEST_F(ChartTest, DateToXCountsOnlyWorkingTimeWithExactHours)
{
    // Wednesday now has 7.5 hours and Friday 6 March none. If the short day were counted as 8
    // whole hours, everything after it would lie 5 points too far right.
    useShortWednesdayAndHoliday();
    GanttView *canvas = makeView();
    ASSERT_FALSE(canvas->periodArray().empty());
    EXPECT_EQ(canvas->periodArray().front()->startDate(), localDate(2026, 3, 2));
    // The expected values add up the days at 10 points per hour: Monday and Tuesday reach 160,
    // Wednesday adds 75 to make 235, Thursday adds 80 to make 315, and the holiday and weekend add
    // nothing. Thursday 09:00 is therefore 235 + 10 = 245, and the second Wednesday ends at 315 +
    // 80 + 80 + 75 = 550.
    const DateCase cases[] = {
        {"first working hour", localDate(2026, 3, 2, 8, 0), 0.0},
        {"before the first working hour", localDate(2026, 3, 2, 6, 0), 0.0},
        {"noon", localDate(2026, 3, 2, 12, 0), 40.0},
        {"the lunch break takes no width", localDate(2026, 3, 2, 12, 30), 40.0},
        {"evening", localDate(2026, 3, 2, 17, 0), 80.0},
        {"next morning", localDate(2026, 3, 3, 10, 0), 100.0},
        {"end of the 7.5-hour Wednesday", localDate(2026, 3, 4, 16, 30), 235.0},
        {"Thursday after the short day", localDate(2026, 3, 5, 9, 0), 245.0},
        {"the holiday takes no width", localDate(2026, 3, 6, 12, 0), 315.0},
        {"the weekend takes no width", localDate(2026, 3, 7, 12, 0), 315.0},
        {"Monday after", localDate(2026, 3, 9, 8, 30), 320.0},
        {"second Wednesday, half past four", localDate(2026, 3, 11, 16, 30), 315.0 + 80 + 80 + 75},
    };
    for (const DateCase &c : cases)
        EXPECT_NEAR(canvas->xCoordinateForDateAtGanttView(c.date), c.x, 1e-6) << c.name;
    // One-day bars on the short day neither overlap nor leave a gap: each period is as wide as its hours.
    const Period *wednesday = canvas->periodFromDate(localDate(2026, 3, 4, 10, 0));
    ASSERT_NE(wednesday, nullptr);
    EXPECT_DOUBLE_EQ(wednesday->widthInWorkHours(), 7.5);
    // Both sides are expected at 235, the end of Wednesday's 75 points after the 160 of Monday and
    // Tuesday. The comparison is in single precision.
    EXPECT_FLOAT_EQ(wednesday->getPeriodEndLineXCoordinate(),
                    canvas->periodFromDate(localDate(2026, 3, 5, 10, 0))->X);
}

TEST_F(ChartTest, DateToXAcrossTheDaylightSavingChange)
{
    GanttView *canvas = makeView();
    // Clocks go forward on Sunday 29 March in Berlin; the working days around it keep their widths.
    const double friday = canvas->xCoordinateForDateAtGanttView(localDate(2026, 3, 27, 8, 0));
    // Positions are taken relative to Friday 08:00, so the test does not depend on the days before
    // it. Friday fills 80 points, Sunday noon still stands at 80, and Monday 09:00 is one working
    // hour on at 90. An hour lost to the clock change would show as a shift of 10 points.
    EXPECT_NEAR(canvas->xCoordinateForDateAtGanttView(localDate(2026, 3, 27, 17, 0)) - friday, 80.0, 1e-6);
    EXPECT_NEAR(canvas->xCoordinateForDateAtGanttView(localDate(2026, 3, 29, 12, 0)) - friday, 80.0, 1e-6);
    EXPECT_NEAR(canvas->xCoordinateForDateAtGanttView(localDate(2026, 3, 30, 9, 0)) - friday, 90.0, 1e-6);
    EXPECT_NEAR(canvas->xCoordinateForDateAtGanttView(localDate(2026, 3, 30, 17, 0)) - friday, 160.0, 1e-6);
    const Period *sunday = canvas->periodFromDate(localDate(2026, 3, 29, 12, 0));
    ASSERT_NE(sunday, nullptr);
    // Sunday has no period of its own: the lookup gives Friday's, which runs over the weekend. A
    // period's end date is its last second, one before Monday's midnight.
    EXPECT_EQ(sunday->startDate(), localDate(2026, 3, 27));
    EXPECT_EQ(sunday->endDate(), localDate(2026, 3, 30).addingTimeInterval(-1.0));
}

// The axis's days start where the zone puts midnight: across both clock changes, and in years past
// the zone's own table of changes, where its rule alone places them.
TEST_F(ChartTest, AxisDaysStartAtTheZonesMidnightInEveryYear)
{
    const WorkCalendarSnapshot snapshot = WorkCalendarSnapshot::fromCalendar(calendar());
    const QTimeZone zone = DateLib::timeZone();
    // The last date is exclusive: 26 March to 2 April gives seven days, ending with 1 April.
    const struct
    {
        const char *name;
        QDate first;
        QDate last;
    } cases[] = {
        {"spring forward 2026", QDate(2026, 3, 26), QDate(2026, 4, 2)},
        {"fall back 2026", QDate(2026, 10, 22), QDate(2026, 10, 29)},
        {"spring forward 2041", QDate(2041, 3, 28), QDate(2041, 4, 3)},
        {"fall back 2061", QDate(2061, 10, 27), QDate(2061, 11, 3)},
    };
    for (const auto &c : cases) {
        const auto cache = WorkHoursCache::build(Date::fromQDateTime(c.first.startOfDay(zone)),
                                                 Date::fromQDateTime(c.last.startOfDay(zone)), snapshot);
        ASSERT_EQ(qint64(cache->days.size()), c.first.daysTo(c.last)) << c.name;
        for (qsizetype i = 0; i < qsizetype(cache->days.size()); ++i) {
            const QDate day = c.first.addDays(i);
            const WorkHoursCache::Day &cached = cache->days[size_t(i)];
            // Expected midnights are computed afresh from each calendar date. Steps of 86400
            // seconds would be an hour off from the day after a clock change.
            EXPECT_EQ(cached.start, Date::fromQDateTime(day.startOfDay(zone))) << c.name << " " << i;
            EXPECT_EQ(cached.next, Date::fromQDateTime(day.addDays(1).startOfDay(zone))) << c.name << " " << i;
            // Weekdays keep 8 hours and weekends 0, also on the day of the change, because the
            // clocks move outside working time.
            EXPECT_DOUBLE_EQ(cached.hours, day.dayOfWeek() <= 5 ? 8.0 : 0.0) << c.name << " " << i;
        }
    }
}

// Every instant finds the day it falls in, over years of days and their clock changes, from a first
// day in winter and in summer: a day's first and last second, its noon, and the instants before and
// after the cached days.
TEST_F(ChartTest, EveryInstantFindsItsDayOverYearsOfDays)
{
    const WorkCalendarSnapshot snapshot = WorkCalendarSnapshot::fromCalendar(calendar());
    const QTimeZone zone = DateLib::timeZone();
    for (const QDate first : {QDate(2024, 1, 1), QDate(2024, 7, 1)}) {
        const auto cache = WorkHoursCache::build(Date::fromQDateTime(first.startOfDay(zone)),
                                                 Date::fromQDateTime(first.addYears(7).startOfDay(zone)), snapshot);
        const std::vector<WorkHoursCache::Day> &days = cache->days;
        // Seven years hold 2557 days from January 2024 and 2556 from July 2024; the check makes
        // sure that the loop below really runs over years.
        ASSERT_GT(days.size(), 2000u);
        // The reference answer: -1 before the first day, the number of days from the end of the
        // last day on, and otherwise the day before the first one that starts later. For an
        // instant exactly at the start of day 3, upper_bound gives day 4, and subtracting one
        // gives 3.
        const auto searched = [&](Date date) {
            if (date < days.front().start)
                return -1;
            if (date >= days.back().next)
                return int(days.size());
            const auto found = std::upper_bound(days.begin(), days.end(), date, [](Date value, const auto &day) {
                return value < day.start;
            });
            return int(found - days.begin()) - 1;
        };
        for (size_t i = 0; i < days.size(); ++i) {
            // The second before a day's start belongs to the day before it, or to -1 for the first
            // day. Twelve hours after midnight is noon on a plain day and an hour beside it on a
            // day of a clock change, still well inside the day.
            for (const Date instant : {days[i].start, days[i].start.addingTimeInterval(12 * 3600.0),
                                       days[i].next.addingTimeInterval(-1.0), days[i].start.addingTimeInterval(-1.0)})
                ASSERT_EQ(cache->dayIndex(instant), searched(instant)) << i;
        }
        // The end of the last day is already outside, so it is expected to give the number of
        // days, just as an instant 400 days later does.
        for (const Date outside : {days.front().start.addingTimeInterval(-86400.0 * 400), days.back().next,
                                   days.back().next.addingTimeInterval(86400.0 * 400)})
            EXPECT_EQ(cache->dayIndex(outside), searched(outside));
    }
}

// Growing the axis in front, behind or both keeps every day as a cache built at once has it.
TEST_F(ChartTest, AnExtendedDayCacheAnswersAsOneBuiltAtOnce)
{
    const WorkCalendarSnapshot snapshot = WorkCalendarSnapshot::fromCalendar(calendar());
    const QTimeZone zone = DateLib::timeZone();
    auto at = [&](QDate day) { return Date::fromQDateTime(day.startOfDay(zone)); };
    // Holds the 35 days from 2 March to 5 April; each case below grows this same cache.
    const auto first = WorkHoursCache::build(at(QDate(2026, 3, 2)), at(QDate(2026, 4, 6)), snapshot);
    const struct
    {
        const char *name;
        QDate from;
        QDate to;
    } cases[] = {
        {"one day behind", QDate(2026, 3, 2), QDate(2026, 4, 7)},
        {"one day in front", QDate(2026, 3, 1), QDate(2026, 4, 6)},
        {"both, across the clock change", QDate(2025, 10, 1), QDate(2026, 11, 30)},
    };
    for (const auto &c : cases) {
        const auto grown = first->extended(at(c.from), at(c.to), snapshot);
        EXPECT_TRUE(grown->covers(at(c.from), at(c.to))) << c.name;
        // Built over the range the grown cache reports, not the one requested: covers only asks
        // for at least the requested days, so the cache may hold more, and the two must match day
        // by day.
        const auto whole = WorkHoursCache::build(grown->firstDay(), grown->endOfLastDay(), snapshot);
        ASSERT_EQ(grown->days.size(), whole->days.size()) << c.name;
        for (size_t i = 0; i < whole->days.size(); ++i) {
            EXPECT_EQ(grown->days[i].start, whole->days[i].start) << c.name << " " << i;
            EXPECT_DOUBLE_EQ(grown->days[i].hours, whole->days[i].hours) << c.name << " " << i;
            EXPECT_DOUBLE_EQ(grown->days[i].before, whole->days[i].before) << c.name << " " << i;
        }
        // Steps of three days go through all seven weekdays within seven samples, so both working
        // days and weekends are compared.
        for (QDate day = c.from; day < c.to; day = day.addDays(3)) {
            const Date noon = at(day).addingTimeInterval(12 * 3600.0);
            EXPECT_DOUBLE_EQ(grown->hoursBetween(at(c.from), noon), whole->hoursBetween(at(c.from), noon))
                << c.name << " " << day.toString(Qt::ISODate).toStdString();
            // Twenty hours do not fit into one or two 8-hour days, so the answer has to be found
            // across several cached days.
            EXPECT_EQ(grown->dateAfterWorkHours(at(c.from), 20.0), whole->dateAfterWorkHours(at(c.from), 20.0)) << c.name;
        }
    }
}

TEST_F(ChartTest, XToDateAndBackWithinOnePixelAtBothScaleBounds)
{
    struct Case
    {
        float scale;
        quint64 mode;
    };
    // Each pass makes a new canvas, which destroys the one before it; a canvas pointer must not be
    // kept from one pass to the next.
    for (const Case c : {Case{15.5f, kTimeModeDay}, Case{3700.0f, kTimeModeYear}, Case{200.0f, kTimeModeWeek}}) {
        settings()->setHorizontalScale(c.scale);
        settings()->setTimeMode(c.mode);
        GanttView *canvas = makeView();
        const double width = canvas->axisHours() * canvas->pixelsPerWorkingHour();
        ASSERT_GT(width, 0.0);
        // Takes about a thousand samples over the axis, whatever its width is at this scale.
        const double step = width / 997.0;
        for (double x = 0.0; x < width; x += step) {
            // The trip starts from x because several dates can share one x: 12:00 and 12:30 on a
            // working day have the same position, so a date would not always come back.
            const Date date = canvas->dateForX(x);
            ASSERT_NEAR(canvas->xForDate(date), x, 1.0) << "scale " << c.scale << " x " << x;
        }
    }
}

// Off the axis, x answers the nearer end: a bar dragged past the end stays at the end.
TEST_F(ChartTest, XOffTheAxisIsClampedToItsEnds)
{
    GanttView *canvas = makeView();
    const Date first = canvas->periodArray().front()->startDate();
    // This is the last second of the last period, not the midnight after it, and it is what x at
    // or beyond the width must give.
    const Date last = canvas->periodArray().back()->endDate();
    const double width = canvas->axisHours() * canvas->pixelsPerWorkingHour();
    const struct
    {
        // At 10 points per hour, x = 80 is both the end of Monday's work and the start of
        // Tuesday's. The expected answer is Tuesday's midnight, not Monday 17:00.
        const char *name;
        double x;
        Date expected;
    } cases[] = {
        {"left of the axis", -500.0, first},
        {"not a number", std::nan(""), first},
        {"the axis' end", width, last},
        {"far right", width + 10000.0, last},
        {"on a period boundary: the later period's start", 80.0, localDate(2026, 3, 3)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(canvas->dateForX(c.x), c.expected) << c.name;
    // Instants off the axis: -1 where the chart hides what lies off it, the ends for the rows.
    EXPECT_EQ(canvas->xCoordinateForDateAtGanttView(localDate(2020, 1, 1)), -1.0);
    EXPECT_EQ(canvas->xForDate(localDate(2020, 1, 1)), 0.0);
    // An instant behind the axis gives its full width, as one in front gives 0, so a row always
    // gets a position on the axis.
    EXPECT_DOUBLE_EQ(canvas->xForDate(localDate(2030, 1, 1)), width);
}

TEST_F(ChartTest, EverySecondOfAGrownAxisFindsItsPeriod)
{
    GanttView *canvas = makeView();
    // Read before the axis grows, this is the old end and thus the first instant of the periods
    // added behind it.
    const Date grownFrom = canvas->datePeriodArray().last();
    canvas->addPeriodToTheEnd();
    canvas->addPeriodToTheEnd();
    canvas->addPeriodToTheBeginning();
    // The array holds the boundaries between periods, including both outer ones, so it has one
    // entry more than there are periods.
    ASSERT_EQ(canvas->periodArray().size() + 1, size_t(canvas->datePeriodArray().size()));
    const Date axisEnd = canvas->datePeriodArray().last();
    // The grown part with the boundary before it, second by second, and half a second into each last one.
    for (Date second = grownFrom.addingTimeInterval(-5.0); second < axisEnd; second = second.addingTimeInterval(1.0))
        ASSERT_NE(canvas->periodFromDate(second), nullptr) << second.toIsoString().toStdString();
    for (const auto &period : canvas->periodArray()) {
        // End dates are whole seconds. With an end at 23:59:59, the instant 23:59:59.5 lies after
        // it but before the next start, and must still find this period instead of falling into a
        // gap.
        EXPECT_EQ(canvas->periodFromDate(period->endDate().addingTimeInterval(0.5)), period.get());
        EXPECT_EQ(period->endDate(), period->nextStartDate().addingTimeInterval(-1.0));
    }
    // Here an end is the next boundary itself, not the second before it as in a period's end date.
    for (qsizetype i = 0; i < canvas->dateBoundsArray().size(); ++i)
        EXPECT_EQ(canvas->dateBoundsArray()[i].end, canvas->datePeriodArray()[i + 1]);
    // The final boundary is exclusive, so no period contains it.
    EXPECT_EQ(canvas->periodFromDate(axisEnd), nullptr);
}

TEST_F(ChartTest, CaptionsOfEachTimeMode)
{
    // The names are the locale's: these are English ones.
    const testsupport::ZoneAndLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    const struct
    {
        quint64 mode;
        Date start;
        // The start of the following period. The loop takes off one second, which is why the week
        // up to 5 February is captioned as ending on 4 February.
        Date next;
        const char *caption;
    } cases[] = {
        {kTimeModeDay, localDate(2026, 1, 5), localDate(2026, 1, 6), "Mon Jan 5"},
        {kTimeModeWeek, localDate(2024, 1, 29), localDate(2024, 2, 5), "29 Jan - 4 Feb"},
        {kTimeModeMonth, localDate(2024, 1, 1), localDate(2024, 2, 1), "Jan 2024"},
        {kTimeModeYear, localDate(2024, 1, 1), localDate(2025, 1, 1), "2024"},
        {7, localDate(2024, 1, 1), localDate(2025, 1, 1), " "},
    };
    // Mode 7 is none of the four named modes, and its caption is a single space rather than an
    // empty text.
    for (const auto &c : cases)
        EXPECT_EQ(Period::captionText(c.mode, c.start, c.next.addingTimeInterval(-1.0)).toStdString(), c.caption);
}

TEST_F(ChartTest, PeriodOffsetsAreCumulativeAndCaptionsSitInTheHeader)
{
    // Has to exist before the canvas, whose labels are compared with English text below.
    const testsupport::ZoneAndLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    GanttView *canvas = makeView();
    const auto &periods = canvas->periodArray();
    ASSERT_GE(periods.size(), 3u);
    EXPECT_EQ(periods[0]->distanceFromStartOfProjectInHours(), 0.0);
    EXPECT_EQ(periods[0]->X, 0.0f);
    for (size_t i = 1; i < periods.size(); ++i) {
        // Each period starts at the hour where the one before it ends and points back to it, so a
        // wrong width would carry on into the offsets of all later periods.
        ASSERT_DOUBLE_EQ(periods[i]->distanceFromStartOfProjectInHours(), periods[i - 1]->endInWorkHours());
        ASSERT_EQ(periods[i]->prePeriod(), periods[i - 1].get());
        ASSERT_EQ(periods[i]->timeBoundsLabel()->scene(), canvas->timeHeaderView());
    }
    // Day mode skips the weekend: the Friday period runs to Monday and is as wide as Friday.
    const Period *friday = canvas->periodFromDate(localDate(2026, 3, 6, 10, 0));
    // No holiday is set in this test, so Friday 6 March counts its full 8 hours.
    EXPECT_EQ(friday->nextStartDate(), localDate(2026, 3, 9));
    EXPECT_EQ(friday->widthInWorkHours(), 8.0);
    EXPECT_EQ(friday->timeBoundsLabel()->text(), QStringLiteral("Fri Mar 6"));
}
