/*
 * Builds and extends the sorted list of a project's working days. Each day is cut at the times
 * where a calendar in use starts or stops work, and each resulting piece records who works in it.
 * Ordinary days take their pieces from a weekly template, while days on which some calendar has an
 * exception are cut on their own. Blocks of days are merged into the list by day key, and the
 * built range is remembered separately because days without work are left out of the list. When a
 * date lies outside the list, it grows block by block in that direction until the date is reached
 * or a limit stops it. Effort lines are tidied after the days have changed.
 */
#include "worktime/VLTimeLines.h"

#include "platform/DateLib.h"
#include "platform/ZoneOffsets.h"
#include "worktime/CalendarDay.h"
#include "worktime/LocalDayWalk.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace {

// What the cutting of one day needs to know about who works when, fetched once per day rather than
// once per piece.
struct PieceSources
{
    // Resources with a calendar of their own that has a list for the day, in the project's resource order.
    QList<QPair<qint64, WorkSpans>> own;
    // Resources that follow the project calendar for the day.
    QList<qint64> followers;
    // Absent when the project calendar has no list for the day; whoWorks() treats that like an
    // empty list.
    std::optional<WorkSpans> projectSpans;
};

std::optional<WorkSpans> spansFor(const VLCalendar *calendar, int weekDay, OptionalDate date)
{
    // A date takes precedence and the weekday is then ignored, which is why callers with a date
    // may pass -1 for the weekday.
    return date ? timelinescalendar::dateSpans(calendar, *date) : timelinescalendar::weekdaySpans(calendar, weekDay);
}

PieceSources sourcesFor(const TimeLinesProject *project, const VLCalendar *projectCalendar, int weekDay, OptionalDate date)
{
    PieceSources sources;
    sources.projectSpans = spansFor(projectCalendar, weekDay, date);
    if (!project)
        return sources;
    QSet<qint64> ownIDs;
    for (qint64 identifier : project->resourcesOrder()) {
        const TimeLinesResource *resource = project->timeLinesResource(identifier);
        // Resources skipped here do not enter ownIDs, so the second loop counts them as followers
        // of the project calendar.
        if (!resource || !resource->calendar() || resource->calendar() == projectCalendar)
            continue;
        const VLCalendar *calendar = resource->calendar();
        std::optional<WorkSpans> spans = spansFor(calendar, weekDay, date);
        if (!spans) {
            // A calendar with a week of its own is off on the days it leaves out, and any calendar on
            // its rest days; one without a week follows the project calendar on its other days.
            if (!timelinescalendar::hasWeeklyPlan(calendar) && !(date && timelinescalendar::isRestDay(calendar, *date)))
                continue;
            // The empty list puts the resource among those with hours of their own, as not
            // working. Left out, it would become a follower and be given the project's hours on
            // its day off.
            spans = WorkSpans();
        }
        ownIDs.insert(identifier);
        sources.own.append({identifier, *spans});
    }
    const QList<qint64> all = project->resourceIdentifiers();
    for (qint64 identifier : all) {
        if (!ownIDs.contains(identifier))
            sources.followers.append(identifier);
    }
    return sources;
}

QList<qint64> whoWorks(const PieceSources &sources, double start, double end)
{
    // The result mixes resource identifiers with the marker -1, which stands for the project
    // calendar itself. timeLineIntervalsWithPeriods() turns the marker into a flag.
    QList<qint64> result;
    for (const auto &[identifier, spans] : sources.own) {
        for (const WorkSpan &span : spans) {
            if (VLTimeLines::isCorrectPeriodWithStartSeconds(start, end, span))
                result.append(identifier);
        }
    }
    if (!sources.projectSpans || sources.projectSpans->isEmpty())
        return result;
    // Pieces are cut at every calendar's boundaries, so an overlap is a full cover. The project
    // calendar's time stays marked also when every resource keeps its own: tasks without people use it.
    for (const WorkSpan &span : *sources.projectSpans) {
        if (!VLTimeLines::isCorrectPeriodWithStartSeconds(start, end, span))
            continue;
        // Returning at the first matching span keeps the followers and the marker from being added
        // twice.
        result += sources.followers;
        result.append(-1);
        return result;
    }
    return result;
}

Date laterOf(Date a, Date b) { return a < b ? b : a; }
Date earlierOf(Date a, Date b) { return a < b ? a : b; }

Date localMidnight(int year, int month, int day)
{
    DateComponents components;
    components.year = year;
    components.month = month;
    components.day = day;
    components.hour = 0;
    components.minute = 0;
    components.second = 0;
    return DateLib::dateFromComponents(components);
}

} // namespace

VLTimeLines::VLTimeLines(const TimeLinesProject *project)
    : m_project(project)
{
    // Comes before the days are built because datedDayAfter() and datedDayBefore() read the stored
    // calendar list.
    refreshCalendars();
    const OptionalDate projectStart = m_project ? m_project->startDate() : std::nullopt;
    const Date start = projectStart ? *projectStart : Date::now();
    setWithStartDate(start, DateLib::addingDays(365, start));
    tidyEffortLines();
}

std::unique_ptr<VLTimeLines> VLTimeLines::sharedCopy() const
{
    // Lines are never changed in place, only replaced: both may hold them. The caches start empty.
    std::unique_ptr<VLTimeLines> copy(new VLTimeLines());
    // The day list is a QList, whose copies share storage until one side changes, so taking it
    // over is cheap however many days it has.
    copy->m_generalTimeLines = m_generalTimeLines;
    copy->m_effortTimeLines = m_effortTimeLines;
    copy->m_linesByTerms = m_linesByTerms;
    copy->m_builtFrom = m_builtFrom;
    copy->m_builtTo = m_builtTo;
    return copy;
}

// Defined here, where QTimer is a complete type, as the unique_ptr that owns the timer needs in
// order to delete it.
VLTimeLines::IdleGrowth::~IdleGrowth() = default;

void VLTimeLines::refreshCalendars()
{
    m_allCalendars = calendarsInUse();
}

QList<VLCalendar *> VLTimeLines::calendarsInUse() const
{
    QList<VLCalendar *> calendars;
    VLCalendar *project = m_project ? m_project->projectCalendar() : nullptr;
    // The project calendar comes first and is appended even when it is null, so code that walks
    // this list must allow for a null entry.
    calendars.append(project);
    if (!m_project)
        return calendars;
    // The resources' own calendars cut the days too, so that their work lands in their own hours and
    // their own days off count. Asked afresh each time: a resource and its calendar can go at any time.
    for (qint64 identifier : m_project->resourcesOrder()) {
        const TimeLinesResource *resource = m_project->timeLinesResource(identifier);
        VLCalendar *calendar = resource ? resource->calendar() : nullptr;
        // Several resources may share one calendar; it is listed once, since its boundaries would
        // cut the day at the same times again.
        if (timelinescalendar::keepsOwnHours(calendar, project) && !calendars.contains(calendar))
            calendars.append(calendar);
    }
    return calendars;
}

QList<double> VLTimeLines::allDateComponentsWithDate(OptionalDate date, int weekDay) const
{
    // The set merges times that calendars have in common. A project day of 09:00-13:00 and
    // 14:00-18:00 with a resource working 10:00-14:00 gives five times, 09:00, 10:00, 13:00, 14:00
    // and 18:00, and so four periods.
    QSet<double> times;
    for (const VLCalendar *calendar : calendarsInUse()) {
        const std::optional<WorkSpans> spans = spansFor(calendar, weekDay, date);
        if (!spans)
            continue;
        for (const WorkSpan &span : *spans) {
            times.insert(span.begin);
            times.insert(span.end);
        }
    }
    return sortDateComponents(times);
}

QList<double> VLTimeLines::sortDateComponents(const QSet<double> &times)
{
    QList<double> sorted(times.cbegin(), times.cend());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

bool VLTimeLines::isCorrectPeriodWithStartSeconds(double start, double end, const WorkSpan &interval)
{
    const double b = interval.begin;
    const double e = interval.end;
    // True when the span covers the piece, or when the piece's end or start lies strictly inside
    // the span. Merely touching does not count: 12:00-13:00 against a span of 13:00-17:00 is
    // false. A piece that sticks out on both sides of the span does not match either, so the test
    // relies on pieces being cut at the span's own boundaries.
    return (b <= start && e >= end) || (b < end && end < e) || (b < start && start < e);
}

QList<VLTimeLineIntervalPtr> VLTimeLines::timeLineIntervalsWithPeriods(const QList<double> &periods, OptionalDate date,
                                                                       int weekDay) const
{
    QList<VLTimeLineIntervalPtr> pieces;
    // One boundary alone encloses no time.
    if (periods.size() < 2)
        return pieces;
    const PieceSources sources = sourcesFor(m_project, projectCalendar(), weekDay, date);
    // Callers with a date pass -1, and the piece's weekday is then taken from the date.
    const qint8 pieceWeekDay = qint8(weekDay == -1 && date ? DateLib::weekday(*date) : weekDay);
    for (qsizetype i = 0; i + 1 < periods.size(); ++i) {
        const double start = periods[i];
        const double end = periods[i + 1];
        QList<qint64> workers = whoWorks(sources, start, end);
        // Neighbouring boundaries may enclose a break, such as 13:00-14:00 between two spans.
        // Nobody works there, so no piece is made.
        if (workers.isEmpty())
            continue;
        const bool isDefault = workers.contains(-1);
        // The marker has to go before the list is stored, or -1 would be kept as if it were a
        // resource.
        workers.removeAll(-1);
        // A period that ends at 86,400 is handed over as 00:00:00, which the interval's
        // constructor reads as the end of the day again.
        auto piece = std::make_shared<VLTimeLineInterval>(pieceWeekDay, VLTimeLineInterval::componentsWithSeconds(start),
                                                          VLTimeLineInterval::componentsWithSeconds(end));
        piece->setResources(workers);
        piece->setIsDefaultCalendarInterval(isDefault);
        pieces.append(std::move(piece));
    }
    return pieces;
}

VLWeekTemplate VLTimeLines::getOneDefaultWeek() const
{
    VLWeekTemplate week;
    for (int weekDay = 1; weekDay <= 7; ++weekDay) {
        QList<VLTimeLineIntervalPtr> pieces =
            timeLineIntervalsWithPeriods(allDateComponentsWithDate(std::nullopt, weekDay), std::nullopt, weekDay);
        // Weekdays without work get no entry; linesForDay() then receives an empty list from the
        // lookup.
        if (!pieces.isEmpty())
            week.insert(weekDay, pieces);
    }
    return week;
}

bool VLTimeLines::isExceptionsWithDate(Date date) const
{
    return isExceptionDay(CalendarDay::fromDate(date));
}

bool VLTimeLines::isExceptionDay(const CalendarDay &day) const
{
    // One calendar with an exception is enough: the whole day is then cut afresh, since that
    // calendar's hours may bring boundaries and workers the template lacks.
    for (const VLCalendar *calendar : calendarsInUse()) {
        if (timelinescalendar::isExceptionDay(calendar, day))
            return true;
    }
    return false;
}

QList<VLTimeLine> VLTimeLines::linesForDay(Date midnight, Date nextMidnight, const QDate &localDate, int weekday,
                                           const VLWeekTemplate &week) const
{
    QList<VLTimeLineIntervalPtr> pieces;
    if (isExceptionDay(CalendarDay::fromQDate(localDate)))
        pieces = timeLineIntervalsWithPeriods(allDateComponentsWithDate(midnight, -1), midnight, -1);
    else
        pieces = week.value(weekday);
    QList<VLTimeLine> lines;
    lines.reserve(pieces.size());
    for (const VLTimeLineIntervalPtr &piece : pieces)
        lines.append(VLTimeLine(piece, midnight, nextMidnight));
    return lines;
}

QList<VLTimeLineIntervalPtr> VLTimeLines::timeLineIntervals(Date date) const
{
    return timeLineIntervalsWithPeriods(allDateComponentsWithDate(date, -1), date, -1);
}

QList<VLTimeLineDay> VLTimeLines::buildBlock(Date start, Date end) const
{
    QList<VLTimeLineDay> block;
    if (DateLib::startOfDay(start) > end)
        return block;
    // The template is made once per block from the calendars as they are now, so ordinary days
    // need no calendar lookup for their pieces.
    const VLWeekTemplate week = getOneDefaultWeek();
    // The last day is included whatever the time in `end`, because the walk compares midnights
    // with it.
    for (LocalDayWalk walk(start); walk.midnight() <= end; walk.advance()) {
        QList<VLTimeLine> lines = linesForDay(walk.midnight(), walk.nextMidnight(), walk.date(), walk.weekday(), week);
        // Days without work are left out, so the list has holes and a day's position cannot be
        // computed from its date. It also means that each day in the block has at least one line,
        // which spanStart() and spanEnd() depend on.
        if (!lines.isEmpty()) {
            const double key = lines.first().dayIndexElement();
            block.append(VLTimeLineDay(key, walk.midnight(), walk.nextMidnight(), std::move(lines)));
        }
    }
    return block;
}

void VLTimeLines::setWithStartDate(Date start, Date end)
{
    const Date first = DateLib::startOfDay(start);
    if (first > end)
        return;
    addForward(buildBlock(start, end), false, false);
    const Date last = DateLib::startOfDay(end);
    // The range widens even when the block held no working day. Growth therefore moves on past
    // days off instead of searching them again. Since one start and one end describe everything
    // built, a new stretch should touch or overlap the old one; days in between would count as
    // built.
    m_builtFrom = m_builtFrom ? earlierOf(*m_builtFrom, first) : first;
    m_builtTo = m_builtTo ? laterOf(*m_builtTo, last) : last;
}

void VLTimeLines::refreshAll()
{
    // The settings may hold a new calendar object: look at it before deciding anything.
    refreshCalendars();
    // Each calendar's boundary table is rebuilt from its plan before days are cut again.
    for (VLCalendar *calendar : m_allCalendars)
        timelinescalendar::rebuildWeekIntervals(calendar);

    // Read before the reset below, so that the rebuilt days cover the same range as before.
    OptionalDate from = m_builtFrom;
    OptionalDate to = m_builtTo;
    if (!from || !to) {
        const OptionalDate projectStart = m_project ? m_project->startDate() : std::nullopt;
        from = projectStart ? *projectStart : Date::now();
        to = DateLib::addingDays(365, *from);
    }
    m_effortTimeLines.clear();
    forgetLastLine();
    // Emptied before building, so that addForward() takes the fresh days whole and no day from the
    // earlier settings remains.
    m_generalTimeLines.clear();
    m_builtFrom.reset();
    m_builtTo.reset();
    setWithStartDate(*from, *to);
    tidyEffortLines();
}

void VLTimeLines::removeAll()
{
    m_effortTimeLines.clear();
    forgetLastLine();
    m_generalTimeLines.clear();
    // Without a range, the next checkingBoundariesTimelineWithDate() starts again from the
    // project's start, or from the date it is asked for.
    m_builtFrom.reset();
    m_builtTo.reset();
}

// ---- merging and extension ----

void VLTimeLines::addForward(const QList<VLTimeLineDay> &block, bool removedEnd, bool withoutInspections)
{
    if (block.isEmpty())
        return;
    forgetLastLine();
    // With `withoutInspections` the caller vouches that the block follows the last day; nothing is
    // checked, and the searches by key need an ascending list.
    if (m_generalTimeLines.isEmpty() || withoutInspections) {
        m_generalTimeLines.append(block);
        return;
    }
    const double first = block.first().day();
    const double last = block.last().day();
    // Growth adds a block past either end: the list grows in place rather than being copied whole.
    if (first > m_generalTimeLines.last().day()) {
        m_generalTimeLines.append(block);
        return;
    }
    // With `removedEnd` a block lying wholly before the list does not take this short way, because
    // its days may have to go; the general merge below decides that.
    if (last < m_generalTimeLines.first().day() && !removedEnd) {
        QList<VLTimeLineDay> joined;
        joined.reserve(block.size() + m_generalTimeLines.size());
        joined.append(block);
        joined.append(std::move(m_generalTimeLines));
        m_generalTimeLines = std::move(joined);
        return;
    }
    auto byKeyBelow = [](const VLTimeLineDay &day, double key) { return day.day() < key; };
    auto byKeyAbove = [](double key, const VLTimeLineDay &day) { return key < day.day(); };
    // Cached days with keys from `first` to `last` are replaced by the block, including days the
    // block no longer has. With cached days 1 to 5 and a block of 3 and 4, insertAt is 2 and
    // removeEnd is 4, so 1 and 2 stay before the block and 5 after it.
    const auto from = std::lower_bound(m_generalTimeLines.cbegin(), m_generalTimeLines.cend(), first, byKeyBelow);
    const auto to = std::upper_bound(from, m_generalTimeLines.cend(), last, byKeyAbove);
    const qsizetype insertAt = from - m_generalTimeLines.cbegin();
    const qsizetype removeEnd = to - m_generalTimeLines.cbegin();
    const bool firstWasCached = from != m_generalTimeLines.cend() && from->day() == first;

    QList<VLTimeLineDay> merged;
    // The days after the block are dropped when `removedEnd` is set and the block's first day was
    // not in the list; otherwise they are kept.
    const qsizetype keepTail = removedEnd && !firstWasCached ? 0 : m_generalTimeLines.size() - removeEnd;
    merged.reserve(insertAt + block.size() + keepTail);
    merged.append(m_generalTimeLines.mid(0, insertAt));
    merged.append(block);
    if (keepTail > 0)
        merged.append(m_generalTimeLines.mid(removeEnd));
    m_generalTimeLines = std::move(merged);
}

qint64 VLTimeLines::dayIndexWithKey(double key) const
{
    qint64 low = 0;
    qint64 high = m_generalTimeLines.size() - 1;
    while (low <= high) {
        const qint64 middle = high - (high - low) / 2;
        const double probe = m_generalTimeLines[middle].day();
        // Keys are whole seconds held in a double, so comparing for equality is exact. The key of
        // a day without work is not in the list and gives NSNotFound.
        if (probe == key)
            return middle;
        if (key < probe)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return NSNotFound;
}

qint64 VLTimeLines::previousDayIndexWithDay(const VLTimeLineDay &day) const
{
    auto below = [](const VLTimeLineDay &cached, double key) { return cached.day() < key; };
    // The day itself need not be in the list. With Monday and Friday cached, asking for Wednesday
    // gives Monday's index, and asking for Monday gives NSNotFound.
    const auto it = std::lower_bound(m_generalTimeLines.cbegin(), m_generalTimeLines.cend(), day.day(), below);
    if (it == m_generalTimeLines.cbegin())
        return NSNotFound;
    return (it - m_generalTimeLines.cbegin()) - 1;
}

qint64 VLTimeLines::nextDayIndexWithDay(const VLTimeLineDay &day) const
{
    auto above = [](double key, const VLTimeLineDay &cached) { return key < cached.day(); };
    // The upper bound passes over the day itself, so with Monday and Friday cached both Monday and
    // Wednesday give Friday's index.
    const auto it = std::upper_bound(m_generalTimeLines.cbegin(), m_generalTimeLines.cend(), day.day(), above);
    if (it == m_generalTimeLines.cend())
        return NSNotFound;
    return it - m_generalTimeLines.cbegin();
}

Date VLTimeLines::spanStart() const
{
    // Needs a list that is not empty; callers check or fill it first.
    return m_generalTimeLines.first().intervals().first().start();
}

Date VLTimeLines::spanEnd() const
{
    return m_generalTimeLines.last().intervals().last().end();
}

Date VLTimeLines::lastDayToGrow()
{
    return localMidnight(ZoneOffsets::kLastYear + kYearsGrownPastThePlanYears, 12, 31);
}

Date VLTimeLines::firstDayToGrow()
{
    return localMidnight(ZoneOffsets::kFirstYear - kYearsGrownPastThePlanYears, 1, 1);
}

Date VLTimeLines::forwardBase() const
{
    // Without a built range the list must hold a day; grownToLastDay() rules out the case of
    // neither. The range may reach past the last working day: built to a Sunday with Friday as
    // last entry, growth goes on from Monday.
    Date base = m_builtTo ? *m_builtTo : m_generalTimeLines.last().date();
    if (!m_generalTimeLines.isEmpty())
        base = laterOf(base, m_generalTimeLines.last().date());
    return base;
}

Date VLTimeLines::backwardBase() const
{
    Date base = m_builtFrom ? *m_builtFrom : m_generalTimeLines.first().date();
    if (!m_generalTimeLines.isEmpty())
        base = earlierOf(base, m_generalTimeLines.first().date());
    return base;
}

bool VLTimeLines::grownToLastDay() const
{
    // With neither a range nor a day there is nothing to grow from, which is answered as fully
    // grown so that growth stops.
    return !m_builtTo && m_generalTimeLines.isEmpty() ? true : forwardBase() >= lastDayToGrow();
}

bool VLTimeLines::grownToFirstDay() const
{
    return !m_builtFrom && m_generalTimeLines.isEmpty() ? true : backwardBase() <= firstDayToGrow();
}

bool VLTimeLines::datedDayAfter(Date date) const
{
    const CalendarDay day = CalendarDay::fromDate(date);
    return std::any_of(m_allCalendars.cbegin(), m_allCalendars.cend(), [&day](const VLCalendar *calendar) {
        const auto dated = timelinescalendar::datedDays(calendar);
        // The comparison is strict, as a dated day on `date` itself lies in the range already
        // built. The calendars are those of the last refreshCalendars().
        return dated && day < dated->second;
    });
}

bool VLTimeLines::datedDayBefore(Date date) const
{
    const CalendarDay day = CalendarDay::fromDate(date);
    return std::any_of(m_allCalendars.cbegin(), m_allCalendars.cend(), [&day](const VLCalendar *calendar) {
        const auto dated = timelinescalendar::datedDays(calendar);
        return dated && dated->first < day;
    });
}

bool VLTimeLines::forwardGrowthEnds(int emptyBlocks) const
{
    // A run of empty blocks ends the search unless a calendar has a dated day further on, since an
    // exception there may bring working time. The check for the last day comes first because
    // forwardBase() needs something built.
    return grownToLastDay() || (emptyBlocks >= kMaxEmptyBlocks && !datedDayAfter(forwardBase()));
}

bool VLTimeLines::backwardGrowthEnds(int emptyBlocks) const
{
    return grownToFirstDay() || (emptyBlocks >= kMaxEmptyBlocks && !datedDayBefore(backwardBase()));
}

bool VLTimeLines::growToFirstWorkingDay()
{
    int empty = 0;
    // `empty` counts blocks in a row without a working day. The past is searched only when the way
    // forward leaves the list empty.
    for (int blocks = 0; m_generalTimeLines.isEmpty() && blocks < kMaxBlocksPerGrowth && !forwardGrowthEnds(empty); ++blocks)
        empty = growForward() > 0 ? 0 : empty + 1;
    // Starts from zero again, or the empty blocks ahead would cut the search backward short.
    empty = 0;
    for (int blocks = 0; m_generalTimeLines.isEmpty() && blocks < kMaxBlocksPerGrowth && !backwardGrowthEnds(empty); ++blocks)
        empty = growBackward() > 0 ? 0 : empty + 1;
    return !m_generalTimeLines.isEmpty();
}

qint64 VLTimeLines::growForward(int days)
{
    if (grownToLastDay())
        return 0;
    const Date base = forwardBase();
    const qsizetype before = m_generalTimeLines.size();
    // Begins on the day after the base, so nothing is built twice: from 31 December with 30 days
    // it covers 1 to 30 January. The last day to grow caps the end.
    setWithStartDate(DateLib::addingDays(1, base), earlierOf(DateLib::addingDays(days, base), lastDayToGrow()));
    // Working days gained, not days searched: 0 may mean a block of days off as well as a reached
    // limit.
    return m_generalTimeLines.size() - before;
}

qint64 VLTimeLines::growBackward(int days)
{
    if (grownToFirstDay())
        return 0;
    const Date base = backwardBase();
    const qsizetype before = m_generalTimeLines.size();
    // The mirror of growForward(): from 31 January with 30 days it covers 1 to 30 January.
    setWithStartDate(laterOf(DateLib::addingDays(-days, base), firstDayToGrow()), DateLib::addingDays(-1, base));
    return m_generalTimeLines.size() - before;
}

void VLTimeLines::checkingBoundariesTimelineWithDate(OptionalDate date)
{
    if (!date)
        return;
    const Date target = *date;
    bool built = false;
    if (m_generalTimeLines.isEmpty()) {
        // Nothing was built yet, so a first stretch of 365 days is laid from the project's start,
        // or from the wanted date when the project has none.
        if (!m_builtFrom) {
            const OptionalDate projectStart = m_project ? m_project->startDate() : std::nullopt;
            const Date start = projectStart ? *projectStart : target;
            setWithStartDate(start, DateLib::addingDays(365, start));
        } else if (!datedDayAfter(forwardBase()) && !datedDayBefore(backwardBase())) {
            return; // built before and found no working time, nor can a day further on have any
        }
        // Days off may run for years from where the days were first built (today, or the project's start).
        if (m_generalTimeLines.isEmpty() && !growToFirstWorkingDay())
            return;
        built = true;
    }
    int empty = 0;
    int blocks = 0;
    if (target < spanStart()) {
        // The loop may stop before the date is reached, at the block limit or where growth ends,
        // so afterwards the date can still lie outside the list.
        while (target < spanStart() && blocks < kMaxBlocksPerGrowth && !backwardGrowthEnds(empty)) {
            empty = growBackward() > 0 ? 0 : empty + 1;
            ++blocks;
        }
        built = true;
    } else if (target > spanEnd()) {
        while (target > spanEnd() && blocks < kMaxBlocksPerGrowth && !forwardGrowthEnds(empty)) {
            empty = growForward() > 0 ? 0 : empty + 1;
            ++blocks;
        }
        built = true;
    }
    // A date already within the list changes nothing and skips the tidying.
    if (built)
        tidyEffortLines();
}

bool VLTimeLines::growAheadSlice(Date until, int margin)
{
    if (m_generalTimeLines.isEmpty() || grownToLastDay())
        return false;
    const Date wanted = earlierOf(DateLib::addingDays(margin, DateLib::startOfDay(until)), lastDayToGrow());
    const bool grow = forwardBase() < wanted;
    // At most one block per call; returning true asks for another turn, which goes on from the new
    // base.
    if (grow)
        growForward();
    // The lines of the items' keys follow the days; each is extended from what it held. Lines of many
    // resource sets take several turns.
    constexpr qint64 kSliceNs = 6'000'000;
    QElapsedTimer clock;
    clock.start();
    bool extended = false;
    const auto walkedNow = [this] {
        return IdleGrowth::Walked{m_project, m_linesChanges};
    };
    // The walk over all tasks is skipped while the project and the change count are those noted
    // after the last complete walk.
    if (m_project && !(m_growAhead.walked && *m_growAhead.walked == walkedNow())) {
        QString previous;
        for (const TimeLinesTask *task : m_project->timeLinesTasks()) {
            if (!task)
                continue;
            QString made;
            const QString &key = keyForTask(task, made);
            // An item that walks its lengths on the calendar's line has its own made only when asked for.
            if (key == previous || !hoursOf(task))
                continue;
            previous = key;
            const VLEffortLinePtr line = m_effortTimeLines.value(key);
            // A line with no working day stays empty however often it is made.
            if (line && (line->isEmpty() || !isStale(*line)))
                continue;
            // The 6 ms limit applies once a line has been extended, so each turn makes progress
            // even if a single line takes longer. Returning here leaves the walk unrecorded, and
            // the next turn passes over the lines already done.
            if (extended && clock.nsecsElapsed() > kSliceNs)
                return true;
            updateCalendarLineWithTask(task, key);
            extended = true;
        }
        m_growAhead.walked = walkedNow();
    }
    // False means that neither days nor lines had anything left to do, which lets the timer rest.
    return grow || extended;
}

void VLTimeLines::growAheadWhileIdle(std::function<OptionalDate()> until)
{
    // A later call replaces the function and reuses the timer, whose handler reads the member
    // afresh each time.
    m_growAhead.until = std::move(until);
    if (!m_growAhead.timer) {
        m_growAhead.timer = std::make_unique<QTimer>();
        m_growAhead.timer->setSingleShot(true);
        // A single shot with interval 0 fires once the event loop has handled what was waiting,
        // and is started again for each further slice.
        m_growAhead.timer->setInterval(0);
        m_growAhead.timer->callOnTimeout([this] {
            // Asked on every turn, so an end date that moves meanwhile is followed; no date stops
            // the growth until the next call.
            const OptionalDate end = m_growAhead.until ? m_growAhead.until() : std::nullopt;
            // One block a turn: input waiting meanwhile goes first.
            if (end && growAheadSlice(*end))
                m_growAhead.timer->start();
        });
    }
    m_growAhead.timer->start();
}

void VLTimeLines::tidyEffortLines()
{
    // Runs once after the days are complete, so a date that took several blocks to reach costs one
    // tidying rather than one per block.
    removeNotUsedCalendarLines();
    addCalendarLines();
}
