/*
 * Turns times of day into working pieces on real dates, and those pieces into effort for a task.
 * An interval keeps its times as seconds from midnight; a time line places it on a day, following
 * the zone's clock; a day gathers its time lines and runs an effort total through them. The rate
 * terms, built once from a task's work resources, say how much effort a piece yields. Tasks with
 * equal assignments get the same key text, held in one process-wide set.
 */
#include "worktime/VLTimeLinePieces.h"

#include "platform/ZoneOffsets.h"
#include "worktime/TimeLinesCalendarAccess.h"
#include "worktime/VLTimeLineEfforts.h"

#include <QLocale>
#include <QMutex>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// Items with the same assignments hold one string for their key: the time lines know a line they
// prepared by the address of the key it was asked with. Keys are few (one per set of assignments).
QString shared(const QString &key)
{
    static QMutex lock;
    static QSet<QString> keys;
    // The lock covers both the lookup and the insertion, so two threads asking for a new key
    // cannot each store a string of their own. Keys stay in the set for the life of the process.
    QMutexLocker locker(&lock);
    if (const auto found = keys.constFind(key); found != keys.cend())
        return *found;
    keys.insert(key);
    return key;
}

int fieldOrZero(int value)
{
    return DateComponents::isSet(value) ? value : 0;
}

constexpr double kSecondsPerDay = 86400.0;

} // namespace

// ---- VLTimeLineInterval ----

VLTimeLineInterval::VLTimeLineInterval(qint8 weekDay, const DateComponents &start, const DateComponents &end)
    : m_start(start), m_end(end), m_weekDay(weekDay)
{
    m_startInterval = timeIntervalWithComponents(start);
    // The end is read by the rule that midnight closes the day: 22:00 to 00:00 gives 79,200 and
    // 86,400, a length of 7,200 instead of a negative one.
    m_endInterval = timeIntervalEndWithComponents(end);
    m_interval = m_endInterval - m_startInterval;
}

double VLTimeLineInterval::timeIntervalWithComponents(const DateComponents &components)
{
    return (double(fieldOrZero(components.hour)) * 60.0 + fieldOrZero(components.minute)) * 60.0
        + fieldOrZero(components.second);
}

double VLTimeLineInterval::timeIntervalEndWithComponents(const DateComponents &components)
{
    if (fieldOrZero(components.hour) == 0 && fieldOrZero(components.minute) == 0 && fieldOrZero(components.second) == 0)
        return kSecondsPerDay;
    return timeIntervalWithComponents(components);
}

DateComponents VLTimeLineInterval::componentsWithSeconds(double seconds)
{
    // Fractions of a second are dropped. 34,200 gives 09:30:00; 86,400 wraps to 00:00:00, which
    // timeIntervalEndWithComponents() turns back into 86,400 when it is read as an end.
    qint64 whole = qint64(std::floor(seconds));
    if (whole >= qint64(kSecondsPerDay))
        whole = 0;
    DateComponents c;
    c.hour = int(whole / 3600);
    c.minute = int(whole / 60 % 60);
    c.second = int(whole % 60);
    return c;
}

// ---- rate ----

TimeLinesRateTerms TimeLinesRateTerms::forTask(const TimeLinesTask *task)
{
    TimeLinesRateTerms result;
    if (!task)
        return result;
    const QHash<qint64, double> assignments = task->resources();
    if (assignments.isEmpty())
        return result;
    const TimeLinesProject *project = task->timeLinesProject();
    if (!project)
        return result;
    for (auto it = assignments.cbegin(); it != assignments.cend(); ++it) {
        const TimeLinesResource *resource = project->timeLinesResource(it.key());
        if (!resource || !resource->isWorkResource())
            continue;
        const bool own = timelinescalendar::keepsOwnHours(resource->calendar(), project->projectCalendar());
        // A resource gives no more than its own unit: 150 assigned against a unit of 100 counts as
        // 1.0, and 50 as 0.5.
        result.terms.append({std::min(it.value(), resource->unit()) / 100.0, resource->productivity(), it.key(), own});
    }
    return result;
}

double TimeLinesRateTerms::yieldOn(const VLTimeLineInterval &piece) const
{
    const double seconds = piece.interval();
    if (terms.isEmpty())
        return piece.isDefaultCalendarInterval() ? seconds : 0.0;
    double sum = 0.0;
    // Tells two zero sums apart: when nobody works in the piece it yields 0, but when someone
    // works and the terms add up to nothing, the piece yields its plain length.
    bool anyWorks = false;
    for (const Term &term : terms) {
        const bool works = term.ownCalendar ? piece.resources().contains(term.resource) : piece.isDefaultCalendarInterval();
        if (!works)
            continue;
        anyWorks = true;
        // For a piece of 14,400 seconds, half a resource at productivity 100 adds 0.5 * 14,400 =
        // 7,200 effort seconds.
        sum += term.unitsFraction * (seconds * term.productivity / 100.0);
    }
    if (!anyWorks)
        return 0.0;
    return sum == 0.0 ? seconds : sum;
}

double TimeLinesRateTerms::yield(double seconds) const
{
    // Counts every term whether or not its resource works in a given piece; yieldOn() is the one
    // that looks at the piece.
    double sum = 0.0;
    for (const Term &term : terms)
        sum += term.unitsFraction * (seconds * term.productivity / 100.0);
    return sum == 0.0 ? seconds : sum;
}

double TimeLinesRateTerms::rate() const
{
    double sum = 0.0;
    for (const Term &term : terms)
        sum += term.unitsFraction * term.productivity / 100.0;
    // The 1.0 matches yield(), which returns the seconds unchanged when its sum is zero.
    return sum == 0.0 ? 1.0 : sum;
}

// ---- VLTimeLine ----

VLTimeLine::VLTimeLine(VLTimeLineIntervalPtr lineInterval, Date date)
    : VLTimeLine(std::move(lineInterval), ZoneOffsets::localDate(date))
{
}

VLTimeLine::VLTimeLine(VLTimeLineIntervalPtr lineInterval, const QDate &day)
    : m_lineInterval(std::move(lineInterval))
{
    // The times of day by the date's own clock: a time shown twice is its first showing, and one the
    // clock skips is where it jumped.
    m_start = ZoneOffsets::localInstant(day, int(m_lineInterval->startInterval()));
    // An end of 86,400 is the next day's midnight, so a piece that runs to the end of the day also
    // ends rightly on a day of 23 or 25 hours.
    m_end = m_lineInterval->endInterval() >= kSecondsPerDay
        ? ZoneOffsets::localMidnight(day.addDays(1))
        : ZoneOffsets::localInstant(day, int(m_lineInterval->endInterval()));
    m_dayIndexElement = ZoneOffsets::localMidnight(day).secsSinceEpoch();
}

VLTimeLine::VLTimeLine(VLTimeLineIntervalPtr lineInterval, Date midnight, Date nextMidnight)
    : m_lineInterval(std::move(lineInterval))
{
    const double startSeconds = m_lineInterval->startInterval();
    const double endSeconds = m_lineInterval->endInterval();
    // An ordinary day: the clock runs evenly, so the pieces are plain offsets from midnight.
    if (nextMidnight.timeIntervalSinceDate(midnight) == kSecondsPerDay) {
        // A start of 09:00 is midnight plus 32,400 seconds. This holds just for days of exactly
        // 86,400 seconds; other days go through the zone lookup of the constructor above.
        m_start = midnight.addingTimeInterval(startSeconds);
        m_end = endSeconds == kSecondsPerDay ? nextMidnight : midnight.addingTimeInterval(endSeconds);
        m_dayIndexElement = midnight.secsSinceEpoch();
    } else {
        *this = VLTimeLine(m_lineInterval, ZoneOffsets::localDate(midnight));
    }
}

double VLTimeLine::sumResourcesIntervalWithTask(const TimeLinesTask *task) const
{
    return TimeLinesRateTerms::forTask(task).yield(m_lineInterval->interval());
}

double VLTimeLine::coefficientDurationEffortWithTask(const TimeLinesTask *task) const
{
    const double interval = m_lineInterval->interval();
    // A piece without length would divide by zero below, so the rate is taken from the terms
    // directly.
    if (interval == 0.0)
        return TimeLinesRateTerms::forTask(task).rate();
    return sumResourcesIntervalWithTask(task) / interval;
}

// ---- VLTimeLineDay ----

VLTimeLineDay::VLTimeLineDay(double day, Date date, Date nextDate, QList<VLTimeLine> intervals)
    : m_day(day), m_date(date), m_nextDate(nextDate), m_intervals(std::move(intervals))
{
}

double VLTimeLineDay::dayIndexElement(Date date)
{
    return DateLib::startOfDay(date).secsSinceEpoch();
}

QString VLTimeLineDay::idEffortTimeLineWithTask(const TimeLinesTask *task)
{
    if (!task)
        return QStringLiteral("None");
    // The key follows the task's resource order because a QHash iterates in no fixed order, and
    // equal assignments must give equal text.
    const QList<qint64> order = task->orderResources();
    if (order.isEmpty())
        return QStringLiteral("None");
    const QHash<qint64, double> assignments = task->resources();
    std::vector<std::pair<qint64, double>> ordered;
    ordered.reserve(size_t(order.size()));
    // A resource in the order without an assignment still enters the key, with 0 units.
    for (qint64 identifier : order)
        ordered.emplace_back(identifier, assignments.value(identifier, 0.0));
    return idEffortTimeLineWithAssignments(ordered);
}

QString VLTimeLineDay::idEffortTimeLineWithAssignments(const std::vector<std::pair<qint64, double>> &ordered)
{
    if (ordered.empty())
        return QStringLiteral("None");
    QString key;
    key.reserve(qsizetype(ordered.size()) * 12);
    for (const auto &[identifier, units] : ordered) {
        // Whole numbers get a ".0", so resource 7 with 100 units becomes |7.100.0|. Infinite and
        // not-a-number values keep their text as it is.
        QString text = QString::number(units, 'f', QLocale::FloatingPointShortest);
        if (std::isfinite(units) && !text.contains(QLatin1Char('.')))
            text += QStringLiteral(".0");
        key += QLatin1Char('|') + QString::number(identifier) + QLatin1Char('.') + text + QLatin1Char('|');
    }
    return shared(key);
}

QList<VLTimeLineEffort> VLTimeLineDay::effortIntervalWithTerms(const TimeLinesRateTerms &terms, double runningTotal) const
{
    // Each segment begins where the one before ended. Starting from 28,800, a piece of 14,400
    // seconds at rate 0.5 runs from 28,800 to 36,000. The total is passed by value, so a caller
    // going on to the next day takes it from the last segment's end.
    QList<VLTimeLineEffort> segments;
    segments.reserve(m_intervals.size());
    for (const VLTimeLine &line : m_intervals) {
        const double interval = line.lineInterval().interval();
        // A piece in which nobody of the task works still gets a segment, with equal totals and
        // coefficient 0, so segments and pieces keep the same positions.
        const double yield = terms.yieldOn(line.lineInterval());
        const double coefficient = interval != 0.0 ? yield / interval : terms.rate();
        segments.append(VLTimeLineEffort(runningTotal, runningTotal + yield, line, coefficient));
        runningTotal += yield;
    }
    return segments;
}
