#include "MSPCalendarElements.h"
#include "MSPDateTime.h"
#include "platform/DateLib.h"
#include "platform/Localized.h"
#include "worktime/VLCalendar.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <functional>

namespace {

// The working times of a day. A time that cannot be read drops its own entry only, and `leftOut` (when
// given) gets the entry's times as the file writes them, "?" for one it lacks. An end of "00:00:00"
// (or "24:00:00") is the end of the day, which an interval holds as an end of 00:00.
TimeIntervalList readWorkingTimes(const std::shared_ptr<MSPWorkingTimes> &workingTimes, QStringList *leftOut = nullptr)
{
    TimeIntervalList intervals;
    if (!workingTimes)
        return intervals;
    for (const std::shared_ptr<MSPWorkingTime> &workingTime : workingTimes->pWorkingTime) {
        if (!workingTime)
            continue;
        const std::optional<DateComponents> from =
            workingTime->pFromTime ? MSPDateTime::timeComponents(*workingTime->pFromTime) : std::nullopt;
        const std::optional<DateComponents> to =
            workingTime->pToTime ? MSPDateTime::timeComponents(*workingTime->pToTime) : std::nullopt;
        if (!from || !to || from->hour == 24) {
            if (leftOut) {
                const QString unwritten = QStringLiteral("?");
                leftOut->append(QStringLiteral("%1\u2013%2")
                                    .arg(workingTime->pFromTime.value_or(unwritten).trimmed(),
                                         workingTime->pToTime.value_or(unwritten).trimmed()));
            }
            continue;
        }
        // Seconds of the file's times are not kept: intervals hold hours and minutes.
        DateComponents beginning;
        beginning.hour = from->hour;
        beginning.minute = from->minute;
        DateComponents end;
        end.hour = to->hour == 24 ? 0 : to->hour;
        end.minute = to->minute;
        TimeInterval interval;
        interval.setBeginning(beginning);
        interval.setEnd(end);
        intervals.append(interval);
    }
    return intervals;
}

// A date of a time period: none when it is not written; `ok` turns false when it is written but
// cannot be read.
OptionalDate periodDate(const std::optional<QString> &text, bool &ok)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    // A period names calendar days: a zone written after the time is the writer's clock, and the
    // days are those written, wherever the file is read.
    static const QRegularExpression zone(QStringLiteral("T[^Z+-]*(Z|[+-]\\d\\d:?\\d\\d)\\s*$"));
    QString written = text->trimmed();
    if (const QRegularExpressionMatch found = zone.match(written); found.hasMatch())
        written.chop(found.capturedLength(1));
    const OptionalDate date = MSPDateTime::date(written);
    ok = ok && date.has_value();
    return date;
}

// The days a time period covers: from the start's day, one calendar day at a time (same wall-clock
// time, so a day with a clock change is visited once), while strictly before the end. A lone date gives
// its own day. None when a date is there but cannot be read. Every day counts against `budget`, and
// days beyond it are left out; `cut` says so.
std::optional<QList<CalendarDay>> daysOfPeriod(const std::shared_ptr<MSPTimePeriod> &period, qint64 &budget,
                                               bool *cut = nullptr)
{
    QList<CalendarDay> days;
    if (!period)
        return days;
    bool ok = true;
    const OptionalDate start = periodDate(period->pFromDate, ok);
    const OptionalDate end = periodDate(period->pToDate, ok);
    if (!ok)
        return std::nullopt;
    if (start && end) {
        // Two centuries bound the walk, as they bound the calendar's own walks. The days are counted
        // on the calendar rather than stepped through the time zone one by one, which took seconds
        // for a long period.
        const qint64 maxDays = std::min<qint64>(200 * 366, budget);
        if (!(*start < *end))
            return days;
        const QDate first = DateLib::toLocal(*start).date();
        const qint64 span = first.daysTo(DateLib::toLocal(*end).date());
        qint64 count = std::min(span, maxDays);
        // The end's own day counts when the start's time of day on it still comes before the end.
        if (count < maxDays && DateLib::addingDays(int(count), *start) < *end)
            ++count;
        if (cut && (span > maxDays || (span == maxDays && DateLib::addingDays(int(span), *start) < *end)))
            *cut = true;
        budget -= count;
        days.reserve(count);
        for (qint64 i = 0; i < count; ++i)
            days.append(CalendarDay::fromQDate(first.addDays(i)));
    } else if ((start || end) && budget > 0) {
        days.append(CalendarDay::fromDate(start ? *start : *end));
        --budget;
    } else if ((start || end) && cut) {
        *cut = true;
    }
    return days;
}

struct DatedEntries
{
    // However many exceptions a file lists, a calendar takes in at most this many days of their
    // periods (ten periods of two centuries), so that a small file cannot ask for minutes of work
    // or gigabytes.
    qint64 dayBudget = 10 * 200 * 366;
    // Each day once: its working times, or an empty list for a day off. Writers list a day both as an
    // old-style week day and under the exceptions; the entry read later takes the day.
    VLCalendar::ExceptionMap days;

    VLCalendar::ExceptionMap exceptions() const
    {
        VLCalendar::ExceptionMap result;
        for (auto it = days.cbegin(); it != days.cend(); ++it) {
            if (!it.value().isEmpty())
                result.insert(it.key(), it.value());
        }
        return result;
    }
    QList<CalendarDay> restDays() const
    {
        QList<CalendarDay> result;
        for (auto it = days.cbegin(); it != days.cend(); ++it) {
            if (it.value().isEmpty())
                result.append(it.key());
        }
        return result;
    }
};

// Weekday of a date, 1 Sunday .. 7 Saturday.
int weekdayOf(const QDate &date)
{
    return date.dayOfWeek() % 7 + 1;
}

// Whether the day is the month item (0 any day, 1 weekday, 2 weekend day, 3..9 Sunday..Saturday) at the
// position (0 first .. 3 fourth, 4 last) within its month.
bool isMonthPosition(const QDate &date, qint64 item, qint64 position)
{
    auto matches = [item](const QDate &day) {
        const int weekday = weekdayOf(day);
        if (item == 0)
            return true;
        if (item == 1)
            return weekday >= 2 && weekday <= 6;
        if (item == 2)
            return weekday == 1 || weekday == 7;
        return weekday == item - 2;
    };
    if (!matches(date))
        return false;
    // Only the days on the near side are looked at, and only as far as the answer needs: this runs
    // for every day of periods that may span centuries.
    if (position == 4) {
        for (int day = date.day() + 1; day <= date.daysInMonth(); ++day) {
            if (matches(QDate(date.year(), date.month(), day)))
                return false;
        }
        return true;
    }
    if (position < 0)
        return false;
    qint64 before = 0;
    for (int day = 1; day < date.day() && before <= position; ++day) {
        if (matches(QDate(date.year(), date.month(), day)))
            ++before;
    }
    return before == position;
}

// The days of an exception's period on which its recurrence pattern falls. Writers give a recurring
// exception (every 25 December, every second Friday) as the period from its first to its last
// occurrence plus the pattern; a pattern that lacks what it needs covers every day of the period.
QList<CalendarDay> recurringDays(const MSPException &exception, const QList<CalendarDay> &days)
{
    if (days.isEmpty())
        return days;
    const qint64 type = exception.pType.value_or(1);
    const qint64 period = std::max<qint64>(1, exception.pPeriod.value_or(1));
    const QDate first = days.first().toQDate();
    const bool hasMonth = exception.pMonth && *exception.pMonth >= 0 && *exception.pMonth <= 11;
    const bool hasPosition = exception.pMonthItem && exception.pMonthPosition;
    auto monthsSinceFirst = [first](const QDate &date) {
        return qint64(date.year() - first.year()) * 12 + date.month() - first.month();
    };

    std::function<bool(const QDate &, qint64)> falls;
    switch (type) {
    case 2: // yearly on a day of a month
        if (hasMonth && exception.pMonthDay)
            falls = [&](const QDate &date, qint64) {
                return date.month() == *exception.pMonth + 1 && date.day() == *exception.pMonthDay
                       && (date.year() - first.year()) % period == 0;
            };
        break;
    case 3: // yearly on a position in a month
        if (hasMonth && hasPosition)
            falls = [&](const QDate &date, qint64) {
                return date.month() == *exception.pMonth + 1
                       && isMonthPosition(date, *exception.pMonthItem, *exception.pMonthPosition)
                       && (date.year() - first.year()) % period == 0;
            };
        break;
    case 4: // monthly on a day of the month
        if (exception.pMonthDay)
            falls = [&](const QDate &date, qint64) {
                return date.day() == *exception.pMonthDay && monthsSinceFirst(date) % period == 0;
            };
        break;
    case 5: // monthly on a position
        if (hasPosition)
            falls = [&](const QDate &date, qint64) {
                return isMonthPosition(date, *exception.pMonthItem, *exception.pMonthPosition)
                       && monthsSinceFirst(date) % period == 0;
            };
        break;
    case 6: { // weekly on some weekdays (bit 1 Sunday .. bit 64 Saturday)
        const qint64 mask = exception.pDaysOfWeek.value_or(qint64(1) << (weekdayOf(first) - 1));
        const int firstWeekOffset = weekdayOf(first) - 1; // weeks begin on Sunday
        falls = [mask, period, firstWeekOffset](const QDate &date, qint64 index) {
            const qint64 week = (index + firstWeekOffset) / 7;
            return (mask & (qint64(1) << (weekdayOf(date) - 1))) != 0 && week % period == 0;
        };
        break;
    }
    case 8: // every working weekday
        falls = [](const QDate &date, qint64) { return weekdayOf(date) >= 2 && weekdayOf(date) <= 6; };
        break;
    default: // daily, by day count, no type
        falls = [period](const QDate &, qint64 index) { return index % period == 0; };
        break;
    }
    if (!falls)
        return days;

    QList<CalendarDay> result;
    for (const CalendarDay &day : days) {
        const QDate date = day.toQDate();
        if (falls(date, first.daysTo(date)))
            result.append(day);
    }
    return result;
}

// A working exception gives its days its working times; any other gives rest days. An exception whose
// dates cannot be read, or a working one without working times, gives nothing.
void readDatedEntry(const std::optional<qint64> &dayWorking, const std::shared_ptr<MSPWorkingTimes> &workingTimes,
                    const std::optional<QList<CalendarDay>> &days, DatedEntries &entries, QStringList *leftOut)
{
    if (!days)
        return;
    if (dayWorking == 1) {
        const TimeIntervalList intervals = readWorkingTimes(workingTimes, leftOut);
        if (intervals.isEmpty())
            return;
        for (const CalendarDay &day : *days)
            entries.days.insert(day, intervals);
        return;
    }
    for (const CalendarDay &day : *days)
        entries.days.insert(day, TimeIntervalList());
}

// The day a week day of the file stands for, as the calendar sheets name it.
QString weekDayName(const std::optional<qint64> &dayType)
{
    if (dayType && *dayType >= 1 && *dayType <= 7)
        return DateLib::locale().dayName(int((*dayType + 5) % 7 + 1), QLocale::LongFormat);
    return TQLocalized::string(QStringLiteral("day type %1")).arg(dayType ? QString::number(*dayType) : QStringLiteral("?"));
}

// An exception by its name, else by the first day it names.
QString exceptionName(const std::optional<QString> &name, const std::shared_ptr<MSPTimePeriod> &period)
{
    if (name && !name->trimmed().isEmpty())
        return TQLocalized::string(QStringLiteral("exception %1")).arg(name->trimmed());
    if (period && period->pFromDate && !period->pFromDate->trimmed().isEmpty())
        return TQLocalized::string(QStringLiteral("exception from %1")).arg(period->pFromDate->trimmed().left(10));
    return TQLocalized::string(QStringLiteral("exception"));
}

// Names each working time left out on `day` for the import's notice (calendar, day and times as
// written), and empties `times` for the next day.
void nameLeftOut(const QString &calendar, const QString &day, QStringList &times, QStringList *names)
{
    if (names) {
        for (const QString &time : std::as_const(times))
            names->append(QStringLiteral("%1, %2: %3").arg(calendar, day, time));
    }
    times.clear();
}

// Reads the days of an exception, or of an old-style dated week day, into `entries`. One whose dates
// cannot be read is left out whole and named (calendar, exception, the dates as written): a holiday
// dropped without a word would have the plan schedule work on it.
void readException(const QString &calendar, const QString &name, const std::shared_ptr<MSPTimePeriod> &period,
                   const std::optional<qint64> &dayWorking, const std::shared_ptr<MSPWorkingTimes> &workingTimes,
                   const MSPException *recurrence, DatedEntries &entries, QStringList &leftOut,
                   MSPCalendar::ReadNotes *notes)
{
    bool cut = false;
    std::optional<QList<CalendarDay>> days = daysOfPeriod(period, entries.dayBudget, &cut);
    if (cut && notes)
        ++notes->cutExceptions;
    if (!days) {
        if (notes) {
            QStringList unreadable;
            for (const std::optional<QString> &date : {period->pFromDate, period->pToDate}) {
                bool ok = true;
                periodDate(date, ok);
                if (!ok)
                    unreadable.append(date->trimmed());
            }
            notes->leftOutExceptions.append(
                QStringLiteral("%1, %2: %3").arg(calendar, name, unreadable.join(QStringLiteral(", "))));
        }
        return;
    }
    if (recurrence)
        days = recurringDays(*recurrence, *days);
    readDatedEntry(dayWorking, workingTimes, days, entries, &leftOut);
    nameLeftOut(calendar, name, leftOut, notes ? &notes->leftOutTimes : nullptr);
}

} // namespace

std::unique_ptr<VLCalendar> MSPCalendar::makeCalendar(VLCalendarHost *document, QString *error, ReadNotes *notes) const
{
    if (!pWeekDays || pWeekDays->pWeekDay.isEmpty()) {
        if (error)
            *error = QStringLiteral("The calendar has no week days.");
        return nullptr;
    }

    std::unique_ptr<VLCalendar> calendar = VLCalendar::initWithDefaults(document);
    calendar->setIsBaseCalendar(true);

    const QString calendarName = pName.value_or(QString());
    QStringList leftOut;
    VLCalendar::WeeklyPlan plan;
    DatedEntries entries;
    for (const std::shared_ptr<MSPWeekDay> &weekDay : pWeekDays->pWeekDay) {
        if (!weekDay)
            continue;
        // Older writers keep exceptions as week days of type 0 with a time period.
        if (weekDay->pDayType == 0 && weekDay->pTimePeriod) {
            readException(calendarName, exceptionName(std::nullopt, weekDay->pTimePeriod), weekDay->pTimePeriod,
                          weekDay->pDayWorking, weekDay->pWorkingTimes, nullptr, entries, leftOut, notes);
            continue;
        }
        if (weekDay->pDayWorking != 1)
            continue;
        const TimeIntervalList intervals = readWorkingTimes(weekDay->pWorkingTimes, &leftOut);
        nameLeftOut(calendarName, weekDayName(weekDay->pDayType), leftOut, notes ? &notes->leftOutTimes : nullptr);
        if (intervals.isEmpty() || !weekDay->pDayType || *weekDay->pDayType < INT_MIN
            || *weekDay->pDayType > INT_MAX)
            continue;
        plan.insert(int(*weekDay->pDayType), intervals);
    }
    calendar->setWorkingPlanCalendar(plan);
    calendar->weekIntervals().setIntervals();

    if (pExceptions) {
        for (const std::shared_ptr<MSPException> &exception : pExceptions->pException) {
            if (!exception)
                continue;
            readException(calendarName, exceptionName(exception->pName, exception->pTimePeriod),
                          exception->pTimePeriod, exception->pDayWorking, exception->pWorkingTimes, exception.get(),
                          entries, leftOut, notes);
        }
    }
    calendar->setWorkDayExceptions(entries.exceptions());
    calendar->setRestDays(entries.restDays());
    return calendar;
}
