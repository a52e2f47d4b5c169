// Printed pages laid side by side make the content once: each page shows the printable width of the
// content that follows the one before it, at any scale, so nothing repeats at the left of a page,
// and nothing is lost at its right.
#include "print/DocumentPrinting.h"
#include "print/PrintAccessories.h"
#include "print/PrintScaleAccessory.h"
#include "print/PrintView.h"

#include "PreviewFixture.h"
#include "OutlineWindowFixture.h"
#include "PrintFixture.h"
#include "app/ShellFixture.h"
#include "chart/axis/Period.h"
#include "chart/pane/GanttView.h"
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
#include <QRegularExpression>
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

// How far right and down the picture holds anything but white paper, from its top left corner.
QSize inkedSize(const QImage &image)
{
    const auto inked = [](QRgb pixel) { return qGray(pixel) < 250; };
    QSize size;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = image.width() - 1; x >= 0; --x) {
            if (inked(line[x])) {
                size = QSize(std::max(size.width(), x + 1), y + 1);
                break;
            }
        }
    }
    return size;
}

// The text pdftotext reads from a PDF, or empty when the tool is missing.
QString pdfText(const QString &path)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        return {};
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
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
    MainWindowController *openPlanWindow(qint64 viewMode = 0)
    {
        return printtest::openWithOutlineColumns(
            *delegate, printtest::makePlan(3), path(QStringLiteral("Tiles.vpj")),
            {"uniqueID", "duration", "effort", "start", "end", "totalTaskCost", "assigned", "prerequisite"},
            {"WBSNumber", "notes"}, viewMode);
    }
    // File > Print with the content and the scale (per cent) chosen in the dialog's Content pane, on
    // the paper given, printed to a PDF file as Print to File does.
    // `laidOut`, when given, sees the pages' view as the dialog holds it, before they print.
    QString print(MainWindowController *window, ContentButton content, double percent, QPageSize::PageSizeId paper,
                  QPageLayout::Orientation orientation, const QString &name, int *offered = nullptr,
                  const std::function<void(PrintView &)> &laidOut = {})
    {
        // The dialog opens on the paper printed on last, turned as the document was printed last: this
        // paper, turned this way, so that it counts the pages as they print.
        PrintInfo::shared().portraitPaperSize = QPageSize(paper).size(QPageSize::Point);
        printtest::printSettings(window->document())->setNsOrientation(orientation == QPageLayout::Landscape ? 1 : 0);
        window->printAction()->trigger();
        auto *dialog = window->window()->findChild<QPrintDialog *>();
        EXPECT_NE(dialog, nullptr);
        auto *pane = dialog ? dialog->findChild<PrintScaleAccessory *>() : nullptr;
        EXPECT_NE(pane, nullptr);
        if (!pane)
            return {};
        // The network diagram's dialog has no choice of content.
        if (auto *choice = qobject_cast<PrintContentAccessoryController *>(pane); choice && content)
            (choice->*content)()->click();
        pane->scaleField()->setValue(percent);
        QCoreApplication::processEvents();
        if (offered)
            *offered = dialog->maxPage();
        if (laidOut) {
            auto *job = dialog->findChild<PrintJob *>();
            EXPECT_NE(job, nullptr);
            if (job)
                laidOut(*job->view());
        }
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
        int offered = 0;
        const QString a4 = print(window, content, percent, QPageSize::A4, QPageLayout::Portrait,
                                 name + QStringLiteral("-a4.pdf"), &offered);
        const QString a0 = print(window, content, percent, QPageSize::A0, QPageLayout::Landscape,
                                 name + QStringLiteral("-a0.pdf"));
        const QList<QImage> pages = pagePictures(a4);
        const QList<QImage> sheet = pagePictures(a0);
        if (pages.isEmpty() || sheet.isEmpty())
            GTEST_SKIP() << "pdftoppm is not installed";
        ASSERT_EQ(sheet.size(), 1) << "the A0 sheet holds it all";
        // The print dialog offered the pages printed.
        EXPECT_EQ(pages.size(), offered);
        // The default margins: 36 points left and right, 54 top and bottom.
        const QRect printable(36, 54, 595 - 72, 842 - 108);
        const QImage whole = sheet.first().copy(QRect(QPoint(36, 54), sheet.first().size() - QSize(72, 108)));
        // As many rows of pages as the content's height needs (a chart's rows run on to the right edge
        // of its last pages, so only the height tells).
        const QSize content = inkedSize(whole);
        const int down = std::max(1, (content.height() + printable.height() - 1) / printable.height());
        ASSERT_EQ(pages.size() % down, 0) << pages.size() << " pages in " << down << " rows";
        const int across = int(pages.size()) / down;
        // Each page shows the part of the sheet that follows the one before: a page that starts where
        // the one before it did not end, or draws its part at another size, differs from it. Pages run
        // row by row.
        for (int page = 0; page < pages.size(); ++page) {
            SCOPED_TRACE("page " + std::to_string(page + 1));
            const QImage part = whole.copy((page % across) * printable.width(), (page / across) * printable.height(),
                                           printable.width(), printable.height());
            const Difference difference = compare(pages[page].copy(printable), part);
            // No page holds only what rounding left over.
            ASSERT_GT(difference.inked, 20);
            // A letter that the page edge cuts is drawn as its shape, which rasterises a little
            // differently from the letter itself: some pixels at a page's edges differ.
            EXPECT_LT(difference.differing, difference.inked / 10 + 100)
                << difference.differing << " of " << difference.inked << " inked pixels differ";
        }
    }
    // Each caption of the outline is found once, as its letters, in the A4 pages printed last: a
    // caption a page edge cuts is written on the page that shows its middle.
    void expectCaptionsOnce(const QString &name)
    {
        const QString text = pdfText(path(name + QStringLiteral("-a4.pdf")));
        if (text.isEmpty())
            GTEST_SKIP() << "pdftotext is not installed";
        for (const char *caption : {"Title", "ID", "Duration", "Effort", "Start Date", "End Date", "Total Task Cost",
                                    "Resources", "Predecessors"}) {
            const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QString::fromLatin1(caption)));
            EXPECT_EQ(text.count(word), 1) << caption << "\n" << text.toStdString();
        }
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
        // At 100 % half of any caption is narrower than a side margin, so the page that holds its
        // middle holds all of its letters on the sheet. (At 250 % a wide caption cut near its middle
        // reaches beyond the sheet on both pages.)
        if (c.percent == 100.0)
            expectCaptionsOnce(QString::fromLatin1(c.name));
    }
}

// The chart prints from its first drawing on, here a group's mark a little left of the group's first
// day, alone or beside the outline. At that edge the time scale shows whole captions or none: no tail
// of the caption of the period before (drawn as letters' shapes, which no search finds), while the
// captions after it print whole.
TEST_F(PrintedPagesTileTest, TheChartsLeftEdgeCutsNoCaptionOfTheTimeScale)
{
    const testsupport::ZoneAndLocale czech("Europe/Prague", QLocale(QStringLiteral("cs_CZ")));
    std::unique_ptr<VLDocument> plan = printtest::makePlan(3);
    QSet<qint64> tasks;
    for (const auto &[id, task] : plan->project()->allTasks())
        tasks.insert(id);
    plan->project()->groupTasks(tasks);
    MainWindowController *window =
        printtest::openWithOutlineColumns(*delegate, std::move(plan), path(QStringLiteral("Edge.vpj")), {"uniqueID"});
    ASSERT_NE(window, nullptr);
    const struct
    {
        const char *name;
        ContentButton content;
    } cases[] = {
        {"edge-both", &PrintContentAccessoryController::radioButtonGanttOutline},
        {"edge-chart", &PrintContentAccessoryController::radioButtonGantt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // On the first page at 100 %, a point a pixel: where the captions that the chart's left edge
        // cuts would show their part right of it, and the captions wholly on the page after them.
        QList<QRect> tails;
        QStringList cut;
        QStringList whole;
        const QString file = print(
            window, c.content, 100.0, QPageSize::A4, QPageLayout::Portrait, QString::fromLatin1(c.name) + QStringLiteral(".pdf"),
            nullptr, [&](PrintView &view) {
                const double left = view.chartLeft();
                const double onPage = 36.0 + view.outlineWidth();
                for (QGraphicsItem *item : view.ganttView()->timeHeaderView()->items()) {
                    auto *caption = dynamic_cast<PeriodCaptionItem *>(item);
                    if (!caption || !caption->isVisible() || caption->textRect().isEmpty())
                        continue;
                    const QRectF text = caption->sceneTransform().mapRect(caption->textRect());
                    if (text.left() >= left && onPage + text.right() - left <= 595.0 - 36.0) {
                        whole.append(caption->text());
                        continue;
                    }
                    if (text.left() >= left || text.right() < left + 4.0)
                        continue;
                    cut.append(caption->text());
                    // The edge's own line and a period's end aside.
                    tails.append(
                        QRectF(onPage + 1.0, 54.0 + text.top() + 2.0, text.right() - left - 3.0, text.height() - 4.0)
                            .toAlignedRect());
                }
            });
        ASSERT_FALSE(cut.isEmpty()) << "the group's mark lies left of its period's start";
        ASSERT_FALSE(whole.isEmpty());
        const QList<QImage> pages = pagePictures(file);
        if (pages.isEmpty())
            GTEST_SKIP() << "pdftoppm is not installed";
        for (qsizetype i = 0; i < tails.size(); ++i) {
            qint64 ink = 0;
            for (int y = tails[i].top(); y <= tails[i].bottom(); ++y) {
                for (int x = tails[i].left(); x <= tails[i].right(); ++x)
                    ink += qGray(pages.first().pixel(x, y)) < 160 ? 1 : 0;
            }
            EXPECT_EQ(ink, 0) << "a tail of \"" << cut[i].toStdString() << "\" shows at the chart's left edge";
        }
        const QString text = pdfText(file);
        for (const QString &caption : std::as_const(whole))
            EXPECT_TRUE(text.contains(caption)) << caption.toStdString() << "\n" << text.toStdString();
    }
}

// The network diagram's pages tile it the same way.
TEST_F(PrintedPagesTileTest, DiagramPagesSideBySideShowTheDiagramOnce)
{
    MainWindowController *window = openPlanWindow(1);
    ASSERT_NE(window, nullptr);
    for (double percent : {100.0, 250.0}) {
        SCOPED_TRACE(percent);
        expectPagesTile(window, nullptr, percent, QStringLiteral("diagram-%1").arg(percent));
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
