/*
 * Tests how moving, grouping, inserting and copying change the outline: the row order, the parent
 * of each task and the relations between tasks. Each test builds a small tree with the fixture's
 * helpers, performs an operation on the project and compares order() and father() with the
 * expected tree, where -1 means top level. Most finish with brokenOutline() and, where relations
 * matter, brokenRelationBounds(); both return a list that has to be empty. A table of plain moves
 * comes first, followed by tests with nested groups.
 */
#include "scheduling/OutlineFixture.h"

using namespace schedtest;

namespace {

class ProjectOutline : public OutlineTest
{
protected:
    // Seven tasks 0..6 at positions 0..6.
    void sevenTasks()
    {
        // Starts at 1 because the fixture's project already contains task 0.
        for (int i = 1; i < 7; ++i)
            addTask();
    }
    // Ids of all tasks from top to bottom, with children among them as rows of their own. It tells
    // nothing about depth, so the tests check father() separately.
    QList<qint64> order() const
    {
        QList<qint64> ids;
        for (const TaskProtocolMTG *t : project->tasksSortedByPosition(project->projectTasks()))
            ids.append(t->uniqueID());
        return ids;
    }
};

// One move and its result: the ids in moved go behind target if after is true, otherwise before
// it, and order is the expected list of rows. The name becomes part of the test's name, so it must
// be unique and may contain only letters, digits and underscores.
struct MoveCase
{
    const char *name;
    QList<qint64> moved;
    qint64 target;
    bool after;
    QList<qint64> order;
};

// Expected rows follow from taking the moved ids out and putting them back as one block. In
// AroundTheTarget, 0 1 3 5 6 remain and 2 4 go before 3, which gives 0 1 2 4 3 5 6.
const MoveCase kMoves[] = {
    {"TwoAfterALaterTask", {1, 2}, 5, true, {0, 3, 4, 5, 1, 2, 6}},
    {"OneBeforeAnEarlierTask", {5}, 1, false, {0, 5, 1, 2, 3, 4, 6}},
    {"FirstAfterLast", {0}, 6, true, {1, 2, 3, 4, 5, 6, 0}},
    {"LastBeforeFirst", {6}, 0, false, {6, 0, 1, 2, 3, 4, 5}},
    {"AroundTheTarget", {2, 4}, 3, false, {0, 1, 2, 4, 3, 5, 6}},
    {"ToAMissingTargetGoesToTheEnd", {1, 3}, 99, true, {0, 2, 4, 5, 6, 1, 3}},
    {"AfterItself", {3}, 3, true, {0, 1, 2, 3, 4, 5, 6}},
};

class OutlineMoves : public ProjectOutline, public ::testing::WithParamInterface<MoveCase> {};

} // namespace

TEST_P(OutlineMoves, MovedTasksFormOneBlockInTheirOldOrder)
{
    const MoveCase &c = GetParam();
    sevenTasks();
    // A QSet has no order of its own, so the order inside the moved block can only come from the
    // outline.
    project->moveTasks(QSet<qint64>(c.moved.cbegin(), c.moved.cend()), c.target, c.after);
    EXPECT_EQ(order(), c.order);
    EXPECT_TRUE(brokenOutline(project).isEmpty());
    for (qint64 id : c.moved)
        EXPECT_EQ(item(id)->father(), -1);
}

INSTANTIATE_TEST_SUITE_P(Table, OutlineMoves, ::testing::ValuesIn(kMoves),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ProjectOutline, GroupingTheFirstTwoOfThree)
{
    addTask();
    addTask();
    // Created after the tasks were added, so what it records comes from the grouping.
    NotificationRecorder recorder(document.get(), {QStringLiteral("ReloadAllRowsInGanttView")});
    const qint64 g = project->groupTasks({0, 1});
    // The new group takes the row of its first member and pushes the rest down. Task 2 stays at
    // top level and its number becomes "2", because the group now counts as "1" and its members as
    // "1.1" and "1.2".
    EXPECT_EQ(order(), (QList<qint64>{g, 0, 1, 2}));
    EXPECT_EQ(item(0)->father(), g);
    EXPECT_EQ(item(1)->father(), g);
    EXPECT_EQ(item(2)->father(), -1);
    EXPECT_EQ(item(g)->WBSString(), QStringLiteral("1"));
    EXPECT_EQ(item(1)->WBSString(), QStringLiteral("1.2"));
    EXPECT_EQ(item(2)->WBSString(), QStringLiteral("2"));
    EXPECT_EQ(group(g)->startDate(), task(0)->startDate());
    EXPECT_FALSE(recorder.posts.isEmpty());
    EXPECT_TRUE(brokenOutline(project).isEmpty());
    // With nothing to group, no group is made and -1 is returned instead of an id.
    EXPECT_EQ(project->groupTasks({}), -1);
}

TEST_F(ProjectOutline, MovingAfterAGroupMakesTheLastChild)
{
    const qint64 g = addGroup();
    const qint64 a = addInto(g);
    const qint64 inner = addInto(g, kGroupKind); // before `a`
    const qint64 deep = addInto(inner);
    const qint64 t = addTask();
    project->moveTasks(QSet<qint64>{t}, g, true);
    EXPECT_EQ(item(t)->father(), g);
    // The rows are the same as before the move, since t already stood last. Only its father shows
    // that it joined the group.
    EXPECT_EQ(order(), (QList<qint64>{0, g, inner, deep, a, t}));
    EXPECT_TRUE(brokenOutline(project).isEmpty());
}

TEST_F(ProjectOutline, MovingAGroupTakesItsBranchAndKeepsItsInsideParents)
{
    const qint64 outer = addGroup();
    const qint64 g = addInto(outer, kGroupKind);
    const qint64 a = addInto(g);
    const qint64 b = addInto(g);
    const qint64 last = addTask();
    // Only g is passed, yet its children travel with it. addInto() puts a new child first, so the
    // rows change from 0 outer g b a last to 0 outer last g b a.
    project->moveTasks(QSet<qint64>{g}, last, true);
    EXPECT_EQ(item(g)->father(), -1);
    EXPECT_EQ(item(a)->father(), g);
    EXPECT_EQ(item(b)->father(), g);
    EXPECT_EQ(order(), (QList<qint64>{0, outer, last, g, b, a}));
    // The emptied parent remains a group.
    EXPECT_TRUE(group(outer)->allChildren().isEmpty());
    EXPECT_TRUE(brokenOutline(project).isEmpty());
}

TEST_F(ProjectOutline, GroupingFromAGroupMakesASibling)
{
    const qint64 g = addGroup();
    const qint64 a = addInto(g);
    const qint64 t = addTask();
    // The new group stands beside g's old place at top level and takes g as a child. Task a is not
    // in the set and keeps g as its father.
    const qint64 created = project->groupTasks({g, t});
    EXPECT_EQ(item(created)->father(), -1);
    EXPECT_EQ(item(g)->father(), created);
    EXPECT_EQ(item(t)->father(), created);
    EXPECT_EQ(item(a)->father(), g);
    EXPECT_EQ(order(), (QList<qint64>{0, created, g, a, t}));
    EXPECT_TRUE(brokenOutline(project).isEmpty());
}

TEST_F(ProjectOutline, InsertingIntoAPlainTaskMakesItAGroupWithoutTheirRelations)
{
    const qint64 a = addTask();
    const qint64 b = addTask();
    const qint64 outside = addTask();
    // The first two relations tie task 0 to a and b. Once task 0 is their parent, they would join
    // a group to its own children, so they are dropped. The one from a to outside survives, which
    // leaves one.
    ASSERT_TRUE(Relation::createDefaultFrom(0, a, document.get()));
    ASSERT_TRUE(Relation::createDefaultFrom(b, 0, kStartToStart, 0.0, document.get()));
    ASSERT_TRUE(Relation::createDefaultFrom(a, outside, document.get()));
    // A named set, because insertTasks changes the one it is given.
    QSet<qint64> moving{a, b, 0};
    project->insertTasks(moving, 0);
    EXPECT_FALSE(moving.contains(0)); // the caller's set loses the target
    ASSERT_TRUE(group(0));
    EXPECT_EQ(item(a)->father(), 0);
    EXPECT_EQ(item(b)->father(), 0);
    EXPECT_EQ(order(), (QList<qint64>{0, a, b, outside}));
    EXPECT_EQ(project->allRelations().size(), 1u);
    EXPECT_TRUE(group(0)->relations().isEmpty());
    EXPECT_TRUE(brokenOutline(project).isEmpty());
    EXPECT_TRUE(brokenRelationBounds(project).isEmpty());
}

TEST_F(ProjectOutline, NothingMovesIntoItself)
{
    const qint64 g = addGroup();
    const qint64 inner = addInto(g, kGroupKind);
    const qint64 leaf = addInto(inner);
    const QList<qint64> before = order();
    // Before, after or into its own descendants: the group is left out, nothing changes.
    project->moveTasks(QSet<qint64>{g}, leaf, true);
    project->moveTasks(QSet<qint64>{g}, inner, false);
    QSet<qint64> into{g};
    project->insertTasks(into, leaf);
    EXPECT_EQ(order(), before);
    EXPECT_EQ(item(g)->father(), -1);
    EXPECT_EQ(item(inner)->father(), g);
    EXPECT_TRUE(task(leaf)); // still a plain task: the refused insert converts nothing
    // Selected together with its own descendant as target, the group stays; the rest moves.
    project->moveTasks(QSet<qint64>{g, 0}, leaf, true);
    EXPECT_EQ(item(g)->father(), -1);
    // Task 0 goes after leaf and therefore gets leaf's father, inner.
    EXPECT_EQ(item(0)->father(), inner);
    // Copying a branch into itself copies nothing.
    const std::size_t count = project->allTasks().size();
    // The target lies inside the branch to be copied, so both calls return an empty list and the
    // task count stays the same.
    EXPECT_TRUE(project->copyTasks({g}, leaf, true).isEmpty());
    EXPECT_TRUE(project->copyAndInsertTasks({g}, inner).isEmpty());
    EXPECT_EQ(project->allTasks().size(), count);
    EXPECT_TRUE(brokenOutline(project).isEmpty());
}

TEST_F(ProjectOutline, CopiedGroupKeepsItsInternalRelation)
{
    const qint64 g = addGroup();
    const qint64 a = addInto(g);
    const qint64 b = addInto(g);
    const qint64 outside = addTask();
    ASSERT_TRUE(Relation::createDefaultFrom(a, b, kFinishToStart, 2 * kOneHour, document.get()));
    ASSERT_TRUE(Relation::createDefaultFrom(b, outside, document.get()));
    const QList<qint64> copies = project->copyTasks({g}, outside, true);
    // The group and its two children, although only the group was passed.
    ASSERT_EQ(copies.size(), 3);
    for (qint64 id : copies)
        EXPECT_FALSE(id == g || id == a || id == b) << id;
    const qint64 copiedGroup = copies[0];
    ASSERT_TRUE(group(copiedGroup));
    EXPECT_EQ(group(copiedGroup)->allChildren(), (QSet<qint64>{copies[1], copies[2]}));
    // Two originals and one copy. The relation from a to b lies within the branch and is copied;
    // the one from b to outside has an end that is not copied, so it gets no counterpart.
    EXPECT_EQ(project->allRelations().size(), 3u);
    // Sources in outline order: b before a, so the copy of a is the last one.
    const qint64 copyOfA = copies[2];
    const qint64 copyOfB = copies[1];
    const QList<Relation *> copied = item(copyOfA)->fromMeRelationsObjectsArray();
    ASSERT_EQ(copied.size(), 1);
    EXPECT_EQ(copied[0]->to(), copyOfB);
    EXPECT_EQ(copied[0]->typeOfRelation(), quint64(kFinishToStart));
    EXPECT_EQ(copied[0]->connectionTimeBuffer(), 2 * kOneHour);
    EXPECT_TRUE(item(copyOfB)->fromMeRelations().isEmpty());
    // Five rows existed before: 0, g, b, a and outside. The copies follow as rows 5 to 7, and
    // their group is the fourth item at top level, hence "4".
    EXPECT_EQ(order().mid(5), copies);
    EXPECT_EQ(item(copiedGroup)->WBSString(), QStringLiteral("4"));
    EXPECT_EQ(item(copyOfB)->startDate(), item(b)->startDate());
    EXPECT_TRUE(brokenOutline(project).isEmpty());
    EXPECT_TRUE(brokenRelationBounds(project).isEmpty());
}

TEST_F(ProjectOutline, CopiesPlannedBackwardTakeTheSourcesEnds)
{
    const qint64 a = addTask();
    const qint64 m = addMilestone();
    backward(workDay(4, 18));
    // Both dates differ from the plan's end on day 4, so a copy placed at the plan's end would not
    // pass.
    task(a)->endDate(workDay(2, 18));
    milestone(m)->startDate(workDay(1, 11));
    const qint64 g = project->groupTasks({a, m});
    // Copying into the group that already holds the sources is allowed, because the target is
    // their parent and not one of their descendants.
    const QList<qint64> copies = project->copyAndInsertTasks({a, m}, g);
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(item(copies[0])->endDate(), task(a)->endDate());
    EXPECT_EQ(item(copies[1])->endDate(), milestone(m)->endDate());
    EXPECT_EQ(item(copies[0])->father(), g);
    EXPECT_EQ(item(copies[1])->father(), g);
    EXPECT_TRUE(brokenOutline(project).isEmpty());
}

TEST_F(ProjectOutline, MoveIntoAGroupDropsTheRelationThatWouldCloseALoop)
{
    const qint64 g = addGroup();
    const qint64 inside = addInto(g);
    const qint64 t = addTask();
    // The chain runs from g to t and from t to task 0. With task 0 inside g, t would have to wait
    // for a group that contains its own successor, so only one of the two relations can remain.
    ASSERT_TRUE(Relation::createDefaultFrom(g, t, document.get()));
    ASSERT_TRUE(Relation::createDefaultFrom(t, 0, document.get()));
    // Task 0 under the group would follow the group's successor and precede it at once.
    project->moveTasks(QSet<qint64>{0}, inside, true);
    EXPECT_EQ(item(0)->father(), g);
    EXPECT_EQ(project->allRelations().size(), 1u);
    EXPECT_TRUE(brokenRelationBounds(project).isEmpty());
    EXPECT_TRUE(brokenOutline(project).isEmpty());
}
