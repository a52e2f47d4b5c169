#include "model/TMTimePeriod.h"

TMTimePeriod::TMTimePeriod(Date startDate, Date endDate)
    : m_startDate(startDate)
    , m_endDate(endDate)
{
}

TMTimePeriod::TMTimePeriod(Date startDate, Date endDate, QSet<qint64> tasksIDs, std::optional<qint64> unitsSum)
    : m_startDate(startDate)
    , m_endDate(endDate)
    , m_tasksIDs(std::move(tasksIDs))
    , m_unitsSum(unitsSum)
{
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
