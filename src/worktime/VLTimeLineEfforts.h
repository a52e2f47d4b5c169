#pragma once

#include "worktime/VLTimeLinePieces.h"

#include <QList>

#include <memory>

// One segment of an effort line: the running totals of effort at a piece's beginning and end.
class VLTimeLineEffort
{
public:
    VLTimeLineEffort(double start, double end, VLTimeLine timeLine, double coefficientDurationEffort = 1.0)
        : m_start(start), m_end(end), m_timeLine(std::move(timeLine)), m_coefficientDurationEffort(coefficientDurationEffort)
    {
    }

    double start() const { return m_start; }
    double end() const { return m_end; }
    const VLTimeLine &timeLine() const { return m_timeLine; }
    double coefficientDurationEffort() const { return m_coefficientDurationEffort; }
    void setCoefficientDurationEffort(double value) { m_coefficientDurationEffort = value; }

    // Debugging text of the segment.
    QString log() const;

private:
    double m_start = 0.0;
    double m_end = 0.0;
    VLTimeLine m_timeLine;
    double m_coefficientDurationEffort = 1.0;
};

// One day of an effort line.
class VLTimeLineEfforts
{
public:
    VLTimeLineEfforts(double preDay, double day, Date date, Date nextDate, QList<VLTimeLineEffort> dayEfforts)
        : m_dayEfforts(std::move(dayEfforts)), m_preDay(preDay), m_day(day), m_date(date), m_nextDate(nextDate)
    {
    }

    const QList<VLTimeLineEffort> &dayEfforts() const { return m_dayEfforts; }
    double preDay() const { return m_preDay; }
    double day() const { return m_day; }
    Date date() const { return m_date; }
    Date nextDate() const { return m_nextDate; }

    // Index of the first segment whose piece holds the instant (both ends included), else NSNotFound.
    qint64 searchIndex(Date date) const;
    // For an instant outside every piece: the segment at which work is available, else NSNotFound.
    qint64 searchAvailableDateIndex(Date date) const;
    // Index of the segment whose running-total range (start, end] holds the effort, else NSNotFound.
    qint64 searchIndexWithEffort(double effort) const;

private:
    QList<VLTimeLineEffort> m_dayEfforts;
    double m_preDay = 0.0;
    double m_day = 0.0;
    Date m_date;
    Date m_nextDate;
};

// An effort line: one entry per working day of the day list it was built from.
using VLEffortLine = QList<VLTimeLineEfforts>;
using VLEffortLinePtr = std::shared_ptr<const VLEffortLine>;
