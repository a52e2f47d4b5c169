/*
 * Gives a task its resources, takes them away and changes their units, then works out whichever of
 * effort and duration is not held fixed. The entry points look the resource up in the project and
 * branch on its kind; for staff they branch again on m_fixedTaskType, where 0 keeps the effort and
 * 1 keeps the duration. The staff paths share one order: note how the task is placed, change
 * m_resources, renew the rate, convert, then place the task again. Material skips the conversion
 * and the placing. Resource reloads come last, inside a batch, once the task has its new figures.
 */
#include "model/Task.h"

#include "model/ProjectHost.h"
#include "model/Project.h"
#include "model/ResourceProtocolGSME.h"
#include "platform/NotificationCenter.h"
#include "model/SchedulingEnvironment.h"
#include "model/TaskHelper.h"
#include "worktime/VLTimeLinePieces.h"

#include <cmath>

namespace {
constexpr double kMaxMaterialUnits = 999999999.0;

// A null resource is of no kind, so the result of a failed lookup can be passed straight in.
bool isKind(const ResourceProtocolGSME *resource, int kind)
{
    return resource && resource->resourceType() == kind;
}
} // namespace

void Task::rebuildEffortLineID()
{
    // Has to run after m_resources has changed and before effort or duration is converted: the
    // conversion reads a kept rate, and the bump below is what makes knownRate work it out again.
    m_effortLineID = VLTimeLineDay::idEffortTimeLineWithTask(this);
    // The rates and the groups' tallies made from the old assignments are stale before the task is
    // placed again, not only once the resource lists it.
    assignmentgeneration::bump();
}

// --- assigning ------------------------------------------------------------------------------------

void Task::addResourceWithID(qint64 resourceID)
{
    // Assigning a resource twice must not reset the units it already has.
    if (m_resources.contains(resourceID))
        return;
    Project *p = project();
    ResourceProtocolGSME *resource = p ? p->resourceFromID(resourceID) : nullptr;
    if (!resource) {
        announce("resourcesValue");
        return;
    }
    // A staff add can end without an assignment, when the cast fails or m_fixedTaskType is neither
    // 0 nor 1, so the table is looked at again below before the resource is told.
    if (isKind(resource, ResourceProtocolGSME::kMaterialResource))
        addMaterialResourceWithID(resourceID);
    else if (isKind(resource, ResourceProtocolGSME::kWorkResource))
        addStaffResourceWithID(resourceID);
    {
        // The resource's load is rebuilt once, not for its new task and again for the refresh.
        ResourceReloadBatch batch;
        // Both sides of an assignment stay in step: a resource lists only tasks that hold it.
        if (m_resources.contains(resourceID))
            resource->addTaskWithID(m_uniqueID);
        refreshResources();
    }
    post("RefreshSideInfoViews");
    announce("resourcesValue");
}

// Material starts at one unit and adds nothing to the work rate, so neither effort, duration nor
// dates are touched. The project and the resource are used unchecked: the caller must have found
// both.
void Task::addMaterialResourceWithID(qint64 resourceID)
{
    ResourceProtocolGSME *resource = project()->resourceFromID(resourceID);
    m_resources.insert(resourceID, 1.0);
    sortedResources();
    rebuildEffortLineID();
    resource->insertTaskID(m_uniqueID);
    announce("resources");
    postChange(true);
}

void Task::addStaffResourceWithID(qint64 resourceID)
{
    if (m_fixedTaskType == 0)
        addStaffResWithFxtEffort(resourceID);
    else if (m_fixedTaskType == 1)
        addStaffResWithFxtDuration(resourceID);
}

// The effort stays and the duration follows from the new rate. With 28800 s of effort and one
// person at 100 units and productivity 100 the duration is 28800 s; a second such person doubles
// the rate and halves it to 14400 s.
void Task::addStaffResWithFxtEffort(qint64 resourceID)
{
    const auto *staff = dynamic_cast<const ResourceProtocolGSE *>(project()->resourceFromID(resourceID));
    if (!staff)
        return;
    // Asked before the assignments and the length change, because the answer must describe the
    // task as it stood; placeAfterLengthChange uses it at the end.
    m_placedByRelations = standsWhereARedatePutsIt();
    m_resources.insert(resourceID, double(staff->unitsForAssign()));
    // The ordered id list is a separate copy of the table's keys and would lack the new resource
    // without this.
    sortedResources();
    rebuildEffortLineID();
    announce("resources");
    m_duration = TaskHelper::convertEffortToDurationWithTask(this, m_effort);
    placeAfterLengthChange(m_placedByRelations);
}

// The duration stays and the effort follows: 28800 s at rate 1 are 28800 s of effort, and a second
// person of the same rate makes it 57600 s. As m_effort changes here, checkEffortDone has to
// follow.
void Task::addStaffResWithFxtDuration(qint64 resourceID)
{
    const auto *staff = dynamic_cast<const ResourceProtocolGSE *>(project()->resourceFromID(resourceID));
    if (!staff)
        return;
    m_placedByRelations = standsWhereARedatePutsIt();
    m_resources.insert(resourceID, double(staff->unitsForAssign()));
    sortedResources();
    rebuildEffortLineID();
    announce("resources");
    m_effort = TaskHelper::convertDurationToEffortWithTask(this, m_duration);
    checkEffortDone();
    // The length stays, but the effort is walked on the people's hours: the end may move, and the
    // groups above measure their span on the new assignments.
    placeAfterLengthChange(m_placedByRelations);
}

// --- releasing ------------------------------------------------------------------------------------

void Task::removeResourceWithID(qint64 resourceID)
{
    if (!m_resources.contains(resourceID))
        return;
    Project *p = project();
    ResourceProtocolGSME *resource = p ? p->resourceFromID(resourceID) : nullptr;
    if (isKind(resource, ResourceProtocolGSME::kMaterialResource)) {
        removeMaterialResourceWithID(resourceID);
    } else if (isKind(resource, ResourceProtocolGSME::kWorkResource)) {
        removeStaffResourceWithID(resourceID);
    } else {
        // An assignment of a resource the project no longer holds can only be dropped.
        m_resources.remove(resourceID);
        sortedResources();
        rebuildEffortLineID();
        announce("resources");
    }
    {
        ResourceReloadBatch batch;
        // The resource lets go of the task only if the table has: with m_fixedTaskType other than
        // 0 or 1 a staff release leaves the assignment in place.
        if (resource && !m_resources.contains(resourceID))
            resource->removeTaskWithID(m_uniqueID);
        // The release may have moved the task's dates: the resources still assigned show its new span
        // (the cost alone would leave their load pieces where the task was).
        refreshResources();
    }
    post("RefreshSideInfoViews");
    announce("resourcesValue");
}

void Task::removeMaterialResourceWithID(qint64 resourceID)
{
    m_resources.remove(resourceID);
    sortedResources();
    rebuildEffortLineID();
    announce("resources");
    postChange(true);
}

void Task::removeStaffResourceWithID(qint64 resourceID)
{
    if (m_fixedTaskType == 0)
        removeStaffResWithFxtEffort(resourceID);
    else if (m_fixedTaskType == 1)
        removeStaffResWithFxtDuration(resourceID);
}

void Task::removeStaffResWithFxtEffort(qint64 resourceID)
{
    m_placedByRelations = standsWhereARedatePutsIt();
    m_resources.remove(resourceID);
    sortedResources();
    rebuildEffortLineID();
    announce("resources");
    if (!staffResources().isEmpty()) {
        const double duration = TaskHelper::convertEffortToDurationWithTask(this, m_effort);
        if (duration != m_duration)
            m_duration = duration;
    } else {
        // With no staff left, a second of duration stands for a second of effort, the same answer
        // the conversion gives when it finds no rate.
        m_duration = m_effort;
    }
    placeAfterLengthChange(m_placedByRelations);
}

// With 28800 s of duration and two people of rate 1 the effort is 57600 s. Releasing one leaves
// 28800 s, and releasing the other keeps 28800 s, since without a rate the duration is taken over
// as the effort.
void Task::removeStaffResWithFxtDuration(qint64 resourceID)
{
    m_placedByRelations = standsWhereARedatePutsIt();
    m_resources.remove(resourceID);
    sortedResources();
    rebuildEffortLineID();
    announce("resources");
    m_effort = TaskHelper::convertDurationToEffortWithTask(this, m_duration);
    checkEffortDone();
    post("ChangeCompleted");
    placeAfterLengthChange(m_placedByRelations);
}

// --- changing units -------------------------------------------------------------------------------

double Task::checkUnitForValidateRange(double units, const ResourceProtocolGSME *resource)
{
    // Units that are not a number would be stored and spread into rates, costs and loads.
    if (std::isnan(units))
        units = 1.0;
    // Not a number had to go first: it compares false with both limits and would pass through
    // them. For material, 0 becomes 1 and anything above the constant is cut to it.
    if (isKind(resource, ResourceProtocolGSME::kMaterialResource)) {
        if (units < 1.0)
            return 1.0;
        return units > kMaxMaterialUnits ? kMaxMaterialUnits : units;
    }
    // Staff are limited by their own unit instead: where that is 100, a request for 150 gives 100
    // and one for 0.5 gives 1.
    if (isKind(resource, ResourceProtocolGSME::kWorkResource)) {
        if (units < 1.0)
            return 1.0;
        return units > resource->unit() ? resource->unit() : units;
    }
    return units;
}

bool Task::isReasonableToChangeAssignmentForResource(qint64 resourceID, double units) const
{
    return m_resources.contains(resourceID) && m_resources.value(resourceID) != units;
}

void Task::setAssignment(double units, qint64 resourceID)
{
    Project *p = project();
    ResourceProtocolGSME *resource = p ? p->resourceFromID(resourceID) : nullptr;
    units = checkUnitForValidateRange(units, resource);
    // The limits are applied before this test, so a step past them counts as no change: with 100
    // held and a limit of 100, a request for 110 becomes 100 and ends here, before a snapshot is
    // asked for.
    if (!isReasonableToChangeAssignmentForResource(resourceID, units))
        return;
    askForSnapshot();
    if (!resource)
        return;
    if (isKind(resource, ResourceProtocolGSME::kMaterialResource)) {
        // The key is known to exist by now, so only its value is replaced and the ordered id list
        // needs no rebuild.
        m_resources.insert(resourceID, units);
        rebuildEffortLineID();
        announce("resources");
        postChange(true);
    } else if (m_fixedTaskType == 1) {
        setAssignmentWhenDurationFxdForStaffResourceID(units, resourceID);
    } else if (m_fixedTaskType == 0) {
        setAssignmentWhenEffortFxdForStaffResourceID(units, resourceID);
    }
    {
        ResourceReloadBatch batch;
        // The resource keeps the same tasks and only its load differs, so it reloads instead of
        // gaining or losing a task.
        resource->reloadData();
        recalculateResourcesCost();
        refreshResources();
    }
    post("RefreshSideInfoViews");
    post("RefreshAssignment");
}

// Fewer units stretch the task: 28800 s of effort at 100 units and full productivity last 28800 s,
// at 50 units 57600 s.
void Task::setAssignmentWhenEffortFxdForStaffResourceID(double units, qint64 resourceID)
{
    m_placedByRelations = standsWhereARedatePutsIt();
    m_resources.insert(resourceID, units);
    rebuildEffortLineID();
    announce("resources");
    m_duration = TaskHelper::convertEffortToDurationWithTask(this, m_effort);
    placeAfterLengthChange(m_placedByRelations);
}

// Fewer units shrink the effort: over a fixed 28800 s, going from 100 to 50 units at full
// productivity leaves 14400 s.
void Task::setAssignmentWhenDurationFxdForStaffResourceID(double units, qint64 resourceID)
{
    m_placedByRelations = standsWhereARedatePutsIt();
    m_resources.insert(resourceID, units);
    rebuildEffortLineID();
    announce("resources");
    m_effort = TaskHelper::convertDurationToEffortWithTask(this, m_duration);
    checkEffortDone();
    placeAfterLengthChange(m_placedByRelations);
}

void Task::addAssignment(double step, qint64 resourceID)
{
    const Project *p = project();
    const ResourceProtocolGSME *resource = p ? p->resourceFromID(resourceID) : nullptr;
    if (isKind(resource, ResourceProtocolGSME::kWorkResource))
        step = step > 0 ? step : 10.0;
    else if (isKind(resource, ResourceProtocolGSME::kMaterialResource))
        step = step > 0 ? step : 1.0;
    else
        return;
    // The fraction of the held units is dropped before stepping: 12.5 plus 10 gives 22. A resource
    // that is not assigned counts as 0 here, and setAssignment then turns the request down, so
    // stepping up cannot assign it.
    setAssignment(step + std::trunc(m_resources.value(resourceID, 0.0)), resourceID);
}

void Task::minusAssignment(double step, qint64 resourceID)
{
    const Project *p = project();
    const ResourceProtocolGSME *resource = p ? p->resourceFromID(resourceID) : nullptr;
    if (isKind(resource, ResourceProtocolGSME::kWorkResource))
        step = step > 0 ? step : 10.0;
    else if (isKind(resource, ResourceProtocolGSME::kMaterialResource))
        step = step > 0 ? step : 1.0;
    else
        return;
    // Here the fraction stays: 12.5 less 10 gives 2.5. Going below zero is left to setAssignment,
    // which raises 5 less 10 to 1, so stepping down does not release the resource.
    setAssignment(m_resources.value(resourceID, 0.0) - step, resourceID);
}
