/*
 * Checks how integers, reals, durations, dates and times of day are converted to and from project
 * text. Most tests walk a local table of inputs, with SCOPED_TRACE naming the row that fails and
 * nullopt marking text that must be refused, as distinct from text that reads as zero. Writers are
 * compared with exact text, and some of their output goes back through the matching reader. The
 * last test changes the process-wide default locale and DateLib's settings, so it has to put both
 * back.
 */
#include <gtest/gtest.h>

#include "msxml/MSPDateTime.h"
#include "msxml/MSPElement.h"
#include "platform/DateLib.h"
#include "testsupport/TestSupport.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace {

// A number beyond the range of qint64 is clamped to the nearer limit rather than refused, so the
// long rows of nines read as the maximum and minimum. Blanks, a fraction, an exponent or a doubled
// sign make the whole text unreadable.
TEST(MSPScalarTexts, IntegersReadOnlyPlainDecimalsAndFlagWords)
{
    const struct
    {
        const char *text;
        std::optional<qint64> expected;
    } cases[] = {
        {"12", 12},
        {"-3", -3},
        {"+4", 4},
        {"0", 0},
        {"9223372036854775807", 9223372036854775807LL},
        {"1", 1},
        {"true", 1},
        {"false", 0},
        {"12.0", std::nullopt},
        {" 12", std::nullopt},
        {"12 ", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"1e3", std::nullopt},
        {"TRUE", std::nullopt},
        {"99999999999999999999", std::numeric_limits<qint64>::max()},
        {"-99999999999999999999", std::numeric_limits<qint64>::min()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Comparing optionals checks acceptance and value together: "0" has to give 0, while ""
        // has to give no value at all.
        EXPECT_EQ(msptext::readInteger(QString::fromLatin1(c.text)), c.expected);
    }
}

// The exponent form is accepted here though the integer reader refuses it: "1e3" gives 1000. A
// decimal comma and the words for infinity and not-a-number are refused.
TEST(MSPScalarTexts, RealsReadDecimalNumbers)
{
    const struct
    {
        const char *text;
        std::optional<double> expected;
    } cases[] = {
        {"3", 3.0},       {"0.5", 0.5},           {"-2.25", -2.25},        {"1e3", 1000.0},
        {"abc", std::nullopt}, {"", std::nullopt}, {" 1", std::nullopt}, {"1,5", std::nullopt},
        {"inf", std::nullopt}, {"nan", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(msptext::readReal(QString::fromLatin1(c.text)), c.expected);
    }
}

// A whole number gains ".0", so 100 becomes "100.0", but a value written with an exponent gets no
// point, as 1e20 shows.
TEST(MSPScalarTexts, RealsWriteShortestTextWithAPoint)
{
    const struct
    {
        double value;
        const char *expected;
    } cases[] = {
        {100.0, "100.0"}, {0.5, "0.5"}, {3.0, "3.0"}, {-1.25, "-1.25"}, {0.1, "0.1"}, {1e20, "1e+20"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        const QString text = msptext::writeReal(c.value);
        EXPECT_EQ(text, QString::fromLatin1(c.expected));
        // The comparison is exact, without a tolerance: the text must hold enough digits to give
        // the same double back, 0.1 included.
        EXPECT_EQ(msptext::readReal(text), c.value);
    }
}

// M means months before the T and minutes after it: P2M is 2 * 30 days, while PT1H1M is 3600 + 60
// = 3660 seconds. Years count 365 days, and weeks add nothing. A repeated unit counts once, so
// PT8H8H is still 28800, and a lower-case unit is not recognised.
TEST(MSPDurationTexts, ReaderTable)
{
    const struct
    {
        const char *text;
        // No value means the text was refused outright. Text that has its P but no usable unit
        // gives 0 instead, as "P" and "PT8h" do.
        std::optional<double> seconds;
    } cases[] = {
        {"PT8H0M0S", 28800},
        {"-PT8H0M0S", -28800},
        {"PT8H30M", 30600},
        {"PT-8H", -28800},
        {"P1D", 86400},
        {"P1DT2H", 93600},
        {"PT", 0},
        {"P", 0},
        {"PT8h", 0},
        {"PT25H1M1S", 90061},
        {"PT8.5H", 30600},
        {"PT0H0M0.5S", 0.5},
        {"PT0.25H0M0S", 900},
        {"PT1H1M", 3660},
        {"P1W", 0},
        {"P2M", 2 * 30 * 86400.0},
        {"P1Y", 365 * 86400.0},
        // Near the common form: units out of order, repeated, padded or trailing read as above.
        {"PT2S3M", 182},
        {"PT8H8H", 28800},
        {"PT0012H", 43200},
        {"PT8H0M0S ", 28800},
        {"PT8H0M0", 28800},
        {"PT99999999999999H", 99999999999999 * 3600.0},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"T", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MSPDateTime::durationSeconds(QString::fromLatin1(c.text)), c.seconds);
    }
}

// Fractions are cut off, not rounded, unless the value lies within a millisecond of the next
// second: 59.9995 becomes one minute, 59.998 stays at 59 seconds. Hours never roll over into days,
// so three years give 3 * 365 * 24 = 26280H. The minus follows from the value being below zero:
// -0.4 keeps it although its fields are all 0, and -0.0 has none.
TEST(MSPDurationTexts, WriterKeepsWholeSecondsAndSign)
{
    const struct
    {
        double seconds;
        const char *text;
    } cases[] = {
        {28800, "PT8H0M0S"},     {90061.5, "PT25H1M1S"}, {-5400, "-PT1H30M0S"},
        {0, "PT0H0M0S"},         {0.4, "PT0H0M0S"},      {-0.4, "-PT0H0M0S"},
        {-0.0, "PT0H0M0S"},      {3 * 365 * 86400.0, "PT26280H0M0S"},
        // A length worked out from a rate of 0.05 + 0.01; lengths within a millisecond of a second and further off.
        {403199.99999999994, "PT112H0M0S"}, {59.9995, "PT0H1M0S"}, {59.998, "PT0H0M59S"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MSPDuration::durationText(c.seconds), QString::fromLatin1(c.text));
    }
    // Whole seconds survive the round trip; a fraction would be lost in the writer.
    EXPECT_EQ(MSPDateTime::durationSeconds(MSPDuration::durationText(90061)), 90061.0);
}

// Text without an offset is read in the local zone. Impossible fields refuse the whole text
// instead of rolling over, so 2023-02-29 does not become 1 March. Blanks around the text are
// tolerated, unlike in the number readers.
TEST(MSPDateTexts, ReaderTable)
{
    using testsupport::localDate;
    // Builds the expected instant without the local zone. 10:00 at +04:00 and 01:30 at -0430 both
    // come to 06:00 UTC.
    const auto utc = [](int year, int month, int day, int hour, int minute) {
        return Date::fromQDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc()));
    };
    const struct
    {
        const char *text;
        OptionalDate expected;
    } cases[] = {
        {"2024-05-01T08:00:00", localDate(2024, 5, 1, 8)},
        {"2024-05-01", localDate(2024, 5, 1)},
        {"2024-05-01 08:00:00", localDate(2024, 5, 1, 8)},
        {"2024-05-01T08:00", localDate(2024, 5, 1, 8)},
        {"2024-05-01T08:00:00.5", localDate(2024, 5, 1, 8).addingTimeInterval(0.5)},
        {"2024-05-01T08:00:00.250", localDate(2024, 5, 1, 8).addingTimeInterval(0.25)},
        // A stated offset names one instant, whatever the zone the test runs in.
        {"2024-05-01T06:00:00Z", utc(2024, 5, 1, 6, 0)},
        {"2024-05-01T10:00:00+04:00", utc(2024, 5, 1, 6, 0)},
        {"2024-05-01T01:30:00-0430", utc(2024, 5, 1, 6, 0)},
        {"2024-01-15T08:00:00", localDate(2024, 1, 15, 8)},
        {"2024-13-01T08:00:00", std::nullopt},
        {"2024-02-30", std::nullopt},
        {" 2024-05-01T08:00:00 ", localDate(2024, 5, 1, 8)},
        {"2024-02-29T23:59:59", localDate(2024, 2, 29, 23, 59, 59)},
        {"2023-02-29T08:00:00", std::nullopt},
        {"2024-05-01T08:60:00", std::nullopt},
        {"2024-05-01T08:00:60", std::nullopt},
        {"2024-0a-01T08:00:00", std::nullopt},
        {"2024-05-01X08:00:00", std::nullopt},
        {"2024-05-01T25:00:00", std::nullopt},
        {"01.05.2024", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MSPDateTime::date(QString::fromLatin1(c.text)), c.expected);
    }
}

// 24:00:00 is accepted and keeps hour 24 instead of wrapping to 0, but 24:30:00 is refused.
// Missing seconds read as 0 and a fraction of a second is dropped.
TEST(MSPDateTexts, TimeReaderTable)
{
    const struct
    {
        const char *text;
        int hour, minute, second;
        bool valid;
    } cases[] = {
        {"08:00:00", 8, 0, 0, true},  {"08:30:45", 8, 30, 45, true}, {"00:00:00", 0, 0, 0, true},
        {"24:00:00", 24, 0, 0, true}, {"8:00", 8, 0, 0, true},      {"23:59:59.5", 23, 59, 59, true},
        {"24:30:00", 0, 0, 0, false}, {"12:60:00", 0, 0, 0, false}, {"noon", 0, 0, 0, false},
        {"", 0, 0, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<DateComponents> time = MSPDateTime::timeComponents(QString::fromLatin1(c.text));
        // An assertion that ends the test is needed here, because the lines below dereference the
        // optional.
        ASSERT_EQ(time.has_value(), c.valid);
        if (c.valid) {
            EXPECT_EQ(time->hour, c.hour);
            EXPECT_EQ(time->minute, c.minute);
            EXPECT_EQ(time->second, c.second);
        }
    }
    const OptionalDate instant = MSPDateTime::time(QStringLiteral("08:30:45"));
    ASSERT_TRUE(instant);
    EXPECT_EQ(DateLib::hour(*instant), 8);
    EXPECT_EQ(DateLib::minute(*instant), 30);
    EXPECT_EQ(DateLib::second(*instant), 45);
}

TEST(MSPDateTexts, WrittenDatesReadBackAndTimesKeepTheirFields)
{
    const Date newYearsEve = testsupport::localDate(2024, 12, 31, 8);
    EXPECT_EQ(MSPDateTime::dateText(newYearsEve), QStringLiteral("2024-12-31T08:00:00"));
    EXPECT_EQ(MSPDateTime::date(MSPDateTime::dateText(newYearsEve)), newYearsEve);
    // A day in the week of the next year keeps its calendar year.
    EXPECT_EQ(MSPDateTime::dateText(testsupport::localDate(2024, 12, 30, 23, 59, 59)),
              QStringLiteral("2024-12-30T23:59:59"));

    DateComponents time;
    time.hour = 8;
    time.minute = 30;
    EXPECT_EQ(MSPDateTime::timeText(time), QStringLiteral("08:30:00"));
    DateComponents midnight;
    midnight.hour = 0;
    midnight.minute = 0;
    EXPECT_EQ(MSPDateTime::timeText(midnight), QStringLiteral("00:00:00"));
}

TEST(MSPDateTexts, TextsStayGregorianAndAsciiWhateverTheLocale)
{
    // A default-constructed QLocale copies the current default, so it has to be taken before
    // setDefault() below.
    const QLocale previousDefault;
    const QLocale previousLibLocale = DateLib::locale();
    // This locale writes numbers with Arabic-Indic digits, so a writer that followed the default
    // locale would fail the comparisons below.
    const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
    QLocale::setDefault(arabic);
    DateLib::setup(DateLib::timeZone(), arabic);

    const Date day = testsupport::localDate(2024, 3, 7, 13, 5, 9);
    EXPECT_EQ(MSPDateTime::dateText(day), QStringLiteral("2024-03-07T13:05:09"));
    EXPECT_EQ(MSPDateTime::date(QStringLiteral("2024-03-07T13:05:09")), day);
    EXPECT_EQ(MSPDuration::durationText(-5400.0), QStringLiteral("-PT1H30M0S"));
    EXPECT_EQ(msptext::writeReal(1234.5), QStringLiteral("1234.5"));

    // The checks above are EXPECTs, which let the test run on after a failure, so these settings
    // are restored for the tests that follow.
    QLocale::setDefault(previousDefault);
    DateLib::setup(DateLib::timeZone(), previousLibLocale);
}

} // namespace
