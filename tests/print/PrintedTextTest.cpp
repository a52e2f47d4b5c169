// The text of an exported PDF as a reader's search sees it: every name once, as its own letters, in
// each script the outline holds, also where a page edge cuts its cell; and each piece of the outline
// on one page only.
#include "OutlineWindowFixture.h"
#include "PrintFixture.h"
#include "app/ShellFixture.h"
#include "app/exchange/ExportFormats.h"
#include "app/menus/FileMenu.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// Names with letters that fonts like to join ("fi", "ffi", "ffl"), and names in other scripts.
const QStringList kNames = {
    QStringLiteral("Scenografia"),          QStringLiteral("Box office"),
    QStringLiteral("Waffle stand"),         QStringLiteral("Official flyers"),
    QStringLiteral("Kostiumy żółte"),       QStringLiteral("Декорации"),
    QStringLiteral("Σκηνικά"),
    QStringLiteral("舞台布景"),             QStringLiteral("Efficient fjord"),
    QStringLiteral("ديكور المسرح"),
};

// The names, with a Hebrew one where some font writes Hebrew: without one it prints as boxes, which
// hold no letters to find.
QStringList names()
{
    QStringList all = kNames;
    if (!QFontDatabase::families(QFontDatabase::Hebrew).isEmpty())
        all << QStringLiteral("תפאורה");
    return all;
}

// Arabic letters take their joined forms, which the file can only name by their presentation forms;
// a reader's search folds those to the letters, and so does this.
QString folded(const QString &text)
{
    return text.normalized(QString::NormalizationForm_KC);
}

// The text of each page of a PDF, or an empty list when pdftotext is missing.
QStringList pageTexts(const QString &path)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        return {};
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    process.waitForFinished(60000);
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

class PrintedTextTest : public shelltest::ShellTest
{
protected:
    void TearDown() override
    {
        flushDeletes();
        shelltest::ShellTest::TearDown();
    }
    // A window on a saved plan of `count` tasks, the first ones named from names(), with the outline's
    // wide columns shown as a person shows them, so that the outline runs over more than one page.
    MainWindowController *openPlanWindow(int count)
    {
        auto plan = printtest::makePlan(count);
        const QStringList named = names();
        // The first tasks ("Task 1", "Task 2", ...) take the names.
        for (TaskProtocolMTG *each : plan->project()->projectTasks()) {
            auto *task = dynamic_cast<Task *>(each);
            const qsizetype number = task ? task->title().mid(5).toInt() : 0;
            if (task && task->title().startsWith(QLatin1String("Task ")) && number >= 1 && number <= named.size())
                task->setTitle(named[number - 1]);
        }
        return printtest::openWithOutlineColumns(
            *delegate, std::move(plan), path(QStringLiteral("Play.vpj")),
            {"start", "end", "duration", "totalTaskCost", "assigned", "prerequisite"});
    }
    QString exportPdf(MainWindowController *window, ExportFormats::Content content, const QString &name)
    {
        const QString file = path(name);
        panels->exportAnswers.push_back({file, ExportFormats::PDF, content});
        window->fileMenu()->itemExport()->trigger();
        flushDeletes();
        EXPECT_TRUE(QFileInfo::exists(file));
        return file;
    }
};

// Each name is found once in the outline's PDF, as the letters it is written with (no "ﬁ" for
// "fi"), though the outline runs over pages across and down and cuts some of its cells.
TEST_F(PrintedTextTest, EachNameOfTheOutlineIsFoundOnceAsItsLetters)
{
    MainWindowController *window = openPlanWindow(60);
    ASSERT_NE(window, nullptr);
    const QStringList pages = pageTexts(exportPdf(window, ExportFormats::Outline, QStringLiteral("Outline.pdf")));
    if (pages.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    ASSERT_GT(pages.size(), 2) << "the outline fits one page: no cell is cut";
    const QString text = pages.join(QLatin1Char('\n'));
    for (const QString &name : names())
        EXPECT_EQ(folded(text).count(name), 1) << name.toStdString() << "\n" << text.left(3000).toStdString();
    for (const QChar ligature : {QChar(0xFB00), QChar(0xFB01), QChar(0xFB02), QChar(0xFB03), QChar(0xFB04)})
        EXPECT_FALSE(text.contains(ligature)) << "a ligature U+" << std::hex << int(ligature.unicode());
    // A name a row cut by a page's bottom edge holds is written on one of the two pages.
    for (int task = 12; task <= 60; ++task) {
        const QRegularExpression name(QStringLiteral("\\bTask %1\\b").arg(task));
        EXPECT_EQ(text.count(name), 1) << name.pattern().toStdString();
    }
}

// In the chart and outline, each column caption of the outline is printed on one page only: the last
// column's does not come back at the left of the chart's pages.
TEST_F(PrintedTextTest, TheOutlinesColumnsArePrintedOnceBesideTheChart)
{
    MainWindowController *window = openPlanWindow(20);
    ASSERT_NE(window, nullptr);
    const QStringList pages =
        pageTexts(exportPdf(window, ExportFormats::ChartAndOutline, QStringLiteral("Chart and outline.pdf")));
    if (pages.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    ASSERT_GE(pages.size(), 2) << "the outline and chart fit one page: nothing is cut";
    const QString text = pages.join(QLatin1Char('\n'));
    for (const char *caption : {"Title", "Start Date", "End Date", "Duration", "Total Task Cost", "Resources", "Predecessors"})
        EXPECT_EQ(text.count(QString::fromUtf8(caption)), 1) << caption << "\n" << text.left(3000).toStdString();
}

} // namespace
