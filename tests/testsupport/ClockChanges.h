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
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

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
    QDate day() const { return QDateTime::fromSecsSinceEpoch(atUtc + offsetAfter, QTimeZone::utc()).date(); }
    QString describe() const
    {
        return QStringLiteral("%1 %2 %3:%4 -> %5:%6")
            .arg(QString::fromLatin1(zone), day().toString(Qt::ISODate))
            .arg(minuteBefore() / 60, 2, 10, QLatin1Char('0')).arg(minuteBefore() % 60, 2, 10, QLatin1Char('0'))
            .arg(minuteAfter() / 60, 2, 10, QLatin1Char('0')).arg(minuteAfter() % 60, 2, 10, QLatin1Char('0'));
    }
};

// A zone as the C library reads it (TZ and localtime_r), apart from Qt and from the date library's
// own table of offsets: the reference for every year a plan may reach. TZ names the zone while it
// lives, and comes back after.
class SystemZone
{
public:
    explicit SystemZone(const QByteArray &zone) : m_zone(zone)
    {
        if (const char *before = std::getenv("TZ"))
            m_before = std::string(before);
        setenv("TZ", zone.constData(), 1);
        tzset();
    }
    ~SystemZone()
    {
        if (m_before)
            setenv("TZ", m_before->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    SystemZone(const SystemZone &) = delete;
    SystemZone &operator=(const SystemZone &) = delete;

    int offsetAt(qint64 utc) const
    {
        const time_t at = time_t(utc);
        struct tm local = {};
        localtime_r(&at, &local);
        return int(local.tm_gmtoff);
    }

    // Every move of the offset from the first day of `fromYear` (UTC) to the last of `toYear`. The
    // offset is read once a day: no two moves of the zone data lie closer than four days.
    QList<ClockChange> changes(int fromYear, int toYear) const
    {
        constexpr qint64 step = 86400;
        QList<ClockChange> found;
        const qint64 from = QDateTime(QDate(fromYear, 1, 1), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();
        const qint64 to = QDateTime(QDate(toYear + 1, 1, 1), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();
        int before = offsetAt(from);
        for (qint64 at = from; at < to; at += step) {
            const int after = offsetAt(at + step);
            if (after == before)
                continue;
            qint64 low = at;
            qint64 high = at + step;
            while (high - low > 1) {
                const qint64 middle = low + (high - low) / 2;
                (offsetAt(middle) == before ? low : high) = middle;
            }
            found.append({m_zone, high, before, after});
            before = after;
        }
        return found;
    }

    // The date and the reading "yyyy-MM-dd HH:mm" of an instant.
    QDate dateOf(Date date) const { return wall(date).date(); }
    QString wallText(Date date) const { return wall(date).toString(QStringLiteral("yyyy-MM-dd HH:mm")); }

    // A time of day on a date: its first showing where the clock shows it twice, or where the clock
    // skips it, the time as far on as the clock jumped.
    Date instant(const QDate &day, int hour, int minute = 0) const
    {
        const qint64 wallSeconds = QDateTime(day, QTime(hour, minute), QTimeZone::utc()).toSecsSinceEpoch();
        std::optional<qint64> first;
        for (const qint64 near : {wallSeconds - 86400, wallSeconds, wallSeconds + 86400}) {
            const int offset = offsetAt(near);
            if (offsetAt(wallSeconds - offset) == offset && (!first || wallSeconds - offset < *first))
                first = wallSeconds - offset;
        }
        return Date::fromSecsSinceEpoch(double(first ? *first : wallSeconds - offsetAt(wallSeconds - 86400)));
    }

    // The first instant whose date is `day`.
    Date firstMomentOf(const QDate &day) const
    {
        qint64 low = QDateTime(day, QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch() - 2 * 86400;
        qint64 high = low + 4 * 86400;
        while (high - low > 1) {
            const qint64 middle = low + (high - low) / 2;
            (dateOf(Date::fromSecsSinceEpoch(double(middle))) < day ? low : high) = middle;
        }
        return Date::fromSecsSinceEpoch(double(high));
    }

private:
    QDateTime wall(Date date) const
    {
        const qint64 utc = qint64(std::floor(date.secsSinceEpoch()));
        return QDateTime::fromSecsSinceEpoch(utc + offsetAt(utc), QTimeZone::utc());
    }

    QByteArray m_zone;
    std::optional<std::string> m_before;
};

// Every move of every zone the system knows between the first day of `fromYear` and the last of
// `toYear`, by zone and time, as the C library reads them.
inline QList<ClockChange> clockChanges(int fromYear, int toYear)
{
    QList<ClockChange> changes;
    QList<QByteArray> zones = QTimeZone::availableTimeZoneIds();
    std::sort(zones.begin(), zones.end());
    for (const QByteArray &id : zones)
        changes.append(SystemZone(id).changes(fromYear, toYear));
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
