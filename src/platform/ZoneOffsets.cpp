/*
 * Tells a zone's offset from UTC at an instant, and the instant a wall-clock time stands for, from
 * tables of offset changes kept per year. year() builds a table on first use by asking the zone,
 * and later lookups read the table alone. Each thread has its own set through current(), which
 * starts afresh after zoneChanged() has raised a shared count. Outside the years kept the tables
 * give no answer, and localDate(), localSecondOfDay() and localInstant() then turn to DateLib or
 * Qt.
 */
#include "ZoneOffsets.h"

#include "DateLib.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <atomic>

namespace {

constexpr qint64 kDay = 86400;

// Rounds down where C++ division rounds toward zero: the second before 1970 gives floorDiv(-1,
// 86400) = -1, the day before, and not day 0.
qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// The Gregorian year of a day counted from 1970-01-01.
int yearOfDay(qint64 days)
{
    // Counts from 1 March of year 0, so that the leap day ends a year, in eras of 400 years or
    // 146097 days. Day 0 gives era 4, yearOfEra 369 and month 1, hence 369 + 1600 + 1 = 1970.
    const qint64 z = days + 719468;
    const qint64 era = floorDiv(z, 146097);
    const qint64 dayOfEra = z - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 mp = (5 * dayOfYear + 2) / 153;
    const qint64 month = mp < 10 ? mp + 3 : mp - 9;
    return int(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

std::atomic<int> zoneGeneration{0};

} // namespace

void ZoneOffsets::zoneChanged()
{
    ++zoneGeneration;
}

ZoneOffsets &ZoneOffsets::current()
{
    // One per thread, because lookups fill the tables without a lock. The reference is for the
    // calling thread only.
    static thread_local ZoneOffsets offsets;
    const int generation = zoneGeneration.load(std::memory_order_relaxed);
    if (generation != offsets.m_generation)
        offsets.reset(DateLib::timeZone(), generation);
    return offsets;
}

void ZoneOffsets::reset(const QTimeZone &zone, int generation)
{
    m_zone = zone;
    m_generation = generation;
    m_years.assign(size_t(kLastYear - kFirstYear + 1), Year());
}

int ZoneOffsets::probe(qint64 utc) const
{
    return m_zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(utc, QTimeZone::utc()));
}

ZoneOffsets::Year *ZoneOffsets::year(int number)
{
    if (number < kFirstYear || number > kLastYear)
        return nullptr;
    Year &result = m_years[size_t(number - kFirstYear)];
    if (result.known)
        return &result;
    const qint64 start = QDateTime(QDate(number, 1, 1), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();
    const qint64 end = QDateTime(QDate(number + 1, 1, 1), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();
    // Probes a few days apart find every change of the zone's rule, months apart; the zone's own list
    // adds those of its data that lie closer together (a week of summer time), which probes alone
    // would step over. That list is not trusted alone: past the data's last year it can leave out the
    // rule's changes, so each point is probed and a change is where the probes say.
    constexpr qint64 step = 10 * kDay;
    std::vector<qint64> points;
    for (qint64 at = start + step; at < end; at += step)
        points.push_back(at);
    // A change exactly at the end is recorded in this year's table. The next year starts with the
    // new offset already in offsetAtStart and lists no change, so changesWithin() would miss it
    // otherwise.
    points.push_back(end);
    const QDateTime first = QDateTime::fromSecsSinceEpoch(start, QTimeZone::utc());
    const QDateTime last = QDateTime::fromSecsSinceEpoch(end - 1, QTimeZone::utc());
    for (const QTimeZone::OffsetData &change : m_zone.transitions(first, last)) {
        const qint64 at = change.atUtc.toSecsSinceEpoch();
        if (at > start && at < end)
            points.push_back(at);
    }
    std::sort(points.begin(), points.end());
    result.offsetAtStart = probe(start);
    int before = result.offsetAtStart;
    qint64 from = start;
    for (const qint64 to : points) {
        const int after = probe(to);
        if (after != before) {
            qint64 low = from;
            qint64 high = to;
            // Halves the gap, with before at low and another offset at high, until high is the
            // first second of the new offset; ten days take about twenty probes.
            while (high - low > 1) {
                const qint64 middle = low + (high - low) / 2;
                (probe(middle) == before ? low : high) = middle;
            }
            result.changes.emplace_back(high, after);
            before = after;
        }
        from = to;
    }
    result.known = true;
    return &result;
}

std::optional<int> ZoneOffsets::offsetAt(qint64 utc)
{
    const Year *table = year(yearOfDay(floorDiv(utc, kDay)));
    if (!table)
        return std::nullopt;
    int offset = table->offsetAtStart;
    // Changes are in ascending order, so the last one not after utc wins. The second of the change
    // already has the new offset.
    for (const auto &[at, after] : table->changes) {
        if (at <= utc)
            offset = after;
    }
    return offset;
}

std::optional<bool> ZoneOffsets::changesWithin(qint64 from, qint64 to)
{
    const int lastYear = yearOfDay(floorDiv(to, kDay));
    for (int number = yearOfDay(floorDiv(from, kDay)); number <= lastYear; ++number) {
        const Year *table = year(number);
        if (!table)
            return std::nullopt;
        for (const auto &change : table->changes) {
            // A change at from itself does not count, since from already has the new offset; one
            // at to does.
            if (change.first > from && change.first <= to)
                return true;
        }
    }
    return false;
}

std::optional<qint64> ZoneOffsets::instantOfWall(qint64 wall, Skipped skipped, std::optional<int> keptOffset)
{
    // Offsets lie within a day of UTC: every instant the wall time can be lies in this window.
    const qint64 from = wall - 2 * kDay;
    const qint64 to = wall + 3 * kDay;
    const std::optional<int> first = offsetAt(from);
    if (!first)
        return std::nullopt;
    struct Jump
    {
        qint64 at;
        int before;
        int after;
    };
    std::vector<Jump> jumps;
    // Carries the offset from jump to jump, so that each Jump knows what held before it.
    int current = *first;
    const int firstYear = yearOfDay(floorDiv(from, kDay));
    const int lastYear = yearOfDay(floorDiv(to, kDay));
    for (int number = firstYear; number <= lastYear; ++number) {
        const Year *table = year(number);
        if (!table)
            return std::nullopt;
        for (const auto &[at, after] : table->changes) {
            if (at > from && at <= to) {
                jumps.push_back({at, current, after});
                current = after;
            }
        }
    }
    // Most walls: one offset over the whole window.
    if (jumps.empty())
        return wall - *first;

    std::optional<qint64> earliest;
    std::optional<qint64> kept;
    auto consider = [&](int offset) {
        const qint64 instant = wall - offset;
        // An offset is accepted only if it really holds at the instant it leads to. When clocks go
        // back from +2 to +1 h at 01:00 UTC, wall 02:30 passes twice, at 00:30 and 01:30 UTC;
        // keptOffset can pick one, else the earlier is returned.
        if (offsetAt(instant) != offset)
            return;
        if (!earliest || instant < *earliest)
            earliest = instant;
        if (keptOffset && offset == *keptOffset)
            kept = instant;
    };
    consider(*first);
    for (const Jump &jump : jumps)
        consider(jump.after);
    if (kept)
        return kept;
    if (earliest)
        return earliest;
    for (const Jump &jump : jumps) {
        // No instant shows this wall time: the clock jumped over it. From +1 to +2 h at 01:00 UTC,
        // wall 02:30 is skipped; AtJump gives 01:00 UTC, otherwise the offset before gives 01:30
        // UTC, shown as 03:30, unless keptOffset is the one after.
        if (jump.at + jump.before <= wall && wall < jump.at + jump.after) {
            if (skipped == Skipped::AtJump)
                return jump.at;
            return wall - (keptOffset && *keptOffset == jump.after ? jump.after : jump.before);
        }
    }
    return wall - *first;
}

namespace {

constexpr qint64 kJulianDayOf1970 = 2440588;

// The whole second toLocal() shows for an instant: it rounds to the millisecond.
std::optional<qint64> shownWall(Date date)
{
    const double seconds = date.secsSinceEpoch();
    if (!std::isfinite(seconds) || std::abs(seconds) > 1e11)
        return std::nullopt;
    // 59.9996 s rounds to 60000 ms and so counts as second 60, where cutting off would give 59.
    const qint64 utc = floorDiv(qint64(std::floor(seconds * 1000.0 + 0.5)), 1000);
    const std::optional<int> offset = ZoneOffsets::current().offsetAt(utc);
    if (!offset)
        return std::nullopt;
    return utc + *offset;
}

} // namespace

bool ZoneOffsets::placesDate(Date date)
{
    // Two days inside either end, no zone's offset can carry the local date across it.
    static const double safeFirst =
        Date::fromQDateTime(QDateTime(QDate(kFirstYear, 1, 3), QTime(0, 0), QTimeZone::utc())).timeIntervalSinceReferenceDate();
    static const double safeLast =
        Date::fromQDateTime(QDateTime(QDate(kLastYear, 12, 30), QTime(0, 0), QTimeZone::utc())).timeIntervalSinceReferenceDate();
    const double seconds = date.timeIntervalSinceReferenceDate();
    if (seconds >= safeFirst && seconds < safeLast)
        return true;
    const int year = localDate(date).year();
    return year >= kFirstYear && year <= kLastYear;
}

QDate ZoneOffsets::localDate(Date date)
{
    if (const std::optional<qint64> wall = shownWall(date))
        return QDate::fromJulianDay(floorDiv(*wall, kDay) + kJulianDayOf1970);
    return DateLib::toLocal(date).date();
}

int ZoneOffsets::localSecondOfDay(Date date)
{
    // floorDiv keeps the result within 0 to 86399 before 1970 too.
    if (const std::optional<qint64> wall = shownWall(date))
        return int(*wall - floorDiv(*wall, kDay) * kDay);
    return DateLib::toLocal(date).time().msecsSinceStartOfDay() / 1000;
}

std::optional<QDateTime> ZoneOffsets::localClock(Date date)
{
    const double seconds = date.secsSinceEpoch();
    if (!std::isfinite(seconds) || std::abs(seconds) > 1e11)
        return std::nullopt;
    const qint64 ms = qint64(std::floor(seconds * 1000.0 + 0.5));
    const std::optional<int> offset = current().offsetAt(floorDiv(ms, 1000));
    if (!offset)
        return std::nullopt;
    // The local clock reading is stored as if it were UTC: with an offset of 3600, 12:00 UTC
    // becomes 13:00 marked UTC. Read its date and time, but do not use it as an instant.
    return QDateTime::fromMSecsSinceEpoch(ms + qint64(*offset) * 1000, Qt::UTC);
}

Date ZoneOffsets::localMidnight(const QDate &day)
{
    // Where the clock skips midnight, this is the jump itself, the day's first instant.
    return localInstant(day, 0);
}

Date ZoneOffsets::localInstant(const QDate &day, int secondOfDay)
{
    if (day.isValid() && secondOfDay >= 0 && secondOfDay < kDay) {
        const qint64 wall = (day.toJulianDay() - kJulianDayOf1970) * kDay + secondOfDay;
        if (const std::optional<qint64> instant = current().instantOfWall(wall, Skipped::AtJump))
            return Date::fromSecsSinceEpoch(double(*instant));
    }
    // Outside the years kept, the zone itself places it.
    if (secondOfDay == 0)
        return Date::fromQDateTime(day.startOfDay(DateLib::timeZone()));
    return Date::fromQDateTime(QDateTime(day, QTime::fromMSecsSinceStartOfDay(secondOfDay * 1000), DateLib::timeZone()));
}
