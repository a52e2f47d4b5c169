/*
 * Turns instants into calendar fields and back in one process-wide zone and locale, set through
 * setup(). Most conversions first ask ZoneOffsets for an offset and do plain arithmetic on wall
 * seconds, that is, the local clock counted as if it were UTC. Where no offset is given, QDateTime
 * with the same zone does the work, so both paths must agree. Fractions of a second are split off
 * before the whole seconds are converted and added back afterwards.
 */
#include "DateLib.h"

#include "ZoneOffsets.h"

#include <QCalendar>

#include <cmath>
#include <limits>
#include <optional>

namespace {

struct State
{
    QTimeZone timeZone = QTimeZone::systemTimeZone();
    QLocale locale;
};

State &state()
{
    static State s;
    return s;
}

constexpr qint64 kDaySeconds = 86400;
constexpr qint64 kJulianDayOf1970 = 2440588;

qint64 floorDiv(qint64 a, qint64 b)
{
    // Rounds down where C++ division rounds towards zero: -1 / 86400 is 0, but the second before
    // 1970 belongs to day -1.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// The local clock of a whole-second instant read as if UTC, from the kept table of offsets; nothing
// where the table does not reach, and Qt answers.
std::optional<qint64> wallOf(qint64 utc)
{
    // Instants far outside the years kept (and the distant dates of "never") go to Qt.
    constexpr qint64 kFar = qint64(300) * 366 * kDaySeconds;
    if (utc < -kFar || utc > kFar)
        return std::nullopt;
    const std::optional<int> offset = ZoneOffsets::current().offsetAt(utc);
    if (!offset)
        return std::nullopt;
    return utc + *offset;
}

// The whole second toLocal() shows for an instant: it rounds to the millisecond.
qint64 shownSecond(Date date)
{
    // Such values would not survive the conversion to an integer. The maximum answered lies beyond
    // the limit in wallOf(), which then leaves the date to Qt.
    if (!std::isfinite(date.secsSinceEpoch()) || std::abs(date.secsSinceEpoch()) > 1e15)
        return std::numeric_limits<qint64>::max();
    const qint64 ms = qint64(std::floor(date.secsSinceEpoch() * 1000.0 + 0.5));
    return floorDiv(ms, 1000);
}

QDate dateOfWall(qint64 wall)
{
    return QDate::fromJulianDay(floorDiv(wall, kDaySeconds) + kJulianDayOf1970);
}

qint64 wallOfMidnight(const QDate &day)
{
    // Inverse of dateOfWall() for midnights; 1970-01-02 gives 86400.
    return (day.toJulianDay() - kJulianDayOf1970) * kDaySeconds;
}

int qtToWeekday(int qtDayOfWeek) // Qt: 1 Monday .. 7 Sunday
{
    // Moves to 1 Sunday .. 7 Saturday: Qt's 7 becomes 1, and its Monday, 1, becomes 2.
    return qtDayOfWeek % 7 + 1;
}

int field(int value, int fallback)
{
    return DateComponents::isSet(value) ? value : fallback;
}

} // namespace

void DateLib::setupCurrent()
{
    setup(QTimeZone::systemTimeZone(), QLocale::system());
}

void DateLib::setup(const QTimeZone &timeZone, const QLocale &locale)
{
    state().timeZone = timeZone.isValid() ? timeZone : QTimeZone::utc();
    state().locale = locale;
    // The wall-clock arithmetic here takes its offsets from ZoneOffsets, so it has to hear of each
    // change of zone, or the two paths would disagree.
    ZoneOffsets::zoneChanged();
}

QTimeZone DateLib::timeZone()
{
    return state().timeZone;
}

QLocale DateLib::locale()
{
    return state().locale;
}

QDateTime DateLib::toLocal(Date date)
{
    const double ms = std::floor(date.secsSinceEpoch() * 1000.0 + 0.5);
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms), state().timeZone);
}

Date DateLib::fromLocal(const QDateTime &local)
{
    return Date::fromQDateTime(local);
}

DateComponents DateLib::wallClockComponents(qint64 wallSeconds)
{
    const QDate day = dateOfWall(wallSeconds);
    // What remains after whole days, from 0 to 86399 before 1970 too. 90061 is day 1 and 3661
    // seconds: 2 January 1970, 01:01:01.
    const qint64 second = wallSeconds - floorDiv(wallSeconds, kDaySeconds) * kDaySeconds;
    DateComponents c;
    c.year = day.year();
    c.month = day.month();
    c.day = day.day();
    c.hour = int(second / 3600);
    c.minute = int(second / 60 % 60);
    c.second = int(second % 60);
    c.weekday = qtToWeekday(day.dayOfWeek());
    return c;
}

DateComponents DateLib::components(Date date)
{
    const double whole = std::floor(date.secsSinceEpoch());
    // The bound is tested before the cast, as a larger number might not fit the integer; NaN fails
    // the test as well and goes to Qt.
    if (const std::optional<qint64> wall = std::abs(whole) < 1e15 ? wallOf(qint64(whole)) : std::nullopt) {
        DateComponents c = wallClockComponents(*wall);
        c.nanosecond = static_cast<int>(std::lround((date.secsSinceEpoch() - whole) * 1e9));
        return c;
    }
    const QDateTime local = toLocal(Date::fromSecsSinceEpoch(whole));
    DateComponents c;
    c.year = local.date().year();
    c.month = local.date().month();
    c.day = local.date().day();
    c.hour = local.time().hour();
    c.minute = local.time().minute();
    c.second = local.time().second();
    c.nanosecond = static_cast<int>(std::lround((date.secsSinceEpoch() - whole) * 1e9));
    c.weekday = qtToWeekday(local.date().dayOfWeek());
    return c;
}

Date DateLib::dateFromComponents(const DateComponents &c)
{
    // Normalise month overflow first, then let day and time overflow carry through plain arithmetic.
    int year = field(c.year, 2001);
    int month = field(c.month, 1);
    year += (month - 1) >= 0 ? (month - 1) / 12 : -((12 - month) / 12);
    // Brings the month into 1 to 12, matching the year carry above: month 14 is February of the
    // next year, month 0 December of the year before.
    month = ((month - 1) % 12 + 12) % 12 + 1;

    QDate dayDate(year, month, 1);
    // Counting on from the first lets any day number through: 31 February 2023 becomes 3 March,
    // and day 0 the last day of the month before.
    dayDate = dayDate.addDays(field(c.day, 1) - 1);

    const qint64 seconds = qint64(field(c.hour, 0)) * 3600 + qint64(field(c.minute, 0)) * 60 + field(c.second, 0);
    // Rounds down so that the second of the day is not negative: -1 second gives day -1 and 86399,
    // and 25 hours give one day and 3600.
    qint64 extraDays = seconds >= 0 ? seconds / 86400 : -((86399 - seconds) / 86400);
    const qint64 secondOfDay = seconds - extraDays * 86400;
    dayDate = dayDate.addDays(extraDays);

    if (dayDate.isValid()) {
        if (const std::optional<qint64> instant = ZoneOffsets::current().instantOfWall(wallOfMidnight(dayDate) + secondOfDay)) {
            Date result = Date::fromSecsSinceEpoch(double(*instant));
            if (DateComponents::isSet(c.nanosecond))
                result = result.addingTimeInterval(c.nanosecond / 1e9);
            return result;
        }
    }
    const QTime time(int(secondOfDay / 3600), int(secondOfDay / 60 % 60), int(secondOfDay % 60));
    QDateTime local(dayDate, time, state().timeZone);
    // A wall-clock time that happens twice (clocks going back) means its first occurrence.
    const qint64 offsetNow = local.offsetFromUtc();
    // Looks back three hours for a larger offset, the sign that the clocks have just gone back.
    const qint64 offsetBefore = local.addSecs(-3 * 3600).offsetFromUtc();
    if (offsetBefore > offsetNow) {
        const QDateTime earlier = local.addSecs(-(offsetBefore - offsetNow));
        // The earlier instant counts only if it shows the same clock time. With clocks going back
        // from 03:00 to 02:00, 02:30 has such a twin an hour earlier; 03:30 does not, as an hour
        // earlier shows 02:30.
        if (earlier.date() == dayDate && earlier.time() == time)
            local = earlier;
    }
    Date result = fromLocal(local);
    if (DateComponents::isSet(c.nanosecond))
        result = result.addingTimeInterval(c.nanosecond / 1e9);
    return result;
}

namespace {

QDate localDate(Date date)
{
    return ZoneOffsets::localDate(date);
}

int localSecondOfDay(Date date)
{
    return ZoneOffsets::localSecondOfDay(date);
}

} // namespace

int DateLib::weekday(Date date)
{
    return qtToWeekday(localDate(date).dayOfWeek());
}

int DateLib::year(Date date) { return localDate(date).year(); }
int DateLib::month(Date date) { return localDate(date).month(); }
int DateLib::day(Date date) { return localDate(date).day(); }
int DateLib::hour(Date date) { return localSecondOfDay(date) / 3600; }
int DateLib::minute(Date date) { return localSecondOfDay(date) / 60 % 60; }
int DateLib::second(Date date) { return localSecondOfDay(date) % 60; }

Date DateLib::startOfDay(Date date)
{
    return ZoneOffsets::localMidnight(localDate(date));
}

Date DateLib::startOfNextDay(Date date)
{
    // Steps the calendar date rather than adding 86400 seconds, since a day on which the clocks
    // change is shorter or longer.
    return ZoneOffsets::localMidnight(localDate(date).addDays(1));
}

double DateLib::secondsIntoDay(Date date)
{
    // Measured from the floor, so the fraction is from 0 up to 1 for dates before 1970 too.
    const double fraction = date.secsSinceEpoch() - std::floor(date.secsSinceEpoch());
    return localSecondOfDay(date) + fraction;
}

Date DateLib::atTimeOfDay(Date day, int hour, int minute, int second)
{
    // Fields may overflow, as dateFromComponents() carries them: hour 24 is midnight of the next
    // day. Any fraction of a second in day is dropped.
    DateComponents c = components(day);
    c.hour = hour;
    c.minute = minute;
    c.second = second;
    c.nanosecond = DateComponents::kUndefined;
    c.weekday = DateComponents::kUndefined;
    return dateFromComponents(c);
}

Date DateLib::adding(CalendarUnit unit, int value, Date date)
{
    // Seconds, minutes and hours are elapsed time, so the clock may show a different step across a
    // change of offset. Days and longer units move the calendar date instead.
    switch (unit) {
    case CalendarUnit::Second:
        return date.addingTimeInterval(value);
    case CalendarUnit::Minute:
        return date.addingTimeInterval(value * 60.0);
    case CalendarUnit::Hour:
        return date.addingTimeInterval(value * 3600.0);
    case CalendarUnit::Day:
    case CalendarUnit::WeekOfYear:
    case CalendarUnit::Month:
    case CalendarUnit::Year: {
        // Set aside because toLocal() rounds to milliseconds: a fraction of 0.9996 would otherwise
        // push the time into the next second.
        const double fraction = date.secsSinceEpoch() - std::floor(date.secsSinceEpoch());
        // Whole days and weeks keep the wall-clock time, placed through the kept offsets.
        if (unit == CalendarUnit::Day || unit == CalendarUnit::WeekOfYear) {
            const qint64 days = unit == CalendarUnit::Day ? qint64(value) : qint64(value) * 7;
            const qint64 utc = shownSecond(Date::fromSecsSinceEpoch(std::floor(date.secsSinceEpoch())));
            if (const std::optional<qint64> wall = wallOf(utc)) {
                // A time shown twice keeps the offset it had; a skipped one moves by the jump.
                const int offset = int(*wall - utc);
                if (const std::optional<qint64> instant = ZoneOffsets::current().instantOfWall(
                        *wall + days * kDaySeconds, ZoneOffsets::Skipped::MovedOn, offset))
                    return Date::fromSecsSinceEpoch(double(*instant)).addingTimeInterval(fraction);
            }
        }
        QDateTime local = toLocal(Date::fromSecsSinceEpoch(std::floor(date.secsSinceEpoch())));
        // Qt shortens the day where the target month lacks it: 31 January plus one month is the
        // last day of February.
        if (unit == CalendarUnit::Day)
            local = local.addDays(value);
        else if (unit == CalendarUnit::WeekOfYear)
            local = local.addDays(qint64(value) * 7);
        else if (unit == CalendarUnit::Month)
            local = local.addMonths(value);
        else
            local = local.addYears(value);
        return fromLocal(local).addingTimeInterval(fraction);
    }
    }
    return date;
}

bool DateLib::isSameDay(Date a, Date b)
{
    return localDate(a) == localDate(b);
}

int DateLib::daysBetween(Date a, Date b)
{
    // Counts changes of local date, not spans of 24 hours: 23:59 to 00:01 the next day is 1, and
    // the result is negative when b is earlier.
    return int(localDate(a).daysTo(localDate(b)));
}

int DateLib::compare(Date a, Date b, CalendarUnit granularity)
{
    const DateComponents ca = components(a);
    const DateComponents cb = components(b);
    auto cmp = [](int x, int y) { return x < y ? -1 : (x > y ? 1 : 0); };
    // Ordered from the largest unit down, so the first pair that differs decides; depth cuts the
    // list at the granularity. Fractions of a second are not compared.
    const int fields[][2] = {{ca.year, cb.year}, {ca.month, cb.month}, {ca.day, cb.day},
                             {ca.hour, cb.hour}, {ca.minute, cb.minute}, {ca.second, cb.second}};
    int depth = 6;
    switch (granularity) {
    case CalendarUnit::Year: depth = 1; break;
    case CalendarUnit::Month: depth = 2; break;
    case CalendarUnit::Day: depth = 3; break;
    case CalendarUnit::Hour: depth = 4; break;
    case CalendarUnit::Minute: depth = 5; break;
    case CalendarUnit::Second: depth = 6; break;
    case CalendarUnit::WeekOfYear: {
        // Weeks are ISO weeks, whose year may differ from the calendar year: 30 December 2024 is
        // in week 1 of 2025 and so equals 2 January 2025 here. Hence the week's own year is
        // compared first.
        const QDate da = toLocal(a).date(), db = toLocal(b).date();
        int ya = 0, yb = 0;
        const int wa = da.weekNumber(&ya), wb = db.weekNumber(&yb);
        return ya != yb ? cmp(ya, yb) : cmp(wa, wb);
    }
    }
    for (int i = 0; i < depth; ++i) {
        if (const int r = cmp(fields[i][0], fields[i][1]))
            return r;
    }
    return 0;
}

QString DateLib::format(Date date, const QString &pattern)
{
    // The locale supplies names of months and days, and the time is the one toLocal() shows,
    // rounded to the millisecond.
    return locale().toString(toLocal(date), pattern);
}
