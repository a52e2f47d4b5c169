#include "OutlineFixture.h"

#include "model/CriticalPaths.h"
#include "model/Materials.h"
#include "model/ProjectSettings.h"
#include "model/Staff.h"
#include "worktime/VLCalendar.h"

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <vector>

using namespace schedtest;

namespace {
constexpr double kHour = 3600.0;
constexpr double kDay = 8 * kHour;
}

// A -> B -> D and A -> C -> D, D -> E. D is reached twice in one pass; the second arrival (from the
// longer C) moves it again, and E must follow that second move.
TEST_F(SchedulingTest, DiamondKeepsEveryRelation)
{
    const qint64 a = 0;
    const qint64 b = appendTask(QStringLiteral("B"));
    const qint64 c = appendTask(QStringLiteral("C"));
    const qint64 d = appendTask(QStringLiteral("D"));
    const qint64 e = appendTask(QStringLiteral("E"));
    task(c)->duration(3 * kDay);
    for (auto [from, to] : {std::pair{a, b}, {a, c}, {b, d}, {c, d}, {d, e}})
        ASSERT_TRUE(Relation::createDefaultFrom(from, to, document.get()));
    ASSERT_TRUE(brokenRelationBounds(project).isEmpty());

    task(a)->startDate(localDate(2026, 1, 6, 9, 0)); // Tuesday
    EXPECT_EQ(task(d)->startDate(), localDate(2026, 1, 12, 9, 0)); // after C's three days: Monday
    EXPECT_EQ(task(e)->startDate(), localDate(2026, 1, 13, 9, 0));
    EXPECT_TRUE(brokenRelationBounds(project).isEmpty()) << brokenRelationBounds(project).join('\n').toStdString();

    task(b)->duration(5 * kDay); // now B decides D
    EXPECT_EQ(task(d)->startDate(), localDate(2026, 1, 14, 9, 0));
    EXPECT_EQ(task(e)->startDate(), localDate(2026, 1, 15, 9, 0));
    EXPECT_TRUE(brokenRelationBounds(project).isEmpty());
}

// Relations that run against the outline: re-dating the whole project in outline order alone would
// place each task before the one it depends on has moved.
TEST_F(SchedulingTest, WholeProjectRedateKeepsRelationsAgainstTheOutline)
{
    std::vector<qint64> ids{0};
    for (int i = 1; i < 6; ++i)
        ids.push_back(appendTask(QStringLiteral("T%1").arg(i)));
    for (size_t i = ids.size() - 1; i > 0; --i)
        ASSERT_TRUE(Relation::createDefaultFrom(ids[i], ids[i - 1], document.get()));

    NotificationRecorder recorder(document.get(), {QStringLiteral("RefreshLockAllDrawNotifications")});
    project->startDate(localDate(2026, 1, 7, 9, 0));
    EXPECT_EQ(recorder.posts, QStringList({QStringLiteral("RefreshLockAllDrawNotifications:true"),
                                           QStringLiteral("RefreshLockAllDrawNotifications:false")}));
    EXPECT_TRUE(brokenRelationBounds(project).isEmpty()) << brokenRelationBounds(project).join('\n').toStdString();
    EXPECT_EQ(task(ids.back())->startDate(), localDate(2026, 1, 7, 9, 0));
    EXPECT_EQ(task(ids.front())->startDate(), localDate(2026, 1, 14, 9, 0));

    project->direction(kDirectionBackward);
    EXPECT_TRUE(brokenRelationBounds(project).isEmpty()) << brokenRelationBounds(project).join('\n').toStdString();
    project->direction(kDirectionForward);
    EXPECT_TRUE(brokenRelationBounds(project).isEmpty()) << brokenRelationBounds(project).join('\n').toStdString();
}

TEST_F(SchedulingTest, LoopFromAStoredFileStillEnds)
{
    const qint64 b = appendTask(QStringLiteral("B"));
    ASSERT_TRUE(Relation::createDefaultFrom(0, b, document.get()));
    // A damaged file can hold the way back; it is registered as stored, without checks.
    auto back = std::make_unique<Relation>(project->takeRelationID(), b, 0, kFinishToStart, 0.0, document.get());
    task(0)->addRelationWithID(back->uniqueID());
    task(b)->addRelationWithID(back->uniqueID());
    project->addRelation(std::move(back));
    task(0)->duration(2 * kDay);
    project->direction(kDirectionBackward);
    project->direction(kDirectionForward);
    SUCCEED();
}

namespace {

// Random acyclic plans: relations only run from a task made earlier to one made later.
class RandomPlan : public SchedulingTest, public ::testing::WithParamInterface<std::tuple<unsigned, bool>>
{
protected:
    void SetUp() override { setUpWith(std::get<1>(GetParam())); }
};

} // namespace

TEST_P(RandomPlan, EveryRelationHoldsAfterEachEdit)
{
    std::mt19937 random(std::get<0>(GetParam()));
    auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    std::vector<qint64> tasks{0};
    for (int i = 1; i < 24; ++i)
        tasks.push_back(appendTask(QStringLiteral("T%1").arg(i)));
    auto order = [&tasks](qint64 id) { return std::find(tasks.begin(), tasks.end(), id) - tasks.begin(); };
    auto randomRelation = [&]() {
        if (tasks.size() < 2)
            return;
        qint64 a = tasks[size_t(pick(0, int(tasks.size()) - 1))];
        qint64 b = tasks[size_t(pick(0, int(tasks.size()) - 1))];
        if (a == b)
            return;
        if (order(a) > order(b))
            std::swap(a, b);
        Relation::createDefaultFrom(a, b, quint64(pick(0, 3)), pick(-12, 16) * kHour, document.get());
    };
    for (int i = 0; i < 60; ++i)
        randomRelation();
    ASSERT_TRUE(brokenRelationBounds(project).isEmpty()) << brokenRelationBounds(project).join('\n').toStdString();

    auto randomTask = [&]() { return task(tasks[size_t(pick(0, int(tasks.size()) - 1))]); };
    auto randomRelationObject = [&]() -> Relation * {
        if (project->allRelations().empty())
            return nullptr;
        auto it = project->allRelations().begin();
        std::advance(it, pick(0, int(project->allRelations().size()) - 1));
        return it->second.get();
    };
    const Date base = localDate(2026, 1, 5, 9, 0);
    std::map<int, int> edits;
    size_t relationsSeen = 0;
    for (int step = 0; step < 300; ++step) {
        const int kind = pick(0, 12);
        switch (kind) {
        case 0: randomTask()->duration(pick(1, 40) * kHour); break;
        case 1: randomTask()->effort(pick(1, 40) * kHour); break;
        case 2: randomTask()->startDate(base.addingTimeInterval(pick(0, 20 * 24) * kHour)); break;
        case 3: randomTask()->endDate(base.addingTimeInterval(pick(0, 20 * 24) * kHour)); break;
        case 4:
            if (Relation *r = randomRelationObject())
                r->connectionTimeBuffer(pick(-16, 16) * kHour);
            break;
        case 5:
            if (Relation *r = randomRelationObject())
                r->typeOfRelation(quint64(pick(0, 3)));
            break;
        case 6:
            for (int i = 0; i < 4; ++i)
                randomRelation();
            break;
        case 7:
            if (Relation *r = randomRelationObject())
                project->removeRelation(r->uniqueID());
            break;
        case 8:
            if (tasks.size() > 4) {
                const size_t index = size_t(pick(0, int(tasks.size()) - 1));
                project->removeTask(tasks[index]);
                tasks.erase(tasks.begin() + long(index));
            }
            break;
        case 9: tasks.push_back(appendTask(QStringLiteral("N%1").arg(step))); break;
        case 10:
            project->direction(project->direction() == kDirectionForward ? kDirectionBackward : kDirectionForward);
            break;
        case 11:
            if (project->direction() == kDirectionForward)
                project->startDate(base.addingTimeInterval(pick(0, 5 * 24) * kHour));
            else
                project->endDate(base.addingTimeInterval(pick(20 * 24, 30 * 24) * kHour));
            break;
        default: randomTask()->completed(float(pick(0, 100))); break;
        }
        ++edits[kind];
        relationsSeen += project->allRelations().size();
        const QStringList broken = brokenRelationBounds(project);
        ASSERT_TRUE(broken.isEmpty()) << "after step " << step << " (edit " << kind << "):\n"
                                      << broken.join('\n').toStdString();
    }
    // The run did what it claims: every kind of edit ran, and relations were there to hold.
    EXPECT_EQ(edits.size(), 13u);
    EXPECT_GE(relationsSeen / 300, 10u);
}

TEST_F(SchedulingTest, InvariantCheckerSeesABrokenBound)
{
    const qint64 b = appendTask(QStringLiteral("B"));
    ASSERT_TRUE(Relation::createDefaultFrom(0, b, document.get()));
    ASSERT_TRUE(brokenRelationBounds(project).isEmpty());
    task(b)->setStartDateValue(localDate(2026, 1, 5, 9, 0));
    EXPECT_EQ(brokenRelationBounds(project).size(), 1);
}

namespace {

// Random plans of tasks in two levels of groups and milestones, people at various units and
// productivity, a material, and relations of every type with lags and leads, on the document's own
// calendar, planned forward or backward. A change of a task's length by any of its causes must leave
// the plan (dates and critical path) as a whole re-date then leaves it.
class LengthChangePlan : public SchedulingTest, public ::testing::WithParamInterface<std::tuple<unsigned, bool>>
{
protected:
    void SetUp() override
    {
        setUpWith(true);
        random.seed(std::get<0>(GetParam()));
        document->projectSettings()->criticalPath()->setEnabled(true);
    }
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    Task *anyTask()
    {
        std::vector<Task *> found;
        for (const auto &[id, item] : project->allTasks()) {
            if (Task *t = task(id))
                found.push_back(t);
        }
        std::sort(found.begin(), found.end(), [](Task *a, Task *b) { return a->uniqueID() < b->uniqueID(); });
        return found[size_t(pick(0, int(found.size()) - 1))];
    }
    Staff *anyPerson() { return dynamic_cast<Staff *>(project->resourceFromID(people[size_t(pick(0, int(people.size()) - 1))])); }

    void build()
    {
        // Rates that walk whole hours (100 %, 200 %) and rates that do not (75 %, 150 %).
        for (auto [units, productivity] : {std::pair{100.0, 100.0}, {50.0, 150.0}, {200.0, 100.0}, {150.0, 75.0}}) {
            Staff *person = dynamic_cast<Staff *>(project->resourceFromID(project->addResource()));
            person->unit(units);
            person->productivity(productivity);
            people.push_back(person->uniqueID());
        }
        auto cement = Materials::initWithDefaultsAndTitle(QStringLiteral("Cement"), document.get());
        Materials *made = cement.get();
        project->addResourceObject(std::move(cement));
        material = made->uniqueID();

        const qint64 outer = project->addNewTask(kGroupKind, -1);
        const qint64 inner = project->addNewTask(kGroupKind, outer);
        const qint64 other = project->addNewTask(kGroupKind, -1);
        std::vector<qint64> items{0, outer, inner, other};
        for (int i = 0; i < 16; ++i) {
            const qint64 where = std::vector<qint64>{-1, outer, inner, other}[size_t(pick(0, 3))];
            const qint64 id = project->addNewTask(i % 8 == 7 ? kMileStoneKind : kTaskKind, where);
            items.push_back(id);
            if (Task *t = task(id)) {
                if (pick(0, 4) == 0)
                    t->fixedTaskType(1);
                t->duration(pick(1, 24) * kHour);
                for (int n = pick(0, 2); n > 0; --n)
                    t->addResourceWithID(anyPerson()->uniqueID());
                if (pick(0, 3) == 0)
                    t->addResourceWithID(material);
            }
        }
        for (int i = 0; i < 30; ++i) {
            qint64 a = items[size_t(pick(0, int(items.size()) - 1))];
            qint64 b = items[size_t(pick(0, int(items.size()) - 1))];
            if (a == b)
                continue;
            if (a > b)
                std::swap(a, b);
            Relation::createDefaultFrom(a, b, quint64(pick(0, 3)), pick(-12, 16) * kHour, document.get());
        }
        if (std::get<1>(GetParam())) {
            project->endDate(localDate(2026, 3, 27, 17, 0));
            project->direction(kDirectionBackward);
        }
        project->reDateAllTasks();
    }

    // One change of a task's length by a random cause, told as text.
    QString changeALength()
    {
        Task *t = anyTask();
        const qint64 id = t->uniqueID();
        // In a fixed order: the table's own order changes from run to run, and a seed replays its edits.
        QList<qint64> assigned = t->resources().keys();
        std::sort(assigned.begin(), assigned.end());
        switch (pick(0, 7)) {
        case 0: {
            const double value = pick(1, 40) * kHour;
            t->duration(value);
            return QStringLiteral("duration of %1 to %2 h").arg(id).arg(value / kHour);
        }
        case 1: {
            const double value = pick(1, 40) * kHour;
            t->effort(value);
            return QStringLiteral("effort of %1 to %2 h").arg(id).arg(value / kHour);
        }
        case 2:
            if (!assigned.isEmpty()) {
                const qint64 resource = assigned[pick(0, int(assigned.size()) - 1)];
                const double units = std::vector<double>{25, 50, 75, 100, 150, 200}[size_t(pick(0, 5))];
                t->setAssignment(units, resource);
                return QStringLiteral("units of %1 on %2 to %3").arg(resource).arg(id).arg(units);
            }
            [[fallthrough]];
        case 3: {
            const qint64 resource = pick(0, 4) == 0 ? material : anyPerson()->uniqueID();
            t->addResourceWithID(resource);
            return QStringLiteral("%1 added to %2").arg(resource).arg(id);
        }
        case 4:
            if (!assigned.isEmpty()) {
                const qint64 resource = assigned[pick(0, int(assigned.size()) - 1)];
                t->removeResourceWithID(resource);
                return QStringLiteral("%1 released from %2").arg(resource).arg(id);
            }
            return QStringLiteral("nothing");
        case 5: {
            Staff *person = anyPerson();
            const double value = std::vector<double>{50, 75, 100, 150, 200}[size_t(pick(0, 4))];
            person->productivity(value);
            return QStringLiteral("productivity of %1 to %2").arg(person->uniqueID()).arg(value);
        }
        case 6: {
            Staff *person = anyPerson();
            const double value = std::vector<double>{50, 75, 100, 150, 200}[size_t(pick(0, 4))];
            person->unit(value);
            return QStringLiteral("units of %1 to %2").arg(person->uniqueID()).arg(value);
        }
        default: return changeADayOff(pick(0, 1) == 0);
        }
    }

    // A working day of the plan's weeks taken off a calendar, or given back: a person's own calendar,
    // which only that person's work keeps, or the project's, which everyone follows.
    QString changeADayOff(bool own)
    {
        Staff *person = anyPerson();
        VLCalendar *calendar = own ? person->workingCalendar() : project->projectCalendar();
        EXPECT_NE(person->workingCalendar(), project->projectCalendar());
        const CalendarDay day = CalendarDay::fromDate(localDate(2026, 1, 5 + pick(0, 25), 12, 0));
        const bool off = !calendar->isRestDay(day);
        if (off)
            calendar->addRestDay(day);
        else
            calendar->removeRestDay(day);
        document->projectSettings()->calendarWasChanged(calendar);
        return QStringLiteral("%1 of %2 %3").arg(off ? QStringLiteral("rest day") : QStringLiteral("working day"))
            .arg(own ? QStringLiteral("the calendar of %1").arg(person->uniqueID()) : QStringLiteral("the project's calendar"))
            .arg(day.toQDate().toString(Qt::ISODate));
    }

    // Two branches of groups nested three deep, tasks and milestones at every level, people at
    // fractional units and productivity, and relations of every type into, out of and among the
    // groups, each with a lag or a lead.
    void buildNested()
    {
        for (auto [units, productivity] : {std::pair{50.0, 125.0}, {150.0, 50.0}, {75.0, 150.0}, {100.0, 100.0}}) {
            Staff *person = dynamic_cast<Staff *>(project->resourceFromID(project->addResource()));
            person->unit(units);
            person->productivity(productivity);
            people.push_back(person->uniqueID());
        }
        std::vector<qint64> parents{-1};
        for (int branch = 0; branch < 2; ++branch) {
            qint64 parent = -1;
            for (int level = 0; level < 3; ++level) {
                parent = project->addNewTask(kGroupKind, parent);
                parents.push_back(parent);
            }
        }
        for (int i = 0; i < 18; ++i) {
            const qint64 where = parents[size_t(pick(0, int(parents.size()) - 1))];
            const qint64 id = project->addNewTask(i % 6 == 5 ? kMileStoneKind : kTaskKind, where);
            if (Task *t = task(id)) {
                t->duration(pick(1, 24) * kHour * (pick(0, 2) == 0 ? 1.37 : 1.0));
                for (int n = pick(0, 2); n > 0; --n)
                    t->addResourceWithID(anyPerson()->uniqueID());
            }
        }
        for (int i = 0; i < 30; ++i)
            addARelation();
        if (std::get<1>(GetParam())) {
            project->endDate(localDate(2026, 3, 27, 17, 0));
            project->direction(kDirectionBackward);
        }
        project->reDateAllTasks();
    }
    std::vector<qint64> itemsByNumber() const
    {
        std::vector<qint64> ids;
        for (const auto &[id, item] : project->allTasks())
            ids.push_back(id);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    qint64 anyItem()
    {
        const std::vector<qint64> ids = itemsByNumber();
        return ids[size_t(pick(0, int(ids.size()) - 1))];
    }
    // A relation between two items, as a person links them: one the model refuses (a loop, through
    // groups too, or a group and what it holds) says why and changes nothing.
    QString addARelation()
    {
        const qint64 from = anyItem();
        const qint64 to = anyItem();
        const quint64 type = quint64(pick(0, 3));
        const double lag = pick(-12, 16) * kHour;
        const size_t before = project->allRelations().size();
        if (Relation::createDefaultFrom(from, to, type, lag, document.get()))
            return QStringLiteral("relation %1 -> %2 type %3 lag %4 h").arg(from).arg(to).arg(type).arg(lag / kHour);
        EXPECT_EQ(project->allRelations().size(), before);
        EXPECT_FALSE(Relation::refusalReasonFrom(from, to, type, document.get()).isEmpty()) << from << "->" << to;
        return QStringLiteral("relation %1 -> %2 refused").arg(from).arg(to);
    }
    // One edit of the outline's structure or of a relation, told as text.
    QString changeTheStructure()
    {
        const qint64 id = anyItem();
        switch (pick(0, 4)) {
        case 0:
            project->moveTasksRight({id});
            return QStringLiteral("indent of %1").arg(id);
        case 1:
            project->moveTasksLeft({id});
            return QStringLiteral("outdent of %1").arg(id);
        case 2: return addARelation();
        case 3:
            if (!project->allRelations().empty()) {
                std::vector<qint64> relations;
                for (const auto &[relationID, relation] : project->allRelations())
                    relations.push_back(relationID);
                std::sort(relations.begin(), relations.end());
                const qint64 gone = relations[size_t(pick(0, int(relations.size()) - 1))];
                project->removeRelation(gone);
                return QStringLiteral("relation %1 removed").arg(gone);
            }
            return QStringLiteral("nothing");
        default: return changeALength();
        }
    }

    std::mt19937 random;
    std::vector<qint64> people;
    qint64 material = -1;
};

} // namespace

// A whole re-date settles the plan at once: a second one, straight after, moves nothing.
TEST_P(LengthChangePlan, ASecondWholeRedateMovesNothing)
{
    build();
    const std::string first = placement(project);
    project->reDateAllTasks();
    EXPECT_EQ(first, placement(project));
}

// Planning backward the end is given: the critical path, which reads the plan after every edit, leaves
// it where it was put, though the last item ends at the close of the working piece before it. A
// milestone freed of its successor then goes to that end, as a first re-date puts it.
TEST_F(SchedulingTest, PlanningBackwardTheCriticalPathKeepsTheGivenEnd)
{
    setUpWith(true);
    document->projectSettings()->criticalPath()->setEnabled(true);
    const qint64 work = project->addNewTask(kTaskKind, -1);
    const qint64 milestone = project->addNewTask(kMileStoneKind, -1);
    task(work)->duration(5 * kHour);
    Relation *before = Relation::createDefaultFrom(milestone, work, kFinishToStart, 0.0, document.get());
    ASSERT_TRUE(before);
    project->direction(kDirectionBackward);
    // A Friday's opening: the work ends at Thursday's close.
    const Date end = localDate(2026, 1, 16, 8, 0);
    project->endDate(end);
    task(work)->duration(6 * kHour);
    EXPECT_EQ(project->endDate()->toIsoString(), end.toIsoString());
    before->killSelf();
    project->reDateAllTasks();
    EXPECT_EQ(project->endDate()->toIsoString(), end.toIsoString());
    EXPECT_EQ(project->taskFromID(milestone)->startDate()->toIsoString(), end.toIsoString());
    const std::string first = placement(project);
    project->reDateAllTasks();
    EXPECT_EQ(first, placement(project));
}

// Planning forward, a finish-to-finish relation into a group bounds its start through its length, which
// its children give it: a re-date settles such a group at once, so that a second one moves nothing,
// whatever span the last re-date left it.
TEST_F(SchedulingTest, AGroupBoundThroughItsLengthSettlesInOneRedate)
{
    setUpWith(true);
    const qint64 before = project->addNewTask(kTaskKind, -1);
    const qint64 feeder = project->addNewTask(kTaskKind, -1);
    const qint64 group = project->addNewTask(kGroupKind, -1);
    const qint64 free = project->addNewTask(kTaskKind, group);
    const qint64 fed = project->addNewTask(kTaskKind, group);
    task(before)->duration(24 * kHour);
    task(feeder)->duration(9 * kHour);
    task(free)->duration(kHour);
    task(fed)->duration(15 * kHour);
    ASSERT_TRUE(Relation::createDefaultFrom(before, group, kFinishToFinish, 2 * kHour, document.get()));
    ASSERT_TRUE(Relation::createDefaultFrom(feeder, fed, kFinishToStart, -kHour, document.get()));
    project->reDateAllTasks();
    // The group's length changes: the span a re-date finds is not the one it leaves.
    task(fed)->duration(25 * kHour);
    for (int round = 0; round < 3; ++round) {
        project->reDateAllTasks();
        const std::string first = placement(project);
        project->reDateAllTasks();
        EXPECT_EQ(first, placement(project)) << "round " << round;
        EXPECT_TRUE(brokenRelationBounds(project).isEmpty()) << brokenRelationBounds(project).join('\n').toStdString();
    }
}

// After every change of a length, the plan (dates and critical path) stands where a whole re-date then
// puts it, and every relation holds.
TEST_P(LengthChangePlan, LandsWhereAWholeRedatePutsIt)
{
    build();
    ASSERT_TRUE(brokenRelationBounds(project).isEmpty()) << brokenRelationBounds(project).join('\n').toStdString();
    QStringList history;
    for (int step = 0; step < 80; ++step) {
        // From a plan a re-date leaves as it is.
        project->reDateAllTasks();
        history << changeALength();
        const std::string edited = placement(project);
        project->reDateAllTasks();
        const std::string redated = placement(project);
        ASSERT_EQ(edited, redated) << "after " << history.join(QStringLiteral("; ")).toStdString();
        ASSERT_TRUE(brokenRelationBounds(project).isEmpty()) << brokenRelationBounds(project).join('\n').toStdString();
    }
}

// After every indent, outdent, relation added or removed, or change of a length, in plans with groups
// nested three deep and people at fractional rates, the plan stands where a whole re-date then puts it,
// every relation holds and the outline stays whole.
namespace {
class StructureEditPlan : public LengthChangePlan
{
};

} // namespace

TEST_P(StructureEditPlan, LandsWhereAWholeRedatePutsIt)
{
    buildNested();
    ASSERT_TRUE(brokenRelationBounds(project).isEmpty()) << brokenRelationBounds(project).join('\n').toStdString();
    QStringList history;
    for (int step = 0; step < 60; ++step) {
        project->reDateAllTasks();
        history << changeTheStructure();
        const std::string edited = placement(project);
        ASSERT_TRUE(brokenOutline(project).isEmpty()) << brokenOutline(project).join('\n').toStdString();
        project->reDateAllTasks();
        const std::string redated = placement(project);
        ASSERT_EQ(edited, redated) << "after " << history.join(QStringLiteral("; ")).toStdString();
        ASSERT_TRUE(brokenRelationBounds(project).isEmpty())
            << brokenRelationBounds(project).join('\n').toStdString() << "\nafter "
            << history.join(QStringLiteral("; ")).toStdString();
    }
}

// Days off on the people's calendars taken and given back between the structure edits: after each,
// the plan stands where a whole re-date then puts it, and every relation holds. A person's day off
// moves only that person's work, into and out of groups as the outline changes around it.
namespace {
class PersonDayOffPlan : public StructureEditPlan
{
};
} // namespace

TEST_P(PersonDayOffPlan, LandsWhereAWholeRedatePutsIt)
{
    buildNested();
    QStringList history;
    for (int step = 0; step < 60; ++step) {
        project->reDateAllTasks();
        history << (step % 2 == 0 ? changeADayOff(true) : changeTheStructure());
        const std::string edited = placement(project);
        project->reDateAllTasks();
        ASSERT_EQ(edited, placement(project)) << "after " << history.join(QStringLiteral("; ")).toStdString();
        ASSERT_TRUE(brokenRelationBounds(project).isEmpty())
            << brokenRelationBounds(project).join('\n').toStdString() << "\nafter "
            << history.join(QStringLiteral("; ")).toStdString();
    }
}

// Planning forward, a finish-to-start relation without lag starts its successor where its predecessor
// ends, after every structure edit and the re-date that follows: at fractional rates a predecessor's
// length, measured over its span, does not walk from its start back to its end (these seeds started a
// successor 25.6 s and 30.7 s early behind a group, 0.6 s behind a task).
namespace {
class FinishToStartAtFractionalRates : public StructureEditPlan
{
};
} // namespace

TEST_P(FinishToStartAtFractionalRates, StartsNoEarlierThanThePredecessorEnds)
{
    buildNested();
    QStringList history;
    for (int step = 0; step < 60; ++step) {
        history << changeTheStructure();
        project->reDateAllTasks();
        if (project->direction() != kDirectionForward)
            continue;
        for (const auto &[id, relation] : project->allRelations()) {
            const TaskProtocolMTG *from = project->taskFromID(relation->from());
            const TaskProtocolMTG *to = project->taskFromID(relation->to());
            if (relation->typeOfRelation() != kFinishToStart || relation->connectionTimeBuffer() != 0.0 || !from
                || !to || !from->endDate() || !to->startDate())
                continue;
            EXPECT_GE(to->startDate()->timeIntervalSinceDate(*from->endDate()), -0.5)
                << relation->from() << " -> " << relation->to() << " after "
                << history.join(QStringLiteral("; ")).toStdString();
        }
    }
}

// A (ten days) -FF-> B (five days of one person's work) -FS-> C (ten days), planned forward; and
// A -FS-> B -SS-> C planned backward. Each change of B's length, one after the other, leaves the plan as a re-date.
class EachLengthCause : public SchedulingTest, public ::testing::WithParamInterface<bool>
{
protected:
    struct Edit
    {
        const char *name;
        std::function<void()> make;
    };
    bool backward() const { return GetParam(); }
    // Planned backward to a fixed end where the parameter says so, from a plan a re-date leaves.
    void planInDirection()
    {
        if (backward()) {
            project->endDate(localDate(2026, 3, 27, 18, 0));
            project->direction(kDirectionBackward);
        }
        project->reDateAllTasks();
    }
    // Each edit in turn, after `before` and with `checked` after it: the plan then stands where a
    // whole re-date puts it, every relation kept.
    void expectEachLeavesARedate(const std::vector<Edit> &edits, const std::function<void()> &before = {},
                                 const std::function<void()> &checked = {})
    {
        for (const Edit &edit : edits) {
            SCOPED_TRACE(edit.name);
            if (before)
                before();
            edit.make();
            if (checked)
                checked();
            const std::string edited = placement(project);
            EXPECT_TRUE(brokenRelationBounds(project).isEmpty())
                << brokenRelationBounds(project).join('\n').toStdString();
            project->reDateAllTasks();
            EXPECT_EQ(edited, placement(project));
        }
    }
};

TEST_P(EachLengthCause, LeavesThePlanAsARedate)
{
    document->projectSettings()->criticalPath()->setEnabled(true);
    const qint64 a = 0;
    const qint64 b = appendTask(QStringLiteral("B"));
    const qint64 c = appendTask(QStringLiteral("C"));
    task(a)->duration(10 * kDay);
    task(b)->duration(5 * kDay);
    task(c)->duration(10 * kDay);
    auto *first = dynamic_cast<Staff *>(project->resourceFromID(project->addResource()));
    auto *second = dynamic_cast<Staff *>(project->resourceFromID(project->addResource()));
    task(b)->addResourceWithID(first->uniqueID());
    ASSERT_TRUE(Relation::createDefaultFrom(a, b, backward() ? kFinishToStart : kFinishToFinish, 0.0, document.get()));
    ASSERT_TRUE(Relation::createDefaultFrom(b, c, backward() ? kStartToStart : kFinishToStart, 0.0, document.get()));
    planInDirection();
    expectEachLeavesARedate({
        {"units 100 to 50", [&] { task(b)->setAssignment(50, first->uniqueID()); }},
        {"units back to 100", [&] { task(b)->setAssignment(100, first->uniqueID()); }},
        {"effort 5d to 8d", [&] { task(b)->effort(8 * kDay); }},
        {"a second person", [&] { task(b)->addResourceWithID(second->uniqueID()); }},
        {"productivity halved", [&] { first->productivity(50); }},
        {"the first released", [&] { task(b)->removeResourceWithID(first->uniqueID()); }},
        {"the second released", [&] { task(b)->removeResourceWithID(second->uniqueID()); }},
        {"duration 3d", [&] { task(b)->duration(3 * kDay); }},
    });
}

// B's place comes from a relation through its own length (forward A -FF-> B, backward B -SS-> C with a
// lead, so that it ends before the plan's end): a new rate of its person gives it a new length and it
// is placed by that relation again. Whether it stood where its relations put it is judged at the old
// rate: judged at the new one it looked moved by hand and kept its start (forward) or end (backward).
// The same for a person of fixed-duration work who keeps other hours: the length stays, but the end
// walks the person's days and the group above measures its span on them.
TEST_P(EachLengthCause, ARateOrPersonChangeReplacesATaskHeldThroughItsLength)
{
    const qint64 a = 0;
    const qint64 b = appendTask(QStringLiteral("B"));
    const qint64 c = appendTask(QStringLiteral("C"));
    const qint64 group = project->addNewTask(kGroupKind, -1);
    const qint64 d = project->addNewTask(kTaskKind, group);
    const qint64 e = appendTask(QStringLiteral("E"));
    task(a)->duration(10 * kDay);
    task(c)->duration(10 * kDay);
    task(d)->duration(2 * kDay);
    task(d)->fixedTaskType(1);
    auto *person = dynamic_cast<Staff *>(project->resourceFromID(project->addResource()));
    auto *parttime = dynamic_cast<Staff *>(project->resourceFromID(project->addResource()));
    // Two days off for the second person, at the plan's start and before its end.
    for (int day : {6, 7})
        parttime->workingCalendar()->addRestDay(CalendarDay::fromDate(localDate(2026, 1, day, 12, 0)));
    for (int day : {24, 25})
        parttime->workingCalendar()->addRestDay(CalendarDay::fromDate(localDate(2026, 3, day, 12, 0)));
    document->projectSettings()->calendarWasChanged(parttime->workingCalendar());
    task(b)->addResourceWithID(person->uniqueID());
    task(b)->effort(2 * kDay);
    ASSERT_TRUE(backward() ? Relation::createDefaultFrom(b, c, kStartToStart, -4 * kHour, document.get())
                           : Relation::createDefaultFrom(a, b, kFinishToFinish, 0.0, document.get()));
    ASSERT_TRUE(backward() ? Relation::createDefaultFrom(group, e, kFinishToFinish, 0.0, document.get())
                           : Relation::createDefaultFrom(e, group, kFinishToStart, 0.0, document.get()));
    planInDirection();
    expectEachLeavesARedate({
        {"productivity 200", [&] { person->productivity(200); }},
        {"productivity 50", [&] { person->productivity(50); }},
        {"units 50", [&] { person->unit(50); }},
        {"units 100", [&] { person->unit(100); }},
        {"a person with days off on fixed-duration work", [&] { task(d)->addResourceWithID(parttime->uniqueID()); }},
        {"units of that person", [&] { task(d)->setAssignment(50, parttime->uniqueID()); }},
        {"that person released", [&] { task(d)->removeResourceWithID(parttime->uniqueID()); }},
    });
}

// A task of fixed duration keeps its length when its person's rate changes and takes new effort: planning
// backward it still ends where its successor or the project's end lets it, not where its old effort,
// walked at the new rate, would put its start.
TEST_P(EachLengthCause, AFixedDurationTaskKeepsItsPlaceWhenItsRateChanges)
{
    const qint64 a = 0;
    const qint64 b = appendTask(QStringLiteral("B"));
    task(a)->duration(3 * kDay);
    auto *person = dynamic_cast<Staff *>(project->resourceFromID(project->addResource()));
    task(b)->fixedTaskType(1);
    task(b)->duration(5 * kDay);
    task(b)->addResourceWithID(person->uniqueID());
    ASSERT_TRUE(Relation::createDefaultFrom(a, b, document.get()));
    planInDirection();
    const QString start = task(b)->startDate()->toIsoString();
    const QString end = task(b)->endDate()->toIsoString();
    double effort = 0.0;
    expectEachLeavesARedate({
        {"productivity 75", [&] { person->productivity(75); }},
        {"productivity 150", [&] { person->productivity(150); }},
        {"units 50", [&] { task(b)->setAssignment(50, person->uniqueID()); }},
        {"units 100", [&] { task(b)->setAssignment(100, person->uniqueID()); }},
    }, [&] { effort = task(b)->effort(); }, [&] {
        EXPECT_NE(task(b)->effort(), effort);
        EXPECT_EQ(task(b)->duration(), 5 * kDay);
        EXPECT_EQ(task(b)->startDate()->toIsoString(), start);
        EXPECT_EQ(task(b)->endDate()->toIsoString(), end);
    });
}

// A task a person moved later by hand keeps its start when its length changes, whether the person's
// units on it or the person's productivity changed it.
TEST_F(SchedulingTest, AHandMovedTaskKeepsItsStartWhateverChangesItsLength)
{
    const qint64 a = 0;
    const qint64 b = appendTask(QStringLiteral("B"));
    task(a)->duration(3 * kDay);
    task(b)->duration(5 * kDay);
    auto *person = dynamic_cast<Staff *>(project->resourceFromID(project->addResource()));
    task(b)->addResourceWithID(person->uniqueID());
    ASSERT_TRUE(Relation::createDefaultFrom(a, b, document.get()));
    project->reDateAllTasks();
    const struct
    {
        const char *name;
        std::function<void()> make;
    } causes[] = {
        {"units 50", [&] { task(b)->setAssignment(50, person->uniqueID()); }},
        {"units 100", [&] { task(b)->setAssignment(100, person->uniqueID()); }},
        {"productivity 50", [&] { person->productivity(50); }},
        {"productivity 100", [&] { person->productivity(100); }},
    };
    for (const auto &cause : causes) {
        SCOPED_TRACE(cause.name);
        task(b)->startDate(task(a)->endDate()->addingTimeInterval(2 * 86400.0));
        const QString moved = task(b)->startDate()->toIsoString();
        const double duration = task(b)->duration();
        cause.make();
        EXPECT_NE(task(b)->duration(), duration);
        EXPECT_EQ(task(b)->startDate()->toIsoString(), moved);
    }
}

INSTANTIATE_TEST_SUITE_P(Directions, EachLengthCause, ::testing::Bool(),
                         [](const auto &info) { return std::string(info.param ? "Backward" : "Forward"); });

INSTANTIATE_TEST_SUITE_P(Seeds, StructureEditPlan, ::testing::Combine(::testing::Range(1u, 31u), ::testing::Bool()),
                         [](const auto &info) {
                             return std::to_string(std::get<0>(info.param))
                                    + (std::get<1>(info.param) ? "Backward" : "Forward");
                         });

INSTANTIATE_TEST_SUITE_P(Seeds, PersonDayOffPlan, ::testing::Combine(::testing::Range(1u, 81u), ::testing::Bool()),
                         [](const auto &info) {
                             return std::to_string(std::get<0>(info.param))
                                    + (std::get<1>(info.param) ? "Backward" : "Forward");
                         });

INSTANTIATE_TEST_SUITE_P(Seeds, FinishToStartAtFractionalRates,
                         ::testing::Values(std::tuple{15u, false}, std::tuple{18u, false}, std::tuple{24u, false}),
                         [](const auto &info) { return std::to_string(std::get<0>(info.param)) + "Forward"; });

INSTANTIATE_TEST_SUITE_P(Seeds, LengthChangePlan, ::testing::Combine(::testing::Range(1u, 31u), ::testing::Bool()),
                         [](const auto &info) {
                             return std::to_string(std::get<0>(info.param))
                                    + (std::get<1>(info.param) ? "Backward" : "Forward");
                         });

INSTANTIATE_TEST_SUITE_P(Seeds, RandomPlan,
                         ::testing::Combine(::testing::Values(7u, 2026u, 424242u), ::testing::Bool()),
                         [](const auto &info) {
                             return std::to_string(std::get<0>(info.param))
                                    + (std::get<1>(info.param) ? "DocumentCalendar" : "StandInCalendar");
                         });
