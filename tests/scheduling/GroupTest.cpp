/*
 * Tests how a group takes its dates, effort, completion, costs and assignments from its children,
 * and how moves and bounds pass back down from the group to them. It also covers conversion,
 * copying, parent changes, outline codes, deletion and the refusal of relations that close a loop
 * through the hierarchy. The tests build small outlines through the fixture and mostly compare
 * with dates worked out by hand. The last two instead compare kept values with a fresh computation
 * after each of a series of changes, so there the order of the steps matters.
 */
#include "KeptValuesCheck.h"
#include "OutlineFixture.h"
#include "model/Materials.h"
#include "model/Staff.h"

using namespace schedtest;

namespace {

// --- roll-up -------------------------------------------------------------------------------------

struct RollUpCase
{
    const char *name;
    // Paired with doneHours by index, one entry per task child, so both lists need the same
    // length.
    QList<double> effortHours;
    QList<double> doneHours;
    QList<float> milestones; // completion of milestone children
    // From here on come the values expected of the group, with effort and done in hours and
    // completion in percent.
    double effort;
    double done;
    float completion;
};

// With tasks present, completion is done effort over total effort: 8 of 16 hours gives 50, and 1
// of 8 gives 12.5. An open milestone does not lower the 50, but it holds a group whose tasks are
// all done at 99 until it is reached. With milestones alone the result is their mean, (40 + 60) /
// 2 = 50, and a group without children stays at 0.
const RollUpCase kRollUps[] = {
    {"TasksAndOpenMilestone", {10, 6}, {5, 3}, {0}, 16, 8, 50},
    {"AllDoneButMilestoneOpen", {10, 6}, {10, 6}, {0}, 16, 16, 99},
    {"AllDoneMilestoneDone", {10, 6}, {10, 6}, {100}, 16, 16, 100},
    {"OnlyMilestones", {}, {}, {40, 60}, 0, 0, 50},
    {"NoMilestones", {4, 4}, {1, 0}, {}, 8, 1, 12.5f},
    {"Empty", {}, {}, {}, 0, 0, 0},
};

class GroupRollUp : public OutlineTest, public ::testing::WithParamInterface<RollUpCase> {};

} // namespace

// Builds one row of the table as a group and reads the roll-up. The group is then asked to take
// other values, to show that they are derived and not stored from outside.
TEST_P(GroupRollUp, EffortAndCompletionFollowTheChildren)
{
    const RollUpCase &c = GetParam();
    const qint64 g = addGroup();
    for (qsizetype i = 0; i < c.effortHours.size(); ++i) {
        Task *child = task(addInto(g));
        child->effort(c.effortHours[i] * kOneHour);
        child->effortDone(c.doneHours[i] * kOneHour);
    }
    for (float percent : c.milestones)
        milestone(addInto(g, kMileStoneKind))->completed(percent);
    EXPECT_DOUBLE_EQ(group(g)->effort(), c.effort * kOneHour);
    EXPECT_DOUBLE_EQ(group(g)->effortDone(), c.done * kOneHour);
    EXPECT_FLOAT_EQ(group(g)->completed(), c.completion);
    // The setters of values that follow from the children change nothing.
    group(g)->effort(1.0);
    group(g)->duration(1.0);
    group(g)->completed(3.0f);
    EXPECT_DOUBLE_EQ(group(g)->effort(), c.effort * kOneHour);
    EXPECT_FLOAT_EQ(group(g)->completed(), c.completion);
}

// The row's name becomes part of the test's name, so it must be unique in the table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, GroupRollUp, ::testing::ValuesIn(kRollUps),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(OutlineTest, GroupSpansItsChildrenAndRollsUpTheirCosts)
{
    const qint64 g = addGroup();
    const qint64 a = addInto(g);
    const qint64 b = addInto(g);
    task(a)->startDate(workDay(0, 9)); // Monday
    task(a)->duration(16 * kOneHour);  // to Tuesday
    task(b)->startDate(workDay(2, 9)); // Wednesday
    task(b)->duration(24 * kOneHour);  // to Friday
    EXPECT_EQ(group(g)->startDate(), workDay(0, 9));
    EXPECT_EQ(group(g)->endDate(), workDay(4, 18));
    // Monday 9:00 to Friday 18:00 is five working days of 8 hours. This is the working time of the
    // span; it equals the children's 16 + 24 hours only because they follow each other without a
    // gap.
    EXPECT_DOUBLE_EQ(group(g)->duration(), 40 * kOneHour);

    task(a)->taskCost(100);
    task(b)->taskCost(50);
    const qint64 inner = addInto(g, kGroupKind);
    milestone(addInto(inner, kMileStoneKind))->taskCost(25);
    // The milestone's 25 arrives through the inner group: 100 + 50 + 25.
    EXPECT_DOUBLE_EQ(group(g)->taskCost(), 175);
    EXPECT_DOUBLE_EQ(item(g)->taskCost(), 175); // the stored value follows too
    group(g)->taskCost(250);
    EXPECT_DOUBLE_EQ(group(g)->taskCost(), 175);
    EXPECT_DOUBLE_EQ(group(g)->totalCost(), 175);
}

TEST_F(OutlineTest, EmptyGroupHasNoSpan)
{
    const qint64 g = addGroup();
    EXPECT_EQ(group(g)->startDate(), group(g)->endDate());
    EXPECT_EQ(group(g)->duration(), 0.0);
    // Made while the project still plans forward, so the switch to backward planning has to keep
    // its start and end together.
    const qint64 h = addGroup();
    backward(workDay(4, 18));
    EXPECT_EQ(group(h)->startDate(), group(h)->endDate());
}

// --- moving a group ------------------------------------------------------------------------------

TEST_F(OutlineTest, MovedGroupPushesItsChildrenForwardAndBack)
{
    const qint64 g = addGroup();
    const qint64 a = addInto(g);
    const qint64 b = addInto(g);
    const qint64 m = addInto(g, kMileStoneKind);
    group(g)->startDate(workDay(2, 9));
    for (qint64 id : {a, b, m})
        EXPECT_EQ(item(id)->startDate(), workDay(2, 9)) << id;
    EXPECT_EQ(group(g)->startDate(), workDay(2, 9));
    // The children are one day long by default, so the span closes on the evening of the same day.
    EXPECT_EQ(group(g)->endDate(), workDay(2, 18));

    // Earlier again: the children without predecessors follow.
    group(g)->startDate(workDay(1, 9));
    for (qint64 id : {a, b, m})
        EXPECT_EQ(item(id)->startDate(), workDay(1, 9)) << id;
    EXPECT_EQ(group(g)->startDate(), workDay(1, 9));
}

TEST_F(OutlineTest, MovedGroupPushesItsChildrenWhenPlanningBackward)
{
    const qint64 g = addGroup();
    const qint64 a = addInto(g);
    const qint64 b = addInto(g);
    backward(workDay(4, 18));
    group(g)->endDate(workDay(4, 18));
    // These assertions fix the starting point at the project's end; without them the move to day 2
    // below could pass for the wrong reason.
    ASSERT_EQ(task(a)->endDate(), workDay(4, 18));
    ASSERT_EQ(task(b)->endDate(), workDay(4, 18));
    group(g)->endDate(workDay(2, 18));
    EXPECT_EQ(task(a)->endDate(), workDay(2, 18)) << task(a)->endDate()->toIsoString().toStdString();
    EXPECT_EQ(task(b)->endDate(), workDay(2, 18));
    EXPECT_EQ(group(g)->endDate(), workDay(2, 18));
    EXPECT_EQ(group(g)->startDate(), workDay(2, 9));
    EXPECT_TRUE(brokenOutline(project).isEmpty());
}

TEST_F(OutlineTest, GroupBoundsItsChildrenThroughItsPredecessor)
{
    const qint64 g = addGroup();
    const qint64 a = addInto(g);
    const qint64 b = addInto(g);
    // Item 0 is the project's first task and fills day 0, so the group and its children can start
    // on day 1 at the earliest.
    ASSERT_TRUE(Relation::createDefaultFrom(0, g, document.get()));
    EXPECT_EQ(group(g)->startDate(), workDay(1, 9));
    EXPECT_EQ(task(a)->startDate(), workDay(1, 9));
    EXPECT_EQ(task(b)->startDate(), workDay(1, 9));
    // The predecessor grows: the group and everything in it moves on.
    task(0)->duration(16 * kOneHour);
    EXPECT_EQ(group(g)->startDate(), workDay(2, 9));
    EXPECT_EQ(task(a)->startDate(), workDay(2, 9));
    EXPECT_EQ(task(b)->startDate(), workDay(2, 9));
    // A child cannot be put before the group's bound.
    task(a)->startDate(workDay(0, 9));
    // The request for day 0 is not refused outright: the child lands on the earliest start that
    // the group's predecessor allows.
    EXPECT_EQ(task(a)->startDate(), workDay(2, 9));
    EXPECT_TRUE(brokenRelationBounds(project).isEmpty());
}

TEST_F(OutlineTest, GroupBoundsItsChildrenThroughItsSuccessorPlanningBackward)
{
    const qint64 g = addGroup();
    const qint64 a = addInto(g);
    const qint64 y = addTask();
    backward(workDay(4, 18));
    ASSERT_TRUE(Relation::createDefaultFrom(g, y, document.get()));
    // Planning backward, the last task ends at the project's end on day 4 and takes that one day,
    // which leaves the close of day 3 as the latest end for the group.
    EXPECT_EQ(task(y)->endDate(), workDay(4, 18));
    EXPECT_EQ(task(a)->endDate(), workDay(3, 18));
    EXPECT_EQ(group(g)->endDate(), workDay(3, 18));
    task(y)->duration(16 * kOneHour); // starts Thursday now
    // With 16 hours the successor fills days 3 and 4, so the group and its child have to end on
    // day 2.
    EXPECT_EQ(task(a)->endDate(), workDay(2, 18));
    EXPECT_EQ(group(g)->endDate(), workDay(2, 18));
    EXPECT_TRUE(brokenRelationBounds(project).isEmpty());
}

// A child group is bound by what binds its parent (here the project's start), not by the span its
// own children give the parent: it moves earlier, and the parent follows.
TEST_F(OutlineTest, ChildGroupIsBoundByItsParentsBoundsNotItsCurrentStart)
{
    const qint64 outer = addGroup();
    group(outer)->startDate(workDay(2, 9));
    const qint64 inner = addInto(outer, kGroupKind);
    addInto(inner);
    // The outer group's start on day 2 comes from its children. If it bounded them in turn, no
    // child could ever move the outer group earlier.
    EXPECT_EQ(group(inner)->minStartDate(), workDay(0, 9));
    group(inner)->startDate(workDay(0, 9));
    EXPECT_EQ(group(inner)->startDate(), workDay(0, 9));
    EXPECT_EQ(group(outer)->startDate(), workDay(0, 9));
}

TEST_F(OutlineTest, PinnedGroupStaysUnlessItLeavesTheProject)
{
    const qint64 g = addGroup();
    addInto(g);
    group(g)->startDate(workDay(2, 9));
    // Holds the start in place, so that computing it again on the next line leaves day 2 as it is.
    // The hold gives way once the project itself starts later.
    group(g)->isStartDateConstant(true);
    group(g)->enumerateStartDate();
    EXPECT_EQ(group(g)->startDate(), workDay(2, 9));
    // Once the project starts after it, it moves with the project.
    project->startDate(workDay(3, 9));
    EXPECT_EQ(group(g)->startDate(), workDay(3, 9));
}

// --- construction, conversion, copy --------------------------------------------------------------

TEST_F(OutlineTest, TaskBecomesGroupUnderTheSameIdentifier)
{
    const qint64 b = addTask();
    ASSERT_TRUE(Relation::createDefaultFrom(0, b, document.get()));
    task(b)->taskCost(40);
    // The date is copied out because the conversion puts a Group in the place of this Task.
    const Date start = *task(b)->startDate();
    project->transformTask(b, kGroupKind);
    Group *converted = group(b);
    ASSERT_TRUE(converted);
    // Position counts from 0 while the outline code counts from 1, so the second item has position
    // 1 and code 2.
    EXPECT_EQ(converted->currentPosition(), 1);
    EXPECT_EQ(converted->father(), -1);
    EXPECT_EQ(converted->relations().size(), 1);
    EXPECT_EQ(converted->WBSString(), QStringLiteral("2"));
    EXPECT_EQ(converted->startDate(), start);
    // The new group is empty, so its end falls back to its start, and the task's cost of 40 is
    // gone because a group's cost comes only from its children.
    EXPECT_EQ(converted->endDate(), start);
    EXPECT_EQ(converted->taskCost(), 0.0);
    EXPECT_EQ(converted->completed(), 0.0f);
    EXPECT_TRUE(converted->allChildren().isEmpty());
    // A group does not become a group again; with children it does not become a task or milestone.
    EXPECT_EQ(Group::toGroupFrom(*converted, document.get()), nullptr);
    // Once the group has a child, both conversions below leave it as it is.
    addInto(b);
    project->transformTask(b, kTaskKind);
    project->transformTask(b, kMileStoneKind);
    EXPECT_TRUE(group(b));
    EXPECT_TRUE(brokenOutline(project).isEmpty());
}

TEST_F(OutlineTest, TaskBecomesGroupAtItsEndPlanningBackward)
{
    backward(workDay(4, 18));
    // Planning backward keeps the end and not the start, so the empty group collapses onto the
    // task's old end.
    const Date end = *task(0)->endDate();
    project->transformTask(0, kGroupKind);
    EXPECT_EQ(group(0)->startDate(), end);
    EXPECT_EQ(group(0)->endDate(), end);
}

TEST_F(OutlineTest, GroupCopyIsBareAndAtTheEnd)
{
    const qint64 g = addGroup();
    addInto(g);
    ASSERT_TRUE(Relation::createDefaultFrom(0, g, document.get()));
    // The caller owns the copy, and the project does not list it. It has nevertheless used up an
    // id from the project's counter, and its position is one past the last listed item.
    const std::unique_ptr<Group> copy = group(g)->copy();
    EXPECT_EQ(copy->uniqueID(), project->taskCurID() - 1);
    EXPECT_NE(copy->uniqueID(), g);
    EXPECT_EQ(copy->currentPosition(), qint64(project->allTasks().size()));
    EXPECT_EQ(copy->father(), -1);
    EXPECT_TRUE(copy->allChildren().isEmpty());
    EXPECT_TRUE(copy->relations().isEmpty());
    EXPECT_TRUE(copy->WBSString().isEmpty());
    EXPECT_EQ(copy->startDate(), group(g)->startDate());
}

TEST_F(OutlineTest, ParentChangeRules)
{
    const qint64 outer = addGroup();
    const qint64 inner = addInto(outer, kGroupKind);
    const qint64 leaf = addInto(inner);
    EXPECT_TRUE(group(outer)->isAncestorFor(leaf));
    EXPECT_FALSE(group(inner)->isAncestorFor(outer));

    group(inner)->father(inner); // itself
    group(inner)->father(outer); // unchanged
    EXPECT_EQ(group(inner)->father(), outer);
    // Into its own descendant: refused, nothing changes.
    group(outer)->father(inner);
    EXPECT_EQ(group(outer)->father(), -1);
    EXPECT_FALSE(group(inner)->allChildren().contains(outer));
    // A plain task or nothing as parent means top level.
    group(inner)->father(0);
    EXPECT_EQ(group(inner)->father(), -1);
    EXPECT_FALSE(group(outer)->allChildren().contains(inner));
    EXPECT_TRUE(brokenOutline(project).isEmpty());
}

TEST_F(OutlineTest, OutlineCodesNumberChildrenByPosition)
{
    const qint64 g = addGroup();
    const qint64 first = addInto(g);
    const qint64 second = addInto(g); // added first after the group: position before `first`
    // The code is the given prefix, a dot and the number; the children then append their own
    // place, counted from 1. With the empty prefix below there is no leading dot, only the number.
    group(g)->formWBSStringFromString(QStringLiteral("2.1"), 4);
    EXPECT_EQ(group(g)->WBSString(), QStringLiteral("2.1.4"));
    EXPECT_EQ(item(second)->WBSString(), QStringLiteral("2.1.4.1"));
    EXPECT_EQ(item(first)->WBSString(), QStringLiteral("2.1.4.2"));
    group(g)->formWBSStringFromString(QString(), 3);
    EXPECT_EQ(group(g)->WBSString(), QStringLiteral("3"));
    EXPECT_EQ(item(first)->WBSString(), QStringLiteral("3.2"));
}

TEST_F(OutlineTest, DeletingAGroupTakesItsWholeBranch)
{
    const qint64 g = addGroup();
    const qint64 a = addInto(g);
    const qint64 inner = addInto(g, kGroupKind);
    const qint64 deep = addInto(inner);
    const qint64 m = addInto(g, kMileStoneKind);
    const qint64 y = addTask();
    ASSERT_TRUE(Relation::createDefaultFrom(0, g, document.get()));
    ASSERT_TRUE(Relation::createDefaultFrom(g, y, document.get()));
    // This relation starts two levels down and ends outside the branch, so the deletion has to
    // clear relations of deep members as well as those of the group itself.
    ASSERT_TRUE(Relation::createDefaultFrom(deep, y, kFinishToFinish, 0.0, document.get()));
    project->removeTask(g);
    for (qint64 id : {g, a, inner, deep, m})
        EXPECT_FALSE(item(id)) << id;
    EXPECT_TRUE(project->allRelations().empty());
    EXPECT_TRUE(task(0)->relations().isEmpty());
    EXPECT_TRUE(task(y)->relations().isEmpty());
    // What remains is the project's first task and the one that followed the group.
    EXPECT_EQ(project->allTasks().size(), 2u);
    EXPECT_TRUE(brokenOutline(project).isEmpty());
}

// --- loops through parents and children ----------------------------------------------------------

TEST_F(OutlineTest, RelationIntoAGroupWhoseChildLeadsBackIsALoop)
{
    const qint64 g = addGroup();
    const qint64 c = addInto(g);
    const qint64 y = addTask();
    ASSERT_TRUE(Relation::createDefaultFrom(c, y, document.get()));
    // Relating the task to the group would put all of the group's children after it, including the
    // child it already waits for.
    EXPECT_FALSE(Relation::createDefaultFrom(y, g, document.get()));
}

TEST_F(OutlineTest, RelationIntoAChildGroupWhoseParentLeadsBackIsALoop)
{
    const qint64 g1 = addGroup();
    const qint64 g2 = addInto(g1, kGroupKind);
    const qint64 y = addTask();
    ASSERT_TRUE(Relation::createDefaultFrom(g1, y, document.get()));
    // The task waits for the whole outer group, and the inner group is part of that, so it cannot
    // also wait for the task.
    EXPECT_FALSE(Relation::createDefaultFrom(y, g2, document.get()));
}

TEST_F(OutlineTest, RelationFromAChildBackToTheGroupBeforeItsParentIsALoop)
{
    const qint64 g = addGroup();
    const qint64 h = addGroup();
    const qint64 p = addInto(h);
    ASSERT_TRUE(Relation::createDefaultFrom(g, h, document.get()));
    // The child inherits its group's place after the first group, so it cannot lead back to that
    // group.
    EXPECT_FALSE(Relation::createDefaultFrom(p, g, document.get()));
    // Between a group and what it holds there is no relation at all.
    EXPECT_FALSE(Relation::createDefaultFrom(h, p, document.get()));
    EXPECT_EQ(project->allRelations().size(), 1u);
}

// Reduced from random outlines: the loop runs through a member two levels down, under a child group
// that has no relations of its own.
TEST_F(OutlineTest, RelationClosingALoopThroughADeepMemberIsALoop)
{
    const qint64 outer = addGroup();
    const qint64 inner = addInto(outer, kGroupKind);
    const qint64 deep = addInto(inner);
    const qint64 a = addTask();
    const qint64 b = addTask();
    ASSERT_TRUE(Relation::createDefaultFrom(a, outer, document.get()));
    ASSERT_TRUE(Relation::createDefaultFrom(deep, b, document.get()));
    // The path is b to a, a to the outer group, down to its deep member, and from there to b
    // again. The relation is refused even though it is start-to-finish with a lag.
    EXPECT_FALSE(Relation::createDefaultFrom(b, a, kStartToFinish, 4 * kOneHour, document.get()));
    EXPECT_EQ(project->allRelations().size(), 2u);
    EXPECT_TRUE(brokenRelationBounds(project).isEmpty());
}

// --- assignments through a group -----------------------------------------------------------------

TEST_F(OutlineTest, AssignmentGivenToAGroupReachesItsMilestones)
{
    auto sand = Materials::initWithDefaultsAndTitle(QStringLiteral("Sand"), document.get());
    // The id is set before the object is moved into the project, which takes ownership of it; the
    // tests then use the number 7 directly.
    sand->setUniqueID(7);
    project->addResourceObject(std::move(sand));
    const qint64 g = addGroup();
    const qint64 inner = addInto(g, kGroupKind);
    const qint64 m1 = addInto(g, kMileStoneKind);
    const qint64 m2 = addInto(inner, kMileStoneKind);
    group(g)->addResourceWithID(7);
    EXPECT_TRUE(milestone(m1)->resources().contains(7));
    EXPECT_TRUE(milestone(m2)->resources().contains(7));
    // Only direct children that are not groups count in the group's table.
    EXPECT_EQ(group(g)->resources(), (QHash<qint64, double>{{7, 1.0}}));
    EXPECT_EQ(group(g)->assignmentStringValueForResourceID(7), QStringLiteral(" 1 of 1 tasks assigned"));
    EXPECT_EQ(group(g)->infoStringForResource(7), QStringLiteral("Sand [1 of 2]"));
    EXPECT_FALSE(group(g)->infoStringForResource(8).has_value());
    project->removeTask(g);
    // Deleting the branch must also clear the material's own list of tasks, which would otherwise
    // name items that no longer exist.
    EXPECT_TRUE(project->resourceFromID(7)->tasks().isEmpty());
}

// A pass re-dates a group once per re-dated child and the resources' totals only when asked: after
// each move of the predecessor, there and back, the groups, the children and the people hold what a
// fresh roll-up over the present dates gives, and a group that changed has said so.
TEST_F(OutlineTest, GroupAndResourceTotalsAfterAPassMatchAFreshRollUp)
{
    Staff *ann = dynamic_cast<Staff *>(project->resourceFromID(project->addResource()));
    Staff *bob = dynamic_cast<Staff *>(project->resourceFromID(project->addResource()));
    ASSERT_TRUE(ann && bob);
    ann->costToUse(5);
    ann->costPerHour(10);
    bob->costPerHour(20);
    const qint64 lead = addTask();
    const qint64 outer = addGroup();
    const qint64 g = addInto(outer, kGroupKind);
    std::vector<qint64> children;
    // A new child is placed first in its group, so inserting at the front keeps this list in
    // outline order.
    for (int i = 0; i < 4; ++i)
        children.insert(children.begin(), addInto(g));
    ASSERT_TRUE(Relation::createDefaultFrom(lead, children.front(), document.get()));
    for (size_t i = 1; i < children.size(); ++i)
        ASSERT_TRUE(Relation::createDefaultFrom(children[i - 1], children[i], document.get()));
    task(children[0])->addResourceWithID(ann->uniqueID());
    task(children[1])->addResourceWithID(ann->uniqueID());
    task(children[1])->addResourceWithID(bob->uniqueID());
    task(children[1])->setAssignment(50, bob->uniqueID());
    task(children[2])->addResourceWithID(bob->uniqueID());
    // A day and a half, so that the chain does not end on a whole day.
    task(children[3])->duration(12 * kOneHour);

    SchedulingEnvironment *e = document->schedulingEnvironment();
    // The moves go later within a day, later by days and back again. Day 1 at 11:00 is reached
    // once from an earlier and once from a later date, which would reveal a result that depends on
    // the previous state.
    const struct
    {
        int day;
        int hour;
    } moves[] = {{1, 9}, {1, 11}, {1, 15}, {3, 9}, {1, 11}, {0, 9}};
    for (const auto &move : moves) {
        // Read before the move, because posts are demanded only if the group's start really
        // changes. The recorder is made anew for each move, so posts from an earlier one cannot
        // satisfy the check.
        const OptionalDate groupStart = group(g)->startDate();
        NotificationRecorder posts(document.get(), {QStringLiteral("ChangeTask")});
        task(lead)->startDate(workDay(move.day, move.hour));
        SCOPED_TRACE(iso(task(lead)->startDate()));
        if (group(g)->startDate() != groupStart) {
            EXPECT_TRUE(posts.posts.contains(QStringLiteral("ChangeTask:%1").arg(g)));
            EXPECT_TRUE(posts.posts.contains(QStringLiteral("ChangeTask:%1").arg(outer)));
        }
        ASSERT_TRUE(brokenRelationBounds(project).isEmpty());
        // The expected values are rolled up here from the children alone: earliest start, latest
        // end and plain sums.
        OptionalDate first;
        OptionalDate last;
        double effort = 0.0;
        double resourcesCost = 0.0;
        for (qint64 id : children) {
            const Task *child = task(id);
            if (!first || *child->startDate() < *first)
                first = child->startDate();
            if (!last || *child->endDate() > *last)
                last = child->endDate();
            effort += child->effort();
            resourcesCost += child->resourcesCost();
            // Asks both people for each child, so someone who is not assigned to it has to
            // contribute nothing.
            EXPECT_DOUBLE_EQ(child->resourcesCost(), ann->costForTask(id) + bob->costForTask(id));
        }
        EXPECT_EQ(group(g)->startDate(), first);
        EXPECT_EQ(group(g)->endDate(), last);
        // Counted by the calendar over the span, not summed from the children, since there may be
        // gaps between them.
        EXPECT_DOUBLE_EQ(group(g)->duration(), double(e->workSeconds(group(g), first, last)));
        EXPECT_DOUBLE_EQ(group(g)->effort(), effort);
        EXPECT_DOUBLE_EQ(group(g)->resourcesCost(), resourcesCost);
        // The outer group holds only the inner one, so it has to show the same dates and sums one
        // level further up.
        EXPECT_EQ(group(outer)->startDate(), first);
        EXPECT_EQ(group(outer)->endDate(), last);
        EXPECT_DOUBLE_EQ(group(outer)->duration(), double(e->workSeconds(group(outer), first, last)));
        EXPECT_DOUBLE_EQ(group(outer)->effort(), effort);
        EXPECT_DOUBLE_EQ(group(outer)->resourcesCost(), resourcesCost);
        for (Staff *person : {ann, bob}) {
            double total = 0.0;
            for (qint64 id : person->tasks())
                total += person->costForTask(id);
            EXPECT_DOUBLE_EQ(person->totalCost(), total) << person->title().toStdString();
            // Compares the periods the person hands out with a set built on the spot.
            EXPECT_TRUE(person->periodsForVisualDiagram() == person->createPeriodsForVisualDiagram())
                << person->title().toStdString();
        }
    }
}

// Groups keep their assignment tally, effort-line key and list of children, and every item its rate,
// from one edit to the next. Each step below changes one thing they are made from, with everything
// kept just asked for: what they answer afterwards is what the plan gives afresh.
TEST_F(OutlineTest, KeptTalliesAndRatesFollowEveryChange)
{
    Staff *ann = dynamic_cast<Staff *>(project->resourceFromID(project->addResource()));
    Staff *bob = dynamic_cast<Staff *>(project->resourceFromID(project->addResource()));
    ASSERT_TRUE(ann && bob);
    auto sand = Materials::initWithDefaultsAndTitle(QStringLiteral("Sand"), document.get());
    // Read before the move on the next line hands the object over.
    const qint64 sandID = sand->uniqueID();
    project->addResourceObject(std::move(sand));
    bob->costPerHour(20);
    const qint64 lead = addTask();
    const qint64 outer = addGroup();
    const qint64 g = addInto(outer, kGroupKind);
    std::vector<qint64> children;
    for (int i = 0; i < 4; ++i)
        children.push_back(addInto(g));
    const qint64 loose = addTask();
    ASSERT_TRUE(Relation::createDefaultFrom(lead, children[0], document.get()));
    for (size_t i = 1; i < children.size(); ++i)
        ASSERT_TRUE(Relation::createDefaultFrom(children[i - 1], children[i], document.get()));

    // The steps build on each other and run in this order: the loose task has to join the group
    // before it can be deleted as one of its children, and no step after bob's removal refers to
    // him.
    const struct
    {
        const char *name;
        std::function<void()> change;
    } steps[] = {
        {"nothing assigned yet", [] {}},
        {"ann on a child", [&] { task(children[0])->addResourceWithID(ann->uniqueID()); }},
        {"bob at half on another",
         [&] {
             task(children[1])->addResourceWithID(bob->uniqueID());
             task(children[1])->setAssignment(50, bob->uniqueID());
         }},
        {"ann also on the second", [&] { task(children[1])->addResourceWithID(ann->uniqueID()); }},
        {"a pass moves the chain", [&] { task(lead)->startDate(workDay(2, 11)); }},
        {"bob's productivity", [&] { bob->productivity(200); }},
        {"ann's units", [&] { ann->unit(50); }},
        {"an assigned task joins the group",
         [&] {
             // Assigned while still outside the group, so that it is the change of parent, not the
             // assignment, that has to renew the group's tally.
             task(loose)->addResourceWithID(bob->uniqueID());
             task(loose)->father(g);
         }},
        {"an assigned child leaves it", [&] { task(children[1])->father(-1); }},
        {"a child becomes a milestone", [&] { project->transformTask(children[2], kMileStoneKind); }},
        {"material given to the group", [&] { group(g)->addResourceWithID(sandID); }},
        {"ann released", [&] { task(children[0])->removeResourceWithID(ann->uniqueID()); }},
        {"an assigned child deleted", [&] { project->removeTask(loose); }},
        {"bob deleted", [&] { project->removeResource(bob->uniqueID()); }},
        {"the pass back", [&] { task(lead)->startDate(workDay(0, 9)); }},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        // Besides finding differences, this asks for the values again, so the next change meets
        // freshly kept ones.
        const QStringList stale = staleKeptValues(project);
        EXPECT_TRUE(stale.isEmpty()) << stale.join(QStringLiteral("; ")).toStdString();
    }
    // The material given to the group is still on its children at the end. An empty tally here
    // would mean that the last comparisons had nothing to compare.
    EXPECT_NE(group(g)->effortLineID(), QStringLiteral("None"));
}
