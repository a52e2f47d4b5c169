// The reports window as the File menu opens it: one window per document window, the report choice,
// printing on its own A4 landscape settings, export in the chosen format, and closing with its
// document.
#include "print/HTMLCreator.h"
#include "print/PrintInfo.h"
#include "print/ReportPage.h"
#include "print/ReportsWindowController.h"
#include "model/Staff.h"
#include "model/Task.h"
#include "model/TaskProtocol.h"
#include "platform/DiskWrite.h"

#include "PrintFixture.h"
#include "app/ShellFixture.h"
#include "testsupport/ProgressCancel.h"
#include "testsupport/ZoneAndLocale.h"
#include "ui/controls/SegmentView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QImage>
#include <QPrintDialog>
#include <QScopeGuard>

#include <cstring>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QRegularExpression>
#include <optional>
#include <cmath>
#include <QTextBrowser>
#include <QTextDocument>
#include <QAbstractFileIconProvider>
#include <QIcon>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Icons and types by name only, never by reading the file.
class PlainIcons : public QAbstractFileIconProvider
{
public:
    QIcon icon(IconType) const override { return QIcon(); }
    QIcon icon(const QFileInfo &) const override { return QIcon(); }
    QString type(const QFileInfo &) const override { return QString(); }
};

class ReportsWindowTest : public shelltest::ShellTest
{
protected:
    void SetUp() override
    {
        shelltest::ShellTest::SetUp();
        controller = openUntitled();
        ASSERT_NE(controller, nullptr);
        document = controller->document();
        document->updateChangeCount(VLDocument::kChangeCleared);
        document->project()->projectTasks().first()->setTitle(QStringLiteral("Pour <concrete> & wait"));
    }
    void TearDown() override
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog *>(widget) || qobject_cast<ReportsWindowController *>(widget))
                widget->close();
        }
        flushDeletes();
        shelltest::ShellTest::TearDown();
    }
    // Reports… as the File menu gives it.
    // `count` tasks more at the end of the plan, drawn once.
    void addTasks(int count)
    {
        Project *project = document->project();
        project->lockDrawing();
        for (int i = 0; i < count; ++i)
            project->addNewTask(kTaskKind, -1);
        project->unlockDrawing();
    }

    ReportsWindowController *openReports()
    {
        QAction *reports = controller->reportsAction();
        EXPECT_TRUE(reports->isEnabled());
        reports->trigger();
        return controller->reportsWindowController();
    }
    QString shownText(ReportsWindowController *window) const
    {
        return window->reportsViewController()->reportsWebView()->toPlainText();
    }
    // The save panel with a name typed and a format chosen as a person does, then Save.
    void exportAs(ReportsWindowController *window, const QString &typedPath, int format)
    {
        QFileDialog *panel = window->exportDocument();
        ASSERT_NE(panel, nullptr);
        // Listing a system folder must not read its files: some block until data arrives.
        static PlainIcons icons;
        panel->setIconProvider(&icons);
        panel->setDirectory(QFileInfo(typedPath).absolutePath());
        auto *name = panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QFileInfo(typedPath).fileName());
        auto *formats = panel->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(formats, nullptr);
        if (formats->currentIndex() != format) {
            formats->setCurrentIndex(format);
            emit formats->activated(format);
        }
        static_cast<QDialog *>(panel)->accept(); // as the Save button does
    }

    MainWindowController *controller = nullptr;
    VLDocument *document = nullptr;
};

TEST_F(ReportsWindowTest, FileMenuOpensOneWindowThatShowsTheShortReportFirst)
{
    bool inFileMenu = false;
    for (QAction *menu : controller->window()->menuBar()->actions()) {
        if (menu->menu() && menu->menu()->actions().contains(controller->reportsAction()))
            inFileMenu = true;
    }
    EXPECT_TRUE(inFileMenu);

    ReportsWindowController *window = openReports();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Report"));
    EXPECT_EQ(openReports(), window); // shown: brought forward, not made again
    TQSegmentView *segments = window->reportsViewController()->reportsSegmentedControl();
    EXPECT_EQ(segments->items().size(), 3);
    EXPECT_EQ(segments->selectedIndex(), 0);
    EXPECT_TRUE(shownText(window).contains(QStringLiteral("Task Report (Short): ")));
    // The title's markup reads as text.
    EXPECT_TRUE(shownText(window).contains(QStringLiteral("Pour <concrete> & wait")));

    // Three quarters of the screen, centred.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_NEAR(window->width(), screen.width() * 0.75, 1.0);
    EXPECT_NEAR(window->geometry().center().x(), screen.center().x(), 2.0);

    window->close();
    flushDeletes();
    ReportsWindowController *again = openReports();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->reportsViewController()->reportsSegmentedControl()->selectedIndex(), 0);
    EXPECT_TRUE(shownText(again).contains(QStringLiteral("Task Report (Short): ")));
}

TEST_F(ReportsWindowTest, ChoosingAReportBuildsItFromTheDocumentAsItIsNow)
{
    ReportsWindowController *window = openReports();
    ReportsViewController *view = window->reportsViewController();
    document->project()->projectTasks().first()->setTitle(QStringLiteral("Renamed"));
    EXPECT_FALSE(shownText(window).contains(QStringLiteral("Renamed"))); // a snapshot
    const struct
    {
        int index;
        const char *heading;
    } cases[] = {{1, "Task Report (Full): "}, {2, "Resource Report: "}, {0, "Task Report (Short): "}};
    for (const auto &c : cases) {
        view->selectReport(c.index);
        EXPECT_TRUE(shownText(window).contains(QString::fromUtf8(c.heading))) << c.index;
    }
    EXPECT_TRUE(shownText(window).contains(QStringLiteral("Renamed")));
}

TEST_F(ReportsWindowTest, HTMLExportWritesTheShownPageAsUTF16WithAByteOrderMark)
{
    ReportsWindowController *window = openReports();
    exportAs(window, path(QStringLiteral("Report.pdf")), ReportsWindowController::kHTML);
    // Choosing the format changed the typed name's extension.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Report.pdf"))));
    QFile file(path(QStringLiteral("Report.html")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GE(bytes.size(), 14);
    EXPECT_EQ(bytes.left(2), QByteArray("\xFF\xFE", 2));
    EXPECT_EQ(bytes.mid(2, 12), QByteArray("<\0h\0t\0m\0l\0>\0", 12));
    EXPECT_EQ(bytes, window->reportsViewController()->loadedBytes());
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2),
                                            (bytes.size() - 2) / 2);
    EXPECT_TRUE(text.contains(QStringLiteral("Pour &lt;concrete&gt; &amp; wait")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("</p>\n</html>")));
}

TEST_F(ReportsWindowTest, TheContentFollowsTheChosenFormatWhateverExtensionWasTyped)
{
    ReportsWindowController *window = openReports();
    // PDF chosen, ".html" typed: a PDF under the PDF extension.
    exportAs(window, path(QStringLiteral("Typed.html")), ReportsWindowController::kPDF);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Typed.html"))));
    QFile pdf(path(QStringLiteral("Typed.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));

    const struct
    {
        const char *typed;
        int format;
        const char *written;
    } names[] = {{"a.html", 0, "a.pdf"}, {"a.PDF", 1, "a.html"}, {"a.htm", 1, "a.html"}, {"a", 0, "a.pdf"},
                 {"plan.v2", 1, "plan.v2.html"}, {"a.pdf", 0, "a.pdf"}};
    for (const auto &n : names)
        EXPECT_EQ(ReportsWindowController::pathWithFormatExtension(QString::fromUtf8(n.typed), n.format),
                  QString::fromUtf8(n.written))
            << n.typed;
}

TEST_F(ReportsWindowTest, PDFExportIsALandscapeA4PrintoutOfThePage)
{
    ReportsWindowController *window = openReports();
    const QString file = path(QStringLiteral("Out.pdf"));
    QString error;
    ASSERT_TRUE(window->writeReport(file, ReportsWindowController::kPDF, &error)) << error.toStdString();
    const QString text = printtest::pdfText(file);
    if (!text.isEmpty()) {
        EXPECT_TRUE(text.contains(QStringLiteral("Task Report (Short)")));
        // The title wraps in its column; its markup prints as text.
        EXPECT_TRUE(text.contains(QStringLiteral("Pour <concrete> &"))) << text.toStdString();
    }
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    if (info.waitForFinished(60000)) {
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        EXPECT_TRUE(out.contains(QStringLiteral("842 x 595"))) << out.toStdString();
    }
}

TEST_F(ReportsWindowTest, AFailedWriteIsReported)
{
    ReportsWindowController *window = openReports();
    for (int format : {ReportsWindowController::kPDF, ReportsWindowController::kHTML}) {
        QString error;
        EXPECT_FALSE(window->writeReport(path(QStringLiteral("missing/folder/r")), format, &error)) << format;
        EXPECT_FALSE(error.isEmpty()) << format;
    }
    // Through the panel, into a folder nobody may create files in: an alert, not silence.
    exportAs(window, QStringLiteral("/proc/velmora-report.html"), ReportsWindowController::kHTML);
    auto *alert = window->findChild<QMessageBox *>(QStringLiteral("exportFailureAlert"));
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_TRUE(alert->informativeText().contains(QStringLiteral("velmora-report.html")));
}

// A disk that fills while a report is saved, as HTML or as PDF: the alert gives the system's reason,
// never an unknown error, and the report saved there before stays whole.
TEST_F(ReportsWindowTest, AFullDiskIsToldWithTheSystemsReasonAndKeepsTheEarlierReport)
{
    ReportsWindowController *window = openReports();
    const QString folder = path(QStringLiteral("reports"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto lift = qScopeGuard([] { DiskWrite::setFaultForTesting(QString()); });
    const struct
    {
        int format;
        const char *name;
    } cases[] = {{ReportsWindowController::kHTML, "Old.html"}, {ReportsWindowController::kPDF, "Old.pdf"}};
    QStringList earlier;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = folder + QLatin1Char('/') + QString::fromUtf8(c.name);
        earlier.append(QString::fromUtf8(c.name));
        earlier.sort();
        {
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        // The panel asks whether to replace the file there: yes.
        QTimer::singleShot(0, window, [] {
            if (auto *question = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                question->button(QMessageBox::Yes)->click();
        });
        // Room for a few bytes: the write fails part-way, not at its first byte.
        DiskWrite::setFaultForTesting(folder, 64);
        exportAs(window, target, c.format);
        DiskWrite::setFaultForTesting(QString());
        auto *alert = window->findChild<QMessageBox *>(QStringLiteral("exportFailureAlert"));
        ASSERT_NE(alert, nullptr);
        EXPECT_TRUE(alert->informativeText().contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
            << alert->informativeText().toStdString();
        EXPECT_FALSE(alert->informativeText().contains(QStringLiteral("Unknown error")));
        delete alert;
        QFile kept(target);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "old");
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), earlier) << "nothing left beside it";
    }
}

TEST_F(ReportsWindowTest, PrintingUsesTheReportsOwnSettingsAndLeavesTheChartsAlone)
{
    PrintInfo &shared = PrintInfo::shared();
    const PrintInfo before = shared;
    shared.scalingFactor = 0.3;
    shared.orientation = 0;
    ReportsWindowController *window = openReports();
    window->printToolbarItem()->trigger();
    auto *dialog = window->findChild<QPrintDialog *>();
    ASSERT_NE(dialog, nullptr);
    QPrinter *printer = dialog->printer();
    EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(printer->pageLayout().pageSize().id(), QPageSize::A4);
    const QString file = path(QStringLiteral("Printed.pdf"));
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    dialog->done(QDialog::Accepted);
    flushDeletes();
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(printtest::pdfPages(file) != 0, true);

    EXPECT_DOUBLE_EQ(shared.scalingFactor, 0.3);
    EXPECT_EQ(shared.orientation, 0);
    EXPECT_EQ(ReportsWindowController::reportsPrintInfo().orientation, 1);
    EXPECT_DOUBLE_EQ(ReportsWindowController::reportsPrintInfo().scalingFactor, 1.0);
    shared = before;
}

// The reports print on the paper of the locale, as the chart and outline do: Letter where the
// territory uses it, in landscape.
TEST_F(ReportsWindowTest, ReportsPrintOnTheLocalesPaper)
{
    const QLocale before;
    const struct
    {
        const char *locale;
        QPageSize::PageSizeId paper;
    } cases[] = {{"en_US", QPageSize::Letter}, {"es_MX", QPageSize::Letter}, {"de_DE", QPageSize::A4}};
    ReportsWindowController *window = openReports();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale);
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        QPrintDialog *dialog = window->printDocument();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->printer()->pageLayout().pageSize().id(), c.paper);
        EXPECT_EQ(dialog->printer()->pageLayout().orientation(), QPageLayout::Landscape);
        dialog->reject();
        flushDeletes();
    }
    QLocale::setDefault(before);
}

// Where the words of a PDF's first page begin, in points from the sheet's top left corner: the
// leftmost and the topmost word; none when pdftotext is missing.
std::optional<QPointF> firstWordCorner(const QString &pdf)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                   QStringLiteral("1"), pdf, QStringLiteral("-")});
    process.waitForFinished(60000);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\""));
    double left = 1e9;
    double top = 1e9;
    for (auto match = word.globalMatch(out); match.hasNext();) {
        const auto found = match.next();
        left = std::min(left, found.captured(1).toDouble());
        top = std::min(top, found.captured(2).toDouble());
    }
    if (left == 1e9)
        return std::nullopt;
    return QPointF(left, top);
}

// The report sits inside the page layout's margins alone, in the PDF export and the printout alike.
TEST_F(ReportsWindowTest, PrintsAndPDFsHaveTheReportMarginsOnly)
{
    ReportsWindowController *window = openReports();
    const PrintInfo &info = ReportsWindowController::reportsPrintInfo();
    const QString exported = path(QStringLiteral("Margins.pdf"));
    ASSERT_TRUE(window->writeReport(exported, ReportsWindowController::kPDF));
    const QString printed = path(QStringLiteral("Printed margins.pdf"));
    QPrintDialog *dialog = window->printDocument();
    ASSERT_NE(dialog, nullptr);
    dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
    dialog->printer()->setOutputFileName(printed);
    dialog->done(QDialog::Accepted);
    flushDeletes();
    ASSERT_TRUE(QFile::exists(printed));
    for (const QString &file : {exported, printed}) {
        SCOPED_TRACE(file.toStdString());
        const std::optional<QPointF> corner = firstWordCorner(file);
        if (!corner)
            GTEST_SKIP() << "pdftotext is not installed";
        // Within a few points of padding inside the margins; 2 cm (57 points) more would be doubled.
        EXPECT_GE(corner->x(), info.leftMargin);
        EXPECT_LT(corner->x(), info.leftMargin + 20.0);
        EXPECT_GE(corner->y(), info.topMargin);
        EXPECT_LT(corner->y(), info.topMargin + 25.0);
    }
}

// A report of a few hundred tasks: every row in the window and on paper, the header row at the top of
// every sheet, the closing line once at the end.
TEST_F(ReportsWindowTest, ALongReportShowsAndPrintsEveryRow)
{
    Project *project = document->project();
    addTasks(300);
    const auto tasks = project->projectTasks();
    project->taskFromID(tasks.last()->uniqueID())->setTitle(QStringLiteral("The very last one"));
    ReportsWindowController *window = openReports();
    ReportPageView *view = window->reportsViewController()->reportsWebView();
    EXPECT_EQ(view->page().rows().size(), tasks.size() + 1); // the project's row first
    EXPECT_EQ(view->page().columns().size(), 9);
    // Longer than the window: the view scrolls, and its layout has the view's width.
    EXPECT_GT(view->verticalScrollBar()->maximum(), 0);
    EXPECT_DOUBLE_EQ(view->pageLayout().width(), view->viewport()->width());

    const QString file = path(QStringLiteral("Long.pdf"));
    ASSERT_TRUE(window->writeReport(file, ReportsWindowController::kPDF));
    const int sheets = printtest::pdfPages(file);
    const QString text = printtest::pdfText(file);
    if (sheets < 0 || text.isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";
    EXPECT_GT(sheets, 3);
    EXPECT_EQ(text.count(QStringLiteral("Completed")), sheets);
    EXPECT_EQ(text.count(QStringLiteral("Task Report (Short)")), 1);
    EXPECT_EQ(text.count(QStringLiteral("Exported")), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("The very last one")));
}

// Rows are measured as they come into view: scrolled to its end, the window shows a tall row far down
// whole and reaches the closing line, the page as long as when every row is measured at once.
TEST_F(ReportsWindowTest, ATallRowFarDownIsShownWholeWhenScrolledTo)
{
    Project *project = document->project();
    addTasks(300);
    project->taskFromID(project->projectTasks().last()->uniqueID())
        ->setTitle(QStringLiteral("A title far too long for its column, so that it takes several lines there, "
                                  "and several more words to be sure of it, and then a few more still"));
    ReportsWindowController *window = openReports();
    window->resize(900, 600);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ReportPageView *view = window->reportsViewController()->reportsWebView();
    QScrollBar *scroll = view->verticalScrollBar();
    // Paged through to the end, as a person reads it.
    for (int i = 0; i < 1000 && scroll->value() < scroll->maximum(); ++i) {
        scroll->triggerAction(QAbstractSlider::SliderPageStepAdd);
        view->viewport()->repaint();
    }
    ReportPageLayout whole(view->page(), view->viewport()->logicalDpiY() / 72.0);
    whole.setWidth(view->viewport()->width());
    whole.measureAllRows();
    size_t tall = 0;
    for (size_t row = 0; row < view->page().rows().size(); ++row) {
        if (view->page().rows()[row].at(2).text.startsWith(QStringLiteral("A title far too long")))
            tall = row;
    }
    ASSERT_GT(tall, 200u);
    EXPECT_GT(whole.rowHeight(tall), whole.rowHeight(tall - 1) * 2);
    EXPECT_DOUBLE_EQ(view->pageLayout().rowHeight(tall), whole.rowHeight(tall));
    EXPECT_DOUBLE_EQ(view->pageLayout().height(), whole.height());
    EXPECT_EQ(scroll->maximum() + view->viewport()->height(), int(std::ceil(whole.height())));
}

// The scroll bar's thumb dragged to the bottom shows the end of the page, though the rows found
// there are taller than the one line counted for them.
TEST_F(ReportsWindowTest, TheThumbDraggedToTheBottomShowsTheEndOfThePage)
{
    Project *project = document->project();
    addTasks(300);
    QList<qint64> ids;
    for (const auto &[id, task] : project->allTasks())
        ids.append(id);
    // The last rows of the report.
    const QList<TaskProtocolMTG *> tasks = project->tasksSortedByWBS(ids);
    for (qsizetype i = tasks.size() - 40; i < tasks.size(); ++i)
        tasks.at(i)->setTitle(QStringLiteral("A title far too long for its column, so that it takes several lines there, "
                                      "and several more words to be sure of it"));
    ReportsWindowController *window = openReports();
    window->resize(900, 600);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ReportPageView *view = window->reportsViewController()->reportsWebView();
    QScrollBar *scroll = view->verticalScrollBar();
    scroll->triggerAction(QAbstractSlider::SliderToMaximum);
    for (int i = 0; i < 50; ++i) {
        view->viewport()->repaint();
        QCoreApplication::processEvents();
    }
    ReportPageLayout whole(view->page(), view->viewport()->logicalDpiY() / 72.0);
    whole.setWidth(view->viewport()->width());
    whole.measureAllRows();
    // At the end, and the last row there at its full height.
    EXPECT_EQ(scroll->value(), scroll->maximum());
    const size_t last = view->page().rows().size() - 1;
    EXPECT_GT(whole.rowHeight(last), whole.rowHeight(0) * 2);
    EXPECT_DOUBLE_EQ(view->pageLayout().rowHeight(last), whole.rowHeight(last));
}

// Presses Cancel on the report's progress once it shows.
class CancelReportProgress : public QObject
{
public:
    CancelReportProgress() { qApp->installEventFilter(this); }
    ~CancelReportProgress() override
    {
        qApp->removeEventFilter(this);
        ReportsViewController::setProgressDelay(500);
    }
    int shown = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("reportProgress")) {
            ++shown;
            auto *dialog = static_cast<QProgressDialog *>(watched);
            QTimer::singleShot(0, dialog, [dialog] {
                if (auto *cancel = dialog->findChild<QPushButton *>())
                    QTest::mouseClick(cancel, Qt::LeftButton);
            });
        }
        return QObject::eventFilter(watched, event);
    }
};

// A report that takes a while shows its progress with Cancel; a cancelled switch keeps the report
// shown before and its choice, and a cancelled first report closes the window it was for.
TEST_F(ReportsWindowTest, ASlowReportShowsProgressAndCancelKeepsWhatWasShown)
{
    addTasks(300);
    ReportsWindowController *window = openReports();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ReportsViewController *view = window->reportsViewController();
    const QString shortReport = shownText(window);
    ASSERT_TRUE(shortReport.startsWith(QStringLiteral("Task Report (Short)")));

    {
        CancelReportProgress cancel;
        ReportsViewController::setProgressDelay(0);
        TQSegmentView *segments = view->reportsSegmentedControl();
        QTest::mouseClick(segments, Qt::LeftButton, {}, QPoint(segments->width() / 2, segments->height() / 2));
        EXPECT_EQ(cancel.shown, 1);
        EXPECT_EQ(segments->selectedIndex(), 0);
        EXPECT_EQ(shownText(window), shortReport);
    }
    // Without a cancel the same choice shows the full report.
    ReportsViewController::setProgressDelay(0);
    EXPECT_TRUE(view->selectReport(1));
    ReportsViewController::setProgressDelay(500);
    EXPECT_TRUE(shownText(window).startsWith(QStringLiteral("Task Report (Full)")));
    window->close();
    flushDeletes();

    CancelReportProgress cancel;
    ReportsViewController::setProgressDelay(0);
    const QPointer<ReportsWindowController> first = openReports();
    QApplication::processEvents();
    flushDeletes();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(cancel.shown, 1);
    EXPECT_TRUE(!first || !first->isVisible());
    for (QWidget *widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(widget->isVisible() && widget->objectName() == QLatin1String("reportProgress"));
}

// A Cancel taken at any step of a report's progress, the last included (the page laid out, the bar at
// its end), shows nothing new: a switch keeps the report shown before and its choice; the first report
// of a window closes the window.
TEST_F(ReportsWindowTest, CancelAtAnyStepShowsNoNewReport)
{
    addTasks(300);
    ReportsWindowController *window = openReports();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ReportsViewController *view = window->reportsViewController();
    const QString shortReport = shownText(window);
    ASSERT_TRUE(shortReport.startsWith(QStringLiteral("Task Report (Short)")));
    const size_t shortRows = view->reportsWebView()->page().rows().size();
    TQSegmentView *segments = view->reportsSegmentedControl();
    for (const testsupport::CancelPoint at :
         {testsupport::CancelPoint::First, testsupport::CancelPoint::Middle, testsupport::CancelPoint::Last}) {
        SCOPED_TRACE(testsupport::cancelPointName(at));
        {
            testsupport::CancelProgressAt cancel(QStringLiteral("reportProgress"), at);
            ReportsViewController::setProgressDelay(0);
            QTest::mouseClick(segments, Qt::LeftButton, {}, QPoint(segments->width() / 2, segments->height() / 2));
            ReportsViewController::setProgressDelay(500);
            EXPECT_EQ(cancel.shown, 1);
            EXPECT_TRUE(cancel.pressed);
            if (at == testsupport::CancelPoint::Last) {
                EXPECT_EQ(cancel.pressedAt, cancel.maximum);
            }
        }
        EXPECT_EQ(segments->selectedIndex(), 0);
        EXPECT_EQ(shownText(window), shortReport);
        EXPECT_EQ(view->reportsWebView()->page().rows().size(), shortRows);
    }
    window->close();
    flushDeletes();

    for (const testsupport::CancelPoint at :
         {testsupport::CancelPoint::First, testsupport::CancelPoint::Middle, testsupport::CancelPoint::Last}) {
        SCOPED_TRACE(testsupport::cancelPointName(at));
        testsupport::CancelProgressAt cancel(QStringLiteral("reportProgress"), at);
        ReportsViewController::setProgressDelay(0);
        const QPointer<ReportsWindowController> first = openReports();
        ReportsViewController::setProgressDelay(500);
        QApplication::processEvents();
        flushDeletes();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(cancel.pressed);
        EXPECT_TRUE(!first || !first->isVisible());
        for (QWidget *widget : QApplication::topLevelWidgets())
            EXPECT_FALSE(widget->isVisible() && widget->objectName() == QLatin1String("reportProgress"));
    }
}

// Whether the text holds the amount whole on one line, its parts apart by blanks of any kind.
bool holdsAmountOnOneLine(const QString &text, const QString &amount)
{
    static const QRegularExpression blanks(QStringLiteral("[ \u00a0\u202f]+"));
    QStringList parts;
    for (const QString &part : amount.split(blanks, Qt::SkipEmptyParts))
        parts.append(QRegularExpression::escape(part));
    return QRegularExpression(parts.join(QStringLiteral("[ \u00a0\u202f]+"))).match(text).hasMatch();
}

// An amount never breaks over lines in the full report, wherever the locale groups its digits and
// puts its currency: the column is as wide as the whole amount, in the window and in the PDF.
TEST_F(ReportsWindowTest, AmountsAreNeverBrokenOverLines)
{
    Project *project = document->project();
    const qint64 expensive = project->addResource();
    auto *staff = dynamic_cast<Staff *>(project->resourceFromID(expensive));
    ASSERT_NE(staff, nullptr);
    staff->setTitleValue(QStringLiteral("Crane"));
    staff->costToUse(5940000.0);
    auto *task = dynamic_cast<Task *>(project->projectTasks().first());
    ASSERT_NE(task, nullptr);
    task->addResourceWithID(expensive);
    for (const char *name : {"en_US", "de_DE", "fr_FR"}) {
        SCOPED_TRACE(name);
        const testsupport::ZoneAndLocale locale(QLocale(QString::fromLatin1(name)));
        ReportsWindowController *window = openReports();
        ReportsViewController *view = window->reportsViewController();
        view->selectReport(1);
        const QString amount = task->totalTaskCostStringValue();
        ASSERT_TRUE(amount.contains(QLatin1Char(' ')) || amount.contains(QChar(0x00a0)) || amount.contains(QChar(0x202f)))
            << amount.toStdString();
        // The window's page keeps the project's and the task's amounts whole.
        const ReportPage &shown = view->reportsWebView()->page();
        ASSERT_EQ(shown.rows().size(), 2u);
        for (const QList<ReportPage::Cell> &cells : shown.rows())
            EXPECT_TRUE(cells.last().unbroken);
        EXPECT_EQ(shown.rows()[1].last().text, amount);

        const QString file = path(QStringLiteral("Amounts %1.pdf").arg(QString::fromLatin1(name)));
        ASSERT_TRUE(window->writeReport(file, ReportsWindowController::kPDF));
        window->close();
        flushDeletes();
        const QString text = printtest::pdfText(file);
        if (text.isEmpty())
            GTEST_SKIP() << "pdftotext is not installed";
        EXPECT_TRUE(holdsAmountOnOneLine(text, amount)) << amount.toStdString() << "\n" << text.toStdString();
    }
}

// The page read from a report's markup: the heading, the columns and their shares, the cells as the
// page shows them (references resolved, white space as HTML shows it, kept where the cell says so).
TEST(ReportPageTest, ReadsTheReportMarkup)
{
    const QString html = QStringLiteral(
        "<html>\n<style type=\"text/css\">h1 { font-size: 15pt; }</style>\n<center>\n<header>\n"
        "<h1>Task Report (Short): A &amp; B</h1>\n</header>\n<table class = \"Report\">\n\n<tr>"
        "\n<th span = \"1\" style = \"width: 3.0%; \">ID</th>\n<th span = \"1\" style = \"width: 27.5%;\">Title</th>"
        "\n</tr>\n\n<tr>\n<td style = \"text-align: center;\">7</td>"
        "\n<td style = \"white-space: pre-wrap; word-wrap: break-word;\">two\n  lines</td>\n</tr>"
        "\n\n<tr>\n<td>&nbsp; &nbsp;</td>\n<td>  Pour &lt;concrete&gt;\n &amp;  wait </td>\n</tr>"
        "\n</table>\n</center>\n<p style = \"margin-left: 5em;\">Exported 14.12.26</p>\n</html>");
    const ReportPage page = ReportPage::fromHTML(html);
    EXPECT_EQ(page.heading(), QStringLiteral("Task Report (Short): A & B"));
    ASSERT_EQ(page.columns().size(), 2);
    EXPECT_EQ(page.columns().at(0).title, QStringLiteral("ID"));
    EXPECT_DOUBLE_EQ(page.columns().at(0).width, 3.0);
    EXPECT_DOUBLE_EQ(page.columns().at(1).width, 27.5);
    ASSERT_EQ(page.rows().size(), 2u);
    const struct
    {
        size_t row;
        qsizetype column;
        QString text;
        bool centred;
        bool preformatted;
    } cells[] = {
        {0, 0, QStringLiteral("7"), true, false},
        {0, 1, QStringLiteral("two\n  lines"), false, true},
        {1, 0, QStringLiteral("\u00a0 \u00a0"), false, false},
        {1, 1, QStringLiteral("Pour <concrete> & wait"), false, false},
    };
    for (const auto &c : cells) {
        SCOPED_TRACE(c.text.toStdString());
        const ReportPage::Cell &cell = page.rows()[c.row].at(c.column);
        EXPECT_EQ(cell.text, c.text);
        EXPECT_EQ(cell.centred, c.centred);
        EXPECT_EQ(cell.preformatted, c.preformatted);
    }
    EXPECT_EQ(page.closing(), QStringLiteral("Exported 14.12.26"));
    // Kept line breaks make a row taller; so does a title too long for its column.
    ReportPageLayout layout(page, 1.0);
    layout.setWidth(400.0);
    const double oneLine = layout.rowHeight(1);
    EXPECT_GT(layout.rowHeight(0), oneLine * 1.5);
    layout.setWidth(60.0);
    EXPECT_GT(layout.rowHeight(1), oneLine * 1.5);
}

// A cell that must not break (an amount) is one line at any width: its column takes its whole width
// from the others.
TEST(ReportPageTest, AnUnbrokenCellKeepsOneLineAtAnyWidth)
{
    const QString html = QStringLiteral(
        "<html><table>\n<tr>\n<th style = \"width: 50.0%;\">Title</th>\n<th style = \"width: 5.0%;\">Cost</th>\n</tr>"
        "\n<tr>\n<td>A</td>\n<td style = \"white-space: nowrap;\">$5 940 000.00</td>\n</tr>"
        "\n<tr>\n<td>B</td>\n<td>7</td>\n</tr>\n</table></html>");
    const ReportPage page = ReportPage::fromHTML(html);
    ASSERT_EQ(page.rows().size(), 2u);
    EXPECT_TRUE(page.rows()[0].at(1).unbroken);
    EXPECT_FALSE(page.rows()[1].at(1).unbroken);
    ReportPageLayout layout(page, 1.0);
    for (double width : {600.0, 200.0, 80.0}) {
        layout.setWidth(width);
        EXPECT_DOUBLE_EQ(layout.rowHeight(0), layout.rowHeight(1)) << width;
    }
    // Drawn, the amount stays on its one line: nothing below it.
    layout.setWidth(80.0);
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        layout.drawRow(&painter, 0);
    }
    const int below = int(std::ceil(layout.rowHeight(0))) + 2;
    int inked = 0;
    for (int y = below; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            inked += image.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
    }
    EXPECT_EQ(inked, 0);
}

// Each export starts at PDF, whatever format the last one chose.
TEST_F(ReportsWindowTest, EveryExportStartsWithPDFChosen)
{
    ReportsWindowController *window = openReports();
    exportAs(window, path(QStringLiteral("First.pdf")), ReportsWindowController::kHTML);
    ASSERT_TRUE(QFile::exists(path(QStringLiteral("First.html"))));
    QFileDialog *panel = window->exportDocument();
    ASSERT_EQ(panel, window->savePanel());
    auto *formats = panel->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(formats, nullptr);
    EXPECT_EQ(formats->currentIndex(), ReportsWindowController::kPDF);
    static_cast<QDialog *>(panel)->accept();
    QFile pdf(path(QStringLiteral("First.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
}

// The save panel opens in the folder the window's last export went to, under that export's name,
// whether the folder was chosen in the panel or typed with the name.
TEST_F(ReportsWindowTest, TheSavePanelOpensWhereTheLastExportWent)
{
    ReportsWindowController *window = openReports();
    const QString chosen = path(QStringLiteral("Chosen"));
    const QString typed = path(QStringLiteral("Typed"));
    ASSERT_TRUE(QDir().mkpath(chosen) && QDir().mkpath(typed));
    const auto shownName = [](QFileDialog *panel) {
        auto *name = panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        return name ? name->text() : QString();
    };

    exportAs(window, chosen + QStringLiteral("/Cast list.pdf"), ReportsWindowController::kHTML);
    ASSERT_TRUE(QFile::exists(chosen + QStringLiteral("/Cast list.html")));
    QFileDialog *panel = window->exportDocument();
    EXPECT_EQ(QDir(panel->directory()).canonicalPath(), QDir(chosen).canonicalPath());
    // The format starts at PDF again, and the name with it.
    EXPECT_EQ(shownName(panel), QStringLiteral("Cast list.pdf"));
    panel->reject();

    // A name typed with its folder, the panel left where it was.
    panel = window->exportDocument();
    panel->setDirectory(chosen);
    auto *name = panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(typed + QStringLiteral("/Rehearsals.pdf"));
    static_cast<QDialog *>(panel)->accept();
    ASSERT_TRUE(QFile::exists(typed + QStringLiteral("/Rehearsals.pdf")));
    panel = window->exportDocument();
    EXPECT_EQ(QDir(panel->directory()).canonicalPath(), QDir(typed).canonicalPath());
    EXPECT_EQ(shownName(panel), QStringLiteral("Rehearsals.pdf"));
    // Saved as offered, it goes where the last one went.
    EXPECT_EQ(QFileInfo(panel->selectedFiles().value(0)).canonicalFilePath(),
              QFileInfo(typed + QStringLiteral("/Rehearsals.pdf")).canonicalFilePath());
    panel->reject();
}

// The reports window stands apart from its document window, yet closes with Ctrl+W and Esc and
// quits with Ctrl+Q as that window does.
TEST_F(ReportsWindowTest, TheWindowClosesAndQuitsWithTheWindowKeys)
{
    auto showReports = [this]() -> ReportsWindowController * {
        ReportsWindowController *window = openReports();
        if (window) {
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
            window->reportsViewController()->reportsWebView()->setFocus();
        }
        return window;
    };
    for (const QKeyCombination key : {QKeyCombination(Qt::CTRL | Qt::Key_W), QKeyCombination(Qt::Key_Escape)}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        QPointer<ReportsWindowController> window = showReports();
        ASSERT_TRUE(window);
        QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
        flushDeletes();
        EXPECT_TRUE(!window || !window->isVisible());
        EXPECT_TRUE(controller->window()->isVisible());
    }
    QPointer<ReportsWindowController> window = showReports();
    ASSERT_TRUE(window);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
    flushDeletes();
    EXPECT_TRUE(delegate->windowControllers().isEmpty());
}

TEST_F(ReportsWindowTest, ClosingTheDocumentClosesItsReports)
{
    QPointer<ReportsWindowController> window = openReports();
    ASSERT_TRUE(window);
    controller->window()->close();
    flushDeletes();
    EXPECT_TRUE(window.isNull() || !window->isVisible());
    if (window) {
        // Whatever is left reads nothing of the closed document.
        window->reportsViewController()->selectReport(1);
        EXPECT_EQ(window->reportsViewController()->document(), nullptr);
    }
}

} // namespace
