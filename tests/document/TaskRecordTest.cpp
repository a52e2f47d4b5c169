/*
 * Checks how tasks, milestones and groups are turned into an archive record and back again. In the
 * round trips, an item is filled with telling values, copied into a record, archived, read back,
 * given a document and rebuilt, and then compared with the item it came from. The other tests
 * start from a record set by hand or from archive bytes with one root field removed or replaced,
 * to pin down narrowing, missing keys, refused input and length bounds. The fixture's document is
 * shared by the items and the records of a test, and a record gets it before it is asked to
 * rebuild, because rebuilding a task looks its resources up there.
 */
#include "RecordTestSupport.h"

#include "document/TaskSerializingFactory.h"
#include "model/ResourceFixture.h"
#include "model/Group.h"
#include "model/MileStone.h"
#include "model/TextBounds.h"

#include <cmath>
#include <limits>

using namespace recordtest;

namespace {

// The spelling and order of these strings belong to the expected archive. They are compared as a
// list with the keys really written, so correcting an odd spelling or sorting them makes the round
// trips fail.
const QStringList kSharedKeys{"type",     "uniqueID",      "title",    "startDate",     "conflictes",
                              "curentPosition", "taskCost", "totalTaskCost", "father", "priority",
                              "notes",    "resourcesCost"};
// Kept apart from the shared keys because the two assignment keys, where a kind has them, come
// between the two blocks.
const QStringList kAfterAssignments{"relations", "isStartDateConstant", "fixedTaskType", "color", "borderColor",
                                    "compliteColor", "direction", "comlited", "WBSString"};
// A milestone's archive has none of these, so its end date has to be recovered another way on
// reading.
const QStringList kSpanKeys{"endDate", "duration", "effort", "effortDone", "isEndDateConstant"};
const QStringList kAssignmentKeys{"resourcesKeys", "resourcesValues"};

// Builds the exact key sequence expected for a kind: shared keys, assignments unless it is a
// group, the later shared block, the span unless it is a milestone, and last the keys of a group.
// A group therefore lacks resourcesKeys and resourcesValues, while a milestone has them but ends
// at WBSString.
QStringList keysOfKind(int kind)
{
    QStringList keys = kSharedKeys;
    if (kind != kGroupKind)
        keys += kAssignmentKeys;
    keys += kAfterAssignments;
    if (kind != kMileStoneKind)
        keys += kSpanKeys;
    if (kind == kGroupKind)
        keys += QStringList{"childrens", "collapsedInUI", "collapsedInUIND"};
    return keys;
}

// A record class this application does not read.
class UnknownRecord : public KeyedArchivable
{
public:
    // This name must stay out of the class registry that the tests read with, since the refusal in
    // DamagedArchivesAreRefused depends on it. Encoding writes no fields, which leaves the class
    // name as the one thing to object to.
    QString archiveClassName() const override { return "SubTaskSerializingFactory"; }
    void encodeWithCoder(KeyedArchiver &) const override {}
    void initWithCoder(KeyedUnarchiver &) override {}
};

// Adds to the resource fixture the three steps that the round trips share: filling an item,
// sending its record through an archive, and comparing the result.
class TaskRecordTest : public restest::ResourceTest
{
protected:
    // Every field the kind keeps holds a value other than its default.
    void fillShared(TaskProtocolMTG &item, qint64 id)
    {
        item.setUniqueID(id);
        item.setTitle(QStringLiteral("Pour the slab"));
        item.setStartDateValue(testsupport::localDate(2026, 1, 6, 9, 0));
        // One negative number is included so that a loss of sign in the list would show.
        item.setConflicts({7, -2});
        item.currentPosition(3);
        item.setTaskCostValue(125.5);
        // Minus one rather than zero, because zero is what a missing father reads as and could not
        // be told from a lost value.
        item.setFatherValue(-1);
        item.priority(900);
        item.setNotes(QStringLiteral("Needs dry weather"));
        item.setResourcesCostValue(80.25);
        item.setRelations(IdentifierSet{4, 11});
        item.isStartDateConstant(true);
        item.setFixedTaskTypeValue(1);
        item.setColorValue(QColor(10, 20, 30));
        // The alpha of 128 differs from the opaque default of the other two colours, so dropping
        // the alpha channel would be noticed here.
        item.setBorderColorValue(QColor(40, 50, 60, 128));
        item.setCompleteColorValue(QColor(70, 80, 90));
        item.direction(1);
        item.setWBSStringValue(QStringLiteral("1.2"));
    }

    // Archives the record, reads a second record from those bytes and rebuilds the item from that
    // one, so nothing can pass over directly in memory. The result is null either when the reading
    // fails, with the reason left in error if one was passed, or when the record rebuilds nothing;
    // callers must check before using it.
    std::unique_ptr<TaskProtocolMTG> readBackAndRebuild(const TaskSerializingFactory &record, QString *error = nullptr)
    {
        auto read = archivedAndRead<TaskSerializingFactory>(record, error);
        if (!read)
            return nullptr;
        // The document is supplied after reading and before rebuilding; the rebuilt item is
        // expected to point to this same document, and a task's assignments are checked against
        // it.
        read->setDocument(document.get());
        return read->deserializedAnyTask();
    }

    // Compares the getters with exact equality, even for costs, since a stored double should come
    // back bit for bit. The task cost is left to the callers, as are the span, the completion, the
    // assignments and the children.
    static void expectSharedFields(const TaskProtocolMTG &rebuilt, const TaskProtocolMTG &source)
    {
        EXPECT_EQ(rebuilt.uniqueID(), source.uniqueID());
        EXPECT_EQ(rebuilt.title(), source.title());
        EXPECT_EQ(rebuilt.startDate(), source.startDate());
        EXPECT_EQ(rebuilt.conflicts(), source.conflicts());
        EXPECT_EQ(rebuilt.currentPosition(), source.currentPosition());
        EXPECT_EQ(rebuilt.father(), source.father());
        EXPECT_EQ(rebuilt.priority(), source.priority());
        EXPECT_EQ(rebuilt.notes(), source.notes());
        EXPECT_EQ(rebuilt.resourcesCost(), source.resourcesCost());
        EXPECT_EQ(rebuilt.relations(), source.relations());
        EXPECT_EQ(rebuilt.isStartDateConstant(), source.isStartDateConstant());
        EXPECT_EQ(rebuilt.fixedTaskType(), source.fixedTaskType());
        EXPECT_EQ(rebuilt.colorValue(), source.colorValue());
        EXPECT_EQ(rebuilt.borderColorValue(), source.borderColorValue());
        EXPECT_EQ(rebuilt.completeColorValue(), source.completeColorValue());
        EXPECT_EQ(rebuilt.direction(), source.direction());
        EXPECT_EQ(rebuilt.WBSString(), source.WBSString());
        EXPECT_EQ(rebuilt.document(), source.document());
    }
};

} // namespace

TEST_F(TaskRecordTest, TaskRoundTripKeepsEveryField)
{
    // Both resources must really be in the document, because a rebuilt task drops assignments to
    // resources it cannot find there.
    Staff *person = addStaff();
    Materials *cement = addMaterial();
    auto task = std::make_unique<Task>(document.get());
    fillShared(*task, 41);
    task->setEndDateValue(testsupport::localDate(2026, 1, 8, 18, 0));
    // Duration, effort and effort done are 3, 4 and 1 days, all different, so that two values
    // swapped between keys would not go unnoticed.
    task->setDurationValue(3 * restest::kDay);
    task->setEffortValue(4 * restest::kDay);
    task->setEffortDoneValue(restest::kDay);
    task->isEndDateConstant(true);
    task->setResourcesValue({{person->uniqueID(), 50.0}, {cement->uniqueID(), 12.5}});
    // Called for its effect on the item, as the result is dropped; the order list is compared
    // after the rebuild.
    task->sortedResources();

    const auto record = TaskSerializingFactory::initWithAnyTask(*task, document.get());
    ASSERT_TRUE(record);
    const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(*record);
    EXPECT_EQ(rootKeys(archive), keysOfKind(kTaskKind));
    // The total is computed by the task rather than set by the test, so the record is checked
    // against the task's own answer.
    EXPECT_EQ(record->totalTaskCost().toDouble(), task->totalCost());
    // The stored number type is part of the format: a completion written as a double or an integer
    // would fail here even if its value were right.
    EXPECT_EQ(record->completed().kind(), ArchiveValue::Kind::Float);

    QString error;
    const auto rebuilt = readBackAndRebuild(*record, &error);
    ASSERT_TRUE(rebuilt) << error.toStdString();
    const auto *stored = dynamic_cast<const Task *>(rebuilt.get());
    ASSERT_NE(stored, nullptr);
    expectSharedFields(*stored, *task);
    EXPECT_EQ(stored->taskCost(), 125.5);
    EXPECT_EQ(stored->endDate(), task->endDate());
    EXPECT_EQ(stored->duration(), task->duration());
    EXPECT_EQ(stored->effort(), task->effort());
    EXPECT_EQ(stored->effortDone(), task->effortDone());
    EXPECT_TRUE(stored->isEndDateConstant());
    // No completion was set on this task. The figure follows from the effort: 1 day done out of 4
    // is 25 percent.
    EXPECT_EQ(stored->completedValue(), 25.0f);
    EXPECT_EQ(stored->resources(), task->resources());
    EXPECT_EQ(stored->orderResources(), task->orderResources());
}

TEST_F(TaskRecordTest, MilestoneRoundTripKeepsEveryFieldAndEveryAssignment)
{
    auto milestone = std::make_unique<MileStone>(document.get());
    fillShared(*milestone, 42);
    // The end date is not among a milestone's archived keys. It is made equal to the start here,
    // and the rebuilt milestone must again have its end equal to its start.
    milestone->setEndDateValue(milestone->startDate());
    milestone->setCompletedValue(100.0f);
    // A milestone keeps an assignment even to a resource the project does not have.
    milestone->setResourcesValue({{0, 100.0}, {999, 30.0}});
    milestone->sortedResources();

    const auto record = TaskSerializingFactory::initWithAnyTask(*milestone, document.get());
    ASSERT_TRUE(record);
    EXPECT_EQ(rootKeys(KeyedArchiver::archivedDataWithRootObject(*record)), keysOfKind(kMileStoneKind));
    const auto rebuilt = readBackAndRebuild(*record);
    // The cast of a null pointer gives null, so the assertion below catches a failed read as well
    // as an item of the wrong kind.
    const auto *stored = dynamic_cast<const MileStone *>(rebuilt.get());
    ASSERT_NE(stored, nullptr);
    expectSharedFields(*stored, *milestone);
    EXPECT_EQ(stored->taskCost(), 125.5);
    EXPECT_EQ(stored->endDate(), stored->startDate());
    EXPECT_EQ(stored->completed(), 100.0f);
    EXPECT_EQ(stored->resources(), milestone->resources());
    EXPECT_EQ(stored->orderResources(), (QList<qint64>{0, 999}));
}

TEST_F(TaskRecordTest, GroupRoundTripKeepsChildrenAndFoldingFlags)
{
    auto group = std::make_unique<Group>(document.get());
    fillShared(*group, 43);
    group->setEndDateValue(testsupport::localDate(2026, 1, 9, 18, 0));
    group->setDurationValue(4 * restest::kDay);
    group->setEffortValue(6 * restest::kDay);
    group->setEffortDoneValue(2 * restest::kDay);
    group->isEndDateConstant(true);
    // A fraction is chosen on purpose: a group keeps 37.5 through the round trip, where a task or
    // milestone would come back with 37.
    group->setCompletedValue(37.5f);
    // Children the project does not hold are written all the same.
    group->setChildrenValue({5, 8, 1LL << 35});
    group->setCollapsedInUI(true);
    group->setCollapsedInUIND(true);

    const auto record = TaskSerializingFactory::initWithAnyTask(*group, document.get());
    ASSERT_TRUE(record);
    EXPECT_EQ(rootKeys(KeyedArchiver::archivedDataWithRootObject(*record)), keysOfKind(kGroupKind));
    const auto rebuilt = readBackAndRebuild(*record);
    const auto *stored = dynamic_cast<const Group *>(rebuilt.get());
    ASSERT_NE(stored, nullptr);
    expectSharedFields(*stored, *group);
    EXPECT_EQ(stored->endDate(), group->endDate());
    EXPECT_EQ(stored->duration(), group->duration());
    EXPECT_EQ(stored->effort(), group->effort());
    EXPECT_EQ(stored->effortDone(), group->effortDone());
    EXPECT_TRUE(stored->isEndDateConstant());
    EXPECT_EQ(stored->completed(), 37.5f);
    // One child is 2^35, which does not fit in 32 bits, so this also proves that child identifiers
    // are not narrowed on the way.
    EXPECT_EQ(stored->allChildren(), group->allChildren());
    EXPECT_TRUE(stored->collapsedInUI());
    EXPECT_TRUE(stored->collapsedInUIND());
}

// How each kind narrows what it reads.
TEST_F(TaskRecordTest, RebuildNarrowsAsStoredItemsAlwaysDid)
{
    // Each row gives a kind, the completion as stored and the completion expected after
    // rebuilding. The other fields get the same oversized numbers for every row, so their
    // narrowing is checked for all three kinds.
    struct Case
    {
        int kind;
        ArchiveValue completed;
        float expectedCompleted;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Tasks and milestones cut the fraction off, toward zero: 37.5 becomes 37 and -0.75 becomes 0,
    // where rounding down would give -1. Groups keep the fraction. The 1e300 row is stored as a
    // double because it is beyond the range of a float.
    const Case cases[] = {
        {kTaskKind, ArchiveValue::fromFloat(37.5f), 37.0f},
        {kMileStoneKind, ArchiveValue::fromFloat(37.5f), 37.0f},
        {kGroupKind, ArchiveValue::fromFloat(37.5f), 37.5f},
        {kTaskKind, ArchiveValue::fromFloat(-0.75f), 0.0f},
        // Not a number, or beyond any whole number: no undefined conversion, a sound value; beyond
        // the whole task, the whole task.
        {kTaskKind, ArchiveValue::fromFloat(nan), 0.0f},
        {kMileStoneKind, ArchiveValue::fromFloat(nan), 0.0f},
        {kGroupKind, ArchiveValue::fromFloat(nan), 0.0f},
        {kTaskKind, ArchiveValue::fromDouble(1e300), 100.0f},
        {kTaskKind, ArchiveValue::fromFloat(std::numeric_limits<float>::infinity()), 100.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        TaskSerializingFactory record;
        record.setDocument(document.get());
        record.setType(ArchiveValue::fromInt64(c.kind));
        // This is 4294967301. Taken through 32 bits it would become 5 and could collide with
        // another item, hence the check that it stays whole.
        record.setUniqueID(ArchiveValue::fromInt64((1LL << 32) + 5));
        // This is 4294967295, whose low 32 bits are all ones; read as a signed 32-bit number that
        // is -1.
        record.setCurrentPosition(ArchiveValue::fromInt64((1LL << 32) - 1));
        record.setFather(ArchiveValue::fromInt64(-1));
        // 2^33 adds nothing to the low 32 bits, so only 700 is left. The fixed task type loses its
        // 2^40 in the same way and becomes 1.
        record.setPriority(ArchiveValue::fromInt64((1LL << 33) + 700));
        record.setFixedTaskType(ArchiveValue::fromInt64((1LL << 40) + 1));
        record.setDirection(ArchiveValue::fromInt64((1LL << 40) + 1));
        record.setCompleted(c.completed);
        const auto rebuilt = readBackAndRebuild(record);
        ASSERT_TRUE(rebuilt);
        // The identifier whole, as relations and the outline hold it; the position through 32 bits.
        EXPECT_EQ(rebuilt->uniqueID(), (1LL << 32) + 5);
        EXPECT_EQ(rebuilt->currentPosition(), -1);
        EXPECT_EQ(rebuilt->father(), -1);
        EXPECT_EQ(rebuilt->priority(), 700);
        EXPECT_EQ(rebuilt->fixedTaskType(), 1);
        EXPECT_EQ(rebuilt->direction(), (1LL << 40) + 1); // taken whole
        EXPECT_EQ(rebuilt->completedValue(), c.expectedCompleted);
    }
}

TEST_F(TaskRecordTest, EveryMissingKeyReadsAsEmpty)
{
    // The method is to build one complete archive, take a single root key out of it for each case,
    // and see that just the matching field comes back empty. The person must be in the document,
    // or the assignment cases would look empty for the wrong reason.
    Staff *person = addStaff();
    auto full = std::make_unique<Group>(document.get());
    // Non-default values matter here: a field that was empty from the start would pass its check
    // without the key having been removed.
    fillShared(*full, 44);
    full->setEndDateValue(testsupport::localDate(2026, 1, 9, 18, 0));
    full->setDurationValue(restest::kDay);
    full->setEffortValue(restest::kDay);
    full->setEffortDoneValue(restest::kHour);
    full->isEndDateConstant(true);
    full->setChildrenValue({5});
    full->setCollapsedInUI(true);
    full->setCollapsedInUIND(true);
    auto groupRecord = TaskSerializingFactory::initWithAnyTask(*full, document.get());
    // One record holding every key: the group's, with a task's assignments added.
    groupRecord->setResourcesKeys(ArchiveValue::fromInt64List({person->uniqueID()}));
    groupRecord->setResourcesValues(ArchiveValue::fromList({ArchiveValue::fromDouble(50.0)}));
    const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(*groupRecord);

    using Check = bool (*)(const TaskProtocolMTG &);
    struct Case
    {
        const char *key;
        Check isEmpty;
    };
    // The static casts to Group rely on the rebuilt item being a group. Only the resourcesKeys and
    // resourcesValues rows are switched to a task, and those two do not cast; a new row that casts
    // must not be switched. Removing either half of the assignments empties them all, since a key
    // without a value makes no pair.
    const Case cases[] = {
        {"uniqueID", [](const TaskProtocolMTG &t) { return t.uniqueID() == 0; }},
        {"title", [](const TaskProtocolMTG &t) { return t.title().isEmpty(); }},
        {"startDate", [](const TaskProtocolMTG &t) { return !t.startDate().has_value(); }},
        {"conflictes", [](const TaskProtocolMTG &t) { return t.conflicts().isEmpty(); }},
        {"curentPosition", [](const TaskProtocolMTG &t) { return t.currentPosition() == 0; }},
        {"taskCost", [](const TaskProtocolMTG &t) { return t.taskCost() == 0.0; }},
        {"father", [](const TaskProtocolMTG &t) { return t.father() == 0; }},
        {"priority", [](const TaskProtocolMTG &t) { return t.priority() == 0; }},
        {"notes", [](const TaskProtocolMTG &t) { return t.notes().isEmpty(); }},
        {"resourcesCost", [](const TaskProtocolMTG &t) { return t.resourcesCost() == 0.0; }},
        {"resourcesKeys", [](const TaskProtocolMTG &t) { return t.resources().isEmpty(); }},
        {"resourcesValues", [](const TaskProtocolMTG &t) { return t.resources().isEmpty(); }},
        {"relations", [](const TaskProtocolMTG &t) { return t.relations().isEmpty(); }},
        {"isStartDateConstant", [](const TaskProtocolMTG &t) { return !t.isStartDateConstant(); }},
        {"fixedTaskType", [](const TaskProtocolMTG &t) { return t.fixedTaskType() == 0; }},
        {"color", [](const TaskProtocolMTG &t) { return !t.colorValue().isValid(); }},
        {"borderColor", [](const TaskProtocolMTG &t) { return !t.borderColorValue().isValid(); }},
        {"compliteColor", [](const TaskProtocolMTG &t) { return !t.completeColorValue().isValid(); }},
        {"direction", [](const TaskProtocolMTG &t) { return t.direction() == 0; }},
        {"comlited", [](const TaskProtocolMTG &t) { return t.completedValue() == 0.0f; }},
        {"WBSString", [](const TaskProtocolMTG &t) { return t.WBSString().isEmpty(); }},
        {"endDate", [](const TaskProtocolMTG &t) { return !t.endDate().has_value(); }},
        {"duration", [](const TaskProtocolMTG &t) { return t.duration() == 0.0; }},
        {"effort", [](const TaskProtocolMTG &t) { return t.effort() == 0.0; }},
        {"effortDone", [](const TaskProtocolMTG &t) { return static_cast<const TaskProtocolTG &>(t).effortDone() == 0.0; }},
        {"isEndDateConstant", [](const TaskProtocolMTG &t) { return !t.isEndDateConstant(); }},
        {"childrens", [](const TaskProtocolMTG &t) { return static_cast<const Group &>(t).allChildren().isEmpty(); }},
        {"collapsedInUI", [](const TaskProtocolMTG &t) { return !static_cast<const Group &>(t).collapsedInUI(); }},
        {"collapsedInUIND", [](const TaskProtocolMTG &t) { return !static_cast<const Group &>(t).collapsedInUIND(); }},
    };
    const QStringList groupOnly{"childrens", "collapsedInUI", "collapsedInUIND"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        QString error;
        auto read = KeyedUnarchiver::unarchivedRootObjectOfClass<TaskSerializingFactory>(
            withoutRootField(archive, c.key), SerializingFactory::recordClassRegistry(), &error);
        // A missing key is not damage: the archive must still be readable, unlike one where a key
        // holds a value of the wrong type.
        ASSERT_TRUE(read) << error.toStdString();
        read->setDocument(document.get());
        // Assignments are a task's; the rest is checked on the group, which reads every other key.
        const bool asTask = QString(c.key).startsWith("resources") && QString(c.key) != "resourcesCost";
        // Changed on the record already read, so the archive itself stays a group's. The
        // resourcesCost key starts with the same letters but belongs to groups too, which is why
        // the condition leaves it out.
        if (asTask)
            read->setType(ArchiveValue::fromInt64(kTaskKind));
        const auto rebuilt = read->deserializedAnyTask();
        ASSERT_TRUE(rebuilt);
        EXPECT_TRUE(c.isEmpty(*rebuilt));
        if (asTask)
            continue;
        // Only the one key is lost.
        EXPECT_EQ(rebuilt->title().isEmpty(), QString(c.key) == "title");
    }
    // Without "type" nothing is rebuilt at all.
    auto untyped = KeyedUnarchiver::unarchivedRootObjectOfClass<TaskSerializingFactory>(
        withoutRootField(archive, "type"), SerializingFactory::recordClassRegistry());
    // The record itself is read without trouble; it is the rebuilding that declines, because it
    // cannot choose a kind.
    ASSERT_TRUE(untyped);
    EXPECT_EQ(untyped->deserializedAnyTask(), nullptr);
}

TEST_F(TaskRecordTest, UnknownKindsRebuildNothingAndWriteNothing)
{
    // The first three values match no kind, even after narrowing. The last looks just as foreign
    // but is accepted, because the type goes through 32 bits before it is compared.
    for (qint64 type : {0LL, 4LL, -1LL, (1LL << 32) + 2}) {
        SCOPED_TRACE(type);
        TaskSerializingFactory record;
        record.setDocument(document.get());
        record.setType(ArchiveValue::fromInt64(type));
        LogCapture log;
        const auto rebuilt = record.deserializedAnyTask();
        // 2^32 + 2 narrows to 2 through 32 bits: a task.
        EXPECT_EQ(rebuilt != nullptr, type == (1LL << 32) + 2);
    }
    // A fourth kind of item is left out of the save with a log line; the process goes on.
    StrangerItem stranger(document.get());
    // The capture has to exist before the call below, or the log line would be written before
    // anyone listens.
    LogCapture log;
    EXPECT_EQ(TaskSerializingFactory::initWithAnyTask(stranger, document.get()), nullptr);
    EXPECT_TRUE(log.contains("TaskSerializingFactory"));
}

TEST_F(TaskRecordTest, AssignmentListsPairUpToTheShorterAndDropUnknownResources)
{
    Staff *person = addStaff();
    // Filled by hand because an item holds its assignments as pairs and so could not produce lists
    // of different lengths.
    TaskSerializingFactory record;
    record.setDocument(document.get());
    record.setType(ArchiveValue::fromInt64(kTaskKind));
    // Resource 9 is not in the project; the third key has no value.
    record.setResourcesKeys(ArchiveValue::fromInt64List({person->uniqueID(), 9, 0}));
    // Pairing by position gives the person 50 and resource 9 the value 100, and leaves key 0 over.
    // Resource 9 is then dropped as unknown, so one assignment remains.
    record.setResourcesValues(ArchiveValue::fromList({ArchiveValue::fromDouble(50.0), ArchiveValue::fromInt64(100)}));
    LogCapture log;
    const auto rebuilt = readBackAndRebuild(record);
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->resources(), (QHash<qint64, double>{{person->uniqueID(), 50.0}}));
    // The message counts the lists as stored, 3 and 2, before any unknown resource is dropped.
    EXPECT_TRUE(log.contains("\"resources\" has 3 keys but 2 values"));
}

TEST_F(TaskRecordTest, DamagedArchivesAreRefused)
{
    // All the cases start from one well-formed archive and spoil it in a single way, so a refusal
    // can be put down to that change.
    auto task = std::make_unique<Task>(document.get());
    fillShared(*task, 45);
    const QByteArray archive =
        KeyedArchiver::archivedDataWithRootObject(*TaskSerializingFactory::initWithAnyTask(*task, document.get()));
    struct Case
    {
        const char *what;
        QByteArray data;
    };
    const Case cases[] = {
        {"title holds a number", withRootField(archive, "title", PlistValue::integer(3))},
        {"uniqueID holds a string", withRootField(archive, "uniqueID", PlistValue::string("seven"))},
        {"relations hold a string", withRootField(archive, "relations", PlistValue::string("4"))},
        {"truncated", archive.left(archive.size() / 2)},
        {"empty", QByteArray()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        // A refusal has two parts that callers can rely on: no record is returned, not even a
        // partly filled one, and the error text says something.
        EXPECT_EQ(KeyedUnarchiver::unarchivedRootObjectOfClass<TaskSerializingFactory>(
                      c.data, SerializingFactory::recordClassRegistry(), &error),
                  nullptr);
        EXPECT_FALSE(error.isEmpty());
    }
    // A colour slot holding a record of a class the format does not know.
    QString error;
    // The unknown record is archived as the root itself. This call returns a value instead of a
    // pointer, so failure shows as the Null kind together with an error text.
    EXPECT_EQ(KeyedUnarchiver::unarchivedRootObject(KeyedArchiver::archivedDataWithRootObject(UnknownRecord()),
                                                    SerializingFactory::recordClassRegistry(), &error)
                  .kind(),
              ArchiveValue::Kind::Null);
    EXPECT_FALSE(error.isEmpty());
}

// A stored title or note longer than a typed one may be (a hand-made or damaged package) is cut to the
// bound with a log line, as an out-of-bounds number is held to its bound; shorter texts stay whole.
TEST_F(TaskRecordTest, OverlongTextsAreCutToTheirBoundsWithALogLine)
{
    // Each row gives the texts to store, the lengths expected after rebuilding and whether a cut
    // must be logged. The first title is exactly as long as its bound and passes without a log
    // line, so the bound is inclusive; one character more is cut back to it. The last row goes
    // 3145728 characters past the notes bound while its one-letter title stays whole.
    const struct Case
    {
        const char *what;
        QString title;
        QString notes;
        qsizetype titleKept;
        qsizetype notesKept;
        bool logged;
    } cases[] = {
        {"within the bounds", QString(TextBounds::kName, QLatin1Char('t')), QString(1000, QLatin1Char('n')),
         TextBounds::kName, 1000, false},
        {"title one past", QString(TextBounds::kName + 1, QLatin1Char('t')), QString(), TextBounds::kName, 0, true},
        {"notes megabytes past", QStringLiteral("T"), QString(TextBounds::kLongText + 3 * 1024 * 1024, QLatin1Char('n')),
         1, TextBounds::kLongText, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto task = std::make_unique<Task>(document.get());
        fillShared(*task, 41);
        // Set after fillShared, which would otherwise overwrite both texts with its own short
        // ones.
        task->setTitle(c.title);
        task->setNotes(c.notes);
        const auto record = TaskSerializingFactory::initWithAnyTask(*task, document.get());
        // Capturing starts once the record has been made, so the expected line must come from the
        // archiving, reading or rebuilding that follows.
        LogCapture log;
        const auto rebuilt = readBackAndRebuild(*record);
        ASSERT_TRUE(rebuilt);
        EXPECT_EQ(rebuilt->title().size(), c.titleKept);
        EXPECT_EQ(rebuilt->notes().size(), c.notesKept);
        // Checked in both directions: a cut must leave a line in the log, and texts within their
        // bounds must not.
        EXPECT_EQ(log.contains(QStringLiteral("the rest is left out")), c.logged);
    }
}
