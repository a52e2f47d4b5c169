#pragma once

#include "platform/Date.h"
#include "platform/IdentifierLists.h"

#include <QList>
#include <QtGlobal>

#include <optional>

// One piece of a resource's load: a stretch of time, the tasks running in it and their summed units.
class TMTimePeriod
{
public:
    TMTimePeriod() = default;
    // initWithStartDate:endDate: — no tasks and no unit sum yet.
    TMTimePeriod(Date startDate, Date endDate);
    // Rebuild from a stored load-period record: the values as stored.
    TMTimePeriod(Date startDate, Date endDate, QList<qint64> tasksIDs, std::optional<double> unitsSum);

    Date StartDate() const { return m_startDate; }
    void setStartDate(Date date) { m_startDate = date; }
    Date EndDate() const { return m_endDate; }
    void setEndDate(Date date) { m_endDate = date; }

    // A set of task identifiers, kept as an ascending list without repeats: the merge unites these
    // sets for every piece it cuts, and two sorted lists unite in one pass with one allocation.
    const QList<qint64> &tasksIDs() const { return m_tasksIDs; }
    // Takes any list; repeats count once.
    void setTasksIDs(QList<qint64> tasksIDs);
    bool containsTaskID(qint64 taskID) const;
    static QList<qint64> unitedTasksIDs(const QList<qint64> &a, const QList<qint64> &b);

    // Absent until set; a stored piece may have none. Units may be fractions (37.5 %).
    std::optional<double> unitsSum() const { return m_unitsSum; }
    void setUnitsSum(std::optional<double> unitsSum) { m_unitsSum = unitsSum; }
    // The unit sum where an absent one counts as 0.
    double unitsSumValue() const { return m_unitsSum.value_or(0.0); }

    // Runs forward in time. A period that does not (a task of zero length) carries no load.
    bool hasLength() const { return m_startDate < m_endDate; }

    // One lies across the other's start or end, or within it (in either direction); periods that
    // only touch do not intersect.
    static bool intersects(const TMTimePeriod &a, const TMTimePeriod &b);

    bool operator==(const TMTimePeriod &other) const
    {
        return m_startDate == other.m_startDate && m_endDate == other.m_endDate
               && sameIdentifiers(m_tasksIDs, other.m_tasksIDs) && m_unitsSum == other.m_unitsSum;
    }

private:
    Date m_startDate;
    Date m_endDate;
    QList<qint64> m_tasksIDs;
    std::optional<double> m_unitsSum;
};

// Moving a piece moves its list's pointer, so lists of pieces shift with memmove.
Q_DECLARE_TYPEINFO(TMTimePeriod, Q_RELOCATABLE_TYPE);
