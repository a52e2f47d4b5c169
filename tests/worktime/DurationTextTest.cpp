/*
 * Checks how TQTimeSpanFormatter turns durations into text and text back into durations, including
 * unit sizes, rounding, signs and number separators. Tests build their formatters themselves,
 * mostly through two helpers: daysAndHours() takes numbers as seconds, for writing, and
 * spanParser() answers with spans, for reading. The locale is shared state in DateLib, so a test
 * that switches it saves the old one and puts it back at the end. Expected figures rest on a work
 * day of 8 hours, 28800 s, unless a formatter is set to calendar time.
 */
#include "TestPrinters.h"

#include "platform/DateLib.h"
#include "testsupport/ZoneAndLocale.h"
#include "worktime/TQTimeSpan.h"
#include "worktime/TQTimeSpanFormatter.h"

#include <QDataStream>
#include <QIODevice>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The texts below are written with a decimal point; the tests of other separators name their locale.
class DurationText : public ::testing::Test
{
    // gtest builds a new fixture object for each test, so this member is set up again before every
    // test body.
    const testsupport::ZoneAndLocale m_point{QLocale::c()};
};

// The settings' default duration format: days and hours, standard work time.
TQTimeSpanFormatter daysAndHours()
{
    TQTimeSpanFormatter formatter;
    // The keys are unit codes: 2 is hours and 3 is days; further down 0 is seconds, 1 minutes and
    // 4 weeks.
    formatter.setDisplayUnitsValues({{2, true}, {3, true}});
    // Without this a plain number counts as hours: 12.0 would come out as "1d 4h" instead of as
    // twelve seconds.
    formatter.setFloatValuesInSeconds(true);
    return formatter;
}

// Answers with TQTimeSpan values instead of numbers, so a test can look at days and hours
// separately. An empty map gives a formatter that shows no unit.
TQTimeSpanFormatter spanParser(const QMap<int, bool> &units = {{2, true}, {3, true}})
{
    TQTimeSpanFormatter formatter;
    formatter.setDisplayUnitsValues(units);
    formatter.setShouldReturnNumber(false);
    return formatter;
}

} // namespace

TEST_F(DurationText, DisplayWithDaysAndHours)
{
    const TQTimeSpanFormatter formatter = daysAndHours();
    struct Case {
        double seconds;
        const char *text;
    };
    // 43200 s is one 28800 s day plus 14400 s, hence "1d 4h". Only the smallest unit shown takes a
    // fraction: 1200 / 3600 gives 0.333h. The minus is written once, in front, and a part that is
    // zero is dropped unless the whole duration is zero.
    const Case cases[] = {
        {43200, "1d 4h"}, {3600, "1h"}, {5400, "1.5h"}, {0, "0h"}, {-3600, "-1h"}, {0.4, "0h"},
        {86400, "3d"}, {-43200, "-1d 4h"}, {28800 * 2 + 1200, "2d 0.333h"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatter.stringForObjectValue(c.seconds), c.text) << c.seconds;

    // Calendar time makes a day 24 hours, so the 86400 s that read "3d" above are one day here.
    TQTimeSpanFormatter calendar = daysAndHours();
    calendar.setStandardCalendarTime();
    EXPECT_EQ(calendar.stringForObjectValue(86400.0), "1d");

    // 1,800.5 s rounds half away from zero to 1,801 s.
    TQTimeSpanFormatter fine = daysAndHours();
    // The new map replaces the old one, so days are no longer shown. The 1801 s hold no full hour,
    // which leaves 30 minutes and 1 second.
    fine.setDisplayUnitsValues({{0, true}, {1, true}, {2, true}});
    EXPECT_EQ(fine.stringForObjectValue(1800.5), "30m 1s");
    // A list stands for its first element; other values give "".
    EXPECT_EQ(formatter.stringForObjectValue(QVariant(QVariantList{3600.0, 7200.0})), "1h");
    EXPECT_EQ(formatter.stringForObjectValue(QVariant(QStringLiteral("1h"))), "");
}

TEST_F(DurationText, NumbersAreHoursUnlessSeconds)
{
    // Left at its defaults on purpose: with no call to setFloatValuesInSeconds, 12.0 means 12
    // hours, one day of 8 and 4 more.
    TQTimeSpanFormatter formatter;
    formatter.setDisplayUnitsValues({{2, true}, {3, true}});
    EXPECT_EQ(formatter.stringForObjectValue(12.0), "1d 4h");
    EXPECT_EQ(formatter.placeholderString(), "0h");
    EXPECT_EQ(formatter.editingStringForObjectValue(QVariant(0.0)), "0h");
    // A span with no amounts set edits as an empty text, while the number zero above still shows
    // "0h".
    EXPECT_EQ(formatter.editingStringForObjectValue(QVariant::fromValue(TQTimeSpan(formatter))), "");
    EXPECT_EQ(formatter.editingStringForObjectValue(QVariant()), "");

    // The sign goes to each part: -12 hours become -1 day and -4 hours, not -2 days and +4 hours.
    const TQTimeSpan spread = formatter.timeSpanValueForNumberValue(-12.0);
    EXPECT_EQ(spread.days(), -1.0f);
    EXPECT_EQ(spread.hours(), -4.0f);
}

TEST_F(DurationText, VerboseRoundingAndUnmodifiedSpans)
{
    TQTimeSpanFormatter formatter = daysAndHours();
    formatter.setUseVerboseFormat(true);
    EXPECT_EQ(formatter.stringForObjectValue(43200.0), "1 day 4 hours");
    // The plural depends on the amount: 0.5 keeps the singular "hour", while 2 takes "days".
    EXPECT_EQ(formatter.stringForObjectValue(57600.0 + 1800), "2 days 0.5 hour");

    TQTimeSpanFormatter rounded = daysAndHours();
    rounded.setRoundingInterval(0.5f);
    // The sign tells where the true value lies relative to the rounded one. With steps of 0.5, 1.3
    // hours go up to 1.5 and are less than it, so "<"; 1.2 go down to 1 and are more, so ">".
    EXPECT_EQ(rounded.stringForObjectValue(3600.0 * 1.3), "< 1.5h");
    EXPECT_EQ(rounded.stringForObjectValue(3600.0 * 1.2), "> 1h");
    EXPECT_EQ(rounded.stringForObjectValue(3600.0 * 0.2), "> 0h");

    TQTimeSpanFormatter unmodified = daysAndHours();
    unmodified.setDisplayUnmodifiedTimeSpan(true);
    TQTimeSpan span(unmodified);
    // Neither weeks nor minutes are among the shown units, yet both appear as stored: 90 minutes
    // are not turned into 1.5 hours, and an empty span gives no text.
    span.setWeeks(-2);
    span.setMinutes(90);
    EXPECT_EQ(unmodified.stringForObjectValue(span), "-2w 90m");
    EXPECT_EQ(unmodified.stringForObjectValue(TQTimeSpan(unmodified)), "");

    TQTimeSpanFormatter archive = daysAndHours();
    // Archive unit strings win over the verbose format set on the next line, so the short "1d 4h"
    // is expected.
    archive.setUsesArchiveUnitStrings(true);
    archive.setUseVerboseFormat(true);
    EXPECT_EQ(archive.stringForObjectValue(43200.0), "1d 4h");
}

TEST_F(DurationText, ParsesTheGrammar)
{
    const TQTimeSpanFormatter parser = spanParser();
    struct Case {
        const char *text;
        float seconds;
    };
    // A bare unit counts as one, and "1.5" without a unit reads as hours. A leading minus carries
    // on to later parts until a sign replaces it: "-1h 30m" is -3600 - 1800, but "-1h +30m" is
    // -3600 + 1800. Repeated units add up, and a leading "<" or ">" does not change the value. A
    // week is 5 work days, a month 20 and a year 240.
    const Case cases[] = {
        {"2d 4h", 72000}, {"2d4h", 72000}, {"2 days 4 hours", 72000}, {"2D 4H", 72000},
        {"1/2d", 14400}, {"1.5", 5400}, {"d", 28800}, {"day", 28800}, {"5 min", 300},
        {"5 mo", 5 * 576000}, {"-1h 30m", -5400}, {"-1h +30m", -1800},
        {"< 2h", 7200}, {"> 1d", 28800}, {"3w", 3 * 144000}, {"1y", 6912000}, {"10s", 10},
        {"1h 1h", 7200}, {"2 Days", 57600}, {"3 minutes", 180},
    };
    for (const Case &c : cases) {
        QString error;
        QVariant object;
        ASSERT_TRUE(parser.getObjectValue(&object, QString::fromUtf8(c.text), &error)) << c.text;
        // Checked before value<TQTimeSpan>(), which would quietly yield a default span for a
        // variant it cannot convert.
        ASSERT_EQ(object.typeId(), qMetaTypeId<TQTimeSpan>()) << c.text;
        EXPECT_FLOAT_EQ(object.value<TQTimeSpan>().floatValueInSeconds(), c.seconds) << c.text;
    }

    const TQTimeSpan split = parser.timeSpanValueForString("2d 4h").value<TQTimeSpan>();
    EXPECT_EQ(split.days(), 2.0f);
    EXPECT_EQ(split.hours(), 4.0f);

    // A number answer is hours.
    TQTimeSpanFormatter numbers = spanParser();
    numbers.setShouldReturnNumber(true);
    EXPECT_DOUBLE_EQ(numbers.timeSpanValueForString("1d 4h").toDouble(), 12.0);
}

TEST_F(DurationText, EmptyAndFailingTexts)
{
    const TQTimeSpanFormatter parser = spanParser();
    const char *succeedsEmpty[] = {"", "."};
    for (const char *text : succeedsEmpty) {
        // Starting from 5 shows that success with nothing typed clears the object, whereas the
        // failures below leave it at 5.
        QVariant object = 5;
        EXPECT_TRUE(parser.getObjectValue(&object, text)) << text;
        EXPECT_FALSE(object.isValid()) << text;
    }
    // Division by zero and numbers beyond range are errors, never infinite or undefined durations.
    const char *failures[] = {"?", "1/0d", "0/0h", "2h 1/0d", "1/-2", "-",
                              "99999999999999999999999999999999999999999999999d",
                              // The text must read whole: stray letters, a word that is no unit, a
                              // separator that groups nothing, a part left unread.
                              "abc", "7FF+2d", "2,5d", "2.5.1d", "1 / 2d", "2/", "1h 2/", "2dd", "2d %",
                              "2d -", "5 minx", "1,5h", "1,2345h", "12345,678h"};
    for (const char *text : failures) {
        QString error;
        QVariant object = 5;
        EXPECT_FALSE(parser.getObjectValue(&object, QString::fromUtf8(text), &error)) << text;
        EXPECT_EQ(error, "Invalid time span format (formatter input error)") << text;
        EXPECT_EQ(object.toInt(), 5) << text;
        EXPECT_FALSE(parser.timeSpanValueForString(QString::fromUtf8(text)).isValid()) << text;
    }
}

TEST_F(DurationText, NoUnitShown)
{
    const TQTimeSpanFormatter parser = spanParser({});
    EXPECT_EQ(parser.stringForObjectValue(3600.0), "");
    // With no unit shown, a bare 12 has no unit to count in: the parse succeeds, but with a zero
    // span.
    const QVariant parsed = parser.timeSpanValueForString("12");
    ASSERT_TRUE(parsed.isValid());
    EXPECT_TRUE(parsed.value<TQTimeSpan>().isZero());
}

TEST_F(DurationText, FormatThenParseRoundTrip)
{
    struct Units {
        const char *name;
        QMap<int, bool> codes;
        bool calendarTime;
    };
    const Units settings[] = {
        {"days+hours", {{2, true}, {3, true}}, false},
        {"hours", {{2, true}}, false},
        {"days", {{3, true}}, false},
        {"weeks+days+hours", {{2, true}, {3, true}, {4, true}}, false},
        {"all", {{0, true}, {1, true}, {2, true}, {3, true}, {4, true}, {5, true}, {6, true}}, false},
        {"minutes", {{1, true}}, false},
        {"calendar days+hours", {{2, true}, {3, true}}, true},
    };
    // The values sit on and around unit borders, and include some that leave a remainder. -100000
    // is minus 3 days and 13600 s, so the single minus in front has to cover both parts when read
    // back.
    const double durations[] = {0, 1, 59, 60, 3600, 5400, 28800, 43200, 86400, 100000, 144000 + 3661,
                                576000 * 3 + 17, 6912000, 9999999, 123456789, -3600, -43200, -100000};
    // Numbers keep the user's separators: a point, a comma with point grouping, a point with comma grouping.
    const QLocale saved = DateLib::locale();
    const QLocale locales[] = {QLocale::c(), QLocale(QLocale::German, QLocale::Germany),
                               QLocale(QLocale::English, QLocale::UnitedStates)};
    for (const QLocale &locale : locales)
    for (const Units &units : settings) {
        // Set before the formatter is made, so that writing and reading both use this round's
        // separators.
        DateLib::setup(DateLib::timeZone(), locale);
        TQTimeSpanFormatter formatter;
        if (units.calendarTime)
            formatter.setStandardCalendarTime();
        formatter.setDisplayUnitsValues(units.codes);
        formatter.setShouldReturnNumber(false);
        formatter.setFloatValuesInSeconds(true);
        const TQTimeSpanFormatter probe = formatter;
        // The smallest shown unit is written with up to three decimals.
        double smallestUnit = 1;
        for (int i = 6; i >= 0; --i) {
            if (probe.displaysUnit(i)) {
                TQTimeSpan one(probe);
                one.setAmount(i, 1);
                smallestUnit = one.floatValueInSeconds();
                break;
            }
        }
        for (double seconds : durations) {
            const QString text = formatter.stringForObjectValue(seconds);
            const QVariant parsed = formatter.timeSpanValueForString(text);
            ASSERT_TRUE(parsed.isValid()) << units.name << " " << text.toStdString();
            const double back = parsed.value<TQTimeSpan>().floatValueInSeconds();
            // The relative term grows with the duration, to about 123 s at 123456789, and is nil
            // at 0, where the fixed half second still leaves room.
            EXPECT_NEAR(back, seconds, smallestUnit * 0.0005 + std::fabs(seconds) * 1e-6 + 0.5)
                << locale.name().toStdString() << " " << units.name << " " << seconds << " -> " << text.toStdString();
        }
    }
    DateLib::setup(DateLib::timeZone(), saved);
}

TEST_F(DurationText, LocaleSeparators)
{
    const QLocale saved = DateLib::locale();
    DateLib::setup(DateLib::timeZone(), QLocale(QLocale::German, QLocale::Germany));
    TQTimeSpanFormatter formatter = daysAndHours();
    EXPECT_EQ(formatter.stringForObjectValue(5400.0), "1,5h");
    // In German the point groups thousands, so this is 1234 days, not a little over one.
    EXPECT_EQ(formatter.stringForObjectValue(28800.0 * 1234), "1.234d");
    formatter.setShouldReturnNumber(true);
    // From here the formatter answers in hours: 1234 days of 8 hours are 9872.
    formatter.setFloatValuesInSeconds(false);
    EXPECT_DOUBLE_EQ(formatter.timeSpanValueForString("1,5h").toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(formatter.timeSpanValueForString("1.234d").toDouble(), 1234 * 8.0);
    // A point that groups nothing is no decimal point here: "2.5d" is not twenty-five days.
    EXPECT_FALSE(formatter.timeSpanValueForString("2.5d").isValid());
    EXPECT_FALSE(formatter.timeSpanValueForString("1.23d").isValid());
    TQTimeSpanFormatter verbose = daysAndHours();
    verbose.setUseVerboseFormat(true);
    // Only the number follows the locale; the unit words stay English.
    EXPECT_EQ(verbose.stringForObjectValue(57600.0 + 1800), "2 days 0,5 hour");
    TQTimeSpanFormatter rounded = daysAndHours();
    rounded.setRoundingInterval(0.5f);
    EXPECT_EQ(rounded.stringForObjectValue(3600.0 * 1.3), "< 1,5h");
    double typed = -1;
    // The text that fails under the C locale reads as two and a half days here: 2.5 * 28800 =
    // 72000.
    EXPECT_TRUE(spanParser().secondsFromString(QStringLiteral("2,5d"), &typed, nullptr));
    EXPECT_DOUBLE_EQ(typed, 72000);
    // The same in English: a comma groups thousands, and only them.
    DateLib::setup(DateLib::timeZone(), QLocale(QLocale::English, QLocale::UnitedStates));
    TQTimeSpanFormatter english = daysAndHours();
    english.setShouldReturnNumber(true);
    english.setFloatValuesInSeconds(false);
    EXPECT_DOUBLE_EQ(english.timeSpanValueForString("1,000h").toDouble(), 1000.0);
    EXPECT_DOUBLE_EQ(english.timeSpanValueForString("2.5d").toDouble(), 20.0);
    EXPECT_FALSE(english.timeSpanValueForString("2,5d").isValid());
    DateLib::setup(DateLib::timeZone(), saved);
}

TEST_F(DurationText, TypedDurationsReadWholeAndNotBelowZero)
{
    // secondsFromString reads an empty text or "." as 0 seconds, where getObjectValue gives an
    // invalid object.
    const TQTimeSpanFormatter parser = spanParser();
    const struct
    {
        const char *text;
        bool readable;
        double seconds;
    } cases[] = {
        {"", true, 0},          {"  ", true, 0},         {"2d 4h", true, 72000},  {" 3d ", true, 86400},
        {".", true, 0},         {"-2d", false, 0},       {"-1h +2h", true, 3600}, {"abc", false, 0},
        {"7FF+2d", false, 0},   {"2,5d", false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        double seconds = -1;
        QString why;
        EXPECT_EQ(parser.secondsFromString(QString::fromUtf8(c.text), &seconds, &why), c.readable);
        // A reason is given exactly when the text is refused.
        EXPECT_EQ(why.isEmpty(), c.readable);
        if (c.readable)
            EXPECT_DOUBLE_EQ(seconds, c.seconds);
        else
            EXPECT_DOUBLE_EQ(seconds, -1); // left alone
    }
    double lead = 0;
    // The last argument admits totals below zero, and a null pointer may stand in for the reason.
    EXPECT_TRUE(parser.secondsFromString(QStringLiteral("-2d"), &lead, nullptr, true));
    EXPECT_DOUBLE_EQ(lead, -57600);
}

TEST_F(DurationText, ArchiveKeepsTheSettings)
{
    TQTimeSpanFormatter formatter = daysAndHours();
    // 7.5 and 0.25 have exact float forms, so plain equality holds after the round trip.
    formatter.setHoursPerDay(7.5f);
    formatter.setRoundingInterval(0.25f);
    formatter.setUsesArchiveUnitStrings(true);
    formatter.setDisplayUnmodifiedTimeSpan(true);
    QByteArray bytes;
    {
        // The inner block ends the writing stream before the bytes are read.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        formatter.encodeWithCoder(out);
    }
    QDataStream in(bytes);
    TQTimeSpanFormatter restored;
    ASSERT_TRUE(restored.initWithCoder(in));
    EXPECT_EQ(restored.hoursPerDay(), 7.5f);
    EXPECT_EQ(restored.roundingInterval(), 0.25f);
    EXPECT_TRUE(restored.displayDays());
    EXPECT_TRUE(restored.displayHours());
    EXPECT_FALSE(restored.displaySeconds());
    EXPECT_TRUE(restored.floatValuesInSeconds());
    EXPECT_TRUE(restored.usesArchiveUnitStrings());
    // Set to true above but false here: this setting is not part of the archive.
    EXPECT_FALSE(restored.displayUnmodifiedTimeSpan());

    // Six bytes are too few for the settings: reading must report failure and leave standard work
    // time in force.
    QDataStream truncated(bytes.left(6));
    TQTimeSpanFormatter untouched;
    EXPECT_FALSE(untouched.initWithCoder(truncated));
    EXPECT_TRUE(untouched.isStandardWorkTime());
}
