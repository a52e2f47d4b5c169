/*
 * Builds one plan with tasks, groups, relations, resources and conflicts, stores it as a keyed
 * archive and checks what comes back from sound and from altered bytes. The fixture fills project,
 * recordWithConflicts makes a fresh record of it that a test may change, the archiver turns that
 * into bytes, readRecord opens them and deserializedProject rebuilds the plan. A record read from
 * bytes needs setDocument before the rebuild, while one made by initWithProject is given its
 * document at once. A document without a project takes the rebuilt one; otherwise the caller owns
 * it and must free it. Refusals are expected from readRecord, as null with an error text, before a
 * project exists.
 */
#include "RecordTestSupport.h"

#include "platform/DateLib.h"

#include "document/PackageRecords.h"
#include "document/ProjectSerializingFactory.h"
#include "document/VLDocument.h"
#include "platform/ApplicationInfo.h"
#include "model/ResourceFixture.h"
#include "model/Group.h"
#include "model/Materials.h"
#include "model/MileStone.h"
#include "model/Relation.h"
#include "model/Staff.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

using namespace recordtest;
using testsupport::localDate;

namespace {

// Compared as a list with the root keys of an archive, so the order counts as well as the names.
// The baseline and the filter have no key here, which is why a plan read from a file comes back
// without them.
const QStringList kProjectKeys{"direction",  "duration",      "taskCurID",        "resourceCurID",   "relationCurID",
                               "conflictCurID", "calendarCurID", "startDate",     "endDate",         "attachments",
                               "notes",      "tasks",         "calendars",        "calendarUID",     "relations",
                               "resources",  "conflicts",     "showingResources", "resourcesOrder",  "appVersion",
                               "lastTaskEditedID"};

// Reads the bytes only as far as the record: null and a filled error mean refused. Making a
// project of the result is a second step, for which the caller first sets the document.
std::shared_ptr<ProjectSerializingFactory> readRecord(const QByteArray &archive, QString *error = nullptr)
{
    return KeyedUnarchiver::unarchivedRootObjectOfClass<ProjectSerializingFactory>(
        archive, SerializingFactory::recordClassRegistry(), error);
}

// A plan with every kind of item, every relation type, both resource kinds and their assignments.
class ProjectRecordTest : public restest::ResourceTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, since project and document, used in the lines below, come
        // from it.
        ResourceTest::SetUp();
        person = addStaff();
        cement = addMaterial();
        first = task(0);
        second = task(addTask());
        third = task(addTask());
        milestoneID = project->addNewTask(kMileStoneKind, -1);
        // Groups by identifier, so both tasks must exist by now. The first task and the milestone
        // stay outside, which leaves the plan with items both at the top level and inside a group.
        groupID = project->groupTasks({second->uniqueID(), third->uniqueID()});
        // One assignment to a person, one to a material with a fraction, and one to resource 0,
        // which the plan has without adding it. Tests that look at assignments rely on each of
        // these tasks having exactly one.
        first->setAssignment(50, person->uniqueID());
        second->setAssignment(12.5, cement->uniqueID());
        third->setAssignment(100, 0);
        const struct
        {
            // The ends are task identifiers, with 0 for the first task, and the lag is in seconds:
            // 3600.0 is one hour later, -1800.0 half an hour earlier. The half second in 7200.5
            // would be lost if lags were stored as whole numbers.
            qint64 from, to;
            int type;
            double lag;
        } links[] = {{0, second->uniqueID(), kFinishToStart, 3600.0},
                     {0, third->uniqueID(), kFinishToFinish, -1800.0},
                     {second->uniqueID(), milestoneID, kStartToFinish, 0.0},
                     {third->uniqueID(), milestoneID, kStartToStart, 7200.5}};
        // A relation is known in two places: in the project, and as an identifier in the set of
        // the task at either end. The set is copied, extended and put back, so a task with two
        // relations, such as the first one, keeps both.
        for (const auto &link : links) {
            const qint64 id = project->takeRelationID();
            project->addRelation(std::make_unique<Relation>(id, link.from, link.to, link.type, link.lag, document.get()));
            for (qint64 end : {link.from, link.to}) {
                IdentifierSet relations = project->taskFromID(end)->relations();
                relations.insert(id);
                project->taskFromID(end)->setRelations(relations);
            }
        }
        project->setNotes(QStringLiteral("Site plan"));
        // A text and a negative number in one list, so the round trip has to keep both the kind
        // and the sign of an entry.
        project->attachments() = QVariantList{QStringLiteral("site.pdf"), qint64(-4)};
        project->setLastTaskEditedID(second->uniqueID());
        project->setShowingResources({person->uniqueID(), 0});
    }

    // The record of the plan with two stored conflicts, as only a stored project has them.
    std::shared_ptr<ProjectSerializingFactory> recordWithConflicts()
    {
        // Makes a new record on each call, so a test can change its copy without touching project
        // or the record of another case.
        auto record = ProjectSerializingFactory::initWithProject(*project, document.get());
        ConflictValues values;
        values.uniqueID = 3;
        // The first task is the guilty one, under identifier 0; the second task is the victim.
        values.guilty = 0;
        values.victim = second->uniqueID();
        values.conflictDescriptionForGuilty = QStringLiteral("Too early");
        values.resolvesForGuilty = QVariantMap{{QStringLiteral("move"), qint64(2)}};
        values.type = 1;
        // The second conflict differs from the first in identifier and type only. The identifiers
        // 3 and 8 leave a gap, so a lookup by position would not pass for a lookup by identifier.
        ConflictValues other = values;
        other.uniqueID = 8;
        other.type = 2;
        record->setConflicts({ConflictSerializingFactory::initWithAnyConflict(ConflictTP(values)),
                              ConflictSerializingFactory::initWithAnyConflict(ConflictTR(other))});
        return record;
    }

    // Plain pointers to items that belong to project; the fixture does not own them. Take what is
    // needed from an item before removing it from the project.
    Staff *person = nullptr;
    Materials *cement = nullptr;
    Task *first = nullptr;
    Task *second = nullptr;
    Task *third = nullptr;
    // Both stay at -1, which no item uses, until SetUp has made the items.
    qint64 milestoneID = -1;
    qint64 groupID = -1;
};

} // namespace

TEST_F(ProjectRecordTest, RoundTripThroughBytesKeepsEveryPart)
{
    // Takes the whole way of a file: record, bytes, record again, then a project in a document of
    // its own. What is compared below has therefore gone through the bytes and cannot come from
    // the source document.
    const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(*recordWithConflicts());
    EXPECT_EQ(rootKeys(archive), kProjectKeys);
    QString error;
    const auto read = readRecord(archive, &error);
    ASSERT_TRUE(read) << error.toStdString();
    // The version of the build that wrote it, whether or not an application object was set up.
    EXPECT_EQ(read->appVersion().toString(), ApplicationInfo::shortVersionString());
    // Wants at least two groups of digits with dots between them: 2.1 and 2.1.3 match, while 2
    // alone or 2.1b does not. An empty version on both sides would pass the comparison above but
    // fails here.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]+(\\.[0-9]+)+$")).match(read->appVersion().toString()).hasMatch())
        << read->appVersion().toString().toStdString();

    VLDocument other;
    // The record came from bytes and knows no document yet, so it gets one before the rebuild; the
    // tasks are checked below for pointing to this very document.
    read->setDocument(&other);
    // Left as a plain pointer on purpose: other takes the project and frees it, so a unique_ptr
    // here would free it twice.
    Project *rebuilt = read->deserializedProject();
    ASSERT_NE(rebuilt, nullptr);
    ASSERT_EQ(other.project(), rebuilt); // the document had none and takes it

    EXPECT_EQ(rebuilt->direction(), project->direction());
    EXPECT_EQ(rebuilt->duration(), project->duration());
    EXPECT_EQ(rebuilt->taskCurID(), project->taskCurID());
    EXPECT_EQ(rebuilt->resourceCurID(), project->resourceCurID());
    EXPECT_EQ(rebuilt->relationCurID(), project->relationCurID());
    EXPECT_EQ(rebuilt->calendarCurID(), project->calendarCurID());
    EXPECT_EQ(rebuilt->startDate(), project->startDate());
    EXPECT_EQ(rebuilt->endDate(), project->endDate());
    EXPECT_EQ(rebuilt->notes(), project->notes());
    EXPECT_EQ(rebuilt->attachments(), project->attachments());
    EXPECT_EQ(rebuilt->lastTaskEditedID(), project->lastTaskEditedID());
    EXPECT_EQ(rebuilt->showingResources(), project->showingResources());
    EXPECT_EQ(rebuilt->resourcesOrder(), project->resourcesOrder());
    EXPECT_EQ(rebuilt->calendarUID(), project->calendarUID());
    // Neither value has a key in the archive, so a plan from bytes starts with no baseline and
    // filter 0.
    EXPECT_EQ(rebuilt->base(), nullptr);
    EXPECT_EQ(rebuilt->filter(), 0);

    ASSERT_EQ(rebuilt->calendars().size(), project->calendars().size());
    // Compared by position, so the calendars must also come back in the same order. The size is
    // asserted first because the loop indexes both lists by the source's count.
    for (size_t i = 0; i < project->calendars().size(); ++i) {
        EXPECT_EQ(rebuilt->calendars()[i]->uniqueID(), project->calendars()[i]->uniqueID());
        EXPECT_EQ(rebuilt->calendars()[i]->title(), project->calendars()[i]->title());
    }

    ASSERT_EQ(rebuilt->allTasks().size(), project->allTasks().size());
    // Walks the source and looks up each identifier in the rebuilt plan. With equal sizes asserted
    // before, this also rules out extra tasks.
    for (const auto &[id, source] : project->allTasks()) {
        SCOPED_TRACE(id);
        const TaskProtocolMTG *stored = rebuilt->taskFromID(id);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->taskType(), source->taskType());
        EXPECT_EQ(stored->title(), source->title());
        EXPECT_EQ(stored->startDate(), source->startDate());
        EXPECT_EQ(stored->endDate(), source->endDate());
        EXPECT_EQ(stored->father(), source->father());
        EXPECT_EQ(stored->currentPosition(), source->currentPosition());
        EXPECT_EQ(stored->WBSString(), source->WBSString());
        EXPECT_EQ(stored->relations(), source->relations());
        EXPECT_EQ(stored->colorValue(), source->colorValue());
        EXPECT_EQ(stored->document(), &other);
        // Groups are compared by their children and other items by their assignments.
        if (source->taskType() != kGroupKind)
            EXPECT_EQ(stored->resources(), source->resources());
        else
            EXPECT_EQ(static_cast<const Group *>(stored)->allChildren(),
                      static_cast<const Group &>(*source).allChildren());
    }
    // States the members outright: the comparison in the loop would also pass if the source group
    // had lost its members and both sets were empty.
    EXPECT_EQ(static_cast<const Group *>(rebuilt->taskFromID(groupID))->allChildren(),
              (QSet<qint64>{second->uniqueID(), third->uniqueID()}));

    // Four is the number of links made in SetUp; a fixed count notices relations missing from the
    // source too.
    ASSERT_EQ(rebuilt->allRelations().size(), 4u);
    for (const auto &[id, source] : project->allRelations()) {
        const Relation *stored = rebuilt->relationFromID(id);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->from(), source->from());
        EXPECT_EQ(stored->to(), source->to());
        EXPECT_EQ(stored->typeOfRelation(), source->typeOfRelation());
        EXPECT_EQ(stored->connectionTimeBuffer(), source->connectionTimeBuffer());
    }

    ASSERT_EQ(rebuilt->resources().size(), project->resources().size());
    for (const auto &[id, source] : project->resources()) {
        const ResourceProtocolGSME *stored = rebuilt->resourceFromID(id);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->title(), source->title());
        // Holds when both are people or neither is, so a person read back as a material fails, and
        // so does the reverse.
        EXPECT_EQ(dynamic_cast<const Staff *>(stored) != nullptr, dynamic_cast<const Staff *>(source.get()) != nullptr);
    }

    ASSERT_EQ(rebuilt->conflicts().size(), 2u);
    // Here the conflicts are looked up by identifier, 3 and 8, whereas the lists in the records
    // below are read by position.
    EXPECT_EQ(rebuilt->conflicts().at(3)->kindCode(), 1);
    EXPECT_EQ(rebuilt->conflicts().at(3)->values().resolvesForGuilty, (QVariantMap{{"move", qint64(2)}}));
    EXPECT_EQ(rebuilt->conflicts().at(8)->kindCode(), 2);
    // Written again, the rebuilt project gives the same conflicts back.
    const auto again = ProjectSerializingFactory::initWithProject(*rebuilt, &other);
    ASSERT_EQ(again->conflicts().size(), 2);
    // Compares the first conflict of the second record with the first one read from the bytes, so
    // the order is expected to survive a further pass as well.
    EXPECT_EQ(again->conflicts().at(0)->conflictValues(), read->conflicts().at(0)->conflictValues());
}

// An undo rebuilds the snapshot while the document still holds the present project, whose resources
// may differ: the snapshot's own resources decide which assignments stay.
TEST_F(ProjectRecordTest, RebuildWhileAnotherProjectIsCurrentKeepsEveryAssignment)
{
    const auto record = recordWithConflicts();
    // The assignments are copied before the present project changes, as its tasks would no longer
    // do as a reference once the resources are gone.
    const QHash<qint64, double> firstAssignments = first->resources();
    const QHash<qint64, double> secondAssignments = second->resources();
    // After the snapshot the person and the cement leave the present project, and a newcomer arrives.
    project->removeResource(person->uniqueID());
    project->removeResource(cement->uniqueID());
    const qint64 newcomer = project->addResource();
    // A stored assignment to a resource only the present project knows is not the snapshot's.
    auto records = record->tasks();
    // The list holds shared pointers, so the change reaches the record of the third task itself.
    // Keys and values are parallel lists: resource 0 gets 100, the newcomer 40.
    for (auto &taskRecord : records) {
        if (taskRecord->uniqueID().toInt64() == third->uniqueID()) {
            taskRecord->setResourcesKeys(ArchiveValue::fromInt64List({0, newcomer}));
            taskRecord->setResourcesValues(
                ArchiveValue::fromList({ArchiveValue::fromDouble(100.0), ArchiveValue::fromDouble(40.0)}));
        }
    }
    record->setTasks(records);

    // The document still has its own project and does not take this one, so the test owns it. The
    // assertion below checks just that, since otherwise two owners would free the same project.
    std::unique_ptr<Project> rebuilt(record->deserializedProject());
    ASSERT_NE(document->project(), rebuilt.get());
    EXPECT_EQ(rebuilt->taskFromID(0)->resources(), firstAssignments);
    EXPECT_EQ(rebuilt->taskFromID(second->uniqueID())->resources(), secondAssignments);
    // Of the stored pairs 0 with 100 and newcomer with 40 only the first stays, because the
    // snapshot's own resources do not include the newcomer. The order list has to drop it too, or
    // it would name a resource the task does not have.
    EXPECT_EQ(rebuilt->taskFromID(third->uniqueID())->resources(), (QHash<qint64, double>{{0, 100.0}}));
    EXPECT_EQ(rebuilt->taskFromID(third->uniqueID())->orderResources(), QList<qint64>{0});
}

TEST_F(ProjectRecordTest, UndoKeepsBaselineAndFilterAFileHasNeither)
{
    auto record = recordWithConflicts();
    auto baseline = std::make_unique<Project>(document.get());
    // The address is kept before the move empties the pointer. Finding the same address in the
    // rebuilt project shows that the baseline itself was handed on and not a copy of it.
    Project *baselineAddress = baseline.get();
    record->setBase(std::move(baseline));
    record->filter(5);
    std::unique_ptr<Project> rebuilt(record->deserializedProject());
    EXPECT_EQ(rebuilt->base(), baselineAddress);
    EXPECT_EQ(rebuilt->filter(), 5);

    // The second half goes through bytes, where no key carries a baseline or a filter. The
    // document holds a project here as well, so the test owns the rebuilt one.
    auto fromFile = readRecord(KeyedArchiver::archivedDataWithRootObject(*recordWithConflicts()));
    ASSERT_TRUE(fromFile);
    fromFile->setDocument(document.get());
    std::unique_ptr<Project> read(fromFile->deserializedProject());
    EXPECT_EQ(read->base(), nullptr);
    EXPECT_EQ(read->filter(), 0);
}

TEST_F(ProjectRecordTest, CalendarsAbsentEmptyOrListed)
{
    const QByteArray full = KeyedArchiver::archivedDataWithRootObject(*recordWithConflicts());
    const qsizetype listed = qsizetype(project->calendars().size());
    // With at least two calendars in the plan, the listed case cannot be mistaken for the absent
    // one, which expects exactly one.
    ASSERT_GE(listed, 2);
    struct Case
    {
        const char *what;
        QByteArray archive;
        // True when the rebuilt plan must fall back to the calendar of the document's settings,
        // and hold that very object.
        bool settingsCalendarOnly;
        // The number of calendars below the record's counter, which leaves out those made during
        // the rebuild.
        qsizetype calendarCount;
        // True when the default calendar's identifier has to be a new one drawn from the counter,
        // as neither a list nor a stored default provides one.
        bool uidFromCounter;
    };
    auto emptyRecord = recordWithConflicts();
    // An empty list is not the same as a missing key: the key stays in the archive, and the
    // rebuild then adds no calendar from the settings.
    emptyRecord->setCalendars(QList<std::shared_ptr<CalendarSerializingFactory>>{});
    const QByteArray empty = KeyedArchiver::archivedDataWithRootObject(*emptyRecord);
    const Case cases[] = {
        {"listed", full, false, listed, false},
        {"absent", withoutRootField(full, "calendars"), true, 1, false},
        {"empty list", empty, false, 0, false},
        {"empty list, no default", withoutRootField(empty, "calendarUID"), false, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        auto read = readRecord(c.archive, &error);
        ASSERT_TRUE(read) << error.toStdString();
        read->setDocument(document.get());
        // Read before the rebuild, which may draw new identifiers. This value is the border
        // between stored and newly made calendars.
        const qint64 counter = read->calendarCurID().toInt64();
        std::unique_ptr<Project> rebuilt(read->deserializedProject());
        // People whose calendars are not among the stored ones get new ones from the counter.
        qsizetype stored = 0;
        // With a counter of 3, for example, calendar 2 counts as stored and calendar 3 as new.
        // Without this split the empty cases would also count the calendars made for people.
        for (const VLCalendarPtr &calendar : rebuilt->calendars())
            stored += calendar->uniqueID() < counter ? 1 : 0;
        EXPECT_EQ(stored, c.calendarCount);
        // The pointers are compared, not the contents: the project shares the calendar with the
        // settings, and its default identifier must be that calendar's.
        if (c.settingsCalendarOnly) {
            EXPECT_EQ(rebuilt->calendars().front().get(), document->projectSettings()->calendar().get());
            EXPECT_EQ(rebuilt->calendarUID(), document->projectSettings()->calendar()->uniqueID());
        }
        // The default takes the counter's value, so the counter has to move past it; otherwise the
        // next calendar would get the same identifier.
        if (c.uidFromCounter) {
            EXPECT_EQ(rebuilt->calendarUID(), counter);
            EXPECT_GT(rebuilt->calendarCurID(), counter);
        }
    }
}

TEST_F(ProjectRecordTest, EmptyResourceOrderBecomesEveryResourceAscending)
{
    auto record = recordWithConflicts();
    // The key is present with an empty list while the record does hold resources. The order is
    // then filled by ascending identifier: 0, the person, the cement, as the person was added
    // first.
    record->setResourcesOrder(ArchiveValue::fromInt64List({}));
    std::unique_ptr<Project> rebuilt(record->deserializedProject());
    EXPECT_EQ(rebuilt->resourcesOrder(), (QList<qint64>{0, person->uniqueID(), cement->uniqueID()}));
}

TEST_F(ProjectRecordTest, EveryMissingKeyReadsAsEmpty)
{
    // The scalars on a record without collections, so that no identifier in use lifts a counter.
    ProjectSerializingFactory scalars;
    // Each value differs from what a missing key is expected to give, for example 1 against 0 for
    // the direction. If the field were not removed, its check would fail.
    scalars.setDirection(ArchiveValue::fromInt64(1));
    scalars.setDuration(ArchiveValue::fromDouble(28800.0));
    // The five counters share one signature, so one loop over member pointers sets them all to 30;
    // a counter whose key is missing must come back as 0.
    for (auto setter : {&ProjectSerializingFactory::setTaskCurID, &ProjectSerializingFactory::setResourceCurID,
                        &ProjectSerializingFactory::setRelationCurID, &ProjectSerializingFactory::setConflictCurID,
                        &ProjectSerializingFactory::setCalendarCurID})
        (scalars.*setter)(ArchiveValue::fromInt64(30));
    scalars.setStartDate(ArchiveValue::fromDate(localDate(2026, 1, 5, 9, 0)));
    scalars.setEndDate(ArchiveValue::fromDate(localDate(2026, 1, 9, 18, 0)));
    scalars.setAttachments(ArchiveValue::fromList({ArchiveValue::fromString("a.pdf")}));
    scalars.setNotes(ArchiveValue::fromString("notes"));
    // The list is empty but present, so no calendar comes in from the settings in the scalar
    // cases.
    scalars.setCalendars(QList<std::shared_ptr<CalendarSerializingFactory>>{});
    // Serves as the control value: the loop below expects 12 whichever scalar key was removed.
    scalars.setCalendarUID(ArchiveValue::fromInt64(12));
    scalars.setShowingResources(ArchiveValue::fromInt64List({4}));
    scalars.setResourcesOrder(ArchiveValue::fromInt64List({4}));
    scalars.setLastTaskEditedID(ArchiveValue::fromInt64(6));
    const QByteArray scalarArchive = KeyedArchiver::archivedDataWithRootObject(scalars);
    const QByteArray fullArchive = KeyedArchiver::archivedDataWithRootObject(*recordWithConflicts());

    using Check = bool (*)(const Project &);
    struct Case
    {
        const char *key;
        // Chooses the archive the key is taken from: the full plan for the collections, since
        // there they hold something to lose, and the scalar one for the rest.
        bool onFull;
        // A plain function pointer is enough because none of the checks captures anything.
        Check isEmpty;
    };
    // A counter reads as 0, a date or the last edited task as no value, a list or text as empty.
    // The const_cast is there because the checks get a const project, while attachments and
    // showingResources hand out access for writing. Missing calendars and a missing default
    // calendar are covered by the test above.
    const Case cases[] = {
        {"direction", false, [](const Project &p) { return p.direction() == 0; }},
        {"duration", false, [](const Project &p) { return p.duration() == 0.0; }},
        {"taskCurID", false, [](const Project &p) { return p.taskCurID() == 0; }},
        {"resourceCurID", false, [](const Project &p) { return p.resourceCurID() == 0; }},
        {"relationCurID", false, [](const Project &p) { return p.relationCurID() == 0; }},
        {"conflictCurID", false, [](const Project &p) { return p.conflictCurID() == 0; }},
        {"startDate", false, [](const Project &p) { return !p.startDate().has_value(); }},
        {"endDate", false, [](const Project &p) { return !p.endDate().has_value(); }},
        {"attachments", false, [](const Project &p) { return const_cast<Project &>(p).attachments().isEmpty(); }},
        {"notes", false, [](const Project &p) { return p.notes().isEmpty(); }},
        {"showingResources", false, [](const Project &p) { return const_cast<Project &>(p).showingResources().isEmpty(); }},
        {"resourcesOrder", false, [](const Project &p) { return p.resourcesOrder().isEmpty(); }},
        {"lastTaskEditedID", false, [](const Project &p) { return !p.lastTaskEditedID().has_value(); }},
        {"tasks", true, [](const Project &p) { return p.allTasks().empty(); }},
        {"relations", true, [](const Project &p) { return p.allRelations().empty(); }},
        {"resources", true, [](const Project &p) { return p.resources().empty(); }},
        {"conflicts", true, [](const Project &p) { return p.conflicts().empty(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        QString error;
        auto read = readRecord(withoutRootField(c.onFull ? fullArchive : scalarArchive, c.key), &error);
        // A missing key is no reason to refuse a file, so reading must succeed before the default
        // is looked at.
        ASSERT_TRUE(read) << error.toStdString();
        read->setDocument(document.get());
        std::unique_ptr<Project> rebuilt(read->deserializedProject());
        EXPECT_TRUE(c.isEmpty(*rebuilt));
        // The other keys still read.
        if (!c.onFull) {
            // Only the scalar archive has the control value 12; the full plan has a default
            // calendar of its own.
            EXPECT_EQ(rebuilt->calendarUID(), 12);
        }
    }
}

// A save makes each task and relation record only while it is written: the bytes are those of the
// whole record, and they open to the same plan.
TEST_F(ProjectRecordTest, SavedBytesAreThoseOfTheWholeRecord)
{
    // Nested groups, and colours, notes and costs that differ per item.
    const qint64 outerID = project->groupTasks({groupID, milestoneID});
    // The rest needs one group inside another, so the test stops here if no group was made.
    ASSERT_GE(outerID, 0);
    // The hue runs 0, 47, 94 and so on. It goes into the first colour without wrapping, and QColor
    // takes hues up to 359, so the step fits up to eight items, the last at 329. A larger plan
    // needs a smaller step or a remainder.
    int hue = 0;
    for (const auto &[id, item] : project->allTasks()) {
        // Turned into RGB before it is stored in the item, because QColor treats an HSV and an RGB
        // colour as different even when they show the same colour.
        item->setColorValue(QColor::fromHsv(hue, 200, 220).toRgb());
        item->setBorderColorValue(QColor::fromHsv((hue + 120) % 360, 90, 120).toRgb());
        // The last argument is the alpha: half transparent, so a colour written without its alpha
        // would not compare equal.
        item->setCompleteColorValue(QColor::fromHsv((hue + 240) % 360, 40, 250, 128).toRgb());
        item->setNotes(QStringLiteral("Note of %1").arg(id));
        hue += 47;
    }
    first->setTaskCostValue(250.5);
    person->setTotalCost(1200.0);
    // Stored conflicts come only from a file: the plan is read back once to hold them.
    VLDocument stored;
    // From here on the test works with two plans: project stays the reference, and plan, owned by
    // stored, is the copy that gets saved.
    const auto storedRecord = readRecord(KeyedArchiver::archivedDataWithRootObject(*recordWithConflicts()));
    ASSERT_TRUE(storedRecord);
    storedRecord->setDocument(&stored);
    Project *plan = storedRecord->deserializedProject();
    ASSERT_NE(plan, nullptr);
    ASSERT_EQ(plan->conflicts().size(), 2u);
    // An item of a kind no record holds is left out of both.
    auto stranger = std::make_unique<StrangerItem>(&stored);
    // Takes a fresh identifier from the plan, so the item cannot push out one that is already
    // there. It joins plan only, and project keeps its count.
    stranger->setUniqueID(plan->takeTaskID());
    plan->addTasksObject(std::move(stranger));

    // Capturing starts before the save, as the line about the left-out item is written while
    // saving.
    LogCapture log;
    const QByteArray saved = PackageRecords::projectData(*plan, &stored);
    EXPECT_TRUE(log.contains("TaskSerializingFactory"));
    // The other way to the same bytes: a record holding all its nested records at once. It is made
    // from the same plan and document, so a difference in the bytes can only come from the way of
    // writing.
    const auto whole = ProjectSerializingFactory::initWithProject(*plan, &stored);
    // A saved entry also names the zone its dates were written in.
    whole->setTimeZone(ArchiveValue::fromString(QString::fromUtf8(DateLib::timeZone().id())));
    EXPECT_EQ(saved, KeyedArchiver::archivedDataWithRootObject(*whole));

    VLDocument reopened;
    QString error;
    Project *read = PackageRecords::projectFromData(saved, &reopened, &error);
    ASSERT_NE(read, nullptr) << error.toStdString();
    // Compared with project, which has no stranger: the counts agree only if the save left that
    // item out.
    EXPECT_EQ(read->allTasks().size(), project->allTasks().size());
    EXPECT_EQ(read->allRelations().size(), project->allRelations().size());
    EXPECT_EQ(read->conflicts().size(), 2u);
    for (const auto &[id, source] : project->allTasks()) {
        SCOPED_TRACE(id);
        const TaskProtocolMTG *item = read->taskFromID(id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->colorValue(), source->colorValue());
        EXPECT_EQ(item->borderColorValue(), source->borderColorValue());
        EXPECT_EQ(item->completeColorValue(), source->completeColorValue());
        EXPECT_EQ(item->notes(), source->notes());
        EXPECT_EQ(item->father(), source->father());
    }
    // Everything else the record holds: written again, the opened plan gives the same bytes.
    EXPECT_EQ(PackageRecords::projectData(*read, &reopened), saved);
}

// A nested record that rebuilds nothing is left out with a log line; everything else is rebuilt.
TEST_F(ProjectRecordTest, NestedRecordsThatRebuildNothingAreSkipped)
{
    auto record = recordWithConflicts();
    // Kinds 7, 3 and 9 are ones for which the rebuild has no task, resource or conflict. The
    // identifier 500 is there to look for the task afterwards.
    auto strangeTask = std::make_shared<TaskSerializingFactory>();
    strangeTask->setType(ArchiveValue::fromInt64(7));
    strangeTask->setUniqueID(ArchiveValue::fromInt64(500));
    auto tasks = record->tasks();
    tasks.append(strangeTask);
    record->setTasks(tasks);
    auto strangeResource = std::make_shared<ResourceSerializingFactory>();
    strangeResource->setTypeR(ArchiveValue::fromInt64(3));
    auto resources = record->resources();
    resources.append(strangeResource);
    record->setResources(resources);
    auto strangeConflict = std::make_shared<ConflictSerializingFactory>();
    strangeConflict->setType(ArchiveValue::fromInt64(9));
    auto conflicts = record->conflicts();
    conflicts.append(strangeConflict);
    record->setConflicts(conflicts);

    // An empty entry in the stored list is left out the same way.
    const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(*record);
    // In a keyed archive $top names the root by an index into $objects, and objects refer to one
    // another by such indexes. The way leads from the root to its tasks field, from there to the
    // list object, and then to the members under NS.objects.
    PlistValue tree = *BinaryPlistReader::read(archive);
    PlistValue objects = tree.value("$objects");
    const qsizetype rootIndex = qsizetype(tree.value("$top").value("root").toUid());
    const qsizetype listIndex = qsizetype(objects.items().at(rootIndex).value("tasks").toUid());
    PlistValue list = objects.items().at(listIndex);
    PlistValue members = list.value("NS.objects");
    // Index 0 of a keyed archive is the null object, so this adds an entry that points to nothing.
    members.append(PlistValue::uid(0));
    // The values taken out above are copies, so the change is put back from the inside out:
    // members into the list, list into the objects, objects into the tree.
    list.insert("NS.objects", members);
    objects.replace(listIndex, list);
    tree.insert("$objects", objects);

    LogCapture log;
    QString error;
    auto read = readRecord(BinaryPlistWriter::write(tree), &error);
    ASSERT_TRUE(read) << error.toStdString();
    // One more than the plan has: the task of kind 7 is still in the record, while the null entry
    // is already gone. Only the rebuild drops the strange task, so the next count is the plan's
    // own.
    EXPECT_EQ(read->tasks().size(), qsizetype(project->allTasks().size()) + 1);
    read->setDocument(document.get());
    std::unique_ptr<Project> rebuilt(read->deserializedProject());
    EXPECT_EQ(rebuilt->allTasks().size(), project->allTasks().size());
    EXPECT_EQ(rebuilt->taskFromID(500), nullptr);
    EXPECT_EQ(rebuilt->resources().size(), project->resources().size());
    EXPECT_EQ(rebuilt->conflicts().size(), 2u);
    // One line per collection is expected, naming the key, so a reader of the log can tell where
    // something was left out.
    EXPECT_TRUE(log.contains("ProjectSerializingFactory: an entry of \"tasks\" rebuilds nothing"));
    EXPECT_TRUE(log.contains("ProjectSerializingFactory: an entry of \"resources\" rebuilds nothing"));
    EXPECT_TRUE(log.contains("ProjectSerializingFactory: an entry of \"conflicts\" rebuilds nothing"));
}

TEST_F(ProjectRecordTest, DamagedArchivesAreRefused)
{
    const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(*recordWithConflicts());
    struct Case
    {
        const char *what;
        QByteArray data;
    };
    // Three groups: fields of the wrong type, numbers a counter, identifier or date cannot take,
    // and bytes cut off. The largest qint64 fits its type but leaves no next identifier, and 1e300
    // is far beyond 64 bits. A binary property list ends in a trailer of 32 bytes, so losing 40
    // bytes removes it together with the end of what stands before it.
    const Case cases[] = {
        {"tasks hold a string", withRootField(archive, "tasks", PlistValue::string("tasks"))},
        {"notes hold a number", withRootField(archive, "notes", PlistValue::integer(1))},
        {"duration holds a string", withRootField(archive, "duration", PlistValue::string("long"))},
        // Counters and dates the model would overflow on.
        {"task counter at the end of the range",
         withRootField(archive, "taskCurID", PlistValue::integer(std::numeric_limits<qint64>::max()))},
        {"calendar counter beyond the range",
         withRootField(archive, "calendarCurID", PlistValue::unsignedInteger(std::numeric_limits<quint64>::max()))},
        {"default calendar a huge real", withRootField(archive, "calendarUID", PlistValue::real64(1e300))},
        {"start date not a number", withRootField(archive, "startDate", PlistValue::date(std::nan("")))},
        {"truncated", archive.left(archive.size() - 40)},
        {"cut in half", archive.left(archive.size() / 2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        // Null alone is not enough: a refusal must also come with words that can be shown to the
        // user.
        EXPECT_EQ(readRecord(c.data, &error), nullptr);
        EXPECT_FALSE(error.isEmpty());
    }
}

// Every sum over the outline walks down through the members: a group that contains itself would
// never end, so such a file is refused.
TEST_F(ProjectRecordTest, OutlineLoopsAreRefused)
{
    // Far enough from the identifiers in use that the second group does not clash with an item of
    // the plan.
    const qint64 otherID = groupID + 100;
    struct Case
    {
        const char *what;
        QList<qint64> groupMembers;
        QList<qint64> otherMembers; // a second group, when not empty
        bool refused;
        qint64 storedGroupID = 0; // the group's identifier as stored, when not its own
    };
    // In the second case the way runs from the group to the other and back to the group, so it is
    // refused. In the third it goes on to the other group and ends at a plain task. In the last
    // case the stored identifier is the group's plus 2^32: cut to 32 bits it would equal the
    // member it lists and look like a loop, but read whole it does not.
    const Case cases[] = {
        {"group lists itself", {second->uniqueID(), groupID}, {}, true},
        {"two groups hold each other", {second->uniqueID(), otherID}, {groupID}, true},
        {"member in two groups", {second->uniqueID(), otherID}, {third->uniqueID()}, false},
        // The rebuild keeps an identifier whole: a group under a wider number holds another item.
        {"stored under a wider number", {groupID}, {}, false, groupID + (qint64(1) << 32)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto record = recordWithConflicts();
        QList<std::shared_ptr<TaskSerializingFactory>> tasks = record->tasks();
        for (const auto &task : tasks) {
            if (task->uniqueID().toInt64() != groupID)
                continue;
            // Replaces the children only; the father stored in the members' own records stays as
            // it was, so these cases turn on the lists of children.
            task->setChildren(ArchiveValue::fromInt64List(c.groupMembers));
            if (c.storedGroupID)
                task->setUniqueID(ArchiveValue::fromInt64(c.storedGroupID));
        }
        if (!c.otherMembers.isEmpty()) {
            // Made from the real group, so the second one is a complete group record and differs
            // only in the identifier and children set next.
            auto other = TaskSerializingFactory::initWithAnyTask(*project->taskFromID(groupID), document.get());
            other->setUniqueID(ArchiveValue::fromInt64(otherID));
            other->setChildren(ArchiveValue::fromInt64List(c.otherMembers));
            tasks.append(other);
        }
        record->setTasks(tasks);
        QString error;
        // The loop must be found while reading. A rebuild that summed over such an outline would
        // not return, so no project is made here.
        const auto read = readRecord(KeyedArchiver::archivedDataWithRootObject(*record), &error);
        EXPECT_EQ(read == nullptr, c.refused) << error.toStdString();
        if (c.refused) {
            EXPECT_TRUE(error.contains("contains itself")) << error.toStdString();
        }
    }
}

// A second reader finds the same records: class names, kinds and parents, top-level -1 included.
TEST_F(ProjectRecordTest, PythonPlistlibReadsTheSameProject)
{
    const QString python = QStandardPaths::findExecutable("python3");
    // Python is optional on a build machine: without it the test counts as skipped and not as
    // failed.
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("project.vbin");
    {
        // The block closes the file before Python starts, which writes out what is still buffered.
        // Without it the reader could find an incomplete file.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(KeyedArchiver::archivedDataWithRootObject(*recordWithConflicts()));
    }
    // Follows the references by hand with plistlib, whose UID objects carry the index in data. It
    // prints the root's class, one line per task with class, identifier, kind and father, and last
    // the three counts.
    const char *reader = R"(
import plistlib, sys
with open(sys.argv[1], 'rb') as f:
    archive = plistlib.load(f)
objects = archive['$objects']
def at(uid):
    return objects[uid.data]
root = at(archive['$top']['root'])
print(at(root['$class'])['$classname'])
for uid in at(root['tasks'])['NS.objects']:
    task = at(uid)
    print(at(task['$class'])['$classname'], at(task['uniqueID']), at(task['type']), at(task['father']))
print(len(at(root['relations'])['NS.objects']), len(at(root['resources'])['NS.objects']),
      len(at(root['conflicts'])['NS.objects']))
)";
    QProcess process;
    process.start(python, {"-c", QString::fromLatin1(reader), path});
    // Waits at most 30 seconds; a Python that did not start or hangs fails here and does not block
    // the run.
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    QStringList expected{"ProjectSerializingFactory"};
    QList<qint64> ids;
    // The script prints tasks in the order of the archive, and the expected lines are sorted by
    // identifier. The comparison thus also requires that tasks are stored in ascending order.
    for (const auto &[id, task] : project->allTasks())
        ids.append(id);
    std::sort(ids.begin(), ids.end());
    for (qint64 id : ids) {
        const TaskProtocolMTG *task = project->taskFromID(id);
        expected.append(QStringLiteral("TaskSerializingFactory %1 %2 %3").arg(id).arg(task->taskType()).arg(task->father()));
    }
    // Four relations from SetUp, the resources as counted in the project, and the two conflicts
    // added to the record.
    expected.append(QStringLiteral("4 %1 2").arg(project->resources().size()));
    // Trimmed first, as the newline after the last print would otherwise give an extra empty line.
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()).trimmed().split('\n'), expected);
    // Makes sure the plan really has an item with father -1; without one the comparison above
    // would say nothing about top-level items.
    EXPECT_TRUE(expected.join(' ').contains(" -1"));
}

namespace {

// The lists hold shared pointers, so appending the same pointer and then changing it would change
// the original as well. A twin has to be a separate object.
template<class Record>
std::shared_ptr<Record> copyOf(const std::shared_ptr<Record> &record)
{
    return std::make_shared<Record>(*record);
}

// Returns the record in the list itself, not a copy, so setting a field on the result changes the
// plan's record. It gives null for an unknown identifier, and the callers here use the result
// unchecked: ask only for identifiers that exist.
template<class Record>
std::shared_ptr<Record> withIdentifier(const QList<std::shared_ptr<Record>> &records, qint64 id)
{
    for (const auto &record : records) {
        if (record->uniqueID().toInt64() == id)
            return record;
    }
    return nullptr;
}

} // namespace

// The project keeps one item, relation, resource, conflict or assignment per identifier: a second
// record under the same one would be dropped without a word, and the next save would lose it for good.
TEST_F(ProjectRecordTest, RecordsSharingAnIdentifierAreRefused)
{
    using Record = ProjectSerializingFactory;
    // A case changes a fresh record and names part of the error expected; an empty text means that
    // the record must still be read.
    struct Case
    {
        const char *what;
        std::function<void(Record &)> change;
        const char *says; // empty when the record is read
    };
    const qint64 firstID = first->uniqueID();
    const qint64 personID = person->uniqueID();
    const Case cases[] = {
        {"two tasks",
         [&](Record &record) {
             // The original stays in the list and the twin goes to the end under the same
             // identifier. Its own title lets the check at the end of the test tell the two apart.
             auto tasks = record.tasks();
             auto twin = copyOf(withIdentifier(tasks, firstID));
             twin->setTitle(ArchiveValue::fromString(QStringLiteral("Twin")));
             tasks.append(twin);
             record.setTasks(tasks);
         },
         "Two tasks hold the identifier"},
        // Identifiers are read whole: two that share their low 32 bits are two tasks.
        {"tasks alike in the low 32 bits",
         [&](Record &record) {
             auto tasks = record.tasks();
             auto twin = copyOf(withIdentifier(tasks, firstID));
             // The first task has identifier 0, so this one gets 4294967296. Cut to 32 bits that
             // is 0 again, and the pair would wrongly be refused.
             twin->setUniqueID(ArchiveValue::fromInt64(firstID + (qint64(1) << 32)));
             twin->setTitle(ArchiveValue::fromString(QStringLiteral("Twin")));
             tasks.append(twin);
             record.setTasks(tasks);
         },
         ""},
        {"two relations",
         [&](Record &record) {
             auto relations = record.relations();
             // An exact copy, without any change: even two records that agree in everything are
             // refused when they share an identifier.
             relations.append(copyOf(relations.first()));
             record.setRelations(relations);
         },
         "Two relations hold the identifier"},
        {"two resources",
         [&](Record &record) {
             auto resources = record.resources();
             auto twin = copyOf(withIdentifier(resources, personID));
             twin->setTitle(ArchiveValue::fromString(QStringLiteral("Twin")));
             resources.append(twin);
             record.setResources(resources);
         },
         "Two resources hold the identifier"},
        {"two conflicts",
         [&](Record &record) {
             auto conflicts = record.conflicts();
             conflicts.append(copyOf(conflicts.first()));
             record.setConflicts(conflicts);
         },
         "Two conflicts hold the identifier"},
        {"one resource assigned twice to a task",
         [&](Record &record) {
             // Changes the task in place, so the list need not be set again. The rebuilt task
             // keeps its assignments by resource, so only one of 50 and 20 could stay.
             auto task = withIdentifier(record.tasks(), firstID);
             task->setResourcesKeys(ArchiveValue::fromInt64List({personID, personID}));
             task->setResourcesValues(
                 ArchiveValue::fromList({ArchiveValue::fromDouble(50.0), ArchiveValue::fromDouble(20.0)}));
         },
         "two assignments of resource"},
        // A record that rebuilds nothing loses nothing.
        {"a task of no kind under a task's identifier",
         [&](Record &record) {
             auto tasks = record.tasks();
             auto stranger = copyOf(withIdentifier(tasks, firstID));
             // Kind 7 is no task, so the rebuild skips this record and the real one keeps its
             // place. The shared identifier then costs nothing, and the file is read.
             stranger->setType(ArchiveValue::fromInt64(7));
             tasks.append(stranger);
             record.setTasks(tasks);
         },
         ""},
        {"a resource of no kind under a resource's identifier",
         [&](Record &record) {
             auto resources = record.resources();
             auto stranger = copyOf(withIdentifier(resources, personID));
             stranger->setTypeR(ArchiveValue::fromInt64(3));
             resources.append(stranger);
             record.setResources(resources);
         },
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto record = recordWithConflicts();
        c.change(*record);
        QString error;
        const auto read = readRecord(KeyedArchiver::archivedDataWithRootObject(*record), &error);
        // Looks at the first character: it is the closing zero when the text is empty, that is,
        // when the record should be read.
        if (!*c.says) {
            EXPECT_TRUE(read) << error.toStdString();
            continue;
        }
        EXPECT_FALSE(read);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << error.toStdString();
    }
    // The words name the identifier and both titles.
    auto record = recordWithConflicts();
    // Relies on the two tasks being the first case, as the words checked below hold the title Twin
    // and the identifier of the first task. Keep that case in front when adding others.
    cases[0].change(*record);
    QString error;
    EXPECT_FALSE(readRecord(KeyedArchiver::archivedDataWithRootObject(*record), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("identifier %1 (“%2” and “Twin”)").arg(firstID).arg(first->title())))
        << error.toStdString();
}

// A number beyond what typing, an import or the model itself keeps is read as the nearest bound (one
// that is not a number as the field's default), with a log line; numbers within stay as stored.
TEST_F(ProjectRecordTest, NumbersBeyondTheProgramsBoundsAreReadAtTheBound)
{
    namespace Bounds = SerializingFactory::Bounds;
    using Record = ProjectSerializingFactory;
    // 2^62 still fits into a signed 64-bit number and is exact as a double, so it is the bounds
    // that have to stop it and not a failed conversion.
    const double huge = std::ldexp(1.0, 62);
    const double nan = std::nan("");
    const qint64 firstID = first->uniqueID();
    const qint64 personID = person->uniqueID();
    // The three helpers return the record inside the one passed in, so the same ones serve to
    // store a value before writing and to look it up after reading.
    auto aTask = [&](Record &record) { return withIdentifier(record.tasks(), firstID); };
    auto aRelation = [&](Record &record) { return record.relations().first(); };
    auto aPerson = [&](Record &record) { return withIdentifier(record.resources(), personID); };
    // Values are compared as double whatever the field's own type, so one table can hold whole
    // numbers, floats and doubles.
    struct Case
    {
        const char *what;
        std::function<void(Record &)> store;
        std::function<double(Record &)> read;
        double expected;
    };
    // Lags are bounded on both sides, so a lead of 2^62 seconds ends at minus the maximum, while a
    // duration or completion below zero becomes 0. The lag of -5400.5 is the control and must come
    // through unchanged. The first task has a single assignment, so a list of one value still
    // matches its keys; that value is held to the bound of materials although a person is
    // assigned.
    const Case cases[] = {
        {"lag of 2^62 s", [&](Record &r) { aRelation(r)->setConnectionTimeBuffer(ArchiveValue::fromDouble(huge)); },
         [&](Record &r) { return aRelation(r)->connectionTimeBuffer().toDouble(); }, Relation::kMaxTimeBuffer},
        {"lead of 2^62 s", [&](Record &r) { aRelation(r)->setConnectionTimeBuffer(ArchiveValue::fromDouble(-huge)); },
         [&](Record &r) { return aRelation(r)->connectionTimeBuffer().toDouble(); }, -Relation::kMaxTimeBuffer},
        {"lag not a number", [&](Record &r) { aRelation(r)->setConnectionTimeBuffer(ArchiveValue::fromDouble(nan)); },
         [&](Record &r) { return aRelation(r)->connectionTimeBuffer().toDouble(); }, 0.0},
        {"lag within", [&](Record &r) { aRelation(r)->setConnectionTimeBuffer(ArchiveValue::fromDouble(-5400.5)); },
         [&](Record &r) { return aRelation(r)->connectionTimeBuffer().toDouble(); }, -5400.5},
        {"duration of 2^62 s", [&](Record &r) { aTask(r)->setDuration(ArchiveValue::fromDouble(huge)); },
         [&](Record &r) { return aTask(r)->duration().toDouble(); }, Bounds::kPlanSeconds},
        {"negative duration", [&](Record &r) { aTask(r)->setDuration(ArchiveValue::fromDouble(-3600.0)); },
         [&](Record &r) { return aTask(r)->duration().toDouble(); }, 0.0},
        {"effort not a number", [&](Record &r) { aTask(r)->setEffort(ArchiveValue::fromDouble(nan)); },
         [&](Record &r) { return aTask(r)->effort().toDouble(); }, 0.0},
        {"effort done of 1e300 s", [&](Record &r) { aTask(r)->setEffortDone(ArchiveValue::fromDouble(1e300)); },
         [&](Record &r) { return aTask(r)->effortDone().toDouble(); }, Bounds::kEffort.high},
        {"completion of 250 %", [&](Record &r) { aTask(r)->setCompleted(ArchiveValue::fromFloat(250.0f)); },
         [&](Record &r) { return aTask(r)->completed().toDouble(); }, 100.0},
        {"negative completion", [&](Record &r) { aTask(r)->setCompleted(ArchiveValue::fromFloat(-5.0f)); },
         [&](Record &r) { return aTask(r)->completed().toDouble(); }, 0.0},
        {"task cost of 1e20", [&](Record &r) { aTask(r)->setTaskCost(ArchiveValue::fromDouble(1e20)); },
         [&](Record &r) { return aTask(r)->taskCost().toDouble(); }, 999999999.99},
        {"units of 1e12 assigned",
         [&](Record &r) { aTask(r)->setResourcesValues(ArchiveValue::fromList({ArchiveValue::fromDouble(1e12)})); },
         [&](Record &r) { return aTask(r)->resourcesValues().toList().value(0).toDouble(); }, Materials::kMaxUnit},
        {"cost per hour of 1e9", [&](Record &r) { aPerson(r)->setCostPerHour(ArchiveValue::fromDouble(1e9)); },
         [&](Record &r) { return aPerson(r)->costPerHour().toDouble(); }, ResourceProtocolGSME::kMaxCostPerHour},
        {"negative productivity", [&](Record &r) { aPerson(r)->setProductivity(ArchiveValue::fromInt64(-20)); },
         [&](Record &r) { return aPerson(r)->productivity().toDouble(); }, 0.0},
        {"productivity of 5000 %", [&](Record &r) { aPerson(r)->setProductivity(ArchiveValue::fromInt64(5000)); },
         [&](Record &r) { return aPerson(r)->productivity().toDouble(); }, Staff::kMaxProductivity},
        {"a person's units of a million", [&](Record &r) { aPerson(r)->setUnit(ArchiveValue::fromInt64(1000000)); },
         [&](Record &r) { return aPerson(r)->unit().toDouble(); }, Staff::kMaxUnit},
        {"project duration of 2^62 s", [&](Record &r) { r.setDuration(ArchiveValue::fromDouble(huge)); },
         [&](Record &r) { return r.duration().toDouble(); }, Bounds::kPlanSeconds},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto record = recordWithConflicts();
        c.store(*record);
        // A new capture for each case, so a line logged for one number cannot count for the next.
        LogCapture log;
        QString error;
        const auto read = readRecord(KeyedArchiver::archivedDataWithRootObject(*record), &error);
        ASSERT_TRUE(read) << error.toStdString();
        EXPECT_EQ(c.read(*read), c.expected);
        // Setting a value does not bound it, so the record still gives the number as stored. A log
        // line is wanted exactly when that differs from the expected one: 250 against 100 needs a
        // line, -5400.5 against itself must have none. A value that is not a number differs from
        // anything, so it needs one too. The rest of the plan has to stay within its bounds, or
        // the control case would find a line of another field.
        EXPECT_EQ(log.contains(QStringLiteral("; read as")), c.expected != c.read(*record));
    }
}
