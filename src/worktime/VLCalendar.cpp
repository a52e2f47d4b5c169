/*
 * Keeps a calendar's weekly plan, dated exceptions and rest days, and works out dates and working
 * seconds from them. listForDay settles which hours apply to a day; the forward and backward walks
 * and the measuring code build on it. An instant is first split into a local day and a wall-clock
 * second of that day, and placeOnDay turns a walk's result back into an instant. Rest days are
 * held as a list and a set that must change together, and the per-weekday boundary table has to be
 * rebuilt after the plan is edited.
 */
#include "worktime/VLCalendar.h"

#include "platform/Localized.h"
#include "platform/ZoneOffsets.h"

#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QDate localDay(Date date)
{
    return ZoneOffsets::localDate(date);
}

// Wall-clock seconds since midnight, the fraction of a second dropped.
double wallTimeOfDay(Date date)
{
    return ZoneOffsets::localSecondOfDay(Date::fromSecsSinceEpoch(std::floor(date.secsSinceEpoch())));
}

Date midnightOf(const QDate &day)
{
    return ZoneOffsets::localMidnight(day);
}

// The instant at wall-clock time of day `seconds` on `day`; 86,400 is the midnight that begins the next day.
Date placeOnDay(const QDate &day, double seconds)
{
    // Seconds past 24:00 carry over from the next midnight: 90,000 on Monday is 3,600 seconds
    // after the midnight that begins Tuesday.
    if (seconds >= TimeInterval::kEndOfDay)
        return midnightOf(day.addDays(1)).addingTimeInterval(seconds - TimeInterval::kEndOfDay);
    if (seconds <= 0.0)
        return midnightOf(day).addingTimeInterval(seconds);
    // The zone lookup takes whole seconds, so the fraction is split off and added back to the
    // instant it returns.
    const double whole = std::floor(seconds);
    return ZoneOffsets::localInstant(day, static_cast<int>(whole)).addingTimeInterval(seconds - whole);
}

// A result at the wall-clock time the walk started from is that very instant: in the hour a
// daylight-saving change repeats, placing the time anew would pick its first occurrence.
OptionalDate keepingOwnInstant(OptionalDate result, Date start)
{
    // Both sides are compared with the fraction of a second dropped, so the returned instant is
    // floored as well. Starting at the second 1:30 of a repeated hour, a result of 1:30 stays the
    // second one instead of jumping back an hour.
    if (result && localDay(*result) == localDay(start) && wallTimeOfDay(*result) == wallTimeOfDay(start))
        return Date::fromSecsSinceEpoch(std::floor(start.secsSinceEpoch()));
    return result;
}

// Walks never run longer than this many days in total, whatever the amount: two centuries.
constexpr int kMaxWalkDays = 200 * 366;

} // namespace

VLCalendar *VLCalendarHost::calendarForID(qint64 calendarID) const
{
    for (VLCalendar *calendar : calendars()) {
        if (calendar && calendar->uniqueID() == calendarID)
            return calendar;
    }
    return nullptr;
}

// ---- construction -----------------------------------------------------------------------------------

VLCalendar::VLCalendar(VLCalendarHost *document) : m_document(document) {}

void VLCalendar::takeFreshIdentifier()
{
    // A calendar without a document has no counter to draw from and gets identifier 0.
    m_uniqueID = m_document ? m_document->takeNextCalendarID() : 0;
}

std::unique_ptr<VLCalendar> VLCalendar::initWithDocument(VLCalendarHost *document)
{
    std::unique_ptr<VLCalendar> calendar(new VLCalendar(document));
    calendar->m_isBaseCalendar = true;
    calendar->takeFreshIdentifier();
    calendar->m_weekIntervals.setIntervals();
    return calendar;
}

// Makes a new calendar from the one with the given identifier and records that one as its base.
// The result is null without a document or a match, and no identifier is used up then. Because the
// new calendar holds no document, findBaseCalendar finds nothing for it even though the base
// identifier is set, and a walk without a date gives none.
std::unique_ptr<VLCalendar> VLCalendar::initWithDocument(VLCalendarHost *document, qint64 calID)
{
    const VLCalendar *base = document ? document->calendarForID(calID) : nullptr;
    if (!base)
        return nullptr;
    // Made without a document in the original sense: it only borrows the counter and the title source.
    std::unique_ptr<VLCalendar> calendar(new VLCalendar(nullptr));
    calendar->m_workDayExceptions = base->m_workDayExceptions;
    calendar->setRestDays(base->m_restDays);
    calendar->m_workingPlanCalendar = base->m_workingPlanCalendar;
    calendar->m_isBaseCalendar = base->m_isBaseCalendar;
    calendar->m_title = document->newCalendarName();
    calendar->m_uniqueID = document->takeNextCalendarID();
    calendar->m_baseCalendarID = calID;
    // Comes after the plan is filled in, because the boundary table is built from the plan.
    calendar->m_weekIntervals.setIntervals();
    return calendar;
}

std::unique_ptr<VLCalendar> VLCalendar::initWithResource(const QString &resourceTitle, VLCalendarHost *document)
{
    std::unique_ptr<VLCalendar> calendar(new VLCalendar(document));
    calendar->takeFreshIdentifier();
    calendar->m_title = resourceTitle;
    calendar->m_isBaseCalendar = false;
    calendar->m_weekIntervals.setIntervals();
    return calendar;
}

// Fills the plan for the weekdays from first to last, both included, counted 1 Sunday to 7
// Saturday. Weekdays outside the range get no entry and so are days off: 2 to 6 works Monday to
// Friday.
std::unique_ptr<VLCalendar> VLCalendar::presetCalendar(VLCalendarHost *document, const QString &title,
                                                       int firstWeekday, int lastWeekday,
                                                       const std::function<TimeIntervalList(int)> &intervalsOfWeekday)
{
    std::unique_ptr<VLCalendar> calendar(new VLCalendar(document));
    for (int weekday = firstWeekday; weekday <= lastWeekday; ++weekday)
        calendar->m_workingPlanCalendar.insert(weekday, intervalsOfWeekday(weekday));
    calendar->m_title = TQLocalized::string(title);
    calendar->m_isBaseCalendar = true;
    calendar->takeFreshIdentifier();
    calendar->m_weekIntervals.setIntervals();
    return calendar;
}

std::unique_ptr<VLCalendar> VLCalendar::initWithDefaults(VLCalendarHost *document)
{
    return presetCalendar(document, QStringLiteral("Standard"), 2, 6, [](int) { return standardIntervals(); });
}

std::unique_ptr<VLCalendar> VLCalendar::initWithDefaults24(VLCalendarHost *document)
{
    return presetCalendar(document, QStringLiteral("24 Hours"), 1, 7, [](int) { return standardIntervals24(); });
}

std::unique_ptr<VLCalendar> VLCalendar::initWithDefaultsNight(VLCalendarHost *document)
{
    return presetCalendar(document, QStringLiteral("Night Shift"), 1, 7, &standardIntervalsNight);
}

std::unique_ptr<VLCalendar> VLCalendar::initWithFactoryObject(const VLCalendarRecordValues *record,
                                                              VLCalendarHost *document)
{
    if (!record)
        return nullptr;
    std::unique_ptr<VLCalendar> calendar(new VLCalendar(document));
    // Lists of unequal length pair up as far as both go.
    const qsizetype exceptionCount =
        std::min(record->workDayExceptionsKeys.size(), record->workDayExceptionsValues.size());
    // Keys are inserted in record order, so when a day is listed twice the later value replaces
    // the earlier one.
    for (qsizetype i = 0; i < exceptionCount; ++i)
        calendar->m_workDayExceptions.insert(record->workDayExceptionsKeys[i], record->workDayExceptionsValues[i]);
    const qsizetype planCount =
        std::min(record->workingPlanCalendarKeys.size(), record->workingPlanCalendarValues.size());
    for (qsizetype i = 0; i < planCount; ++i)
        calendar->m_workingPlanCalendar.insert(record->workingPlanCalendarKeys[i], record->workingPlanCalendarValues[i]);
    calendar->setRestDays(record->restDays);
    calendar->m_title = record->title.isEmpty() ? TQLocalized::string(QStringLiteral("Standard")) : record->title;
    // A recorded identifier is kept and leaves the document's counter alone; a new one is drawn
    // only when the record has none.
    if (record->uniqueID)
        calendar->m_uniqueID = *record->uniqueID;
    else
        calendar->takeFreshIdentifier();
    calendar->m_baseCalendarID = record->baseCalendarID;
    calendar->m_isBaseCalendar = record->isBaseCalendar.value_or(true);
    calendar->m_weekIntervals.setIntervals();
    return calendar;
}

std::unique_ptr<VLCalendar> VLCalendar::copy() const
{
    // The copy stands for this calendar under its identifier: it takes none of the document's, so a
    // copy made and dropped (a cancelled sheet) leaves the document as it was.
    std::unique_ptr<VLCalendar> calendar(new VLCalendar(m_document));
    // Interval values are copied with the maps, so nothing is shared with this calendar.
    calendar->m_workDayExceptions = m_workDayExceptions;
    // Goes through the setter, not a plain assignment, so that the lookup set is filled along with
    // the list.
    calendar->setRestDays(m_restDays);
    calendar->m_workingPlanCalendar = m_workingPlanCalendar;
    calendar->m_isBaseCalendar = m_isBaseCalendar;
    calendar->m_title = m_title;
    calendar->m_uniqueID = m_uniqueID;
    calendar->m_baseCalendarID = m_baseCalendarID;
    calendar->m_weekIntervals.setIntervals();
    return calendar;
}

TimeIntervalList VLCalendar::standardIntervals()
{
    return {TimeInterval::fromHoursMinutes(8, 0, 12, 0), TimeInterval::fromHoursMinutes(13, 0, 17, 0)};
}

TimeIntervalList VLCalendar::standardIntervals24()
{
    // An end of 0:00 stands for the midnight that closes the day, so this one interval covers all
    // 24 hours.
    return {TimeInterval::fromHoursMinutes(0, 0, 0, 0)};
}

// The shift runs from 23:00 to 8:00 with a break from 3:00 to 4:00, and is cut at midnight because
// an interval belongs to one day. Sunday therefore has only the evening hour and Saturday only the
// morning part. Monday to Friday have 3 + 4 + 1 = 8 hours, which with Sunday's 1 and Saturday's 7
// makes 48 a week.
TimeIntervalList VLCalendar::standardIntervalsNight(int weekday)
{
    if (weekday == 1)
        return {TimeInterval::fromHoursMinutes(23, 0, 0, 0)};
    if (weekday == 7)
        return {TimeInterval::fromHoursMinutes(0, 0, 3, 0), TimeInterval::fromHoursMinutes(4, 0, 8, 0)};
    return {TimeInterval::fromHoursMinutes(0, 0, 3, 0), TimeInterval::fromHoursMinutes(4, 0, 8, 0),
            TimeInterval::fromHoursMinutes(23, 0, 0, 0)};
}

// ---- editing ------------------------------------------------------------------------------------------

void VLCalendar::setRestDays(const QList<CalendarDay> &days)
{
    // The list keeps the given order, and any duplicates; the set answers the lookups. Changing
    // one without the other would make the day lookup disagree with what restDays() reports.
    m_restDays = days;
    m_restDaySet = QSet<CalendarDay>(days.cbegin(), days.cend());
}

void VLCalendar::setWeekdayIntervals(int weekday, const TimeIntervalList &intervals)
{
    // Replaces the weekday's earlier entry. The boundary table is not touched here, so after a run
    // of edits the caller has to call weekIntervals().setIntervals().
    m_workingPlanCalendar.insert(weekday, intervals);
}

void VLCalendar::removeWeekday(int weekday)
{
    m_workingPlanCalendar.remove(weekday);
}

void VLCalendar::setExceptionIntervals(const CalendarDay &day, const TimeIntervalList &intervals)
{
    // An empty list is stored but does not make the day free: listForDay passes over it and uses
    // the weekly plan. A day off needs addRestDay.
    m_workDayExceptions.insert(day, intervals);
}

void VLCalendar::removeException(const CalendarDay &day)
{
    m_workDayExceptions.remove(day);
}

void VLCalendar::addRestDay(const CalendarDay &day)
{
    if (m_restDaySet.contains(day))
        return;
    m_restDays.append(day);
    m_restDaySet.insert(day);
}

void VLCalendar::removeRestDay(const CalendarDay &day)
{
    // Removes every occurrence, since setRestDays accepts a list with duplicates; a leftover would
    // stay in the list after the set had dropped the day.
    m_restDays.removeAll(day);
    m_restDaySet.remove(day);
}

// ---- day lookup -------------------------------------------------------------------------------------

const TimeIntervalList *VLCalendar::listForDay(const QDate &date) const
{
    // The order decides which entry wins: a rest day beats an exception, and a non-empty exception
    // beats the weekly plan. The returned pointer leads into the calendar's own maps, so it must
    // not be kept across an edit. Null means a rest day or a weekday without an entry; an empty
    // plan entry comes back as an empty list.
    const CalendarDay day = CalendarDay::fromQDate(date);
    if (m_restDaySet.contains(day))
        return nullptr;
    const auto exception = m_workDayExceptions.constFind(day);
    if (exception != m_workDayExceptions.cend() && !exception->isEmpty())
        return &*exception;
    // Qt counts Monday as 1 and Sunday as 7, while the plan starts with Sunday as 1. Sunday gives
    // 7 % 7 + 1 = 1, Monday 2 and Saturday 7.
    const int weekday = date.dayOfWeek() % 7 + 1;
    const auto plan = m_workingPlanCalendar.constFind(weekday);
    return plan != m_workingPlanCalendar.cend() ? &*plan : nullptr;
}

std::optional<TimeIntervalList> VLCalendar::intervalsWithDate(Date date) const
{
    if (const TimeIntervalList *list = listForDay(localDay(date)))
        return *list;
    return std::nullopt;
}

bool VLCalendar::isExceptionsWithDate(Date date) const
{
    return isExceptionsWithDay(CalendarDay::fromDate(date));
}

bool VLCalendar::isExceptionsWithDay(const CalendarDay &day) const
{
    // Uses the same rules as listForDay, so a day with an empty exception list is not reported: it
    // follows the weekly plan.
    if (m_restDaySet.contains(day))
        return true;
    const auto exception = m_workDayExceptions.constFind(day);
    return exception != m_workDayExceptions.cend() && !exception->isEmpty();
}

std::optional<TimeBoundaries> VLCalendar::dayBoundariesForDate(Date date) const
{
    const QDate local = localDay(date);
    // Tested ahead of listForDay because that returns null for a rest day and for a weekday
    // without an entry alike. Here the first gives none and the second an empty table.
    if (m_restDaySet.contains(CalendarDay::fromQDate(local)))
        return std::nullopt;
    const TimeIntervalList *list = listForDay(local);
    return list ? intervalBoundaries(*list) : TimeBoundaries{};
}

std::optional<TimeIntervalList> VLCalendar::weekdayIntervals(int weekday) const
{
    const auto plan = m_workingPlanCalendar.constFind(weekday);
    if (plan == m_workingPlanCalendar.cend())
        return std::nullopt;
    return *plan;
}

std::optional<TimeIntervalList> VLCalendar::exceptionIntervalsForDay(const CalendarDay &day) const
{
    // Returns the entry as stored, without looking at rest days, so an empty list can come back
    // here although the day lookup ignores it.
    const auto exception = m_workDayExceptions.constFind(day);
    if (exception == m_workDayExceptions.cend())
        return std::nullopt;
    return *exception;
}

TimeBoundaries VLCalendar::weekdayBoundaries(int weekday) const
{
    const auto plan = m_workingPlanCalendar.constFind(weekday);
    if (plan == m_workingPlanCalendar.cend() || plan->isEmpty())
        return {};
    return intervalBoundaries(*plan);
}

TimeBoundaries VLCalendar::intervalBoundaries(const TimeIntervalList &intervals)
{
    // Boundaries stay in the order of the intervals, and a time already present is not added
    // again. 8:00-12:00 with 13:00-17:00 gives 28,800, 43,200, 46,800, 61,200; 8:00-12:00 with
    // 12:00-17:00 gives just three values.
    TimeBoundaries boundaries;
    for (const TimeInterval &interval : intervals) {
        if (!boundaries.contains(interval.beginningInterval()))
            boundaries.append(interval.beginningInterval());
        if (!boundaries.contains(interval.endInterval()))
            boundaries.append(interval.endInterval());
    }
    return boundaries;
}

const VLCalendar *VLCalendar::findBaseCalendar(const VLCalendar *of) const
{
    // The base identifier is taken from the calendar passed in, but the search runs in this
    // calendar's document, so a whole chain is resolved in one place.
    if (!of->m_baseCalendarID || !m_document)
        return nullptr;
    for (const VLCalendar *calendar : m_document->calendars()) {
        if (calendar && calendar->m_uniqueID == *of->m_baseCalendarID)
            return calendar;
    }
    return nullptr;
}

bool VLCalendar::isRestDaysNewWithComponents(const CalendarDay &day, const VLCalendar *baseCalendar) const
{
    // Follows the chain iteratively; a calendar met a second time closes a loop and ends the check.
    QSet<const VLCalendar *> visited{this};
    if (m_restDaySet.contains(day))
        return true;
    const VLCalendar *current = baseCalendar;
    while (current && !visited.contains(current)) {
        visited.insert(current);
        if (current->m_restDaySet.contains(day))
            return true;
        current = findBaseCalendar(current);
    }
    return false;
}

// Rest days are inherited along the chain of base calendars, but hours are not: on a day that is
// not off, the intervals come from this calendar's own exceptions and plan.
std::optional<TimeIntervalList> VLCalendar::intervalsNewWithDate(Date date) const
{
    const QDate local = localDay(date);
    if (isRestDaysNewWithComponents(CalendarDay::fromQDate(local), findBaseCalendar(this)))
        return std::nullopt;
    if (const TimeIntervalList *list = listForDay(local))
        return *list;
    return std::nullopt;
}

// ---- working-time arithmetic --------------------------------------------------------------------------

bool VLCalendar::hasWorkingTime() const
{
    // An interval counts only if it ends after it begins, so a plan made of empty lists or
    // zero-length intervals has no working time.
    auto anyPositive = [](const TimeIntervalList &list) {
        return std::any_of(list.cbegin(), list.cend(), [](const TimeInterval &interval) {
            return interval.endInterval() > interval.beginningInterval();
        });
    };
    return std::any_of(m_workingPlanCalendar.cbegin(), m_workingPlanCalendar.cend(), anyPositive)
        || std::any_of(m_workDayExceptions.cbegin(), m_workDayExceptions.cend(), anyPositive);
}

// Both day walks give up once a run of days without work exceeds this. With 10 rest days and 4
// exceptions the limit is 366 + 14 = 380 days.
int VLCalendar::idleDayLimit() const
{
    // Longer than any run of days off a real calendar has: a year plus every dated entry.
    return 366 + static_cast<int>(m_restDays.size() + m_workDayExceptions.size());
}

// Shared front of both walks: it sorts out special input, then runs the given walk on the local
// day and second of day. A missing date is answered first, with the project's end date, whatever
// the amount. NaN and minus infinity give none, and plus infinity counts as 0, which just snaps
// the date onto working time.
OptionalDate VLCalendar::walkWorkTime(double amount, OptionalDate date, bool forStartDate, DayWalk walk) const
{
    if (!date)
        return m_document ? m_document->projectEndDate() : std::nullopt;
    if (std::isnan(amount) || amount == -std::numeric_limits<double>::infinity())
        return std::nullopt;
    if (amount == std::numeric_limits<double>::infinity())
        amount = 0.0;
    if (!hasWorkingTime())
        return std::nullopt;
    // The sign of the amount is dropped: the direction comes from the chosen walk, so -3,600 moves
    // the same way as 3,600.
    return keepingOwnInstant((this->*walk)(std::fabs(amount), localDay(*date), wallTimeOfDay(*date), forStartDate), *date);
}

OptionalDate VLCalendar::addWorkTimeInterval(double amount, OptionalDate date, bool forStartDate) const
{
    return walkWorkTime(amount, date, forStartDate, &VLCalendar::addOnDays);
}

// Uses up the amount interval by interval, going forward, and relies on the intervals being stored
// in time order. With 8:00-12:00 and 13:00-17:00, two hours from Monday 16:00 take one hour up to
// 17:00 and one on Tuesday, ending at 9:00.
OptionalDate VLCalendar::addOnDays(double remaining, QDate day, double timeOfDay, bool forStartDate) const
{
    const int idleLimit = idleDayLimit();
    int idleDays = 0;
    for (int walked = 0; walked < kMaxWalkDays; ++walked) {
        bool worked = false;
        if (const TimeIntervalList *list = listForDay(day)) {
            for (const TimeInterval &interval : *list) {
                const double end = interval.endInterval();
                if (end <= timeOfDay)
                    continue;
                const double from = std::max(timeOfDay, interval.beginningInterval());
                const double available = end - from;
                if (available <= 0.0)
                    continue;
                worked = true;
                // A zero amount ends here at the first working moment, since the available time is
                // above zero: 12:30 becomes 13:00.
                if (available > remaining)
                    return placeOnDay(day, from + remaining);
                // The amount fills the interval exactly, so two moments fit. One hour from Monday
                // 16:00 ends at 17:00 for an end date; for a start date the walk goes on with
                // nothing left and stops at the next beginning, Tuesday 8:00.
                if (available == remaining) {
                    if (!forStartDate)
                        return placeOnDay(day, from + remaining);
                    remaining = 0.0;
                    continue;
                }
                remaining -= available;
            }
        }
        // Counts days off in a row; a day with usable time sets it back to 0, so long amounts are
        // not cut short by ordinary weekends.
        idleDays = worked ? 0 : idleDays + 1;
        if (idleDays > idleLimit)
            return std::nullopt;
        day = day.addDays(1);
        // Only the first day is entered part way through; later days are taken from midnight.
        timeOfDay = 0.0;
    }
    return std::nullopt;
}

OptionalDate VLCalendar::minusWorkTimeInterval(double amount, OptionalDate date, bool forStartDate) const
{
    return walkWorkTime(amount, date, forStartDate, &VLCalendar::minusOnDays);
}

// The mirror of addOnDays: intervals are taken from last to first, and time is used up from their
// ends towards their beginnings. Two hours back from Tuesday 9:00 take one hour to 8:00 and one on
// Monday, giving 16:00.
OptionalDate VLCalendar::minusOnDays(double remaining, QDate day, double timeOfDay, bool forStartDate) const
{
    const int idleLimit = idleDayLimit();
    int idleDays = 0;
    for (int walked = 0; walked < kMaxWalkDays; ++walked) {
        bool worked = false;
        if (const TimeIntervalList *list = listForDay(day)) {
            for (auto it = list->crbegin(); it != list->crend(); ++it) {
                const double beginning = it->beginningInterval();
                if (beginning >= timeOfDay)
                    continue;
                const double to = std::min(timeOfDay, it->endInterval());
                const double available = to - beginning;
                if (available <= 0.0)
                    continue;
                worked = true;
                if (available > remaining)
                    return placeOnDay(day, to - remaining);
                // On an exact fill the flag works the other way round from addOnDays. Four hours
                // back from 17:00 give 13:00 for a start date; for an end date the walk goes on to
                // the end of the interval before, 12:00.
                if (available == remaining) {
                    if (forStartDate)
                        return placeOnDay(day, to - remaining);
                    remaining = 0.0;
                    continue;
                }
                remaining -= available;
            }
        }
        idleDays = worked ? 0 : idleDays + 1;
        if (idleDays > idleLimit)
            return std::nullopt;
        day = day.addDays(-1);
        // An earlier day is entered from its 24:00, so that its last interval counts up to its
        // end.
        timeOfDay = TimeInterval::kEndOfDay;
    }
    return std::nullopt;
}

double VLCalendar::measureDay(const QDate &day, double from, double to) const
{
    const TimeIntervalList *list = listForDay(day);
    if (!list)
        return 0.0;
    double total = 0.0;
    for (const TimeInterval &interval : *list) {
        const double beginning = interval.beginningInterval();
        const double end = interval.endInterval();
        // Adds the part of the interval inside the window: 10:00 to 14:00 over 8:00-12:00 and
        // 13:00-17:00 gives 2 + 1 hours. The lower bound of 0 keeps a window whose end lies before
        // its start from subtracting time.
        if (from <= end && to >= beginning)
            total += std::max(0.0, std::min(end, to) - std::max(from, beginning));
    }
    return total;
}

double VLCalendar::workSecondsForDayFromDate(OptionalDate from, OptionalDate to) const
{
    if (!from || !to)
        return 0.0;
    // Measures on the day of `from` alone. Apart from the closing midnight, only the time of day
    // of `to` is used, so both are expected to lie on the same local day.
    const QDate day = localDay(*from);
    const double a = wallTimeOfDay(*from);
    // The midnight that ends the day counts as its 24:00 (the next day's first moment, which is not
    // 00:00 where the clock skips it).
    const double z = *to == midnightOf(day.addDays(1)) ? TimeInterval::kEndOfDay : wallTimeOfDay(*to);
    return measureDay(day, a, z);
}

double VLCalendar::workSecondsForTimePeriodWithStart(OptionalDate start, OptionalDate end) const
{
    if (!start || !end || *start == *end)
        return 0.0;
    // The two dates may come in either order; the result is never negative. On the standard plan,
    // Friday 16:00 to Monday 9:00 gives 3,600 for Friday, nothing for the weekend and 3,600 for
    // Monday, 7,200 in all.
    const Date lo = std::min(*start, *end);
    const Date hi = std::max(*start, *end);
    const QDate firstDay = localDay(lo);
    QDate lastDay = localDay(hi);
    double hiTime = wallTimeOfDay(hi);
    // An end at a day's first moment is the 24:00 of the day before, also where that moment is not 00:00.
    if (lastDay > firstDay && hi == midnightOf(lastDay)) {
        lastDay = lastDay.addDays(-1);
        hiTime = TimeInterval::kEndOfDay;
    }
    const double loTime = wallTimeOfDay(lo);
    double total = 0.0;
    for (QDate day = firstDay; day <= lastDay; day = day.addDays(1)) {
        const double from = day == firstDay ? loTime : 0.0;
        const double to = day == lastDay ? hiTime : TimeInterval::kEndOfDay;
        if (to > from)
            total += measureDay(day, from, to);
    }
    return total;
}

double VLCalendar::workHoursForTimePeriodWithStart(OptionalDate start, OptionalDate end) const
{
    return workSecondsForTimePeriodWithStart(start, end) / 3600.0;
}

std::optional<DateComponents> VLCalendar::startTimeOfWorkDay(OptionalDate date) const
{
    if (!date)
        return std::nullopt;
    const TimeIntervalList *list = listForDay(localDay(*date));
    if (!list || list->isEmpty())
        return std::nullopt;
    // Takes the first interval as stored, not the earliest one, so it too relies on the list being
    // in time order.
    return list->first().beginning();
}

std::optional<DateComponents> VLCalendar::endTimeOfWorkDay(OptionalDate date) const
{
    if (!date)
        return std::nullopt;
    const TimeIntervalList *list = listForDay(localDay(*date));
    if (!list || list->isEmpty())
        return std::nullopt;
    return list->last().end();
}

OptionalDate VLCalendar::defaultStartDateForProject() const
{
    // Starts from today's first moment, not from now, so at 15:00 on a working day the result is
    // still this morning's 8:00. On a day off it is the beginning of the next working day.
    return addWorkTimeInterval(0.0, DateLib::startOfDay(Date::now()), true);
}

// Gives the end of today's work while that is still ahead, else the end of the next working day.
// With a 17:00 end, Monday 15:00 gives Monday 17:00, and Monday 18:00 gives Tuesday 17:00.
OptionalDate VLCalendar::defaultEndDateForProject() const
{
    const Date now = Date::now();
    const std::optional<DateComponents> end = endTimeOfWorkDay(now);
    if (end) {
        auto field = [](int value) { return DateComponents::isSet(value) ? value : 0; };
        int endHour = field(end->hour);
        const int endMinute = field(end->minute);
        // An end of 0:00:00 means midnight at the close of the day. Left at hour 0 it would make
        // nearly every time of day count as past the end.
        if (endHour == 0 && endMinute == 0 && field(end->second) == 0)
            endHour = 24;
        const DateComponents current = DateLib::components(now);
        // Compared to the minute, so 17:00:40 still counts as not later than a 17:00 end.
        const bool notLater = current.hour < endHour || (current.hour == endHour && current.minute <= endMinute);
        // Calls the day walk directly because an instant cannot name today's 24:00: that midnight
        // already belongs to tomorrow. Zero seconds back from there is the end of the last
        // interval, and with nothing to use up the flag makes no difference.
        if (notLater)
            return minusOnDays(0.0, localDay(now), TimeInterval::kEndOfDay, true);
    }
    // Finds the day to use: the first working moment from now on. The last step then moves to the
    // end of that day's work.
    const OptionalDate next = addWorkTimeInterval(0.0, now, true);
    if (!next)
        return std::nullopt;
    return minusOnDays(0.0, localDay(*next), TimeInterval::kEndOfDay, false);
}
