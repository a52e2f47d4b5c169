#include "document/SharedRecordSerializingFactory.h"

#include "scheduling/Group.h"
#include "scheduling/MileStone.h"
#include "scheduling/Relation.h"
#include "scheduling/Task.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

template<class T>
bool sameBits(const T &a, const T &b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

bool sameDate(const OptionalDate &a, const OptionalDate &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || sameBits(a->timeIntervalSinceReferenceDate(), b->timeIntervalSinceReferenceDate());
}

double plain(const OptionalDate &date)
{
    return date ? date->timeIntervalSinceReferenceDate() : std::numeric_limits<double>::quiet_NaN();
}

OptionalDate fromPlain(double value)
{
    return std::isnan(value) ? OptionalDate() : OptionalDate(Date(value));
}

} // namespace

// ---- numbers -----------------------------------------------------------------------------------------

bool TaskRecordNumbers::sameApartFromDates(const TaskRecordNumbers &other) const
{
    return sameBits(duration, other.duration) && sameBits(effort, other.effort)
        && sameBits(effortDone, other.effortDone) && sameBits(taskCost, other.taskCost)
        && sameBits(totalTaskCost, other.totalTaskCost) && sameBits(resourcesCost, other.resourcesCost)
        && sameBits(complited, other.complited);
}

bool TaskRecordNumbers::sameAs(const TaskRecordNumbers &other) const
{
    return sameDate(startDate, other.startDate) && sameDate(endDate, other.endDate) && sameApartFromDates(other);
}

// The same accessors, in the same order, as the record's own constructors read them.
TaskRecordNumbers TaskRecordNumbers::of(const TaskProtocolMTG &task)
{
    TaskRecordNumbers numbers;
    const TaskProtocolTG *span = nullptr;
    if (const auto *milestone = dynamic_cast<const MileStone *>(&task)) {
        numbers.taskCost = milestone->taskCost();
        numbers.complited = milestone->complited();
    } else if (const auto *plainTask = dynamic_cast<const Task *>(&task)) {
        numbers.complited = const_cast<Task *>(plainTask)->complited();
        numbers.taskCost = plainTask->taskCost();
        span = plainTask;
    } else if (const auto *group = dynamic_cast<const Group *>(&task)) {
        numbers.taskCost = group->taskCost();
        numbers.complited = group->complited();
        span = group;
    }
    numbers.startDate = task.startDate();
    numbers.totalTaskCost = task.totalCost();
    numbers.resourcesCost = task.resourcesCost();
    if (span) {
        numbers.endDate = span->endDate();
        numbers.duration = span->duration();
        numbers.effort = span->effort();
        numbers.effortDone = span->effortDone();
    }
    return numbers;
}

void TaskRecordNumbers::writeInto(TaskSerializingFactory &record) const
{
    record.setStartDate(ArchiveValue::fromDate(startDate));
    record.setTaskCost(ArchiveValue::fromDouble(taskCost));
    record.setTotalTaskCost(ArchiveValue::fromDouble(totalTaskCost));
    record.setResourcesCost(ArchiveValue::fromDouble(resourcesCost));
    record.setComlited(ArchiveValue::fromFloat(complited));
    if (record.type().toInt32() == kMileStoneKind)
        return;
    record.setEndDate(ArchiveValue::fromDate(endDate));
    record.setDuration(ArchiveValue::fromDouble(duration));
    record.setEffort(ArchiveValue::fromDouble(effort));
    record.setEffortDone(ArchiveValue::fromDouble(effortDone));
}

void TaskRecordNumbers::writeInto(TaskRecordValues &values, int kind) const
{
    values.startDate = startDate;
    values.taskCost = taskCost;
    values.resourcesCost = resourcesCost;
    values.comlited = ArchiveValue::fromFloat(complited).toDouble();
    if (kind == kMileStoneKind)
        return;
    values.endDate = endDate;
    values.duration = duration;
    values.effort = effort;
    values.effortDone = effortDone;
}

// ---- overlay -----------------------------------------------------------------------------------------

void TaskNumbersOverlay::clear()
{
    m_dateIndexes.clear();
    m_dates.clear();
    m_wide.clear();
}

void TaskNumbersOverlay::add(qint32 index, const TaskRecordNumbers &numbers, const TaskRecordNumbers &recorded)
{
    if (numbers.sameApartFromDates(recorded)) {
        m_dateIndexes.push_back(index);
        m_dates.emplace_back(plain(numbers.startDate), plain(numbers.endDate));
    } else {
        m_wide.emplace_back(index, numbers);
    }
}

void TaskNumbersOverlay::finish()
{
    m_dateIndexes.shrink_to_fit();
    m_dates.shrink_to_fit();
    m_wide.shrink_to_fit();
}

bool TaskNumbersOverlay::lookUp(qint32 index, const TaskRecordNumbers &recorded, TaskRecordNumbers *out) const
{
    const auto date = std::lower_bound(m_dateIndexes.begin(), m_dateIndexes.end(), index);
    if (date != m_dateIndexes.end() && *date == index) {
        *out = recorded;
        const auto &[start, end] = m_dates[size_t(date - m_dateIndexes.begin())];
        out->startDate = fromPlain(start);
        out->endDate = fromPlain(end);
        return true;
    }
    const auto wide = std::lower_bound(m_wide.begin(), m_wide.end(), index,
                                       [](const auto &entry, qint32 key) { return entry.first < key; });
    if (wide != m_wide.end() && wide->first == index) {
        *out = wide->second;
        return true;
    }
    return false;
}

// ---- memo --------------------------------------------------------------------------------------------

TaskRecordNumbers SharedRecordMemo::recordedNumbers(const TaskSerializingFactory &record)
{
    TaskRecordNumbers numbers;
    numbers.startDate = record.startDate().toDate();
    numbers.taskCost = record.taskCost().toDouble();
    numbers.totalTaskCost = record.totalTaskCost().toDouble();
    numbers.resourcesCost = record.resourcesCost().toDouble();
    numbers.complited = float(record.comlited().toDouble());
    if (record.type().toInt32() != kMileStoneKind) {
        numbers.endDate = record.endDate().toDate();
        numbers.duration = record.duration().toDouble();
        numbers.effort = record.effort().toDouble();
        numbers.effortDone = record.effortDone().toDouble();
    }
    return numbers;
}

SharedRecordMemo::TaskBody SharedRecordMemo::TaskBody::of(const TaskProtocolMTG &task)
{
    TaskBody body;
    const TaskProtocolTG *span = nullptr;
    const Group *group = nullptr;
    if (dynamic_cast<const MileStone *>(&task)) {
        body.kind = kMileStoneKind;
    } else if (const auto *plainTask = dynamic_cast<const Task *>(&task)) {
        body.kind = kTaskKind;
        span = plainTask;
    } else if ((group = dynamic_cast<const Group *>(&task))) {
        body.kind = kGroupKind;
        span = group;
    } else {
        return body;
    }
    body.title = task.title();
    body.conflictes = task.conflictes();
    body.curentPosition = task.curentPosition();
    body.father = task.father();
    body.priority = task.priority();
    body.notes = task.notes();
    body.relations = task.relations();
    body.isStartDateConstant = task.isStartDateConstant();
    body.fixedTaskType = task.fixedTaskType();
    body.color = task.colorValue();
    body.borderColor = task.borderColorValue();
    body.compliteColor = task.compliteColorValue();
    body.direction = task.direction();
    body.WBSString = task.WBSString();
    if (!group)
        body.resources = task.resources();
    if (span)
        body.isEndDateConstant = span->isEndDateConstant();
    if (group) {
        body.childrens = group->allChildrens();
        body.collapsedInUI = group->collapsedInUI();
        body.collapsedInUIND = group->collapsedInUIND();
    }
    return body;
}

template<class Map>
void SharedRecordMemo::forget(Map &map)
{
    for (auto it = map.begin(); it != map.end();) {
        if (it->second.seen != m_generation)
            it = map.erase(it);
        else
            ++it;
    }
}

void SharedRecordMemo::taskRecords(const std::vector<const TaskProtocolMTG *> &tasks, VLDocument *document,
                                   QList<std::shared_ptr<TaskSerializingFactory>> *records,
                                   TaskNumbersOverlay *overlay)
{
    ++m_generation;
    records->clear();
    records->reserve(qsizetype(tasks.size()));
    overlay->clear();
    bool sameAsLast = m_lastTasks.size() == qsizetype(tasks.size());
    for (const TaskProtocolMTG *task : tasks) {
        TaskBody body = TaskBody::of(*task);
        if (body.kind == 0) {
            // Logged and left out, as when a file is written.
            TaskSerializingFactory::initWithAnyTask(*task, document);
            sameAsLast = false;
            continue;
        }
        const TaskRecordNumbers numbers = TaskRecordNumbers::of(*task);
        TaskEntry &entry = m_tasks[task->uniqueID()];
        if (!entry.record || entry.record->document() != document || !(entry.body == body)) {
            entry.record = TaskSerializingFactory::initWithAnyTask(*task, document);
            entry.body = std::move(body);
            entry.numbers = numbers;
        } else if (!numbers.sameAs(entry.numbers)) {
            overlay->add(qint32(records->size()), numbers, entry.numbers);
        }
        entry.seen = m_generation;
        sameAsLast = sameAsLast && m_lastTasks[records->size()] == entry.record;
        records->append(entry.record);
    }
    overlay->finish();
    if (sameAsLast)
        *records = m_lastTasks;
    else
        m_lastTasks = *records;
    if (m_tasks.size() > 2 * tasks.size() + 64)
        forget(m_tasks);
}

QList<std::shared_ptr<RelationSerializingFactory>>
SharedRecordMemo::relationRecords(const std::vector<const Relation *> &relations, VLDocument *document)
{
    QList<std::shared_ptr<RelationSerializingFactory>> records;
    records.reserve(qsizetype(relations.size()));
    bool sameAsLast = m_lastRelations.size() == qsizetype(relations.size());
    for (const Relation *relation : relations) {
        RelationEntry &entry = m_relations[relation->uniqueID()];
        const quint64 type = static_cast<quint64>(relation->typeOfRelation());
        const double lag = relation->connectionTimeBuffer();
        if (!entry.record || entry.record->document() != document || entry.from != relation->from()
            || entry.to != relation->to() || entry.type != type || !sameBits(entry.lag, lag)) {
            entry.record = RelationSerializingFactory::initWithRelation(*relation, document);
            entry.from = relation->from();
            entry.to = relation->to();
            entry.type = type;
            entry.lag = lag;
        }
        entry.seen = m_generation;
        sameAsLast = sameAsLast && m_lastRelations[records.size()] == entry.record;
        records.append(entry.record);
    }
    if (sameAsLast)
        return m_lastRelations;
    m_lastRelations = records;
    if (m_relations.size() > 2 * relations.size() + 64)
        forget(m_relations);
    return records;
}
