#pragma once

#include "platform/Date.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <QTimeZone>

#include <algorithm>

namespace testsupport {

// One move of a zone's clock, as the system's zone data has it.
struct ClockChange
{
    QByteArray zone;
    qint64 atUtc = 0; // seconds since 1970
    int offsetBefore = 0;
    int offsetAfter = 0;

    // The clock's reading, in minutes of the day, just as it moves and just after.
    int minuteBefore() const { return int(((atUtc + offsetBefore) % 86400 + 86400) % 86400 / 60); }
    int minuteAfter() const { return int(((atUtc + offsetAfter) % 86400 + 86400) % 86400 / 60); }
    // The clock moves at 00:00 (or 24:00): the day ends or begins as it moves.
    bool atMidnight() const { return minuteBefore() == 0 || minuteAfter() == 0; }
    bool forward() const { return offsetAfter > offsetBefore; }
    // The date of the reading just after the move.
    QDate day() const { return QDateTime::fromSecsSinceEpoch(atUtc, QTimeZone(zone)).date(); }
    QString describe() const
    {
        return QStringLiteral("%1 %2 %3:%4 -> %5:%6")
            .arg(QString::fromLatin1(zone), day().toString(Qt::ISODate))
            .arg(minuteBefore() / 60, 2, 10, QLatin1Char('0')).arg(minuteBefore() % 60, 2, 10, QLatin1Char('0'))
            .arg(minuteAfter() / 60, 2, 10, QLatin1Char('0')).arg(minuteAfter() % 60, 2, 10, QLatin1Char('0'));
    }
};

// Every move of every zone the system knows between the first day of `fromYear` and the last of
// `toYear`, by zone and time.
inline QList<ClockChange> clockChanges(int fromYear, int toYear)
{
    QList<ClockChange> changes;
    const QDateTime from(QDate(fromYear, 1, 1), QTime(0, 0), QTimeZone::utc());
    const QDateTime to(QDate(toYear + 1, 1, 1), QTime(0, 0), QTimeZone::utc());
    QList<QByteArray> zones = QTimeZone::availableTimeZoneIds();
    std::sort(zones.begin(), zones.end());
    for (const QByteArray &id : zones) {
        const QTimeZone zone(id);
        if (!zone.isValid() || !zone.hasTransitions())
            continue;
        for (const QTimeZone::OffsetData &transition : zone.transitions(from, to)) {
            const qint64 at = transition.atUtc.toSecsSinceEpoch();
            const int before = zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(at - 1, QTimeZone::utc()));
            if (before != transition.offsetFromUtc)
                changes.append({id, at, before, transition.offsetFromUtc});
        }
    }
    return changes;
}

// The local reading of an instant, "yyyy-MM-dd HH:mm", by the zone itself.
inline QString wallText(Date date, const QByteArray &zone)
{
    return QDateTime::fromSecsSinceEpoch(qint64(date.secsSinceEpoch()), QTimeZone(zone))
        .toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// The first instant whose local date is `day` (or, for a date the clock skips whole, a later one), by
// the zone's own reading of instants: the start of that day whatever the clock does around it.
inline Date firstMomentOf(const QDate &day, const QTimeZone &zone)
{
    qint64 low = QDateTime(day, QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch() - 2 * 86400;
    qint64 high = low + 4 * 86400;
    while (high - low > 1) {
        const qint64 middle = low + (high - low) / 2;
        (QDateTime::fromSecsSinceEpoch(middle, zone).date() < day ? low : high) = middle;
    }
    return Date::fromSecsSinceEpoch(double(high));
}

// The working days (Monday to Friday) from `first` on, `count` of them.
inline QList<QDate> workingDaysFrom(QDate first, int count)
{
    QList<QDate> days;
    for (QDate day = first; days.size() < count; day = day.addDays(1)) {
        if (day.dayOfWeek() <= 5)
            days.append(day);
    }
    return days;
}

} // namespace testsupport
