#include "worktime/LocalDayWalk.h"

#include "platform/ZoneOffsets.h"

#include <cmath>

namespace {
constexpr double kDay = 86400.0;

int weekdayOf(const QDate &date)
{
    return date.dayOfWeek() % 7 + 1;
}
} // namespace

LocalDayWalk::LocalDayWalk(Date from)
{
    m_date = ZoneOffsets::localDate(from);
    m_midnight = ZoneOffsets::localMidnight(m_date);
    m_weekday = weekdayOf(m_date);
    m_nextMidnight = followingMidnight();
}

bool LocalDayWalk::offsetMayChangeBetween(double fromSeconds, double toSeconds) const
{
    // The kept offsets know every change of the years a plan takes; outside them the clock is asked.
    const std::optional<bool> changes = ZoneOffsets::current().changesWithin(qint64(std::floor(fromSeconds)),
                                                                             qint64(std::floor(toSeconds)));
    return changes.value_or(true);
}

Date LocalDayWalk::followingMidnight() const
{
    const double start = m_midnight.secsSinceEpoch();
    // A day later on a clock that kept its offset for two days around it.
    if (!offsetMayChangeBetween(start - kDay, start + 2 * kDay))
        return m_midnight.addingTimeInterval(kDay);
    // The next date's first moment by its own clock, which need not be a day on nor at 00:00.
    return ZoneOffsets::localMidnight(m_date.addDays(1));
}

void LocalDayWalk::advance()
{
    m_midnight = m_nextMidnight;
    m_date = m_date.addDays(1);
    m_weekday = m_weekday % 7 + 1;
    m_nextMidnight = followingMidnight();
}
