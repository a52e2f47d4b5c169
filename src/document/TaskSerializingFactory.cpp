/*
 * Turns one outline item into a record of archive values and back again. On saving,
 * initWithAnyTask chooses a fill method by the item's class, the fill methods copy model values
 * into the fields, and encodeWithCoder hands those to the archiver under their keys. On loading,
 * initWithCoder reads the same keys back, and a rebuild gathers the fields into a TaskRecordValues
 * from which the model class makes its object. The deserializedAny methods go by the stored type
 * number alone, so a record must have been filled or decoded before they are called.
 */
#include "document/TaskSerializingFactory.h"

#include "document/SerializingFactory.h"
#include "document/VLDocument.h"
#include "document/SharedRecordSerializingFactory.h"
#include "platform/Log.h"
#include "platform/MemoryShortage.h"
#include "model/Group.h"
#include "model/MileStone.h"

#include <QSet>

#include <algorithm>

namespace {

// The inline kClassName is defined earlier in this translation unit, so it is initialised before
// this copy is made from it at start-up.
const QString kRecordName = TaskSerializingFactory::kClassName;

// Copies the members in the set's own iteration order. Nothing is sorted here, so the order of the
// stored list rests on how IdentifierSet iterates.
QList<qint64> sortedMembers(const IdentifierSet &set)
{
    QList<qint64> members;
    MemoryShortage::reserve(members, qsizetype(set.size()));
    for (const qint64 id : set)
        members.append(id);
    return members;
}

// Reads each entry as a 64-bit integer. Order and duplicates are kept: a list of 3, 7, 3 gives 3,
// 7, 3.
QList<qint64> integersFrom(const ArchiveValue &list)
{
    QList<qint64> values;
    values.reserve(list.toList().size());
    for (const ArchiveValue &item : list.toList())
        values.append(item.toInt64());
    return values;
}

} // namespace

std::shared_ptr<TaskSerializingFactory> TaskSerializingFactory::initWithAnyTask(const TaskProtocolMTG &task,
                                                                                VLDocument *document)
{
    auto record = std::make_shared<TaskSerializingFactory>();
    // Held as a plain pointer and passed on to the objects rebuilt from this record, so the
    // document must still exist then. initWithCoder does not set it; a decoded record gets it
    // through setDocument.
    record->m_document = document;
    // The casts are tried in order and the first that fits decides. An item whose class derives
    // from one of these three is therefore stored as that kind.
    if (const auto *milestone = dynamic_cast<const MileStone *>(&task)) {
        record->initWithMileStone(*milestone);
    } else if (const auto *plain = dynamic_cast<const Task *>(&task)) {
        record->initWithTask(*plain);
    } else if (const auto *group = dynamic_cast<const Group *>(&task)) {
        record->initWithGroup(*group);
    } else {
        // Saving goes on without this item rather than ending the application.
        TQPrintLog::printLog(QStringLiteral("TaskSerializingFactory: an item of an unknown kind is not stored"));
        return nullptr;
    }
    return record;
}

// Leaves the type, assignments, span, children and collapsed flags alone; each caller adds those
// its kind has. A field that no fill method sets stays a default ArchiveValue.
void TaskSerializingFactory::initWithSharedFields(const TaskProtocolMTG &task, double taskCost, float completed)
{
    m_uniqueID = ArchiveValue::fromInt64(task.uniqueID());
    m_title = ArchiveValue::fromString(task.title());
    m_startDate = ArchiveValue::fromDate(task.startDate());
    m_conflicts = ArchiveValue::fromInt64List(task.conflicts());
    m_currentPosition = ArchiveValue::fromInt64(task.currentPosition());
    m_taskCost = ArchiveValue::fromDouble(taskCost);
    // Goes into the record but is not among the values taskValues returns, so a rebuilt item does
    // not receive its total from here.
    m_totalTaskCost = ArchiveValue::fromDouble(task.totalCost());
    m_father = ArchiveValue::fromInt64(task.father());
    m_priority = ArchiveValue::fromInt64(task.priority());
    m_notes = ArchiveValue::fromString(task.notes());
    m_resourcesCost = ArchiveValue::fromDouble(task.resourcesCost());
    m_relations = ArchiveValue::fromInt64List(sortedMembers(task.relations()));
    m_isStartDateConstant = ArchiveValue::fromBool(task.isStartDateConstant());
    m_fixedTaskType = ArchiveValue::fromInt64(task.fixedTaskType());
    // The colours pass from QColor through VLColor to an archivable Color; taskValues takes the
    // way back.
    m_color = Color::initFromNSColor(VLColor::fromQColor(task.colorValue()));
    m_borderColor = Color::initFromNSColor(VLColor::fromQColor(task.borderColorValue()));
    m_completeColor = Color::initFromNSColor(VLColor::fromQColor(task.completeColorValue()));
    m_direction = ArchiveValue::fromInt64(task.direction());
    m_completed = ArchiveValue::fromFloat(completed);
    m_WBSString = ArchiveValue::fromString(task.WBSString());
}

// Splits the hash into two parallel lists, joined only by position: resource 7 at 0.5 and resource
// 3 at 1.0 become keys 3, 7 and units 1.0, 0.5. QHash promises no key order, which is why the keys
// are sorted before the units are looked up. Groups do not come through here.
void TaskSerializingFactory::initWithAssignments(const TaskProtocolMTG &task)
{
    // Keys ascending, so that the same item always writes the same bytes.
    const QHash<qint64, double> resources = task.resources();
    QList<qint64> keys = resources.keys();
    std::sort(keys.begin(), keys.end());
    QList<ArchiveValue> units;
    units.reserve(keys.size());
    for (qint64 key : keys)
        units.append(ArchiveValue::fromDouble(resources.value(key)));
    m_resourcesKeys = ArchiveValue::fromInt64List(keys);
    m_resourcesValues = ArchiveValue::fromList(units);
}

// Used for tasks and groups. A milestone has none of these five values, so its record leaves them
// empty and they read back as defaults.
void TaskSerializingFactory::initWithSpan(const TaskProtocolTG &task)
{
    m_endDate = ArchiveValue::fromDate(task.endDate());
    m_duration = ArchiveValue::fromDouble(task.duration());
    m_effort = ArchiveValue::fromDouble(task.effort());
    m_effortDone = ArchiveValue::fromDouble(task.effortDone());
    m_isEndDateConstant = ArchiveValue::fromBool(task.isEndDateConstant());
}

// Like the other two fill methods, this clears nothing first. A record that held a task before
// would keep that task's end date and effort, so start from a fresh record, as initWithAnyTask
// does.
void TaskSerializingFactory::initWithMileStone(const MileStone &milestone)
{
    m_type = ArchiveValue::fromInt64(kMileStoneKind);
    initWithSharedFields(milestone, milestone.taskCost(), milestone.completed());
    initWithAssignments(milestone);
}

// Filling the record can change the task itself, since completed() is not const and the const is
// cast away; the object passed must not have been defined const. The call comes before any field
// is copied, so the other values are read after that update.
void TaskSerializingFactory::initWithTask(const Task &task)
{
    m_type = ArchiveValue::fromInt64(kTaskKind);
    // A task's completion follows from its effort done; asking brings the kept value up to date.
    const float completed = const_cast<Task &>(task).completed();
    initWithSharedFields(task, task.taskCost(), completed);
    initWithAssignments(task);
    initWithSpan(task);
}

void TaskSerializingFactory::initWithGroup(const Group &group)
{
    m_type = ArchiveValue::fromInt64(kGroupKind);
    initWithSharedFields(group, group.taskCost(), group.completed());
    initWithSpan(group);
    // Every identifier the group holds, whether or not the project still has that item.
    QList<qint64> children(group.allChildren().cbegin(), group.allChildren().cend());
    // Sorting gives the same bytes for the same set of children, but the list then says nothing of
    // their order in the outline: 9, 4, 6 is stored as 4, 6, 9.
    std::sort(children.begin(), children.end());
    m_children = ArchiveValue::fromInt64List(children);
    m_collapsedInUI = ArchiveValue::fromBool(group.collapsedInUI());
    m_collapsedInUIND = ArchiveValue::fromBool(group.collapsedInUIND());
}

// Reads the fields without looking at the kind, so those the kind never filled come out as
// defaults, such as no children for a task. The type and the assignmentsCheckedByProject flag are
// not set here; the callers deal with both.
TaskRecordValues TaskSerializingFactory::taskValues() const
{
    TaskRecordValues values;
    values.startDate = m_startDate.toDate();
    values.endDate = m_endDate.toDate();
    values.title = m_title.toString();
    values.notes = m_notes.toString();
    values.WBSString = m_WBSString.toString();
    values.conflicts = integersFrom(m_conflicts);
    values.uniqueID = m_uniqueID.toInt64();
    values.currentPosition = m_currentPosition.toInt64();
    // A missing parent reads as 0, as every missing number does.
    values.father = m_father.toInt64();
    values.priority = m_priority.toInt64();
    values.fixedTaskType = m_fixedTaskType.toInt64();
    values.direction = m_direction.toInt64();
    values.taskCost = m_taskCost.toDouble();
    values.resourcesCost = m_resourcesCost.toDouble();
    values.duration = m_duration.toDouble();
    values.effort = m_effort.toDouble();
    values.effortDone = m_effortDone.toDouble();
    values.isStartDateConstant = m_isStartDateConstant.toBool();
    values.isEndDateConstant = m_isEndDateConstant.toBool();
    values.completed = m_completed.toDouble();
    values.relations = integersFrom(m_relations);
    // Pairs the two parallel lists again by position. The two lambdas say how a key and a unit are
    // read, and the results go into two output lists that must likewise be kept in step.
    SerializingFactory::dictionaryFromLists(
        m_resourcesKeys, m_resourcesValues, kRecordName, QStringLiteral("resources"),
        [](const ArchiveValue &key) { return key.toInt64(); },
        [](const ArchiveValue &units) { return units.toDouble(); }, &values.resourcesKeys, &values.resourcesValues);
    // The pointer is null when the record holds no colour, so colorFrom decides which colour the
    // item gets then.
    values.color = Color::colorFrom(m_color).toQColor();
    values.borderColor = Color::colorFrom(m_borderColor).toQColor();
    values.completeColor = Color::colorFrom(m_completeColor).toQColor();
    values.children = integersFrom(m_children);
    values.collapsedInUI = m_collapsedInUI.toBool();
    values.collapsedInUIND = m_collapsedInUIND.toBool();
    return values;
}

// The flag reaches only the task case; milestones and groups are rebuilt the same way whatever it
// says. It is set on the values after they are taken because it belongs to the kind of rebuild,
// not to the stored record.
std::unique_ptr<TaskProtocolMTG> TaskSerializingFactory::rebuiltOfKind(bool assignmentsCheckedByProject) const
{
    switch (m_type.toInt32()) {
    case kMileStoneKind:
        return deserializedMileStone();
    case kTaskKind: {
        TaskRecordValues values = taskValues();
        values.assignmentsCheckedByProject = assignmentsCheckedByProject;
        return Task::initWithFactoryObject(values, m_document);
    }
    case kGroupKind:
        return deserializedGroup();
    default:
        TQPrintLog::printLog(QStringLiteral("TaskSerializingFactory: unknown task type %1 rebuilds nothing")
                                 .arg(m_type.toInt32()));
        return nullptr;
    }
}

// A task is told that no project will check its assignments afterwards, which is the case for an
// item rebuilt by itself.
std::unique_ptr<TaskProtocolMTG> TaskSerializingFactory::deserializedAnyTask() const
{
    return rebuiltOfKind(false);
}

std::unique_ptr<TaskProtocolMTG> TaskSerializingFactory::deserializedAnyTaskForProject() const
{
    return rebuiltOfKind(true);
}

std::unique_ptr<TaskProtocolMTG> TaskSerializingFactory::deserializedAnyTaskForProject(TaskNumbersCursor &numbers,
                                                                                       qint32 index) const
{
    const int kind = m_type.toInt32();
    // An unknown kind is sent to rebuiltOfKind for its log line and null result, before the cursor
    // is touched.
    if (kind != kMileStoneKind && kind != kTaskKind && kind != kGroupKind)
        return rebuiltOfKind(true);
    TaskRecordValues values = taskValues();
    // Must come after taskValues, which would otherwise overwrite these numbers, and before the
    // object is made from them. Only the local values change, so a record shared by several undo
    // snapshots stays as it was.
    numbers.apply(index, kind, values);
    if (kind == kMileStoneKind)
        return MileStone::initWithFactoryObject(values, m_document);
    if (kind == kGroupKind)
        return Group::initWithFactoryObject(values, m_document);
    values.assignmentsCheckedByProject = true;
    return Task::initWithFactoryObject(values, m_document);
}

// Does not look at the stored type: a record of another kind would be read as a milestone all the
// same, so the caller must know the kind.
std::unique_ptr<MileStone> TaskSerializingFactory::deserializedMileStone() const
{
    return MileStone::initWithFactoryObject(taskValues(), m_document);
}

// As with deserializedMileStone, the caller answers for the kind. The children arrive as
// identifiers, not as objects.
std::unique_ptr<Group> TaskSerializingFactory::deserializedGroup() const
{
    return Group::initWithFactoryObject(taskValues(), m_document);
}

std::size_t TaskSerializingFactory::heapBytes() const
{
    // Made by the thousand for undo steps: counted from the fields, not by archiving.
    std::size_t bytes = sharedBlockBytes<TaskSerializingFactory>();
    // A new ArchiveValue field has to be added to this list too, or the count leaves out what it
    // holds.
    for (const ArchiveValue *field :
         {&m_type, &m_uniqueID, &m_title, &m_startDate, &m_conflicts, &m_currentPosition, &m_taskCost, &m_totalTaskCost,
          &m_father, &m_priority, &m_notes, &m_resourcesCost, &m_resourcesKeys, &m_resourcesValues, &m_relations,
          &m_isStartDateConstant, &m_fixedTaskType, &m_direction, &m_completed, &m_WBSString, &m_endDate, &m_duration,
          &m_effort, &m_effortDone, &m_isEndDateConstant, &m_children, &m_collapsedInUI, &m_collapsedInUIND})
        bytes += field->heapBytes();
    for (const std::shared_ptr<Color> *color : {&m_color, &m_borderColor, &m_completeColor}) {
        // A colour that is not set owns no block. One Color shared by two of the fields would be
        // counted twice.
        if (*color)
            bytes += sharedBlockBytes<Color>();
    }
    return bytes;
}

// Passes every field to the archiver whatever the kind, so those the kind did not fill go in as
// empty values.
void TaskSerializingFactory::encodeWithCoder(KeyedArchiver &coder) const
{
    coder.encodeObject(m_type, QStringLiteral("type"));
    coder.encodeObject(m_uniqueID, QStringLiteral("uniqueID"));
    coder.encodeObject(m_title, QStringLiteral("title"));
    coder.encodeObject(m_startDate, QStringLiteral("startDate"));
    // The spelling is part of the stored format, as with "curentPosition", "compliteColor",
    // "comlited" and "childrens". Correcting one, even here and in initWithCoder together, would
    // leave the value unread in documents already saved.
    coder.encodeObject(m_conflicts, QStringLiteral("conflictes"));
    coder.encodeObject(m_currentPosition, QStringLiteral("curentPosition"));
    coder.encodeObject(m_taskCost, QStringLiteral("taskCost"));
    coder.encodeObject(m_totalTaskCost, QStringLiteral("totalTaskCost"));
    coder.encodeObject(m_father, QStringLiteral("father"));
    coder.encodeObject(m_priority, QStringLiteral("priority"));
    coder.encodeObject(m_notes, QStringLiteral("notes"));
    coder.encodeObject(m_resourcesCost, QStringLiteral("resourcesCost"));
    coder.encodeObject(m_resourcesKeys, QStringLiteral("resourcesKeys"));
    coder.encodeObject(m_resourcesValues, QStringLiteral("resourcesValues"));
    coder.encodeObject(m_relations, QStringLiteral("relations"));
    coder.encodeObject(m_isStartDateConstant, QStringLiteral("isStartDateConstant"));
    coder.encodeObject(m_fixedTaskType, QStringLiteral("fixedTaskType"));
    coder.encodeObject(m_color, QStringLiteral("color"));
    coder.encodeObject(m_borderColor, QStringLiteral("borderColor"));
    coder.encodeObject(m_completeColor, QStringLiteral("compliteColor"));
    coder.encodeObject(m_direction, QStringLiteral("direction"));
    coder.encodeObject(m_completed, QStringLiteral("comlited"));
    coder.encodeObject(m_WBSString, QStringLiteral("WBSString"));
    coder.encodeObject(m_endDate, QStringLiteral("endDate"));
    coder.encodeObject(m_duration, QStringLiteral("duration"));
    coder.encodeObject(m_effort, QStringLiteral("effort"));
    coder.encodeObject(m_effortDone, QStringLiteral("effortDone"));
    coder.encodeObject(m_isEndDateConstant, QStringLiteral("isEndDateConstant"));
    coder.encodeObject(m_children, QStringLiteral("childrens"));
    coder.encodeObject(m_collapsedInUI, QStringLiteral("collapsedInUI"));
    coder.encodeObject(m_collapsedInUIND, QStringLiteral("collapsedInUIND"));
}

// Each key is asked for with the kind of value encodeWithCoder stored. Identifiers, texts and some
// of the numbers go through SerializingFactory helpers that also get a limit or the record's name.
void TaskSerializingFactory::initWithCoder(KeyedUnarchiver &coder)
{
    using Kind = ArchiveValue::Kind;
    // Any integer is accepted at this point; a type other than the three known ones shows only
    // when the item is rebuilt.
    m_type = coder.decodeObjectForKey(QStringLiteral("type"), Kind::Integer);
    m_uniqueID = SerializingFactory::decodeIdentifier(coder, QStringLiteral("uniqueID"), kRecordName);
    m_title = SerializingFactory::decodeBoundedText(coder, QStringLiteral("title"), TextBounds::kName, kRecordName);
    m_startDate = coder.decodeObjectForKey(QStringLiteral("startDate"), Kind::Date);
    m_conflicts = SerializingFactory::decodeListOfKind(coder, QStringLiteral("conflictes"), Kind::Integer);
    m_currentPosition = coder.decodeObjectForKey(QStringLiteral("curentPosition"), Kind::Integer);
    m_taskCost = SerializingFactory::decodeBoundedNumber(coder, QStringLiteral("taskCost"), Kind::Double,
                                                  SerializingFactory::Bounds::kTaskCost, kRecordName);
    m_totalTaskCost = coder.decodeObjectForKey(QStringLiteral("totalTaskCost"), Kind::Double);
    m_father = SerializingFactory::decodeIdentifier(coder, QStringLiteral("father"), kRecordName);
    m_priority = coder.decodeObjectForKey(QStringLiteral("priority"), Kind::Integer);
    m_notes = SerializingFactory::decodeBoundedText(coder, QStringLiteral("notes"), TextBounds::kLongText, kRecordName);
    m_resourcesCost = coder.decodeObjectForKey(QStringLiteral("resourcesCost"), Kind::Double);
    m_resourcesKeys = SerializingFactory::decodeListOfKind(coder, QStringLiteral("resourcesKeys"), Kind::Integer);
    m_resourcesValues = SerializingFactory::decodeBoundedList(coder, QStringLiteral("resourcesValues"), Kind::Double,
                                                              SerializingFactory::Bounds::kAssignedUnits, kRecordName);
    m_relations = SerializingFactory::decodeListOfKind(coder, QStringLiteral("relations"), Kind::Integer);
    m_isStartDateConstant = coder.decodeObjectForKey(QStringLiteral("isStartDateConstant"), Kind::Bool);
    m_fixedTaskType = coder.decodeObjectForKey(QStringLiteral("fixedTaskType"), Kind::Integer);
    m_color = coder.decodeObjectOfClassForKey<Color>(QStringLiteral("color"));
    m_borderColor = coder.decodeObjectOfClassForKey<Color>(QStringLiteral("borderColor"));
    m_completeColor = coder.decodeObjectOfClassForKey<Color>(QStringLiteral("compliteColor"));
    m_direction = coder.decodeObjectForKey(QStringLiteral("direction"), Kind::Integer);
    // Float, not Double as for the other bounded numbers, because the fill methods store
    // completion with fromFloat.
    m_completed = SerializingFactory::decodeBoundedNumber(coder, QStringLiteral("comlited"), Kind::Float,
                                                  SerializingFactory::Bounds::kCompletion, kRecordName);
    m_WBSString = coder.decodeObjectForKey(QStringLiteral("WBSString"), Kind::String);
    m_endDate = coder.decodeObjectForKey(QStringLiteral("endDate"), Kind::Date);
    m_duration = SerializingFactory::decodeBoundedNumber(coder, QStringLiteral("duration"), Kind::Double,
                                                  SerializingFactory::Bounds::kDuration, kRecordName);
    m_effort = SerializingFactory::decodeBoundedNumber(coder, QStringLiteral("effort"), Kind::Double,
                                                  SerializingFactory::Bounds::kEffort, kRecordName);
    m_effortDone = SerializingFactory::decodeBoundedNumber(coder, QStringLiteral("effortDone"), Kind::Double,
                                                  SerializingFactory::Bounds::kEffort, kRecordName);
    m_isEndDateConstant = coder.decodeObjectForKey(QStringLiteral("isEndDateConstant"), Kind::Bool);
    m_children = SerializingFactory::decodeListOfKind(coder, QStringLiteral("childrens"), Kind::Integer);
    m_collapsedInUI = coder.decodeObjectForKey(QStringLiteral("collapsedInUI"), Kind::Bool);
    m_collapsedInUIND = coder.decodeObjectForKey(QStringLiteral("collapsedInUIND"), Kind::Bool);
    // A task keeps one assignment per resource: a second one would be dropped without a word.
    QSet<qint64> assigned;
    // Keys 3, 7, 3 pass twice and fail at the third, where 3 is already in the set.
    for (const ArchiveValue &key : m_resourcesKeys.toList()) {
        if (!assigned.contains(key.toInt64())) {
            assigned.insert(key.toInt64());
            continue;
        }
        // Reports the first repeated resource and stops. The fields read so far stay set, so the
        // failure is known only through the coder. A missing title is shown as an empty one.
        coder.failWithError(QStringLiteral("The task “%1” holds two assignments of resource %2; one of them would be lost.")
                                .arg(m_title.isNull() ? QString() : m_title.toString())
                                .arg(key.toInt64()));
        return;
    }
}
