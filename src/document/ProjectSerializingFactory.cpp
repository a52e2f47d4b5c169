#include "document/ProjectSerializingFactory.h"

#include "document/SerializingFactory.h"
#include "document/VLDocument.h"
#include "model/ProjectSettings.h"
#include "platform/ApplicationInfo.h"
#include "platform/Log.h"

#include "scheduling/Group.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

const QString kRecordName = ProjectSerializingFactory::kClassName;

// The entries of an identifier-keyed map in ascending identifier order, so that the same project
// always writes the same bytes.
template<class Map>
auto entriesByIdentifier(const Map &map)
{
    std::vector<std::pair<qint64, typename Map::mapped_type::element_type *>> entries;
    entries.reserve(map.size());
    for (const auto &[id, object] : map)
        entries.emplace_back(id, object.get());
    std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    return entries;
}

template<class Record>
ArchiveValue recordList(const QList<std::shared_ptr<Record>> &records)
{
    QList<ArchiveValue> items;
    items.reserve(records.size());
    for (const auto &record : records) {
        if (record)
            items.append(ArchiveValue::fromObject(record));
    }
    return ArchiveValue::fromList(items);
}

QVariantList variantsFrom(const ArchiveValue &list)
{
    QVariantList values;
    values.reserve(list.toList().size());
    for (const ArchiveValue &item : list.toList())
        values.append(SerializingFactory::variantFromArchiveValue(item));
    return values;
}

QList<qint64> integersFrom(const ArchiveValue &list)
{
    QList<qint64> values;
    values.reserve(list.toList().size());
    for (const ArchiveValue &item : list.toList())
        values.append(item.toInt64());
    return values;
}

// Rebuilds each record in list order; one that is missing or rebuilds nothing is left out with a log
// line, so the project never stores an empty object.
template<class Model, class Record, class Rebuild>
std::vector<std::unique_ptr<Model>> rebuiltAll(const QList<std::shared_ptr<Record>> &records, const QString &key,
                                               Rebuild rebuild)
{
    std::vector<std::unique_ptr<Model>> result;
    result.reserve(size_t(records.size()));
    for (const auto &record : records) {
        std::unique_ptr<Model> model = record ? rebuild(*record) : nullptr;
        if (!model) {
            SerializingFactory::logSkippedRecord(kRecordName, key);
            continue;
        }
        result.push_back(std::move(model));
    }
    return result;
}

// Whether a group contains itself, directly or through its members: every sum over the outline
// would go round for ever. Identifiers are taken as the rebuild takes them (the low 32 bits, the
// last record of an identifier winning); a member that is not a group ends a path.
bool outlineHasLoop(const QList<std::shared_ptr<TaskSerializingFactory>> &tasks)
{
    QHash<qint64, QList<qint64>> members;
    for (const auto &task : tasks) {
        const int type = task->type().toInt32();
        if (type != kMileStoneKind && type != kTaskKind && type != kGroupKind)
            continue; // rebuilds nothing
        const qint64 id = qint32(task->uniqueID().toInt64());
        if (type != kGroupKind) {
            members.remove(id);
            continue;
        }
        QList<qint64> ids;
        for (const ArchiveValue &member : task->childrens().toList())
            ids.append(member.toInt64());
        members.insert(id, ids);
    }
    enum : quint8 { Unvisited, Open, Closed };
    QHash<qint64, quint8> state;
    for (auto group = members.cbegin(); group != members.cend(); ++group) {
        if (state.value(group.key()) != Unvisited)
            continue;
        std::vector<std::pair<qint64, qsizetype>> path{{group.key(), 0}};
        state.insert(group.key(), Open);
        while (!path.empty()) {
            const QList<qint64> &ids = *members.constFind(path.back().first);
            if (path.back().second == ids.size()) {
                state.insert(path.back().first, Closed);
                path.pop_back();
                continue;
            }
            const qint64 member = ids.at(path.back().second++);
            if (!members.contains(member))
                continue;
            const quint8 seen = state.value(member);
            if (seen == Open)
                return true;
            if (seen == Unvisited) {
                state.insert(member, Open);
                path.emplace_back(member, 0);
            }
        }
    }
    return false;
}

} // namespace

std::shared_ptr<ProjectSerializingFactory> ProjectSerializingFactory::initWithProject(const Project &project,
                                                                                      VLDocument *document)
{
    return initWithProject(project, document, nullptr);
}

std::shared_ptr<ProjectSerializingFactory> ProjectSerializingFactory::initWithProject(const Project &project,
                                                                                      VLDocument *document,
                                                                                      SharedRecordMemo *memo)
{
    auto record = std::make_shared<ProjectSerializingFactory>();
    record->m_document = document;
    record->m_direction = ArchiveValue::fromInt64(qint64(project.direction()));
    record->m_duration = ArchiveValue::fromDouble(project.duration());
    record->m_taskCurID = ArchiveValue::fromInt64(project.taskCurID());
    record->m_resourceCurID = ArchiveValue::fromInt64(project.resourceCurID());
    record->m_relationCurID = ArchiveValue::fromInt64(project.relationCurID());
    record->m_conflictCurID = ArchiveValue::fromInt64(project.conflictCurID());
    record->m_calendarCurID = ArchiveValue::fromInt64(project.calendarCurID());
    record->m_startDate = ArchiveValue::fromDate(project.startDate());
    record->m_endDate = ArchiveValue::fromDate(project.endDate());
    QList<ArchiveValue> attachments;
    for (const QVariant &attachment : const_cast<Project &>(project).attachments())
        attachments.append(SerializingFactory::archiveValueFromVariant(attachment));
    record->m_attachments = ArchiveValue::fromList(attachments);
    record->m_notes = ArchiveValue::fromString(project.notes());

    if (memo) {
        memo->taskRecords(project.allTasks(), document, &record->m_tasks, &record->m_taskNumbers);
    } else {
        record->m_tasks.reserve(qsizetype(project.allTasks().size()));
        for (const auto &[id, task] : entriesByIdentifier(project.allTasks())) {
            if (auto taskRecord = TaskSerializingFactory::initWithAnyTask(*task, document))
                record->m_tasks.append(std::move(taskRecord));
        }
    }

    QList<std::shared_ptr<CalendarSerializingFactory>> calendars;
    if (!project.calendars().empty()) {
        for (const VLCalendarPtr &calendar : project.calendars()) {
            if (auto calendarRecord = CalendarSerializingFactory::initWithCalendar(calendar.get(), document))
                calendars.append(std::move(calendarRecord));
        }
    } else if (ProjectSettings *settings = document ? document->projectSetings() : nullptr) {
        if (auto calendarRecord = CalendarSerializingFactory::initWithCalendar(settings->calendar().get(), document))
            calendars.append(std::move(calendarRecord));
    }
    record->m_calendars = calendars;
    record->m_calendarUID = ArchiveValue::fromInt64(project.calendarUID());

    if (memo) {
        record->m_relations = memo->relationRecords(project.allRelations(), document);
    } else {
        for (const auto &[id, relation] : entriesByIdentifier(project.allRelations()))
            record->m_relations.append(RelationSerializingFactory::initWithRelation(*relation, document));
    }
    for (const auto &[id, resource] : entriesByIdentifier(project.resources())) {
        if (auto resourceRecord = ResorceSerializingFactory::initWithAnyResource(*resource, document))
            record->m_resources.append(std::move(resourceRecord));
    }
    for (const auto &[id, conflict] : entriesByIdentifier(project.conflictes())) {
        if (auto conflictRecord = ConflictSerializingFactory::initWithAnyConflict(*conflict))
            record->m_conflicts.append(std::move(conflictRecord));
    }
    record->m_showingResources = ArchiveValue::fromInt64List(const_cast<Project &>(project).showingResources());
    record->m_resourcesOrder = ArchiveValue::fromInt64List(project.resourcesOrder());
    record->m_appVersion = ArchiveValue::fromString(ApplicationInfo::shortVersionString());
    record->m_lastTaskEditedID =
        project.lastTaskEditedID() ? ArchiveValue::fromInt64(*project.lastTaskEditedID()) : ArchiveValue();
    return record;
}

void ProjectSerializingFactory::setDocument(VLDocument *document)
{
    m_document = document;
    for (const auto &task : m_tasks)
        task->setDocument(document);
    if (m_calendars) {
        for (const auto &calendar : *m_calendars)
            calendar->setDocument(document);
    }
    for (const auto &relation : m_relations)
        relation->setDocument(document);
    for (const auto &resource : m_resources)
        resource->setDocument(document);
}

void ProjectSerializingFactory::setBase(std::unique_ptr<Project> base)
{
    m_base = std::move(base);
}

ProjectContents ProjectSerializingFactory::projectContents()
{
    setDocument(m_document);
    ProjectContents contents;
    contents.direction = m_direction.toInt64();
    contents.duration = m_duration.toDouble();
    contents.taskCurID = m_taskCurID.toInt64();
    contents.resourceCurID = m_resourceCurID.toInt64();
    contents.relationCurID = m_relationCurID.toInt64();
    contents.conflictCurID = m_conflictCurID.toInt64();
    contents.calendarCurID = m_calendarCurID.toInt64();
    contents.startDate = m_startDate.toDate();
    contents.endDate = m_endDate.toDate();
    contents.notes = m_notes.toString();
    contents.attachments = variantsFrom(m_attachments);
    if (!m_lastTaskEditedID.isNull())
        contents.lastTaskEditedID = m_lastTaskEditedID.toInt64();
    contents.base = std::move(m_base);
    contents.filter = m_filter;

    if (m_calendars) {
        for (const auto &calendar : *m_calendars) {
            std::unique_ptr<VLCalendar> rebuilt = calendar ? calendar->deserializedCalendar() : nullptr;
            if (!rebuilt) {
                SerializingFactory::logSkippedRecord(kRecordName, QStringLiteral("calendars"));
                continue;
            }
            contents.calendars.push_back(VLCalendarPtr(std::move(rebuilt)));
        }
    } else {
        contents.calendarsAbsent = true;
    }
    if (!m_calendarUID.isNull())
        contents.calendarUID = m_calendarUID.toInt64();

    contents.resources = rebuiltAll<ResorceProtocolGSME>(
        m_resources, QStringLiteral("resources"),
        [](const ResorceSerializingFactory &record) { return record.deserializedAnyResource(); });
    contents.resourcesOrder = integersFrom(m_resourcesOrder);
    std::vector<bool> taken;
    std::vector<std::unique_ptr<TaskProtocolMTG>> takenOver = takeOverFromDonor(&taken);
    if (!takenOver.empty()) {
        // Lists made by a memo hold no empty entries: positions count every record.
        QList<std::shared_ptr<TaskSerializingFactory>> rest;
        rest.reserve(m_tasks.size() - qsizetype(takenOver.size()));
        qint32 index = 0;
        std::vector<qint32> indexes;
        for (const auto &record : std::as_const(m_tasks)) {
            if (!taken[size_t(index)]) {
                rest.append(record);
                indexes.push_back(index);
            }
            ++index;
        }
        size_t next = 0;
        TaskNumbersCursor cursor(m_taskNumbers);
        contents.tasks = rebuiltAll<TaskProtocolMTG>(
            rest, QStringLiteral("tasks"), [&next, &indexes, &cursor](const TaskSerializingFactory &record) {
                return record.deserializedAnyTaskForProject(cursor, indexes[next++]);
            });
        for (auto &task : takenOver)
            contents.tasks.push_back(std::move(task));
    } else if (m_taskNumbers.isEmpty()) {
        contents.tasks = rebuiltAll<TaskProtocolMTG>(
            m_tasks, QStringLiteral("tasks"),
            [](const TaskSerializingFactory &record) { return record.deserializedAnyTaskForProject(); });
    } else {
        // Lists made with held-aside numbers hold no empty entries: positions count every record.
        qint32 index = 0;
        TaskNumbersCursor cursor(m_taskNumbers);
        contents.tasks = rebuiltAll<TaskProtocolMTG>(
            m_tasks, QStringLiteral("tasks"), [&index, &cursor](const TaskSerializingFactory &record) {
                return record.deserializedAnyTaskForProject(cursor, index++);
            });
    }
    contents.relations = rebuiltAll<Relation>(
        m_relations, QStringLiteral("relations"),
        [](const RelationSerializingFactory &record) { return record.deserializedResource(); });
    contents.conflicts = rebuiltAll<ConflictProtocol>(
        m_conflicts, QStringLiteral("conflicts"),
        [](const ConflictSerializingFactory &record) { return record.deserializedAnyConflict(); });
    contents.showingResources = integersFrom(m_showingResources);
    return contents;
}

// A shared record is never changed: the numbers go into a copy of it.
void ProjectSerializingFactory::settleTaskNumbers() const
{
    if (m_taskNumbers.isEmpty())
        return;
    for (qsizetype i = 0; i < m_tasks.size(); ++i) {
        if (!m_tasks[i])
            continue;
        TaskRecordNumbers numbers;
        if (!m_taskNumbers.lookUp(qint32(i), SharedRecordMemo::recordedNumbers(*m_tasks[i]), &numbers))
            continue;
        auto copy = std::make_shared<TaskSerializingFactory>(*m_tasks[i]);
        numbers.writeInto(*copy);
        m_tasks[i] = std::move(copy);
    }
    m_taskNumbers.clear();
}

QList<std::pair<qint64, ArchiveValue>> ProjectSerializingFactory::taskCompletions() const
{
    QList<std::pair<qint64, ArchiveValue>> completions;
    completions.reserve(m_tasks.size());
    // Held-aside dates leave the completion as the record holds it.
    TaskNumbersCursor cursor(m_taskNumbers);
    for (qsizetype i = 0; i < m_tasks.size(); ++i) {
        const auto &record = std::as_const(m_tasks)[i];
        if (!record)
            continue;
        std::pair<double, double> dates;
        const TaskRecordNumbers *numbers = nullptr;
        if (cursor.find(qint32(i), &dates, &numbers) == TaskNumbersCursor::Held::Numbers)
            completions.append({record->uniqueID().toInt64(), ArchiveValue::fromFloat(numbers->complited)});
        else
            completions.append({record->uniqueID().toInt64(), record->comlited()});
    }
    return completions;
}

namespace {

template<class Record>
bool sameRecordList(const QList<std::shared_ptr<Record>> &a, const QList<std::shared_ptr<Record>> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i] == b[i])
            continue;
        if (!a[i] || !b[i]
            || KeyedArchiver::archivedDataWithRootObject(*a[i]) != KeyedArchiver::archivedDataWithRootObject(*b[i]))
            return false;
    }
    return true;
}

// Every item's critical-path values and hand-on marks as a rebuilt item starts with them.
void forgetPassValues(TaskProtocolMTG &item)
{
    item.setEarlyStartDate(std::nullopt);
    item.setEarlyFinishDate(std::nullopt);
    item.setLateStartDate(std::nullopt);
    item.setLateFinishDate(std::nullopt);
    item.setStartDateTimeReserve(0);
    item.setFinishDateTimeReserve(0);
    item.setBranchFinishDate(std::nullopt);
    item.setBranchStartDate(std::nullopt);
    item.setBranchFinishUniqueID(-1);
    item.setBranchStartUniqueID(-1);
    if (item.taskType() == kGroupKind)
        static_cast<Group &>(item).forgetHandedOnSpan();
}

// Two records of one item that differ at most in fields no other object refers to or is ordered by:
// its texts, colours, priority, constraint flags, fixed type and direction.
bool sameStructure(const TaskSerializingFactory &a, const TaskSerializingFactory &b)
{
    return a.type() == b.type() && a.uniqueID() == b.uniqueID() && a.curentPosition() == b.curentPosition()
        && a.father() == b.father() && a.relations() == b.relations() && a.resourcesKeys() == b.resourcesKeys()
        && a.resourcesValues() == b.resourcesValues() && a.childrens() == b.childrens()
        && a.conflictes() == b.conflictes() && a.collapsedInUI() == b.collapsedInUI()
        && a.collapsedInUIND() == b.collapsedInUIND();
}

// Those fields from the record, as the item's rebuild takes them.
void putPlainFields(const TaskSerializingFactory &record, TaskProtocolMTG &item, int kind)
{
    item.setTitle(record.title().toString());
    item.setNotes(record.notes().toString());
    item.setWBSStringValue(record.WBSString().toString());
    item.priority(qint32(record.priority().toInt64()));
    item.setFixedTaskTypeValue(qint32(record.fixedTaskType().toInt64()));
    item.direction(record.direction().toInt64());
    item.isStartDateConstant(record.isStartDateConstant().toBool());
    if (kind != kMileStoneKind)
        item.isEndDateConstant(record.isEndDateConstant().toBool());
    item.setColorValue(Color::colorFrom(record.color()).toQColor());
    item.setBorderColorValue(Color::colorFrom(record.borderColor()).toQColor());
    item.setCompliteColorValue(Color::colorFrom(record.compliteColor()).toQColor());
}

} // namespace

// Both lists come from the same memo in ascending identifier order: a record both hold is an item
// whose everything but its numbers is as this record says. Such an item leaves the donor and takes
// this record's numbers, and starts as a rebuilt one would (no pass values, no marks of the donor's
// passes).
std::vector<std::unique_ptr<TaskProtocolMTG>> ProjectSerializingFactory::takeOverFromDonor(std::vector<bool> *taken)
{
    std::vector<std::unique_ptr<TaskProtocolMTG>> result;
    Project *donor = std::exchange(m_donor, nullptr);
    const ProjectSerializingFactory *donorRecord = std::exchange(m_donorRecord, nullptr);
    if (!donor || !donorRecord || donorRecord == this)
        return result;
    const QList<std::shared_ptr<TaskSerializingFactory>> &tasks = m_tasks;
    const QList<std::shared_ptr<TaskSerializingFactory>> &donorTasks = donorRecord->m_tasks;
    taken->assign(size_t(tasks.size()), false);
    TaskNumbersCursor cursor(m_taskNumbers);
    qsizetype j = 0;
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        if (!tasks[i])
            continue;
        const qint64 id = tasks[i]->uniqueID().toInt64();
        while (j < donorTasks.size() && (!donorTasks[j] || donorTasks[j]->uniqueID().toInt64() < id))
            ++j;
        if (j == donorTasks.size() || donorTasks[j] != tasks[i])
            continue;
        std::pair<double, double> dates;
        const TaskRecordNumbers *held = nullptr;
        TaskRecordNumbers numbers;
        switch (cursor.find(qint32(i), &dates, &held)) {
        case TaskNumbersCursor::Held::Numbers:
            numbers = *held;
            break;
        case TaskNumbersCursor::Held::Dates:
            numbers = SharedRecordMemo::recordedNumbers(*tasks[i]);
            numbers.startDate = std::isnan(dates.first) ? OptionalDate() : OptionalDate(Date(dates.first));
            numbers.endDate = std::isnan(dates.second) ? OptionalDate() : OptionalDate(Date(dates.second));
            break;
        case TaskNumbersCursor::Held::Nothing:
            numbers = SharedRecordMemo::recordedNumbers(*tasks[i]);
            break;
        }
        std::unique_ptr<TaskProtocolMTG> item = donor->releaseTaskObject(qint32(id));
        if (!item)
            continue;
        const int kind = item->taskType();
        numbers.putInto(*item, kind);
        forgetPassValues(*item);
        if (kind == kTaskKind && item->effort() == 0.0)
            item->setComplitedValue(0.0f);
        item->setVisitStamp(0);
        item->setQueueStamp(0);
        item->setScheduleRank(0);
        item->setOutlineLevel(0);
        item->checkLoopRelations() = IdentifierSet();
        (*taken)[size_t(i)] = true;
        result.push_back(std::move(item));
    }
    return result;
}

bool ProjectSerializingFactory::restoreNumbersInPlace(Project &project, const ProjectSerializingFactory &present) const
{
    // Read only: the lists are shared with the memo and later snapshots.
    const QList<std::shared_ptr<TaskSerializingFactory>> &tasks = m_tasks;
    const QList<std::shared_ptr<TaskSerializingFactory>> &presentTasks = present.m_tasks;
    if (&present == this || tasks.size() != presentTasks.size() || project.allTasks().size() != size_t(tasks.size())
        || project.allRelations().size() != size_t(m_relations.size()))
        return false;
    // Shared records are made anew whenever anything but an item's numbers changed: the same record
    // in the same place is the same item, apart from its numbers. An item whose record was made anew
    // takes its plain fields back too, as long as nothing else refers to what changed.
    std::vector<qint32> remade;
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        if (!tasks[i] || !presentTasks[i])
            return false;
        if (tasks[i] == presentTasks[i])
            continue;
        if (!sameStructure(*tasks[i], *presentTasks[i]))
            return false;
        remade.push_back(qint32(i));
    }
    if (m_relations.size() != present.m_relations.size())
        return false;
    for (qsizetype i = 0; i < m_relations.size(); ++i) {
        if (!m_relations[i] || m_relations[i] != present.m_relations[i])
            return false;
    }
    if (!(m_direction == present.m_direction && m_taskCurID == present.m_taskCurID
          && m_resourceCurID == present.m_resourceCurID && m_relationCurID == present.m_relationCurID
          && m_conflictCurID == present.m_conflictCurID && m_calendarCurID == present.m_calendarCurID
          && m_notes == present.m_notes && m_attachments == present.m_attachments
          && m_showingResources == present.m_showingResources && m_calendarUID == present.m_calendarUID)
        || !sameRecordList(m_conflicts, present.m_conflicts))
        return false;

    // The items whose numbers differ, found before anything changes.
    struct Change
    {
        TaskProtocolMTG *item;
        TaskNumbersCursor::Held mine;
        TaskNumbersCursor::Held present;
        std::pair<double, double> dates;
        const TaskRecordNumbers *numbers;
        qint32 index;
    };
    std::vector<Change> changes;
    TaskNumbersCursor mine(m_taskNumbers);
    TaskNumbersCursor theirs(present.m_taskNumbers);
    size_t nextRemade = 0;
    for (qint32 index = 0; index < qint32(tasks.size()); ++index) {
        Change change{nullptr, TaskNumbersCursor::Held::Nothing, TaskNumbersCursor::Held::Nothing, {}, nullptr, index};
        std::pair<double, double> presentDates;
        const TaskRecordNumbers *presentNumbers = nullptr;
        change.mine = mine.find(index, &change.dates, &change.numbers);
        const TaskNumbersCursor::Held held = theirs.find(index, &presentDates, &presentNumbers);
        const bool recordRemade = nextRemade < remade.size() && remade[nextRemade] == index;
        if (recordRemade) {
            ++nextRemade;
            // Numbers held aside belong to each side's own record: all of them go back.
            change.present = TaskNumbersCursor::Held::Numbers;
        } else {
            change.present = held;
            if (change.mine == TaskNumbersCursor::Held::Nothing && held == TaskNumbersCursor::Held::Nothing)
                continue;
            if (change.mine == TaskNumbersCursor::Held::Dates && held == TaskNumbersCursor::Held::Dates
                && std::memcmp(&change.dates, &presentDates, sizeof presentDates) == 0)
                continue;
        }
        const qint64 id = qint32(tasks[index]->uniqueID().toInt64());
        const auto found = project.allTasks().find(id);
        if (found == project.allTasks().end())
            return false;
        change.item = found->second.get();
        changes.push_back(change);
    }

    for (const Change &change : changes) {
        const int kind = change.item->taskType();
        if (std::binary_search(remade.begin(), remade.end(), change.index))
            putPlainFields(*tasks[change.index], *change.item, kind);
        if (change.mine == TaskNumbersCursor::Held::Dates) {
            // Only the dates differ from the record: its other numbers go back with them, unless the
            // item holds them already.
            const OptionalDate start =
                std::isnan(change.dates.first) ? OptionalDate() : OptionalDate(Date(change.dates.first));
            const OptionalDate end =
                std::isnan(change.dates.second) ? OptionalDate() : OptionalDate(Date(change.dates.second));
            if (change.present != TaskNumbersCursor::Held::Numbers) {
                TaskRecordNumbers::putDatesInto(*change.item, kind, start, end);
                continue;
            }
            TaskRecordNumbers numbers = SharedRecordMemo::recordedNumbers(*tasks[change.index]);
            numbers.startDate = start;
            numbers.endDate = end;
            numbers.putInto(*change.item, kind);
        } else if (change.mine == TaskNumbersCursor::Held::Numbers) {
            change.numbers->putInto(*change.item, kind);
        } else if (change.present == TaskNumbersCursor::Held::Dates) {
            // The item differs from the record in its dates alone.
            const TaskSerializingFactory &record = *tasks[change.index];
            TaskRecordNumbers::putDatesInto(*change.item, kind, record.startDate().toDate(),
                                            record.endDate().toDate());
        } else {
            SharedRecordMemo::recordedNumbers(*tasks[change.index]).putInto(*change.item, kind);
        }
    }
    for (const auto &[id, item] : project.allTasks()) {
        forgetPassValues(*item);
        // A task without effort answers 0 and keeps what it held; its record, and a rebuild, hold 0.
        if (item->taskType() == kTaskKind && item->effort() == 0.0)
            item->setComplitedValue(0.0f);
    }
    project.duration(m_duration.toDouble());
    project.setEndDateValue(m_endDate.toDate());
    project.setLastTaskEditedID(m_lastTaskEditedID.isNull() ? std::nullopt
                                                            : std::optional<qint64>(m_lastTaskEditedID.toInt64()));
    // A filter may choose by dates or completion.
    project.reloadTasks();
    return true;
}

Project *ProjectSerializingFactory::deserializedProject()
{
    return Project::initWithContents(projectContents(), m_document);
}

void ProjectSerializingFactory::encodeWithCoder(KeyedArchiver &coder) const
{
    coder.encodeObject(m_direction, QStringLiteral("direction"));
    coder.encodeObject(m_duration, QStringLiteral("duration"));
    coder.encodeObject(m_taskCurID, QStringLiteral("taskCurID"));
    coder.encodeObject(m_resourceCurID, QStringLiteral("resourceCurID"));
    coder.encodeObject(m_relationCurID, QStringLiteral("relationCurID"));
    coder.encodeObject(m_conflictCurID, QStringLiteral("conflictCurID"));
    coder.encodeObject(m_calendarCurID, QStringLiteral("calendarCurID"));
    coder.encodeObject(m_startDate, QStringLiteral("startDate"));
    coder.encodeObject(m_endDate, QStringLiteral("endDate"));
    coder.encodeObject(m_attachments, QStringLiteral("attachments"));
    coder.encodeObject(m_notes, QStringLiteral("notes"));
    settleTaskNumbers();
    coder.encodeObject(recordList(m_tasks), QStringLiteral("tasks"));
    if (m_calendars)
        coder.encodeObject(recordList(*m_calendars), QStringLiteral("calendars"));
    coder.encodeObject(m_calendarUID, QStringLiteral("calendarUID"));
    coder.encodeObject(recordList(m_relations), QStringLiteral("relations"));
    coder.encodeObject(recordList(m_resources), QStringLiteral("resources"));
    coder.encodeObject(recordList(m_conflicts), QStringLiteral("conflicts"));
    coder.encodeObject(m_showingResources, QStringLiteral("showingResources"));
    coder.encodeObject(m_resourcesOrder, QStringLiteral("resourcesOrder"));
    coder.encodeObject(m_appVersion, QStringLiteral("appVersion"));
    coder.encodeObject(m_lastTaskEditedID, QStringLiteral("lastTaskEditedID"));
}

void ProjectSerializingFactory::initWithCoder(KeyedUnarchiver &coder)
{
    using Kind = ArchiveValue::Kind;
    m_direction = coder.decodeObjectForKey(QStringLiteral("direction"), Kind::Integer);
    m_duration = coder.decodeObjectForKey(QStringLiteral("duration"), Kind::Double);
    m_taskCurID = SerializingFactory::decodeIdentifier(coder, QStringLiteral("taskCurID"), kRecordName);
    m_resourceCurID = SerializingFactory::decodeIdentifier(coder, QStringLiteral("resourceCurID"), kRecordName);
    m_relationCurID = SerializingFactory::decodeIdentifier(coder, QStringLiteral("relationCurID"), kRecordName);
    m_conflictCurID = SerializingFactory::decodeIdentifier(coder, QStringLiteral("conflictCurID"), kRecordName);
    m_calendarCurID = SerializingFactory::decodeIdentifier(coder, QStringLiteral("calendarCurID"), kRecordName);
    m_startDate = coder.decodeObjectForKey(QStringLiteral("startDate"), Kind::Date);
    m_endDate = coder.decodeObjectForKey(QStringLiteral("endDate"), Kind::Date);
    m_attachments = coder.decodeObjectForKey(QStringLiteral("attachments"), Kind::List);
    m_notes = coder.decodeObjectForKey(QStringLiteral("notes"), Kind::String);
    m_tasks = SerializingFactory::decodeRecordList<TaskSerializingFactory>(coder, QStringLiteral("tasks"), kRecordName);
    if (outlineHasLoop(m_tasks))
        coder.failWithError(QStringLiteral("The outline of the project is damaged: a group contains itself, "
                                           "directly or through its members."));
    // An empty list and no list at all read differently: see calendars().
    if (!coder.decodeObjectForKey(QStringLiteral("calendars"), Kind::List).isNull())
        m_calendars = SerializingFactory::decodeRecordList<CalendarSerializingFactory>(coder, QStringLiteral("calendars"),
                                                                                       kRecordName);
    else
        m_calendars.reset();
    m_calendarUID = SerializingFactory::decodeIdentifier(coder, QStringLiteral("calendarUID"), kRecordName);
    m_relations =
        SerializingFactory::decodeRecordList<RelationSerializingFactory>(coder, QStringLiteral("relations"), kRecordName);
    m_resources =
        SerializingFactory::decodeRecordList<ResorceSerializingFactory>(coder, QStringLiteral("resources"), kRecordName);
    m_conflicts =
        SerializingFactory::decodeRecordList<ConflictSerializingFactory>(coder, QStringLiteral("conflicts"), kRecordName);
    m_showingResources = SerializingFactory::decodeListOfKind(coder, QStringLiteral("showingResources"), Kind::Integer);
    m_resourcesOrder = SerializingFactory::decodeListOfKind(coder, QStringLiteral("resourcesOrder"), Kind::Integer);
    m_appVersion = coder.decodeObjectForKey(QStringLiteral("appVersion"), Kind::String);
    m_lastTaskEditedID = coder.decodeObjectForKey(QStringLiteral("lastTaskEditedID"), Kind::Integer);
}
