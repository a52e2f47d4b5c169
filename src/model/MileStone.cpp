/*
 * Builds, moves, prices and describes a task that sits at a single moment. Date edits go through
 * startDate(), which snaps the value to the calendar, has a direction-specific setter hold it to
 * minStartDate(), and ends in storeDate(); enumerateStartDate() takes the same bound without a
 * value from the caller. Assignments live in m_resources, and a change there is followed by
 * refreshEffortLine() and recalculateResourcesCost(), which also asks the parent to recalculate.
 * Fields are written before relations, resources and the parent are told to refresh. Without a
 * project most lookups give nothing, and the methods return early or do less.
 */
#include "model/MileStone.h"

#include "model/ProjectHost.h"
#include "model/NumberFormatterSettings.h"
#include "model/Project.h"
#include "model/ResourceProtocolGSME.h"
#include "platform/Localized.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "model/Group.h"
#include "model/Relation.h"
#include "model/SchedulingEnvironment.h"
#include "model/Task.h"

#include <algorithm>
#include <cmath>

namespace {
// Ceiling for the stepwise changes in addTaskCost() and minusTaskCost(); taskCost() itself applies
// just the floor of 0.
constexpr double kMaxCost = 999999999.99;
constexpr double kMaxMaterialUnits = 999999999.0;

// Turns the ordered assignments into one text with id and units between bars: resource 3 at 50 and
// resource 7 at 100 give "|3.50||7.100|", and a task without assignments gives "None". Because the
// units are part of the text, a change of units alone also calls for a new key.
QString effortLineKey(const TaskProtocolMTG &task)
{
    if (task.orderResources().isEmpty())
        return QStringLiteral("None");
    QString key;
    for (qint64 id : task.orderResources())
        key += QStringLiteral("|%1.%2|").arg(id).arg(task.resources().value(id));
    return key;
}

} // namespace

MileStone::MileStone(ProjectHost *document) : TaskProtocolMTG(document) {}

// m_effortLineID is a stored text that does not follow m_resources by itself, so this has to run
// after a change of ids or units. Where ids change, sortedResources() goes first, since the key is
// built in the order of orderResources().
void MileStone::refreshEffortLine()
{
    m_effortLineID = effortLineKey(*this);
}

// --- construction --------------------------------------------------------------------------------

std::unique_ptr<MileStone> MileStone::initWithDocument(ProjectHost *document)
{
    auto milestone = std::make_unique<MileStone>(document);
    milestone->refreshEffortLine();
    // The -1 means no father, in line with the m_father checks below that treat negative values as
    // none.
    milestone->m_startDate = milestone->defaultStartDate(-1);
    milestone->m_endDate = milestone->m_startDate;
    milestone->takeDefaultColors();
    return milestone;
}

std::unique_ptr<MileStone> MileStone::initWithDefaultsAndTitle(const QString &title, qint64 position, qint64 father,
                                                               ProjectHost *document)
{
    auto milestone = initWithDocument(document);
    milestone->m_title = title;
    // Replaces the date that initWithDocument() chose without a father. The end is assigned again
    // right after it, because both fields must stay equal.
    milestone->m_startDate = milestone->defaultStartDate(father);
    milestone->m_endDate = milestone->m_startDate;
    milestone->takeNewIdentity(position);
    return milestone;
}

std::unique_ptr<MileStone> MileStone::initFromMileStone(const MileStone &source, ProjectHost *document)
{
    auto milestone = std::make_unique<MileStone>(document);
    milestone->m_title = source.m_title;
    milestone->m_notes = source.m_notes;
    milestone->m_startDate = source.m_startDate;
    milestone->m_endDate = source.m_startDate;
    milestone->m_taskCost = source.m_taskCost;
    // A starting value: adding an assignment below recalculates the cost from the resources of the
    // target project.
    milestone->m_resourcesCost = source.resourcesCost();
    milestone->m_priority = source.m_priority;
    milestone->m_outlineLevel = source.m_outlineLevel;
    milestone->m_isStartDateConstant = source.m_isStartDateConstant;
    milestone->m_fixedTaskType = source.m_fixedTaskType;
    milestone->m_direction = source.m_direction;
    milestone->m_completed = source.m_completed;
    milestone->m_color = source.m_color;
    milestone->m_borderColor = source.m_borderColor;
    milestone->m_completeColor = source.m_completeColor;
    Project *p = milestone->project();
    if (p) {
        // The identifier must be in place before the assignments are added, because
        // addResourceWithID() hands m_uniqueID to the resource. The position is the number of
        // tasks already in the project.
        milestone->m_uniqueID = p->takeTaskID();
        milestone->m_currentPosition = qint64(p->allTasks().size());
    }
    milestone->refreshEffortLine();
    for (auto it = source.m_resources.cbegin(); it != source.m_resources.cend(); ++it) {
        // The resource is added with default units first, because setAssignment() ignores an id
        // that is not assigned yet. The source's units then pass the range check again: 80 becomes
        // 50 when a work resource has a unit of 50 here. An id unknown to this project is skipped
        // by both calls.
        milestone->addResourceWithID(it.key());
        milestone->setAssignment(it.value(), it.key());
    }
    milestone->refreshEffortLine();
    return milestone;
}

// Shared part of the conversions from a task or a group. Completion and resources are left to the
// callers, which treat them differently for the two kinds.
void MileStone::copyCommonFields(const TaskProtocolMTG &source)
{
    // A span has to shrink to one date, and the project direction picks which end survives: a task
    // from 3 to 7 March becomes a milestone on 3 March in a forward project and on 7 March
    // otherwise.
    const bool forward = projectDirection() == kDirectionForward;
    m_startDate = forward ? source.startDate() : source.endDate();
    m_endDate = m_startDate;
    m_uniqueID = source.uniqueID();
    m_currentPosition = source.currentPosition();
    m_father = source.father();
    m_title = source.title();
    m_notes = source.notes();
    m_taskCost = source.taskCost();
    m_priority = source.priority();
    m_outlineLevel = source.outlineLevel();
    m_isStartDateConstant = source.isStartDateConstant();
    m_fixedTaskType = source.fixedTaskType();
    m_color = source.colorValue();
    m_borderColor = source.borderColorValue();
    m_completeColor = source.completeColorValue();
    m_direction = source.direction();
    m_WBSString = source.WBSString();
    m_relations = source.relations();
    m_duration = 0.0;
    m_effort = 0.0;
}

std::unique_ptr<MileStone> MileStone::initFromTask(Task &source, ProjectHost *document)
{
    auto milestone = std::make_unique<MileStone>(document);
    milestone->copyCommonFields(source);
    milestone->m_completed = source.completed();
    // The map is taken over whole, not through addResourceWithID(), so units are not checked
    // again. The sorting, cost and effort line steps that method would have run are therefore done
    // by hand below.
    milestone->m_resources = source.resources();
    milestone->sortedResources();
    milestone->recalculateResourcesCost();
    milestone->refreshEffortLine();
    return milestone;
}

std::unique_ptr<MileStone> MileStone::initFromGroup(const Group &source, ProjectHost *document)
{
    auto milestone = std::make_unique<MileStone>(document);
    milestone->copyCommonFields(source);
    milestone->m_taskCost = source.taskCost();
    milestone->m_completed = source.completedValue();
    milestone->recalculateResourcesCost();
    milestone->refreshEffortLine();
    return milestone;
}

std::unique_ptr<MileStone> MileStone::toMilestoneFrom(TaskProtocolMTG &source, ProjectHost *document)
{
    // The kind is found by casting, and the result is a separate object under the same identifier;
    // putting it in the place of the source is up to the caller. A source that is neither a task
    // nor a group falls through to null.
    if (auto *task = dynamic_cast<Task *>(&source))
        return initFromTask(*task, document);
    if (auto *group = dynamic_cast<Group *>(&source)) {
        if (!group->allChildren().isEmpty())
            return nullptr;
        return initFromGroup(*group, document);
    }
    return nullptr;
}

// --- deletion and place --------------------------------------------------------------------------

void MileStone::killSelf()
{
    // Detaches the milestone from relations, father and resources before it leaves the project, so
    // that lookups by its identifier can still succeed while the others are being told.
    Project *p = project();
    if (!p)
        return;
    // Works on a copy of the ids, since a relation that ends itself may take its id out of
    // m_relations during the loop.
    const IdentifierSet relationIDs = m_relations;
    for (qint64 id : relationIDs) {
        if (Relation *relation = p->relationFromID(id))
            relation->killSelf();
    }
    m_conflicts.clear();
    if (m_father >= 0) {
        if (TaskProtocolMTG *parent = p->taskFromID(m_father); parent && parent->isGroup())
            parent->removeChild(m_uniqueID);
    }
    // keys() returns a separate list, so removeResourceWithID() can erase from m_resources while
    // the loop runs.
    for (qint64 id : m_resources.keys())
        removeResourceWithID(id);
    // A conversion reuses the identifier, so the project may hold another object under it; that
    // one must stay. This is the last step because the project holds its tasks through smart
    // pointers and the removal may destroy this object: touch no member after it.
    if (p->taskFromID(m_uniqueID) == this)
        p->removeTask(m_uniqueID);
}

// Takes the milestone out of its parent's children but leaves m_father as it is. father() relies
// on this to detach from the old parent before setNewFather() writes the new value.
void MileStone::removeOldFather()
{
    if (m_father < 0)
        return;
    Project *p = project();
    if (!p)
        return;
    if (TaskProtocolMTG *parent = p->taskFromID(m_father); parent && parent->isGroup())
        parent->removeChild(m_uniqueID);
    p->calculatingCriticalPath(true);
}


void MileStone::father(qint64 value)
{
    if (value == m_father)
        return;
    removeOldFather();
    setNewFather(value);
    Project *p = project();
    if (p)
        p->lockDrawing();
    FatherProtocol *parent = fatherObject();
    // Pulls the date inside the new parent. In a forward project a milestone on 3 March under a
    // parent starting on 5 March is sent to 5 March; in a backward one, a date after the parent's
    // end is sent back to that end. The value still passes through startDate(), so calendar and
    // relations have their say.
    if (parent && m_startDate) {
        if (projectDirection() == kDirectionForward) {
            if (parent->startDate() && *m_startDate < *parent->startDate())
                startDate(*parent->startDate());
        } else if (parent->endDate() && *m_startDate > *parent->endDate()) {
            startDate(*parent->endDate());
        }
    }
    if (p)
        p->unlockDrawing();
    postChange(true);
    // The parent reloads its dates after the milestone has settled on its own, otherwise it would
    // take in the date from before the move.
    if (parent)
        parent->reloadDates();
    if (p && m_father >= 0) {
        if (TaskProtocolMTG *group = p->taskFromID(m_father))
            group->recalculateResourcesCost();
    }
}

void MileStone::title(const QString &value)
{
    TaskProtocolMTG::title(value);
}

void MileStone::fixedTaskType(qint64 value)
{
    // The snapshot is requested before the field is written, so that it can still capture the old
    // value. The other setters here that ask for one keep the same order.
    askForSnapshot();
    const qint64 old = m_fixedTaskType;
    m_fixedTaskType = value;
    announce("fixedTaskType", old, value);
}

// --- the date ------------------------------------------------------------------------------------

void MileStone::storeDate(OptionalDate date)
{
    m_startDate = date;
    m_endDate = date;
    announce("startDate");
}

void MileStone::startDate(Date value)
{
    SchedulingEnvironment *e = env();
    if (!e)
        return;
    // Adding an interval of 0 moves the value to working time without lengthening anything. When
    // the calendar finds no such time, the old date stays and nothing is posted.
    const OptionalDate snapped = e->calendarAddWorkTimeInterval(0, value, true);
    if (!snapped)
        return;
    if (projectDirection() == kDirectionBackward)
        setStartDateForDirectionBackward(*snapped);
    else
        setStartDateForDirectionForward(*snapped);
    // Posted even when the setter above found the date unchanged and returned early, so receivers
    // cannot take it as proof of a move.
    post("ChangeTaskStartDateObject");
    if (Project *p = project())
        p->calculatingCriticalPath(false);
}

void MileStone::endDate(Date value)
{
    // There is just one date, so setting the end sets the start. Both notifications go out, the
    // one for the start first.
    startDate(value);
    post("ChangeTaskEndDateObject");
}

void MileStone::setStartDateForDirectionForward(Date value)
{
    OptionalDate date = value;
    // In this direction the bound is the earliest permitted date. With a bound of 9 March, a
    // request for 6 March is stored as 9 March and one for 12 March is kept.
    const OptionalDate bound = minStartDate();
    if (bound && *date < *bound)
        date = bound;
    if (date == m_startDate)
        return;
    storeDate(date);
    postChange(true);
    refreshRelations(true);
    refreshResources();
    if (FatherProtocol *parent = fatherObject())
        parent->reloadDates();
}

void MileStone::setStartDateForDirectionBackward(Date value)
{
    OptionalDate date = value;
    // Despite the name, minStartDate() gives the latest permitted date in a backward project, so
    // the comparison is turned round: with a bound of 9 March, 12 March is stored as 9 March.
    const OptionalDate bound = minStartDate();
    if (bound && *date > *bound)
        date = bound;
    if (date == m_startDate)
        return;
    storeDate(date);
    postChange(true);
    refreshRelations(true);
    refreshResources();
    if (FatherProtocol *parent = fatherObject())
        parent->reloadDates();
}

// Tells whether the schedule may choose the date. A constant date is left alone unless it lies
// outside the project: with a forward project starting on 10 March, a constant 8 March may be
// moved and a constant 12 March may not. A missing project or date also counts as fixed.
bool MileStone::canEnumerateStartDate() const
{
    if (!m_isStartDateConstant)
        return true;
    const Project *p = project();
    if (!p || !m_startDate)
        return false;
    if (p->direction() == kDirectionBackward)
        return p->endDate() && *m_startDate > *p->endDate();
    return p->startDate() && *m_startDate < *p->startDate();
}

QList<Date> MileStone::recommendedStartDatesForDirectionForward()
{
    // Collects candidates for the earliest date: those of relations that end at this milestone,
    // when later than the parent's bound, and the bound itself moved to working time. Without a
    // bound, every date a relation yields is taken. The list is empty when nothing applies, which
    // minStartDate() turns into no bound.
    QList<Date> result;
    FatherProtocol *parent = fatherObject();
    Project *p = project();
    SchedulingEnvironment *e = env();
    if (!parent || !p || !e)
        return result;
    const OptionalDate base = parent->startBoundForChildren();
    for (qint64 id : m_relations) {
        const Relation *relation = p->relationFromID(id);
        if (!relation || relation->to() != m_uniqueID)
            continue;
        const OptionalDate date = relation->calculateToTaskStartDate();
        if (date && (!base || *date > *base))
            result.append(*date);
    }
    // The calendar is walked in whole seconds: a bound within its hours keeps its fraction.
    if (const OptionalDate snapped = e->calendarAddWorkTimeInterval(0, base, true))
        result.append(base && *snapped < *base ? *base : *snapped);
    return result;
}

QList<Date> MileStone::recommendedStartDatesForDirectionBackward()
{
    // Mirror of the forward case: it looks at relations that leave this milestone and keeps dates
    // earlier than the parent's end bound. That bound is walked back by m_effort, which a
    // conversion sets to 0, so the step then serves to find working time.
    QList<Date> result;
    FatherProtocol *parent = fatherObject();
    Project *p = project();
    SchedulingEnvironment *e = env();
    if (!parent || !p || !e)
        return result;
    const OptionalDate latestEnd = parent->endBoundForChildren();
    const OptionalDate bound = latestEnd ? e->minusWorkTimeIntervalEffort(this, m_effort, *latestEnd, true)
                                         : std::nullopt;
    for (qint64 id : m_relations) {
        const Relation *relation = p->relationFromID(id);
        if (!relation || relation->from() != m_uniqueID)
            continue;
        const OptionalDate date = relation->calculateFromTaskStartDate();
        if (date && (!bound || *date < *bound))
            result.append(*date);
    }
    if (bound)
        result.append(*bound);
    return result;
}

QList<Date> MileStone::recommendedStartDates()
{
    return projectDirection() != kDirectionForward ? recommendedStartDatesForDirectionBackward()
                                                   : recommendedStartDatesForDirectionForward();
}

// Gives the tightest of the candidates: with 5 and 9 March, a forward project yields 9 March and a
// backward one 5 March. When the date may not be chosen, the present one is returned; null means
// that no candidate was found and callers then apply no limit.
OptionalDate MileStone::minStartDate()
{
    if (!canEnumerateStartDate())
        return m_startDate;
    const QList<Date> dates = recommendedStartDates();
    if (dates.isEmpty())
        return std::nullopt;
    switch (projectDirection()) {
    case kDirectionForward: return *std::max_element(dates.begin(), dates.end());
    case kDirectionBackward: return *std::min_element(dates.begin(), dates.end());
    default: return std::nullopt;
    }
}

// Lets the schedule place the milestone at its bound, calling storeDate() directly and so skipping
// the snapping, notification and critical path call of startDate(). Without a bound the present
// date stays. The parent and relations are refreshed just when the date differs, so a repeated
// pass over a settled plan stops here.
OptionalDate MileStone::enumerateStartDate()
{
    if (!canEnumerateStartDate())
        return m_startDate;
    OptionalDate date = minStartDate();
    if (!date)
        return m_startDate;
    FatherProtocol *parent = fatherObject();
    if (date != m_startDate) {
        storeDate(date);
        postChange(true);
        refreshRelations(false);
        refreshResources();
        if (parent)
            parent->reloadDates();
    }
    return m_startDate;
}

// --- assignments ---------------------------------------------------------------------------------

double MileStone::checkUnitForValidateRange(double units, const ResourceProtocolGSME *resource)
{
    if (!resource)
        return units;
    switch (resource->resourceType()) {
    case ResourceProtocolGSME::kMaterialResource: return std::clamp(units, 1.0, kMaxMaterialUnits);
    // Written with max and min because std::clamp requires the lower limit not to exceed the upper
    // one, and a resource's unit may be below 1. With a unit of 100, 150 becomes 100 and 0 becomes
    // 1; with a unit of 0.5 the result is 1.
    case ResourceProtocolGSME::kWorkResource: return std::max(1.0, std::min(units, resource->unit()));
    default: return units;
    }
}

bool MileStone::isReasonableToChangeAssignmentForResource(qint64 resourceID, double units) const
{
    // An id that is not assigned is refused, so setAssignment() can change an assignment but never
    // create one.
    return m_resources.contains(resourceID) && m_resources.value(resourceID) != units;
}

void MileStone::addResourceWithID(qint64 resourceID)
{
    Project *p = project();
    ResourceProtocolGSME *resource = p ? p->resourceFromID(resourceID) : nullptr;
    if (!resource || m_resources.contains(resourceID))
        return;
    // Both keys are opened before the map changes and announced at the end, once cost and sorting
    // are up to date.
    willChangeValueForKey(QStringLiteral("resourcesValue"));
    willChangeValueForKey(QStringLiteral("resources"));
    const bool work = resource->resourceType() == ResourceProtocolGSME::kWorkResource;
    double units = 1.0;
    if (work) {
        const auto *staff = dynamic_cast<const ResourceProtocolGSE *>(resource);
        // A work resource without the staff interface gets its unit in whole percent, at most 100:
        // 87.5 gives 87 and 150 gives 100. A material resource starts with 1.
        units = staff ? double(staff->unitsForAssign()) : std::min(100.0, std::floor(resource->unit()));
    }
    m_resources.insert(resourceID, units);
    sortedResources();
    refreshEffortLine();
    postChange(true);
    if (work)
        refreshRelations(true);
    // The resource learns of the task before recalculateResourcesCost() asks it for this task's
    // cost.
    resource->addTaskWithID(m_uniqueID);
    recalculateResourcesCost();
    announce("resources");
    announce("resourcesValue");
    post("RefreshSideInfoViews");
}

void MileStone::removeResourceWithID(qint64 resourceID)
{
    if (!m_resources.contains(resourceID))
        return;
    willChangeValueForKey(QStringLiteral("resourcesValue"));
    willChangeValueForKey(QStringLiteral("resources"));
    m_resources.remove(resourceID);
    sortedResources();
    refreshEffortLine();
    postChange(true);
    Project *p = project();
    // The assignment is already gone at this point, so an id whose resource no longer resolves can
    // still be removed; there is just nobody to tell.
    if (ResourceProtocolGSME *resource = p ? p->resourceFromID(resourceID) : nullptr)
        resource->removeTaskWithID(m_uniqueID);
    recalculateResourcesCost();
    announce("resources");
    announce("resourcesValue");
    post("RefreshSideInfoViews");
}

void MileStone::setAssignment(double units, qint64 resourceID)
{
    Project *p = project();
    ResourceProtocolGSME *resource = p ? p->resourceFromID(resourceID) : nullptr;
    // Compared after clamping, so a request beyond the limit on an assignment already at the limit
    // ends here, without a snapshot or a notification.
    const double clamped = checkUnitForValidateRange(units, resource);
    if (!isReasonableToChangeAssignmentForResource(resourceID, clamped))
        return;
    askForSnapshot();
    m_resources.insert(resourceID, clamped);
    announce("resources");
    refreshEffortLine();
    postChange(true);
    if (resource)
        resource->reloadData();
    refreshResources();
    post("RefreshSideInfoViews");
    post("RefreshAssignment");
}

void MileStone::addAssignment(double step, qint64 resourceID)
{
    Project *p = project();
    const ResourceProtocolGSME *resource = p ? p->resourceFromID(resourceID) : nullptr;
    if (!resource || !m_resources.contains(resourceID))
        return;
    const double current = m_resources.value(resourceID);
    if (resource->resourceType() == ResourceProtocolGSME::kWorkResource) {
        if (step <= 0)
            step = 10.0;
        // Stops at the resource's unit: with a unit of 100 and a step of 10, 85 becomes 95 and 95
        // becomes 100. A step of 0 or less counts as 10.
        setAssignment(current <= resource->unit() - step ? current + step : resource->unit(), resourceID);
    } else if (resource->resourceType() == ResourceProtocolGSME::kMaterialResource) {
        setAssignment(current + std::max(step, 1.0), resourceID);
    }
}

void MileStone::minusAssignment(double step, qint64 resourceID)
{
    Project *p = project();
    const ResourceProtocolGSME *resource = p ? p->resourceFromID(resourceID) : nullptr;
    if (!resource || !m_resources.contains(resourceID))
        return;
    const double current = m_resources.value(resourceID);
    if (resource->resourceType() == ResourceProtocolGSME::kWorkResource) {
        if (step <= 0)
            step = 10.0;
        // May pass 0 on, as with 10 minus 10; the range check in setAssignment() raises that to 1.
        // An assignment is thus never stepped away, which takes removeResourceWithID().
        setAssignment(current >= step ? current - step : 1.0, resourceID);
    } else if (resource->resourceType() == ResourceProtocolGSME::kMaterialResource) {
        if (step <= 0)
            step = 1.0;
        setAssignment(current > step ? current - step : 1.0, resourceID);
    }
}

// Resources reload before the cost is summed, so that the sum rests on their refreshed data.
void MileStone::refreshResources()
{
    if (const Project *p = project()) {
        for (auto it = m_resources.cbegin(); it != m_resources.cend(); ++it) {
            if (ResourceProtocolGSME *resource = p->resourceFromID(it.key()))
                resource->reloadData();
        }
    }
    recalculateResourcesCost();
}

double MileStone::recalculateResourcesCost()
{
    // Sums what the assigned resources charge for this task, 120 and 80 giving 200. Ids that do
    // not resolve add nothing, and without a project the cost becomes 0.
    double sum = 0.0;
    const Project *p = project();
    if (p) {
        for (auto it = m_resources.cbegin(); it != m_resources.cend(); ++it) {
            if (ResourceProtocolGSME *resource = p->resourceFromID(it.key()))
                sum += resource->costForTask(m_uniqueID);
        }
    }
    if (sum != m_resourcesCost) {
        m_resourcesCost = sum;
        announce("resourcesCost");
    }
    // The parent is asked even when this sum did not change, because callers such as father()
    // alter who belongs to it.
    if (p && m_father >= 0) {
        if (TaskProtocolMTG *parent = p->taskFromID(m_father))
            parent->recalculateResourcesCost();
    }
    return m_resourcesCost;
}

// --- costs and completion ------------------------------------------------------------------------

void MileStone::taskCost(double value)
{
    // A negative cost is held as 0: when that is the cost already, nothing changes and no step is taken.
    value = std::max(value, 0.0);
    if (value == m_taskCost)
        return;
    askForSnapshot();
    m_taskCost = value;
    announce("taskCost");
    if (m_father >= 0) {
        if (Project *p = project()) {
            if (TaskProtocolMTG *parent = p->taskFromID(m_father))
                parent->taskCost(0.0);
        }
    }
    post("RefreshSideInfoViews");
}

void MileStone::addTaskCost(double step)
{
    step = step > 0 ? step : 10.0;
    // A cost of 999999995 with a step of 10 stops at kMaxCost. A step of 0 or less counts as 10.
    taskCost(std::min(m_taskCost + step, kMaxCost));
}

void MileStone::minusTaskCost(double step)
{
    step = step > 0 ? step : 10.0;
    // Subtracting more than there is gives 0: 5 minus 10 becomes 0. The ceiling is applied here
    // too, since a cost set directly may lie above it.
    taskCost(std::min(m_taskCost > step ? m_taskCost - step : 0.0, kMaxCost));
}

void MileStone::completed(float percent)
{
    // Values outside 0 to 100 are ignored, not clamped; the step methods below do their own
    // limiting before they call this.
    if (percent < 0.0f || percent > 100.0f)
        return;
    askForSnapshot();
    m_completed = percent;
    // The key is spelled "complited", unlike the field; a listener that matches on the text has to
    // use this form.
    announce("complited");
    if (m_father >= 0) {
        if (Project *p = project()) {
            if (TaskProtocolMTG *parent = p->taskFromID(m_father); parent && parent->isGroup())
                parent->reloadEffortValues();
        }
    }
    post("ChangeCompleted");
    post("RefreshSideInfoViews");
}

void MileStone::addCompletion(qint64 step)
{
    if (step < 1 || step > 100)
        step = 10;
    // Compared against 100 minus the step, so 95 plus 10 gives 100 and is not refused by
    // completed(). Steps outside 1 to 100 count as 10.
    completed(m_completed > float(100 - step) ? 100.0f : m_completed + float(step));
}

void MileStone::minusCompletion(qint64 step)
{
    if (step < 1 || step > 100)
        step = 10;
    completed(m_completed > float(step) ? m_completed - float(step) : 0.0f);
}

// --- texts ---------------------------------------------------------------------------------------

QString MileStone::completedStringValue() const
{
    // Keeps a started milestone from reading as "0%": 0.4 shows "<1%", while 0 itself shows "0%".
    if (m_completed > 0.0f && m_completed < 1.0f)
        return QStringLiteral("<1%");
    return QStringLiteral("%1%").arg(std::lround(double(m_completed)));
}

QString MileStone::effortStringValue() const
{
    const SchedulingEnvironment *e = env();
    return e ? e->textFromEffort(m_effort) : QString();
}

QString MileStone::durationStringValue() const
{
    const SchedulingEnvironment *e = env();
    return e ? e->textFromDuration(m_duration) : QString();
}

std::optional<QString> MileStone::infoStringForResource(qint64 resourceID) const
{
    const Project *p = project();
    const ResourceProtocolGSME *resource = p ? p->resourceFromID(resourceID) : nullptr;
    if (!m_resources.contains(resourceID) || !resource)
        return std::nullopt;
    switch (resource->resourceType()) {
    case ResourceProtocolGSME::kWorkResource: return infoStringForStaffResource(resourceID);
    case ResourceProtocolGSME::kMaterialResource: return infoStringForMaterialResource(resourceID);
    default: return std::nullopt;
    }
}

QString MileStone::infoStringForStaffResource(qint64 resourceID) const
{
    const Project *p = project();
    const ResourceProtocolGSME *resource = p ? p->resourceFromID(resourceID) : nullptr;
    if (!resource)
        return QString();
    // Rounding comes before the comparison, so 99.6 of a unit of 100 counts as full and shows the
    // title alone; 50 adds " [50% of 100%]" in the user's language.
    const double rounded = double(std::llround(m_resources.value(resourceID)));
    if (resource->unit() == rounded)
        return resource->title();
    return resource->title() + QStringLiteral(" [%1% %2 %3%]")
                                   .arg(NumberFormatterSettings::formatterGroupSymbol(rounded, 0, 0),
                                        TQLocalized::string(QStringLiteral("of")))
                                   .arg(qint64(resource->unit()));
}

QString MileStone::infoStringForMaterialResource(qint64 resourceID) const
{
    const Project *p = project();
    const ResourceProtocolGSME *resource = p ? p->resourceFromID(resourceID) : nullptr;
    if (!resource)
        return QString();
    // Fractions are dropped, so 1.9 counts as 1 and shows the title alone, while 1500 adds " [1
    // 500]".
    const double whole = std::trunc(m_resources.value(resourceID));
    if (whole < 2)
        return resource->title();
    return resource->title()
           + QStringLiteral(" [%1]").arg(NumberFormatterSettings::formatterGroupSymbol(whole, 0, 0));
}

QString MileStone::assignmentStringValueForResourceID(qint64 resourceID) const
{
    const Project *p = project();
    const ResourceProtocolGSME *resource = p ? p->resourceFromID(resourceID) : nullptr;
    if (!m_resources.contains(resourceID) || !resource)
        return QString();
    const QString units =
        NumberFormatterSettings::formatterGroupSymbol(double(std::llround(m_resources.value(resourceID))), 0, 0);
    switch (resource->resourceType()) {
    case ResourceProtocolGSME::kWorkResource:
        return QStringLiteral(" %1% %2").arg(units, TQLocalized::string(QStringLiteral("assigned")));
    case ResourceProtocolGSME::kMaterialResource:
        return QStringLiteral("%1 %2").arg(units, TQLocalized::string(QStringLiteral("units assigned")));
    default: return QString();
    }
}
