// Task assignments: default units, ranges, steps, and the duration or effort that follows the rate of
// the assigned work resources by the task's fixed type.
#include "model/ResourceFixture.h"

#include "worktime/VLTimeLinePieces.h"

namespace restest {
namespace {

// Subclasses choose the fixed type by setting fixedType before this SetUp runs, because SetUp
// copies it into task 0 once. The base SetUp must come first: task, staff and addStaff work on the
// project it creates.
class AssignmentTest : public ResourceTest
{
protected:
    // Task 0 (one day of effort, Monday 09:00 to 18:00) with the given fixed type, and two people.
    void SetUp() override
    {
        ResourceTest::SetUp();
        t = task(0);
        t->fixedTaskType(fixedType);
        a = staff(0);
        b = addStaff();
    }
    // 0 keeps the effort and lets the duration follow; 1 keeps the duration and lets the effort
    // follow. Tests that use AssignmentTest directly run with 0.
    qint64 fixedType = 0;
    Task *t = nullptr;
    Staff *a = nullptr;
    Staff *b = nullptr;
};

// Adds nothing but its own suite name; the inherited type 0 already means fixed effort.
class FixedEffortTest : public AssignmentTest
{
};

class FixedDurationTest : public AssignmentTest
{
protected:
    void SetUp() override
    {
        // Must be set before the base SetUp, which hands the value to the task. Set afterwards,
        // the task would stay on type 0.
        fixedType = 1;
        AssignmentTest::SetUp();
    }
};

// With fixed effort, duration = effort / rate, where the rate is the sum of the people's units
// over 100. The effort stays at 28800 seconds throughout.
TEST_F(FixedEffortTest, WorkedNumbers)
{
    t->addResourceWithID(a->uniqueID());
    EXPECT_DOUBLE_EQ(t->duration(), kDay);
    EXPECT_DOUBLE_EQ(t->effort(), kDay);
    EXPECT_EQ(t->endDate(), localDate(2026, 1, 5, 18, 0));

    t->addResourceWithID(b->uniqueID()); // rate 2
    EXPECT_DOUBLE_EQ(t->duration(), 14400);
    EXPECT_DOUBLE_EQ(t->effort(), kDay);
    EXPECT_EQ(t->endDate(), localDate(2026, 1, 5, 13, 0));

    // 28800 / 1.5 = 19200 seconds, or 5 h 20 min. Four hours fill 09:00 to 13:00, and after the
    // break the other 1 h 20 min runs from 14:00 to 15:20.
    t->setAssignment(50, a->uniqueID()); // rate 1.5
    EXPECT_DOUBLE_EQ(t->duration(), 19200);
    EXPECT_DOUBLE_EQ(t->effort(), kDay);
    EXPECT_EQ(t->endDate(), localDate(2026, 1, 5, 15, 20));
    EXPECT_EQ(t->startDate(), localDate(2026, 1, 5, 9, 0));
}

// With nobody assigned there is no rate to divide by, so the duration takes the value of the
// effort instead of keeping the two days that one person at 50 needed.
TEST_F(FixedEffortTest, ReleasingTheLastPersonSetsDurationToEffort)
{
    t->addResourceWithID(a->uniqueID());
    t->setAssignment(50, a->uniqueID());
    ASSERT_DOUBLE_EQ(t->duration(), 2 * kDay);
    t->removeResourceWithID(a->uniqueID());
    EXPECT_DOUBLE_EQ(t->duration(), kDay);
    EXPECT_DOUBLE_EQ(t->effort(), kDay);
    EXPECT_EQ(t->endDate(), localDate(2026, 1, 5, 18, 0));
    EXPECT_TRUE(a->tasks().isEmpty());
}

TEST_F(FixedEffortTest, ReleasingUpdatesTheLoadOfThoseWhoStay)
{
    t->addResourceWithID(a->uniqueID());
    t->addResourceWithID(b->uniqueID());
    // value(0) gives a default period on an empty list, so a missing load fails the comparison
    // instead of reading out of bounds.
    ASSERT_EQ(a->periodsForVisualDiagram().periods().value(0).EndDate(), localDate(2026, 1, 5, 13, 0));
    t->removeResourceWithID(b->uniqueID());
    // Has to be an ASSERT: the next line indexes the list directly, and the test must stop here if
    // it is empty.
    ASSERT_EQ(a->periodsForVisualDiagram().count(), 1);
    EXPECT_EQ(a->periodsForVisualDiagram().periods()[0].EndDate(), localDate(2026, 1, 5, 18, 0));
    EXPECT_TRUE(b->periodsForVisualDiagram().periods().isEmpty());
}

TEST_F(FixedEffortTest, ReleasingPropagatesToSuccessors)
{
    const qint64 next = addTask();
    ASSERT_TRUE(Relation::createDefaultFrom(t->uniqueID(), next, document.get()));
    t->addResourceWithID(a->uniqueID());
    t->setAssignment(50, a->uniqueID()); // two days: the successor starts Wednesday
    EXPECT_EQ(task(next)->startDate(), localDate(2026, 1, 7, 9, 0));
    t->removeResourceWithID(a->uniqueID()); // back to one day: it starts Tuesday
    EXPECT_EQ(task(next)->startDate(), localDate(2026, 1, 6, 9, 0));
}

// Planned backward, the end is the fixed point: doubling the duration must move the start to an
// earlier time.
TEST_F(FixedEffortTest, BackwardPlanningMovesTheStart)
{
    project->direction(kDirectionBackward);
    // Copied before anything is assigned, so the later comparison is with the original end.
    const Date end = *t->endDate();
    t->addResourceWithID(a->uniqueID());
    t->setAssignment(50, a->uniqueID());
    EXPECT_EQ(t->endDate(), end);
    EXPECT_DOUBLE_EQ(t->duration(), 2 * kDay);
    // Counts only working time between the two dates, so nights and breaks do not matter: the span
    // must hold 57600 seconds.
    EXPECT_EQ(project->environment()->workSeconds(nullptr, t->startDate(), t->endDate()), qint64(2 * kDay));
}

// With fixed duration, effort = duration × rate: 28800 × 2 = 57600 for two full people, then 28800
// × 1.5 = 43200 once one of them drops to 50. Neither date may move.
TEST_F(FixedDurationTest, WorkedNumbers)
{
    const OptionalDate start = t->startDate();
    const OptionalDate end = t->endDate();
    t->addResourceWithID(a->uniqueID());
    EXPECT_DOUBLE_EQ(t->effort(), kDay);

    t->addResourceWithID(b->uniqueID());
    EXPECT_DOUBLE_EQ(t->effort(), 57600);
    EXPECT_DOUBLE_EQ(t->duration(), kDay);

    t->setAssignment(50, a->uniqueID());
    EXPECT_DOUBLE_EQ(t->effort(), 43200);
    EXPECT_DOUBLE_EQ(t->duration(), kDay);
    EXPECT_EQ(t->startDate(), start);
    EXPECT_EQ(t->endDate(), end);
}

TEST_F(FixedDurationTest, ReleasingTheLastPersonSetsEffortToDurationAndLowersEffortDone)
{
    t->addResourceWithID(a->uniqueID());
    t->addResourceWithID(b->uniqueID());
    // 50000 fits in the current effort of 57600 but not in the 28800 left after one person is
    // released, so that release must cut the done part to 28800.
    t->effortDone(50000);
    t->removeResourceWithID(b->uniqueID());
    EXPECT_DOUBLE_EQ(t->effort(), kDay);
    EXPECT_DOUBLE_EQ(t->effortDone(), kDay);
    t->removeResourceWithID(a->uniqueID());
    EXPECT_DOUBLE_EQ(t->effort(), t->duration());
}

TEST_F(FixedDurationTest, ReleasingPropagatesNothing)
{
    const qint64 next = addTask();
    ASSERT_TRUE(Relation::createDefaultFrom(t->uniqueID(), next, document.get()));
    const OptionalDate before = task(next)->startDate();
    t->addResourceWithID(a->uniqueID());
    // Created after the assignment, so it records only what the release posts.
    NotificationRecorder recorder(document.get(), {QStringLiteral("ChangeCompleted"), QStringLiteral("ChangeTask")});
    t->removeResourceWithID(a->uniqueID());
    EXPECT_EQ(task(next)->startDate(), before);
    EXPECT_TRUE(recorder.posts.contains(QStringLiteral("ChangeCompleted:%1").arg(t->uniqueID())));
    // The end of a fixed-duration task does not move on release, so the successor must not be
    // touched, not even by a change notice that leaves its date the same.
    EXPECT_FALSE(recorder.posts.contains(QStringLiteral("ChangeTask:%1").arg(next)));
}

// A material is a quantity, not a share of working time, so it adds nothing to the rate under
// either fixed type. Its first assignment is a quantity of 1.
TEST_F(AssignmentTest, MaterialChangesNeitherDurationNorEffort)
{
    for (qint64 type : {0, 1}) {
        Task *other = task(addTask());
        other->fixedTaskType(type);
        Materials *cement = addMaterial();
        const OptionalDate end = other->endDate();
        other->addResourceWithID(cement->uniqueID());
        EXPECT_EQ(other->resources().value(cement->uniqueID()), 1.0) << type;
        EXPECT_DOUBLE_EQ(other->duration(), kDay) << type;
        EXPECT_DOUBLE_EQ(other->effort(), kDay) << type;
        EXPECT_EQ(other->endDate(), end) << type;
        EXPECT_TRUE(cement->tasks().contains(other->uniqueID())) << type;
    }
}

// A first assignment takes the person's own units, but at most 100 and as a whole number: 300
// gives 100, 80 stays 80, and 62.5 gives 62.
TEST_F(AssignmentTest, FirstUnitsFollowThePersonsUnits)
{
    struct Case
    {
        double unit;
        double assigned;
    };
    for (const Case c : {Case{300, 100}, Case{80, 80}, Case{62.5, 62}}) {
        Staff *person = addStaff(c.unit);
        t->addResourceWithID(person->uniqueID());
        EXPECT_EQ(t->resources().value(person->uniqueID()), c.assigned) << c.unit;
    }
}

// Work units are kept between 1 and the person's own units, material quantities between 1 and
// 999999999. A value that is not a number becomes 1.
TEST_F(AssignmentTest, UnitsAreBroughtIntoRange)
{
    Materials *cement = addMaterial();
    t->addResourceWithID(a->uniqueID());
    t->addResourceWithID(cement->uniqueID());
    struct Case
    {
        const char *name;
        qint64 resource;
        double units;
        double stored;
    };
    const Case cases[] = {
        {"work at zero", a->uniqueID(), 0, 1},
        {"work above the person's units", a->uniqueID(), 250, 100},
        {"work not a number", a->uniqueID(), std::nan(""), 1},
        {"material above the top", cement->uniqueID(), 2000000000, 999999999},
        {"material below one", cement->uniqueID(), 0.2, 1},
    };
    // The cases share one task and their order matters: each expects a value different from the
    // one stored before it, so a call that did nothing would fail. For example, 100 goes to 1,
    // then to 100, then back to 1.
    for (const Case &c : cases) {
        t->setAssignment(c.units, c.resource);
        EXPECT_EQ(t->resources().value(c.resource), c.stored) << c.name;
    }
}

// Work moves in steps of 10 and material in steps of 1, although 0 is passed as the first
// argument. A step up from 45.5 gives a whole 55, while a step down keeps the half and gives 35.5.
TEST_F(AssignmentTest, StepsOfUnits)
{
    Materials *cement = addMaterial();
    t->addResourceWithID(a->uniqueID());
    t->addResourceWithID(cement->uniqueID());
    t->setAssignment(45.5, a->uniqueID());
    t->addAssignment(0, a->uniqueID());
    EXPECT_EQ(t->resources().value(a->uniqueID()), 55.0);
    // Set again because the step up dropped the fraction; the step down has to start from 45.5
    // too.
    t->setAssignment(45.5, a->uniqueID());
    t->minusAssignment(0, a->uniqueID());
    EXPECT_EQ(t->resources().value(a->uniqueID()), 35.5);

    t->setAssignment(3, cement->uniqueID());
    t->addAssignment(0, cement->uniqueID());
    EXPECT_EQ(t->resources().value(cement->uniqueID()), 4.0);
    t->setAssignment(3, cement->uniqueID());
    t->minusAssignment(0, cement->uniqueID());
    EXPECT_EQ(t->resources().value(cement->uniqueID()), 2.0);

    // A resource that is not assigned stays unassigned.
    t->addAssignment(5, b->uniqueID());
    EXPECT_FALSE(t->resources().contains(b->uniqueID()));
}

TEST_F(AssignmentTest, RepeatsAreNoOps)
{
    t->addResourceWithID(a->uniqueID());
    // Starts after the first assignment, so any recorded post comes from the four calls below: a
    // repeated assignment, a release of someone not assigned, the same units again, and an unknown
    // id.
    NotificationRecorder recorder(document.get(), {QStringLiteral("UndoManagerAddChanges"), QStringLiteral("ChangeTask"),
                                                   QStringLiteral("RefreshSideInfoViews")});
    t->addResourceWithID(a->uniqueID());
    t->removeResourceWithID(b->uniqueID());
    t->setAssignment(100, a->uniqueID());
    t->addResourceWithID(987); // no such resource
    EXPECT_TRUE(recorder.posts.isEmpty());
    EXPECT_EQ(t->resources().size(), 1);
}

// A task and a resource always agree on an assignment: a fixed type the rules do not know assigns
// nothing, so the resource must not list the task either; an assignment whose resource is gone can
// still be released.
TEST_F(AssignmentTest, BothSidesOfAnAssignmentStayInStep)
{
    t->setFixedTaskTypeValue(2);
    t->addResourceWithID(a->uniqueID());
    EXPECT_FALSE(t->resources().contains(a->uniqueID()));
    EXPECT_FALSE(a->tasks().contains(t->uniqueID()));

    t->setFixedTaskTypeValue(0);
    // Works on a copy and writes it back, which leaves the task with an entry for id 99 that no
    // resource stands behind.
    QHash<qint64, double> stale = t->resources();
    stale.insert(99, 50.0);
    t->setResourcesValue(stale);
    t->removeResourceWithID(99);
    EXPECT_FALSE(t->resources().contains(99));
}

TEST_F(AssignmentTest, ChangingUnitsPostsInOrder)
{
    t->addResourceWithID(a->uniqueID());
    const QString id = QString::number(t->uniqueID());
    NotificationRecorder recorder(document.get(), {QStringLiteral("UndoManagerAddChanges"), QStringLiteral("RefreshSideInfoViews"),
                                                   QStringLiteral("RefreshAssignment")});
    // The undo notice has to come before the other recorded posts and the refresh of this task's
    // assignment after them. What comes between is left open.
    t->setAssignment(50, a->uniqueID());
    ASSERT_FALSE(recorder.posts.isEmpty());
    EXPECT_EQ(recorder.posts.first(), QStringLiteral("UndoManagerAddChanges"));
    EXPECT_EQ(recorder.posts.last(), QStringLiteral("RefreshAssignment:") + id);
    EXPECT_EQ(project->lastTaskEditedID(), t->uniqueID());
}

// The people are assigned in reverse, yet a is listed first, so the order does not depend on when
// each was assigned. The effort line id joins one "|id.units|" part per resource in that same
// order, units with one decimal, and is "None" when nothing is assigned.
TEST_F(AssignmentTest, OrderAndEffortLineFollowTheAssignments)
{
    t->addResourceWithID(b->uniqueID());
    t->addResourceWithID(a->uniqueID());
    EXPECT_EQ(t->orderResources(), (QList<qint64>{a->uniqueID(), b->uniqueID()}));
    t->setAssignment(50, b->uniqueID());
    EXPECT_EQ(t->effortLineID(), QStringLiteral("|%1.100.0||%2.50.0|").arg(a->uniqueID()).arg(b->uniqueID()));
    t->removeResourceWithID(a->uniqueID());
    t->removeResourceWithID(b->uniqueID());
    EXPECT_TRUE(t->orderResources().isEmpty());
    EXPECT_EQ(t->effortLineID(), QStringLiteral("None"));
}

TEST_F(AssignmentTest, ChangingThePersonsUnitsBoundsTheAssignments)
{
    t->addResourceWithID(a->uniqueID());
    // Lowering the person's units pulls the existing assignment down from 100 to 40, and the
    // duration follows: 28800 / 0.4 = 72000 seconds.
    a->unit(40);
    EXPECT_EQ(t->resources().value(a->uniqueID()), 40.0);
    EXPECT_DOUBLE_EQ(t->duration(), kDay / 0.4);
}

TEST_F(AssignmentTest, ProductivityChangeReDatesTheTasks)
{
    t->addResourceWithID(a->uniqueID());
    // Double productivity halves the working time without touching the assigned units: eight hours
    // become four, 09:00 to 13:00.
    a->productivity(200);
    EXPECT_EQ(t->endDate(), localDate(2026, 1, 5, 13, 0));
}

// The same rules on the document's own working-time lines (the settings' calendar, 08-12 and 13-17),
// whose effort lines read the resources' units and productivity.
class EngineAssignmentTest : public ResourceTest
{
protected:
    void SetUp() override
    {
        setUpWith(true);
        // The tests below address the person by the literal id 0, so one is added only if the
        // project has none, and it must receive exactly that id.
        if (!project->resourceFromID(0)) {
            ASSERT_EQ(project->addResource(), 0);
        }
        t = task(0);
    }
    Task *t = nullptr;
};

TEST_F(EngineAssignmentTest, FixedEffortWorkedNumbers)
{
    ASSERT_EQ(t->endDate(), localDate(2026, 1, 5, 17, 0));
    Staff *b = addStaff();
    t->addResourceWithID(0);
    EXPECT_EQ(t->endDate(), localDate(2026, 1, 5, 17, 0));
    t->addResourceWithID(b->uniqueID());
    EXPECT_DOUBLE_EQ(t->duration(), 14400);
    EXPECT_EQ(t->endDate(), localDate(2026, 1, 5, 12, 0));
    // 19200 seconds on this calendar: four hours to 12:00, then 1 h 20 min from 13:00, which ends
    // at 14:20.
    t->setAssignment(50, 0);
    EXPECT_DOUBLE_EQ(t->duration(), 19200);
    EXPECT_EQ(t->endDate(), localDate(2026, 1, 5, 14, 20));
    t->removeResourceWithID(b->uniqueID());
    t->removeResourceWithID(0);
    EXPECT_DOUBLE_EQ(t->duration(), kDay);
    EXPECT_EQ(t->endDate(), localDate(2026, 1, 5, 17, 0));
}

// The engine keeps one effort line per assignment pattern; a change of the person's productivity or
// units must not leave the tasks on a line built for the old values.
TEST_F(EngineAssignmentTest, ChangedPersonReachesTheEffortLines)
{
    t->addResourceWithID(0);
    // The line id holds only resource id and units, so it reads the same at productivity 200 and
    // 100. The dates can follow only if the line itself is rebuilt, and the change back to 100
    // checks that once more.
    staff(0)->productivity(200);
    EXPECT_EQ(t->endDate(), localDate(2026, 1, 5, 12, 0));
    staff(0)->productivity(100);
    EXPECT_EQ(t->endDate(), localDate(2026, 1, 5, 17, 0));
    // The assignment drops from 100 to 50 with the person, so the day of effort takes two days and
    // ends on Tuesday.
    staff(0)->unit(50);
    EXPECT_EQ(t->resources().value(0), 50.0);
    EXPECT_EQ(t->endDate(), localDate(2026, 1, 6, 17, 0));
}

// A kind change turns a person's share into a quantity: the task's effort line must follow, or the
// task would stay on the line of the person's old rate.
TEST_F(EngineAssignmentTest, KindChangeMovesTheTaskOffThePersonsLine)
{
    t->addResourceWithID(0);
    t->setAssignment(50, 0);
    ASSERT_EQ(t->endDate(), localDate(2026, 1, 6, 17, 0));
    project->transformResource(0, ResourceProtocolGSME::kMaterialResource);
    // Compares the id stored on the task with one worked out afresh from its present assignments;
    // a task left on the old line would differ.
    EXPECT_EQ(t->effortLineID(), VLTimeLineDay::idEffortTimeLineWithTask(t));
    EXPECT_EQ(t->endDate(), localDate(2026, 1, 5, 17, 0));
    project->transformResource(0, ResourceProtocolGSME::kWorkResource);
    // Turning the material back into a person does not bring back the earlier 50: the assignment
    // becomes 100, and the task again ends on Monday.
    EXPECT_EQ(t->resources().value(0), 100.0);
    EXPECT_EQ(t->endDate(), localDate(2026, 1, 5, 17, 0));
}

} // namespace
} // namespace restest
