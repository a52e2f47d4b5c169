/*
 * Reduces a calendar to plain values that tests can compare and print. Interval lists become
 * sorted pairs of seconds, and factsOf() gathers them by weekday and by exception day, together
 * with the rest days. describe() writes the same facts as text, so that a mismatch can be read.
 * The small host class hands out the numbers for calendars built in a test.
 */
#pragma once

#include "msxml/MSPCalendarElements.h"
#include "worktime/VLCalendar.h"

#include <QList>
#include <QMap>
#include <QPair>

namespace msxmltest {

// A document stand-in that only numbers calendars.
class CalendarHost : public VLCalendarHost
{
public:
    // Counts from 0 for each host, so numbers are unique only among calendars that share one.
    qint64 takeNextCalendarID() override { return m_next++; }

private:
    qint64 m_next = 0;
};

// Intervals as (start, end) seconds into the day, an end of 00:00 counting 86,400; sorted by start.
using Spans = QList<QPair<int, int>>;

inline Spans spans(const TimeIntervalList &intervals)
{
    Spans result;
    // Fractions of a second are cut off here.
    for (const TimeInterval &interval : intervals)
        result.append({int(interval.beginningInterval()), int(interval.endInterval())});
    std::sort(result.begin(), result.end());
    return result;
}

// hm(8, 30) is 30,600, and hm(24) is 86,400, the value an interval ending at midnight has in
// Spans.
inline int hm(int hour, int minute = 0)
{
    return hour * 3600 + minute * 60;
}

// What a calendar says, in a form tests compare: weekdays with working time, exception days with
// working time, rest days (sorted, repeats kept).
struct CalendarFacts
{
    QMap<int, Spans> weekdays;
    QMap<CalendarDay, Spans> exceptions;
    QList<CalendarDay> restDays;

    bool operator==(const CalendarFacts &) const = default;
};

inline CalendarFacts factsOf(const VLCalendar &calendar)
{
    CalendarFacts facts;
    for (auto it = calendar.workingPlanCalendar().cbegin(); it != calendar.workingPlanCalendar().cend(); ++it) {
        // A weekday listed without intervals is skipped, so it compares equal to one that is not
        // listed at all.
        if (!it.value().isEmpty())
            facts.weekdays.insert(it.key(), spans(it.value()));
    }
    for (auto it = calendar.workDayExceptions().cbegin(); it != calendar.workDayExceptions().cend(); ++it) {
        if (!it.value().isEmpty())
            facts.exceptions.insert(it.key(), spans(it.value()));
    }
    // Sorting works on a copy and leaves the calendar's own list as it was.
    facts.restDays = calendar.restDays();
    std::sort(facts.restDays.begin(), facts.restDays.end());
    return facts;
}

inline std::string describe(const CalendarFacts &facts)
{
    QString text;
    for (auto it = facts.weekdays.cbegin(); it != facts.weekdays.cend(); ++it) {
        text += QStringLiteral("weekday %1:").arg(it.key());
        for (const auto &span : it.value())
            text += QStringLiteral(" %1-%2").arg(span.first).arg(span.second);
        text += QLatin1Char('\n');
    }
    for (auto it = facts.exceptions.cbegin(); it != facts.exceptions.cend(); ++it) {
        text += QStringLiteral("exception %1-%2-%3:").arg(it.key().year).arg(it.key().month).arg(it.key().day);
        for (const auto &span : it.value())
            text += QStringLiteral(" %1-%2").arg(span.first).arg(span.second);
        text += QLatin1Char('\n');
    }
    for (const CalendarDay &day : facts.restDays)
        text += QStringLiteral("rest %1-%2-%3\n").arg(day.year).arg(day.month).arg(day.day);
    return text.toStdString();
}

} // namespace msxmltest
