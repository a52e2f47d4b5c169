#include "MSPCalendarElements.h"
#include "MSPDateTime.h"
#include "worktime/VLCalendar.h"

#include <climits>

namespace {

// The working times of a day. A time that cannot be read drops its own entry only. An end of "00:00:00"
// (or "24:00:00") is the end of the day, which an interval holds as an end of 00:00.
TimeIntervaleList readWorkingTimes(const std::shared_ptr<MSPWorkingTimes> &workingTimes)
{
    TimeIntervaleList intervals;
    if (!workingTimes)
        return intervals;
    for (const std::shared_ptr<MSPWorkingTime> &workingTime : workingTimes->pWorkingTime) {
        if (!workingTime || !workingTime->pFromTime || !workingTime->pToTime)
            continue;
        const std::optional<DateComponents> from = MSPDateTime::timeComponents(*workingTime->pFromTime);
        const std::optional<DateComponents> to = MSPDateTime::timeComponents(*workingTime->pToTime);
        if (!from || !to || from->hour == 24)
            continue;
        // Seconds of the file's times are not kept: intervals hold hours and minutes.
        DateComponents beginning;
        beginning.hour = from->hour;
        beginning.minute = from->minute;
        DateComponents end;
        end.hour = to->hour == 24 ? 0 : to->hour;
        end.minute = to->minute;
        TimeIntervale interval;
        interval.setBeginning(beginning);
        interval.setEnd(end);
        intervals.append(interval);
    }
    return intervals;
}

// The days a time period covers: from the start's day, one calendar day at a time (same wall-clock
// time, so a day with a clock change is visited once), while strictly before the end. A lone date gives
// its own day. None when a date is there but cannot be read.
std::optional<QList<CalendarDay>> daysOfPeriod(const std::shared_ptr<MSPTimePeriod> &period)
{
    QList<CalendarDay> days;
    if (!period)
        return days;
    auto readDate = [](const std::optional<QString> &text, bool &ok) -> OptionalDate {
        if (!text || text->isEmpty())
            return std::nullopt;
        const OptionalDate date = MSPDateTime::date(*text);
        ok = ok && date.has_value();
        return date;
    };
    bool ok = true;
    const OptionalDate start = readDate(period->pFromDate, ok);
    const OptionalDate end = readDate(period->pToDate, ok);
    if (!ok)
        return std::nullopt;
    if (start && end) {
        // Two centuries bound the walk, as they bound the calendar's own walks.
        constexpr int kMaxDays = 200 * 366;
        for (Date day = *start; day < *end && days.size() < kMaxDays; day = DateLib::addingDays(1, day))
            days.append(CalendarDay::fromDate(day));
    } else if (start) {
        days.append(CalendarDay::fromDate(*start));
    } else if (end) {
        days.append(CalendarDay::fromDate(*end));
    }
    return days;
}

struct DatedEntries
{
    VLCalendar::ExceptionMap exceptions;
    QList<CalendarDay> restDays;
};

// A working exception gives its days its working times; any other gives rest days. An exception whose
// dates cannot be read, or a working one without working times, gives nothing.
void readException(const std::optional<qint64> &dayWorking, const std::shared_ptr<MSPWorkingTimes> &workingTimes,
                   const std::shared_ptr<MSPTimePeriod> &period, DatedEntries &entries)
{
    if (dayWorking == 1) {
        const TimeIntervaleList intervals = readWorkingTimes(workingTimes);
        if (intervals.isEmpty())
            return;
        const std::optional<QList<CalendarDay>> days = daysOfPeriod(period);
        if (!days)
            return;
        for (const CalendarDay &day : *days)
            entries.exceptions.insert(day, intervals);
        return;
    }
    const std::optional<QList<CalendarDay>> days = daysOfPeriod(period);
    if (days)
        entries.restDays.append(*days);
}

} // namespace

std::unique_ptr<VLCalendar> MSPCalendar::makeCalendar(VLCalendarHost *document, QString *error) const
{
    if (!pWeekDays || pWeekDays->pWeekDay.isEmpty()) {
        if (error)
            *error = QStringLiteral("The calendar has no week days.");
        return nullptr;
    }

    std::unique_ptr<VLCalendar> calendar = VLCalendar::initWithDefaults(document);
    calendar->setIsBaseCalendar(true);

    VLCalendar::WeeklyPlan plan;
    DatedEntries entries;
    for (const std::shared_ptr<MSPWeekDay> &weekDay : pWeekDays->pWeekDay) {
        if (!weekDay)
            continue;
        // Older writers keep exceptions as week days of type 0 with a time period.
        if (weekDay->pDayType == 0 && weekDay->pTimePeriod) {
            readException(weekDay->pDayWorking, weekDay->pWorkingTimes, weekDay->pTimePeriod, entries);
            continue;
        }
        if (weekDay->pDayWorking != 1)
            continue;
        const TimeIntervaleList intervals = readWorkingTimes(weekDay->pWorkingTimes);
        if (intervals.isEmpty() || !weekDay->pDayType || *weekDay->pDayType < INT_MIN
            || *weekDay->pDayType > INT_MAX)
            continue;
        plan.insert(int(*weekDay->pDayType), intervals);
    }
    calendar->setWorkingPlanCalendar(plan);
    calendar->weekIntervals().setIntervals();

    if (pExceptions) {
        for (const std::shared_ptr<MSPException> &exception : pExceptions->pException) {
            if (exception)
                readException(exception->pDayWorking, exception->pWorkingTimes, exception->pTimePeriod, entries);
        }
    }
    calendar->setWorkDayExceptions(entries.exceptions);
    calendar->setRestDays(entries.restDays);
    return calendar;
}
