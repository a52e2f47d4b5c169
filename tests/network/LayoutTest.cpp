/*
 * Checks where the network diagram puts its nodes, how large rows and content become, and what a
 * rebuild does to the selection. Tests build an outline through the DiagramTest fixture, and where
 * they need links add them as stored relations, which are not checked for loops. Relations and
 * collapsed groups have to be in place before the rebuild that lays the nodes out; the results are
 * then read from the diagram. A table covers the grid itself, and single tests cover geometry,
 * damaged data and a very long chain.
 */
#include "NetworkFixture.h"

#include "model/Project.h"
#include "model/Group.h"

#include <QRegularExpression>

namespace networktest {
namespace {

struct LayoutCase
{
    const char *name;
    const char *outline;
    QList<QPair<QString, QString>> links; // stored relations, loops allowed
    QStringList collapsed;                // groups collapsed in the diagram
    const char *expected;                 // cells in outline order
    // One more than the highest column in use: a chain of three ends in column 2 and gives 3.
    int columns;
    int rows;
};

class LayoutTable : public DiagramTest, public ::testing::WithParamInterface<LayoutCase>
{
};

TEST_P(LayoutTable, PlacesEveryTaskOnTheGrid)
{
    const LayoutCase &c = GetParam();
    build(QString::fromLatin1(c.outline));
    for (const auto &[from, to] : c.links)
        link(from, to);
    for (const QString &name : c.collapsed)
        group(id(name))->setCollapsedInUIND(true);
    rebuild();
    EXPECT_EQ(cells(), QString::fromLatin1(c.expected)) << c.name;
    EXPECT_EQ(diagram()->columnsCount, c.columns) << c.name;
    EXPECT_EQ(diagram()->rowsCount, c.rows) << c.name;
}

// Successors and children stand one column to the right. Of two successors the later one takes the
// predecessor's row, so C gets 1,0 and B moves down to 1,1. When a group is collapsed, a link from
// a hidden child counts for the group: T follows X, and so lands in the column after G.
INSTANTIATE_TEST_SUITE_P(
    Network, LayoutTable,
    ::testing::Values(
        LayoutCase{"chain", "A,B,C", {{"A", "B"}, {"B", "C"}}, {}, "A:0,0 B:1,0 C:2,0", 3, 1},
        LayoutCase{"two roots, two bands", "A,D", {}, {}, "A:0,0 D:0,1", 1, 2},
        LayoutCase{"later successor first", "A,B,C", {{"A", "B"}, {"A", "C"}}, {}, "A:0,0 B:1,1 C:1,0", 2, 2},
        LayoutCase{"common successor stays", "A,B,C", {{"A", "C"}, {"B", "C"}}, {}, "A:0,0 B:0,1 C:1,0", 2, 2},
        LayoutCase{"expanded group", "G{X,Y}", {}, {}, "G:0,0 X:1,0 Y:1,1", 2, 2},
        LayoutCase{"collapsed group", "G{X,Y},T", {{"X", "T"}}, {"G"}, "G:0,0 X:- Y:- T:1,0", 2, 1},
        LayoutCase{"successor in an unplaced group", "A,G{X}", {{"A", "X"}}, {}, "A:0,0 G:0,1 X:1,1", 2, 2},
        // A loop a damaged file holds: no task of it is a root, yet each gets its node.
        LayoutCase{"relation loop", "A,B,C", {{"A", "B"}, {"B", "A"}}, {}, "A:0,1 B:1,1 C:0,0", 2, 2},
        LayoutCase{"loop inside a group", "G{X,Y}", {{"X", "Y"}, {"Y", "X"}}, {}, "G:0,0 X:1,0 Y:2,0", 3, 1},
        LayoutCase{"empty project", "", {}, {}, "", 0, 0}),
    [](const ::testing::TestParamInfo<LayoutCase> &info) {
        // GoogleTest allows only letters, digits and underscores here, and the results must stay
        // distinct. "two roots, two bands" becomes "two_roots__two_bands".
        QString name = QString::fromLatin1(info.param.name);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
        return name.toStdString();
    });

TEST_F(DiagramTest, ShownNodesAreFramedOnTheGridWhicheverNodeComesLast)
{
    build("A,G{X}");
    link("A", "G");
    group(id("G"))->setCollapsedInUIND(true);
    rebuild();
    // The hidden child is the last node of the build: the grid is still framed.
    ASSERT_FALSE(diagram()->taskViews.last()->drawing());
    const qreal rowHeight = diagram()->maxHeightView;
    const qreal tallest = std::max(node("A")->size().height(), node("G")->size().height());
    EXPECT_DOUBLE_EQ(rowHeight, tallest + 40.0);
    ASSERT_TRUE(diagram()->contentSize.has_value());
    EXPECT_EQ(*diagram()->contentSize, QSizeF(600.0, rowHeight));
    // The node is centred in its row. For the tallest node the offset is half of the added 40, so
    // 20.
    EXPECT_EQ(node("G")->frame().topLeft(),
              QPointF(320.0, (rowHeight - node("G")->size().height()) / 2.0));
    EXPECT_EQ(node("G")->scene(), canvas.get());
    // A hidden node still exists and can be looked up, but it is not in the scene.
    EXPECT_EQ(node("X")->scene(), nullptr);
}

TEST_F(DiagramTest, EmptyDiagramHasAContentSizeOfNothing)
{
    build("");
    rebuild();
    ASSERT_TRUE(diagram()->contentSize.has_value());
    EXPECT_TRUE(diagram()->contentSize->isEmpty());
    EXPECT_TRUE(diagram()->taskViews.isEmpty());
}

TEST_F(DiagramTest, LinksToIdentifiersTheProjectCannotResolveArePassedOver)
{
    build("A,X,Y");
    link("A", "X");
    // A damaged file: X names a parent group that does not exist, Y's only predecessor is gone.
    project->taskFromID(id("X"))->setFatherValue(999);
    storedRelation(998, id("Y"));
    rebuild();
    // X is treated as a top-level task and still follows A into column 1, while Y counts as a root
    // and starts a new row.
    EXPECT_EQ(cells(), QStringLiteral("A:0,0 X:1,0 Y:0,1"));
}

TEST_F(DiagramTest, ChainOfTenThousandTasksIsPlacedWithoutDeepRecursion)
{
    build("");
    project->lockDrawing();
    QList<qint64> chain;
    for (int i = 0; i < 10000; ++i) {
        chain << project->addTask(Task::initWithDefaultsAndTitle(QStringLiteral("T%1").arg(i), -1, -1, document.get()));
        // Every task follows the one before, so a walk that recursed along the links would go
        // 10000 calls deep.
        if (i > 0)
            storedRelation(chain.at(i - 1), chain.at(i));
    }
    project->unlockDrawing();
    diagram()->drawTaskViews(false);
    ASSERT_EQ(diagram()->taskViews.size(), 10000);
    EXPECT_EQ(diagram()->columnsCount, 10000);
    EXPECT_EQ(diagram()->rowsCount, 1);
    EXPECT_EQ(diagram()->taskIDViews.value(chain.last())->column(), 9999);
}

TEST_F(DiagramTest, RowHeightFollowsTheTallestShownNode)
{
    build("A,B");
    rebuild();
    const qreal before = diagram()->maxHeightView;
    // A long title wraps onto more lines: the box and with it every row grow.
    project->taskFromID(id("B"))->title(QString(150, QLatin1Char('w')));
    // No rebuild follows the change of title, so the new sizes must come from the diagram's own
    // reaction to it.
    EXPECT_GT(node("B")->size().height(), node("A")->size().height());
    EXPECT_DOUBLE_EQ(diagram()->maxHeightView, node("B")->size().height() + 40.0);
    EXPECT_GT(diagram()->maxHeightView, before);
    // A did not grow itself, but it has to be centred again in the taller row.
    EXPECT_DOUBLE_EQ(node("A")->frame().center().y(), diagram()->maxHeightView / 2.0);
}

TEST_F(DiagramTest, RebuildKeepsOrDropsTheSelection)
{
    build("A,B,C");
    rebuild();
    node("B")->setSelected(true);
    node("B")->selectionChanged();
    node("C")->setSelected(true);
    node("C")->selectionChanged();
    // The nodes are looked up again by name after each rebuild, so the checks hold whether or not
    // the rebuild replaces the node objects.
    rebuild(true);
    EXPECT_EQ(organizer->selectedTaskID(), idsOf({"B", "C"}));
    EXPECT_TRUE(node("B")->selected());
    EXPECT_TRUE(node("C")->selected());
    rebuild(false);
    EXPECT_TRUE(organizer->selectedTaskID().isEmpty());
    EXPECT_FALSE(node("B")->selected());
}

} // namespace
} // namespace networktest
