#include "../RowFixture.h"

#include "model/Task.h"

#include <random>

namespace charttest {
namespace {

// What every path must leave: one row per shown task in outline order, a row hidden exactly when a
// shown ancestor is collapsed, shown rows stacked without gaps from y = 34.
QStringList brokenRows(const Project *project, const RowOrganizer &keeper)
{
    QStringList broken;
    const QList<qint64> ids = project->taskIDsSortedByWBS(project->tasks().keys());
    if (ids.size() != keeper.rows().size())
        return {QStringLiteral("%1 rows for %2 tasks").arg(keeper.rows().size()).arg(ids.size())};
    double nextY = RowOrganizer::kHeaderHeight;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const PGRow *row = keeper.rows().at(i);
        if (row->taskId() != ids.at(i) || keeper.rowForTaskID(ids.at(i)) != row)
            broken << QStringLiteral("row %1 shows %2, not %3").arg(i).arg(row->taskId()).arg(ids.at(i));
        bool expectHidden = false;
        for (qint64 father = project->taskFromID(ids.at(i))->father(); father != -1;) {
            const TaskProtocolMTG *ancestor = project->taskFromID(father);
            if (project->tasks().contains(father) && ancestor->collapsedInUI())
                expectHidden = true;
            father = ancestor->father();
        }
        if (row->isHiddenRow() != expectHidden)
            broken << QStringLiteral("row %1 hidden %2").arg(ids.at(i)).arg(row->isHiddenRow());
        // A band that does not hold its row leaves the row unpainted whenever the band is out of view.
        if (const QGraphicsItem *band = row->parentItem();
            band && !band->sceneBoundingRect().contains(row->sceneBoundingRect()))
            broken << QStringLiteral("row %1 lies outside its band").arg(ids.at(i));
        if (!row->isHiddenRow()) {
            if (row->frame().y() != nextY)
                broken << QStringLiteral("row %1 at y %2, not %3").arg(ids.at(i)).arg(row->frame().y()).arg(nextY);
            nextY += 30;
        }
    }
    return broken;
}

TEST_F(RowTest, CollapsingHidesChildrenAndMovesFollowingRowsUp)
{
    buildRows(QStringLiteral("G{a,b},c"));
    keeper->groupCollapsingButtonClicked(row(QStringLiteral("G")));
    EXPECT_TRUE(group(id(QStringLiteral("G")))->collapsedInUI());
    EXPECT_TRUE(row(QStringLiteral("G"))->groupCollapsed());
    EXPECT_TRUE(hidden(QStringLiteral("a")) && hidden(QStringLiteral("b")));
    EXPECT_EQ(y(QStringLiteral("a")), 34);
    EXPECT_EQ(y(QStringLiteral("b")), 34);
    EXPECT_EQ(y(QStringLiteral("c")), 64);
    EXPECT_EQ(keeper->visibleRows().size(), 2);
    // A collapsed summary bar is the taller plain bar.
    EXPECT_DOUBLE_EQ(row(QStringLiteral("G"))->taskViewObject()->frame().height(), 18);
    keeper->groupCollapsingButtonClicked(row(QStringLiteral("G")));
    EXPECT_EQ(y(QStringLiteral("a")), 64);
    EXPECT_EQ(y(QStringLiteral("b")), 94);
    EXPECT_EQ(y(QStringLiteral("c")), 124);
    EXPECT_DOUBLE_EQ(row(QStringLiteral("G"))->taskViewObject()->frame().height(), 15);
}

// Each path by which a summary task can be collapsed or expanded.
enum class Path { Arrow, Outline, Selection, All };

void toggle(RowTest &test, RowOrganizer &keeper, ProjectOrganizer &organizer, Project &project, qint64 groupID,
            bool collapse, Path path)
{
    Q_UNUSED(test);
    switch (path) {
    case Path::Arrow:
        if (project.taskFromID(groupID)->collapsedInUI() != collapse)
            keeper.groupCollapsingButtonClicked(keeper.rowForTaskID(groupID));
        break;
    case Path::Outline:
        keeper.setGroupsCollapsed({groupID}, collapse);
        break;
    case Path::Selection:
        organizer.setSelectedTaskID({groupID});
        keeper.collapseSelections(collapse);
        break;
    case Path::All:
        // Collapse All also collapses the inner groups; used only to expand everything here.
        keeper.collapseAll(collapse);
        break;
    }
}

class CollapsePathTest : public RowTest, public ::testing::WithParamInterface<Path>
{
};

// Expanding a group never shows rows inside a collapsed inner group, whatever the depth and path.
TEST_P(CollapsePathTest, NestedCollapsedGroupsStayCollapsed)
{
    buildRows(QStringLiteral("G{H{E{x},y},z},w"));
    setCollapsed(QStringLiteral("H"), true);
    keeper->reBuildAllRows();
    const Path path = GetParam();
    toggle(*this, *keeper, *organizer, *project, id(QStringLiteral("G")), true, path);
    EXPECT_EQ(shownTitles(), (QStringList{"G", "w"}));
    toggle(*this, *keeper, *organizer, *project, id(QStringLiteral("G")), false, path);
    EXPECT_EQ(shownTitles(), (QStringList{"G", "H", "z", "w"}));
    EXPECT_TRUE(brokenRows(project, *keeper).isEmpty()) << brokenRows(project, *keeper).join('\n').toStdString();
    // A hidden group among the requests is expanded without showing anything under a collapsed ancestor.
    setCollapsed(QStringLiteral("E"), true);
    keeper->reBuildAllRows();
    toggle(*this, *keeper, *organizer, *project, id(QStringLiteral("E")), false, path);
    EXPECT_EQ(shownTitles(), (QStringList{"G", "H", "z", "w"}));
    EXPECT_TRUE(brokenRows(project, *keeper).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(EveryPath, CollapsePathTest,
                         ::testing::Values(Path::Arrow, Path::Outline, Path::Selection));

TEST_F(RowTest, CollapseWithAFilterOn)
{
    buildRows(QStringLiteral("G{a,H{b,c}},d"));
    task(id(QStringLiteral("b")))->completed(50.0f);
    // Not started, with the groups of what passes: b is filtered out, every other item stays.
    project->setIncludeGroupToFilter(true);
    project->filter(6);
    keeper->reBuildAllRows();
    EXPECT_EQ(shownTitles(), (QStringList{"G", "a", "H", "c", "d"}));
    keeper->setGroupsCollapsed({id(QStringLiteral("H"))}, true);
    EXPECT_EQ(shownTitles(), (QStringList{"G", "a", "H", "d"}));
    keeper->groupCollapsingButtonClicked(row(QStringLiteral("G")));
    EXPECT_EQ(shownTitles(), (QStringList{"G", "d"}));
    keeper->groupCollapsingButtonClicked(row(QStringLiteral("G")));
    EXPECT_EQ(shownTitles(), (QStringList{"G", "a", "H", "d"}));
    EXPECT_TRUE(brokenRows(project, *keeper).isEmpty()) << brokenRows(project, *keeper).join('\n').toStdString();
    // Tasks only: the groups have no rows, so their collapsed flags hide nothing.
    project->setIncludeGroupToFilter(false);
    project->filter(9);
    keeper->reBuildAllRows();
    EXPECT_EQ(shownTitles(), (QStringList{"a", "b", "c", "d"}));
    EXPECT_TRUE(brokenRows(project, *keeper).isEmpty());
}

TEST_F(RowTest, GroupWithoutShownChildrenOnlyFlipsItsArrow)
{
    buildRows(QStringLiteral("G{a},b"));
    project->filter(11); // groups only
    keeper->reBuildAllRows();
    keeper->groupCollapsingButtonClicked(row(QStringLiteral("G")));
    EXPECT_TRUE(row(QStringLiteral("G"))->groupCollapsed());
    EXPECT_EQ(shownTitles(), (QStringList{"G"}));
}

TEST_F(RowTest, CommandQueriesAndPasses)
{
    NotificationRecorder posts(document.get(), {QStringLiteral("MoveRowToVisibleRect")});
    buildRows(QStringLiteral("G{a},H{b},c"));
    // Empty selection and plain tasks: nothing to do either way.
    for (const QStringList &selection : {QStringList{}, QStringList{"a", "c"}}) {
        select(selection);
        EXPECT_TRUE(keeper->isCollapseSelections(true));
        EXPECT_TRUE(keeper->isCollapseSelections(false));
        keeper->collapseSelections(true);
    }
    EXPECT_TRUE(posts.posts.isEmpty());
    // One collapsed and one expanded: both commands are enabled; Collapse collapses the expanded one.
    setCollapsed(QStringLiteral("H"), true);
    keeper->reBuildAllRows();
    select({QStringLiteral("G"), QStringLiteral("H")});
    EXPECT_FALSE(keeper->isCollapseSelections(true));
    EXPECT_FALSE(keeper->isCollapseSelections(false));
    keeper->setLastTappedRow(row(QStringLiteral("c")));
    keeper->collapseSelections(true);
    EXPECT_TRUE(keeper->isCollapseSelections(true));
    EXPECT_EQ(shownTitles(), (QStringList{"G", "H", "c"}));
    EXPECT_EQ(posts.posts, (QStringList{QStringLiteral("MoveRowToVisibleRect:%1").arg(id(QStringLiteral("c")))}));
    // Expand All, then again: the second pass changes nothing and posts nothing.
    keeper->collapseAll(false);
    EXPECT_TRUE(keeper->isCollapseAll(false));
    keeper->collapseAll(false);
    EXPECT_EQ(posts.posts.size(), 2);
}

// Collapse All reads the plan's groups as they are now: a task turned into a group after one reading,
// a collapse by its button and a group turned back, count at the next.
TEST_F(RowTest, CollapseAllStateFollowsItemsTurnedIntoGroupsAndBack)
{
    buildRows(QStringLiteral("G{a},b"));
    keeper->collapseAll(true);
    EXPECT_TRUE(keeper->isCollapseAll(true));
    EXPECT_FALSE(keeper->isCollapseAll(false));
    project->transformTask(id(QStringLiteral("b")), kGroupKind);
    EXPECT_FALSE(keeper->isCollapseAll(true)) << "the new group is expanded";
    EXPECT_FALSE(keeper->isCollapseAll(false));
    keeper->collapseAll(true);
    EXPECT_TRUE(keeper->isCollapseAll(true));
    keeper->groupCollapsingButtonClicked(row(QStringLiteral("G")));
    EXPECT_FALSE(keeper->isCollapseAll(true));
    project->transformTask(id(QStringLiteral("b")), kTaskKind);
    EXPECT_TRUE(keeper->isCollapseAll(false)) << "the only group left is expanded";
}

TEST_F(RowTest, NetworkDiagramCollapseLeavesTheChartAlone)
{
    int rebuilt = 0;
    int mode = 1;
    keeper->hooks().viewMode = [&mode] { return mode; };
    keeper->hooks().rebuildNetworkDiagram = [&rebuilt] { ++rebuilt; };
    buildRows(QStringLiteral("G{a},H{b}"));
    keeper->collapseAll(true);
    EXPECT_EQ(rebuilt, 1);
    EXPECT_TRUE(group(id(QStringLiteral("G")))->collapsedInUIND());
    EXPECT_FALSE(group(id(QStringLiteral("G")))->collapsedInUI());
    EXPECT_EQ(shownTitles().size(), 4);
    mode = 0;
    keeper->collapseAll(true);
    EXPECT_TRUE(group(id(QStringLiteral("H")))->collapsedInUI());
    EXPECT_TRUE(group(id(QStringLiteral("H")))->collapsedInUIND());
    mode = 7;
    EXPECT_TRUE(keeper->isCollapseAll(false));
}

// Random outline edits on a fixed seed, each followed by the rebuild that the model asks for, and
// collapses through every path: the rows always match the outline.
TEST_F(RowTest, RowsMatchTheOutlineAfterRandomEdits)
{
    buildRows(QStringLiteral("A,G{x,H{y,z}},B,C"));
    std::mt19937 random(20260105);
    const auto pick = [&random](const QList<qint64> &ids) { return ids.at(int(random() % ids.size())); };
    for (int step = 0; step < 300; ++step) {
        const QList<qint64> all = project->taskIDsSortedByWBS(project->tasks().keys());
        QList<qint64> groups;
        for (qint64 taskID : all)
            if (project->taskFromID(taskID)->isGroup())
                groups << taskID;
        const int op = int(random() % 8);
        if (all.isEmpty() || op == 0) {
            project->addNewTask(random() % 3 == 0 ? kGroupKind : kTaskKind, all.isEmpty() ? -1 : pick(all));
        } else if (op == 1 && all.size() > 3) {
            project->removeTask(pick(all));
        } else if (op == 2) {
            project->moveTasksRight({pick(all)});
        } else if (op == 3) {
            project->moveTasksLeft({pick(all)});
        } else if (op == 4) {
            project->addNewTask(kMileStoneKind, pick(all));
        } else if (!groups.isEmpty()) {
            const qint64 groupID = pick(groups);
            const bool collapse = !project->taskFromID(groupID)->collapsedInUI();
            const Path path = Path(random() % 4);
            if (path == Path::All && random() % 2)
                keeper->collapseAll(random() % 2);
            else if (path != Path::All)
                toggle(*this, *keeper, *organizer, *project, groupID, collapse, path);
            const QStringList broken = brokenRows(project, *keeper);
            ASSERT_TRUE(broken.isEmpty()) << "step " << step << ": " << broken.join('\n').toStdString();
            continue;
        }
        // As the chart's commands do after a change of structure: the task tree, then the rows.
        project->reloadTasks();
        keeper->refreshTreeTasks();
        keeper->reBuildAllRows();
        keeper->drawAllRows();
        const QStringList broken = brokenRows(project, *keeper);
        ASSERT_TRUE(broken.isEmpty()) << "step " << step << " op " << op << ": " << broken.join('\n').toStdString();
        ASSERT_EQ(rowItemsIn(scene.get()), keeper->rows().size());
    }
}

} // namespace
} // namespace charttest
