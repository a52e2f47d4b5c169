/*
 * Checks the date helpers for rounding to a quarter hour, finding a month's first weekday, setting
 * a time of day and formatting debug text.
 */
#include "TestPrinters.h"

#include "testsupport/TestSupport.h"
#include "worktime/DateUtilities.h"

#include <gtest/gtest.h>

using testsupport::localDate;

TEST(DateUtilities, RoundsToQuarterHourWithinTheDay)
{
    struct Case {
        int hour, minute, second;
        int expectedHour, expectedMinute;
    };
    // Seconds are ignored, so 10:07:59 rounds down and 10:08 rounds up. After 23:45 the result is
    // 23:59, even for 23:46, which keeps it within the same day.
    const Case cases[] = {
        {10, 7, 59, 10, 0}, {10, 8, 0, 10, 15}, {10, 53, 0, 11, 0}, {22, 53, 0, 23, 0},
        {23, 44, 0, 23, 45}, {23, 46, 0, 23, 59}, {23, 58, 30, 23, 59}, {23, 45, 0, 23, 45},
    };
    for (const Case &c : cases) {
        const Date rounded = DateUtilities::roundedToQuarterHour(localDate(2026, 3, 2, c.hour, c.minute, c.second));
        EXPECT_EQ(rounded, localDate(2026, 3, 2, c.expectedHour, c.expectedMinute)) << c.hour << ":" << c.minute;
    }
}

TEST(DateUtilities, FirstWeekdayTimeOfDayAndDebugText)
{
    // March 2026 begins on a Sunday, June 2026 on a Monday.
    for (int day : {1, 15, 31})
        EXPECT_EQ(DateUtilities::firstWeekdayOfMonth(localDate(2026, 3, day, 12)), 1);
    EXPECT_EQ(DateUtilities::firstWeekdayOfMonth(localDate(2026, 6, 20)), 2);

    DateComponents time;
    time.hour = 8;
    time.minute = 30;
    time.second = 0;
    EXPECT_EQ(DateUtilities::withTimeOfDay(localDate(2026, 3, 2, 17, 20), time), localDate(2026, 3, 2, 8, 30));
    DateComponents hourOnly;
    hourOnly.hour = 9;
    // Unset minutes become zero; the 20 minutes of the original time are not kept.
    EXPECT_EQ(DateUtilities::withTimeOfDay(localDate(2026, 3, 29, 17, 20), hourOnly), localDate(2026, 3, 29, 9));

    EXPECT_EQ(DateUtilities::debugText(std::nullopt), "None");
    // The text leaves out the year and ends in milliseconds, so 0.25 seconds appear as 250.
    EXPECT_EQ(DateUtilities::debugText(localDate(2026, 3, 2, 7, 5, 9).addingTimeInterval(0.25)), "03-02 07:05:09 250");
}
