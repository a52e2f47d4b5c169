/*
 * Converts stored intervals to minutes after midnight and back, merges a day's intervals, formats
 * times and maps minutes to vertical positions. Midnight is the special case throughout: as an end
 * it counts as 1440, but it is stored and formatted through hour 0.
 */
#include "calendars/CalendarTimes.h"

#include "platform/DateLib.h"
#include "platform/Functional.h"
#include "platform/Localized.h"

#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace CalendarTimes {

int roundedToQuarterHour(int minutesOfDay)
{
    return std::clamp(Functional::nearestQuarterHourMinutes(std::max(0, minutesOfDay)), 0, kEndOfDay);
}

namespace {

DateComponents hourMinute(int minutes)
{
    DateComponents c;
    // The % 24 turns 1440 into 00:00, which endMinutes() reads back as 1440.
    c.hour = (minutes / 60) % 24;
    c.minute = minutes % 60;
    return c;
}

} // namespace

int beginningMinutes(const TimeInterval &interval)
{
    return int(std::lround(interval.beginningInterval() / 60.0));
}

int endMinutes(const TimeInterval &interval)
{
    // Rounding comes before the test, so an end up to 29 seconds after midnight also counts as the
    // end of the day.
    const int minutes = int(std::lround(interval.endInterval() / 60.0));
    return minutes == 0 ? kEndOfDay : minutes;
}

TimeInterval intervalFromMinutes(int beginning, int end)
{
    return TimeInterval::initWithBeginningDataComponents(hourMinute(beginning), hourMinute(end));
}

TimeIntervalList sortedWorkIntervals(const TimeIntervalList &intervals)
{
    struct Span
    {
        int beginning;
        int end;
        // Index in the input list, or -1 once the span has been joined with another.
        qsizetype source;
    };
    QList<Span> spans;
    for (qsizetype i = 0; i < intervals.size(); ++i) {
        const Span span{beginningMinutes(intervals[i]), endMinutes(intervals[i]), i};
        // Also drops an interval whose end lies before its beginning, such as 22:00 to 06:00.
        if (span.end > span.beginning)
            spans.append(span);
    }
    std::stable_sort(spans.begin(), spans.end(),
                     [](const Span &a, const Span &b) { return a.beginning < b.beginning; });
    TimeIntervalList result;
    QList<Span> joined;
    for (const Span &span : spans) {
        // Comparing with the last span is enough because spans are sorted by beginning. With <=,
        // 540-720 and 720-780 become 540-780; std::max keeps the longer end when one span lies
        // inside another.
        if (!joined.isEmpty() && span.beginning <= joined.last().end) {
            joined.last().end = std::max(joined.last().end, span.end);
            joined.last().source = -1;
        } else {
            joined.append(span);
        }
    }
    for (const Span &span : joined) {
        // An interval that was not joined keeps its own components (seconds included).
        result.append(span.source >= 0 ? intervals[span.source] : intervalFromMinutes(span.beginning, span.end));
    }
    return result;
}

bool sameWorkIntervals(const TimeIntervalList &a, const TimeIntervalList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // Compared pairwise and unrounded, so order and seconds matter: the same intervals in
        // another order are not the same.
        if (a[i].beginningInterval() != b[i].beginningInterval() || a[i].endInterval() != b[i].endInterval())
            return false;
    }
    return true;
}

QString timeText(int minutesOfDay)
{
    const QLocale locale = DateLib::locale();
    QString pattern = locale.timeFormat(QLocale::ShortFormat);
    const bool twentyFourHours = !pattern.contains(QLatin1Char('h'));
    // The quotes make 24 literal text, so "HH:mm" becomes "'24':mm" and prints 24:00. A 12-hour
    // pattern is left alone and shows midnight.
    if (minutesOfDay >= kEndOfDay && twentyFourHours)
        pattern.replace(QRegularExpression(QStringLiteral("H+")), QStringLiteral("'24'"));
    // QTime has no 24:00, so 1440 wraps to 0.
    const int minutes = minutesOfDay % kEndOfDay;
    return locale.toString(QTime(minutes / 60, minutes % 60), pattern);
}

QString blockTitle(int beginning, int end, double blockHeight)
{
    const QString start = timeText(beginning);
    const QString finish = timeText(end);
    if (blockHeight < 35.0)
        return QStringLiteral("%1 - %2").arg(start, finish);
    return QStringLiteral("%1 %2\n%3 %4")
        .arg(TQLocalized::string(QStringLiteral("From")), start, TQLocalized::string(QStringLiteral("To")), finish);
}

} // namespace CalendarTimes

int DayScale::positionOfMinutes(int minutesOfDay) const
{
    const int hour = minutesOfDay / 60;
    const int minute = minutesOfDay % 60;
    // With top 0 and rowHeight 20, 555 minutes (9:15) gives 180 + 5 = 185.
    return int(top + rowHeight * hour + (minute / 60.0) * rowHeight);
}

int DayScale::minutesAt(double y) const
{
    const double d = y - top;
    if (d <= 0.0)
        return 0;
    const int hour = int(d / rowHeight);
    // The fraction of a point is cut off before the minutes are worked out. At rowHeight 20, y
    // 185.7 gives hour 9 and rest 5, so 15 minutes and 555 in all. rowHeight must be above zero,
    // as it divides here.
    const int rest = int(d - rowHeight * hour);
    const int minute = int(rest / rowHeight * 60.0);
    return std::clamp(hour * 60 + minute, 0, CalendarTimes::kEndOfDay);
}
