/*
 * Each test builds a small chart from an outline string and checks the rows the keeper holds for
 * it: where they sit, which row answers a point or a task, and what survives a rebuild. In an
 * outline, commas separate tasks and braces nest them, so "G{a,b},c" is a group G with two
 * children, then c. Tests that edit the project or collapse a group call reBuildAllRows() before
 * they check the new layout. The numbers rest on a first row at y 34 and a row height of 30.
 */
#include "../RowFixture.h"

namespace charttest {
namespace {

TEST_F(RowTest, EmptyProjectHasNoRows)
{
    buildRows(QString());
    EXPECT_TRUE(keeper->rows().isEmpty());
    EXPECT_TRUE(keeper->visibleRows().isEmpty());
    EXPECT_TRUE(keeper->selectedRowsIndex().isEmpty());
    // The values cover the top, the y where a first row would begin (34), a point inside such a
    // row and one far below.
    for (double py : {0.0, 34.0, 50.0, 500.0})
        EXPECT_EQ(keeper->rowAtPoint(QPointF(10, py)), nullptr);
    EXPECT_EQ(rowItemsIn(scene.get()), 0);
}

TEST_F(RowTest, RowsStackUnderTheHeaderInOutlineOrder)
{
    buildRows(QStringLiteral("A,B,C"));
    // Row i begins at 34 + 30 * i, so the third row is at 94.
    EXPECT_EQ(y(QStringLiteral("A")), 34);
    EXPECT_EQ(y(QStringLiteral("B")), 64);
    EXPECT_EQ(y(QStringLiteral("C")), 94);
    for (const PGRow *r : keeper->rows()) {
        EXPECT_EQ(r->frame().height(), 30);
        EXPECT_EQ(r->frame().width(), axis->canvasWidth());
        EXPECT_EQ(r->scene(), scene.get());
    }
    // One scene item per row: bars and labels are painted by the row.
    EXPECT_EQ(rowItemsIn(scene.get()), 3);
}

// The rows follow the outline numbers even where the tasks' stored positions say otherwise.
TEST_F(RowTest, RowsFollowTheOutlineNumbersWhateverTheStoredPositions)
{
    // The positions belong to A, G, b and c in that order; equal ones give a sort by position
    // nothing to go by.
    struct Case { const char *name; QList<qint64> positions; };
    const Case cases[] = {
        {"in step", {0, 1, 2, 3}},
        {"reversed", {3, 2, 1, 0}},
        {"one swapped", {0, 2, 1, 3}},
        {"all alike", {5, 5, 5, 5}},
    };
    for (const Case &c : cases) {
        buildRows(QStringLiteral("A,G{b,c}"));
        const QStringList names{QStringLiteral("A"), QStringLiteral("G"), QStringLiteral("b"), QStringLiteral("c")};
        for (qsizetype i = 0; i < names.size(); ++i)
            item(id(names[i]))->currentPosition(c.positions[i]);
        // The positions change after buildRows(), so it takes another rebuild for them to have any
        // chance to affect the order.
        keeper->reBuildAllRows();
        EXPECT_EQ(shownTitles(), names) << c.name;
        for (qsizetype i = 0; i < names.size(); ++i)
            EXPECT_EQ(y(names[i]), 34 + 30 * i) << c.name << " " << names[i].toStdString();
    }
}

TEST_F(RowTest, RowOfATaskAndOfAPoint)
{
    buildRows(QStringLiteral("G{a,b},c"));
    setCollapsed(QStringLiteral("G"), true);
    keeper->reBuildAllRows();
    struct Case { double y; const char *expected; };
    // With G collapsed, G spans 34 to 64 and c spans 64 to 94. A shared edge belongs to the upper
    // row, so 64 gives G, and the bottom edge of the last row still counts.
    const Case cases[] = {{33.9, nullptr}, {34, "G"}, {50, "G"}, {64, "G"}, {64.1, "c"}, {94, "c"}, {94.5, nullptr}};
    for (const Case &c : cases) {
        // The x of -50 lies left of the canvas origin and still finds the row: only y decides.
        const PGRow *found = keeper->rowAtPoint(QPointF(-50, c.y));
        if (!c.expected)
            EXPECT_EQ(found, nullptr) << c.y;
        else
            EXPECT_EQ(found, row(QString::fromLatin1(c.expected))) << c.y;
    }
    // The row of a is hidden inside G, yet the lookup by task still finds it.
    for (const QString &name : {QStringLiteral("G"), QStringLiteral("a"), QStringLiteral("c")})
        EXPECT_EQ(keeper->rowAtTask(item(id(name))), row(name));
    EXPECT_EQ(keeper->rowAtTask(nullptr), nullptr);
}

TEST_F(RowTest, SelectionIndexesOnlyShownRows)
{
    buildRows(QStringLiteral("G{a,b},c"));
    select({QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("c")});
    keeper->scaleReBuildAllRows();
    // The rows are G 0, a 1, b 2, c 3. The indexes come out ascending and without the repeated c.
    EXPECT_EQ(keeper->selectedRowsIndex(), (QList<qint64>{1, 3}));
    setCollapsed(QStringLiteral("G"), true);
    keeper->reBuildAllRows();
    // Collapsing G hides a and moves c up to index 1; the list of selected tasks below keeps its
    // three entries.
    EXPECT_EQ(keeper->selectedRowsIndex(), (QList<qint64>{1}));
    EXPECT_EQ(organizer->selectedTaskID().size(), 3);
}

TEST_F(RowTest, RebuildReusesRowsAndKeepsRememberedRowsByTask)
{
    buildRows(QStringLiteral("A,B,C"));
    const QList<PGRow *> before = keeper->rows();
    keeper->setLastTappedRow(row(QStringLiteral("C")));
    project->removeTask(id(QStringLiteral("A")));
    project->reloadTasks();
    keeper->reBuildAllRows();
    ASSERT_EQ(keeper->rows().size(), 2);
    // Row objects are reused by place, not by task: the one that showed A now shows B. A row
    // pointer kept across a rebuild may therefore stand for another task, while the keeper's
    // remembered row still leads to C.
    EXPECT_EQ(keeper->rows().at(0), before.at(0));
    EXPECT_EQ(keeper->rows().at(1), before.at(1));
    EXPECT_EQ(keeper->lastTappedRow()->task()->title(), QStringLiteral("C"));
    EXPECT_EQ(y(QStringLiteral("C")), 64);
    EXPECT_EQ(rowItemsIn(scene.get()), 2);
}

TEST_F(RowTest, RowOfARemovedTaskIsNeverDereferenced)
{
    buildRows(QStringLiteral("A,G{x},B"));
    project->removeTask(id(QStringLiteral("x")));
    project->reloadTasks();
    // Before the rebuild the row of x points at a task that is gone: refreshes and lookups pass over it.
    keeper->reDrawAllRow();
    keeper->applyCollapsedState();
    keeper->collapseAll(true);
    keeper->refreshTaskInfoViewsForRect(QRectF(0, 0, 800, 600));
    EXPECT_EQ(row(QStringLiteral("x"))->task(), nullptr);
    keeper->reBuildAllRows();
    EXPECT_EQ(keeper->rows().size(), 3);
}

TEST_F(RowTest, ExtentsForPrinting)
{
    buildRows(QStringLiteral("G{a,b,c},d,e,f,g,h,i,j,k"));
    EXPECT_EQ(keeper->rows().size(), 12);
    // Hide three rows.
    setCollapsed(QStringLiteral("G"), true);
    keeper->reBuildAllRows();
    // The point is a pair of start and end. Of 12 rows 9 stay shown, and the end is 40 + 9 * 30 =
    // 310.
    EXPECT_EQ(keeper->getVisiblePositionY(), QPointF(0, 310));
    double left = 1e9, right = -1e9;
    for (const PGRow *r : keeper->rows()) {
        left = std::min(left, r->clearInfoBodyView().left());
        right = std::max(right, r->clearInfoBodyView().right());
    }
    EXPECT_EQ(keeper->getVisiblePositionX(), QPointF(left - 10, right + 10));
}

TEST_F(RowTest, ExtentOfNoRows)
{
    buildRows(QString());
    // For double, min() is the smallest positive normal value, so this sum comes to 10.
    EXPECT_EQ(keeper->getVisiblePositionX().y(), std::numeric_limits<double>::min() + 10);
    EXPECT_EQ(keeper->getVisiblePositionY(), QPointF(0, 40));
}

TEST_F(RowTest, KeeperRegistersAndUnregistersWithItsDocument)
{
    EXPECT_EQ(document->rowOrganizer(), keeper.get());
    buildRows(QStringLiteral("A,B"));
    // Destroying the keeper has to take its row items out of a scene that lives on.
    keeper.reset();
    EXPECT_EQ(document->rowOrganizer(), nullptr);
    EXPECT_EQ(rowItemsIn(scene.get()), 0);
}

TEST_F(RowTest, SceneDestroyedFirstTakesTheRowsWithIt)
{
    buildRows(QStringLiteral("A,G{x}"));
    // A QGraphicsScene deletes its items when it is destroyed, so the keeper must not delete the
    // same rows again afterwards.
    scene.reset();
    keeper.reset();
    // Without a scene at all the keeper owns its rows alone.
    RowOrganizer headless(document.get(), nullptr, axis.get());
    headless.reBuildAllRows();
    EXPECT_EQ(headless.rows().size(), 3);
}

TEST_F(RowTest, TaskTreeIsRebuiltThroughTheKeeper)
{
    buildRows(QStringLiteral("A,G{x,y}"));
    keeper->refreshTreeTasks();
    // The two roots are A and G; x and y hang below G.
    EXPECT_EQ(organizer->objectsTree().size(), 2);
    ASSERT_TRUE(organizer->nodeForTask(id(QStringLiteral("x"))));
    EXPECT_EQ(organizer->nodeForTask(id(QStringLiteral("x")))->parent(), organizer->nodeForTask(id(QStringLiteral("G"))));
}

} // namespace
} // namespace charttest
