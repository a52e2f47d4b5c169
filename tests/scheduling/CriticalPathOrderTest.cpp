#include "CriticalPathFixture.h"

#include <functional>

using namespace cptest;

namespace {

class CriticalPathOrder : public CriticalPathTest {};

} // namespace

TEST_F(CriticalPathOrder, EmptyProjectGivesEmptyOrders)
{
    EXPECT_TRUE(paths->tasksSortByRelationsSuccessors(paths->allTasksObjects()).isEmpty());
    paths->setEnabled(true);
    EXPECT_TRUE(paths->tasksForwardDirection().isEmpty());
}

TEST_F(CriticalPathOrder, ChainRunsSuccessorsFirstForwardAndPredecessorsFirstBackward)
{
    const qint64 a = addTaskOfDays(1);
    const qint64 b = addTaskOfDays(1);
    const qint64 c = addTaskOfDays(1);
    // Identifiers against the chain's direction, so that list order alone cannot give the answer.
    link(c, b);
    link(b, a);
    const QList<TaskProtocolMTG *> all = paths->allTasksObjects();
    EXPECT_EQ(ids(paths->tasksSortByRelationsSuccessors(all)), (QList<qint64>{a, b, c}));
    EXPECT_EQ(ids(paths->tasksSortByRelationsPrerequisite(all)), (QList<qint64>{c, b, a}));
    EXPECT_TRUE(paths->taskHasRelationToTask(item(b), item(a)));
    EXPECT_FALSE(paths->taskHasRelationToTask(item(a), item(b)));
}

// G holds A and B and precedes S: the edges run G -> S, G -> A, G -> B, A -> S and B -> S.
TEST_F(CriticalPathOrder, GroupComesAfterItsChildrenAndTheyAfterTheGroupsSuccessor)
{
    const qint64 g = addGroup(0, 1);
    const qint64 a = addPlacedTask(0, 0);
    const qint64 b = addPlacedTask(1, 1);
    const qint64 s = addPlacedTask(2, 2);
    putUnder(a, g);
    putUnder(b, g);
    link(g, s);
    const QList<TaskProtocolMTG *> all = paths->allTasksObjects();
    EXPECT_EQ(ids(paths->tasksSortByRelationsSuccessors(all)), (QList<qint64>{s, a, b, g}));
    EXPECT_EQ(ids(paths->tasksSortByRelationsPrerequisite(all)), (QList<qint64>{a, b, g, s}));
}

// A predecessor of the group is inherited by its children in the backward order.
TEST_F(CriticalPathOrder, ChildrenFollowTheGroupsPredecessorBackward)
{
    const qint64 p = addPlacedTask(0, 0);
    const qint64 g = addGroup(1, 2);
    const qint64 a = addPlacedTask(1, 1);
    const qint64 b = addPlacedTask(2, 2);
    putUnder(a, g);
    putUnder(b, g);
    link(p, g);
    EXPECT_EQ(ids(paths->tasksSortByRelationsPrerequisite(paths->allTasksObjects())), (QList<qint64>{p, a, b, g}));
    EXPECT_EQ(ids(paths->tasksSortByRelationsSuccessors(paths->allTasksObjects())), (QList<qint64>{a, b, g, p}));
}

TEST_F(CriticalPathOrder, LoopIsPlacedLastInListOrder)
{
    const qint64 a = addTaskOfDays(1);
    const qint64 b = addTaskOfDays(1);
    const qint64 c = addTaskOfDays(1);
    const qint64 before = addTaskOfDays(1);
    link(a, b);
    link(b, a);
    link(before, a); // leads into the loop: cannot be placed forward either
    const QList<TaskProtocolMTG *> all = paths->allTasksObjects();
    EXPECT_EQ(ids(paths->tasksSortByRelationsSuccessors(all)), (QList<qint64>{c, a, b, before}));
    EXPECT_EQ(ids(paths->tasksSortByRelationsPrerequisite(all)), (QList<qint64>{c, before, a, b}));
}

// The cached order is reused until a structure edit asks for a new one.
TEST_F(CriticalPathOrder, DateEditsKeepTheCachedOrderAndStructureEditsRebuildIt)
{
    const qint64 a = addTaskOfDays(1);
    const qint64 b = addTaskOfDays(1);
    paths->setEnabled(true);
    EXPECT_EQ(ids(paths->tasksForwardDirection()), (QList<qint64>{a, b}));
    link(a, b); // not announced as a structure edit
    project->calculatingCriticalPath(false);
    EXPECT_EQ(ids(paths->tasksForwardDirection()), (QList<qint64>{a, b}));
    project->calculatingCriticalPath(true);
    EXPECT_EQ(ids(paths->tasksForwardDirection()), (QList<qint64>{b, a}));
    const qint64 c = addTaskOfDays(1);
    ASSERT_TRUE(Relation::createDefaultFrom(c, b, document.get()));
    EXPECT_EQ(ids(paths->tasksForwardDirection()), (QList<qint64>{b, a, c}));
    EXPECT_TRUE(paths->tasksBackwardDirection().isEmpty()); // a pass never builds the other order
}

// A pass asked for new orders builds them only when the graph changed; whatever the edit, the order
// it then uses is the one a fresh build gives, also for orders taken over from other settings.
TEST_F(CriticalPathOrder, NewOrdersFollowEveryStructureEditAndOnlyThose)
{
    const qint64 a = addTaskOfDays(1);
    const qint64 b = addTaskOfDays(2);
    const qint64 c = addTaskOfDays(1);
    const qint64 g = addGroup(0, 3);
    paths->setEnabled(true);
    auto fresh = [&](bool forward) {
        const QList<TaskProtocolMTG *> all = paths->allTasksObjects();
        return ids(forward ? paths->tasksSortByRelationsSuccessors(all) : paths->tasksSortByRelationsPrerequisite(all));
    };
    qint64 relation = -1;
    const std::vector<std::pair<const char *, std::function<void()>>> edits = {
        {"date only", [&] { task(a)->setDurationValue(3 * kDay); }},
        {"relation added", [&] { relation = link(c, a); }},
        {"second relation", [&] { link(a, b); }},
        {"parent changed", [&] { putUnder(b, g); }},
        {"relation removed", [&] { project->removeRelation(relation); }},
        {"item removed", [&] { project->removeTask(c); }},
    };
    for (const auto &[name, edit] : edits) {
        SCOPED_TRACE(name);
        edit();
        project->calculatingCriticalPath(true);
        EXPECT_EQ(ids(paths->tasksForwardDirection()), fresh(true));
        CriticalPaths other(document.get());
        other.adoptOrdersFrom(*paths);
        other.criticalPathDirectionBackward(true);
        EXPECT_EQ(ids(other.tasksBackwardDirection()), fresh(false));
        other.criticalPathDirectionForward(true);
        EXPECT_EQ(ids(other.tasksForwardDirection()), fresh(true));
    }
}
