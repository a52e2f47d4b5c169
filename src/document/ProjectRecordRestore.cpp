// An undo step given back without a whole rebuild: into the present objects where the step holds
// the same items, or into a rebuild that takes over the present items the step shares.
#include "document/ProjectSerializingFactory.h"

#include "model/Group.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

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

// An item taken into a rebuilt project in place of its record starts as the rebuilt one would.
void startAsRebuilt(TaskProtocolMTG &item)
{
    forgetPassValues(item);
    if (item.taskType() == kTaskKind && item.effort() == 0.0)
        item.setCompletedValue(0.0f);
    item.setVisitStamp(0);
    item.setQueueStamp(0);
    item.setScheduleRank(0);
    item.setOutlineLevel(0);
    item.checkLoopRelations() = IdentifierSet();
}

// Two records of one item that differ at most in fields no other object refers to or is ordered by:
// its texts, colours, priority, constraint flags, fixed type and direction.
bool sameStructure(const TaskSerializingFactory &a, const TaskSerializingFactory &b)
{
    return a.type() == b.type() && a.uniqueID() == b.uniqueID() && a.currentPosition() == b.currentPosition()
        && a.father() == b.father() && a.relations() == b.relations() && a.resourcesKeys() == b.resourcesKeys()
        && a.resourcesValues() == b.resourcesValues() && a.children() == b.children()
        && a.conflicts() == b.conflicts() && a.collapsedInUI() == b.collapsedInUI()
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
    item.setCompleteColorValue(Color::colorFrom(record.completeColor()).toQColor());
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
        std::unique_ptr<TaskProtocolMTG> item = donor->releaseTaskObject(id);
        if (!item)
            continue;
        numbers.putInto(*item, item->taskType());
        startAsRebuilt(*item);
        (*taken)[size_t(i)] = true;
        result.push_back(std::move(item));
    }
    return result;
}

std::vector<std::unique_ptr<TaskProtocolMTG>> ProjectSerializingFactory::takeOverCopies(std::vector<bool> *taken)
{
    std::vector<std::unique_ptr<TaskProtocolMTG>> copies = std::exchange(m_taskCopies, {});
    std::vector<std::unique_ptr<TaskProtocolMTG>> result;
    if (copies.empty())
        return result;
    // The copies were made with the records: each stands for the record of its identifier.
    const QList<std::shared_ptr<TaskSerializingFactory>> &tasks = m_tasks;
    taken->assign(size_t(tasks.size()), false);
    result.reserve(copies.size());
    size_t j = 0;
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        if (!tasks[i])
            continue;
        const qint64 id = tasks[i]->uniqueID().toInt64();
        while (j < copies.size() && (!copies[j] || copies[j]->uniqueID() < id))
            ++j;
        if (j == copies.size() || copies[j]->uniqueID() != id)
            continue;
        startAsRebuilt(*copies[j]);
        (*taken)[size_t(i)] = true;
        result.push_back(std::move(copies[j++]));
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
    changes.reserve(m_taskNumbers.size() + present.m_taskNumbers.size() + remade.size());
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
        change.item = project.taskFromID(tasks[index]->uniqueID().toInt64());
        if (!change.item)
            return false;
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
            item->setCompletedValue(0.0f);
    }
    project.duration(m_duration.toDouble());
    project.setEndDateValue(m_endDate.toDate());
    project.setLastTaskEditedID(m_lastTaskEditedID.isNull() ? std::nullopt
                                                            : std::optional<qint64>(m_lastTaskEditedID.toInt64()));
    // A filter may choose by dates or completion. Without one the items shown stay the ones they were:
    // the same items, and the same held by a Cut.
    if (project.filter() != 0)
        project.reloadTasks();
    return true;
}

namespace {

bool sameOutlinePlace(const TaskSerializingFactory &a, const TaskSerializingFactory &b)
{
    return a.uniqueID() == b.uniqueID() && a.currentPosition() == b.currentPosition() && a.father() == b.father()
        && a.children() == b.children() && a.collapsedInUI() == b.collapsedInUI()
        && a.collapsedInUIND() == b.collapsedInUIND();
}

bool sameDates(const std::pair<double, double> &a, const std::pair<double, double> &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

bool ProjectSerializingFactory::differingItems(const ProjectSerializingFactory &present, QList<qint64> *taskIDs,
                                               QList<qint64> *relationIDs) const
{
    const QList<std::shared_ptr<TaskSerializingFactory>> &tasks = m_tasks;
    const QList<std::shared_ptr<TaskSerializingFactory>> &presentTasks = present.m_tasks;
    if (tasks.size() != presentTasks.size() || !(m_showingResources == present.m_showingResources))
        return false;
    TaskNumbersCursor mine(m_taskNumbers);
    TaskNumbersCursor theirs(present.m_taskNumbers);
    for (qint32 index = 0; index < qint32(tasks.size()); ++index) {
        const TaskSerializingFactory *a = tasks[index].get();
        const TaskSerializingFactory *b = presentTasks[index].get();
        if (!a || !b)
            return false;
        std::pair<double, double> myDates;
        std::pair<double, double> presentDates;
        const TaskRecordNumbers *myNumbers = nullptr;
        const TaskRecordNumbers *presentNumbers = nullptr;
        const TaskNumbersCursor::Held held = mine.find(index, &myDates, &myNumbers);
        const TaskNumbersCursor::Held presentHeld = theirs.find(index, &presentDates, &presentNumbers);
        if (a == b) {
            // The same record: the item differs where the numbers held aside do.
            if (held == presentHeld
                && (held == TaskNumbersCursor::Held::Nothing
                    || (held == TaskNumbersCursor::Held::Dates && sameDates(myDates, presentDates))
                    || (held == TaskNumbersCursor::Held::Numbers && myNumbers->sameAs(*presentNumbers))))
                continue;
        } else if (!sameOutlinePlace(*a, *b)) {
            return false;
        }
        taskIDs->append(a->uniqueID().toInt64());
    }
    // Both relation lists ascend by identifier.
    const QList<std::shared_ptr<RelationSerializingFactory>> &relations = m_relations;
    const QList<std::shared_ptr<RelationSerializingFactory>> &presentRelations = present.m_relations;
    const auto idOf = [](const std::shared_ptr<RelationSerializingFactory> &record) {
        return record ? record->uniqueID().toInt64() : -1;
    };
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < relations.size() || j < presentRelations.size()) {
        const qint64 mineID = i < relations.size() ? idOf(relations[i]) : std::numeric_limits<qint64>::max();
        const qint64 presentID =
            j < presentRelations.size() ? idOf(presentRelations[j]) : std::numeric_limits<qint64>::max();
        if (mineID == presentID) {
            if (relations[i] != presentRelations[j])
                relationIDs->append(mineID);
            ++i;
            ++j;
        } else if (mineID < presentID) {
            relationIDs->append(mineID);
            ++i;
        } else {
            relationIDs->append(presentID);
            ++j;
        }
    }
    return true;
}
