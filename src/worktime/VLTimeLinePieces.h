#pragma once

#include "platform/Date.h"
#include "platform/DateLib.h"
#include "worktime/TimeLinesInterfaces.h"

#include <QList>
#include <QVarLengthArray>
#include <QString>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

class VLTimeLineEffort;

// One working piece of a weekday (or of an exception date): a start and an end time of day.
class VLTimeLineInterval
{
public:
    // initWithNewWeekDay:newStart:newEnd:
    VLTimeLineInterval(qint8 weekDay, const DateComponents &start, const DateComponents &end);

    // Seconds of day of a time: a missing field counts 0.
    static double timeIntervalWithComponents(const DateComponents &components);
    // As above, except that 00:00:00 is the end of the day, 86,400.
    static double timeIntervalEndWithComponents(const DateComponents &components);
    // The time of day of a number of seconds from midnight; 86,400 gives 00:00:00.
    static DateComponents componentsWithSeconds(double seconds);

    const DateComponents &start() const { return m_start; }
    const DateComponents &end() const { return m_end; }
    double interval() const { return m_interval; }
    qint8 weekDay() const { return m_weekDay; }
    double startInterval() const { return m_startInterval; }
    double endInterval() const { return m_endInterval; }

    bool isDefaultCalendarInterval() const { return m_isDefaultCalendarInterval; }
    void setIsDefaultCalendarInterval(bool value) { m_isDefaultCalendarInterval = value; }
    const QList<qint64> &resources() const { return m_resources; }
    void setResources(const QList<qint64> &resources) { m_resources = resources; }

private:
    DateComponents m_start;
    DateComponents m_end;
    double m_interval = 0.0;
    qint8 m_weekDay = 0;
    double m_startInterval = 0.0;
    double m_endInterval = 0.0;
    bool m_isDefaultCalendarInterval = false;
    QList<qint64> m_resources;
};

using VLTimeLineIntervalPtr = std::shared_ptr<const VLTimeLineInterval>;

// The effort terms of a task's work resources: per resource min(units, unit) / 100 and productivity.
// Computed once per line build, so that every piece does not look the resources up again.
struct TimeLinesRateTerms
{
    struct Term
    {
        double unitsFraction;
        double productivity;
        // A resource with working time of its own works only in the pieces that list it; the others
        // work wherever the project calendar does.
        qint64 resource = -1;
        bool ownCalendar = false;
    };
    // Held in place: the terms are built for every measurement, and a task has few people.
    QVarLengthArray<Term, 4> terms;

    static TimeLinesRateTerms forTask(const TimeLinesTask *task);
    // True when a resource works hours of its own: otherwise the terms yield the rate times the
    // project calendar's working time, piece by piece.
    bool keepsOwnHours() const
    {
        return std::any_of(terms.cbegin(), terms.cend(), [](const Term &term) { return term.ownCalendar; });
    }
    // Effort seconds a piece of `seconds` working seconds yields, summed term by term; the seconds
    // themselves when no work resource adds anything.
    double yield(double seconds) const;
    // Effort seconds the piece yields: only the terms whose resource works in it count, and without a
    // work resource only the project calendar's pieces do. Zero when nobody of the task works in it.
    double yieldOn(const VLTimeLineInterval &piece) const;
    // Effort seconds per working second.
    double rate() const;
};

// A working piece placed on one calendar date.
class VLTimeLine
{
public:
    // initFromTimeLineInterval:date:document: (the date is any instant of the target day).
    VLTimeLine(VLTimeLineIntervalPtr lineInterval, Date date);
    // The same on a local date.
    VLTimeLine(VLTimeLineIntervalPtr lineInterval, const QDate &day);
    // The same, for a caller that knows the day's first moment and the following day's.
    VLTimeLine(VLTimeLineIntervalPtr lineInterval, Date midnight, Date nextMidnight);

    const VLTimeLineInterval &lineInterval() const { return *m_lineInterval; }
    const VLTimeLineIntervalPtr &lineIntervalPtr() const { return m_lineInterval; }
    double dayIndexElement() const { return m_dayIndexElement; }
    Date start() const { return m_start; }
    Date end() const { return m_end; }

    // Effort seconds the piece yields for the task (its length times the task's rate).
    double sumResourcesIntervalWithTask(const TimeLinesTask *task) const;
    // The task's rate on the piece.
    double coefficientDurationEffortWithTask(const TimeLinesTask *task) const;

private:
    VLTimeLineIntervalPtr m_lineInterval;
    double m_dayIndexElement = 0.0;
    Date m_start;
    Date m_end;
};

// One working day of the engine's day list.
class VLTimeLineDay
{
public:
    VLTimeLineDay(double day, Date date, Date nextDate, QList<VLTimeLine> intervals);

    double day() const { return m_day; }
    Date date() const { return m_date; }
    // The midnight that begins the following calendar day.
    Date nextDate() const { return m_nextDate; }
    const QList<VLTimeLine> &intervals() const { return m_intervals; }

    // The day key of an instant: its day's midnight as seconds since 1970.
    static double dayIndexElement(Date date);
    // The key of the task's effort line.
    static QString idEffortTimeLineWithTask(const TimeLinesTask *task);
    // The same key from assignments already in ascending identifier order.
    static QString idEffortTimeLineWithAssignments(const std::vector<std::pair<qint64, double>> &ordered);
    QList<VLTimeLineEffort> effortIntervalWithTerms(const TimeLinesRateTerms &terms, double runningTotal) const;

private:
    double m_day = 0.0;
    Date m_date;
    Date m_nextDate;
    QList<VLTimeLine> m_intervals;
};
