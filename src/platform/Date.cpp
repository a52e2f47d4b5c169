/*
 * Converts instants to and from Qt's date type by way of the 1970 epoch, and lets a fixed instant
 * stand in for the system clock.
 */
#include "Date.h"

#include <QTimeZone>

#include <cmath>

namespace {
std::optional<Date> &fixedClock()
{
    static std::optional<Date> clock;
    return clock;
}
} // namespace

Date Date::now()
{
    if (fixedClock())
        return *fixedClock();
    return fromSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch() / 1000.0);
}

void setDateClockForTesting(std::optional<Date> fixedNow)
{
    fixedClock() = fixedNow;
}

Date Date::fromQDateTime(const QDateTime &dateTime)
{
    return fromSecsSinceEpoch(dateTime.toMSecsSinceEpoch() / 1000.0);
}

QDateTime Date::toQDateTime() const
{
    // Rounds to the nearest millisecond, because a binary fraction may lie just below the intended
    // one and truncating would lose it.
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(secsSinceEpoch() * 1000.0)),
                                          QTimeZone::utc());
}

QString Date::toIsoString() const
{
    return toQDateTime().toString(Qt::ISODateWithMs);
}
