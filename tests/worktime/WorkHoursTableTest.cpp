/*
 * Checks the table that maps the start of a day to its working hours, and the sum of hours taken
 * from such a table. The table is built from a calendar for a range whose end is left out, and its
 * values are compared with what the calendar itself answers. The sum uses a weekday default for
 * days the table doesn't hold.
 */
#include "TimeLinesFixture.h"

#include "worktime/FormingDictWithDayAndWorkHoursClass.h"
#include "worktime/WorkCalendarSnapshot.h"

#include <gtest/gtest.h>

using namespace timelinestest;

TEST(WorkHoursTable, OneEntryPerDayStartHoldingTheWholeDay)
{
    FakeCalendarHost host;
    auto calendar = VLCalendar::initWithDefaults(&host);
    calendar->setWeekdayIntervals(1, VLCalendar::standardIntervals());
    calendar->setWeekdayIntervals(7, VLCalendar::standardIntervals());

    WorkHoursTable table =
        FormingDictWithDayAndWorkHoursClass::getDictionaryWithWorkingDayAndTimePeriodForStartDate(monday(0), day(2),
                                                                                                 calendar.get());
    EXPECT_EQ(table.keys(), (QList<Date>{monday(0), tuesday(0)}));
    EXPECT_EQ(table.value(monday(0)), 8.0f);
    EXPECT_EQ(table.value(tuesday(0)), 8.0f);

    // Part of a day still gives the whole day's 8h under its midnight key, though 10:00 to 15:00
    // holds just 4h of work.
    table = FormingDictWithDayAndWorkHoursClass::getDictionaryWithWorkingDayAndTimePeriodForStartDate(
        monday(10), monday(15), calendar.get());
    EXPECT_EQ(table.keys(), QList<Date>{monday(0)});
    EXPECT_EQ(table.value(monday(0)), 8.0f);

    EXPECT_TRUE(FormingDictWithDayAndWorkHoursClass::getDictionaryWithWorkingDayAndTimePeriodForStartDate(
                    monday(0), monday(0), calendar.get())
                    .isEmpty());
    EXPECT_TRUE(FormingDictWithDayAndWorkHoursClass::getDictionaryWithWorkingDayAndTimePeriodForStartDate(
                    tuesday(0), monday(0), calendar.get())
                    .isEmpty());
}

TEST(WorkHoursTable, ParallelTableMatchesTheLiveCalendarDayByDay)
{
    FakeCalendarHost host;
    auto calendar = VLCalendar::initWithDefaults(&host);
    calendar->setWeekdayIntervals(1, {hm(0, 0, 4, 0), hm(22, 0, 0, 0)}); // crosses the clock changes
    calendar->setExceptionIntervals(CalendarDay::fromDate(day(3)), {hm(9, 0, 16, 30)});
    calendar->setExceptionIntervals(CalendarDay::fromDate(day(4)), {});
    // Day 9 is a Wednesday, so the zero checked below comes from this rest day and not from a
    // weekend.
    calendar->addRestDay(CalendarDay::fromDate(day(9)));
    const Date start = day(-200);
    const Date end = day(200);
    const WorkHoursTable table =
        FormingDictWithDayAndWorkHoursClass::getDictionaryWithWorkingDayAndTimePeriodForStartDate(start, end,
                                                                                                 calendar.get());
    // From -200 up to but not including 200 makes 400 entries; days without work have one too,
    // with 0.
    ASSERT_EQ(table.size(), 400);
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        // The next midnight is computed, not taken as 24h on, because a day with a clock change
        // can have 23 or 25 hours.
        const float expected =
            float(calendar->workHoursForTimePeriodWithStart(it.key(), DateLib::startOfNextDay(it.key())));
        ASSERT_EQ(it.value(), expected) << text(it.key()).toStdString();
    }
    EXPECT_EQ(table.value(day(3)), 7.5f);
    EXPECT_EQ(table.value(day(9)), 0.0f);
}

TEST(WorkHoursTable, SumsWholeHoursWithAWeekdayDefault)
{
    const WorkHoursTable empty;
    // Friday and Monday count 8h by default and the weekend 0, which gives 16.
    EXPECT_EQ(FormingDictWithDayAndWorkHoursClass::getHourCountForPeriodDictionaryWithStartDate(friday(0), day(8), empty),
              16);
    WorkHoursTable table;
    table.insert(monday(0), 7.5f);
    table.insert(tuesday(0), 3.0f);
    // Wednesday isn't in the table and takes the default, and Monday's half hour is dropped: 7 + 3
    // + 8 = 18, not 18.5.
    EXPECT_EQ(FormingDictWithDayAndWorkHoursClass::getHourCountForPeriodDictionaryWithStartDate(monday(0), day(3), table),
              7 + 3 + 8);
    EXPECT_EQ(FormingDictWithDayAndWorkHoursClass::getHourCountForPeriodDictionaryWithStartDate(day(3), day(3), table), 0);
    EXPECT_EQ(FormingDictWithDayAndWorkHoursClass::getHourCountForPeriodDictionaryWithStartDate(day(3), day(1), table), 0);
}
