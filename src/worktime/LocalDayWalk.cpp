#include "worktime/LocalDayWalk.h"

#include "platform/DateLib.h"
#include "platform/ZoneOffsets.h"

#include <QTimeZone>

#include <algorithm>

namespace {
constexpr double kDay = 86400.0;

int weekdayOf(const QDate &date)
{
    return date.dayOfWeek() % 7 + 1;
}
} // namespace

LocalDayWalk::LocalDayWalk(Date from, Date until)
{
    const QTimeZone zone = DateLib::timeZone();
    if (zone.hasTransitions()) {
        m_changesKnown = true;
        const qint64 margin = 3 * qint64(kDay);
        const QDateTime first = QDateTime::fromSecsSinceEpoch(qint64(from.secsSinceEpoch()) - margin, QTimeZone::utc());
        const QDateTime last = QDateTime::fromSecsSinceEpoch(qint64(until.secsSinceEpoch()) + margin, QTimeZone::utc());
        for (const QTimeZone::OffsetData &change : zone.transitions(first, last))
            m_changes.push_back(double(change.atUtc.toSecsSinceEpoch()));
        std::sort(m_changes.begin(), m_changes.end());
    } else {
        // A zone that never changes its offset (UTC, a fixed offset) needs no table.
        m_changesKnown = !zone.hasDaylightTime();
    }
    m_date = ZoneOffsets::localDate(from);
    m_midnight = ZoneOffsets::localMidnight(m_date);
    m_weekday = weekdayOf(m_date);
    m_nextMidnight = followingMidnight();
}

bool LocalDayWalk::offsetMayChangeBetween(double fromSeconds, double toSeconds) const
{
    if (!m_changesKnown)
        return true;
    const auto it = std::upper_bound(m_changes.begin(), m_changes.end(), fromSeconds);
    return it != m_changes.end() && *it <= toSeconds;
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
