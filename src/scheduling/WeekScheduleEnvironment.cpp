/*
 * Computes working time from a weekly plan and exception days, without a project or a document.
 * Both are unrolled into a sorted table of working spans, each with the working seconds before it;
 * a walk turns its date into a running total, shifts that total and searches for the span that
 * holds the result. Walks call cover() first, which builds or extends the table, and read totals
 * only afterwards, because a rebuild towards earlier days changes them all. Effort is converted to
 * working seconds before the same walks run, and units and duration text use fixed lengths based
 * on an eight-hour day.
 */
#include "scheduling/WeekScheduleEnvironment.h"

#include "platform/DateLib.h"
#include "platform/ZoneOffsets.h"
#include "model/TaskHelper.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {
// A leap year in seconds, so a step of one kYear is at least as long as any calendar year.
constexpr double kYear = 366.0 * 86400.0;
constexpr int kMaxYears = 200; // a walk that finds no working time within this gives none
}

WeekScheduleEnvironment::WeekScheduleEnvironment()
{
    const QList<Piece> day = {{9 * 3600, 13 * 3600}, {14 * 3600, 18 * 3600}};
    // Weekdays 2 to 6 are Monday to Friday. Days 1 and 7 have no entry, and a lookup for them
    // gives an empty list, which means no work.
    for (int weekday = 2; weekday <= 6; ++weekday)
        m_weekly.insert(weekday, day);
}

// Replaces an earlier exception for the same day. Pieces have to be ascending and must not
// overlap, since appendDays() takes them in the given order and the binary searches need sorted
// spans. The table is dropped because it may already hold this day with its old pieces.
void WeekScheduleEnvironment::setExceptionDay(const QDate &day, const QList<Piece> &pieces)
{
    m_exceptions.insert(day, pieces);
    refreshAll();
}

void WeekScheduleEnvironment::refreshAll()
{
    m_spans.clear();
    // Equal bounds mark the table as not built; cover() tests exactly this and builds it on the
    // next walk.
    m_rangeStart = m_rangeEnd = 0.0;
}

// Builds from scratch, starting at midnight of the first day. Days cannot be put in front of an
// existing table, because the total before each span counts from the table's first day and would
// be wrong for all of them. False means that the range holds no working time.
bool WeekScheduleEnvironment::coverFrom(double firstDay, double lastDay)
{
    m_spans.clear();
    const Date day = DateLib::startOfDay(Date(firstDay));
    m_rangeStart = m_rangeEnd = day.timeIntervalSinceReferenceDate();
    appendDays(lastDay);
    return !m_spans.empty();
}

// Adds whole days after the table up to the given instant; the running totals carry on.
void WeekScheduleEnvironment::appendDays(double lastDay)
{
    // The total of the whole table so far, from which the next new span continues.
    double before = m_spans.empty() ? 0.0 : m_spans.back().before + (m_spans.back().end - m_spans.back().start);
    Date day(m_rangeEnd);
    while (day.timeIntervalSinceReferenceDate() < lastDay) {
        const Date next = DateLib::startOfNextDay(day);
        const DateComponents parts = DateLib::components(day);
        const QDate qday(parts.year, parts.month, parts.day);
        const auto exception = m_exceptions.constFind(qday);
        // An exception replaces the weekly plan of its day and is not added to it; an exception
        // with an empty list therefore leaves the day without spans.
        const QList<Piece> &pieces = exception != m_exceptions.constEnd() ? *exception
                                                                            : m_weekly.value(DateLib::weekday(day));
        for (const Piece &piece : pieces) {
            if (piece.end <= piece.begin)
                continue;
            // Plain offsets from midnight, except on the days the clocks change: there the times of
            // day are read off that date's own clock.
            const bool plainDay = next.timeIntervalSinceDate(day) == 86400.0;
            auto at = [&day, &qday, plainDay](int seconds) {
                return plainDay ? day.timeIntervalSinceReferenceDate() + seconds
                                : ZoneOffsets::localInstant(qday, seconds).timeIntervalSinceReferenceDate();
            };
            const double start = at(piece.begin);
            // An end of 86400 is taken from the next midnight itself, so the piece closes exactly
            // where the next day begins, even on a day of 23 or 25 hours. This also lets the
            // equality test below join it to a piece that opens at 0.
            const double end = piece.end >= 86400 ? next.timeIntervalSinceReferenceDate() : at(piece.end);
            if (end <= start)
                continue;
            // Pieces that touch across midnight are one working stretch.
            if (!m_spans.empty() && m_spans.back().end == start)
                m_spans.back().end = end;
            else
                m_spans.push_back({start, end, before});
            // Counted for joined pieces too. 20:00-24:00 followed by 00:00-04:00 becomes one span
            // that keeps its first total, and the span after it starts 28800 seconds higher.
            before += end - start;
        }
        day = next;
    }
    m_rangeEnd = day.timeIntervalSinceReferenceDate();
}

// Makes the table hold the instant with a week of margin: it grows forward by appending, backward
// by building again from an earlier day.
bool WeekScheduleEnvironment::cover(double instant)
{
    // A true result means that the table has at least one span, which add() needs before it reads
    // the last one. False means no working time, or a table that would grow beyond kMaxYears; in
    // the second case the table stays as it was.
    const bool built = m_rangeEnd > m_rangeStart;
    if (built && instant >= m_rangeStart + 7 * 86400.0 && instant < m_rangeEnd - 7 * 86400.0)
        return !m_spans.empty();
    if (!built)
        return coverFrom(instant - kYear, instant + kYear);
    if (instant < m_rangeStart + 7 * 86400.0) {
        if (m_rangeEnd - (instant - kYear) > kMaxYears * kYear)
            return false;
        // Keeps the old end, so instants covered before remain covered, but the running totals
        // change. Totals read earlier must not be mixed with new ones.
        return coverFrom(instant - kYear, m_rangeEnd);
    }
    if (instant + kYear - m_rangeStart > kMaxYears * kYear)
        return false;
    // Grows by at least half the present length, so a long walk needs few extensions. A table of
    // 732 days gets at least 366 more.
    appendDays(std::max(instant + kYear, m_rangeEnd + (m_rangeEnd - m_rangeStart) / 2));
    return !m_spans.empty();
}

// An instant equal to a span's end belongs to the next span: 13:00 gives the span that opens at
// 14:00. The table size is returned when no span ends later.
size_t WeekScheduleEnvironment::spanAtOrAfter(double instant) const
{
    // First span whose end lies after the instant.
    auto it = std::upper_bound(m_spans.begin(), m_spans.end(), instant,
                               [](double value, const Span &span) { return value < span.end; });
    return size_t(it - m_spans.begin());
}

// Working seconds from the table's start to the instant; the value stands still during breaks. If
// the table began on a Monday, 13:30 that day would give 14400 and 15:00 would give 18000.
double WeekScheduleEnvironment::cumulative(double instant) const
{
    const size_t index = spanAtOrAfter(instant);
    if (index >= m_spans.size())
        return m_spans.empty() ? 0.0 : m_spans.back().before + (m_spans.back().end - m_spans.back().start);
    const Span &span = m_spans[index];
    if (instant <= span.start)
        return span.before;
    return span.before + (instant - span.start);
}

OptionalDate WeekScheduleEnvironment::add(double seconds, Date start, bool forStartDate)
{
    // Also catches an infinite or undefined duration that may come from converting an effort.
    if (!std::isfinite(seconds) || seconds < 0)
        return std::nullopt;
    const double t = start.timeIntervalSinceReferenceDate();
    if (!cover(t))
        return std::nullopt;
    double target = cumulative(t) + seconds;
    // Extends the table until the target lies strictly before its total. As the target is then not
    // the end of the last span, a result at the close of a span still has a following span to move
    // to.
    for (int round = 0; round < kMaxYears; ++round) {
        const Span &last = m_spans.back();
        if (target < last.before + (last.end - last.start))
            break;
        if (!cover(m_rangeEnd + kYear / 2))
            return std::nullopt;
        target = cumulative(t) + seconds;
    }
    // No work to add: a start inside a span stays, and any other moves to the next opening,
    // whatever forStartDate says. 15:00 stays 15:00, while 13:00 becomes 14:00.
    if (seconds == 0) {
        const size_t index = spanAtOrAfter(t);
        if (index >= m_spans.size())
            return std::nullopt;
        const Span &span = m_spans[index];
        if (t >= span.start && t < span.end)
            return start;
        return Date(span.start);
    }
    // First span in which the target total is reached.
    auto it = std::lower_bound(m_spans.begin(), m_spans.end(), target,
                               [](const Span &span, double value) { return span.before + (span.end - span.start) < value; });
    if (it == m_spans.end())
        return std::nullopt;
    // Six hours from Monday 09:00: the morning uses 14400 of the 21600 seconds, and the remaining
    // 7200 give 16:00.
    double result = it->start + (target - it->before);
    // The close of one span and the opening of the next have the same total, so the flag decides.
    // Four hours from 09:00 end at 13:00, but as a start date the result is 14:00.
    if (result >= it->end) {
        result = it->end;
        if (forStartDate && it + 1 != m_spans.end())
            result = (it + 1)->start;
    }
    // Keeps rounding from placing the result before the start.
    return Date(std::max(result, t));
}

OptionalDate WeekScheduleEnvironment::minus(double seconds, Date end, bool forStartDate)
{
    if (!std::isfinite(seconds) || seconds < 0)
        return std::nullopt;
    const double t = end.timeIntervalSinceReferenceDate();
    if (!cover(t))
        return std::nullopt;
    double target = cumulative(t) - seconds;
    // A target of 0 or less lies at or before the first span, so earlier days are needed.
    // Extending backward rebuilds the table with new totals, which is why the target has to be
    // computed again each round.
    for (int round = 0; target <= 0 && round < kMaxYears; ++round) {
        if (!cover(m_rangeStart - kYear / 2))
            return std::nullopt;
        target = cumulative(t) - seconds;
    }
    // No work to subtract: an end inside a span stays, and any other moves back to the previous
    // close. Tuesday 09:00 becomes Monday 18:00.
    if (seconds == 0) {
        const size_t index = spanAtOrAfter(t);
        if (index < m_spans.size() && t > m_spans[index].start)
            return end;
        if (index == 0)
            return std::nullopt;
        return Date(m_spans[index - 1].end);
    }
    // Last span that holds the target total after its start.
    auto it = std::upper_bound(m_spans.begin(), m_spans.end(), target,
                               [](double value, const Span &span) { return value < span.before; });
    if (it == m_spans.begin())
        return std::nullopt;
    --it;
    double result = it->start + (target - it->before);
    // Mirror of the choice in add(). Four hours back from 18:00 reach 14:00, which is kept for a
    // start date; an end date becomes 13:00, the close of the span before.
    if (result <= it->start && !forStartDate && it != m_spans.begin())
        result = (it - 1)->end;
    return Date(std::min(result, t));
}

OptionalDate WeekScheduleEnvironment::addWorkTimeIntervalDuration(const TaskProtocolMTG *, double duration,
                                                                  Date start, bool forStartDate)
{
    return add(duration, start, forStartDate);
}

OptionalDate WeekScheduleEnvironment::minusWorkTimeIntervalDuration(const TaskProtocolMTG *, double duration,
                                                                    Date end, bool forStartDate)
{
    return minus(duration, end, forStartDate);
}

OptionalDate WeekScheduleEnvironment::addWorkTimeIntervalEffort(const TaskProtocolMTG *task, double effort,
                                                                Date start, bool forStartDate)
{
    // Only the conversion looks at the task; the walk knows nothing of its resources.
    return add(TaskHelper::convertEffortToDurationWithTask(task, effort), start, forStartDate);
}

OptionalDate WeekScheduleEnvironment::minusWorkTimeIntervalEffort(const TaskProtocolMTG *task, double effort,
                                                                  Date end, bool forStartDate)
{
    return minus(TaskHelper::convertEffortToDurationWithTask(task, effort), end, forStartDate);
}

qint64 WeekScheduleEnvironment::workSeconds(const TaskProtocolMTG *, OptionalDate start, OptionalDate end)
{
    if (!start || !end)
        return 0;
    const double a = start->timeIntervalSinceReferenceDate();
    const double b = end->timeIntervalSinceReferenceDate();
    // Both instants are covered before any total is read, since covering the second may rebuild
    // the table and shift the total of the first.
    if (!cover(a) || !cover(b))
        return 0;
    // Negative when the end lies before the start. Monday 12:00 to 15:00 gives 7200, as the break
    // from 13:00 to 14:00 does not count.
    return qint64(std::llround(cumulative(b) - cumulative(a)));
}

qint64 WeekScheduleEnvironment::effortSeconds(const TaskProtocolMTG *task, OptionalDate start, OptionalDate end)
{
    return qint64(std::llround(TaskHelper::convertDurationToEffortWithTask(task, double(workSeconds(task, start, end)))));
}

OptionalDate WeekScheduleEnvironment::calendarAddWorkTimeInterval(double seconds, OptionalDate date, bool forStartDate)
{
    if (!date)
        return std::nullopt;
    return add(seconds, *date, forStartDate);
}

OptionalDate WeekScheduleEnvironment::calendarMinusWorkTimeInterval(double seconds, OptionalDate date,
                                                                    bool forStartDate)
{
    if (!date)
        return std::nullopt;
    return minus(seconds, *date, forStartDate);
}

Date WeekScheduleEnvironment::defaultStartDateForProject()
{
    const Date today = DateLib::startOfDay(Date::now());
    // The first opening from today's midnight on, even if that hour has already passed. On a
    // Saturday this is Monday 09:00; without any working time it is midnight today.
    return add(0, today, true).value_or(today);
}

// From 3 on these are working lengths: a day of 8 hours, a week of 5 days, a month of 20 days and
// a year of 240 days. The codes are those chosen in durationFromText(); an unknown one gives 0.
double WeekScheduleEnvironment::effortUnitLength(int unit) const
{
    switch (unit) {
    case 0: return 1.0;
    case 1: return 60.0;
    case 2: return 3600.0;
    case 3: return 28800.0;
    case 4: return 144000.0;
    case 5: return 576000.0;
    case 6: return 6912000.0;
    default: return 0.0;
    }
}

std::optional<double> WeekScheduleEnvironment::durationFromText(const QString &text) const
{
    // One signed number and at most one unit word, so "1d 2h" is refused.
    static const QRegularExpression pattern(QStringLiteral("^\\s*(-?\\d+(?:[.,]\\d+)?)\\s*([a-zA-Z]*)\\s*$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = QString(match.captured(1)).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    const QString unit = match.captured(2).toLower();
    // A number without a unit counts as days.
    int code = 3;
    if (unit.isEmpty() || unit == QLatin1String("d") || unit.startsWith(QLatin1String("day")))
        code = 3;
    else if (unit == QLatin1String("h") || unit.startsWith(QLatin1String("hour")))
        code = 2;
    else if (unit == QLatin1String("m") || unit.startsWith(QLatin1String("min")))
        code = 1;
    else if (unit == QLatin1String("s") || unit.startsWith(QLatin1String("sec")))
        code = 0;
    else if (unit == QLatin1String("w") || unit.startsWith(QLatin1String("week")))
        code = 4;
    else if (unit == QLatin1String("mo") || unit.startsWith(QLatin1String("month")))
        code = 5;
    else if (unit == QLatin1String("y") || unit.startsWith(QLatin1String("year")))
        code = 6;
    else
        return std::nullopt;
    return value * effortUnitLength(code);
}

QString WeekScheduleEnvironment::textFromDuration(double seconds) const
{
    const double day = effortUnitLength(3);
    // Takes days if they divide evenly, then hours, and otherwise minutes rounded to the nearest:
    // 57600 gives "2d", 43200 gives "12h" and 5400 gives "90m". The absolute value is used only
    // for the test, so the sign stays in the text.
    if (std::fmod(std::abs(seconds), day) == 0.0)
        return QStringLiteral("%1d").arg(qint64(seconds / day));
    if (std::fmod(std::abs(seconds), 3600.0) == 0.0)
        return QStringLiteral("%1h").arg(qint64(seconds / 3600.0));
    return QStringLiteral("%1m").arg(qint64(std::llround(seconds / 60.0)));
}
