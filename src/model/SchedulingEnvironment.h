#pragma once

#include "platform/Date.h"

#include <QString>

#include <optional>

class TaskProtocolMTG;
class Project;

// Everything the plan's items ask of their surroundings to be dated: the working-time walks of the
// project's engine, the project calendar's snaps, the settings' effort units and duration text. The
// document holds one; the implementations live in scheduling/.
class SchedulingEnvironment
{
public:
    virtual ~SchedulingEnvironment() = default;

    // Walks along a task's working time; a duration is working seconds, an effort is turned into
    // working seconds with the task's rate. `forStartDate` keeps a start off the end of a working piece
    // and an end off the start of one. None when the walk cannot be placed.
    virtual OptionalDate addWorkTimeIntervalDuration(const TaskProtocolMTG *task, double duration, Date start,
                                                     bool forStartDate) = 0;
    virtual OptionalDate minusWorkTimeIntervalDuration(const TaskProtocolMTG *task, double duration, Date end,
                                                       bool forStartDate) = 0;
    virtual OptionalDate addWorkTimeIntervalEffort(const TaskProtocolMTG *task, double effort, Date start,
                                                   bool forStartDate) = 0;
    virtual OptionalDate minusWorkTimeIntervalEffort(const TaskProtocolMTG *task, double effort, Date end,
                                                     bool forStartDate) = 0;
    // Working seconds between two dates on the task's line (the plain calendar line without a task).
    virtual qint64 workSeconds(const TaskProtocolMTG *task, OptionalDate start, OptionalDate end) = 0;
    // Effort seconds the task's line holds between two dates.
    virtual qint64 effortSeconds(const TaskProtocolMTG *task, OptionalDate start, OptionalDate end) = 0;

    // The project calendar's own walks (snaps with 0 seconds).
    virtual OptionalDate calendarAddWorkTimeInterval(double seconds, OptionalDate date, bool forStartDate) = 0;
    virtual OptionalDate calendarMinusWorkTimeInterval(double seconds, OptionalDate date, bool forStartDate) = 0;
    virtual Date defaultStartDateForProject() = 0;

    // Length in seconds of an effort unit (2 hour, 3 day, 4 week, 5 month, 6 year).
    virtual double effortUnitLength(int unit) const = 0;
    double oneDayOfEffort() const { return effortUnitLength(3); }

    // Duration text in the document's display units.
    virtual std::optional<double> durationFromText(const QString &text) const = 0;
    virtual QString textFromDuration(double seconds) const = 0;
    virtual QString textFromEffort(double seconds) const { return textFromDuration(seconds); }

    // The working-time data changed (calendar edit): drop what was derived from it.
    virtual void refreshAll() {}
};
