#pragma once

#include "model/SchedulingEnvironment.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>

#include <vector>

// A self-contained scheduling environment: a weekly plan of working pieces per weekday, exception
// days with their own pieces (none for a day off), and a duration text of days, hours, minutes and
// weeks. The document uses it until the project calendar and its working-time engine stand behind
// the scheduling; tests and benchmarks use it as a plain Monday-to-Friday calendar.
//
// Walks run on a table of working pieces with running totals, so adding, subtracting and measuring
// cost a binary search. The table covers whole days and grows by a year when a walk leaves it.
class WeekScheduleEnvironment : public SchedulingEnvironment
{
public:
    struct Piece
    {
        int begin = 0; // seconds into the day
        int end = 0;   // 86400 is the end of the day
    };

    // Monday to Friday 09:00-13:00 and 14:00-18:00, eight working hours a day.
    WeekScheduleEnvironment();
    void setExceptionDay(const QDate &day, const QList<Piece> &pieces); // empty: a day off

    OptionalDate addWorkTimeIntervalDuration(const TaskProtocolMTG *task, double duration, Date start,
                                             bool forStartDate) override;
    OptionalDate minusWorkTimeIntervalDuration(const TaskProtocolMTG *task, double duration, Date end,
                                               bool forStartDate) override;
    OptionalDate addWorkTimeIntervalEffort(const TaskProtocolMTG *task, double effort, Date start,
                                           bool forStartDate) override;
    OptionalDate minusWorkTimeIntervalEffort(const TaskProtocolMTG *task, double effort, Date end,
                                             bool forStartDate) override;
    qint64 workSeconds(const TaskProtocolMTG *task, OptionalDate start, OptionalDate end) override;
    qint64 effortSeconds(const TaskProtocolMTG *task, OptionalDate start, OptionalDate end) override;

    OptionalDate calendarAddWorkTimeInterval(double seconds, OptionalDate date, bool forStartDate) override;
    OptionalDate calendarMinusWorkTimeInterval(double seconds, OptionalDate date, bool forStartDate) override;
    Date defaultStartDateForProject() override;

    double effortUnitLength(int unit) const override;
    std::optional<double> durationFromText(const QString &text) const override;
    QString textFromDuration(double seconds) const override;

    void refreshAll() override;

    // The plain walks on this calendar, in working seconds.
    OptionalDate add(double seconds, Date start, bool forStartDate);
    OptionalDate minus(double seconds, Date end, bool forStartDate);

private:
    struct Span
    {
        double start;
        double end;
        double before; // working seconds of the table before this span
    };

    bool cover(double instant);
    bool coverFrom(double firstDay, double lastDay);
    void appendDays(double lastDay);
    double cumulative(double instant) const;
    size_t spanAtOrAfter(double instant) const;

    QHash<int, QList<Piece>> m_weekly;
    QHash<QDate, QList<Piece>> m_exceptions;
    std::vector<Span> m_spans;
    double m_rangeStart = 0.0; // start of the first covered day
    double m_rangeEnd = 0.0;   // start of the first day after the table
};
