#pragma once

#include "platform/Date.h"

#include <QHash>
#include <QList>
#include <QString>

#include <limits>
#include <optional>

class VLCalendar;

// The working-time lines read the project, its tasks and resources only through these small
// interfaces, so that the engine can be built and tested without the scheduling model.

// A resource as the working-time lines see it.
class TimeLinesResource
{
public:
    virtual ~TimeLinesResource() = default;
    // True for a work resource (a person); material resources add nothing to a task's rate.
    virtual bool isWorkResource() const = 0;
    // Maximum units in percent.
    virtual double unit() const = 0;
    // Productivity in percent, 100 being normal.
    virtual double productivity() const = 0;
    // The resource's own calendar, or null when it follows the project calendar.
    virtual VLCalendar *calendar() const = 0;
};

class TimeLinesProject;

// A task, milestone or group as the working-time lines see it.
class TimeLinesTask
{
public:
    virtual ~TimeLinesTask() = default;
    // Key of the task's effort line; empty means "no line".
    virtual QString effortLineID() const = 0;
    // The same key as the task holds it, read in place while one measure or walk runs; none when the
    // task makes the key on each ask. Every walk and measure asks for it.
    virtual const QString *heldEffortLineID() const { return nullptr; }
    virtual QString title() const = 0;
    // Assignments: resource identifier to assigned units.
    virtual QHash<qint64, double> resources() const = 0;
    // The assigned resource identifiers in ascending order.
    virtual QList<qint64> orderResources() const = 0;
    // The project of the task's document, or null.
    virtual const TimeLinesProject *timeLinesProject() const = 0;
    // Effort seconds per working second as TimeLinesRateTerms::forTask(task).rate() gives it, when the
    // task keeps it; none to have it worked out. Measuring asks for it on every call.
    virtual std::optional<double> knownRate() const { return std::nullopt; }
    // True for an item whose length is the working time of its span, whatever the rates of the people
    // on it (a group): only their hours count for its lags and its measure.
    virtual bool lengthIsHoursOnly() const { return false; }
};

// The project (and, through it, the document's settings) as the working-time lines see it.
class TimeLinesProject
{
public:
    virtual ~TimeLinesProject() = default;
    virtual OptionalDate startDate() const = 0;
    // Resource identifiers in the project's resource order.
    virtual QList<qint64> resourcesOrder() const = 0;
    // Every resource identifier of the project (the keys of its resource dictionary).
    virtual QList<qint64> resourceIdentifiers() const = 0;
    virtual const TimeLinesResource *timeLinesResource(qint64 identifier) const = 0;
    // Every task, milestone and group, in no set order.
    virtual QList<const TimeLinesTask *> timeLinesTasks() const = 0;
    // The project calendar held by the settings; null while the document has no settings.
    virtual VLCalendar *projectCalendar() const = 0;
};

// The missing index of the engine's searches: the largest signed integer.
inline constexpr qint64 NSNotFound = std::numeric_limits<qint64>::max();
