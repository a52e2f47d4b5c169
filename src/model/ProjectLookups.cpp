/*
 * Finds tasks and resources by identifier, makes default names for new items, and orders tasks by
 * outline position, WBS code or end date. The map m_allTasks owns the tasks, while m_taskSlots
 * holds raw pointers to the same objects for quick lookup, so storing and dropping must keep the
 * two in step. The sorts that take identifiers first turn them into task objects, which drops
 * unknown ones, and some turn the sorted objects back into identifiers. The sorts underneath are
 * stable, so ties keep the given order unless the list is reversed afterwards.
 */
#include "model/Project.h"

#include "platform/Localized.h"
#include "model/Relation.h"

#include <algorithm>
#include <vector>


// --- lookups and names ---------------------------------------------------------------------------

TaskProtocolMTG *Project::taskFromID(qint64 taskID) const
{
    // Inside the slot range the slot alone decides: a null slot means no such task, and the map is
    // not asked. Every stored identifier in that range must therefore have its slot filled.
    // Negative and far identifiers go to the map.
    if (taskID >= 0 && taskID < qint64(m_taskSlots.size()))
        return m_taskSlots[size_t(taskID)];
    const auto it = m_allTasks.find(taskID);
    return it != m_allTasks.end() ? it->second.get() : nullptr;
}

// Takes ownership of the task and replaces one already stored under the same identifier. Pointers
// to the replaced task dangle afterwards.
void Project::storeTask(qint64 id, std::unique_ptr<TaskProtocolMTG> task)
{
    // Lists of item objects made before are stale from here on, even before the caller's own bump.
    graphgeneration::bump();
    // Taken before the move below, which leaves the unique_ptr empty.
    TaskProtocolMTG *raw = task.get();
    // The slot first: a task this one replaces is destroyed by the store and must not be found.
    const bool slotted = id >= 0 && id < qint64(m_taskSlots.size());
    if (slotted)
        m_taskSlots[size_t(id)] = raw;
    m_allTasks[id] = std::move(task);
    if (slotted || id < 0)
        return;
    // Grown by doubling while the identifiers stay dense; a far identifier is left to the map.
    const qint64 wanted = std::max<qint64>(id + 1, 2 * qint64(m_taskSlots.size()));
    // With 10 tasks stored the limit is 4 * 10 + 1024 = 1064 slots, so identifier 5000, wanting
    // 5001, stays in the map only. With 6 slots, identifier 6 wants max(7, 12) = 12 and the table
    // grows.
    if (wanted > 4 * qint64(m_allTasks.size()) + 1024)
        return;
    // The refill walks the whole map, not just the new task: an identifier left to the map earlier
    // may now fall inside the range, where taskFromID reads only the slot.
    m_taskSlots.assign(size_t(wanted), nullptr);
    for (const auto &[key, value] : m_allTasks) {
        if (key >= 0 && key < wanted)
            m_taskSlots[size_t(key)] = value.get();
    }
}

// Clears the quick lookup only; the map entry, and with it the task, is not touched here. An
// identifier beyond the slots is still found until its map entry goes.
void Project::dropTaskSlot(qint64 id)
{
    graphgeneration::bump();
    if (id >= 0 && id < qint64(m_taskSlots.size()))
        m_taskSlots[size_t(id)] = nullptr;
}

ResourceProtocolGSME *Project::resourceFromID(qint64 resourceID) const
{
    const auto it = m_allResources.find(resourceID);
    return it != m_allResources.end() ? it->second.get() : nullptr;
}

// The order is that of the map, not of the outline; moveTasks sorts the result by position before
// using it.
QList<TaskProtocolMTG *> Project::projectTasks() const
{
    QList<TaskProtocolMTG *> result;
    result.reserve(qsizetype(m_allTasks.size()));
    for (const auto &[id, task] : m_allTasks)
        result.append(task.get());
    return result;
}

// Each pointer is dereferenced, so the list must hold no nulls. Order and duplicates are kept.
QList<qint64> Project::taskIDsWithTaskObjects(const QList<TaskProtocolMTG *> &tasks)
{
    QList<qint64> result;
    result.reserve(tasks.size());
    for (const TaskProtocolMTG *task : tasks)
        result.append(task->uniqueID());
    return result;
}

// Unknown identifiers are skipped, so the result can be shorter than the input and the indexes of
// the two need not match. Duplicates stay.
QList<TaskProtocolMTG *> Project::taskObjectsWithTaskIDs(const QList<qint64> &taskIDs) const
{
    QList<TaskProtocolMTG *> result;
    result.reserve(taskIDs.size());
    for (qint64 id : taskIDs) {
        if (TaskProtocolMTG *task = taskFromID(id))
            result.append(task);
    }
    return result;
}

namespace {
template <typename Items>
QString defaultName(const QString &base, qint64 counter, const Items &titles, bool empty)
{
    // A counter of 0 or 1 gives "base 1" or "base 2" without looking at the titles. A counter of 4
    // tries 1, 2 and 3, takes the first one free, and falls back to "base 5" when all three are
    // taken.
    if (counter >= 2) {
        for (qint64 n = 1; n < counter; ++n) {
            const QString candidate = QStringLiteral("%1 %2").arg(base).arg(n);
            if (empty && n == 1)
                return candidate;
            if (!titles.contains(candidate))
                return candidate;
        }
    }
    return QStringLiteral("%1 %2").arg(base).arg(counter + 1);
}
} // namespace

QString Project::newTaskName(const QString &base) const
{
    QSet<QString> titles;
    // defaultName reads the titles only from a counter of 2 on, so below that the walk over all
    // tasks is spared.
    if (m_taskCurID >= 2) {
        for (const auto &[id, task] : m_allTasks) {
            if (!task->title().isEmpty())
                titles.insert(task->title());
        }
    }
    return defaultName(base, m_taskCurID, titles, m_allTasks.empty());
}

QString Project::newResourceName() const
{
    QSet<QString> titles;
    for (const auto &[id, resource] : m_allResources) {
        if (!resource->title().isEmpty())
            titles.insert(resource->title());
    }
    return defaultName(TQLocalized::string(QStringLiteral("Resource")), m_resourceCurID, titles,
                       m_allResources.empty());
}

QString Project::newCalendarName() const
{
    QSet<QString> titles;
    // A null calendar entry counts as one titled with the plain localized word.
    for (const VLCalendarPtr &calendar : m_calendars)
        titles.insert(calendar ? calendar->title() : TQLocalized::string(QStringLiteral("Calendar")));
    return defaultName(TQLocalized::string(QStringLiteral("Calendar")), m_calendarCurID, titles, m_calendars.empty());
}

// --- orderings -----------------------------------------------------------------------------------

QList<TaskProtocolMTG *> Project::tasksSortedByPosition(const QList<TaskProtocolMTG *> &tasks) const
{
    // Each position read once, and sorted beside its task: a large plan's tasks lie all over the heap.
    std::vector<std::pair<qint64, TaskProtocolMTG *>> keyed;
    keyed.reserve(size_t(tasks.size()));
    for (TaskProtocolMTG *task : tasks)
        keyed.emplace_back(task->currentPosition(), task);
    // Only the position is compared; comparing whole pairs would order ties by pointer address.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &l, const auto &r) { return l.first < r.first; });
    QList<TaskProtocolMTG *> result;
    result.reserve(tasks.size());
    for (const auto &[position, task] : keyed)
        result.append(task);
    return result;
}

QList<TaskProtocolMTG *> Project::tasksSortedByPosition(const QList<qint64> &taskIDs) const
{
    return tasksSortedByPosition(taskObjectsWithTaskIDs(taskIDs));
}

QList<qint64> Project::taskIDsSortedByPosition(const QList<qint64> &taskIDs) const
{
    return taskIDsWithTaskObjects(tasksSortedByPosition(taskIDs));
}

QList<qint64> Project::reversedTaskIDsSortedByPosition(const QList<qint64> &taskIDs) const
{
    QList<qint64> result = taskIDsSortedByPosition(taskIDs);
    // Tasks sharing a position come out in the reverse of their given order.
    std::reverse(result.begin(), result.end());
    return result;
}

// Case-insensitive, runs of digits compared by value, no locale: 1.2 before 1.10, 9 before 10.
int Project::compareWBS(const QString &left, const QString &right)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < left.size() && j < right.size()) {
        const QChar a = left[i];
        const QChar b = right[j];
        if (a.isDigit() && b.isDigit()) {
            qsizetype endA = i;
            qsizetype endB = j;
            while (endA < left.size() && left[endA].isDigit())
                ++endA;
            while (endB < right.size() && right[endB].isDigit())
                ++endB;
            qsizetype startA = i;
            qsizetype startB = j;
            // Stops one short of the end so that a run of zeros keeps one digit: "007" becomes "7"
            // and "000" becomes "0".
            while (startA < endA - 1 && left[startA] == QLatin1Char('0'))
                ++startA;
            while (startB < endB - 1 && right[startB] == QLatin1Char('0'))
                ++startB;
            const qsizetype lengthA = endA - startA;
            const qsizetype lengthB = endB - startB;
            // Without leading zeros the longer run is the larger number, so 10 beats 9 by length
            // alone. Nothing is converted, so runs of any length cannot overflow.
            if (lengthA != lengthB)
                return lengthA < lengthB ? -1 : 1;
            for (qsizetype k = 0; k < lengthA; ++k) {
                if (left[startA + k] != right[startB + k])
                    return left[startA + k] < right[startB + k] ? -1 : 1;
            }
            // Equal values may have runs of different length, as in "02" and "2", so each side
            // skips its own run.
            i = endA;
            j = endB;
            continue;
        }
        const QChar foldedA = a.toCaseFolded();
        const QChar foldedB = b.toCaseFolded();
        if (foldedA != foldedB)
            return foldedA < foldedB ? -1 : 1;
        ++i;
        ++j;
    }
    // One code is the beginning of the other, and the shorter comes first: "1.2" before "1.2.1".
    if (i < left.size())
        return 1;
    if (j < right.size())
        return -1;
    return 0;
}

namespace {

// A code of whole numbers joined by single dots ("3.2.10") as its numbers, when it has that form and
// each number is short enough to hold; for two such codes compareWBS is the order of these lists.
bool numbersOfWBS(const QString &code, std::vector<quint64> *numbers)
{
    // Eighteen digits stay below 10^18, which a quint64 holds. Leading zeros count towards the
    // limit too.
    constexpr qsizetype kLongestRun = 18;
    quint64 value = 0;
    qsizetype run = 0;
    for (const QChar c : code) {
        const char16_t unit = c.unicode();
        if (unit >= u'0' && unit <= u'9') {
            if (++run > kLongestRun)
                return false;
            value = value * 10 + (unit - u'0');
        } else if (unit == u'.' && run > 0) {
            numbers->push_back(value);
            value = 0;
            run = 0;
        } else {
            return false;
        }
    }
    // Catches an empty code and one ending in a dot. On failure the list may already hold some
    // numbers, so the caller must go by the return value.
    if (run == 0)
        return false;
    numbers->push_back(value);
    return true;
}

} // namespace

QList<TaskProtocolMTG *> Project::tasksSortedByWBS(const QList<TaskProtocolMTG *> &tasks) const
{
    // Each code is read once: compared as text at every step of the sort, the codes of a large plan
    // cost its window a good part of its first showing.
    struct Keyed
    {
        TaskProtocolMTG *task;
        QString code;
        std::vector<quint64> numbers;
        bool numeric;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(tasks.size()));
    for (TaskProtocolMTG *task : tasks) {
        Keyed item{task, task->WBSString(), {}, false};
        item.numeric = numbersOfWBS(item.code, &item.numbers);
        keyed.push_back(std::move(item));
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &l, const Keyed &r) {
        // {1, 2} comes before {1, 10}, and {1} before {1, 1}, just as compareWBS has it. That
        // agreement lets both comparisons serve in one sort; changing only one of them could break
        // the consistent order std::stable_sort requires.
        if (l.numeric && r.numeric)
            return std::lexicographical_compare(l.numbers.begin(), l.numbers.end(), r.numbers.begin(), r.numbers.end());
        return compareWBS(l.code, r.code) < 0;
    });
    QList<TaskProtocolMTG *> result;
    result.reserve(tasks.size());
    for (const Keyed &item : keyed)
        result.append(item.task);
    return result;
}

QList<TaskProtocolMTG *> Project::tasksSortedByWBS(const QList<qint64> &taskIDs) const
{
    return tasksSortedByWBS(taskObjectsWithTaskIDs(taskIDs));
}

QList<qint64> Project::taskIDsSortedByWBS(const QList<qint64> &taskIDs) const
{
    return taskIDsWithTaskObjects(tasksSortedByWBS(taskIDs));
}

namespace {
// An item without the date never comes before another.
template <typename Key>
QList<qint64> sortedByDate(QList<TaskProtocolMTG *> tasks, Key key)
{
    std::stable_sort(tasks.begin(), tasks.end(), [&key](const TaskProtocolMTG *l, const TaskProtocolMTG *r) {
        const OptionalDate a = key(l);
        const OptionalDate b = key(r);
        // Two undated tasks compare as equal and keep their given order; a dated one comes before
        // an undated one. Testing a first also keeps an empty date from being dereferenced.
        return a && (!b || *a < *b);
    });
    return Project::taskIDsWithTaskObjects(tasks);
}
} // namespace

QList<qint64> Project::taskIDsSortedByEndDate(const QList<qint64> &taskIDs) const
{
    return sortedByDate(taskObjectsWithTaskIDs(taskIDs), [](const TaskProtocolMTG *t) { return t->endDate(); });
}

