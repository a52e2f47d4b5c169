/*
 * Keeps a load piece's task identifiers as a sorted set and tests two periods for overlap. The
 * setter puts any list into ascending order without repeats; the lookup and the union rely on that
 * order, as a binary search or a one-pass union goes wrong on an unsorted list.
 */
#include "model/TMTimePeriod.h"

#include "platform/MemoryShortage.h"

#include <algorithm>

TMTimePeriod::TMTimePeriod(Date startDate, Date endDate)
    : m_startDate(startDate)
    , m_endDate(endDate)
{
}

TMTimePeriod::TMTimePeriod(Date startDate, Date endDate, QList<qint64> tasksIDs, std::optional<double> unitsSum)
    : m_startDate(startDate)
    , m_endDate(endDate)
    , m_unitsSum(unitsSum)
{
    setTasksIDs(std::move(tasksIDs));
}

void TMTimePeriod::setTasksIDs(QList<qint64> tasksIDs)
{
    // Using >= finds repeats as well as wrong order, so a list already in shape skips the sort.
    // {3, 1, 3} is caught at its first pair and becomes {1, 3}.
    const auto notAscending = [](qint64 a, qint64 b) { return a >= b; };
    if (std::adjacent_find(tasksIDs.cbegin(), tasksIDs.cend(), notAscending) != tasksIDs.cend()) {
        std::sort(tasksIDs.begin(), tasksIDs.end());
        tasksIDs.erase(std::unique(tasksIDs.begin(), tasksIDs.end()), tasksIDs.end());
    }
    m_tasksIDs = std::move(tasksIDs);
}

bool TMTimePeriod::containsTaskID(qint64 taskID) const
{
    return std::binary_search(m_tasksIDs.cbegin(), m_tasksIDs.cend(), taskID);
}

QList<qint64> TMTimePeriod::unitedTasksIDs(const QList<qint64> &a, const QList<qint64> &b)
{
    if (b.isEmpty())
        return a;
    if (a.isEmpty())
        return b;
    QList<qint64> united;
    MemoryShortage::reserve(united, a.size() + b.size());
    // Room for two lists with nothing in common; {1, 3} and {3, 5} fill three of the four places,
    // and the rest is cut off below.
    united.resize(a.size() + b.size());
    const auto end = std::set_union(a.cbegin(), a.cend(), b.cbegin(), b.cend(), united.begin());
    united.resize(end - united.begin());
    return united;
}

namespace {

// B crosses A's start, lies within A, or crosses A's end.
bool overlapsFromOneSide(const TMTimePeriod &a, const TMTimePeriod &b)
{
    const Date as = a.StartDate(), ae = a.EndDate(), bs = b.StartDate(), be = b.EndDate();
    return (bs < as && be > as) || (bs >= as && be <= ae) || (bs < ae && be > ae);
}

} // namespace

bool TMTimePeriod::intersects(const TMTimePeriod &a, const TMTimePeriod &b)
{
    return overlapsFromOneSide(a, b) || overlapsFromOneSide(b, a);
}
