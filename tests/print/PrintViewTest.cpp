#include "print/DocumentPrinting.h"
#include "print/PageOutput.h"
#include "print/PrintDialogs.h"
#include "print/PrintAccessories.h"
#include "print/PrintView.h"

#include "PrintFixture.h"
#include "chart/connectors/ArrowView.h"
#include "chart/bars/ChartBarFrames.h"
#include "chart/connectors/ConnectionOrganizer.h"
#include "chart/rows/GanttGridView.h"
#include "chart/pane/GanttView.h"
#include "chart/bars/PGRow.h"
#include "chart/rows/RowOrganizer.h"
#include "document/ProjectSerializingFactory.h"
#include "chart/axis/Period.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QProcess>

#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTimer>
#include <QPrinter>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <malloc.h>
#include <cmath>
#include <limits>

namespace {

using printtest::makePlan;

class PrintViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setDateClockForTesting(printtest::localDate(2026, 3, 13, 11, 30));
        paper.portraitPaperSize = QSizeF(595.0, 842.0);
    }
    void TearDown() override
    {
        view.reset();
        copy.reset();
        document.reset();
        setDateClockForTesting(std::nullopt);
    }
    PrintView *makeView(int tasks, quint64 type)
    {
        document = makePlan(tasks);
        copy = std::make_unique<PrintJob>(document.get(), type);
        return copy->view();
    }
    PrintInfo paper;
    std::unique_ptr<VLDocument> document;
    std::unique_ptr<PrintJob> copy;
    std::unique_ptr<PrintView> view;
};

// The chart's printed part starts at its first drawn bar or label; the combined print sets the chart
// right after the outline; the outline alone is its header and rows.
TEST_F(PrintViewTest, EachContentTypeFramesItsContent)
{
    PrintView *printView = makeView(40, PrintView::kChart);
    const QRectF chart = printView->printFrame();
    EXPECT_GT(chart.left(), 0.0);
    EXPECT_GT(chart.width(), 0.0);
    EXPECT_DOUBLE_EQ(chart.height(), 40 * 30.0 + 40.0);

    printView->setPrintContentType(PrintView::kChartAndOutline);
    const double outline = printView->outlineWidth();
    EXPECT_GT(outline, 0.0);
    EXPECT_EQ(printView->printFrame(), QRectF(0.0, 0.0, outline + chart.width(), chart.height()));

    printView->setPrintContentType(PrintView::kOutline);
    EXPECT_EQ(printView->printFrame(), QRectF(0.0, 0.0, outline, 34.0 + 40 * 30.0));
    EXPECT_FALSE(printView->hostsChart());

    // The view's frame is at least twice a printable page.
    EXPECT_GE(printView->frame().width(), 2.0 * 523.0);
    EXPECT_GE(printView->frame().height(), 2.0 * 734.0);
}

TEST_F(PrintViewTest, PagesRunRowByRowAndTheLastOnesAreCut)
{
    PrintView *printView = makeView(120, PrintView::kChart);
    printView->printInfo().scalingFactor = 1.0;
    const qint64 count = printView->knowsPageRange();
    const qint64 across = printView->columns();
    ASSERT_GE(across, 2);
    ASSERT_GE(printView->rows(), 2);
    EXPECT_EQ(count, across * printView->rows());
    const QRectF frame = printView->printFrame();
    const QRectF first = printView->rectForPage(1);
    EXPECT_EQ(first.topLeft(), frame.topLeft());
    EXPECT_DOUBLE_EQ(first.width(), 523.0);
    const QRectF secondRow = printView->rectForPage(across + 1);
    EXPECT_DOUBLE_EQ(secondRow.left(), frame.left());
    EXPECT_DOUBLE_EQ(secondRow.top(), frame.top() + 734.0);
    const QRectF second = printView->rectForPage(2);
    EXPECT_DOUBLE_EQ(second.left(), frame.left() + 523.0);
}

// A plan printed to a PDF printer: as many pages as computed, the header's title on them.
TEST_F(PrintViewTest, ThreeHundredTasksPrintToAPdfPrinter)
{
    PrintView *printView = makeView(300, PrintView::kChartAndOutline);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageLayout(printView->printInfo().pageLayout());
    ASSERT_TRUE(copy->printTo(printer));
    const qint64 expected = printView->columns() * printView->rows();
    EXPECT_GT(expected, 1);
    const int pages = printtest::pdfPages(path);
    if (pages < 0)
        GTEST_SKIP() << "pdfinfo is not installed (scripts/setup.sh installs poppler-utils)";
    EXPECT_EQ(pages, expected);
    const QString text = printtest::pdfText(path);
    EXPECT_EQ(text.count(QStringLiteral("Print plan")), expected);
    EXPECT_TRUE(text.contains(QStringLiteral("Task 1")));
    EXPECT_TRUE(text.contains(QStringLiteral("Task 300")));
    // The footer's page numbers.
    EXPECT_TRUE(text.contains(QString::number(expected)));
}

// The baseline shown under the bars in the window is under them on paper too.
TEST_F(PrintViewTest, TheCopyKeepsTheBaselineShown)
{
    document = makePlan(30);
    Project *project = document->project();
    std::shared_ptr<ProjectSerializingFactory> record = ProjectSerializingFactory::initWithProject(*project, document.get());
    std::unique_ptr<Project> base(record->deserializedProject());
    ASSERT_TRUE(base && base.get() != project);
    base->setTitle(QStringLiteral("Before"));
    project->setBase(std::move(base));
    // The plan moves on after the baseline was taken.
    const qint64 moved = project->projectTasks().first()->uniqueID();
    const OptionalDate baseStart = project->base()->taskFromID(moved)->startDate();
    project->taskFromID(moved)->setStartDateValue(baseStart->addingTimeInterval(3.0 * 86400.0));

    copy = std::make_unique<PrintJob>(document.get(), PrintView::kChart);
    const Project *printed = copy->copy()->project();
    ASSERT_NE(printed, nullptr);
    ASSERT_NE(printed->base(), nullptr);
    EXPECT_EQ(printed->base()->title(), QStringLiteral("Before"));
    EXPECT_EQ(printed->base()->allTasks().size(), project->base()->allTasks().size());
    ASSERT_NE(printed->base()->taskFromID(moved), nullptr);
    EXPECT_EQ(printed->base()->taskFromID(moved)->startDate(), baseStart);
    EXPECT_NE(printed->taskFromID(moved)->startDate(), baseStart);
    // The copy's chart draws the baseline bar of every row.
    auto *rows = dynamic_cast<RowOrganizer *>(copy->copy()->rowOrganizer());
    ASSERT_NE(rows, nullptr);
    for (const auto &[id, task] : printed->allTasks()) {
        const PGRow *row = rows->rowForTaskID(id);
        ASSERT_NE(row, nullptr) << id;
        EXPECT_NE(row->baseView(), nullptr) << id;
    }
}

TEST_F(PrintViewTest, AnEmptyPlanPrintsOnePageWithItsHeaderAndFooter)
{
    for (quint64 type : {PrintView::kChart, PrintView::kOutline, PrintView::kChartAndOutline}) {
        PrintView *printView = makeView(0, type);
        EXPECT_EQ(printView->knowsPageRange(), 1) << type;
        for (double value : {printView->printFrame().x(), printView->printFrame().width()})
            EXPECT_TRUE(std::isfinite(value)) << type;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("empty.pdf"));
        QString error;
        ASSERT_TRUE(DocumentPrinting::writePDF(*printView, path, &error)) << error.toStdString();
        const int pages = printtest::pdfPages(path);
        if (pages < 0)
            GTEST_SKIP() << "pdfinfo is not installed";
        EXPECT_EQ(pages, 1);
        EXPECT_TRUE(printtest::pdfText(path).contains(QStringLiteral("Print plan"))) << type;
    }
}

TEST_F(PrintViewTest, AnEmptyOutlineIsItsHeaderAlone)
{
    PrintView *printView = makeView(0, PrintView::kOutline);
    EXPECT_EQ(printView->printFrame(), QRectF(0.0, 0.0, printView->outlineWidth(), 34.0));
    EXPECT_EQ(printView->knowsPageRange(), 1);
}

// Stored values no page can be made of: the view lays out usable ones, the content pane writes the
// clamped scale back, and every count stays finite.
TEST_F(PrintViewTest, StoredBadScalesAndMarginsAreMadeUsable)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct
    {
        double scale;
        double left, right;
        double wantScale;
    } cases[] = {{12.0, 36, 36, 10.0}, {0.0, 36, 36, 0.01}, {nan, 36, 36, 1.0}, {1.0, 300, 300, 1.0},
                 {1.0, nan, 36, 1.0}};
    for (const auto &c : cases) {
        document = makePlan(20);
        PrintSettings *stored = printtest::printSettings(document.get());
        stored->setNsScalingFactor(c.scale);
        stored->setNsLeftMargin(c.left);
        stored->setNsRightMargin(c.right);
        copy = std::make_unique<PrintJob>(document.get(), PrintView::kChart);
        PrintView *printView = copy->view();
        EXPECT_DOUBLE_EQ(printView->printInfo().scalingFactor, c.wantScale) << c.scale;
        EXPECT_GT(PrintOrganizer::printListSize(printView->printInfo()).width(), 0.0);
        const qint64 pages = printView->knowsPageRange();
        EXPECT_GE(pages, 1);
        EXPECT_LT(pages, 1000000);
        PrintContentAccessoryController *pane = printView->printContentAccessoryController();
        EXPECT_DOUBLE_EQ(pane->contentScale(), c.wantScale);
        EXPECT_DOUBLE_EQ(printtest::printSettings(copy->copy())->nsScalingFactor(), c.wantScale);
        EXPECT_DOUBLE_EQ(stored->nsScalingFactor(), c.wantScale);
    }
}

// The content pane: a page count asked for gives the scale that meets it; 0 pages of nothing
// changes nothing.
TEST_F(PrintViewTest, ContentPaneScaleFromPagesAcross)
{
    PrintView *printView = makeView(60, PrintView::kChart);
    PrintContentAccessoryController *pane = printView->printContentAccessoryController();
    const double width = printView->printFrame().width();
    pane->setContentWidth(2.0);
    EXPECT_NEAR(pane->contentScale(), std::clamp(523.0 / (width / 2.0) - 0.02, 0.01, 10.0), 1e-9);
    EXPECT_EQ(pane->contentWidth(), double(printView->columns()));
    EXPECT_DOUBLE_EQ(printtest::printSettings(document.get())->nsScalingFactor(), pane->contentScale());
    EXPECT_TRUE(document->isDocumentEdited());

    pane->setContentWidth(0.0);
    EXPECT_DOUBLE_EQ(pane->contentScale(), 0.01);
    printView->setPrintFrame(QRectF());
    pane->setContentScale(0.5);
    pane->setContentHeight(0.0);
    EXPECT_DOUBLE_EQ(pane->contentScale(), 0.5);
    EXPECT_EQ(pane->totalField()->text(), QString::number(pane->contentWidth() * pane->contentHeight()));
}

TEST_F(PrintViewTest, SwitchingContentReHostsAndRecounts)
{
    PrintView *printView = makeView(60, PrintView::kChart);
    PrintContentAccessoryController *pane = printView->printContentAccessoryController();
    EXPECT_TRUE(pane->radioButtonGantt()->isChecked());
    pane->radioButtonOutline()->setChecked(true);
    EXPECT_EQ(printView->printContentType(), PrintView::kOutline);
    EXPECT_EQ(pane->printContentType(), PrintView::kOutline);
    EXPECT_EQ(pane->contentWidth(), double(printView->columns()));
    EXPECT_EQ(pane->contentHeight(), double(printView->rows()));
}

// The copy's chart is built in a small window, where most connectors of a long plan lie out of view
// and wait. The layout leaves them waiting, and so does the first page; the page that shows one routes
// it and inks it where it leaves its bar.
TEST_F(PrintViewTest, ConnectorsFarBelowTheCopiesWindowPrintAtTheirBars)
{
    PrintView *printView = makeView(120, PrintView::kChart);
    GanttView *chart = printView->ganttView();
    ASSERT_NE(chart, nullptr);
    const ConnectionOrganizer *connectors = chart->connectionOrganizer();
    const Project *project = copy->copy()->project();
    const Relation *last = nullptr;
    for (const Relation *relation : project->relations()) {
        if (!last || connectors->barFrames()->rowFrameForTask(relation->to()).top()
                         > connectors->barFrames()->rowFrameForTask(last->to()).top())
            last = relation;
    }
    ASSERT_NE(last, nullptr);
    const QRectF row = connectors->barFrames()->rowFrameForTask(last->from());
    ASSERT_GT(row.top(), 1000.0);
    printView->knowsPageRange();
    ASSERT_LT(printView->rectForPage(1).bottom() + 200.0, row.top());
    EXPECT_TRUE(connectors->isDeferred(last->uniqueID()));
    DocumentPrinting::renderPage(*printView, 1, 1.0);
    EXPECT_TRUE(connectors->isDeferred(last->uniqueID()));

    const QRectF bar = connectors->barFrames()->barFrameForTask(last->from());
    const QPointF start(bar.right() - 2.0, row.center().y());
    qint64 page = 0;
    for (qint64 p = 1; p <= printView->pageCount() && page == 0; ++p) {
        if (printView->rectForPage(p).contains(start))
            page = p;
    }
    ASSERT_GT(page, 1);
    const QImage image = DocumentPrinting::renderPage(*printView, page, 1.0);
    EXPECT_FALSE(connectors->isDeferred(last->uniqueID()));
    const auto arrow = connectors->arrowsAsTheyStand().value(last->uniqueID());
    ASSERT_TRUE(arrow);
    EXPECT_EQ(arrow->arrowRoute().points[0], start);
    EXPECT_TRUE(chart->ganttGridView()->pdfArrowsView()->pdfRelationIDs().contains(last->uniqueID()));

    // Inked on the page where it leaves its bar.
    const QRectF area = printView->rectForPage(page);
    const double s = printView->printInfo().scalingFactor;
    const QPoint at(qRound((start.x() - area.x()) * s + printView->printInfo().leftMargin),
                    qRound((start.y() - area.y()) * s + printView->printInfo().topMargin));
    bool inked = false;
    for (int x = at.x() - 2; x <= at.x() + 10 && !inked; ++x)
        inked = image.pixelColor(x, at.y()).lightness() < 200 && image.pixelColor(x, at.y()) != Qt::white;
    EXPECT_TRUE(inked);
}

} // namespace

namespace {

// An output leaves the allocator's own rules for the rest of the session: among them, a large block
// freed raises the size from which blocks are mapped on their own, so that work like the next edit
// takes its big blocks from the heap again instead of from fresh pages.
TEST_F(PrintViewTest, AnOutputLeavesTheAllocatorTunedAsItWas)
{
    PrintView *printView = makeView(40, PrintView::kChartAndOutline);
    QTemporaryDir dir;
    ASSERT_TRUE(DocumentPrinting::writePDF(*printView, dir.filePath(QStringLiteral("plan.pdf"))));
    void *volatile large = std::malloc(std::size_t(8) << 20);
    std::free(large);
    const std::size_t mappedBefore = mallinfo2().hblks;
    void *volatile block = std::malloc(std::size_t(4) << 20);
    const std::size_t mappedWith = mallinfo2().hblks;
    std::free(block);
    EXPECT_EQ(mappedWith, mappedBefore) << "a 4 MB block after a freed 8 MB one comes from the heap";
}

// A print with a window counts its pages there ("Page n of N"), and Cancel stops it: the print fails
// as cancelled.
TEST_F(PrintViewTest, APrintShowsPagesDoneOfTotalAndCanBeCancelled)
{
    PrintView *printView = makeView(300, PrintView::kChartAndOutline);
    const qint64 count = printView->knowsPageRange();
    ASSERT_GT(count, 1);
    ASSERT_LE(count, pageoutput::kManyPages);
    QWidget window;
    window.show();
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("plan.pdf")));
    // As the print dialog hands it over: showing the print's own margins.
    DocumentPrinting::showMarginsOn(printer, printView->printInfo());
    testsupport::ScopedValue showAtOnce(pageoutput::PageProgress::showAfterMs(), 0);
    QString shown;
    QPointer<QTimer> asking = printtest::answerWhenShown<QProgressDialog>(&window, [&shown](QProgressDialog *progress) {
        shown = progress->labelText();
        progress->cancel();
    });
    EXPECT_FALSE(DocumentPrinting::printRange(*printView, printer, document.get(), nullptr, &window));
    delete asking;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Page \\d+ of %1$").arg(QLocale().toString(count))).match(shown).hasMatch())
        << shown.toStdString();
}

// Time-scale captions print only where they show: none that lies under the outline or off the page is
// written into the file as text, where a search would find it.
TEST_F(PrintViewTest, OnlyTimeScaleCaptionsThatShowAreWrittenIntoThePdf)
{
    PrintView *printView = makeView(120, PrintView::kChartAndOutline);
    PrintJob chartAlone(document.get(), PrintView::kChart);
    PrintJob outlineAlone(document.get(), PrintView::kOutline);
    printView->knowsPageRange();
    const QRectF page = printView->rectForPage(1);
    const double outline = printView->outlineWidth();
    // Where the chart's x lands on the page: its first drawn point at the outline's right edge.
    const double shift = outline - chartAlone.view()->printFrame().x();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.pdf"));
    const QString outlinePath = dir.filePath(QStringLiteral("outline.pdf"));
    ASSERT_TRUE(DocumentPrinting::writePDF(*printView, path));
    ASSERT_TRUE(DocumentPrinting::writePDF(*outlineAlone.view(), outlinePath));
    auto firstPageText = [](const QString &file) {
        QProcess process;
        process.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                    QStringLiteral("1"), QStringLiteral("-raw"), file, QStringLiteral("-")});
        process.waitForFinished(60000);
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    const QString text = firstPageText(path);
    if (text.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed (scripts/setup.sh installs poppler-utils)";
    const QString outlineText = firstPageText(outlinePath);

    QStringList shown;
    QStringList hidden;
    for (QGraphicsItem *item : printView->ganttView()->timeHeaderView()->items()) {
        auto *caption = dynamic_cast<PeriodCaptionItem *>(item);
        if (!caption || !caption->isVisible() || caption->textRect().isEmpty())
            continue;
        const QRectF onPage = caption->sceneTransform().mapRect(caption->textRect()).translated(shift, 0.0);
        if (onPage.left() >= outline && onPage.right() <= page.right())
            shown.append(caption->text());
        else if (onPage.right() < outline || onPage.left() > page.right())
            hidden.append(caption->text());
    }
    ASSERT_FALSE(shown.isEmpty());
    for (const QString &caption : std::as_const(shown))
        EXPECT_TRUE(text.contains(caption)) << caption.toStdString();
    qsizetype checked = 0;
    for (const QString &caption : std::as_const(hidden)) {
        // A text that also shows elsewhere on the page tells nothing.
        if (shown.contains(caption) || outlineText.contains(caption))
            continue;
        ++checked;
        EXPECT_FALSE(text.contains(caption)) << caption.toStdString() << " is hidden but written";
    }
    EXPECT_GT(checked, 0) << "the page hides some captions: " << hidden.join(QLatin1Char(',')).toStdString();
}

} // namespace
