// The document's shared data follows its settings, formats dates and has its images.
#include "model/DataContainer.h"

#include "document/VLDocument.h"
#include "model/ProjectSettings.h"
#include "platform/DateLib.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Dates in a fixed locale and zone, whatever the machine's; the start-up ones come back after.
class SharedDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The zone and locale in force are read before setup replaces them. In the other order
        // TearDown would restore Berlin and German instead, and tests that follow in the same
        // process would run with them.
        m_zone = DateLib::timeZone();
        m_locale = DateLib::locale();
        DateLib::setup(QTimeZone("Europe/Berlin"), QLocale(QLocale::German, QLocale::Germany));
    }
    void TearDown() override { DateLib::setup(m_zone, m_locale); }

    VLDocument document;
    // Members are built in declaration order, so document must stay above this pointer, whose
    // initializer calls into it. Both exist before SetUp runs, so the expected texts need
    // formatters that do not freeze the start-up zone at construction.
    DataContainer *shared = document.dataContainer();

private:
    QTimeZone m_zone;
    QLocale m_locale;
};

} // namespace

TEST_F(SharedDataTest, FormattersFormatDatesInTheirStyles)
{
    // The 15 extra seconds tell the medium time from the short one: only the medium style prints
    // 09:30:15.
    const Date date = testsupport::localDate(2026, 1, 5, 9, 30).addingTimeInterval(15);
    struct Case
    {
        const char *what;
        DocumentDateFormatter *formatter;
        const char *text;
    };
    // In the accessor names the first style is the time's and the second the date's: ShortNoStyle
    // gives 09:30, NoStyleShortStyle gives 05.01.26.
    const Case cases[] = {
        {"short date, short time", shared->dateFormatterShortShortStyle(), "05.01.26 09:30"},
        {"short date, medium time", shared->dateFormatterMediumShortStyle(), "05.01.26 09:30:15"},
        {"time alone", shared->dateFormatterShortNoStyle(), "09:30"},
        {"date alone", shared->dateFormatterNoStyleShortStyle(), "05.01.26"},
        {"neither", shared->dateFormatter(), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.formatter->stringFromDate(date), QString::fromUtf8(c.text));
    }
    // The plain formatter is for the fixed patterns callers give it.
    shared->dateFormatter()->setFormat(QStringLiteral("yyyy-MM-dd"));
    // The pattern was set through one call and is read through another, so dateFormatter() must
    // hand out the same object both times.
    EXPECT_EQ(shared->dateFormatter()->stringFromDate(date), QStringLiteral("2026-01-05"));
}

TEST_F(SharedDataTest, ProjectDatesAndArrowsFollowTheSettings)
{
    ProjectSettings *settings = document.projectSettings();
    ASSERT_NE(settings, nullptr);
    const Date date = testsupport::localDate(2026, 1, 5, 14, 0);
    settings->setTimeOfDay(true);
    // This compares pointers: the project formatter has to be the shared object itself, not
    // another one of equal style.
    EXPECT_EQ(shared->projectDateFormatter(), shared->dateFormatterMediumShortStyle());
    EXPECT_EQ(shared->projectDateFormatter()->stringFromDate(date), QStringLiteral("05.01.26 14:00:00"));
    settings->setTimeOfDay(false);
    EXPECT_EQ(shared->projectDateFormatter(), shared->dateFormatterNoStyleShortStyle());
    EXPECT_EQ(shared->projectDateFormatter()->stringFromDate(date), QStringLiteral("05.01.26"));

    struct Case
    {
        quint64 theme;
        bool arrows;
    };
    for (const Case &c : {Case{0, true}, Case{1, true}, Case{2, false}, Case{3, false}}) {
        SCOPED_TRACE(c.theme);
        // Despite its name this call sets the theme. The arrows are fetched anew after it, since
        // themes 2 and 3 must yield null images.
        settings->colorTheme(c.theme);
        EXPECT_EQ(!shared->arrowToLeftImage().isNull(), c.arrows);
        EXPECT_EQ(!shared->arrowToRightImage().isNull(), c.arrows);
    }
}

TEST_F(SharedDataTest, EveryNamedImageLoads)
{
    // The rows below copy the images at once, so a theme that has arrows must be set first.
    document.projectSettings()->colorTheme(1);
    const std::pair<const char *, QImage> images[] = {
        {"stop.jpeg", shared->conflictImageForImageViewBeforeTask},
        {"icon_diagram_note", shared->noteImageForImageViewBeforeTask},
        {"Group_unfolded", shared->unCollapseArrowForGroupImage},
        {"Group_folded", shared->collapseArrowForGroupImage},
        {"icon_diagram_progress", shared->fiddlestickImage},
        {"image_item_empty", shared->directoryControllerDefaultCellImage},
        {"icon_diagram_previous", shared->arrowToLeftImage()},
        {"icon_diagram_next", shared->arrowToRightImage()},
    };
    for (const auto &[name, image] : images) {
        SCOPED_TRACE(name);
        // Two null images compare equal, so without this check a missing resource would pass the
        // comparison below.
        EXPECT_FALSE(image.isNull());
        EXPECT_EQ(image, QImage(QStringLiteral(":/images/%1").arg(QLatin1String(name))));
    }
    // The two group marks differ, as do the two arrows.
    EXPECT_NE(shared->unCollapseArrowForGroupImage, shared->collapseArrowForGroupImage);
    EXPECT_NE(shared->arrowToLeftImage(), shared->arrowToRightImage());
}
