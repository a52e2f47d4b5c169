#include "EditingFixture.h"

#include "document/ProjectSerializingFactory.h"
#include "document/SharedRecordSerializingFactory.h"
#include "model/ResourceProtocolGSME.h"
#include "model/Staff.h"
#include "platform/KeyedArchiver.h"
#include "worktime/VLCalendar.h"

namespace editingtest {
namespace {

// Snapshots taken with one memo keep the memo's item order while the plan's structure is unchanged:
// after any change, a record made with the memo must hold what a record made afresh holds.
class SharedRecordMemoTest : public EditingTest
{
protected:
    // Tasks a and b and two people, the first (worker) assigned to a, the other to nothing.
    std::pair<qint64, qint64> twoPeopleOneAssigned()
    {
        build(QStringLiteral("a,b"));
        const qint64 worker = project->addResource();
        const qint64 other = project->addResource();
        task(id(QStringLiteral("a")))->addResourceWithID(worker);
        return {worker, other};
    }
    QByteArray withMemo()
    {
        auto record = ProjectSerializingFactory::initWithProject(*project, document.get(), &memo);
        return KeyedArchiver::archivedDataWithRootObject(*record);
    }
    // Loads and people's total costs are left to the tasks in a memo's records.
    QByteArray afresh()
    {
        auto record = ProjectSerializingFactory::initWithProject(*project, document.get());
        for (const auto &resource : record->resources()) {
            resource->setPeriodsForVisualDiagram(nullptr);
            if (resource->typeR().toInt64() == ResourceSerializingFactory::kWorkCode)
                resource->setTotalCost(ArchiveValue());
        }
        return KeyedArchiver::archivedDataWithRootObject(*record);
    }
    static std::shared_ptr<ResourceSerializingFactory> resourceRecord(const ProjectSerializingFactory &record,
                                                                     qint64 resourceID)
    {
        for (const auto &resource : record.resources()) {
            if (resource->uniqueID().toInt64() == resourceID)
                return resource;
        }
        return nullptr;
    }
    Relation *relationBetween(const char *from, const char *to) const
    {
        for (const auto &[relationID, relation] : project->allRelations()) {
            if (relation->from() == id(QLatin1String(from)) && relation->to() == id(QLatin1String(to)))
                return relation.get();
        }
        return nullptr;
    }

    SharedRecordMemo memo;
};

TEST_F(SharedRecordMemoTest, RecordsFollowEveryChangeBetweenSnapshots)
{
    struct Case
    {
        const char *name;
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        {"dates only", [this] { task(id(QStringLiteral("a")))->setDurationWithNumber(3 * 8 * 3600.0); }},
        {"a task added", [this] { project->addNewTask(kTaskKind, id(QStringLiteral("b"))); }},
        {"a task removed", [this] { project->removeTask(id(QStringLiteral("c"))); }},
        // The same identifier, another object of another kind.
        {"a task made a milestone", [this] { project->transformTask(id(QStringLiteral("b")), kMileStoneKind); }},
        {"a relation added",
         [this] { Relation::createDefaultFrom(id(QStringLiteral("a")), id(QStringLiteral("d")), document.get()); }},
        {"a relation removed", [this] { project->removeRelation(relationBetween("b", "c")->uniqueID()); }},
        {"a relation's type and lag", [this] {
             relationBetween("a", "b")->typeOfRelation(kStartToStart);
             relationBetween("c", "d")->connectionTimeBuffer(3600.0);
         }},
        {"a title", [this] { item(id(QStringLiteral("d")))->title(QStringLiteral("renamed")); }},
        {"a task moved into the group", [this] { item(id(QStringLiteral("d")))->father(id(QStringLiteral("G"))); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        build(QStringLiteral("a,b,G{x,y},c,d"));
        for (const auto &[from, to] : {std::pair{"a", "b"}, {"b", "c"}, {"c", "d"}, {"x", "y"}})
            Relation::createDefaultFrom(id(QLatin1String(from)), id(QLatin1String(to)), document.get());
        // Twice: the second snapshot is the one that reuses the order.
        withMemo();
        ASSERT_EQ(withMemo(), afresh());
        c.change();
        EXPECT_EQ(withMemo(), afresh());
        // And once more, with nothing changed in between.
        EXPECT_EQ(withMemo(), afresh());
    }
}

// The numbers a step holds aside for shared records are held in blocks of positions, and a block
// that holds what the step before holds there is that step's: an edit that moves no numbers holds
// none anew, one late in a long chain only the blocks it reaches. Each step gives back the numbers its
// items have.
TEST_F(SharedRecordMemoTest, NumbersHeldAsideAreSharedWhereTheyDidNotMove)
{
    QList<std::shared_ptr<TaskSerializingFactory>> records;
    auto step = [&] {
        TaskNumbersOverlay overlay;
        memo.taskRecords(*project, document.get(), &records, &overlay);
        return overlay;
    };
    auto holdsPresentNumbers = [&](const TaskNumbersOverlay &overlay) {
        for (qsizetype i = 0; i < records.size(); ++i) {
            TaskRecordNumbers numbers = SharedRecordMemo::recordedNumbers(*records[i]);
            overlay.lookUp(qint32(i), numbers, &numbers);
            if (!numbers.sameAs(TaskRecordNumbers::of(*item(records[i]->uniqueID().toInt64()))))
                return false;
        }
        return true;
    };
    auto chain = [&](int length) {
        QStringList names;
        for (int i = 1; i <= length; ++i)
            names.append(QStringLiteral("t%1").arg(i));
        build(names.join(QLatin1Char(',')) + QStringLiteral(",e"));
        for (int i = 1; i < length; ++i)
            Relation::createDefaultFrom(id(QStringLiteral("t%1").arg(i)), id(QStringLiteral("t%1").arg(i + 1)),
                                        document.get());
    };

    chain(3);
    EXPECT_TRUE(step().isEmpty());
    task(id(QStringLiteral("t1")))->setDurationWithNumber(3 * 8 * 3600.0);
    const TaskNumbersOverlay moved = step();
    ASSERT_FALSE(moved.isEmpty());
    EXPECT_TRUE(holdsPresentNumbers(moved));
    item(id(QStringLiteral("e")))->title(QStringLiteral("renamed"));
    const TaskNumbersOverlay renamed = step();
    EXPECT_EQ(renamed.sharedEntries(moved), moved.size());
    EXPECT_TRUE(holdsPresentNumbers(renamed));
    task(id(QStringLiteral("t1")))->setDurationWithNumber(2 * 8 * 3600.0);
    const TaskNumbersOverlay movedBack = step();
    EXPECT_EQ(movedBack.sharedEntries(renamed), 0u);
    EXPECT_TRUE(holdsPresentNumbers(movedBack));
    // The earlier steps still hold what they held.
    EXPECT_EQ(renamed.sharedEntries(moved), moved.size());
    EXPECT_EQ(withMemo(), afresh());

    chain(600);
    step();
    task(id(QStringLiteral("t1")))->setDurationWithNumber(3 * 8 * 3600.0);
    const TaskNumbersOverlay all = step();
    ASSERT_GE(all.size(), 599u);
    task(id(QStringLiteral("t590")))->setDurationWithNumber(2 * 8 * 3600.0);
    const TaskNumbersOverlay late = step();
    EXPECT_GT(late.sharedEntries(all), 0u);
    EXPECT_LT(late.sharedEntries(all), late.size());
    EXPECT_TRUE(holdsPresentNumbers(late));
    EXPECT_EQ(withMemo(), afresh());
}

// A resource's record is shared from step to step until something of the resource itself changes;
// its load, which the tasks give back, is not held, so moving an assigned task shares it too.
TEST_F(SharedRecordMemoTest, ResourceRecordsAreSharedUntilTheResourceChanges)
{
    build(QStringLiteral("a,b,c"));
    const qint64 worker = project->addResource();
    const qint64 helper = project->addResource();
    task(id(QStringLiteral("a")))->addResourceWithID(worker);
    task(id(QStringLiteral("b")))->addResourceWithID(helper);
    auto first = ProjectSerializingFactory::initWithProject(*project, document.get(), &memo);
    ASSERT_NE(resourceRecord(*first, worker), nullptr);
    ASSERT_NE(resourceRecord(*first, helper), nullptr);
    EXPECT_TRUE(first->loadsLeftOut());
    EXPECT_EQ(resourceRecord(*first, worker)->periodsForVisualDiagram(), nullptr);

    task(id(QStringLiteral("a")))->setDurationWithNumber(3 * 8 * 3600.0);
    project->resourceFromID(worker)->reloadData();
    auto moved = ProjectSerializingFactory::initWithProject(*project, document.get(), &memo);
    EXPECT_EQ(resourceRecord(*moved, worker), resourceRecord(*first, worker));
    EXPECT_EQ(resourceRecord(*moved, helper), resourceRecord(*first, helper));

    project->resourceFromID(helper)->setTitle(QStringLiteral("Helper"));
    auto renamed = ProjectSerializingFactory::initWithProject(*project, document.get(), &memo);
    EXPECT_EQ(resourceRecord(*renamed, worker), resourceRecord(*first, worker));
    ASSERT_NE(resourceRecord(*renamed, helper), resourceRecord(*first, helper));
    EXPECT_EQ(resourceRecord(*renamed, helper)->title().toString(), QStringLiteral("Helper"));

    // A record for the file holds the load and a person's total cost; a step's record holds neither.
    auto saved = ProjectSerializingFactory::initWithProject(*project, document.get());
    EXPECT_FALSE(saved->loadsLeftOut());
    EXPECT_NE(resourceRecord(*saved, worker)->periodsForVisualDiagram(), nullptr);
    EXPECT_FALSE(resourceRecord(*saved, worker)->totalCost().isNull());
    EXPECT_TRUE(resourceRecord(*renamed, worker)->totalCost().isNull());
}

// Any field of a resource's own record changed makes its record anew, and only that one.
TEST_F(SharedRecordMemoTest, EachChangedFieldOfAResourceMakesItsRecordAnew)
{
    const struct
    {
        const char *name;
        std::function<void(Staff &)> change;
    } cases[] = {
        {"cost per hour", [](Staff &s) { s.costPerHour(12.5); }},
        {"cost per use", [](Staff &s) { s.costToUse(3.0); }},
        {"units", [](Staff &s) { s.unit(50.0); }},
        {"productivity", [](Staff &s) { s.productivity(80.0); }},
        {"notes", [](Staff &s) { s.setNotes(QStringLiteral("on leave")); }},
        {"colour", [](Staff &s) { s.color(QColor(10, 20, 30)); }},
        {"e-mails", [](Staff &s) { s.setEmails({QStringLiteral("a@example.org")}); }},
        {"a task assigned", [this](Staff &s) { task(id(QStringLiteral("b")))->addResourceWithID(s.uniqueID()); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto [worker, other] = twoPeopleOneAssigned();
        auto first = ProjectSerializingFactory::initWithProject(*project, document.get(), &memo);
        auto *staff = dynamic_cast<Staff *>(project->resourceFromID(worker));
        ASSERT_NE(staff, nullptr);
        c.change(*staff);
        auto changed = ProjectSerializingFactory::initWithProject(*project, document.get(), &memo);
        EXPECT_NE(resourceRecord(*changed, worker), resourceRecord(*first, worker));
        EXPECT_EQ(resourceRecord(*changed, other), resourceRecord(*first, other));
        EXPECT_EQ(withMemo(), afresh());
    }
}

// A resource with a calendar of its own: its record stays shared while the calendar holds the same
// hours and days off, though each snapshot builds the calendar's record anew, and any change of the
// calendar makes the record anew.
TEST_F(SharedRecordMemoTest, ResourceWithItsOwnCalendarIsSharedUntilTheCalendarChanges)
{
    const struct
    {
        const char *name;
        std::function<void(VLCalendar &)> change;
    } cases[] = {
        {"hours of a weekday", [](VLCalendar &c) { c.setWeekdayIntervals(3, {TimeInterval::fromHoursMinutes(9, 0, 12, 30)}); }},
        {"a later end of a piece", [](VLCalendar &c) { c.setWeekdayIntervals(2, {TimeInterval::fromHoursMinutes(7, 30, 15, 1)}); }},
        {"a day off", [](VLCalendar &c) { c.setExceptionIntervals({2026, 12, 24}, {}); }},
        {"a short day", [](VLCalendar &c) { c.setExceptionIntervals({2026, 12, 31}, {TimeInterval::fromHoursMinutes(8, 0, 11, 0)}); }},
        {"the title", [](VLCalendar &c) { c.setTitle(QStringLiteral("Night shift")); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto [worker, other] = twoPeopleOneAssigned();
        std::shared_ptr<VLCalendar> calendar = VLCalendar::initWithDocument(document.get());
        calendar->setWeekdayIntervals(2, {TimeInterval::fromHoursMinutes(7, 30, 15, 0)});
        calendar->setExceptionIntervals({2026, 12, 31}, {TimeInterval::fromHoursMinutes(8, 0, 12, 0)});
        calendar->setTitle(QStringLiteral("Own hours"));
        project->resourceFromID(worker)->setCalendar(calendar);
        auto first = ProjectSerializingFactory::initWithProject(*project, document.get(), &memo);
        ASSERT_NE(resourceRecord(*first, worker), nullptr);
        ASSERT_NE(resourceRecord(*first, worker)->calendar(), nullptr);
        auto again = ProjectSerializingFactory::initWithProject(*project, document.get(), &memo);
        EXPECT_EQ(resourceRecord(*again, worker), resourceRecord(*first, worker));
        c.change(*calendar);
        auto changed = ProjectSerializingFactory::initWithProject(*project, document.get(), &memo);
        EXPECT_NE(resourceRecord(*changed, worker), resourceRecord(*first, worker));
        EXPECT_EQ(resourceRecord(*changed, other), resourceRecord(*first, other));
        EXPECT_EQ(withMemo(), afresh());
    }
}

// Records are bound to the document they were made for: a memo that meets another document's plan,
// even one with the same identifiers, makes its records anew for that document.
TEST_F(SharedRecordMemoTest, AnotherDocumentGetsItsOwnRecords)
{
    build(QStringLiteral("a,b"));
    withMemo();
    auto other = std::make_unique<VLDocument>();
    Project *otherProject = Project::initWithProjectSettings(other.get());
    // The same items, field for field.
    for (const char *name : {"a", "b"}) {
        const TaskProtocolMTG *mine = item(id(QLatin1String(name)));
        std::unique_ptr<Task> copy =
            Task::initWithDefaultsAndTitle(mine->title(), mine->currentPosition(), mine->father(), other.get());
        copy->setUniqueID(mine->uniqueID());
        otherProject->addTask(std::move(copy));
    }
    ASSERT_EQ(otherProject->allTasks().size(), project->allTasks().size());
    auto record = ProjectSerializingFactory::initWithProject(*otherProject, other.get(), &memo);
    ASSERT_EQ(record->tasks().size(), 2);
    for (const auto &task : record->tasks())
        EXPECT_EQ(task->document(), other.get());
    for (const auto &relation : record->relations())
        EXPECT_EQ(relation->document(), other.get());
    EXPECT_EQ(KeyedArchiver::archivedDataWithRootObject(*record),
              KeyedArchiver::archivedDataWithRootObject(
                  *ProjectSerializingFactory::initWithProject(*otherProject, other.get())));
}

} // namespace
} // namespace editingtest
