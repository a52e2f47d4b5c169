// The row keeper follows the notifications of its own document.

#include "../CommandsFixture.h"

#include <gtest/gtest.h>

namespace charttest {
namespace {

using ChartNotifications = CommandsTest;

// Each case builds a fresh chart, so the removals of one cannot shift the rows of the next. The
// notification's list of ids alone drives the outcome here: no task is taken out of the project,
// and the rows are expected to go all the same.
TEST_F(ChartNotifications, RemovedTasksLeaveTheChartAndTheRowsBelowMoveUp)
{
    const struct
    {
        const char *what;
        QStringList removed;
        QStringList rowsAfter;
    } cases[] = {
        {"one task", {"B"}, {"A", "C", "D"}},
        // A cut lists descendants the filter hides: an id without a row is passed over, not an end.
        {"an id without a row in the middle", {"B", "#", "D"}, {"A", "C"}},
        {"nothing with a row", {"#"}, {"A", "B", "C", "D"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        buildChart(QStringLiteral("A,B,C,D"));
        // A is in no case's removed list, so the empty selection expected below comes from
        // handling the notification and not from A itself going away.
        selectTasks({QStringLiteral("A")});
        PostLog log({QStringLiteral("ChangedSelectedTask"), QStringLiteral("PDidDeleteTask")});
        QList<qint64> removed;
        // The placeholder # becomes 999, the id that has no row; in the second case it stands
        // between B and D, so D still has to be removed after it.
        for (const QString &name : c.removed)
            removed << (name == QLatin1String("#") ? 999 : id(name));
        post(QStringLiteral("TasksRemoved"), QVariant::fromValue(removed));
        EXPECT_EQ(rowTitles(), c.rowsAfter);
        // Row i stands at the header height plus i rows. With rows 30 high under the header of 34,
        // the A, C, D left by the first case stand at 34, 64 and 94.
        const double height = keeper->rowHeight();
        for (qsizetype i = 0; i < keeper->rows().size(); ++i)
            EXPECT_DOUBLE_EQ(keeper->rows().at(i)->frame().y(), RowOrganizer::kHeaderHeight + i * height);
        EXPECT_TRUE(organizer->selectedTaskID().isEmpty());
        // One post for each notification, not for each id: the count is 1 for one id, for three,
        // and for a list that removes no row.
        EXPECT_EQ(log.count(QStringLiteral("PDidDeleteTask")), 1);
        EXPECT_TRUE(log.last(QStringLiteral("ChangedSelectedTask")).value<QList<qint64>>().isEmpty());
    }
}

TEST_F(ChartNotifications, WhileLockedOnlyColourAndRevealAct)
{
    buildChart(QStringLiteral("A,B"));
    post(QStringLiteral("RefreshLockAllDrawNotifications"), true);
    EXPECT_TRUE(keeper->locked());
    // The task stays in the project and the id is valid, so only the lock can explain why both
    // rows are still there below.
    post(QStringLiteral("TasksRemoved"), QVariant::fromValue(QList<qint64>{id(QStringLiteral("A"))}));
    selectTasks({QStringLiteral("B")});
    EXPECT_EQ(rowTitles(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_TRUE(organizer->selectedTaskID().isEmpty());
    post(QStringLiteral("RefreshLockAllDrawNotifications"), false);
    // The same selection is made again because the one made under the lock left nothing selected.
    selectTasks({QStringLiteral("B")});
    EXPECT_EQ(selectedTitles(), QStringList{QStringLiteral("B")});
}

TEST_F(ChartNotifications, ChangeTaskReframesTheBarOnceTheLockIsOff)
{
    buildChart(QStringLiteral("A,B"));
    // The same row is read before and after, so ChangeTask has to reframe the existing row, not
    // put another in its place.
    PGRow *bar = row(QStringLiteral("A"));
    const double before = bar->distanceToTaskFromStartInPx();
    post(QStringLiteral("RefreshLockAllDrawNotifications"), true);
    // Three days of 86400 seconds past the project start. The new date alone must not move the bar
    // while the lock is on.
    item(id(QStringLiteral("A")))->startDate(project->startDate()->addingTimeInterval(3 * 86400.0));
    EXPECT_DOUBLE_EQ(bar->distanceToTaskFromStartInPx(), before);
    post(QStringLiteral("RefreshLockAllDrawNotifications"), false);
    post(QStringLiteral("ChangeTask"), id(QStringLiteral("A")));
    EXPECT_GT(bar->distanceToTaskFromStartInPx(), before);
}

TEST_F(ChartNotifications, AnotherDocumentsNotificationsChangeNothing)
{
    buildChart(QStringLiteral("A,B"));
    VLDocument other;
    // The id is that of a real row in this chart, so only the sender can make the keeper pass it
    // over.
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("TasksRemoved"),
                                                         QVariant::fromValue(QList<qint64>{id(QStringLiteral("A"))}), &other);
    // A null sender counts as not being the keeper's document either, so the lock stays off.
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("RefreshLockAllDrawNotifications"), true, nullptr);
    EXPECT_FALSE(keeper->locked());
    EXPECT_EQ(rowTitles().size(), 2);
}

TEST_F(ChartNotifications, ReloadKeepsOnlyAHiddenAnchorSelected)
{
    buildChart(QStringLiteral("A,G{x,y},C"));
    selectTasks({QStringLiteral("x")});
    setCollapsed(QStringLiteral("G"), true);
    // C is appended straight to the organizer's list, behind x. Its row is not hidden, and the
    // reload is expected to drop it and keep x, whose row the collapsed G hides.
    organizer->selectedTaskID().append(id(QStringLiteral("C")));
    PostLog log({QStringLiteral("ChangedSelectedTask")});
    post(QStringLiteral("ReloadAllRowsInGanttView"));
    EXPECT_TRUE(keeper->rowForTaskID(id(QStringLiteral("x")))->isHiddenRow());
    EXPECT_EQ(selectedTitles(), QStringList{QStringLiteral("x")});
    EXPECT_EQ(log.count(QStringLiteral("ChangedSelectedTask")), 1);
}

TEST_F(ChartNotifications, ATaskTurnedIntoAMilestoneGetsANewRowInItsPlace)
{
    buildChart(QStringLiteral("A,B,C"));
    const PGRow *old = keeper->rowForTaskID(id(QStringLiteral("B")));
    // The position is copied before the change, since the old row is not to be read once another
    // has taken its place.
    const double y = old->frame().y();
    project->transformTask(id(QStringLiteral("B")), kMileStoneKind);
    post(QStringLiteral("RedrawRowExceptRelations"), id(QStringLiteral("B")));
    const PGRow *row = keeper->rowForTaskID(id(QStringLiteral("B")));
    ASSERT_NE(row, nullptr);
    EXPECT_DOUBLE_EQ(row->frame().y(), y);
    EXPECT_EQ(keeper->rows().at(1), row);
    // The keeper's last selected row has to be the new row, not the one it replaced.
    EXPECT_EQ(keeper->lastSelectedRow(), row);
}

// Rows are found by their task's identifier through two lookups kept alike: whatever removed,
// replaced or rebuilt the rows, each task finds its own row and a task without one finds none.
TEST_F(ChartNotifications, EveryTaskFindsItsOwnRowAfterRowsAreRemovedReplacedAndRebuilt)
{
    enum Change { Built, Removed, Replaced, Rebuilt };
    const struct
    {
        const char *what;
        Change change;
    } cases[] = {{"built", Built}, {"rows removed", Removed}, {"a row replaced", Replaced}, {"fewer rows rebuilt", Rebuilt}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        buildChart(QStringLiteral("A,B,C,D,E,F"));
        switch (c.change) {
        case Built:
            break;
        case Removed:
            // B and E lie between other rows, so C, D and F all change their index. Both tasks
            // stay in the project, yet neither lookup may find a row for them.
            post(QStringLiteral("TasksRemoved"), QVariant::fromValue(QList<qint64>{id(QStringLiteral("B")), id(QStringLiteral("E"))}));
            break;
        case Replaced:
            project->transformTask(id(QStringLiteral("C")), kMileStoneKind);
            post(QStringLiteral("RedrawRowExceptRelations"), id(QStringLiteral("C")));
            break;
        case Rebuilt:
            // Here the task leaves the model first and the rebuild follows, giving five rows where
            // there were six.
            project->removeTask(id(QStringLiteral("D")));
            keeper->reBuildAllRows();
            break;
        }
        const QHash<qint64, PGRow *> &byID = keeper->rowsToTasksIdsDict();
        // Equal sizes rule out leftover entries for rows that are gone; the loop below then shows
        // that each remaining row is found under its own id.
        ASSERT_EQ(byID.size(), keeper->rows().size());
        for (const PGRow *row : keeper->rows())
            EXPECT_EQ(keeper->rowForTaskID(row->taskId()), row);
        // Starting from 0 keeps the range below valid even if the lookup were empty.
        qint64 highest = 0;
        for (auto it = byID.cbegin(); it != byID.cend(); ++it)
            highest = std::max(highest, it.key());
        // The range takes in negative ids, 0, gaps left by removed rows and ids well past the
        // largest: with a highest id of 6 it runs from -2 to 2054.
        for (qint64 taskID = -2; taskID <= highest + 2048; ++taskID) {
            // For an id without a row the hash gives a null pointer, so rowForTaskID must give
            // null too. The assertion ends the test at the first mismatch instead of reporting
            // thousands.
            ASSERT_EQ(keeper->rowForTaskID(taskID), byID.value(taskID)) << taskID;
            ASSERT_EQ(keeper->hasRowForTask(taskID), byID.contains(taskID)) << taskID;
        }
    }
}

} // namespace
} // namespace charttest
