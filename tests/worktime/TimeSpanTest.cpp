/*
 * Checks spans made of separate parts, from years to seconds, and the formatters that give those
 * parts a length. A formatter says how long a day is, 8 working hours by default or 24 in calendar
 * time, and a span keeps those settings. Lengths in hours and seconds depend on them, while
 * equality and the hash look past them to the parts.
 */
#include "TestPrinters.h"

#include "worktime/TQRelationSpan.h"
#include "worktime/TQTimeSpan.h"
#include "worktime/TQTimeSpanFormatter.h"
#include "worktime/TQTimeSpanUnit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TQTimeSpanFormatter calendarTimeFormatter()
{
    TQTimeSpanFormatter formatter;
    formatter.setStandardCalendarTime();
    return formatter;
}

} // namespace

TEST(TQTimeSpanUnit, TableRunsFromYearsToSeconds)
{
    const auto &units = TQTimeSpanUnit::units();
    ASSERT_EQ(units.size(), 7);
    const char *abbreviations[] = {"y", "mo", "w", "d", "h", "m", "s"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(units[i].abbreviatedString, abbreviations[i]);
    const TQTimeSpanFormatter formatter;
    EXPECT_EQ(units[TQTimeSpanUnit::Days].secondsPerUnit(formatter), 28800.0f);
    // 1920 hours are 240 days of 8 hours. The product is a whole number small enough for a float,
    // so an exact comparison holds.
    EXPECT_EQ(units[TQTimeSpanUnit::Years].secondsPerUnit(formatter), 1920.0f * 3600.0f);
    EXPECT_EQ(units[TQTimeSpanUnit::Minutes].secondsPerUnit(formatter), 60.0f);
    EXPECT_EQ(TQTimeSpanFormatter::localizedPluralStringForUnits(2), "weeks");
}

TEST(TQTimeSpan, ConvertsWithItsFormattersUnits)
{
    TQTimeSpanFormatter work;
    TQTimeSpan day(work);
    day.setDays(1);
    EXPECT_EQ(day.floatValueInSeconds(), 28800.0f);
    EXPECT_EQ(day.floatValue(), 8.0f);
    TQTimeSpan calendarDay(calendarTimeFormatter());
    calendarDay.setDays(1);
    EXPECT_EQ(calendarDay.floatValueInSeconds(), 86400.0f);

    TQTimeSpan mixed(work);
    mixed.setDays(1);
    // Parts may differ in sign and are summed: 28800 - 7200 = 21600.
    mixed.setHours(-2);
    EXPECT_EQ(mixed.floatValueInSeconds(), 21600.0f);

    // The span keeps the settings of the moment it was made.
    work.setHoursPerDay(10);
    EXPECT_EQ(day.floatValueInSeconds(), 28800.0f);

    work.setFloatValuesInSeconds(true);
    TQTimeSpan inSeconds(work);
    inSeconds.setHours(1);
    EXPECT_EQ(inSeconds.floatValue(), 3600.0f);
}

TEST(TQTimeSpan, ZeroEqualityAndComponents)
{
    const TQTimeSpanFormatter formatter;
    const TQTimeSpan zero(formatter);
    EXPECT_TRUE(zero.isZero());
    TQTimeSpan negativeZero(formatter);
    negativeZero.setSeconds(-0.0f);
    EXPECT_TRUE(negativeZero.isZero());
    // -0.0f == 0.0f is true in C++, so isEqual must look at more than the numeric value to tell
    // the two apart.
    EXPECT_FALSE(negativeZero.isEqual(zero));

    TQTimeSpan a(formatter);
    a.setDays(1);
    TQTimeSpan b(calendarTimeFormatter());
    b.setDays(1);
    EXPECT_TRUE(a.isEqual(b));
    // Spans that compare equal must hash equal, or lookups in a Qt hash container would miss them.
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a.floatValueInSeconds(), b.floatValueInSeconds());

    TQTimeSpan fractions(formatter);
    fractions.setDays(1.5f);
    fractions.setHours(-0.5f);
    const TQTimeSpan::WholeComponents whole = fractions.dateComponentsValue();
    // Whole parts are rounded down, not towards zero: 1.5 gives 1 and -0.5 gives -1.
    EXPECT_EQ(whole.day, 1);
    EXPECT_EQ(whole.hour, -1);

    TQTimeSpan described(formatter);
    described.setDays(2);
    described.setHours(4.5f);
    EXPECT_EQ(described.shortDescription(), " 2d 4.5h");

    TQRelationSpan relation;
    relation.setType(3);
    relation.setNumber(12);
    relation.setTimeBuffer(-3600);
    EXPECT_EQ(relation.type(), 3u);
    EXPECT_EQ(relation.number(), 12);
    EXPECT_EQ(relation.timeBuffer(), -3600);
}
