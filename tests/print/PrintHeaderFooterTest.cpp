/*
 * Checks what the header and footer print and where each text lands. The fixture builds a small
 * plan, fixes the clock and fills a PrintPageContext, from which PrintOrganizer turns tags into
 * text and lays out a band's zones, indexed 0 for left to 2 for right. The first tests look at the
 * text alone, the later ones at boxes in view units. Clock, time zone and locale are shared by the
 * whole process, so a test that changes them must restore them.
 */
#include "print/PrintOrganizer.h"

#include "PrintFixture.h"
#include "platform/DateLib.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using printtest::localDate;

// Each test gets its own plan, an A4 upright PrintInfo and a context for page 4 of 6. The two
// numbers differ so that a mix-up of page number and page count shows.
class PrintHeaderFooter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fixed clock makes the print time predictable; without it the minute could change
        // between the expected text and the printed one.
        setDateClockForTesting(localDate(2026, 3, 13, 11, 30));
        document = printtest::makePlan(3, QStringLiteral("Harbour crane"));
        info.portraitPaperSize = QSizeF(595.0, 842.0);
        context.document = document.get();
        context.pageNumber = 4;
        context.pageCount = 6;
    }
    // The clock setting outlives the fixture, so it is cleared for the tests that follow.
    void TearDown() override { setDateClockForTesting(std::nullopt); }

    // Refers to the settings inside the fixture's document, so a change made through it is seen by
    // the next layout.
    PrintSettingsHeader &header() { return *printtest::printSettings(document.get())->header(); }
    PrintSettingsHeader &footer() { return *printtest::printSettings(document.get())->footer(); }

    // Owns the plan; context.document is only a plain pointer to it.
    std::unique_ptr<VLDocument> document;
    PrintInfo info;
    PrintPageContext context;
};

// Builds the expected time with DateLib's own zone and locale, so the comparison holds on a
// machine with other regional settings.
QString shortTime(const QDateTime &moment)
{
    return DateLib::locale().toString(moment.toTimeZone(DateLib::timeZone()), QLocale::ShortFormat);
}

TEST_F(PrintHeaderFooter, EachTagPrintsItsText)
{
    const QString printTime = shortTime(localDate(2026, 3, 13, 11, 30).toQDateTime());
    struct
    {
        // The items stored for one zone, in order.
        QList<PrintHeaderItem> zone;
        QString text;
    } cases[] = {
        {{PrintSettingsHeader::tagItem(PrintSettingsHeader::kProjectTitleIdentifier)}, QStringLiteral("Harbour crane")},
        {{PrintSettingsHeader::tagItem(PrintSettingsHeader::kPageNumberIdentifier)}, QStringLiteral("4")},
        {{PrintSettingsHeader::tagItem(PrintSettingsHeader::kPageCountIdentifier)}, QStringLiteral("6")},
        {{PrintSettingsHeader::tagItem(PrintSettingsHeader::kPrintTimeIdentifier)}, printTime},
        // A document never saved: no path, and the print time for the last edit.
        {{PrintSettingsHeader::tagItem(PrintSettingsHeader::kPathFileIdentifier)}, QString()},
        {{PrintSettingsHeader::tagItem(PrintSettingsHeader::kLastEditTimeIdentifier)}, printTime},
        {{PrintSettingsHeader::tagItem(PrintSettingsHeader::kNoneIdentifier)}, QString()},
        {{PrintSettingsHeader::tagItem(QStringLiteral("Unknown"))}, QString()},
        {{}, QString()},
        // Only the first item counts, and only a tag item prints.
        {{PrintHeaderItem{{QStringLiteral("type"), QStringLiteral("text")},
                          {QStringLiteral("contents"), PrintSettingsHeader::kPageNumberIdentifier}},
          PrintSettingsHeader::tagItem(PrintSettingsHeader::kPageCountIdentifier)},
         QString()},
    };
    // Unknown tags, the none tag and an empty zone give an empty text, not an error. In the last
    // case the first item is of type text, so nothing prints, although the page count behind it
    // would give 6.
    for (const auto &c : cases)
        EXPECT_EQ(PrintOrganizer::attributeFromArray(context, c.zone), c.text) << c.text.toStdString();
}

TEST_F(PrintHeaderFooter, PathAndLastEditTimeComeFromTheMainDocumentsFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Plan.vpj"));
    const QDateTime modified = localDate(2025, 11, 2, 9, 15).toQDateTime();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Setting the time needs an open file. It is reopened for reading only, so that no pending
    // write can stamp the current time over 2 November 2025.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    file.close();
    auto onScreen = printtest::makePlan(1);
    onScreen->setFileURL(path);
    // The path and edit time must come from this document; context.document is still the fixture's
    // unsaved plan, which has neither.
    context.mainDocument = onScreen.get();
    EXPECT_EQ(PrintOrganizer::pathFileAttributeStringWithDocument(context), path);
    EXPECT_EQ(PrintOrganizer::lastEditTimeAttributeStringWithDocument(context), shortTime(modified));
}

TEST_F(PrintHeaderFooter, PrintTimeFollowsTheZoneAndLocale)
{
    // 02:30 UTC, whatever zone the tests run in: 11:30 in Tokyo, written the German way.
    setDateClockForTesting(Date::fromQDateTime(QDateTime(QDate(2026, 3, 13), QTime(2, 30), QTimeZone::utc())));
    // This changes the zone and locale that shortTime also reads, so the text is fetched first and
    // the set-up ended straight after, ahead of the check.
    DateLib::setup(QTimeZone("Asia/Tokyo"), QLocale(QStringLiteral("de_DE")));
    const QString text = PrintOrganizer::printTimeAttributeString(context);
    DateLib::setupCurrent();
    EXPECT_TRUE(text.contains(QStringLiteral("13.03.")) && text.contains(QStringLiteral("11:30"))) << text.toStdString();
}

// Default zones on an A4 sheet at 100 %: the title starts at the left margin, the last edit time and
// the page number end at the right one; the texts hang 2 points inside the sheet's top or bottom.
TEST_F(PrintHeaderFooter, DefaultZonesSitAtTheMarginsAndTheSheetsEdges)
{
    const auto top = PrintOrganizer::layoutHeader(info, context, PrintHeaderType::header, 8.0, 2.0);
    ASSERT_TRUE(top[0].drawn);
    EXPECT_FALSE(top[1].drawn);
    ASSERT_TRUE(top[2].drawn);
    EXPECT_DOUBLE_EQ(top[0].box.left(), 36.0);
    EXPECT_NEAR(top[2].box.right(), 559.0, 1e-9);
    EXPECT_DOUBLE_EQ(top[0].box.top(), 2.0);
    EXPECT_DOUBLE_EQ(top[2].box.top(), 2.0);
    // Each side zone gets half the printable width less 3 points: (595 - 72) / 2 - 3 = 258.5. The
    // right edge checked above is 595 - 36 = 559.
    EXPECT_LE(top[0].box.width(), 258.5);

    const auto bottom = PrintOrganizer::layoutHeader(info, context, PrintHeaderType::footer, 8.0, 2.0);
    EXPECT_FALSE(bottom[0].drawn);
    ASSERT_TRUE(bottom[2].drawn);
    EXPECT_EQ(bottom[2].text, QStringLiteral("4"));
    EXPECT_NEAR(bottom[2].box.right(), 559.0, 1e-9);
    // The footer hangs from the lower edge: 842 - 2 = 840.
    EXPECT_NEAR(bottom[2].box.bottom(), 840.0, 1e-9);
}

TEST_F(PrintHeaderFooter, HalfScaleDoublesPositionsAndFont)
{
    info.scalingFactor = 0.5;
    const auto top = PrintOrganizer::layoutHeader(info, context, PrintHeaderType::header, 8.0, 2.0);
    EXPECT_DOUBLE_EQ(top[0].box.left(), 72.0);
    EXPECT_DOUBLE_EQ(top[0].box.top(), 4.0);
    EXPECT_NEAR(top[2].box.right(), 1118.0, 1e-9);
    EXPECT_DOUBLE_EQ(PrintOrganizer::headerFont(0.5).pointSizeF(), 24.0);
}

TEST_F(PrintHeaderFooter, ALongTitleBorrowsTheRightZonesSpareWidth)
{
    // The right zone now holds just "6" in place of the edit time, which leaves width to spare.
    header().setRights({PrintSettingsHeader::tagItem(PrintSettingsHeader::kPageCountIdentifier)});
    document->project()->setTitle(QStringLiteral("Refurbishment of the north harbour crane and its rails"));
    const auto top = PrintOrganizer::layoutHeader(info, context, PrintHeaderType::header, 8.0, 2.0);
    const double zoneWidth = (595.0 - 72.0) / 2.0 - 3.0;
    ASSERT_TRUE(top[0].drawn);
    // The title may grow past its 258.5 share, while the right text keeps its place at the margin.
    EXPECT_GT(top[0].box.width(), zoneWidth);
    EXPECT_NEAR(top[2].box.right(), 559.0, 1e-9);
}

TEST_F(PrintHeaderFooter, ATextTallerThanTheBandIsLeftOut)
{
    // With the 2 point inset, a 10 point margin leaves 8 points at most, too low for a line of
    // header text. Such a text is dropped whole, not clipped or moved into the page.
    info.topMargin = 10.0;
    const auto top = PrintOrganizer::layoutHeader(info, context, PrintHeaderType::header, 8.0, 2.0);
    EXPECT_FALSE(top[0].drawn);
    EXPECT_FALSE(top[2].drawn);
}

TEST_F(PrintHeaderFooter, NoZonesDrawNothing)
{
    // The page number on the right is what the default footer draws, so emptying that zone must
    // leave all of them undrawn.
    footer().setRights({});
    const auto bottom = PrintOrganizer::layoutHeader(info, context, PrintHeaderType::footer, 8.0, 2.0);
    for (const PrintHeaderZone &zone : bottom)
        EXPECT_FALSE(zone.drawn);
}

} // namespace
