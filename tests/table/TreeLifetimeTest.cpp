#include "TableFixture.h"

#include "chart/commands/ChartEditingCommands.h"
#include "platform/NotificationCenter.h"

#include <QMimeData>

namespace tabletest {

// The outline answers from the organizer's tree, which may still hold a node whose task the project
// freed until the tree is rebuilt. Run under the sanitizer build these read no freed memory.
class TreeLifetimeTest : public TableTest
{
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        commands = std::make_unique<ChartEditingCommands>(document.get(), nullptr);
        commands->addNotifications();
    }
    void TearDown() override
    {
        commands.reset();
        TableTest::TearDown();
    }
    void post(const char *name)
    {
        NotificationCenter::defaultCenter().postNotification(QString::fromLatin1(name), QVariant(), document.get());
    }
    std::unique_ptr<ChartEditingCommands> commands;
};

TEST_F(TreeLifetimeTest, ARowWhoseTaskIsGoneAnswersNothing)
{
    build(QStringLiteral("A,G{x,y},B"));
    makeTable();
    const qint64 x = id("x");
    // The project frees the task before the outline hears of it.
    project->removeTask(x);
    const QModelIndex index = model()->indexForTask(x);
    EXPECT_EQ(model()->task(index), nullptr);
    EXPECT_FALSE(model()->data(index, Qt::DisplayRole).isValid());
}

TEST_F(TreeLifetimeTest, UngroupWhileTheOutlineShowsTheChildren)
{
    build(QStringLiteral("A,G{x,y},B"));
    makeTable();
    ASSERT_TRUE(outline()->isExpanded(row(QStringLiteral("G"))));
    select({"G"});
    post("UngroupTasks");
    EXPECT_EQ(EditingTest::outline(), QStringLiteral("A,x,y,B"));
    EXPECT_EQ(shownRows(), (QStringList{"A", "x", "y", "B"}));
    EXPECT_TRUE(brokenOutline(project).isEmpty());
    doUndo();
    EXPECT_EQ(EditingTest::outline(), QStringLiteral("A,G{x,y},B"));
    EXPECT_EQ(shownRows(), (QStringList{"A", "G", "x", "y", "B"}));
}

TEST_F(TreeLifetimeTest, DropBelowTheRowsAfterDeletingTheLastTopLevelGroup)
{
    build(QStringLiteral("A,B,G{x}"));
    makeTable();
    select({"G"});
    post("GDeleteTask");
    ASSERT_EQ(EditingTest::outline(), QStringLiteral("A,B"));
    // The first level follows the tree: the deleted group is no longer in it.
    EXPECT_EQ(organizer->firstLevelObjects().size(), 2);
    std::unique_ptr<QMimeData> data(model()->mimeData({row(QStringLiteral("A"))}));
    ASSERT_TRUE(data);
    EXPECT_TRUE(model()->dropMimeData(data.get(), Qt::MoveAction, -1, 0, QModelIndex()));
    EXPECT_EQ(EditingTest::outline(), QStringLiteral("B,A"));
    EXPECT_EQ(shownRows(), (QStringList{"B", "A"}));
    EXPECT_EQ(organizer->firstLevelObjects(), (QList<TaskProtocolMTG *>{project->taskFromID(id("B")),
                                                                        project->taskFromID(id("A"))}));
}

} // namespace tabletest
