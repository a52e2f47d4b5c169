#pragma once

#include "platform/Date.h"
#include "worktime/TimeLinesCalendarAccess.h"

#include <QDate>
#include <QHash>
#include <QSet>

#include <array>
#include <optional>

class VLCalendar;

// An immutable copy of a calendar's working time (weekly plan, exception days, rest days), measured by
// the calendar's day walk. Safe to read from several threads at once: it shares nothing with the live
// calendar.
class WorkCalendarSnapshot
{
public:
    WorkCalendarSnapshot() = default;
    static WorkCalendarSnapshot fromCalendar(const VLCalendar *calendar);

    // Weekday 1 Sunday .. 7 Saturday.
    void setWeekdaySpans(int weekday, std::optional<WorkSpans> spans);
    void setException(const QDate &day, const WorkSpans &spans);
    void addRestDay(const QDate &day);

    // The day's intervals by precedence: none on a rest day, a non-empty exception, else the plan.
    std::optional<WorkSpans> spansForDay(const QDate &day, int weekday) const;
    // Working seconds between the times of day of two instants of one day.
    double workSecondsForDayFromDate(OptionalDate from, OptionalDate to) const;
    // Working seconds between two instants, day by day; 0 when either is absent.
    double workSecondsForTimePeriodWithStart(OptionalDate start, OptionalDate end) const;
    double workHoursForTimePeriodWithStart(OptionalDate start, OptionalDate end) const;

private:
    std::array<std::optional<WorkSpans>, 8> m_plan;
    QHash<QDate, WorkSpans> m_exceptions;
    QSet<QDate> m_restDays;
};
