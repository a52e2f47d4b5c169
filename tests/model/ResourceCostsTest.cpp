// Costs per task and in total, quantities of materials and the load pieces of a resource.
#include "ResourceFixture.h"
#include "model/ResourceLoadHandIn.h"

namespace restest {
namespace {

// Cost per use 200 and per hour 10, assigned at 50 % to a task of 16 working hours: 8 effort hours.
TEST_F(ResourceTest, WorkResourceCostsPerUseAndEffortHours)
{
    for (qint64 fixedType : {0, 1}) {
        Task *t = task(addTask());
        if (fixedType == 0) {
            t->fixedTaskType(0); // effort stays one day; half a person needs two days
        } else {
            t->fixedTaskType(1);
            t->duration(2 * kDay); // duration stays two days; half a person does one day of effort
        }
        Staff *person = addStaff();
        person->costToUse(200);
        person->costPerHour(10);
        t->addResourceWithID(person->uniqueID());
        t->setAssignment(50, person->uniqueID());

        EXPECT_DOUBLE_EQ(t->duration(), 2 * kDay) << fixedType;
        EXPECT_DOUBLE_EQ(t->assignmentEffortForResource(person->uniqueID()), kDay) << fixedType;
        EXPECT_DOUBLE_EQ(person->costForTask(t->uniqueID()), 180.0) << fixedType;
        EXPECT_DOUBLE_EQ(person->totalCost(), 180.0) << fixedType;
        EXPECT_DOUBLE_EQ(t->resourcesCost(), 180.0) << fixedType;
    }
}

TEST_F(ResourceTest, MaterialSumsItsQuantities)
{
    Materials *cement = addMaterial();
    cement->costToUse(3);
    Task *first = task(0);
    Task *second = taskOnDays(3, 1);
    first->addResourceWithID(cement->uniqueID());
    second->addResourceWithID(cement->uniqueID());
    first->setAssignment(4, cement->uniqueID());
    second->setAssignment(2.5, cement->uniqueID());

    EXPECT_DOUBLE_EQ(cement->unit(), 6.5);
    EXPECT_DOUBLE_EQ(cement->totalCost(), 19.5);
    EXPECT_DOUBLE_EQ(cement->costForTask(first->uniqueID()), 12.0);
    EXPECT_DOUBLE_EQ(second->resourcesCost(), 7.5);
    // The cost per hour plays no part for a material.
    cement->costPerHour(100);
    EXPECT_DOUBLE_EQ(cement->totalCost(), 19.5);
}

TEST_F(ResourceTest, CostOfWhatIsNotAssignedIsZero)
{
    Staff *person = staff(0);
    person->costToUse(50);
    EXPECT_EQ(person->costForTask(task(0)->uniqueID()), 0.0); // not assigned
    EXPECT_EQ(person->costForTask(12345), 0.0);               // no such task
    person->reloadData();
    EXPECT_EQ(person->totalCost(), 0.0);
    EXPECT_TRUE(person->periodsForVisualDiagram().periods().isEmpty());
    EXPECT_EQ(person->periodsForVisualDiagram().maxUnitVal(), 0);
}

// A person's rate reaches the tasks; a person gives a task a share only while the person lists the
// task, and the cost of every later re-date follows a list that changed in between, either way.
TEST_F(ResourceTest, CostChangeReachesTheTasks)
{
    Task *t = task(0);
    t->addResourceWithID(0);
    staff(0)->costPerHour(20);
    EXPECT_DOUBLE_EQ(t->resourcesCost(), 20.0 * 8);
    EXPECT_DOUBLE_EQ(t->totalCost(), 20.0 * 8);
    EXPECT_DOUBLE_EQ(t->recalculateResourcesCost(), 20.0 * 8);

    staff(0)->removeTaskWithID(t->uniqueID());
    EXPECT_EQ(t->recalculateResourcesCost(), 0.0);
    staff(0)->insertTaskID(t->uniqueID());
    EXPECT_DOUBLE_EQ(t->recalculateResourcesCost(), 20.0 * 8);
    staff(0)->setTasks({});
    EXPECT_EQ(t->recalculateResourcesCost(), 0.0);
}

TEST_F(ResourceTest, OverlappingTasksGiveThreeLoadPieces)
{
    Task *first = taskOnDays(0, 2);  // Monday, Tuesday
    Task *second = taskOnDays(1, 2); // Tuesday, Wednesday
    Staff *person = addStaff();
    first->addResourceWithID(person->uniqueID());
    second->addResourceWithID(person->uniqueID());

    TMTimePeriodCollection load = person->periodsForVisualDiagram();
    load.sortByStartAscending();
    ASSERT_EQ(load.count(), 3);
    const qint64 a = first->uniqueID();
    const qint64 b = second->uniqueID();
    struct Piece
    {
        Date start, end;
        QList<qint64> tasks;
        qint64 units;
    };
    const Piece expected[] = {
        {localDate(2026, 1, 5, 9, 0), localDate(2026, 1, 6, 9, 0), {a}, 100},
        {localDate(2026, 1, 6, 9, 0), localDate(2026, 1, 6, 18, 0), {a, b}, 200},
        {localDate(2026, 1, 6, 18, 0), localDate(2026, 1, 7, 18, 0), {b}, 100},
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(load.periods()[i].StartDate(), expected[i].start) << i;
        EXPECT_EQ(load.periods()[i].EndDate(), expected[i].end) << i;
        EXPECT_EQ(load.periods()[i].tasksIDs(), expected[i].tasks) << i;
        EXPECT_EQ(load.periods()[i].unitsSum(), expected[i].units) << i;
    }
    EXPECT_EQ(load.maxUnitVal(), 200);
}

TEST_F(ResourceTest, LoadUnitsKeepTheirFractions)
{
    Materials *cement = addMaterial();
    Task *t = task(0);
    t->addResourceWithID(cement->uniqueID());
    t->setAssignment(50.5, cement->uniqueID());
    ASSERT_EQ(cement->periodsForVisualDiagram().count(), 1);
    EXPECT_EQ(cement->periodsForVisualDiagram().periods()[0].unitsSum(), 50.5);
    EXPECT_EQ(cement->periodsForVisualDiagram().maxUnitVal(), 50.5);
}

// A task of zero length must leave no piece: a piece of no length would still raise the largest sum
// and shrink every other bar of the resource's row.
TEST_F(ResourceTest, TaskOfZeroLengthAddsNoLoadPiece)
{
    Staff *person = addStaff(300);
    Task *normal = taskOnDays(0, 1);
    Task *instant = taskOnDays(2, 1);
    normal->addResourceWithID(person->uniqueID());
    instant->addResourceWithID(person->uniqueID());
    instant->setAssignment(300, person->uniqueID());
    instant->setEndDateValue(instant->startDate());
    person->reloadData();

    const TMTimePeriodCollection &load = person->periodsForVisualDiagram();
    ASSERT_EQ(load.count(), 1);
    EXPECT_EQ(load.periods()[0].tasksIDs(), QList<qint64>{normal->uniqueID()});
    EXPECT_EQ(load.maxUnitVal(), 100);
}

// The load is what merging one piece per task in the order of the resource's task set gives, whether
// the pieces lie apart (out of order, touching) or overlap somewhere.
TEST_F(ResourceTest, LoadEqualsMergingThePiecesInTaskSetOrder)
{
    const struct
    {
        const char *name;
        std::vector<std::pair<int, int>> days; // first day, length
    } cases[] = {
        {"apart, out of order", {{6, 1}, {0, 1}, {3, 2}, {1, 1}, {9, 1}}},
        {"touching", {{0, 1}, {1, 1}, {2, 1}}},
        {"one overlap among many", {{8, 1}, {0, 1}, {2, 1}, {3, 2}, {4, 1}, {6, 1}}},
        {"one across the others", {{1, 1}, {0, 6}, {3, 1}}},
        {"the same span", {{2, 2}, {2, 2}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Staff *person = addStaff();
        for (const auto &[first, length] : c.days) {
            Task *t = taskOnDays(first, length);
            t->addResourceWithID(person->uniqueID());
            t->setAssignment(50.0 + first, person->uniqueID());
        }
        TMTimePeriodCollection merged;
        for (qint64 taskID : person->tasks()) {
            const TaskProtocolMTG *t = project->taskFromID(taskID);
            TMTimePeriod piece(*t->startDate(), *t->endDate());
            piece.setTasksIDs({taskID});
            piece.setUnitsSum(t->resources().value(person->uniqueID()));
            merged.infuseTimePeriod(std::move(piece));
        }
        const TMTimePeriodCollection load = person->createPeriodsForVisualDiagram();
        EXPECT_TRUE(load == merged);
        EXPECT_EQ(load.count(), merged.count());
        EXPECT_EQ(load.maxUnitVal(), merged.maxUnitVal());
    }
}

TEST_F(ResourceTest, MovingATaskMovesItsLoadPiece)
{
    Task *t = task(0);
    t->addResourceWithID(0);
    t->startDate(localDate(2026, 1, 7, 9, 0));
    const TMTimePeriodCollection &load = staff(0)->periodsForVisualDiagram();
    ASSERT_EQ(load.count(), 1);
    EXPECT_EQ(load.periods()[0].StartDate(), localDate(2026, 1, 7, 9, 0));
    EXPECT_EQ(load.periods()[0].EndDate(), localDate(2026, 1, 7, 18, 0));
}

} // namespace
} // namespace restest

namespace restest {
namespace {

// A bulk assignment gathers the resource's announcements into one at its end; the result is the same
// as assigning one task after the other, and a resource removed meanwhile is skipped. Whoever asks
// meanwhile gets the load as it stands.
TEST_F(ResourceTest, GatheredReloadsGiveTheSameLoadAndCost)
{
    Staff *person = staff(0);
    person->costToUse(10);
    Materials *gone = addMaterial();
    const qint64 goneID = gone->uniqueID();
    std::vector<Task *> tasks{taskOnDays(0, 2), taskOnDays(1, 2), taskOnDays(4, 1)};
    NotificationRecorder reloads(document.get(), {QStringLiteral("ReloadAllResourceView")});
    {
        ResourceReloadBatch batch;
        for (Task *t : tasks) {
            t->addResourceWithID(0);
            t->addResourceWithID(goneID);
            if (t == tasks.front()) {
                EXPECT_EQ(person->periodsForVisualDiagram().count(), 1);
            }
        }
        EXPECT_TRUE(reloads.posts.isEmpty());
        project->removeResource(goneID);
    }
    EXPECT_EQ(reloads.posts.count(QStringLiteral("ReloadAllResourceView:0")), 1);
    EXPECT_EQ(person->periodsForVisualDiagram().count(), 4);
    EXPECT_EQ(person->periodsForVisualDiagram().maxUnitVal(), 200);
    EXPECT_DOUBLE_EQ(person->totalCost(), 30.0);
    for (Task *t : tasks) {
        EXPECT_DOUBLE_EQ(t->resourcesCost(), 10.0);
        EXPECT_FALSE(t->resources().contains(goneID));
    }
}

} // namespace
} // namespace restest

namespace restest {
namespace {

// A caller that already worked the load out hands it in; inside a batch the tasks may still change,
// so the reload at the batch's end works it out afresh, and a later plain reload never reuses it.
TEST_F(ResourceTest, HandedInLoadIsStoredOnlyOutsideABatch)
{
    Staff *person = staff(0);
    person->costToUse(10);
    Task *first = taskOnDays(0, 2);
    Task *second = taskOnDays(4, 1);
    {
        ResourceReloadBatch batch;
        reloadResourceWithLoad(*person, TMTimePeriodCollection());
        first->addResourceWithID(0);
        second->addResourceWithID(0);
    }
    EXPECT_EQ(person->periodsForVisualDiagram().count(), 2);
    EXPECT_DOUBLE_EQ(person->totalCost(), 20.0);

    reloadResourceWithLoad(*person, TMTimePeriodCollection());
    EXPECT_TRUE(person->periodsForVisualDiagram().periods().isEmpty());
    EXPECT_DOUBLE_EQ(person->totalCost(), 20.0);
    person->reloadData();
    EXPECT_EQ(person->periodsForVisualDiagram().count(), 2);
}

// The propagation pass gathers the reloads of the resources of every task it re-dates; the load must
// still show where the successors went.
TEST_F(ResourceTest, LoadFollowsAPropagationPass)
{
    Task *first = task(0);
    const qint64 second = addTask();
    const qint64 third = addTask();
    ASSERT_TRUE(Relation::createDefaultFrom(first->uniqueID(), second, document.get()));
    ASSERT_TRUE(Relation::createDefaultFrom(second, third, document.get()));
    for (qint64 id : {first->uniqueID(), second, third})
        task(id)->addResourceWithID(0);
    staff(0)->costPerHour(10);
    // Asked once before the pass: what the pass changes must not be answered from that.
    const TMTimePeriodCollection before = staff(0)->periodsForVisualDiagram();
    EXPECT_DOUBLE_EQ(staff(0)->totalCost(), 3 * 8 * 10.0);

    first->startDate(localDate(2026, 1, 12, 9, 0));
    TMTimePeriodCollection load = staff(0)->periodsForVisualDiagram();
    EXPECT_FALSE(load == before);
    load.sortByStartAscending();
    ASSERT_EQ(load.count(), 3);
    EXPECT_EQ(load.periods()[0].StartDate(), localDate(2026, 1, 12, 9, 0));
    EXPECT_EQ(load.periods()[2].StartDate(), localDate(2026, 1, 14, 9, 0));
    EXPECT_EQ(load.periods()[2].tasksIDs(), QList<qint64>{third});
    EXPECT_DOUBLE_EQ(staff(0)->totalCost(), 3 * 8 * 10.0);
}

} // namespace
} // namespace restest

namespace restest {
namespace {

// A group's assignments are its children's: listing a group adds nothing to a resource's cost,
// quantity or load.
TEST_F(ResourceTest, GroupsAddNoCostQuantityOrLoad)
{
    const qint64 groupID = project->taskCurID();
    project->setTaskCurID(groupID + 1);
    auto group = std::make_unique<schedtest::FakeGroup>(document.get(), groupID, 5);
    group->setStartDateValue(localDate(2026, 1, 5, 9, 0));
    group->setEndDateValue(localDate(2026, 1, 9, 18, 0));
    Materials *cement = addMaterial();
    group->setResourcesValue({{cement->uniqueID(), 7.0}, {0, 100.0}});
    project->addTask(std::move(group));
    cement->costToUse(2);
    staff(0)->costToUse(5);
    for (ResourceProtocolGSME *resource : {static_cast<ResourceProtocolGSME *>(cement), static_cast<ResourceProtocolGSME *>(staff(0))}) {
        resource->insertTaskID(groupID);
        resource->reloadData();
        EXPECT_EQ(resource->costForTask(groupID), 0.0);
        EXPECT_EQ(resource->totalCost(), 0.0);
        EXPECT_TRUE(resource->periodsForVisualDiagram().periods().isEmpty());
    }
    EXPECT_EQ(cement->unit(), 0.0);
}

} // namespace
} // namespace restest

namespace restest {
namespace {

// A pass leaves the cost of every item nobody watches for it to be worked out when read. Read after
// the pass, each item, each group and the project's total must come out as if worked out at once,
// and whoever watches a cost hears of its change during the pass, as before.
TEST_F(ResourceTest, CostsLeftDueInAPassComeOutWhenRead)
{
    for (const bool watched : {false, true}) {
        SCOPED_TRACE(watched);
        // Group g (a -> b -> c), then group h with d after c, all four on one person: 5 per use, 10 an hour.
        const qint64 h = project->addNewTask(kGroupKind, -1);
        const qint64 d = project->addNewTask(kTaskKind, h);
        const qint64 g = project->addNewTask(kGroupKind, -1);
        const qint64 c = project->addNewTask(kTaskKind, g);
        const qint64 b = project->addNewTask(kTaskKind, g);
        const qint64 a = project->addNewTask(kTaskKind, g);
        ASSERT_TRUE(Relation::createDefaultFrom(a, b, document.get()));
        ASSERT_TRUE(Relation::createDefaultFrom(b, c, document.get()));
        ASSERT_TRUE(Relation::createDefaultFrom(c, d, document.get()));
        Staff *person = addStaff();
        person->costToUse(5);
        person->costPerHour(10);
        for (qint64 id : {a, b, c, d})
            task(id)->addResourceWithID(person->uniqueID());
        const double oneDay = 5 + 8 * 10.0;
        ASSERT_DOUBLE_EQ(project->taskFromID(g)->resourcesCost(), 3 * oneDay);

        QObject observer;
        QStringList heard;
        if (watched) {
            for (qint64 id : {a, g, h}) {
                project->taskFromID(id)->addSafeObserverWithObserver(
                    &observer, QStringLiteral("resourcesCost"), ObservingOptions::New,
                    [&heard, id](const ObservedChange &) { heard << QString::number(id); });
            }
        }
        // a takes two days: the pass re-dates b, c and d after it.
        const OptionalDate dBefore = task(d)->startDate();
        task(a)->duration(2 * kDay);
        ASSERT_TRUE(dBefore && task(d)->startDate());
        EXPECT_DOUBLE_EQ(task(d)->startDate()->timeIntervalSinceDate(*dBefore), 24 * kHour);
        if (watched) {
            EXPECT_EQ(heard, (QStringList{QString::number(a), QString::number(g)}));
            EXPECT_FALSE(project->taskFromID(g)->resourcesCostDue());
        } else {
            // Whatever its children come to when read, the group's sum follows them.
            EXPECT_TRUE(task(d)->resourcesCostDue());
            EXPECT_TRUE(project->taskFromID(h)->resourcesCostDue());
        }
        EXPECT_DOUBLE_EQ(task(a)->resourcesCost(), 5 + 16 * 10.0);
        for (qint64 id : {b, c, d})
            EXPECT_DOUBLE_EQ(task(id)->resourcesCost(), oneDay) << id;
        EXPECT_DOUBLE_EQ(project->taskFromID(g)->totalCost(), 5 + 16 * 10.0 + 2 * oneDay);
        EXPECT_DOUBLE_EQ(project->taskFromID(g)->totalCost() + project->taskFromID(h)->totalCost(), 4 * oneDay + 80);
        EXPECT_DOUBLE_EQ(person->totalCost(), 4 * oneDay + 80);
        EXPECT_DOUBLE_EQ(project->taskFromID(g)->resourcesCost(), 5 + 16 * 10.0 + 2 * oneDay);
        EXPECT_DOUBLE_EQ(project->taskFromID(h)->resourcesCost(), oneDay);
    }
}

} // namespace
} // namespace restest
