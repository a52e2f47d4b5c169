/*
 * Checks the reading and printing of lengths in a metric and an imperial locale. Text is turned
 * into metres by adding up its number and unit pairs, and lengths are printed in the locale's
 * units. The last test joins both directions by reading back what was printed.
 */
#include <gtest/gtest.h>

#include "ui/controls/LengthFormatter.h"

namespace {

const QLocale kMetric(QLocale::German, QLocale::Germany);
const QLocale kImperial(QLocale::English, QLocale::UnitedStates);

} // namespace

TEST(VLLengthFormatter, ReadsTextInBothUnitSystems)
{
    struct Case
    {
        const char *text;
        bool metric;
        double meters;
    };
    // A number without a unit counts as centimetres in the metric locale and inches in the
    // imperial one. Pairs add up, so "1 ft 6 in" is 18 inches or 0.4572 m, and "5 - 2" is 5 cm
    // plus 2 cm. A comma is a decimal mark in the German locale, making "1,000" one centimetre,
    // while "1 000" is a thousand.
    const Case cases[] = {
        {"", true, 0},
        {"abc", true, 0},
        {"2,5", true, 0.025},
        {"2.5", true, 0.025},
        {"5", true, 0.05},
        {"1 m 20 cm", true, 1.2},
        {"1m20cm", true, 1.2},
        {"1 000", true, 10},
        {"1,000", true, 0.01},
        {"5 mm", true, 0.005},
        {"5 CM", true, 0.05},        // another letter case is no unit: the locale's
        {"5 in", true, 0.127},       // a written unit holds in any locale
        {"2 inches", true, 0.0508},
        {"5", false, 0.127},
        {"1 mi", false, 1609.34},
        {"2 miles", false, 3218.68},
        {"3 cm", false, 0.03},
        {"1 ft 6 in", false, 0.4572},
        {"-5", true, 0.05},          // a sign is not part of the number
        {"5 - 2", true, 0.07},
        // An exponent belongs to its number, whose unit is read as any other's.
        {"1e1", true, 0.1},
        {"1e3", true, 10},
        {"2.5E-2 m", true, 0.025},
        {"2,5e+1 mm", true, 0.025},
        {"1E0 in", false, 0.0254},
        {"4e-1", false, 0.01016},
        {"3e", true, 0.03},          // no digits after it: no exponent
        {"1e1 m 2e1 cm", true, 10.2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const VLLengthFormatter formatter(c.metric ? kMetric : kImperial);
        EXPECT_NEAR(formatter.metersFromString(QString::fromUtf8(c.text)), c.meters, 1e-9);
    }
}

TEST(VLLengthFormatter, NeverAnswersANegativeOrNonFiniteLength)
{
    const VLLengthFormatter formatter(kMetric);
    // A one followed by 400 zeros is beyond the range of a double, and the answer is 0 rather than
    // infinity.
    const QString huge = QStringLiteral("1") + QString(400, QLatin1Char('0'));
    EXPECT_EQ(formatter.metersFromString(huge), 0);
    EXPECT_EQ(formatter.metersFromString(QStringLiteral("1e400 m")), 0);
    EXPECT_EQ(formatter.metersFromString(QStringLiteral("1e99999999999")), 0);
    EXPECT_EQ(formatter.metersFromString(QStringLiteral("1e-400 m")), 0);
    EXPECT_GE(formatter.metersFromString(QStringLiteral("-3 m -4 cm")), 0);
    // Starts at -1 so that the 0 below proves the value was written.
    double value = -1;
    // Unreadable text still counts as success and gives 0, and a null target is accepted too.
    EXPECT_TRUE(formatter.getObjectValue(&value, QStringLiteral("nothing")));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(formatter.getObjectValue(nullptr, QStringLiteral("3")));
}

TEST(VLLengthFormatter, PrintsAndReadsBackInTheLocalesSystem)
{
    EXPECT_EQ(VLLengthFormatter(kMetric).stringFromMeters(0), QStringLiteral("0 cm"));
    EXPECT_EQ(VLLengthFormatter(kImperial).stringFromMeters(0), QStringLiteral("0 in"));
    EXPECT_EQ(VLLengthFormatter(kMetric).stringFromMeters(0.025), QStringLiteral("2,5 cm"));
    EXPECT_EQ(VLLengthFormatter(kImperial).stringFromMeters(0.0254), QStringLiteral("1 in"));
    EXPECT_EQ(VLLengthFormatter(kMetric, VLLengthFormatter::UnitStyle::Long).stringFromMeters(0),
              QStringLiteral("0 centimeters"));
    for (const QLocale &locale : {kMetric, kImperial}) {
        for (VLLengthFormatter::UnitStyle style : {VLLengthFormatter::UnitStyle::Short, VLLengthFormatter::UnitStyle::Long}) {
            const VLLengthFormatter formatter(locale, style);
            for (double meters : {0.0, 0.005, 0.025, 0.127, 0.5, 1.2, 2500.0}) {
                SCOPED_TRACE(formatter.stringFromMeters(meters).toStdString());
                // The tolerance grows with the length because larger lengths are printed in larger
                // units: 1.2 m may be off by 0.00062 m, 2500 m by about 1.25 m.
                EXPECT_NEAR(formatter.metersFromString(formatter.stringFromMeters(meters)), meters, 0.0005 * meters + 2e-5); // three decimals of the unit shown
            }
        }
    }
}
