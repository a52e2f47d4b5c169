// The three report pages: frame, rows in outline order, sums, dates in the document's format and
// project texts shown as text.
#include "ReportFixture.h"

#include "model/Currency.h"
#include "model/DataContainer.h"
#include "platform/DateLib.h"
#include "platform/DateTexts.h"
#include "print/HTMLCreator.h"
#include "model/TaskHelper.h"

#include <QTextDocument>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace reporttest {
namespace {

using Builder = QString (*)(VLDocument *);

// One report page and what its fixed parts must look like, so that a single loop can check the
// pages alike.
struct PageCase
{
    // Goes only into failure messages, to tell which page failed.
    const char *name;
    Builder build;
    // Matched as exact HTML, leading line break included. "Garden" is the title Plan takes when
    // none is given, so a test that compares this must build its Plan without one.
    const char *heading;
    // The frame test joins this directly to the opening of the first row, so it must follow the
    // page's spacing to the letter: the short report has a space after "3.0%;" that the other two
    // lack.
    const char *firstHeaderCell;
    // The cells of the header row, which rows() counts like any others because its pattern takes
    // th and td alike.
    int columns;
};

// The two task reports must stay first: the outline order test takes them by index and expects a
// project row, which the resource report does not have.
const PageCase kPages[] = {
    {"short", HTMLCreator::taskShortReports, "\n<h1>Task Report (Short): Garden</h1>",
     "\n<th span = \"1\" style = \"width: 3.0%; \">ID</th>", 9},
    {"full", HTMLCreator::taskFullReports, "\n<h1>Task Report (Full): Garden</h1>",
     "\n<th span = \"1\" style = \"width: 3.0%;\">ID</th>", 11},
    {"resources", HTMLCreator::resourcesReports, "\n<h1>Resource Report: Garden</h1>",
     "\n<th span = \"1\" style = \"width: 3.0%;\">ID</th>", 8},
};

// Compares the pages' frame as exact HTML, so a change of white space in the output fails here
// even where a browser would show no difference.
TEST(ReportPages, FrameHeadingAndHeaderRow)
{
    Plan plan;
    const QString stylesheet = HTMLCreator::reportsStylesheet();
    // Without this, an empty stylesheet would still satisfy the comparison of the page's start
    // below.
    ASSERT_TRUE(stylesheet.startsWith(QLatin1String("<style")));
    for (const PageCase &c : kPages) {
        const QString page = c.build(plan.document.get());
        EXPECT_TRUE(page.startsWith(QStringLiteral("<html>\n") + stylesheet + QStringLiteral("\n<center>\n<header>")))
            << c.name;
        EXPECT_TRUE(page.contains(QString::fromUtf8(c.heading))) << c.name;
        EXPECT_TRUE(page.contains(QStringLiteral("\n</header>\n<table class = \"Report\">\n\n<tr>")
                                  + QString::fromUtf8(c.firstHeaderCell)))
            << c.name;
        // The check stops after "Exported " and leaves open what follows; the end of the page is
        // checked on its own in the next line.
        EXPECT_TRUE(page.contains(QStringLiteral("\n</table>\n</center>\n<p style = \"margin-left: 5em;\">Exported ")))
            << c.name;
        EXPECT_TRUE(page.endsWith(QStringLiteral("</p>\n</html>"))) << c.name;
        // The first row found is the header row, because the page has a single heading line above
        // the task or resource rows.
        EXPECT_EQ(rows(page).first().size(), c.columns) << c.name;
    }
    // The assigned column's title is capitalised.
    EXPECT_TRUE(HTMLCreator::taskShortReports(plan.document.get()).contains(QStringLiteral("%; \">Assigned</th>")));
}

TEST(ReportPages, WidthsKeepAPointInEveryLocale)
{
    // Whole widths keep one decimal, so 3 gives "3.0" and 110 gives "110.0", without an exponent
    // or a grouping sign. A page built under a German locale is checked further down.
    const std::pair<double, const char *> cases[] = {{3, "3.0"}, {25, "25.0"}, {2.5, "2.5"}, {110, "110.0"}};
    for (const auto &[width, text] : cases)
        EXPECT_EQ(HTMLCreator::widthText(width), QString::fromUtf8(text));
}

TEST(ReportPages, TaskReportsListTheProjectThenEveryTaskInOutlineOrder)
{
    Plan plan;
    Project *project = plan.project;
    // The resource report is left out: it lists people, and its rows start directly after the
    // header.
    for (const PageCase &c : {kPages[0], kPages[1]}) {
        const QList<QStringList> table = rows(c.build(plan.document.get()));
        // Five items are the group, Dig, Pour, Done and Plant. The test stops here on another
        // count, since the fixed row numbers below would then point at the wrong rows or past the
        // end.
        ASSERT_EQ(table.size(), 2 + 5) << c.name; // header, project, five items
        const QStringList projectRow = table.at(1);
        // The project has no identifier to show, so its first cell is empty; its title stands in
        // the same column as the tasks' titles.
        EXPECT_EQ(projectRow.at(0), QString()) << c.name;
        EXPECT_EQ(projectRow.at(2), QStringLiteral("Garden")) << c.name;
        EXPECT_EQ(projectRow.last(), project->totalCostString()) << c.name;
        QStringList titles;
        // Starts at 2 to pass over the header (0) and the project (1).
        for (int i = 2; i < table.size(); ++i)
            titles << table.at(i).at(2);
        EXPECT_EQ(titles, (QStringList{QStringLiteral("Groundwork"), QStringLiteral("Dig"), QStringLiteral("Pour"),
                                       QStringLiteral("Done"), QStringLiteral("Plant")}))
            << c.name;
        // WBS numbers carry the outline level; identifiers are plain numbers.
        EXPECT_EQ(table.at(3).at(0), QString::number(plan.dig)) << c.name;
        EXPECT_EQ(table.at(3).at(1), project->taskFromID(plan.dig)->WBSString()) << c.name;
        // Dig lies inside a group, so its number has more than one level and therefore a point.
        EXPECT_TRUE(table.at(3).at(1).contains(QLatin1Char('.'))) << c.name;
    }
}

// Works on rawRows(), which keeps each cell's opening tag with its style; rows() would drop just
// what is compared here.
TEST(ReportPages, GroupRowsAndTheProjectRowStandApart)
{
    Plan plan;
    const QStringList shortRows = rawRows(HTMLCreator::taskShortReports(plan.document.get()));
    const QStringList fullRows = rawRows(HTMLCreator::taskFullReports(plan.document.get()));
    // Project row: two empty regular cells, centred in the full report.
    EXPECT_TRUE(shortRows.at(1).startsWith(QStringLiteral("\n<td style = \"font-family: SFProText-Regular;\"></td>"
                                                          "\n<td style = \"font-family: SFProText-Regular;\"></td>")));
    EXPECT_TRUE(fullRows.at(1).startsWith(
        QStringLiteral("\n<td style = \"font-family: SFProText-Regular; text-align: center;\"></td>")));
    // The group (row 2): compact opening for its resources in the short report, pre-wrapping title
    // in the full one; ordinary rows wrap.
    EXPECT_TRUE(shortRows.at(2).contains(
        QStringLiteral("<td style = \"word-wrap:break-word; font-family:SFProText-Regular; max-width: 200px;\">")));
    EXPECT_TRUE(fullRows.at(2).contains(QStringLiteral("<td style = \"white-space: pre-wrap; word-wrap: break-word; "
                                                       "font-family: SFProText-Regular; max-width: 200px;\">Groundwork")));
    // Row 3 is Dig, an ordinary task. Its opening has a space after "word-wrap:", unlike the
    // group's compact one above, and the comparison is exact.
    EXPECT_TRUE(shortRows.at(3).contains(
        QStringLiteral("<td style = \"word-wrap: break-word; max-width: 200px;\">Dig</td>")));
    // Looks at the whole row: a single cell of an ordinary task set in the font of the group and
    // project rows would fail.
    EXPECT_FALSE(shortRows.at(3).contains(QStringLiteral("SFProText")));
}

TEST(ReportPages, FullReportShowsSuccessorsPredecessorsAndAssignments)
{
    Plan plan;
    const QList<QStringList> table = rows(HTMLCreator::taskFullReports(plan.document.get()));
    // Rows 3 and 4 are the group's children in outline order. Column 7 holds the successors, 8 the
    // predecessors and 9 the assigned resources.
    const QStringList dig = table.at(3);
    const QStringList pour = table.at(4);
    const TaskProtocolMTG *digTask = plan.project->taskFromID(plan.dig);
    // The helper's text is plain, so it is escaped before it is compared with the cell's HTML.
    EXPECT_EQ(dig.at(7), TaskHelper::dependenciesStringWithTask(digTask).toHtmlEscaped());
    EXPECT_TRUE(dig.at(7).contains(QString::number(plan.pour)));
    EXPECT_TRUE(dig.at(7).contains(QString::number(plan.done)));
    // A default relation without lag reads as the bare identifier of the other task, with nothing
    // added.
    EXPECT_EQ(pour.at(8), QString::number(plan.dig));
    EXPECT_EQ(pour.at(7), QString());
    EXPECT_EQ(pour.at(9), TaskHelper::assignedResourcesWithTask(plan.project->taskFromID(plan.pour)));
    // Keeps the comparison above from passing on two empty texts.
    EXPECT_FALSE(pour.at(9).isEmpty());
    // The milestone: ordinary cells, the duration text of 0 seconds.
    const QStringList done = table.at(5);
    EXPECT_EQ(done.at(4), plan.document->projectSettings()->parseDurationNSTimeInterval(0));
}

TEST(ReportPages, DatesFollowTheDocumentsFormatWithOrWithoutTimes)
{
    Plan plan;
    const TaskProtocolMTG *dig = plan.project->taskFromID(plan.dig);
    for (bool timeOfDay : {false, true}) {
        plan.document->projectSettings()->setTimeOfDay(timeOfDay);
        // The expected text is made with the same flag that the document's settings were just
        // given, so the page has to take the flag from the settings.
        const QString start = DateTexts::dateTimeText(*dig->startDate(), timeOfDay);
        const QString end = DateTexts::dateTimeText(*dig->endDate(), timeOfDay);
        const QList<QStringList> shortTable = rows(HTMLCreator::taskShortReports(plan.document.get()));
        EXPECT_EQ(shortTable.at(3).at(5), start.toHtmlEscaped()) << timeOfDay;
        EXPECT_EQ(shortTable.at(3).at(6), end.toHtmlEscaped()) << timeOfDay;
        const QList<QStringList> resourceTable = rows(HTMLCreator::resourcesReports(plan.document.get()));
        // Row 3 here is also Dig, by another path: header, Bob, Ann, then Ann's first task. The
        // start date is in column 5, as in the short report.
        EXPECT_EQ(resourceTable.at(3).at(5), start.toHtmlEscaped()) << timeOfDay;
        // A time of day shows only when asked for.
        const QString clock = DateLib::locale().toString(dig->startDate()->toQDateTime().toTimeZone(DateLib::timeZone()).time(),
                                                        DateTexts::timeOfDayPattern(DateLib::locale()));
        // One check for both passes: the clock text must be there when times are on and must be
        // missing when they are off.
        EXPECT_EQ(start.contains(clock), timeOfDay) << start.toStdString();
    }
}

// Another zone and a decimal-comma locale: dates move with the zone and read the German way; the
// column widths keep their point.
TEST(ReportPages, DatesFollowTheZoneAndLocaleWidthsDoNot)
{
    Plan plan;
    plan.document->projectSettings()->setTimeOfDay(true);
    const QTimeZone tokyo("Asia/Tokyo");
    const QLocale german(QStringLiteral("de_DE"));
    // The zone and locale are shared by the whole process, so the page must be built between this
    // call and setupCurrent(), which sets them back for the tests that follow.
    DateLib::setup(tokyo, german);
    const QString page = HTMLCreator::taskShortReports(plan.document.get());
    const QList<QStringList> table = rows(page);
    DateLib::setupCurrent();
    // From here on the expected values name their zone and locale outright, since the shared ones
    // are already restored.
    const Date start = *plan.project->taskFromID(plan.dig)->startDate();
    const QDateTime there = start.toQDateTime().toTimeZone(tokyo);
    const QString cell = table.at(3).at(5);
    EXPECT_TRUE(cell.startsWith(german.toString(there.date(), QLocale::ShortFormat))) << cell.toStdString();
    // The hour is padded to two digits: 9 is looked for as "09:".
    EXPECT_TRUE(cell.contains(QStringLiteral("%1:").arg(there.time().hour(), 2, 10, QLatin1Char('0'))))
        << cell.toStdString();
    // Shows that the check above can tell the zones apart. Tokyo is eight hours ahead of Berlin in
    // winter and seven in summer, so a page left in Berlin time would show another hour.
    EXPECT_NE(there.time().hour(), start.toQDateTime().toTimeZone(QTimeZone("Europe/Berlin")).time().hour());
    // With the German decimal comma this would read "25,0%", which is no valid CSS width.
    EXPECT_TRUE(page.contains(QStringLiteral("style = \"width: 25.0%; \">Title</th>")));
}

TEST(ReportPages, ResourceReportFollowsTheResourceOrderWithTasksInOutlineOrder)
{
    Plan plan;
    auto *ann = plan.project->resourceFromID(plan.ann);
    const QList<QStringList> table = rows(HTMLCreator::resourcesReports(plan.document.get()));
    // Bob has no tasks and so takes one row; Ann takes her own and one each for Dig and Pour.
    ASSERT_EQ(table.size(), 1 + 2 + 2); // header, Bob, Ann, Ann's two tasks
    // Bob was added after Ann but comes first, because the plan's resource order says so.
    EXPECT_EQ(table.at(1).at(2), QStringLiteral("Bob"));
    EXPECT_EQ(table.at(2).at(0), QString::number(plan.ann));
    EXPECT_EQ(table.at(2).at(2), QStringLiteral("Ann"));
    const Currency &currency = plan.document->projectSettings()->currency();
    EXPECT_EQ(table.at(2).at(7), currency.stringLikeCostFromDouble(ann->totalCost()));
    // Assigned Pour first, listed Dig first; each task row holds Ann's cost in it, summing to her total.
    EXPECT_EQ(table.at(3).at(2), QStringLiteral("Dig"));
    EXPECT_EQ(table.at(4).at(2), QStringLiteral("Pour"));
    // The costs are sums of floating-point numbers, so they are compared with a small tolerance
    // and not bit by bit.
    EXPECT_DOUBLE_EQ(ann->costForTask(plan.dig) + ann->costForTask(plan.pour), ann->totalCost());
    // With costs of zero the sum above would hold without proving anything; Ann's cost per use
    // makes it count.
    EXPECT_GT(ann->totalCost(), 0.0);
    EXPECT_EQ(table.at(3).at(7), currency.stringLikeCostFromDouble(ann->costForTask(plan.dig)));
    const QStringList raw = rawRows(HTMLCreator::resourcesReports(plan.document.get()));
    EXPECT_TRUE(raw.at(1).contains(QStringLiteral("</td>\n<td></td>\n<td style = \"font-family: SFProText-Regular;\">Bob")));
    // A resource has no values for columns 3 to 6, so these hold blanks. With the identifier, the
    // empty cell, the name and the cost they make up the eight columns of the header.
    EXPECT_EQ(raw.at(1).count(QStringLiteral("\n<td>&nbsp; &nbsp; &nbsp;</td>")), 4);
}

TEST(ReportPages, AProjectWithoutTasksOrResourcesGivesOnlyItsOwnRow)
{
    Plan plan;
    // The tasks inside the group are removed before the group itself.
    for (const qint64 id : {plan.plant, plan.done, plan.pour, plan.dig, plan.group})
        plan.project->removeTask(id);
    for (const qint64 id : {plan.ann, plan.bob})
        plan.project->removeResource(id);
    // The header and the project's row stay; the resource report below keeps its header alone.
    EXPECT_EQ(rows(HTMLCreator::taskShortReports(plan.document.get())).size(), 2);
    EXPECT_EQ(rows(HTMLCreator::resourcesReports(plan.document.get())).size(), 1);
    // A document in which no project was set up: the page is still built, with an empty title in
    // the heading and the project's row under the header.
    VLDocument empty;
    EXPECT_TRUE(HTMLCreator::taskFullReports(&empty).contains(QStringLiteral("\n<h1>Task Report (Full): </h1>")));
    EXPECT_EQ(rows(HTMLCreator::taskFullReports(&empty)).size(), 2);
}

// Markup in the plan's texts shows as text, non-ASCII text survives; the page's own markup stays.
TEST(ReportPages, ProjectTextsAreEscaped)
{
    const QString hostile = QStringLiteral("<b>Café & \"Søn\"</b><script>x</script>");
    // As the project's title the text enters every page's heading, so the loop can expect it on
    // the resource report as well.
    Plan plan(hostile);
    plan.project->taskFromID(plan.dig)->setTitle(hostile);
    dynamic_cast<Staff *>(plan.project->resourceFromID(plan.ann))->setTitleValue(QStringLiteral("<i>Ann</i>"));
    for (const PageCase &c : kPages) {
        const QString page = c.build(plan.document.get());
        // Looks for the tag together with the text after it, so that bold tags of the page's own
        // would not count.
        EXPECT_FALSE(page.contains(QStringLiteral("<b>Café"))) << c.name;
        EXPECT_FALSE(page.contains(QStringLiteral("<script>"))) << c.name;
        EXPECT_FALSE(page.contains(QStringLiteral("<i>Ann"))) << c.name;
        EXPECT_TRUE(page.contains(hostile.toHtmlEscaped())) << c.name;
        QTextDocument shown;
        shown.setHtml(page);
        // Reading the page back must give the original text. Text escaped twice would pass the
        // checks above but show "&lt;" here in place of "<".
        EXPECT_TRUE(shown.toPlainText().contains(hostile)) << c.name;
        EXPECT_TRUE(shown.toPlainText().contains(QStringLiteral("Exported"))) << c.name;
    }
}

// The window shows the page made straight from the plan; the HTML export writes that page's HTML.
// Read back, the HTML gives the same page: texts with markup, references, runs of white space and
// kept line breaks, each cell with the look its opening gives it.
TEST(ReportPages, TheShownPageIsThePageItsHTMLReads)
{
    Plan plan(QStringLiteral("Garden & <Yard>"));
    // Holds "&amp;" as typed text: it must be escaped once more on writing, or reading it back
    // would turn it into a lone "&".
    plan.project->taskFromID(plan.dig)->setTitle(QStringLiteral("  Dig   <deep> &amp; \"wide\" "));
    // The line break and the double spaces survive only where a cell is preformatted, as the
    // group's title is in the full report.
    plan.project->taskFromID(plan.group)->setTitle(QStringLiteral("Ground\n  work  "));
    plan.project->taskFromID(plan.plant)->setTitle(QStringLiteral("Plant\ttrees"));
    dynamic_cast<Staff *>(plan.project->resourceFromID(plan.ann))->setTitleValue(QStringLiteral("Ann &  Co"));
    // Index 0 is the short task report, 1 the full one and 2 the resource report.
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        // The empty last argument means that no function is asked whether to go on, so the build
        // runs to its end.
        const std::optional<ReportPage> built = HTMLCreator::reportPage(index, plan.document.get(), {});
        ASSERT_TRUE(built.has_value());
        // The page goes out as HTML and comes back through the parser; from here on the two are
        // compared part by part.
        const ReportPage read = ReportPage::fromHTML(built->html());
        EXPECT_EQ(built->heading(), read.heading());
        EXPECT_EQ(built->closing(), read.closing());
        ASSERT_EQ(built->columns().size(), read.columns().size());
        for (qsizetype c = 0; c < read.columns().size(); ++c) {
            EXPECT_EQ(built->columns().at(c).title, read.columns().at(c).title);
            EXPECT_EQ(built->columns().at(c).width, read.columns().at(c).width);
        }
        ASSERT_EQ(built->rows().size(), read.rows().size());
        // Two empty pages would agree too; this makes sure that the loop has rows to compare.
        ASSERT_GE(read.rows().size(), 2u);
        for (size_t r = 0; r < read.rows().size(); ++r) {
            ASSERT_EQ(built->rows()[r].size(), read.rows()[r].size()) << r;
            for (qsizetype c = 0; c < read.rows()[r].size(); ++c) {
                // The fields are compared one at a time, so that a failure names the row, the
                // column and the property that was lost.
                const ReportPage::Cell &mine = built->rows()[r].at(c);
                const ReportPage::Cell &theirs = read.rows()[r].at(c);
                EXPECT_EQ(mine.text, theirs.text) << r << ' ' << c;
                EXPECT_EQ(mine.centred, theirs.centred) << r << ' ' << c;
                EXPECT_EQ(mine.preformatted, theirs.preformatted) << r << ' ' << c;
                EXPECT_EQ(mine.unbroken, theirs.unbroken) << r << ' ' << c;
            }
        }
        EXPECT_EQ(built->toPlainText(), read.toPlainText());
    }
    // The texts as the page shows them.
    const QString shortPage = HTMLCreator::reportPage(0, plan.document.get(), {})->toPlainText();
    EXPECT_TRUE(shortPage.startsWith(QStringLiteral("Task Report (Short): Garden & <Yard>\n")));
    // In an ordinary cell the outer spaces go and each inner run becomes one space, so "  Dig
    // <deep>" reads "Dig <deep>". The tabs around it separate the cells of the plain text.
    EXPECT_TRUE(shortPage.contains(QStringLiteral("\tDig <deep> &amp; \"wide\"\t")));
    const QString fullPage = HTMLCreator::reportPage(1, plan.document.get(), {})->toPlainText();
    // The same kind of text in a preformatted cell keeps its line break and every space.
    EXPECT_TRUE(fullPage.contains(QStringLiteral("\tGround\n  work  \t")));
    EXPECT_TRUE(HTMLCreator::reportPage(2, plan.document.get(), {})->toPlainText().contains(
        QStringLiteral("\tAnn & Co\t")));
}

// Stopped half way, a build gives no page.
TEST(ReportPages, AStoppedBuildGivesNoPage)
{
    Plan plan;
    // The build calls this with two counts and goes on only while it returns true. It must
    // therefore be called at least once even for a plan this small, or the page would be finished.
    const auto stopAtOnce = [](qsizetype, qsizetype) { return false; };
    for (int index = 0; index < 3; ++index) {
        // A stopped build is told apart by type: reportPage() gives no value, while report() gives
        // an empty string, so neither hands out a partial page.
        EXPECT_FALSE(HTMLCreator::reportPage(index, plan.document.get(), stopAtOnce).has_value()) << index;
        EXPECT_TRUE(HTMLCreator::report(index, plan.document.get(), stopAtOnce).isEmpty()) << index;
    }
}

} // namespace
} // namespace reporttest
