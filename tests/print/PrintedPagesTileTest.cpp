// Printed pages laid side by side make the content once: each page shows the printable width of the
// content that follows the one before it, at any scale, so nothing repeats at the left of a page,
// and nothing is lost at its right.
#include "print/PrintAccessories.h"
#include "print/PrintView.h"

#include "PreviewFixture.h"
#include "PrintFixture.h"
#include "app/ShellFixture.h"
#include "table/OutlineViewHideableOutline.h"
#include "testsupport/ZoneAndLocale.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

using ContentButton = QRadioButton *(PrintContentAccessoryController::*)() const;

// The pages of a PDF as pictures at 72 dots per inch (a pixel a point), or empty when pdftoppm is missing.
QList<QImage> pagePictures(const QString &pdf)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        return {};
    const QFileInfo info(pdf);
    const QString prefix = info.dir().filePath(info.completeBaseName());
    QProcess process;
    process.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), pdf, prefix});
    process.waitForFinished(60000);
    QList<QImage> pages;
    const QStringList files =
        info.dir().entryList({info.completeBaseName() + QStringLiteral("-*.png")}, QDir::Files, QDir::Name);
    for (const QString &file : files)
        pages.append(QImage(info.dir().filePath(file)).convertToFormat(QImage::Format_RGB32));
    return pages;
}

bool inked(QRgb pixel)
{
    return qGray(pixel) < 200;
}

// Where two pictures of the same size differ plainly (anti-aliasing and hinting aside), and how many
// pixels either inks.
struct Difference
{
    qint64 differing = 0;
    qint64 inked = 0;
};

Difference compare(const QImage &a, const QImage &b)
{
    Difference difference;
    for (int y = 0; y < a.height(); ++y) {
        const auto *left = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *right = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (inked(left[x]) || inked(right[x]))
                ++difference.inked;
            if (std::abs(qGray(left[x]) - qGray(right[x])) > 96)
                ++difference.differing;
        }
    }
    return difference;
}

// How far right the picture holds anything but white paper, from its left edge.
int inkedWidth(const QImage &image)
{
    const auto inked = [](QRgb pixel) { return qGray(pixel) < 250; };
    int width = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = image.width() - 1; x >= width; --x) {
            if (inked(line[x])) {
                width = x + 1;
                break;
            }
        }
    }
    return width;
}

class PrintedPagesTileTest : public shelltest::ShellTest
{
protected:
    // The paper printed on last is remembered for the next print: the tests after these start on theirs.
    void SetUp() override
    {
        shelltest::ShellTest::SetUp();
        m_shared = PrintInfo::shared();
    }
    void TearDown() override
    {
        PrintInfo::shared() = m_shared;
        printtest::closeDialogs();
        flushDeletes();
        shelltest::ShellTest::TearDown();
    }
    // A window on a saved plan of a few tasks, its outline showing Title, ID, Duration, Effort, Start
    // and End Date, Total Task Cost, Resources and Predecessors: wider than an A4 page at 100 %.
    MainWindowController *openPlanWindow()
    {
        auto plan = printtest::makePlan(3);
        const QString package = path(QStringLiteral("Tiles.vpj"));
        EXPECT_TRUE(plan->saveToURL(package));
        MainWindowController *window = delegate->windowControllerForDocument(delegate->openDocument(package));
        if (!window)
            return nullptr;
        window->setViewMode(0);
        auto *outline = window->window()->findChild<OutlineViewHideableOutline *>();
        EXPECT_NE(outline, nullptr);
        if (outline) {
            for (const char *column :
                 {"uniqueID", "duration", "effort", "start", "end", "totalTaskCost", "assigned", "prerequisite"})
                outline->setColumnShown(QString::fromLatin1(column), true);
            for (const char *column : {"WBSNumber", "notes"})
                outline->setColumnShown(QString::fromLatin1(column), false);
        }
        return window;
    }
    // File > Print with the content and the scale (per cent) chosen in the dialog's Content pane, on
    // the paper given, printed to a PDF file as Print to File does.
    QString print(MainWindowController *window, ContentButton content, double percent, QPageSize::PageSizeId paper,
                  QPageLayout::Orientation orientation, const QString &name)
    {
        window->printAction()->trigger();
        auto *dialog = window->window()->findChild<QPrintDialog *>();
        EXPECT_NE(dialog, nullptr);
        auto *pane = dialog ? dialog->findChild<PrintContentAccessoryController *>() : nullptr;
        EXPECT_NE(pane, nullptr);
        if (!pane)
            return {};
        (pane->*content)()->click();
        pane->scaleField()->setValue(percent);
        QCoreApplication::processEvents();
        dialog->printer()->setPageSize(QPageSize(paper));
        dialog->printer()->setPageOrientation(orientation);
        const QString file = path(name);
        EXPECT_TRUE(printtest::printToFile(dialog, file));
        flushDeletes();
        return file;
    }
    // Prints at the scale on A4 and, for comparison, on one sheet of A0 lying wide, which holds the
    // whole of it; the A4 pages laid side by side show the same as the A0 sheet.
    void expectPagesTile(MainWindowController *window, ContentButton content, double percent, const QString &name)
    {
        const QString a4 = print(window, content, percent, QPageSize::A4, QPageLayout::Portrait,
                                 name + QStringLiteral("-a4.pdf"));
        const QString a0 = print(window, content, percent, QPageSize::A0, QPageLayout::Landscape,
                                 name + QStringLiteral("-a0.pdf"));
        const QList<QImage> pages = pagePictures(a4);
        const QList<QImage> sheet = pagePictures(a0);
        if (pages.isEmpty() || sheet.isEmpty())
            GTEST_SKIP() << "pdftoppm is not installed";
        ASSERT_EQ(sheet.size(), 1) << "the A0 sheet holds it all";
        // One row of pages: the content is less tall than a page.
        const int across = int(pages.size());
        // The default margins: 36 points left and right, 54 top and bottom.
        const QRect printable(36, 54, 595 - 72, 842 - 108);
        const QImage whole = sheet.first().copy(36, 54, across * printable.width(), printable.height());
        // As many pages as the content's width needs: none holds only what rounding left over.
        const int width = inkedWidth(whole);
        EXPECT_EQ(across, (width + printable.width() - 1) / printable.width()) << "content " << width << " points wide";
        QImage laid(whole.size(), QImage::Format_RGB32);
        laid.fill(Qt::white);
        {
            QPainter painter(&laid);
            for (int page = 0; page < pages.size(); ++page)
                painter.drawImage(page * printable.width(), 0, pages[page].copy(printable));
        }
        // A page that starts where the one before it did not end shifts all that follows.
        const Difference difference = compare(laid, whole);
        ASSERT_GT(difference.inked, 2000);
        EXPECT_LT(difference.differing, difference.inked / 10)
            << difference.differing << " of " << difference.inked << " inked pixels differ";
    }

private:
    PrintInfo m_shared;
};

// Outline alone and beside the chart, at 100 % and 250 %: the pages tile the printed content.
TEST_F(PrintedPagesTileTest, PagesSideBySideShowTheContentOnce)
{
    const struct
    {
        const char *name;
        ContentButton content;
        double percent;
    } cases[] = {
        {"outline-100", &PrintContentAccessoryController::radioButtonOutline, 100.0},
        {"outline-250", &PrintContentAccessoryController::radioButtonOutline, 250.0},
        {"both-100", &PrintContentAccessoryController::radioButtonGanttOutline, 100.0},
        {"both-250", &PrintContentAccessoryController::radioButtonGanttOutline, 250.0},
    };
    MainWindowController *window = openPlanWindow();
    ASSERT_NE(window, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        expectPagesTile(window, c.content, c.percent, QString::fromLatin1(c.name));
    }
}

// The same in a half-hour zone with a decimal comma, whose dates and numbers are of other widths.
TEST_F(PrintedPagesTileTest, PagesTileInKolkataInGerman)
{
    const testsupport::ZoneAndLocale zone("Asia/Kolkata", QLocale(QStringLiteral("de_DE")));
    MainWindowController *window = openPlanWindow();
    ASSERT_NE(window, nullptr);
    expectPagesTile(window, &PrintContentAccessoryController::radioButtonOutline, 250.0, QStringLiteral("kolkata"));
}

} // namespace
