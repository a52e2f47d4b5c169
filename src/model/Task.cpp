#include "model/Task.h"

#include "model/ProjectHost.h"
#include "model/Project.h"
#include "model/ResourceProtocolGSME.h"
#include "model/NumberFormatterSettings.h"
#include "model/ProjectSettings.h"
#include "platform/Localized.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/ZoneOffsets.h"
#include "model/Relation.h"
#include "model/SchedulingEnvironment.h"
#include "model/TaskHelper.h"
#include "worktime/TimeLinesCalendarAccess.h"
#include "worktime/VLCalendar.h"
#include "worktime/VLTimeLinePieces.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kMinDuration = 60.0;
constexpr double kMaxDuration = Task::kLongestAmount;
constexpr double kMaxCost = 999999999.99;


QString effortLineKey(const TaskProtocolMTG &task)
{
    return VLTimeLineDay::idEffortTimeLineWithTask(&task);
}

// Dates the task's relations ask for: from every relation that ends at (starts from) the task, the
// date it computes where it lies beyond `limit`, later for incoming and earlier for outgoing ones.
enum RelationEnd { kIncoming, kOutgoing };

void appendRelationDates(QList<Date> &result, const Task &task, const Project &project, RelationEnd end,
                         OptionalDate (Relation::*calculate)() const, OptionalDate limit)
{
    for (qint64 id : task.relations()) {
        const Relation *relation = project.relationFromID(id);
        if (!relation || (end == kIncoming ? relation->to() : relation->from()) != task.uniqueID())
            continue;
        const OptionalDate date = (relation->*calculate)();
        if (date && (!limit || (end == kIncoming ? *date > *limit : *date < *limit)))
            result.append(*date);
    }
}
} // namespace

Task::Task(ProjectHost *document) : TaskProtocolTG(document) {}

double Task::oneDayOfEffort() const
{
    const SchedulingEnvironment *e = env();
    return e ? e->oneDayOfEffort() : 28800.0;
}

OptionalDate Task::endPlacedByEffort(OptionalDate start) const
{
    SchedulingEnvironment *e = env();
    return e && start ? e->addWorkTimeIntervalEffort(this, m_effort, *start, false) : std::nullopt;
}

OptionalDate Task::startPlacedByEffort(OptionalDate end) const
{
    SchedulingEnvironment *e = env();
    return e && end ? e->minusWorkTimeIntervalEffort(this, m_effort, *end, true) : std::nullopt;
}

// --- construction -------------------------------------------------------------------------------

std::unique_ptr<Task> Task::initWithDefaultsAndTitle(const QString &title, qint64 position, qint64 father,
                                                     ProjectHost *document)
{
    auto task = std::make_unique<Task>(document);
    task->m_title = title;
    task->m_father = -1;
    task->m_duration = task->m_effort = task->oneDayOfEffort();
    task->takeNewIdentity(position);
    task->m_effortLineID = effortLineKey(*task);
    task->m_startDate = task->defaultStartDate(father);
    task->m_endDate = task->endPlacedByEffort(task->m_startDate);
    return task;
}

std::unique_ptr<Task> Task::initWithFactoryObject(const TaskRecordValues &record, ProjectHost *document)
{
    auto task = std::make_unique<Task>(document);
    task->m_startDate = record.startDate;
    task->m_title = record.title;
    task->m_conflicts = record.conflicts;
    task->m_notes = record.notes;
    task->m_uniqueID = record.uniqueID;
    task->m_currentPosition = qint32(record.currentPosition);
    task->m_father = record.father;
    task->m_priority = qint32(record.priority);
    task->m_taskCost = record.taskCost;
    task->m_resourcesCost = record.resourcesCost;
    const Project *p = task->project();
    for (qsizetype i = 0; i < record.resourcesKeys.size() && i < record.resourcesValues.size(); ++i) {
        if (record.assignmentsCheckedByProject || (p && p->resourceFromID(record.resourcesKeys[i])))
            task->m_resources.insert(record.resourcesKeys[i], record.resourcesValues[i]);
    }
    task->sortedResources();
    for (qint64 id : record.relations)
        task->m_relations.insert(id);
    task->m_isStartDateConstant = record.isStartDateConstant;
    task->m_isEndDateConstant = record.isEndDateConstant;
    task->m_endDate = record.endDate;
    task->m_duration = record.duration;
    task->m_effort = record.effort;
    task->m_effortDone = record.effortDone;
    task->m_fixedTaskType = qint32(record.fixedTaskType);
    task->m_color = record.color;
    task->m_borderColor = record.borderColor;
    task->m_completeColor = record.completeColor;
    task->m_direction = record.direction;
    // The record keeps the percentage as a float; a stored task reads it as a whole number.
    task->m_completed = wholeStoredPercent(record.completed);
    task->m_WBSString = record.WBSString;
    task->m_effortLineID = effortLineKey(*task);
    return task;
}

std::unique_ptr<Task> Task::initWithDocument(ProjectHost *document)
{
    auto task = std::make_unique<Task>(document);
    task->m_duration = task->m_effort = task->oneDayOfEffort();
    task->m_startDate = task->defaultStartDate(-1);
    task->m_effortLineID = effortLineKey(*task);
    task->m_endDate = task->endPlacedByEffort(task->m_startDate);
    return task;
}

std::unique_ptr<Task> Task::initFromTask(const Task &source, ProjectHost *document)
{
    auto task = std::make_unique<Task>(document);
    Project *p = task->project();
    task->m_title = source.m_title;
    task->m_notes = source.m_notes;
    task->m_startDate = source.m_startDate;
    task->m_endDate = source.m_endDate;
    task->m_duration = source.m_duration;
    task->m_effort = source.m_effort;
    task->m_effortDone = source.m_effortDone;
    if (p) {
        task->m_uniqueID = p->takeTaskID();
        task->m_currentPosition = qint64(p->allTasks().size());
    }
    task->m_taskCost = source.m_taskCost;
    task->m_resourcesCost = source.resourcesCost();
    task->m_priority = source.m_priority;
    task->m_outlineLevel = source.m_outlineLevel;
    task->m_isStartDateConstant = source.m_isStartDateConstant;
    task->m_isEndDateConstant = source.m_isEndDateConstant;
    task->m_fixedTaskType = source.m_fixedTaskType;
    task->m_direction = source.m_direction;
    // The copy is assigned the same resources at the same units.
    if (p) {
        for (auto it = source.m_resources.constBegin(); it != source.m_resources.constEnd(); ++it) {
            if (ResourceProtocolGSME *resource = p->resourceFromID(it.key())) {
                task->m_resources.insert(it.key(), it.value());
                resource->addTaskWithID(task->m_uniqueID);
            }
        }
    }
    task->sortedResources();
    task->m_completed = const_cast<Task &>(source).completed();
    task->m_color = source.m_color;
    task->m_borderColor = source.m_borderColor;
    task->m_completeColor = source.m_completeColor;
    task->m_effortLineID = effortLineKey(*task);
    return task;
}

std::unique_ptr<Task> Task::initFromOtherKind(const TaskProtocolMTG &source, ProjectHost *document)
{
    auto task = std::make_unique<Task>(document);
    if (source.isMileStone()) {
        task->m_resources = source.resources();
        task->sortedResources();
    }
    task->m_effort = task->m_duration = task->oneDayOfEffort();
    task->m_effortLineID = effortLineKey(*task);
    task->m_duration = TaskHelper::convertEffortToDurationWithTask(task.get(), task->m_effort);
    const bool backward = task->projectDirection() == kDirectionBackward;
    if (backward) {
        task->m_endDate = source.isMileStone() ? source.startDate() : source.endDate();
        task->m_startDate = task->startPlacedByEffort(task->m_endDate);
    } else {
        task->m_startDate = source.startDate();
        task->m_endDate = task->endPlacedByEffort(task->m_startDate);
    }
    task->m_title = source.title();
    task->m_conflicts = source.conflicts();
    task->m_notes = source.notes();
    task->m_uniqueID = source.uniqueID();
    task->m_currentPosition = source.currentPosition();
    task->m_taskCost = source.taskCost();
    task->m_father = source.father();
    task->m_priority = source.priority();
    task->m_outlineLevel = source.outlineLevel();
    task->m_relations = source.relations();
    task->m_isStartDateConstant = source.isStartDateConstant();
    task->m_completed = source.completedValue();
    task->m_effortDone = task->m_effort * task->m_completed / 100.0;
    if (!source.isMileStone())
        task->m_isEndDateConstant = source.isEndDateConstant();
    task->m_fixedTaskType = source.fixedTaskType();
    task->m_color = source.colorValue();
    task->m_borderColor = source.borderColorValue();
    task->m_completeColor = source.completeColorValue();
    task->m_direction = source.direction();
    task->m_WBSString = source.WBSString();
    task->recalculateResourcesCost();
    return task;
}

std::unique_ptr<Task> Task::toTaskFrom(const TaskProtocolMTG &source, ProjectHost *document)
{
    if (source.taskType() == kTaskKind)
        return nullptr;
    if (source.isGroup() && !source.attachedChildren().isEmpty())
        return nullptr;
    return initFromOtherKind(source, document);
}

void Task::killSelf()
{
    Project *p = project();
    const IdentifierSet relationIDs = m_relations;
    for (qint64 id : relationIDs) {
        if (Relation *relation = p ? p->relationFromID(id) : nullptr)
            relation->killSelf();
    }
    if (p && m_father >= 0) {
        if (TaskProtocolMTG *parent = p->taskFromID(m_father); parent && parent->isGroup())
            parent->removeChild(m_uniqueID);
    }
    if (p) {
        const QList<qint64> assigned = m_resources.keys();
        for (qint64 id : assigned) {
            m_resources.remove(id);
            if (ResourceProtocolGSME *resource = p->resourceFromID(id))
                resource->removeTaskWithID(m_uniqueID);
        }
        sortedResources();
        if (p->taskFromID(m_uniqueID) == this)
            p->removeTask(m_uniqueID);
    }
}

// --- title, parent, fixed type, colours ----------------------------------------------------------

void Task::title(const QString &value)
{
    TaskProtocolMTG::title(value);
}

void Task::removeOldFather()
{
    if (m_father < 0)
        return;
    if (Project *p = project()) {
        if (TaskProtocolMTG *parent = p->taskFromID(m_father); parent && parent->isGroup())
            parent->removeChild(m_uniqueID);
    }
}


void Task::father(qint64 value)
{
    if (value == m_father)
        return;
    removeOldFather();
    setNewFather(value);
    Project *p = project();
    if (p)
        p->lockDrawing();
    FatherProtocol *parent = fatherObject();
    if (parent && projectDirection() == kDirectionForward) {
        if (parent->startDate() && m_startDate && *m_startDate < *parent->startDate())
            startDate(*parent->startDate());
    } else if (parent && projectDirection() == kDirectionBackward) {
        if (parent->endDate() && m_endDate && *m_endDate > *parent->endDate())
            endDate(*parent->endDate());
    }
    if (p)
        p->unlockDrawing();
    postChange(true);
    if (parent)
        parent->reloadDates();
    if (p && m_father >= 0) {
        if (TaskProtocolMTG *group = p->taskFromID(m_father))
            group->recalculateResourcesCost();
    }
}

void Task::fixedTaskType(qint64 value)
{
    askForSnapshot();
    const qint64 old = m_fixedTaskType;
    m_fixedTaskType = value;
    announce(QStringLiteral("fixedTaskType"), old, value);
}

// --- dates by planning direction ----------------------------------------------------------------

void Task::startDate(Date value)
{
    if (!ZoneOffsets::placesDate(value))
        return;
    if (projectDirection() != kDirectionForward)
        setStartDateForDirectionBackward(value);
    else
        setStartDateForDirectionForward(value);
    post(QStringLiteral("ChangeTaskStartDateObject"));
    if (Project *p = project())
        p->calculatingCriticalPath(false);
}

void Task::endDate(Date value)
{
    if (!ZoneOffsets::placesDate(value))
        return;
    if (projectDirection() != kDirectionForward)
        setEndDateForDirectionBackward(value);
    else
        setEndDateForDirectionForward(value);
    post(QStringLiteral("ChangeTaskEndDateObject"));
    if (Project *p = project())
        p->calculatingCriticalPath(false);
}

bool Task::worksInOwnHours() const
{
    if (m_resources.isEmpty())
        return false;
    // Asked for every item a re-date reaches: the assignments are read in place rather than through a
    // copy of the table and the rate terms, which cost more than the rest of the item's placing.
    const TimeLinesProject *project = timeLinesProject();
    if (!project)
        return false;
    const VLCalendar *projectCalendar = project->projectCalendar();
    for (auto it = m_resources.cbegin(); it != m_resources.cend(); ++it) {
        const TimeLinesResource *resource = project->timeLinesResource(it.key());
        if (!resource || !resource->isWorkResource())
            continue;
        if (timelinescalendar::keepsOwnHours(resource->calendar(), projectCalendar))
            return true;
    }
    return false;
}

OptionalDate Task::snappedToOwnHours(OptionalDate start)
{
    SchedulingEnvironment *e = env();
    if (!start || !e || !worksInOwnHours())
        return start;
    const OptionalDate snapped = e->addWorkTimeIntervalEffort(this, 0, *start, true);
    return snapped ? snapped : start;
}

void Task::setStartDateForDirectionForward(Date value)
{
    SchedulingEnvironment *e = env();
    if (!e)
        return;
    // People with hours of their own start in them, not in the project calendar's.
    const bool ownHours = worksInOwnHours();
    OptionalDate start = ownHours ? snappedToOwnHours(value) : e->calendarAddWorkTimeInterval(0, value, true);
    const OptionalDate bound = minStartDate();
    if (!start)
        return;
    if (bound && *start < *bound)
        start = ownHours ? snappedToOwnHours(bound) : bound;
    // Work in people's own hours is placed again: their hours may have come after the start.
    if (start == m_startDate && !ownHours)
        return;
    const OptionalDate oldStart = m_startDate;
    const double oldDuration = m_duration;
    const double oldEffort = m_effort;
    m_startDate = start;
    const double duration = durationFromDate(start, true);
    if (duration != m_duration)
        m_duration = duration;
    m_effort = newEffort();
    const OptionalDate end = endPlacedByEffort(m_startDate);
    if (!end) {
        // No end can be placed from there: the task stays where it was.
        m_startDate = oldStart;
        m_duration = oldDuration;
        m_effort = oldEffort;
        return;
    }
    if (end != m_endDate)
        m_endDate = end;
    announceDates();
    commonTail();
}

void Task::setStartDateForDirectionBackward(Date value)
{
    SchedulingEnvironment *e = env();
    if (!e)
        return;
    OptionalDate start = e->calendarMinusWorkTimeInterval(0, value, true);
    const OptionalDate bound = minStartDate();
    if (!start)
        return;
    if (bound && *start > *bound)
        start = bound;
    if (start == m_startDate)
        return;
    const double oldDuration = m_duration;
    m_duration = durationFromDate(start, true);
    OptionalDate end = e->addWorkTimeIntervalDuration(this, m_duration, *start, false);
    if (!end) {
        m_duration = oldDuration;
        return;
    }
    const OptionalDate latestEnd = maxEndDate();
    if (latestEnd && end && *end > *latestEnd) {
        end = latestEnd;
        m_duration = durationFromDate(end, false);
        m_effort = newEffort();
        start = e->minusWorkTimeIntervalEffort(this, m_effort, *end, true);
    }
    m_startDate = start;
    m_endDate = end;
    m_effort = double(e->effortSeconds(this, m_startDate, m_endDate));
    announceDates();
    commonTail();
}

void Task::setEndDateForDirectionForward(Date value)
{
    SchedulingEnvironment *e = env();
    if (!e)
        return;
    OptionalDate end = e->calendarMinusWorkTimeInterval(0, value, false);
    if (!end)
        return;
    const OptionalDate bound = minStartDate();
    const double oldDuration = m_duration;
    m_duration = durationFromDate(end, false);
    OptionalDate start = e->minusWorkTimeIntervalDuration(this, m_duration, *end, true);
    if (bound && start && *start < *bound) {
        start = bound;
        end = e->addWorkTimeIntervalDuration(this, m_duration, *start, false);
    }
    if (!start || !end) {
        // No start can be placed before it: the task stays where it was.
        m_duration = oldDuration;
        return;
    }
    if (end == m_endDate)
        return;
    m_startDate = start;
    m_duration = durationFromDate(end, false);
    m_endDate = end;
    m_effort = newEffort();
    announceDates();
    commonTail();
}

void Task::setEndDateForDirectionBackward(Date value)
{
    SchedulingEnvironment *e = env();
    if (!e)
        return;
    OptionalDate end = e->calendarMinusWorkTimeInterval(0, value, false);
    if (!end)
        return;
    const OptionalDate bound = maxEndDate();
    if (bound && *end > *bound)
        end = bound;
    if (end == m_endDate)
        return;
    const OptionalDate oldEnd = m_endDate;
    const double oldDuration = m_duration;
    m_endDate = end;
    m_duration = durationFromDate(end, false);
    const OptionalDate start = e->minusWorkTimeIntervalDuration(this, m_duration, *end, true);
    if (!start) {
        m_endDate = oldEnd;
        m_duration = oldDuration;
        return;
    }
    m_startDate = start;
    m_effort = newEffort();
    announce(QStringLiteral("endDate"));
    announce(QStringLiteral("duration"));
    announce(QStringLiteral("startDate"));
    announce(QStringLiteral("effort"));
    commonTail();
}

// The task's own duration enters the bounds of its finish-to-finish and start-to-finish relations, so
// a change of its length can move its own bound past its start: it then takes the bound.
void Task::keepOwnBounds()
{
    if (!canEnumerateStartDate() || !m_startDate)
        return;
    const OptionalDate bound = minStartDate();
    if (!bound)
        return;
    const bool forward = projectDirection() == kDirectionForward;
    if (forward ? *m_startDate >= *bound : *m_startDate <= *bound)
        return;
    m_startDate = bound;
    m_endDate = endPlacedByEffort(m_startDate);
    announce(QStringLiteral("startDate"));
    announce(QStringLiteral("endDate"));
}

void Task::announceDates()
{
    // A pass re-dates thousands, and only the few shown in a view are observed.
    if (!hasObservers())
        return;
    announce(QStringLiteral("startDate"));
    announce(QStringLiteral("duration"));
    announce(QStringLiteral("effort"));
    announce(QStringLiteral("endDate"));
}

void Task::commonTail()
{
    checkEffortDone();
    keepOwnBounds();
    postChange(false);
    post(QStringLiteral("RefreshSideInfoViews"));
    refreshRelations(true);
    refreshResources();
    if (FatherProtocol *parent = fatherObject())
        parent->reloadDates();
    postChange(true);
}

// --- duration, effort, completion, cost ----------------------------------------------------------

double Task::durationFromDate(OptionalDate, bool) const
{
    if (m_fixedTaskType == 0)
        return TaskHelper::convertEffortToDurationWithTask(this, m_effort);
    return m_duration;
}

double Task::newEffort() const
{
    if (m_fixedTaskType == 1)
        return TaskHelper::convertDurationToEffortWithTask(this, m_duration);
    return m_effort;
}

void Task::duration(double value)
{
    if (std::isnan(value))
        value = kMinDuration;
    value = std::min(std::max(value, kMinDuration), kMaxDuration);
    if (value == m_duration)
        return;
    askForSnapshot();
    m_placedByRelations = standsWhereARedatePutsIt();
    if (!staffResources().isEmpty() && (m_fixedTaskType == 0 || m_fixedTaskType == 1)) {
        setDurationWhenAreStaffs(value);
        post(QStringLiteral("ChangeTaskDurationObject"));
        if (Project *p = project())
            p->calculatingCriticalPath(false);
    } else {
        setDurationWhenNoStaffs(value);
        post(QStringLiteral("ChangeTaskDurationObject"));
    }
}

// The setters below ask for their own critical-path pass; the edit makes one, at its end.
void Task::setDurationWithNumber(double value)
{
    Project *p = project();
    const bool wasBlocked = p && p->blockCalculatingCriticalPath();
    if (p)
        p->setBlockCalculatingCriticalPath(true);
    duration(value);
    m_effort = newEffort();
    if (p) {
        p->setBlockCalculatingCriticalPath(wasBlocked);
        p->calculatingCriticalPath(false);
    }
}

void Task::setDurationWhenNoStaffs(double value)
{
    m_duration = value;
    m_effort = m_duration;
    checkEffortDone();
    placeAfterLengthChange(m_placedByRelations);
    if (Project *p = project())
        p->calculatingCriticalPath(false);
}

void Task::setDurationWhenAreStaffs(double value)
{
    m_duration = value;
    m_effort = TaskHelper::convertDurationToEffortWithTask(this, value);
    checkEffortDone();
    placeAfterLengthChange(m_placedByRelations);
}

void Task::effort(double value)
{
    if (value < 0)
        value = kMinDuration;
    value = std::min(value, kMaxDuration);
    if (value == m_effort)
        return;
    askForSnapshot();
    const bool staffs = !staffResources().isEmpty();
    if (staffs && m_fixedTaskType > 1)
        return;
    m_placedByRelations = standsWhereARedatePutsIt();
    if (staffs)
        setEffortWhenAreStaffs(value);
    else
        setEffortWhenNoStaffs(value);
}

void Task::setEffortWhenNoStaffs(double value)
{
    m_duration = m_effort = value;
    checkEffortDone();
    placeAfterLengthChange(m_placedByRelations);
}

void Task::setEffortWhenAreStaffs(double value)
{
    m_effort = value;
    m_duration = TaskHelper::convertEffortToDurationWithTask(this, value);
    checkEffortDone();
    placeAfterLengthChange(m_placedByRelations);
}

void Task::completed(float percent)
{
    if (percent < 0.0f || percent > 100.0f)
        return;
    askForSnapshot();
    m_completed = percent;
    announce(QStringLiteral("complited"));
    effortDone(double(percent) / 100.0 * m_effort);
    post(QStringLiteral("RefreshSideInfoViews"));
}

float Task::completed()
{
    if (m_effort == 0.0)
        return 0.0f;
    m_completed = float(m_effortDone / m_effort * 100.0);
    return m_completed;
}

void Task::effortDone(double value)
{
    m_effortDone = std::min(value, m_effort);
    announce(QStringLiteral("effortDone"));
    if (m_father >= 0) {
        if (Project *p = project()) {
            if (TaskProtocolMTG *parent = p->taskFromID(m_father); parent && parent->isGroup())
                parent->reloadEffortValues();
        }
    }
    post(QStringLiteral("ChangeCompleted"));
    post(QStringLiteral("RefreshSideInfoViews"));
}

void Task::checkEffortDone()
{
    if (m_effortDone > m_effort)
        effortDone(m_effort);
}

void Task::taskCost(double value)
{
    // A negative cost is held as 0: when that is the cost already, nothing changes and no step is taken.
    value = std::max(value, 0.0);
    if (value == m_taskCost)
        return;
    askForSnapshot();
    m_taskCost = value;
    announce(QStringLiteral("taskCost"));
    if (m_father >= 0) {
        if (Project *p = project()) {
            if (TaskProtocolMTG *parent = p->taskFromID(m_father); parent && parent->isGroup())
                parent->taskCost(0.0);
        }
    }
    post(QStringLiteral("RefreshSideInfoViews"));
}

// --- step changes --------------------------------------------------------------------------------

void Task::addEffort(double step)
{
    effort(m_effort + (step > 0 ? step : oneDayOfEffort()));
}

void Task::minusEffort(double step)
{
    step = step > 0 ? step : oneDayOfEffort();
    effort(m_effort > step + kMinDuration ? m_effort - step : kMinDuration);
}

void Task::addDuration(double step)
{
    duration(m_duration + (step > 0 ? step : oneDayOfEffort()));
}

void Task::minusDuration(double step)
{
    step = step > 0 ? step : oneDayOfEffort();
    duration(m_duration > step + kMinDuration ? m_duration - step : kMinDuration);
}

void Task::addCompletion(qint64 step)
{
    if (step < 1 || step > 100)
        step = 10;
    const float current = completed();
    completed(current > float(100 - step) ? 100.0f : current + float(step));
}

void Task::minusCompletion(qint64 step)
{
    if (step < 1 || step > 100)
        step = 10;
    const float current = completed();
    completed(current > float(step) ? current - float(step) : 0.0f);
}

void Task::addTaskCost(double step)
{
    step = step > 0 ? step : 10.0;
    taskCost(m_taskCost + step);
    if (m_taskCost > kMaxCost)
        taskCost(kMaxCost);
}

void Task::minusTaskCost(double step)
{
    step = step > 0 ? step : 10.0;
    taskCost(m_taskCost > step ? m_taskCost - step : 0.0);
    if (m_taskCost > kMaxCost)
        taskCost(kMaxCost);
}

// --- bounds and re-dating ------------------------------------------------------------------------

bool Task::canEnumerateStartDate() const
{
    if (!m_isStartDateConstant && !m_isEndDateConstant)
        return true;
    const Project *p = project();
    if (!p)
        return false;
    if (p->direction() == kDirectionBackward)
        return m_endDate && p->endDate() && *m_endDate > *p->endDate();
    return m_startDate && p->startDate() && *m_startDate < *p->startDate();
}

QList<Date> Task::recommendedStartDatesForDirectionForward()
{
    QList<Date> result;
    FatherProtocol *parent = fatherObject();
    Project *p = project();
    if (!parent || !p)
        return result;
    const OptionalDate limit = parent->startBoundForChildren();
    appendRelationDates(result, *this, *p, kIncoming, &Relation::calculateToTaskStartDate, limit);
    const OptionalDate snapped = parent == p ? p->snappedStartForTopLevel()
                                             : env()->calendarAddWorkTimeInterval(0, limit, true);
    if (snapped)
        result.append(*snapped);
    return result;
}

QList<Date> Task::recommendedStartDatesForDirectionBackward()
{
    QList<Date> result;
    FatherProtocol *parent = fatherObject();
    Project *p = project();
    if (!parent || !p)
        return result;
    const OptionalDate latestEnd = parent->endBoundForChildren();
    const OptionalDate limit = latestEnd ? env()->minusWorkTimeIntervalEffort(this, m_effort, *latestEnd, true)
                                         : std::nullopt;
    appendRelationDates(result, *this, *p, kOutgoing, &Relation::calculateFromTaskStartDate, limit);
    if (limit)
        result.append(*limit);
    return result;
}

QList<Date> Task::recommendedEndDatesForDirectionForward()
{
    QList<Date> result;
    FatherProtocol *parent = fatherObject();
    Project *p = project();
    if (!parent || !p)
        return result;
    const OptionalDate earliest = parent->startBoundForChildren();
    const OptionalDate limit = earliest ? env()->addWorkTimeIntervalEffort(this, m_effort, *earliest, false)
                                        : std::nullopt;
    appendRelationDates(result, *this, *p, kIncoming, &Relation::calculateToTaskEndDate, limit);
    if (earliest) {
        if (const OptionalDate again = env()->addWorkTimeIntervalEffort(this, m_effort, *earliest, true))
            result.append(*again);
    }
    return result;
}

QList<Date> Task::recommendedEndDatesForDirectionBackward()
{
    QList<Date> result;
    FatherProtocol *parent = fatherObject();
    Project *p = project();
    if (!parent || !p)
        return result;
    const OptionalDate limit = parent->endBoundForChildren();
    appendRelationDates(result, *this, *p, kOutgoing, &Relation::calculateFromTaskEndDate, limit);
    if (const OptionalDate snapped = env()->calendarMinusWorkTimeInterval(0, limit, true))
        result.append(*snapped);
    return result;
}

QList<Date> Task::recommendedStartDates()
{
    return projectDirection() != kDirectionForward ? recommendedStartDatesForDirectionBackward()
                                                   : recommendedStartDatesForDirectionForward();
}

QList<Date> Task::recommendedEndDates()
{
    return projectDirection() != kDirectionForward ? recommendedEndDatesForDirectionBackward()
                                                   : recommendedEndDatesForDirectionForward();
}

// The latest of the forward bounds, found as they come: a re-date asks this of every item it reaches.
OptionalDate Task::latestForwardStartBound(FatherProtocol *parent)
{
    Project *p = project();
    if (!parent || !p)
        return std::nullopt;
    const OptionalDate limit = p->childStartBound(parent);
    OptionalDate latest;
    for (const ResolvedRelation &entry : resolvedRelations(*p)) {
        if (entry.to != m_uniqueID)
            continue;
        const OptionalDate date = entry.relation->calculateToTaskStartDate(*p, entry.other, this);
        if (date && (!limit || *date > *limit) && (!latest || *latest < *date))
            latest = date;
    }
    // A group without relations of its own bounds its children by the project's start: the project
    // keeps that snap while a pass runs, and each child would walk the calendar for it again.
    OptionalDate snapped = parent == p || limit == p->minStartDate()
        ? p->snappedStartForTopLevel()
        : env()->calendarAddWorkTimeInterval(0, limit, true);
    // The calendar is walked in whole seconds: a bound within its hours keeps its fraction.
    if (snapped && limit && *snapped < *limit)
        snapped = limit;
    if (snapped && (!latest || *latest < *snapped))
        latest = snapped;
    return latest;
}

OptionalDate Task::minStartDate()
{
    return minStartDateUnder(fatherObject());
}

OptionalDate Task::minStartDateUnder(FatherProtocol *parent)
{
    if (!canEnumerateStartDate())
        return m_startDate;
    if (!env())
        return std::nullopt;
    if (projectDirection() == kDirectionForward)
        return latestForwardStartBound(parent);
    const QList<Date> dates = recommendedStartDates();
    if (dates.isEmpty())
        return std::nullopt;
    switch (projectDirection()) {
    case kDirectionForward: return *std::max_element(dates.begin(), dates.end());
    case kDirectionBackward: return *std::min_element(dates.begin(), dates.end());
    default: return std::nullopt;
    }
}

OptionalDate Task::maxEndDate()
{
    if (!canEnumerateStartDate())
        return m_endDate;
    if (!env())
        return std::nullopt;
    const QList<Date> dates = recommendedEndDates();
    if (dates.isEmpty())
        return std::nullopt;
    switch (projectDirection()) {
    case kDirectionForward: return *std::max_element(dates.begin(), dates.end());
    case kDirectionBackward: return *std::min_element(dates.begin(), dates.end());
    default: return std::nullopt;
    }
}

bool Task::areDatesChanged(OptionalDate newEnd, double newDuration, OptionalDate newStart) const
{
    return !(newStart == m_startDate && newDuration == m_duration && newEnd == m_endDate);
}


OptionalDate Task::enumerateStartDate()
{
    return placeByOwnRelations(false, true);
}

// After any change of the task's length, whatever changed it, the task is placed by its own relations
// as a re-date places it, and then what depends on it follows. `wherePutByRelations`: it stood where
// they put it before the change; a task placed later by hand keeps its start (forward) or its end
// (backward) for as long as its relations allow it.
void Task::placeAfterLengthChange(bool wherePutByRelations)
{
    announce(QStringLiteral("duration"));
    announce(QStringLiteral("effort"));
    placeByOwnRelations(true, wherePutByRelations);
}

bool Task::standsWhereARedatePutsIt()
{
    if (m_judgedPlacement)
        return *m_judgedPlacement;
    if (!canEnumerateStartDate() || !env())
        return false;
    const OptionalDate start = redatedStart(fatherObject(), m_duration);
    return start && start == m_startDate;
}

// A task a re-date leaves where it is (pinned, or with no place to go) keeps its start planning
// forward, its end planning backward, and the other end follows its new length.
void Task::placeFreeEndByLength()
{
    if (projectDirection() == kDirectionBackward && m_endDate)
        m_startDate = startPlacedByEffort(m_endDate);
    else if (m_startDate)
        m_endDate = endPlacedByEffort(m_startDate);
    checkEffortDone();
    announce(QStringLiteral("startDate"));
    announce(QStringLiteral("endDate"));
}

// The start a re-date gives the task with its relations read at its present length and `duration`
// walked against the parent's latest end.
OptionalDate Task::redatedStart(FatherProtocol *parent, double duration)
{
    SchedulingEnvironment *e = env();
    OptionalDate start = minStartDateUnder(parent);
    const quint64 direction = projectDirection();
    if (start && direction == kDirectionForward) {
        start = snappedToOwnHours(start);
    } else if (start && direction == kDirectionBackward) {
        // The latest end the parent allows, not its present end: a group ends where its children do.
        const OptionalDate latestEnd = parent ? parent->endBoundForChildren() : std::nullopt;
        const OptionalDate end = latestEnd ? e->addWorkTimeIntervalDuration(this, duration, *start, false) : std::nullopt;
        if (latestEnd && end && *latestEnd < *end)
            start = e->minusWorkTimeIntervalDuration(this, duration, *latestEnd, true);
    }
    return start;
}

OptionalDate Task::placeByOwnRelations(bool lengthChanged, bool wherePutByRelations)
{
    SchedulingEnvironment *e = env();
    if (!e)
        return m_startDate;
    FatherProtocol *parent = fatherObject();
    // An edit's own placement: the pass its new dates start and the settle of a group bound through its
    // length above it would each end in a walk of what follows; they end in one, and the critical path
    // runs once after it.
    std::optional<CriticalPathHold> oneCriticalPath;
    std::optional<PassBatch> oneWalk;
    if (Project *p = project(); p && !p->isPassRunning() && !p->isBulkRedate()) {
        oneCriticalPath.emplace(p);
        oneWalk.emplace(p);
    }
    // Announced and handed on whether or not the dates moved: the length did.
    auto handOnNewLength = [&] {
        placeFreeEndByLength();
        postChange(true);
        post(QStringLiteral("RefreshSideInfoViews"));
        refreshRelations(true);
        refreshResources();
        if (parent)
            parent->reloadDates();
    };
    if (!canEnumerateStartDate()) {
        if (lengthChanged)
            handOnNewLength();
        return m_startDate;
    }
    // The bounds of its finish-to-finish and start-to-finish relations, and the latest end planning
    // backward, are walked back by its length: the duration and effort its rate gives now, not those
    // kept from before the rate changed.
    const double oldDuration = m_duration;
    const double oldEffort = m_effort;
    const double duration = durationFromDate(m_startDate, true);
    m_duration = duration;
    m_effort = newEffort();
    OptionalDate start = redatedStart(parent, duration);
    if (lengthChanged && start && !wherePutByRelations) {
        const bool forward = projectDirection() == kDirectionForward;
        const OptionalDate kept = forward ? m_startDate : startPlacedByEffort(m_endDate);
        if (kept && (forward ? *kept >= *start : *kept <= *start))
            start = std::nullopt;
    }
    if (!start) {
        // A re-date that finds no place leaves the task as it was; a new length stays.
        if (lengthChanged) {
            handOnNewLength();
        } else {
            m_duration = oldDuration;
            m_effort = oldEffort;
        }
        return m_startDate;
    }
    // The end the duration gives is walked only where it is needed: to tell whether an item that
    // keeps its start and duration changes at all, and as the end of an item without assignments.
    // A re-date that moves the start of an item with assignments needs only its effort's end.
    std::optional<OptionalDate> testEnd;
    auto durationEnd = [&]() -> const OptionalDate & {
        if (!testEnd)
            testEnd = e->addWorkTimeIntervalDuration(this, duration, *start, false);
        return *testEnd;
    };
    if (!lengthChanged && start == m_startDate && duration == oldDuration
        && !areDatesChanged(durationEnd(), duration, start))
        return m_startDate;
    m_startDate = start;
    m_effort = newEffort();
    checkEffortDone();
    // Without work resources effort and duration walk the same line: the test end is the end. Planning
    // backward, a task without effort ends where it starts, at the close of a working piece: walked
    // forward, no effort would end at the opening of the next.
    if (m_effort == 0.0 && projectDirection() == kDirectionBackward)
        m_endDate = start;
    else
        m_endDate = m_resources.isEmpty() && m_effort == duration
                        ? durationEnd()
                        : e->addWorkTimeIntervalEffort(this, m_effort, *start, false);
    announceDates();
    if (lengthChanged)
        post(QStringLiteral("RefreshSideInfoViews"));
    refreshRelations(lengthChanged);
    refreshResources();
    if (parent)
        parent->reloadDates();
    postChange(true);
    return m_startDate;
}
