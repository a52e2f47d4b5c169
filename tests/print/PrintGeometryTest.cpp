/*
 * Checks the arithmetic that turns a sheet, its margins and a scale into a grid of pages, without
 * printing anything. A PrintInfo is filled field by field or from stored PrintSettings, and
 * PrintOrganizer is then asked for the printable size, the page size in view units and the page
 * counts. A table covers ordinary sheets; the tests after it cover extents with no finite count,
 * unusable stored values, landscape paper and the default paper. The last one changes the
 * process-wide default locale and has to put it back.
 */
#include "print/PrintInfo.h"
#include "print/PrintOrganizer.h"

#include "PrintFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Upright sizes in points; a landscape case keeps the same constant and sets the orientation to 1.
constexpr QSizeF kA4(595.0, 842.0);
constexpr QSizeF kLetter(612.0, 792.0);

// One row of the table: a page set-up and the results expected from it. Rows are filled by
// position, so a field added or moved here shifts the values of the rows below.
struct GeometryCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char *name;
    QSizeF paper;
    qint64 orientation;
    double top, bottom, left, right;
    double scale;
    QSizeF printable;     // points
    // The printable size divided by the scale: 523 points at scale 0.5 hold 1046 view units.
    QSizeF page;          // view units
    QSizeF content;       // view units
    qint64 across, down;
};

class PrintGeometry : public ::testing::TestWithParam<GeometryCase>
{
};

TEST_P(PrintGeometry, PrintableSizePageSizeAndPageCounts)
{
    const GeometryCase &c = GetParam();
    PrintInfo info;
    info.portraitPaperSize = c.paper;
    info.orientation = c.orientation;
    info.topMargin = c.top;
    info.bottomMargin = c.bottom;
    info.leftMargin = c.left;
    info.rightMargin = c.right;
    info.scalingFactor = c.scale;
    EXPECT_DOUBLE_EQ(PrintOrganizer::printListSize(info).width(), c.printable.width());
    EXPECT_DOUBLE_EQ(PrintOrganizer::printListSize(info).height(), c.printable.height());
    EXPECT_DOUBLE_EQ(PrintOrganizer::printWidth(info), c.page.width());
    EXPECT_DOUBLE_EQ(PrintOrganizer::printHeight(info), c.page.height());
    const QRectF content(QPointF(), c.content);
    // The content is in view units, so a smaller scale means fewer pages for the same rectangle.
    EXPECT_EQ(PrintOrganizer::columnsFromRect(info, content, c.scale), c.across);
    EXPECT_EQ(PrintOrganizer::rowsFromRect(info, content, c.scale), c.down);
}

// The margins run top, bottom, left, right, so A4 leaves 595 - 72 = 523 by 842 - 108 = 734. Counts
// round up, but an exact fit adds no page: 1046 / 523 gives 2, while 524 / 523 also gives 2.
// LetterDoubleScale has 540 / 2 = 270 units a page, and 1000 / 270 = 3.7 becomes 4. Empty content
// still takes one page.
INSTANTIATE_TEST_SUITE_P(
    Table, PrintGeometry,
    ::testing::Values(
        GeometryCase{"A4ExactlyOnePage", kA4, 0, 54, 54, 36, 36, 1.0, {523, 734}, {523, 734}, {523, 734}, 1, 1},
        GeometryCase{"A4OnePointMore", kA4, 0, 54, 54, 36, 36, 1.0, {523, 734}, {523, 734}, {524, 735}, 2, 2},
        GeometryCase{"A4ExactlyTwoPages", kA4, 0, 54, 54, 36, 36, 1.0, {523, 734}, {523, 734}, {1046, 1468}, 2, 2},
        GeometryCase{"A4HalfScale", kA4, 0, 54, 54, 36, 36, 0.5, {523, 734}, {1046, 1468}, {1046, 1468}, 1, 1},
        GeometryCase{"A4Landscape", kA4, 1, 54, 54, 36, 36, 1.0, {770, 487}, {770, 487}, {771, 487}, 2, 1},
        GeometryCase{"LetterDoubleScale", kLetter, 0, 36, 36, 36, 36, 2.0, {540, 720}, {270, 360}, {1000, 360}, 4, 1},
        GeometryCase{"LetterNoMargins", kLetter, 0, 0, 0, 0, 0, 1.0, {612, 792}, {612, 792}, {1, 1}, 1, 1},
        GeometryCase{"EmptyContentIsOnePage", kA4, 0, 54, 54, 36, 36, 1.0, {523, 734}, {523, 734}, {0, 0}, 1, 1}),
    [](const ::testing::TestParamInfo<GeometryCase> &info) { return std::string(info.param.name); });

// One page is the answer whenever the division has no usable result: a zero, negative or NaN page,
// or a NaN, infinite or negative extent.
TEST(PrintGeometryCounts, ExtentsWithoutAFiniteCountGiveOnePage)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double most = std::numeric_limits<double>::max();
    struct
    {
        double extent;
        double page;
    } cases[] = {{100.0, 0.0}, {100.0, -5.0}, {nan, 500.0}, {inf, 500.0}, {100.0, nan}, {-most, 500.0}, {0.0, 0.0}};
    for (const auto &c : cases)
        EXPECT_EQ(PrintOrganizer::pagesPerExtent(c.extent, c.page), 1) << c.extent << " / " << c.page;
    // The widest finite extent still gives a finite count.
    const qint64 huge = PrintOrganizer::pagesPerExtent(most, 1.0);
    // The quotient here is about 1.8e308, far beyond what qint64 holds, so it has to be capped
    // before conversion. More than 1 shows that the one-page answer for unusable input was not
    // taken instead.
    EXPECT_GT(huge, 1);
    EXPECT_LE(huge, qint64(1.0e9));
}

// A stored scale or margins that leave no page are made usable when read; nothing divides by zero.
TEST(PrintInfoFromSettings, StoredValuesAreClampedOnReading)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Scales are held between 0.01 and 10, and NaN becomes 1. Margins are kept or replaced as a
    // set: 400 + 442 uses up A4's 842 and 300 + 295 its 595, so all four fall back to 54, 54, 36,
    // 36. One NaN or negative margin does the same, even though the 10 and 20 beside it are
    // usable.
    struct Case
    {
        double scale, top, bottom, left, right;
        double wantScale, wantTop, wantBottom, wantLeft, wantRight;
    } cases[] = {
        {12.0, 54, 54, 36, 36, 10.0, 54, 54, 36, 36},
        {0.001, 54, 54, 36, 36, 0.01, 54, 54, 36, 36},
        {0.0, 54, 54, 36, 36, 0.01, 54, 54, 36, 36},
        {-3.0, 54, 54, 36, 36, 0.01, 54, 54, 36, 36},
        {nan, 54, 54, 36, 36, 1.0, 54, 54, 36, 36},
        {1.0, 400, 442, 300, 295, 1.0, 54, 54, 36, 36},
        {1.0, nan, 10, -1, 20, 1.0, 54, 54, 36, 36},
        {0.5, 100, 100, 10, 20, 0.5, 100, 100, 10, 20},
    };
    for (const Case &c : cases) {
        PrintSettings settings;
        settings.setNsScalingFactor(c.scale);
        settings.setNsTopMargin(c.top);
        settings.setNsBottomMargin(c.bottom);
        settings.setNsLeftMargin(c.left);
        settings.setNsRightMargin(c.right);
        PrintInfo info;
        // Set before the settings are taken, so that the margins meet A4 and not the paper of the
        // machine's locale.
        info.portraitPaperSize = kA4;
        info.takeSettings(settings);
        EXPECT_DOUBLE_EQ(info.scalingFactor, c.wantScale) << c.scale;
        EXPECT_DOUBLE_EQ(info.topMargin, c.wantTop);
        EXPECT_DOUBLE_EQ(info.bottomMargin, c.wantBottom);
        EXPECT_DOUBLE_EQ(info.leftMargin, c.wantLeft);
        EXPECT_DOUBLE_EQ(info.rightMargin, c.wantRight);
        const QSizeF printable = PrintOrganizer::printListSize(info);
        // Holds for each row, whether its margins were kept or replaced.
        EXPECT_GE(printable.width(), PrintInfo::kMinimumPrintableExtent);
        EXPECT_GE(printable.height(), PrintInfo::kMinimumPrintableExtent);
    }
}

TEST(PrintInfoFromSettings, LandscapeSettingsTurnThePaper)
{
    PrintSettings settings;
    settings.setNsScalingFactor(1.0);
    settings.setNsOrientation(1);
    PrintInfo info;
    info.portraitPaperSize = kA4;
    info.takeSettings(settings);
    // Orientation 1 swaps the sides only in paperSize(); portraitPaperSize stays 595 by 842.
    EXPECT_EQ(info.paperSize(), QSizeF(842.0, 595.0));
    // And back from a printer's layout, the paper kept upright.
    PrintInfo back;
    back.takePaperAndOrientation(info.pageLayout());
    EXPECT_EQ(back.orientation, 1);
    // The half point of tolerance leaves room for rounding on the way through the page layout.
    EXPECT_NEAR(back.portraitPaperSize.width(), 595.0, 0.5);
    EXPECT_NEAR(back.portraitPaperSize.height(), 842.0, 0.5);
}

// Letter where the territory's offices use it, in metric territories too; A4 everywhere else, a
// locale without territory included.
TEST(PrintInfoPaper, TheDefaultPaperFollowsTheLocalesTerritory)
{
    const struct
    {
        const char *locale;
        QPageSize::PageSizeId paper;
    } cases[] = {
        {"en_US", QPageSize::Letter}, {"es_US", QPageSize::Letter}, {"en_CA", QPageSize::Letter},
        {"fr_CA", QPageSize::Letter}, {"es_MX", QPageSize::Letter}, {"es_CL", QPageSize::Letter},
        {"fil_PH", QPageSize::Letter}, {"en_GB", QPageSize::A4},    {"de_DE", QPageSize::A4},
        {"fr_FR", QPageSize::A4},     {"ja_JP", QPageSize::A4},     {"en_IN", QPageSize::A4},
        {"C", QPageSize::A4},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PrintInfo::defaultPaperId(QLocale(QString::fromLatin1(c.locale))), c.paper) << c.locale;
    // A set-up made without a paper starts on the default one.
    const QLocale before;
    // A new PrintInfo takes its paper from the default locale at that moment, so the locale is
    // changed before each one is made.
    QLocale::setDefault(QLocale(QStringLiteral("es_MX")));
    EXPECT_EQ(PrintInfo().portraitPaperSize, kLetter);
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    EXPECT_EQ(PrintInfo().portraitPaperSize, kA4);
    // The checks above are EXPECTs, which carry on after a failure, so this line is reached and
    // later tests get their locale back.
    QLocale::setDefault(before);
}

} // namespace
