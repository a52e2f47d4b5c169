/*
 * Writes a work calendar as the element tree of a Microsoft Project calendar. exportCalendar
 * assembles the result: exportWeekDays gives the regular week, and exportExceptionsAndWorkWeeks
 * gives the dated days. Dated days are sorted, grouped into runs of consecutive days and then
 * turned into one exception per run, so the grouping depends on ascending input.
 * exportWeekOverBaseDays stands apart and serves a calendar that keeps its own week over a base.
 * The elements built here carry their child order in nodesOrder where the order of the output
 * matters.
 */
#include "MSPCalendarElements.h"
#include "MSPDateTime.h"
#include "worktime/VLCalendar.h"

#include <algorithm>

namespace {

Date startOfDay(const CalendarDay &day)
{
    return DateLib::startOfDay(day.startDate());
}

// One second before the next day starts: 23:59:59 on an ordinary day.
Date endOfDay(const CalendarDay &day)
{
    // Goes back from the next day's start instead of adding 86399 seconds, so a day made shorter
    // or longer by a clock change still ends at its last second.
    return DateLib::addingDays(1, startOfDay(day)).addingTimeInterval(-1);
}

// Both ends are inclusive: a single day runs from its own start to its own last second, so first
// and last may be the same day.
std::shared_ptr<MSPTimePeriod> timePeriod(const CalendarDay &first, const CalendarDay &last)
{
    auto period = std::make_shared<MSPTimePeriod>();
    period->nodesOrder = QStringList{QStringLiteral("FromDate"), QStringLiteral("ToDate")};
    period->pFromDate = MSPDateTime::dateText(startOfDay(first));
    period->pToDate = MSPDateTime::dateText(endOfDay(last));
    return period;
}

// Compares calendar dates rather than instants, so month and year ends and clock changes do not
// break a run: 31 December is followed by 1 January.
bool isNextDay(const CalendarDay &previous, const CalendarDay &day)
{
    return previous.toQDate().addDays(1) == day.toQDate();
}

bool sameTime(const DateComponents &a, const DateComponents &b)
{
    return a.hour == b.hour && a.minute == b.minute && a.second == b.second;
}

// Compares position by position, so two days with the same hours in a different order would not
// match. groupExceptionDays sorts the intervals first for that reason.
bool sameIntervals(const TimeIntervalList &a, const TimeIntervalList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!sameTime(a[i].beginning(), b[i].beginning()) || !sameTime(a[i].end(), b[i].end()))
            return false;
    }
    return true;
}

const QStringList &exceptionOrder()
{
    static const QStringList order{QStringLiteral("EnteredByOccurrences"), QStringLiteral("TimePeriod"),
                                   QStringLiteral("Occurrences"),          QStringLiteral("Name"),
                                   QStringLiteral("Type"),                 QStringLiteral("DayWorking"),
                                   QStringLiteral("WorkingTimes")};
    return order;
}

// Needs a non-empty list of consecutive ascending days without repeats. The period is taken from
// the first and last entry and the occurrences from the size, and the two agree only for such a
// list: the 3rd to the 5th gives three occurrences.
std::shared_ptr<MSPException> dailyException(const QList<CalendarDay> &days, const QString &name, bool working)
{
    auto exception = std::make_shared<MSPException>();
    exception->nodesOrder = exceptionOrder();
    exception->pEnteredByOccurrences = 0;
    exception->pTimePeriod = timePeriod(days.first(), days.last());
    exception->pOccurrences = days.size();
    exception->pName = name;
    exception->pType = 1; // daily
    exception->pDayWorking = working ? 1 : 0;
    return exception;
}

} // namespace

QList<std::shared_ptr<MSPWorkingTime>> MSPWorkingTimes::workingTimesFromIntervals(const TimeIntervalList &intervals)
{
    QList<std::shared_ptr<MSPWorkingTime>> workingTimes;
    for (const TimeInterval &interval : intervals) {
        auto workingTime = std::make_shared<MSPWorkingTime>();
        workingTime->nodesOrder = QStringList{QStringLiteral("FromTime"), QStringLiteral("ToTime")};
        workingTime->pFromTime = MSPDateTime::timeText(interval.beginning());
        workingTime->pToTime = MSPDateTime::timeText(interval.end());
        workingTimes.append(workingTime);
    }
    return workingTimes;
}

// Collects days until a gap appears, then starts a new run. The 1st, 2nd, 2nd, 3rd and 7th become
// two runs, 1st to 3rd and 7th. Input has to be ascending, as only the last day of the run is
// compared.
QList<QList<CalendarDay>> MSPExceptions::groupRestDays(const QList<CalendarDay> &restDays)
{
    QList<QList<CalendarDay>> runs;
    QList<CalendarDay> run;
    for (const CalendarDay &day : restDays) {
        // A day listed twice is one day: a second run starting on it would overlap the first.
        if (!run.isEmpty() && run.last() == day)
            continue;
        if (!run.isEmpty() && !isNextDay(run.last(), day)) {
            runs.append(run);
            run.clear();
        }
        run.append(day);
    }
    // The loop stores a run when the next one begins, so the final run has to be added here.
    if (!run.isEmpty())
        runs.append(run);
    return runs;
}

QList<MSPExceptions::ExceptionDayRun> MSPExceptions::groupExceptionDays(const VLCalendar &calendar,
                                                                        const QList<CalendarDay> &days)
{
    QList<ExceptionDayRun> runs;
    ExceptionDayRun run;
    for (const CalendarDay &day : days) {
        // Sorts a copy, so the calendar keeps its own order while equal hours entered in a
        // different order still fall into one run.
        TimeIntervalList intervals = calendar.workDayExceptions().value(day);
        std::stable_sort(intervals.begin(), intervals.end(), [](const TimeInterval &a, const TimeInterval &b) {
            return a.beginningInterval() < b.beginningInterval();
        });
        // A run ends at a gap or at a change of hours. If the 5th and 6th have 9 to 12 and the 7th
        // has 9 to 11, the result is two runs although the days are consecutive.
        if (!run.days.isEmpty() && (!isNextDay(run.days.last(), day) || !sameIntervals(run.intervals, intervals))) {
            runs.append(run);
            run.days.clear();
        }
        run.days.append(day);
        run.intervals = intervals;
    }
    if (!run.days.isEmpty())
        runs.append(run);
    return runs;
}

QList<std::shared_ptr<MSPException>> MSPExceptions::restDayExceptions(const QList<QList<CalendarDay>> &runs)
{
    QList<std::shared_ptr<MSPException>> exceptions;
    for (const QList<CalendarDay> &run : runs)
        exceptions.append(dailyException(run, QStringLiteral("Time Off"), false));
    return exceptions;
}

QList<std::shared_ptr<MSPException>> MSPExceptions::exceptionDayExceptions(const QList<ExceptionDayRun> &runs)
{
    QList<std::shared_ptr<MSPException>> exceptions;
    for (const ExceptionDayRun &run : runs) {
        // An empty exception list is an ordinary day of its weekday for our calendar; written out it
        // would read as a day off elsewhere, so it is left out (the caller leaves out its work week too).
        if (run.intervals.isEmpty())
            continue;
        // The run's days share the same hours, so one set of working times describes the whole
        // exception.
        std::shared_ptr<MSPException> exception = dailyException(run.days, QStringLiteral("Overtime"), true);
        exception->pWorkingTimes = std::make_shared<MSPWorkingTimes>();
        exception->pWorkingTimes->pWorkingTime = MSPWorkingTimes::workingTimesFromIntervals(run.intervals);
        exceptions.append(exception);
    }
    return exceptions;
}

// Days are not grouped here, because each work week names the weekday of its own single date. For
// a Wednesday it covers that day alone and marks day type 4 as non-working; the hours come from
// the matching exception.
QList<std::shared_ptr<MSPWorkWeek>> MSPWorkWeeks::workWeeksForExceptionDays(const QList<CalendarDay> &days)
{
    QList<std::shared_ptr<MSPWorkWeek>> workWeeks;
    for (const CalendarDay &day : days) {
        auto workWeek = std::make_shared<MSPWorkWeek>();
        // The published schema's order; readers of other programs go by it.
        workWeek->nodesOrder = QStringList{QStringLiteral("TimePeriod"), QStringLiteral("Name"), QStringLiteral("WeekDays")};
        workWeek->pName = QStringLiteral("Exception days");
        workWeek->pTimePeriod = timePeriod(day, day);
        auto weekDay = std::make_shared<MSPWeekDay>();
        weekDay->nodesOrder = QStringList{QStringLiteral("DayType"), QStringLiteral("DayWorking")};
        weekDay->pDayType = DateLib::weekday(startOfDay(day));
        weekDay->pDayWorking = 0;
        workWeek->pWeekDays = std::make_shared<MSPWeekDays>();
        workWeek->pWeekDays->pWeekDay = {weekDay};
        workWeeks.append(workWeek);
    }
    return workWeeks;
}

QList<std::shared_ptr<MSPWeekDay>> MSPCalendar::exportWeekDays(const VLCalendar &calendar)
{
    QList<std::shared_ptr<MSPWeekDay>> weekDays;
    for (int weekday = 1; weekday <= 7; ++weekday) {
        // A weekday missing from the plan yields an empty list and is written as non-working, so
        // the result has seven entries even for an empty plan.
        const TimeIntervalList intervals = calendar.workingPlanCalendar().value(weekday);
        auto weekDay = std::make_shared<MSPWeekDay>();
        weekDay->nodesOrder = QStringList{QStringLiteral("DayType"), QStringLiteral("DayWorking"), QStringLiteral("WorkingTimes")};
        weekDay->pDayType = weekday;
        if (intervals.isEmpty()) {
            weekDay->pDayWorking = 0;
        } else {
            weekDay->pDayWorking = 1;
            weekDay->pWorkingTimes = std::make_shared<MSPWorkingTimes>();
            weekDay->pWorkingTimes->pWorkingTime = MSPWorkingTimes::workingTimesFromIntervals(intervals);
        }
        weekDays.append(weekDay);
    }
    return weekDays;
}

MSPCalendar::ExceptionsAndWorkWeeks MSPCalendar::exportExceptionsAndWorkWeeks(const VLCalendar &calendar)
{
    // The map keeps its days in ascending order. A day whose exception holds no working interval is an
    // ordinary day of its weekday for our scheduling, so it is written neither as an exception nor as a
    // work week.
    // A rest day takes its day before any exception list, so such a day is written as a day off only.
    QList<CalendarDay> exceptionDays;
    for (auto day = calendar.workDayExceptions().cbegin(); day != calendar.workDayExceptions().cend(); ++day) {
        // The same test decides both outputs: exceptionDays feeds the exceptions and the work
        // weeks. A day let through to the work weeks alone would be marked non-working with no
        // exception to give its hours.
        if (!day.value().isEmpty() && !calendar.isRestDay(day.key()))
            exceptionDays.append(day.key());
    }
    // Unlike the map's keys, the rest days are not taken to be in order, and groupRestDays relies
    // on it.
    QList<CalendarDay> restDays = calendar.restDays();
    std::sort(restDays.begin(), restDays.end());

    const QList<QList<CalendarDay>> restRuns = MSPExceptions::groupRestDays(restDays);
    const QList<MSPExceptions::ExceptionDayRun> exceptionRuns = MSPExceptions::groupExceptionDays(calendar, exceptionDays);

    ExceptionsAndWorkWeeks result;
    result.exceptions = MSPExceptions::restDayExceptions(restRuns);
    result.exceptions.append(MSPExceptions::exceptionDayExceptions(exceptionRuns));
    result.workWeeks = MSPWorkWeeks::workWeeksForExceptionDays(exceptionDays);
    return result;
}

QList<std::shared_ptr<MSPException>> MSPCalendar::exportWeekOverBaseDays(const VLCalendar &calendar, const VLCalendar &base)
{
    QList<CalendarDay> days = base.restDays();
    for (auto day = base.workDayExceptions().cbegin(); day != base.workDayExceptions().cend(); ++day) {
        if (!day.value().isEmpty() && !base.isRestDay(day.key()))
            days.append(day.key());
    }
    // Equal days must be neighbours for the duplicates to be removed, so the sort comes first.
    // Without the removal a rest day listed twice in the base would get two exceptions.
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    QList<std::shared_ptr<MSPException>> exceptions;
    for (const CalendarDay &day : std::as_const(days)) {
        // The calendar's own rest days and non-empty exceptions win over its week. An exception of
        // its own with no intervals does not count, and that day still gets the week hours.
        if (calendar.isRestDay(day) || !calendar.workDayExceptions().value(day).isEmpty())
            continue;
        // If the base has a holiday on a Monday and this calendar works Mondays 8 to 12, the day
        // is written as working 8 to 12. A weekday without hours gives a non-working exception.
        const TimeIntervalList hours = calendar.workingPlanCalendar().value(DateLib::weekday(startOfDay(day)));
        std::shared_ptr<MSPException> exception = dailyException({day}, QStringLiteral("Own week"), !hours.isEmpty());
        if (!hours.isEmpty()) {
            exception->pWorkingTimes = std::make_shared<MSPWorkingTimes>();
            exception->pWorkingTimes->pWorkingTime = MSPWorkingTimes::workingTimesFromIntervals(hours);
        }
        exceptions.append(exception);
    }
    return exceptions;
}

std::shared_ptr<MSPCalendar> MSPCalendar::exportCalendar(const VLCalendar &calendar)
{
    auto element = std::make_shared<MSPCalendar>();
    element->pName = QStringLiteral("Standard");
    element->pUID = 1;
    element->pIsBaseCalendar = 1;
    element->pBaseCalendarUID = -1;
    element->pWeekDays = std::make_shared<MSPWeekDays>();
    element->pExceptions = std::make_shared<MSPExceptions>();
    element->pWorkWeeks = std::make_shared<MSPWorkWeeks>();
    element->nodesOrder = QStringList{QStringLiteral("UID"),      QStringLiteral("Name"),
                                      QStringLiteral("IsBaseCalendar"), QStringLiteral("BaseCalendarUID"),
                                      QStringLiteral("WeekDays"), QStringLiteral("Exceptions"),
                                      QStringLiteral("WorkWeeks")};
    element->pWeekDays->pWeekDay = exportWeekDays(calendar);
    // Exceptions and work weeks come from one call, so both are based on the same selection of
    // days.
    ExceptionsAndWorkWeeks dated = exportExceptionsAndWorkWeeks(calendar);
    element->pExceptions->pException = dated.exceptions;
    element->pWorkWeeks->pWorkWeek = dated.workWeeks;
    return element;
}
