#include "worktime/VLTimeLines.h"

#include "platform/DateLib.h"
#include "platform/DerivedSeconds.h"
#include "platform/Log.h"

#include <cmath>
#include <cstdio>

namespace {

const VLTimeLineEffort &lastSegment(const VLEffortLine &line)
{
    return line.last().dayEfforts().last();
}

// A piece in which nobody of the task works yields nothing: its segment is empty.
bool yieldsWork(const VLTimeLineEffort &segment)
{
    return segment.end() > segment.start();
}

// The working segment before segment `segment` of entry `day`, across days; null at the very beginning.
const VLTimeLineEffort *previousSegment(const VLEffortLine &line, qint64 day, qint64 segment)
{
    for (;;) {
        if (segment > 0) {
            --segment;
        } else if (day > 0) {
            --day;
            segment = line[day].dayEfforts().size() - 1;
            if (segment < 0)
                continue;
        } else {
            return nullptr;
        }
        const VLTimeLineEffort &found = line[day].dayEfforts()[segment];
        if (yieldsWork(found))
            return &found;
    }
}

// The first working segment after segment `segment` of entry `day`, across days; null past the line's end.
const VLTimeLineEffort *nextSegment(const VLEffortLine &line, qint64 day, qint64 segment)
{
    for (;;) {
        ++segment;
        if (segment >= line[day].dayEfforts().size()) {
            if (day + 1 >= line.size())
                return nullptr;
            ++day;
            segment = -1;
            continue;
        }
        const VLTimeLineEffort &found = line[day].dayEfforts()[segment];
        if (yieldsWork(found))
            return &found;
    }
}

void writeLogLine(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Effort the task's terms yield on the given days.
double effortOfDays(const TimeLinesRateTerms &terms, const QList<VLTimeLineDay> &days, qsizetype from, qsizetype to)
{
    double total = 0.0;
    for (qsizetype i = from; i < to; ++i) {
        for (const VLTimeLine &line : days[i].intervals())
            total += terms.yieldOn(line.lineInterval());
    }
    return total;
}

} // namespace

bool VLTimeLines::isStale(const VLEffortLine &line) const
{
    const OptionalDate lineFirst = line.isEmpty() ? OptionalDate() : OptionalDate(line.first().date());
    const OptionalDate lineLast = line.isEmpty() ? OptionalDate() : OptionalDate(line.last().date());
    const OptionalDate daysFirst = m_generalTimeLines.isEmpty() ? OptionalDate() : OptionalDate(m_generalTimeLines.first().date());
    const OptionalDate daysLast = m_generalTimeLines.isEmpty() ? OptionalDate() : OptionalDate(m_generalTimeLines.last().date());
    return lineFirst != daysFirst || lineLast != daysLast;
}

VLEffortLinePtr VLTimeLines::rebuiltLine(const TimeLinesTask *task, const QString &key)
{
    updateCalendarLineWithTask(task, key);
    return getEffortLine(key);
}

VLTimeLines::LineRef VLTimeLines::preparedLine(const TimeLinesTask *task, const QString &key, Date date)
{
    if (const Prepared *slot = preparedFor(key); slot && slot->from <= date && date <= slot->to)
        return LineRef::borrowed(slot->line.get());
    checkingBoundariesTimelineWithDate(date);
    VLEffortLinePtr line = getEffortLine(key);
    if (!line || line->isEmpty() || isStale(*line))
        line = rebuiltLine(task, key);
    if (!line || line->isEmpty())
        return {};
    keepPrepared(key, line);
    return LineRef(std::move(line));
}

std::optional<VLTimeLines::Location> VLTimeLines::locate(const VLEffortLine &line, Date date, bool fromStart) const
{
    const VLTimeLineIndexes found = searchIndexesWithDateNear(date, line, m_dayHint);
    if (found.day != NSNotFound)
        m_dayHint = found.day;
    if (found.day != NSNotFound && found.segment != NSNotFound) {
        const VLTimeLineEffort &segment = line[found.day].dayEfforts()[found.segment];
        const VLTimeLine &piece = segment.timeLine();
        const double base = fromStart
            ? segment.start() + date.timeIntervalSinceDate(piece.start()) * segment.coefficientDurationEffort()
            : segment.end() - piece.end().timeIntervalSinceDate(date) * segment.coefficientDurationEffort();
        return Location{base, found.day};
    }
    if (found.day != NSNotFound) {
        const VLTimeLineEfforts &entry = line[found.day];
        const QList<VLTimeLineEffort> &segments = entry.dayEfforts();
        if (date >= segments.last().timeLine().end())
            return Location{segments.last().end(), found.day};
        const qint64 available = entry.searchAvailableDateIndex(date);
        if (available == NSNotFound)
            return std::nullopt;
        return Location{segments[available].start(), found.day};
    }
    const qint64 next = firstEntryAfterNear(line, date, m_dayHint);
    if (next == NSNotFound)
        return std::nullopt;
    m_dayHint = next;
    return Location{line[next].dayEfforts().first().start(), next};
}

std::optional<double> VLTimeLines::placedRunningTotal(const VLEffortLine &line, Date date, bool fromStart) const
{
    const Placement &placed = m_lastPlacement;
    if (placed.line != &line)
        return std::nullopt;
    if (fromStart)
        return date == placed.start ? std::optional<double>(placed.base) : std::nullopt;
    // Where the walk would find the same piece: inside its day, and inside the piece past its start
    // (a start the piece before ends at belongs to that one).
    const qint64 day = placed.found.day;
    const qint64 index = placed.found.segment;
    if (day < 0 || day >= line.size() || !(line[day].date() <= date && date < line[day].nextDate()))
        return std::nullopt;
    const QList<VLTimeLineEffort> &segments = line[day].dayEfforts();
    if (index < 0 || index >= segments.size())
        return std::nullopt;
    const VLTimeLineEffort &segment = segments[index];
    const VLTimeLine &piece = segment.timeLine();
    if (!(date <= piece.end() && (piece.start() < date || (index == 0 && piece.start() == date))))
        return std::nullopt;
    m_dayHint = day;
    return segment.end() - piece.end().timeIntervalSinceDate(date) * segment.coefficientDurationEffort();
}

double VLTimeLines::runningTotal(const VLEffortLine &line, Date date, bool fromStart) const
{
    if (const std::optional<double> placed = placedRunningTotal(line, date, fromStart))
        return *placed;
    if (const std::optional<Location> location = locate(line, date, fromStart))
        return location->base;
    // Beyond the line's last working day: everything it holds.
    return lastSegment(line).end();
}

// ---- measuring ----

qint64 VLTimeLines::effortSeconds(const TimeLinesTask *task, OptionalDate startDate, OptionalDate endDate)
{
    return derivedseconds::whole(effortBetween(task, startDate, endDate));
}

double VLTimeLines::effortBetween(const TimeLinesTask *task, OptionalDate startDate, OptionalDate endDate)
{
    if (!startDate || !endDate)
        return 0;
    QString made;
    const QString &key = keyForTask(task, made);
    // A line prepared since the days last changed serves as it is for dates inside the days it saw.
    LineRef line;
    const Prepared *slot = preparedFor(key);
    auto inside = [slot](Date date) { return slot->from <= date && date <= slot->to; };
    if (!slot || !inside(*startDate) || !inside(*endDate)) {
        checkingBoundariesTimelineWithDate(startDate);
        checkingBoundariesTimelineWithDate(endDate);
        slot = preparedFor(key);
    }
    if (slot) {
        line = LineRef::borrowed(slot->line.get());
    } else {
        VLEffortLinePtr held = getEffortLine(key);
        if (held && held->isEmpty())
            return 0;
        if (!held || isStale(*held))
            held = rebuiltLine(task, key);
        if (!held || held->isEmpty())
            return 0;
        keepPrepared(key, held);
        line = LineRef(std::move(held));
    }
    const double startTotal = runningTotal(*line, *startDate, true);
    const double endTotal = runningTotal(*line, *endDate, false);
    return endTotal - startTotal;
}

// An item whose lengths are the working time of its span walks and measures them on the calendar's
// line unless someone on it keeps hours of their own: the rates scale every piece alike, so its own
// line would give the same times, and a new rate or a new tally of people would build that line anew.
const TimeLinesTask *VLTimeLines::hoursOf(const TimeLinesTask *task)
{
    if (!task || !task->lengthIsHoursOnly())
        return task;
    return TimeLinesRateTerms::forTask(task).keepsOwnHours() ? task : nullptr;
}

// The effort converted before it is cut to whole seconds: at a low rate (a group's line, say) a second
// of effort cut away would lose many seconds of work.
qint64 VLTimeLines::workSeconds(const TimeLinesTask *task, OptionalDate startDate, OptionalDate endDate)
{
    task = hoursOf(task);
    return derivedseconds::whole(convertEffortToDuration(task, effortBetween(task, startDate, endDate)));
}

OptionalDate VLTimeLines::removeMillisecondsWithDate(OptionalDate date)
{
    if (!date)
        return std::nullopt;
    // On the instant itself: built again from its wall-clock fields, a time the clock shows twice
    // would become its first showing.
    return Date::fromSecsSinceEpoch(std::floor(date->secsSinceEpoch()));
}

OptionalDate VLTimeLines::availabilityDate(OptionalDate date, const TimeLinesTask *task)
{
    TQPrintLog::printLog(QStringLiteral("availabilityDate"));
    if (!date)
        return std::nullopt;
    QString made;
    const QString &key = keyForTask(task, made);
    const LineRef line = preparedLine(task, key, *date);
    if (!line)
        return std::nullopt;
    const VLTimeLineIndexes found = searchIndexesWithDate(*date, *line);
    if (found.day != NSNotFound && found.segment != NSNotFound) {
        TQPrintLog::printLog(QStringLiteral("availabilityDate End3"));
        return date;
    }
    if (found.day != NSNotFound) {
        TQPrintLog::printLog(QStringLiteral("availabilityDate End1"));
        const VLTimeLineEfforts &entry = (*line)[found.day];
        if (*date >= entry.dayEfforts().last().timeLine().end()) {
            if (found.day + 1 >= line->size())
                return std::nullopt;
            return (*line)[found.day + 1].dayEfforts().first().timeLine().start();
        }
        const qint64 available = entry.searchAvailableDateIndex(*date);
        if (available == NSNotFound)
            return std::nullopt;
        return entry.dayEfforts()[available].timeLine().start();
    }
    TQPrintLog::printLog(QStringLiteral("availabilityDate End2"));
    const qint64 next = firstEntryAfter(*line, *date);
    if (next == NSNotFound)
        return std::nullopt;
    return (*line)[next].dayEfforts().first().timeLine().start();
}

// ---- rate conversions ----

namespace {
double rateOf(const TimeLinesTask *task)
{
    if (task) {
        if (const std::optional<double> known = task->knownRate())
            return *known;
    }
    return TimeLinesRateTerms::forTask(task).rate();
}
} // namespace

double VLTimeLines::convertDurationToEffort(const TimeLinesTask *task, double duration)
{
    return derivedseconds::snapped(duration * rateOf(task));
}

double VLTimeLines::convertEffortToDuration(const TimeLinesTask *task, double effort)
{
    return derivedseconds::snapped(effort / rateOf(task));
}

// ---- growth for a target effort ----

bool VLTimeLines::growForwardForEffort(const TimeLinesRateTerms &terms, double lineEnd, double target)
{
    int empty = 0;
    int blocks = 0;
    while (lineEnd < target) {
        if (blocks >= kMaxBlocksPerGrowth || forwardGrowthEnds(empty))
            return false;
        const qsizetype before = m_generalTimeLines.size();
        const qint64 added = growForward();
        ++blocks;
        empty = added > 0 ? 0 : empty + 1;
        // Forward blocks are appended, so the new days are the tail of the list.
        lineEnd += effortOfDays(terms, m_generalTimeLines, before, m_generalTimeLines.size());
    }
    return true;
}

bool VLTimeLines::growBackwardForEffort(const TimeLinesRateTerms &terms, double deficit)
{
    int empty = 0;
    int blocks = 0;
    double gained = 0.0;
    while (gained < deficit) {
        if (blocks >= kMaxBlocksPerGrowth || backwardGrowthEnds(empty))
            return false;
        const qsizetype before = m_generalTimeLines.size();
        const qint64 added = growBackward();
        ++blocks;
        empty = added > 0 ? 0 : empty + 1;
        // Backward blocks are put in front of the list.
        gained += effortOfDays(terms, m_generalTimeLines, 0, m_generalTimeLines.size() - before);
    }
    return true;
}

// ---- adding and subtracting ----

OptionalDate VLTimeLines::addWorkTimeIntervalEffort(const TimeLinesTask *task, double effort, OptionalDate startDate,
                                                    bool forStartDate)
{
    if (!startDate || std::isnan(effort))
        return std::nullopt;
    if (effort < 0.0)
        return minusWorkTimeIntervalEffort(task, -effort, startDate, forStartDate);
    QString made;
    const QString &key = keyForTask(task, made);
    // Only growth needs the terms, and a re-date seldom grows: they are looked up then.
    auto terms = [task] { return TimeLinesRateTerms::forTask(task); };

    LineRef line = preparedLine(task, key, *startDate);
    if (!line)
        return std::nullopt;
    VLTimeLineIndexes found;
    double target = 0.0;
    // The same placement on the same line as the last one finds the same segment: a relation asks for
    // the start after the end its predecessor was just given, from the same start with the same effort.
    if (m_lastPlacement.line == line.get() && m_lastPlacement.start == *startDate && m_lastPlacement.effort == effort) {
        found = m_lastPlacement.found;
        target = m_lastPlacement.target;
    } else {
        std::optional<Location> location = locate(*line, *startDate, true);
        if (!location)
            return std::nullopt;
        target = location->base + effort;

        // A target at the very first working moment of the cache has no earlier piece to end in:
        // an end there belongs to the working day before, so the cache grows back once to find it.
        if (target == 0.0 && !forStartDate) {
            if (growBackwardForEffort(terms(), std::numeric_limits<double>::min())) {
                line = rebuiltLine(task, key);
                location = locate(*line, *startDate, true);
                if (!location)
                    return std::nullopt;
                target = location->base + effort;
            }
        }
        if (target == 0.0) {
            const VLTimeLineEffort &first = line->first().dayEfforts().first();
            if (yieldsWork(first))
                return first.timeLine().start();
            const VLTimeLineEffort *working = nextSegment(*line, 0, 0);
            return working ? OptionalDate(working->timeLine().start()) : std::nullopt;
        }

        if (lastSegment(*line).end() < target) {
            if (!growForwardForEffort(terms(), lastSegment(*line).end(), target))
                return std::nullopt;
            line = rebuiltLine(task, key);
            if (!line || line->isEmpty())
                return std::nullopt;
        }

        found =
            searchIndexesWithEffortNear(target, *line, std::max<qint64>(location->day - 1, 0), line->size() - 1);
        // An end on a day's first working moment belongs to the last day that gave work, which can lie
        // behind days cut only by other people's hours (a night shift's weekend).
        if (found.day == NSNotFound && location->day > 1)
            found = searchIndexesWithEffort(target, *line, 0, location->day);
        // The title only for the log: reading it touches every task's string on a re-date.
        auto title = [task] { return task ? task->title() : QString(); };
        if (found.day == NSNotFound) {
            writeLogLine(QStringLiteral("addWorkTimeInterval ") + title() + QStringLiteral(" відсутній день закінчення"));
            return std::nullopt;
        }
        if (found.segment == NSNotFound) {
            writeLogLine(QStringLiteral("addWorkTimeInterval ") + title() + QStringLiteral(" відсутня година закінчення"));
            return std::nullopt;
        }
        m_lastPlacement = Placement{line.get(), *startDate, effort, location->base, target, found};
    }
    m_dayHint = found.day;
    const VLTimeLineEffort &segment = (*line)[found.day].dayEfforts()[found.segment];
    const double remaining = derivedseconds::snapped((segment.end() - target) / segment.coefficientDurationEffort());
    if (!forStartDate || remaining != 0.0)
        return segment.timeLine().end().addingTimeInterval(-remaining);

    // A start that lands on the end of a piece moves on to the start of the next one the task works in.
    if (const VLTimeLineEffort *next = nextSegment(*line, found.day, found.segment))
        return next->timeLine().start();

    // A whole block, not a few days: a chain of tasks ends here again and again as it grows, and every
    // growth rebuilds the effort lines.
    const qsizetype before = m_generalTimeLines.size();
    growForward();
    if (m_generalTimeLines.size() == before && !growForwardForEffort(terms(), 0.0, std::numeric_limits<double>::min()))
        return std::nullopt;
    line = rebuiltLine(task, key);
    if (!line || found.day >= line->size())
        return std::nullopt;
    const VLTimeLineEffort *next = nextSegment(*line, found.day, found.segment);
    return next ? OptionalDate(next->timeLine().start()) : std::nullopt;
}

OptionalDate VLTimeLines::minusWorkTimeIntervalEffort(const TimeLinesTask *task, double effort, OptionalDate endDate,
                                                      bool forStartDate)
{
    if (!endDate || std::isnan(effort))
        return std::nullopt;
    if (effort < 0.0)
        return addWorkTimeIntervalEffort(task, -effort, endDate, forStartDate);
    QString made;
    const QString &key = keyForTask(task, made);
    const TimeLinesRateTerms terms = TimeLinesRateTerms::forTask(task);

    LineRef line = preparedLine(task, key, *endDate);
    if (!line)
        return std::nullopt;

    // At most: one backward growth for the target, one for an end at the very first working moment,
    // and one forward growth for a target in the cache's last effort second.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const std::optional<Location> location = locate(*line, *endDate, false);
        if (!location)
            return std::nullopt;
        const double target = location->base - effort;
        if (target < 0.0) {
            if (!growBackwardForEffort(terms, -target))
                return std::nullopt;
            line = rebuiltLine(task, key);
            continue;
        }

        // One effort second more, so that a target on the boundary of two pieces resolves to the later.
        VLTimeLineIndexes found = searchIndexesWithEffortBackFrom(target + 1.0, *line, location->day + 1);
        if (found.day == NSNotFound && target + 1.0 > lastSegment(*line).end() && target <= lastSegment(*line).end()) {
            // The target lies in the cache's last effort second: the later piece is not cached yet.
            if (growForward() > 0) {
                line = rebuiltLine(task, key);
                continue;
            }
            found = searchIndexesWithEffort(target, *line);
        }
        if (found.day == NSNotFound || found.segment == NSNotFound)
            return std::nullopt;

        const VLTimeLineEffort &segment = (*line)[found.day].dayEfforts()[found.segment];
        const double offset = derivedseconds::snapped((target - segment.start()) / segment.coefficientDurationEffort());
        const VLTimeLineEffort *previous = previousSegment(*line, found.day, found.segment);
        if (forStartDate || offset != 0.0) {
            if (offset >= 0.0 || !previous)
                return segment.timeLine().start().addingTimeInterval(offset);
            return previous->timeLine().end().addingTimeInterval(offset);
        }
        if (previous)
            return previous->timeLine().end();
        // An end at the very first working moment of the cache: the end of the working day before it.
        if (!growBackwardForEffort(terms, std::numeric_limits<double>::min()))
            return segment.timeLine().start();
        line = rebuiltLine(task, key);
    }
    return std::nullopt;
}

OptionalDate VLTimeLines::addWorkTimeIntervalDuration(const TimeLinesTask *task, double duration,
                                                      OptionalDate startDate, bool forStartDate)
{
    task = hoursOf(task);
    if (duration != 0.0)
        return addWorkTimeIntervalEffort(task, convertDurationToEffort(task, duration), startDate, forStartDate);
    VLCalendar *calendar = m_project ? m_project->projectCalendar() : nullptr;
    if (!calendar || !startDate)
        return std::nullopt;
    return timelinescalendar::addWorkTime(calendar, 0.0, *startDate, forStartDate);
}

OptionalDate VLTimeLines::minusWorkTimeIntervalDuration(const TimeLinesTask *task, double duration,
                                                        OptionalDate endDate, bool forStartDate)
{
    task = hoursOf(task);
    if (duration != 0.0)
        return minusWorkTimeIntervalEffort(task, convertDurationToEffort(task, duration), endDate, forStartDate);
    VLCalendar *calendar = m_project ? m_project->projectCalendar() : nullptr;
    if (!calendar || !endDate)
        return std::nullopt;
    return timelinescalendar::minusWorkTime(calendar, 0.0, *endDate, forStartDate);
}
