#pragma once

#include "document/ColorSerializingFactory.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "model/Task.h"

#include <memory>

class Group;
class MileStone;
class VLDocument;
struct TaskRecordNumbers;
class TaskNumbersCursor;

// The archived record of an item of the outline: a task, a milestone or a group. "type" tells the kind
// (1 milestone, 2 task, 3 group); each kind writes and reads its own subset of the keys, and a key a
// kind does not write holds nothing.
class TaskSerializingFactory : public KeyedArchivable
{
public:
    static inline const QString kClassName = QStringLiteral("TaskSerializingFactory");

    // Nothing, with a log line, for an item of another kind: saving goes on without it.
    static std::shared_ptr<TaskSerializingFactory> initWithAnyTask(const TaskProtocolMTG &task, VLDocument *document);
    // Fill this record in place from an item of that kind.
    void initWithMileStone(const MileStone &milestone);
    void initWithTask(const Task &task);
    void initWithGroup(const Group &group);

    // By "type" as a 32-bit integer: 1 a milestone, 2 a task, 3 a group; anything else (also none)
    // rebuilds nothing, with a log line.
    std::unique_ptr<TaskProtocolMTG> deserializedAnyTask() const;
    std::unique_ptr<MileStone> deserializedMileStone() const;
    std::unique_ptr<Group> deserializedGroup() const;
    // For a whole project's rebuild: a task keeps every stored assignment, and the project drops those
    // to resources it lacks once its own resources are in place.
    std::unique_ptr<TaskProtocolMTG> deserializedAnyTaskForProject() const;
    // The same with the numbers of an undo snapshot that shares this record put in.
    std::unique_ptr<TaskProtocolMTG> deserializedAnyTaskForProject(TaskNumbersCursor &numbers, qint32 index) const;
    // What the three rebuilds take, as stored ("comlited" unconverted; each kind converts it).
    TaskRecordValues taskValues() const;

    QString archiveClassName() const override { return kClassName; }
    void encodeWithCoder(KeyedArchiver &coder) const override;
    void initWithCoder(KeyedUnarchiver &coder) override;
    std::size_t heapBytes() const override;

    VLDocument *document() const { return m_document; }
    void setDocument(VLDocument *document) { m_document = document; }

    const ArchiveValue &type() const { return m_type; }
    void setType(const ArchiveValue &value) { m_type = value; }
    const ArchiveValue &uniqueID() const { return m_uniqueID; }
    void setUniqueID(const ArchiveValue &value) { m_uniqueID = value; }
    const ArchiveValue &title() const { return m_title; }
    void setTitle(const ArchiveValue &value) { m_title = value; }
    const ArchiveValue &startDate() const { return m_startDate; }
    void setStartDate(const ArchiveValue &value) { m_startDate = value; }
    const ArchiveValue &conflicts() const { return m_conflicts; }
    void setConflicts(const ArchiveValue &value) { m_conflicts = value; }
    const ArchiveValue &currentPosition() const { return m_currentPosition; }
    void setCurrentPosition(const ArchiveValue &value) { m_currentPosition = value; }
    const ArchiveValue &taskCost() const { return m_taskCost; }
    void setTaskCost(const ArchiveValue &value) { m_taskCost = value; }
    const ArchiveValue &totalTaskCost() const { return m_totalTaskCost; }
    void setTotalTaskCost(const ArchiveValue &value) { m_totalTaskCost = value; }
    const ArchiveValue &father() const { return m_father; }
    void setFather(const ArchiveValue &value) { m_father = value; }
    const ArchiveValue &priority() const { return m_priority; }
    void setPriority(const ArchiveValue &value) { m_priority = value; }
    const ArchiveValue &notes() const { return m_notes; }
    void setNotes(const ArchiveValue &value) { m_notes = value; }
    const ArchiveValue &resourcesCost() const { return m_resourcesCost; }
    void setResourcesCost(const ArchiveValue &value) { m_resourcesCost = value; }
    const ArchiveValue &resourcesKeys() const { return m_resourcesKeys; }
    void setResourcesKeys(const ArchiveValue &value) { m_resourcesKeys = value; }
    const ArchiveValue &resourcesValues() const { return m_resourcesValues; }
    void setResourcesValues(const ArchiveValue &value) { m_resourcesValues = value; }
    const ArchiveValue &relations() const { return m_relations; }
    void setRelations(const ArchiveValue &value) { m_relations = value; }
    const ArchiveValue &isStartDateConstant() const { return m_isStartDateConstant; }
    void setIsStartDateConstant(const ArchiveValue &value) { m_isStartDateConstant = value; }
    const ArchiveValue &fixedTaskType() const { return m_fixedTaskType; }
    void setFixedTaskType(const ArchiveValue &value) { m_fixedTaskType = value; }
    const std::shared_ptr<Color> &color() const { return m_color; }
    void setColor(std::shared_ptr<Color> value) { m_color = std::move(value); }
    const std::shared_ptr<Color> &borderColor() const { return m_borderColor; }
    void setBorderColor(std::shared_ptr<Color> value) { m_borderColor = std::move(value); }
    const std::shared_ptr<Color> &completeColor() const { return m_completeColor; }
    void setCompleteColor(std::shared_ptr<Color> value) { m_completeColor = std::move(value); }
    const ArchiveValue &direction() const { return m_direction; }
    void setDirection(const ArchiveValue &value) { m_direction = value; }
    const ArchiveValue &completed() const { return m_completed; }
    void setCompleted(const ArchiveValue &value) { m_completed = value; }
    const ArchiveValue &WBSString() const { return m_WBSString; }
    void setWBSString(const ArchiveValue &value) { m_WBSString = value; }
    const ArchiveValue &endDate() const { return m_endDate; }
    void setEndDate(const ArchiveValue &value) { m_endDate = value; }
    const ArchiveValue &duration() const { return m_duration; }
    void setDuration(const ArchiveValue &value) { m_duration = value; }
    const ArchiveValue &effort() const { return m_effort; }
    void setEffort(const ArchiveValue &value) { m_effort = value; }
    const ArchiveValue &effortDone() const { return m_effortDone; }
    void setEffortDone(const ArchiveValue &value) { m_effortDone = value; }
    const ArchiveValue &isEndDateConstant() const { return m_isEndDateConstant; }
    void setIsEndDateConstant(const ArchiveValue &value) { m_isEndDateConstant = value; }
    const ArchiveValue &children() const { return m_children; }
    void setChildren(const ArchiveValue &value) { m_children = value; }
    const ArchiveValue &collapsedInUI() const { return m_collapsedInUI; }
    void setCollapsedInUI(const ArchiveValue &value) { m_collapsedInUI = value; }
    const ArchiveValue &collapsedInUIND() const { return m_collapsedInUIND; }
    void setCollapsedInUIND(const ArchiveValue &value) { m_collapsedInUIND = value; }

private:
    // The keys all three kinds write; the kind's own cost and completion are passed in.
    void initWithSharedFields(const TaskProtocolMTG &task, double taskCost, float completed);
    void initWithAssignments(const TaskProtocolMTG &task);
    void initWithSpan(const TaskProtocolTG &task);
    std::unique_ptr<TaskProtocolMTG> rebuiltOfKind(bool assignmentsCheckedByProject) const;

    ArchiveValue m_type;
    ArchiveValue m_uniqueID;
    ArchiveValue m_title;
    ArchiveValue m_startDate;
    ArchiveValue m_conflicts;
    ArchiveValue m_currentPosition;
    ArchiveValue m_taskCost;
    ArchiveValue m_totalTaskCost;
    ArchiveValue m_father;
    ArchiveValue m_priority;
    ArchiveValue m_notes;
    ArchiveValue m_resourcesCost;
    ArchiveValue m_resourcesKeys;
    ArchiveValue m_resourcesValues;
    ArchiveValue m_relations;
    ArchiveValue m_isStartDateConstant;
    ArchiveValue m_fixedTaskType;
    std::shared_ptr<Color> m_color;
    std::shared_ptr<Color> m_borderColor;
    std::shared_ptr<Color> m_completeColor;
    ArchiveValue m_direction;
    ArchiveValue m_completed;
    ArchiveValue m_WBSString;
    ArchiveValue m_endDate;
    ArchiveValue m_duration;
    ArchiveValue m_effort;
    ArchiveValue m_effortDone;
    ArchiveValue m_isEndDateConstant;
    ArchiveValue m_children;
    ArchiveValue m_collapsedInUI;
    ArchiveValue m_collapsedInUIND;
    VLDocument *m_document = nullptr; // not archived
};
