// Rebuilding stored milestones and groups, the completion a stored task reads, and copies of items for
// another project of the same plan.
#include "model/Group.h"
#include "model/MileStone.h"
#include "model/Task.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

float wholeStoredPercent(double value)
{
    // A file may hold anything here: a value that is not a number, or one no float can hold, must not
    // reach a conversion whose result is undefined.
    if (!std::isfinite(value))
        return 0.0f;
    return float(std::clamp(std::trunc(value), -double(FLT_MAX), double(FLT_MAX)));
}

namespace {

// The fields every kind takes the same way. Identifiers keep their whole width, as relations, the
// outline and the project's lists hold them; the position and the codes pass through 32 bits.
void takeSharedFields(TaskProtocolMTG &item, const TaskRecordValues &record)
{
    item.setUniqueID(record.uniqueID);
    item.setTitle(record.title);
    item.setStartDateValue(record.startDate);
    item.setConflicts(record.conflicts);
    item.currentPosition(qint32(record.currentPosition));
    item.setTaskCostValue(record.taskCost);
    item.setFatherValue(record.father);
    item.priority(qint32(record.priority));
    item.setNotes(record.notes);
    item.setResourcesCostValue(record.resourcesCost);
    IdentifierSet relations;
    for (qint64 id : record.relations)
        relations.insert(id);
    item.setRelations(relations);
    item.isStartDateConstant(record.isStartDateConstant);
    item.setFixedTaskTypeValue(qint32(record.fixedTaskType));
    item.setColorValue(record.color);
    item.setBorderColorValue(record.borderColor);
    item.setCompleteColorValue(record.completeColor);
    item.direction(record.direction);
    item.setWBSStringValue(record.WBSString);
}

} // namespace

std::unique_ptr<MileStone> MileStone::initWithFactoryObject(const TaskRecordValues &record, ProjectHost *document)
{
    auto milestone = std::make_unique<MileStone>(document);
    takeSharedFields(*milestone, record);
    milestone->m_endDate = milestone->m_startDate;
    // A milestone keeps every stored pair, known resource or not.
    for (qsizetype i = 0; i < record.resourcesKeys.size() && i < record.resourcesValues.size(); ++i)
        milestone->m_resources.insert(record.resourcesKeys[i], record.resourcesValues[i]);
    milestone->sortedResources();
    milestone->m_completed = wholeStoredPercent(record.completed);
    milestone->refreshEffortLine();
    return milestone;
}

std::unique_ptr<Group> Group::initWithFactoryObject(const TaskRecordValues &record, ProjectHost *document)
{
    auto group = std::make_unique<Group>(document);
    takeSharedFields(*group, record);
    group->m_endDate = record.endDate;
    group->m_duration = record.duration;
    group->m_effort = record.effort;
    group->m_effortDone = record.effortDone;
    group->m_isEndDateConstant = record.isEndDateConstant;
    // A group's completion is a sum of its children and keeps its fraction.
    group->m_completed = std::isfinite(record.completed)
        ? float(std::clamp(record.completed, -double(FLT_MAX), double(FLT_MAX)))
        : 0.0f;
    group->setChildrenValue(QSet<qint64>(record.children.cbegin(), record.children.cend()));
    group->m_collapsedInUI = record.collapsedInUI;
    group->m_collapsedInUIND = record.collapsedInUIND;
    return group;
}

std::unique_ptr<TaskProtocolMTG> Task::copyForAnotherProject() const
{
    auto copy = std::make_unique<Task>(*this);
    copy->forgetWorkedOut();
    copy->m_costMembersAt = 0;
    return copy;
}

std::unique_ptr<TaskProtocolMTG> MileStone::copyForAnotherProject() const
{
    auto copy = std::make_unique<MileStone>(*this);
    copy->forgetWorkedOut();
    return copy;
}

std::unique_ptr<TaskProtocolMTG> Group::copyForAnotherProject() const
{
    auto copy = std::make_unique<Group>(*this);
    copy->forgetWorkedOut();
    // Its children's objects are the other project's.
    copy->m_childObjects.clear();
    copy->m_childObjectsAssignments = 0;
    copy->m_childObjectsGeneration = 0;
    copy->m_tallyAssignments = 0;
    copy->m_tallyGeneration = 0;
    copy->m_measured = {};
    copy->m_pushing = false;
    copy->m_placingStart.reset();
    copy->m_placingEnd.reset();
    copy->m_lengthBound.reset();
    copy->m_settleAgain = false;
    copy->m_placingChildren = false;
    return copy;
}
