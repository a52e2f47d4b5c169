// The real velmora under Xvfb, driven with xdotool: open a Microsoft Project XML file given on the
// command line, add a task with the toolbar and one with the Editor menu, save it with Ctrl+S under a
// typed name, quit with Ctrl+Q, and read the package back.
#include "document/VLDocument.h"
#include "model/Project.h"
#include "msxml/MSPDocumentExchange.h"
#include "print/DocumentPrinting.h"
#include "print/PrintView.h"
#include "XvfbRun.h"
#include "testsupport/LargePlanXml.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iostream>

namespace {

// The macro expands to a string literal that joins the literal after it at compile time, so each
// path climbs out of the fixtures folder into the e2e folder beside it. XvfbRun.h stops the build
// unless this source gets that macro.
const QString kDriver = QStringLiteral(VELMORA_FIXTURES "/../e2e/drive.sh");
const QString kExporter = QStringLiteral(VELMORA_FIXTURES "/../e2e/export.sh");
const QString kTimer = QStringLiteral(VELMORA_FIXTURES "/../e2e/time-large.sh");
const QString kLargeExporter = QStringLiteral(VELMORA_FIXTURES "/../e2e/export-large.sh");

// A small Microsoft Project XML plan (a phase and its tasks, linked, with people), written into `dir`
// apart from what the run writes.
QString writtenPlan(const QTemporaryDir &dir)
{
    // An empty return is the failure signal that callers assert on. The QFile closes as the
    // function returns, which flushes the XML to disk before any script or import reads it.
    const QString path = dir.filePath(QStringLiteral("Plan.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(largeplan::mspdiPlan(12)) < 0)
        return QString();
    return path;
}

// Counts tasks on both sides in the test process: the saved package is read back, and the same XML
// is imported again as the baseline, so no task count is written into the test.
TEST(EndToEnd, AnImportedPlanIsSavedWithCtrlSAndQuitWithCtrlQ)
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    // A machine without Xvfb skips the test, but one that has Xvfb and lacks xdotool fails it.
    // missingDisplay() looks for Xvfb alone, so xdotool needs its own check.
    if (const QString missing = e2e::missingDisplay(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    ASSERT_FALSE(xdotool.isEmpty()) << "xdotool is missing: scripts/setup.sh installs it";
    const QString velmora = e2e::velmoraProgram();
    ASSERT_TRUE(QFileInfo(velmora).isExecutable()) << velmora.toStdString();

    // The plan gets a folder of its own, because runScript puts its home folder and marker file
    // into the folder it is handed.
    QTemporaryDir planDir;
    const QString plan = writtenPlan(planDir);
    ASSERT_FALSE(plan.isEmpty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString output = dir.filePath(QStringLiteral("Imported Plan.vpj"));
    // The script receives program, plan and output path in this order, followed by the marker path
    // that runScript appends. The bound of 600000 ms is ten minutes and only ends a hang.
    const e2e::ScriptRun run = e2e::runScript(dir.path(), QStringLiteral("1280x800x24"),
                                              {kDriver, velmora, plan, output}, 600000);
    // The order of these checks matters for the message: a run that was cut off or never got a
    // display has no exit code worth reading. The script's merged output goes with the later two.
    ASSERT_TRUE(run.finished) << "the end-to-end run did not finish";
    ASSERT_TRUE(run.displayStarted) << "no display started: " << run.output.toStdString();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();

    VLDocument saved;
    QString error;
    ASSERT_TRUE(saved.readFromURL(output, &error)) << error.toStdString();
    std::unique_ptr<VLDocument> imported = mspdocument::importDocument(plan, &error);
    ASSERT_TRUE(imported) << error.toStdString();
    // Guards the comparison below: with an import that came out nearly empty, a matching
    // difference of two would prove little.
    EXPECT_GT(imported->project()->allTasks().size(), 1u);
    // One task from the toolbar's Add button, one from Editor > Add > Task.
    EXPECT_EQ(saved.project()->allTasks().size(), imported->project()->allTasks().size() + 2);
}

// The script gets a folder here, not a file, so the two names opened below must match those that
// export.sh gives its files.
TEST(EndToEnd, AnImportedPlanIsExportedAsXmlAndPdfThroughTheFileMenu)
{
    if (const QString missing = e2e::missingDisplay(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) << "xdotool is missing";
    const QString velmora = e2e::velmoraProgram();
    ASSERT_TRUE(QFileInfo(velmora).isExecutable()) << velmora.toStdString();

    QTemporaryDir planDir;
    const QString plan = writtenPlan(planDir);
    ASSERT_FALSE(plan.isEmpty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const e2e::ScriptRun run = e2e::runScript(dir.path(), QStringLiteral("1280x800x24"),
                                              {kExporter, velmora, plan, dir.path()}, 600000);
    ASSERT_TRUE(run.finished) << "the end-to-end run did not finish";
    ASSERT_TRUE(run.displayStarted) << "no display started: " << run.output.toStdString();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();

    QString error;
    std::unique_ptr<VLDocument> original = mspdocument::importDocument(plan, &error);
    ASSERT_TRUE(original) << error.toStdString();
    // Importing the exported XML shows that it can be read again. Only the number of tasks is
    // compared, not their dates, links or people.
    std::unique_ptr<VLDocument> exported = mspdocument::importDocument(dir.filePath(QStringLiteral("Exported plan.xml")), &error);
    ASSERT_TRUE(exported) << error.toStdString();
    EXPECT_EQ(exported->project()->allTasks().size(), original->project()->allTasks().size());
    QFile pdf(dir.filePath(QStringLiteral("Exported plan.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // Checks the PDF signature only; the number of pages and their text are checked by the
    // 1,000-task test.
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
}

// A plan of 1,000 tasks exported as PDF through File > Export at the default settings: the program says
// how many pages that makes, goes on when told, and writes every page of the chart and outline.
TEST(EndToEnd, AThousandTaskPlanIsExportedAsPdfThroughTheFileMenu)
{
#if defined(__SANITIZE_ADDRESS__)
    // Its limits are for the shipped build: unoptimised and instrumented, 14,000 pages take far longer.
    GTEST_SKIP() << "the 1,000-task export's time limits do not apply to the sanitizer build";
#endif
    if (const QString missing = e2e::missingDisplay(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) << "xdotool is missing";
    const QString velmora = e2e::velmoraProgram();
    ASSERT_TRUE(QFileInfo(velmora).isExecutable()) << velmora.toStdString();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plan = dir.filePath(QStringLiteral("Thousand.xml"));
    QFile out(plan);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_GT(out.write(largeplan::mspdiPlan(1000)), 0);
    // Closing here flushes the buffered XML. Unlike the file in writtenPlan, this one lives until
    // the test ends, so velmora could otherwise open a truncated plan.
    out.close();
    const QString pdf = dir.filePath(QStringLiteral("Thousand.pdf"));
    // Twice the bound of the other runs: 1200000 ms is twenty minutes.
    const e2e::ScriptRun run = e2e::runScript(dir.path(), QStringLiteral("1280x800x24"),
                                              {kLargeExporter, velmora, plan, pdf}, 1200000);
    ASSERT_TRUE(run.finished) << "the end-to-end run did not finish";
    ASSERT_TRUE(run.displayStarted) << "no display started: " << run.output.toStdString();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QString &log = run.output;
    // The script reports its own measurement in its output, so a line such as "export_ms=5200"
    // yields 5200. The figure is printed and recorded as a test property, with no limit set on it
    // here.
    const QRegularExpressionMatch took = QRegularExpression(QStringLiteral("export_ms=(\\d+)")).match(log);
    ASSERT_TRUE(took.hasMatch()) << log.toStdString();
    std::cout << "1,000 tasks exported as PDF under Xvfb in " << took.captured(1).toStdString() << " ms" << std::endl;
    RecordProperty("export_ms", took.captured(1).toInt());

    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(8).startsWith("%PDF"));
    file.close();
    // Every page of the layout the program itself makes of the plan.
    QString error;
    // The expected page count is worked out in this process from the same XML, so it follows the
    // layout code when that changes. The document is declared before the print job that is built
    // on its raw pointer, and so is destroyed after it.
    std::unique_ptr<VLDocument> imported = mspdocument::importDocument(plan, &error);
    ASSERT_TRUE(imported) << error.toStdString();
    PrintJob job(imported.get(), PrintView::kChartAndOutline);
    const qint64 expected = job.view()->knowsPageRange();
    // Keeps the page comparison from passing on a layout that collapsed to a few pages.
    EXPECT_GT(expected, 300);
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    // Without pdfinfo the test ends as skipped at this point, after the export and the signature
    // have been checked; the page count and the first page's text are then not compared.
    if (!info.waitForStarted(5000))
        GTEST_SKIP() << "pdfinfo is not installed (scripts/setup.sh installs poppler-utils)";
    ASSERT_TRUE(info.waitForFinished(120000));
    // The tool pads its columns, hence the run of spaces in the pattern: "Pages:   420" captures
    // 420.
    const QRegularExpressionMatch pages =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info.readAllStandardOutput()));
    ASSERT_TRUE(pages.hasMatch());
    EXPECT_EQ(pages.captured(1).toLongLong(), expected);
    // The first page holds the outline's first rows.
    QProcess text;
    // The options -f 1 -l 1 limit the extraction to page one, and the final "-" sends the text to
    // standard output.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                             QStringLiteral("1"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString first = QString::fromUtf8(text.readAllStandardOutput());
    // A plain substring search, so "Task 1" would also be found in "Task 10". A failure prints
    // just the first 400 characters.
    EXPECT_TRUE(first.contains(QStringLiteral("Task 1"))) << first.left(400).toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("Task 2"))) << first.left(400).toStdString();
}

// Reports how long the program takes from its start to a drawn window on a plan of 10,000 rows.
TEST(EndToEnd, ALargePlanOpensToDrawnContent)
{
    if (const QString missing = e2e::missingDisplay(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    // Besides xdotool this run needs the import screenshot tool, and the loop names whichever is
    // missing.
    for (const char *tool : {"xdotool", "import"})
        ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) << tool << " is missing";
    const QString velmora = e2e::velmoraProgram();
    ASSERT_TRUE(QFileInfo(velmora).isExecutable()) << velmora.toStdString();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plan = dir.filePath(QStringLiteral("Large plan.xml"));
    QFile out(plan);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Without an argument the generator uses its default size, which the messages below give as
    // 10,000 rows.
    ASSERT_GT(out.write(largeplan::mspdiPlan()), 0);
    out.close();
    const e2e::ScriptRun run = e2e::runScript(dir.path(), QStringLiteral("1600x1000x24"),
                                              {kTimer, velmora, plan}, 600000);
    ASSERT_TRUE(run.finished) << "the timed run did not finish";
    ASSERT_TRUE(run.displayStarted) << "no display started: " << run.output.toStdString();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QString &log = run.output;
    // Both figures must stand on one line with a single space between them: "window_ms=900
    // content_ms=2100" captures 900 and 2100.
    const QRegularExpressionMatch times =
        QRegularExpression(QStringLiteral("window_ms=(\\d+) content_ms=(\\d+)")).match(log);
    ASSERT_TRUE(times.hasMatch()) << log.toStdString();
    std::cout << "10,000 rows under Xvfb: window after " << times.captured(1).toStdString()
              << " ms, drawn content after " << times.captured(2).toStdString() << " ms" << std::endl;
    // The times go into the test report as properties for comparison between runs; a slow start
    // does not fail the test.
    RecordProperty("window_ms", times.captured(1).toInt());
    RecordProperty("content_ms", times.captured(2).toInt());
}

} // namespace
