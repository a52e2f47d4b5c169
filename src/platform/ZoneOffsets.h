#pragma once

#include "Date.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <QtGlobal>

#include <optional>
#include <utility>
#include <vector>

// A zone's offsets from UTC, learnt a year at a time (1900 to 2199) and kept: Qt answers an offset
// slowly, and for years past its table (after 2037) very slowly, while a long plan asks for thousands
// of dates. Instants are whole seconds since 1970; a "wall" time is the local clock read as if UTC.
class ZoneOffsets
{
public:
    // The one of the date library's zone, per thread; relearnt when the library's zone changes.
    static ZoneOffsets &current();
    // Called by the date library when its zone is set.
    static void zoneChanged();
    // The offsets of another zone, learnt as they are asked for.
    ZoneOffsets() = default;
    explicit ZoneOffsets(const QTimeZone &zone) { reset(zone, -1); }

    // Where a wall time the clock skips is placed: as far on as the clock jumped (02:30 is 03:30 after
    // a jump from 02:00 to 03:00), or at the jump itself, the first moment the clock shows a later time.
    enum class Skipped { MovedOn, AtJump };

    // The offset in force at the instant, exact to the second; nothing outside the years kept.
    std::optional<int> offsetAt(qint64 utc);
    // Whether the offset changes at an instant after `from` up to `to`; nothing where that reaches
    // outside the years kept.
    std::optional<bool> changesWithin(qint64 from, qint64 to);
    // The instant of a wall time. A time shown twice is its first showing, or the one under
    // `keptOffset` when that is one of them; a skipped time moves on by the jump (back by it when
    // `keptOffset` is the offset after the jump), or sits at the jump. Nothing outside the years kept.
    std::optional<qint64> instantOfWall(qint64 wall, Skipped skipped = Skipped::MovedOn,
                                        std::optional<int> keptOffset = std::nullopt);

    // The date library's local date and whole second of the day of an instant, as DateLib::toLocal
    // shows them (to the millisecond); a local date's first moment (its midnight, or where the clock
    // jumped over midnight, the jump), and a wall-clock second of a local date as an instant (a time
    // shown twice is its first showing, a skipped one the jump). From the table where it answers.
    static QDate localDate(Date date);
    static int localSecondOfDay(Date date);
    // The instant, to the millisecond, as the date library's zone reads it, given as the same reading
    // on a clock without a zone (its fields, not its instant, are the zone's), for formatting many
    // dates without a reading through the zone each; nothing outside the years kept.
    static std::optional<QDateTime> localClock(Date date);
    static Date localMidnight(const QDate &day);
    static Date localInstant(const QDate &day, int secondOfDay);

    static constexpr int kFirstYear = 1900;
    static constexpr int kLastYear = 2199;
    // Whether the instant's local date lies within those years, where the working-time engine places
    // dates. Far from either end it is a comparison; only near one is the local date looked up.
    static bool placesDate(Date date);

private:
    struct Year
    {
        bool known = false;
        int offsetAtStart = 0;
        std::vector<std::pair<qint64, int>> changes; // instant of the change, offset after it
    };

    void reset(const QTimeZone &zone, int generation);
    Year *year(int number);
    int probe(qint64 utc) const;

    QTimeZone m_zone;
    int m_generation = -1;
    std::vector<Year> m_years;
};
