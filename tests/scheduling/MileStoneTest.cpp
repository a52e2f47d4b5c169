/*
 * Checks how milestones are dated, bound by relations, stepped in completion and cost, converted,
 * copied, moved, deleted and given resources. Each test edits a small outline through the project
 * and reads the result back by item number, since a conversion puts another object under the same
 * number. The plan starts on Monday 5 January 2026 with task 0, one working day long, and working
 * days run from 9 to 18 with an hour's break at 13. Planning backward has to be switched on by the
 * test, through backward().
 */
#include "OutlineFixture.h"
#include "model/Staff.h"

using namespace schedtest;

TEST_F(OutlineTest, NewMilestoneTakesItsParentsDate)
{
    const qint64 m = addMilestone();
    EXPECT_EQ(milestone(m)->startDate(), workDay(0, 9));
    EXPECT_EQ(milestone(m)->endDate(), workDay(0, 9));
    EXPECT_EQ(milestone(m)->title(), QStringLiteral("Milestone 2"));
    // The group is put on Wednesday so that its date differs from the project's start: the inner
    // milestone can then have got Wednesday from its parent alone.
    const qint64 g = addGroup();
    group(g)->startDate(workDay(2, 9));
    addInto(g);
    const qint64 inner = addInto(g, kMileStoneKind);
    EXPECT_EQ(milestone(inner)->startDate(), workDay(2, 9));
    EXPECT_EQ(milestone(inner)->father(), g);
}

TEST_F(OutlineTest, NewMilestonePlanningBackwardSitsAtTheParentsEnd)
{
    // Friday at 18:00 becomes the project's end, and a new top-level milestone lands there instead
    // of on Monday at 9:00.
    backward(workDay(4, 18));
    const qint64 m = addMilestone();
    EXPECT_EQ(milestone(m)->startDate(), workDay(4, 18));
}

TEST_F(OutlineTest, MilestoneDateSnapsToTheNextWorkingMoment)
{
    const qint64 m = addMilestone();
    milestone(m)->startDate(localDate(2026, 1, 10, 12, 0)); // Saturday
    // Day 5 is the first of the second week: 5 / 5 = 1 week and 5 % 5 = 0 days, so Monday 12
    // January.
    EXPECT_EQ(milestone(m)->startDate(), workDay(5, 9));
    // 13:00 plus 1800 seconds is 13:30, inside the break, so work resumes at 14:00.
    milestone(m)->startDate(workDay(1, 13) .addingTimeInterval(1800)); // lunch break
    EXPECT_EQ(milestone(m)->startDate(), workDay(1, 14));
    // A milestone has no length, so setting its end moves its start as well.
    milestone(m)->endDate(workDay(2, 10));
    EXPECT_EQ(milestone(m)->startDate(), workDay(2, 10));
    EXPECT_EQ(milestone(m)->endDate(), workDay(2, 10));
}

TEST_F(OutlineTest, MilestoneIsBoundByItsPredecessorPlanningForward)
{
    const qint64 m = addMilestone();
    ASSERT_TRUE(Relation::createDefaultFrom(0, m, document.get()));
    // Task 0 fills Monday, and the next working moment after its end is Tuesday at 9:00. An
    // earlier date falls back to that bound, while a later one, such as Thursday, is kept.
    EXPECT_EQ(milestone(m)->startDate(), workDay(1, 9));
    milestone(m)->startDate(workDay(0, 10));
    EXPECT_EQ(milestone(m)->startDate(), workDay(1, 9));
    milestone(m)->startDate(workDay(3, 9));
    EXPECT_EQ(milestone(m)->startDate(), workDay(3, 9));
    // The predecessor grows past it: the milestone moves on, and its successor after it.
    const qint64 after = addTask();
    ASSERT_TRUE(Relation::createDefaultFrom(m, after, document.get()));
    // 40 hours are five days of eight, Monday to Friday, so both followers go to Monday 12
    // January. The milestone takes no time, which lets its successor start at the same moment.
    task(0)->duration(40 * kOneHour);
    EXPECT_EQ(milestone(m)->startDate(), workDay(5, 9));
    EXPECT_EQ(task(after)->startDate(), workDay(5, 9));
    EXPECT_TRUE(brokenRelationBounds(project).isEmpty());
}

TEST_F(OutlineTest, MilestoneIsBoundByItsSuccessorPlanningBackward)
{
    const qint64 m = addMilestone();
    backward(workDay(4, 18));
    ASSERT_TRUE(Relation::createDefaultFrom(m, 0, document.get()));
    // The successor takes Friday: the milestone can be no later than its start.
    EXPECT_EQ(milestone(m)->startDate(), workDay(4, 9));
    // Friday at 15:00 is past the successor's start and is pulled back to 9:00; Wednesday, being
    // earlier, is accepted.
    milestone(m)->startDate(workDay(4, 15));
    EXPECT_EQ(milestone(m)->startDate(), workDay(4, 9));
    milestone(m)->startDate(workDay(2, 9));
    EXPECT_EQ(milestone(m)->startDate(), workDay(2, 9));
    // Re-dated, it goes as late as the successor lets it.
    task(0)->duration(16 * kOneHour);
    // 16 hours back from Friday evening are Thursday and Friday, so the limit is Thursday at 9:00.
    // The milestone leaves its hand-set Wednesday for it.
    EXPECT_EQ(milestone(m)->startDate(), workDay(3, 9));
    task(0)->duration(32 * kOneHour); // now starts Tuesday
    EXPECT_EQ(milestone(m)->startDate(), workDay(1, 9));
    EXPECT_TRUE(brokenRelationBounds(project).isEmpty());
}

TEST_F(OutlineTest, MilestoneInAGroupTakesTheRelationDateBeyondTheGroupsEnd)
{
    const qint64 g = addGroup();
    const qint64 m = addInto(g, kMileStoneKind);
    const qint64 y = addTask();
    backward(workDay(4, 18));
    // The group placed by hand takes its milestone along; re-dated, a milestone goes to its group's
    // latest end, not the group's current one.
    group(g)->endDate(workDay(2, 18));
    ASSERT_EQ(iso(milestone(m)->startDate()), iso(workDay(2, 18)));
    // Friday's task allows the milestone no more than its start.
    ASSERT_TRUE(Relation::createDefaultFrom(m, y, document.get()));
    EXPECT_EQ(milestone(m)->startDate(), workDay(4, 9)) << iso(milestone(m)->startDate());
    // The group's end follows its milestone from Wednesday evening to Friday morning.
    EXPECT_EQ(group(g)->endDate(), workDay(4, 9));
    EXPECT_TRUE(brokenRelationBounds(project).isEmpty());
}

TEST_F(OutlineTest, PinnedMilestoneKeepsItsDateWhileInsideTheProject)
{
    const qint64 m = addMilestone();
    milestone(m)->startDate(workDay(2, 9));
    milestone(m)->isStartDateConstant(true);
    // A re-date asked for directly must leave the pinned date alone.
    milestone(m)->enumerateStartDate();
    EXPECT_EQ(milestone(m)->startDate(), workDay(2, 9));
    milestone(m)->startDate(workDay(3, 9)); // later: stored
    EXPECT_EQ(milestone(m)->startDate(), workDay(3, 9));
    milestone(m)->startDate(workDay(1, 9)); // earlier: its own date bounds it
    EXPECT_EQ(milestone(m)->startDate(), workDay(3, 9));
    // Friday is later than the pinned Thursday, and here the project's start wins over the pin.
    project->startDate(workDay(4, 9));
    EXPECT_EQ(milestone(m)->startDate(), workDay(4, 9));
}

TEST_F(OutlineTest, MilestoneIgnoresLengthAndPostsNothingWhenNothingMoves)
{
    const qint64 m = addMilestone();
    // Created after the milestone, so posts from adding it are not recorded.
    NotificationRecorder recorder(document.get(), {QStringLiteral("ChangeTask")});
    milestone(m)->duration(3600);
    milestone(m)->effort(3600);
    milestone(m)->enumerateStartDate();
    EXPECT_EQ(milestone(m)->duration(), 0.0);
    EXPECT_EQ(milestone(m)->effort(), 0.0);
    EXPECT_TRUE(recorder.posts.isEmpty());
}

namespace {
struct CompletionCase
{
    const char *name;
    float start;
    int op; // 0 set, 1 add, 2 minus
    // Add and minus cut this to a whole number; set uses it as it is.
    float value;
    float expected;
    const char *text;
};

// Adding zero, or taking away an amount out of range, means a step of ten: 95 + 10 is capped at
// 100, and 50 with 500 taken away gives 40. Setting a value outside 0 to 100 changes nothing.
// Rounding touches the text alone: 99.5 is stored as such and shown as 100%.
const CompletionCase kCompletions[] = {
    {"SetInRange", 0, 0, 37.5f, 37.5f, "38%"},
    {"AboveHundredIgnored", 20, 0, 101, 20, "20%"},
    {"BelowZeroIgnored", 20, 0, -1, 20, "20%"},
    {"UnderOnePercent", 0, 0, 0.4f, 0.4f, "<1%"},
    {"RoundsHalfUp", 0, 0, 99.5f, 99.5f, "100%"},
    {"AddZeroStepsByTen", 95, 1, 0, 100, "100%"},
    {"AddFive", 20, 1, 5, 25, "25%"},
    {"MinusPastZero", 5, 2, 10, 0, "0%"},
    {"MinusOutOfRangeStepsByTen", 50, 2, 500, 40, "40%"},
};

class MilestoneCompletion : public OutlineTest, public ::testing::WithParamInterface<CompletionCase> {};
} // namespace

TEST_P(MilestoneCompletion, StepsAndText)
{
    const CompletionCase &c = GetParam();
    MileStone *m = milestone(addMilestone());
    // The starting value passes through the same range check as the set case, so a row's start
    // must lie within 0 to 100 to take effect.
    m->completed(c.start);
    switch (c.op) {
    case 0: m->completed(c.value); break;
    case 1: m->addCompletion(qint64(c.value)); break;
    default: m->minusCompletion(qint64(c.value)); break;
    }
    EXPECT_FLOAT_EQ(m->completed(), c.expected);
    EXPECT_EQ(m->completedStringValue(), QString::fromLatin1(c.text));
}

// The name field becomes part of the test's name, so it must be unique in the table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, MilestoneCompletion, ::testing::ValuesIn(kCompletions),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(OutlineTest, MilestoneCompletionReachesEveryAncestor)
{
    const qint64 outer = addGroup();
    const qint64 inner = addInto(outer, kGroupKind);
    const qint64 m = addInto(inner, kMileStoneKind);
    NotificationRecorder recorder(document.get(), {QStringLiteral("ChangeCompleted")});
    milestone(m)->completed(60);
    EXPECT_FLOAT_EQ(group(inner)->completed(), 60);
    EXPECT_FLOAT_EQ(group(outer)->completed(), 0); // a child group adds effort only, and has none
    EXPECT_TRUE(recorder.posts.contains(QStringLiteral("ChangeCompleted:%1").arg(inner)));
    // The outer group is notified even though its own figure stays at 0.
    EXPECT_TRUE(recorder.posts.contains(QStringLiteral("ChangeCompleted:%1").arg(outer)));
}

TEST_F(OutlineTest, MilestoneCostIsNeverNegativeAndCapped)
{
    MileStone *m = milestone(addMilestone());
    m->taskCost(-5);
    EXPECT_EQ(m->taskCost(), 0.0);
    m->taskCost(999999995.0);
    // 999999995 + 10 would pass the limit, so the cost stops at 999999999.99.
    m->addTaskCost(10);
    EXPECT_DOUBLE_EQ(m->taskCost(), 999999999.99);
    // Zero stands for a step of ten here as well, which gives 999999989.99.
    m->minusTaskCost(0);
    EXPECT_DOUBLE_EQ(m->taskCost(), 999999989.99);
}

// --- construction, conversion, copy, deletion ----------------------------------------------------

TEST_F(OutlineTest, MilestoneConversions)
{
    const qint64 g = addGroup();
    addInto(g);
    project->transformTask(g, kMileStoneKind); // a group with children stays a group
    EXPECT_TRUE(group(g));
    const qint64 empty = addGroup();
    project->transformTask(empty, kMileStoneKind);
    ASSERT_TRUE(milestone(empty));
    // Converting something that is already a milestone yields no new object.
    EXPECT_EQ(MileStone::toMilestoneFrom(*milestone(empty), document.get()), nullptr);

    task(0)->completed(40);
    task(0)->taskCost(12);
    backward(workDay(4, 18));
    // Copied before the conversion, which replaces the task this date belongs to. Planning
    // backward, the milestone takes the task's end.
    const Date end = *task(0)->endDate();
    project->transformTask(0, kMileStoneKind);
    ASSERT_TRUE(milestone(0));
    EXPECT_EQ(milestone(0)->startDate(), end);
    EXPECT_FLOAT_EQ(milestone(0)->completed(), 40);
    EXPECT_DOUBLE_EQ(milestone(0)->taskCost(), 12);
    EXPECT_EQ(milestone(0)->duration(), 0.0);
    // And back to a task.
    project->transformTask(0, kTaskKind);
    EXPECT_TRUE(task(0));
    EXPECT_TRUE(brokenOutline(project).isEmpty());
}

TEST_F(OutlineTest, MilestoneCopyIsAtTheEndWithoutRelations)
{
    const qint64 g = addGroup();
    const qint64 m = addInto(g, kMileStoneKind);
    ASSERT_TRUE(Relation::createDefaultFrom(0, m, document.get()));
    milestone(m)->completed(30);
    const std::unique_ptr<MileStone> copy = milestone(m)->copy();
    EXPECT_NE(copy->uniqueID(), m);
    // Positions count from 0, so the number of items is the next free position. The copy belongs
    // to the caller, and its parent is not carried over.
    EXPECT_EQ(copy->currentPosition(), qint64(project->allTasks().size()));
    EXPECT_EQ(copy->father(), -1);
    EXPECT_TRUE(copy->relations().isEmpty());
    EXPECT_TRUE(copy->conflicts().isEmpty());
    EXPECT_EQ(copy->startDate(), milestone(m)->startDate());
    EXPECT_FLOAT_EQ(copy->completed(), 30);
}

TEST_F(OutlineTest, DeletingAMilestoneRemovesItsRelations)
{
    const qint64 m = addMilestone();
    const qint64 after = addTask();
    ASSERT_TRUE(Relation::createDefaultFrom(0, m, document.get()));
    ASSERT_TRUE(Relation::createDefaultFrom(m, after, document.get()));
    project->removeTask(m);
    // Both relations go, and no direct one from task 0 to the later task takes their place.
    EXPECT_TRUE(project->allRelations().empty());
    EXPECT_TRUE(task(0)->relations().isEmpty());
    EXPECT_TRUE(task(after)->relations().isEmpty());
    EXPECT_TRUE(brokenOutline(project).isEmpty());
}

TEST_F(OutlineTest, MilestoneParentChange)
{
    const qint64 g = addGroup();
    addInto(g);
    // 24 hours fill Monday to Wednesday, so the relation holds the group to Thursday at 9:00, and
    // the milestone moved into it must go there too.
    task(0)->duration(24 * kOneHour);
    ASSERT_TRUE(Relation::createDefaultFrom(0, g, document.get()));
    const qint64 m = addMilestone();
    milestone(m)->father(g); // forward: moved to the group's bound
    EXPECT_EQ(milestone(m)->startDate(), workDay(3, 9)) << iso(milestone(m)->startDate());
    EXPECT_EQ(group(g)->startDate(), workDay(3, 9));
    EXPECT_TRUE(group(g)->allChildren().contains(m));
    milestone(m)->father(0); // a plain task: top level
    EXPECT_EQ(milestone(m)->father(), -1);
    EXPECT_FALSE(group(g)->allChildren().contains(m));
    EXPECT_TRUE(brokenOutline(project).isEmpty());
}

TEST_F(OutlineTest, MilestoneAssignmentsAreClampedAndCosted)
{
    auto worker = Staff::initWithDefaultsAndTitle(QStringLiteral("Ann"), document.get());
    worker->setUniqueID(3);
    worker->unit(150);
    worker->costToUse(200);
    // The pointer is taken before the move, which leaves worker empty; the project owns the person
    // from then on.
    Staff *ann = worker.get();
    project->addResourceObject(std::move(worker));
    const qint64 g = addGroup();
    const qint64 id = addInto(g, kMileStoneKind);
    MileStone *m = milestone(id);
    m->addResourceWithID(3);
    // A new assignment starts at 100, not at the person's full 150.
    EXPECT_EQ(m->resources().value(3), 100.0);
    EXPECT_TRUE(ann->tasks().contains(id));
    EXPECT_EQ(m->infoStringForResource(3), QStringLiteral("Ann [100% of 150%]"));
    m->setAssignment(300, 3);
    EXPECT_EQ(m->resources().value(3), 150.0);
    // With all 150 units assigned, the text drops the percentages.
    EXPECT_EQ(m->infoStringForResource(3), QStringLiteral("Ann"));
    m->setAssignment(0, 3);
    // The lower limit is 1, so assigning zero does not release the person.
    EXPECT_EQ(m->resources().value(3), 1.0);
    m->setAssignment(50, 3);
    // The cost to use is scaled by the units out of 100, not out of the person's 150: 200 * 50 /
    // 100 = 100. The group carries the same sum.
    EXPECT_DOUBLE_EQ(m->resourcesCost(), 100.0);
    EXPECT_DOUBLE_EQ(group(g)->resourcesCost(), 100.0);
    EXPECT_EQ(m->assignmentStringValueForResourceID(3), QStringLiteral(" 50% assigned"));
    // Removal has to clear the person's task list and take the cost out of the group again.
    project->removeTask(id);
    EXPECT_TRUE(ann->tasks().isEmpty());
    EXPECT_DOUBLE_EQ(group(g)->resourcesCost(), 0.0);
}
