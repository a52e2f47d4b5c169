#pragma once

#include "model/TaskProtocol.h"

#include <QList>

#include <memory>
#include <optional>

class Task;
class Group;
class ResourceProtocolGSME;
struct TaskRecordValues;

// A point in time: one date that is both start and end, no duration and no effort, and otherwise the
// identity, outline place, relations, assignments, costs, completion and colours of a task.
class MileStone : public TaskProtocolMTG
{
public:
    // A bare milestone for an import.
    static std::unique_ptr<MileStone> initWithDocument(ProjectHost *document);
    // A new milestone of the outline; takes the next task identifier.
    static std::unique_ptr<MileStone> initWithDefaultsAndTitle(const QString &title, qint64 position, qint64 father,
                                                               ProjectHost *document);
    // A copy with a new identifier, at the end of the outline, at top level, with the source's assignments.
    static std::unique_ptr<MileStone> initFromMileStone(const MileStone &source, ProjectHost *document);
    // Kind conversions under the same identifier.
    static std::unique_ptr<MileStone> initFromTask(Task &source, ProjectHost *document);
    static std::unique_ptr<MileStone> initFromGroup(const Group &source, ProjectHost *document);
    // Null for a milestone, and for a group that still has children (the group stays as it is).
    static std::unique_ptr<MileStone> toMilestoneFrom(TaskProtocolMTG &source, ProjectHost *document);
    std::unique_ptr<MileStone> copy() const { return initFromMileStone(*this, m_document); }
    // --- stored milestones ---
    // A stored milestone: its date as stored (end = start), every stored assignment kept, the completion
    // as a whole number.
    static std::unique_ptr<MileStone> initWithFactoryObject(const TaskRecordValues &record, ProjectHost *document);

    explicit MileStone(ProjectHost *document);

    int taskType() const override { return kMileStoneKind; }
    std::unique_ptr<TaskProtocolMTG> copyForAnotherProject() const override;
    void killSelf() override;

    // Place, title, colours.
    void father(qint64 value) override;
    using TaskProtocolMTG::father;
    void removeOldFather();
    void title(const QString &value) override;
    using TaskProtocolMTG::title;
    void fixedTaskType(qint64 value);
    using TaskProtocolMTG::fixedTaskType;

    // The single date.
    void startDate(Date value) override;
    void endDate(Date value) override;
    using TaskProtocolMTG::startDate;
    using TaskProtocolMTG::endDate;
    void setStartDateForDirectionForward(Date value);
    void setStartDateForDirectionBackward(Date value);
    bool canEnumerateStartDate() const;
    OptionalDate enumerateStartDate() override;
    QList<Date> recommendedStartDates();
    QList<Date> recommendedStartDatesForDirectionForward();
    QList<Date> recommendedStartDatesForDirectionBackward();
    OptionalDate minStartDate() override;
    OptionalDate maxEndDate() override { return minStartDate(); }

    // Accepted and ignored: a milestone has no length.
    void duration(double) {}
    using TaskProtocolMTG::duration;
    void effort(double) {}
    using TaskProtocolMTG::effort;
    double durationFromDate(OptionalDate, bool) const { return 0.0; }

    // Assignments.
    void addResourceWithID(qint64 resourceID) override;
    void removeResourceWithID(qint64 resourceID) override;
    void setAssignment(double units, qint64 resourceID) override;
    void addAssignment(double step, qint64 resourceID) override;
    void minusAssignment(double step, qint64 resourceID) override;
    static double checkUnitForValidateRange(double units, const ResourceProtocolGSME *resource);
    bool isReasonableToChangeAssignmentForResource(qint64 resourceID, double units) const;
    double assignmentEffortForResource(qint64) const override { return 0.0; }
    void refreshResources() override;
    double recalculateResourcesCost() override;

    // Costs and completion.
    void taskCost(double value) override;
    using TaskProtocolMTG::taskCost;
    void addTaskCost(double step);
    void minusTaskCost(double step);
    void completed(float percent);
    float completed() const { return m_completed; }
    void addCompletion(qint64 step);
    void minusCompletion(qint64 step);

    // Texts.
    QString completedStringValue() const;
    QString effortStringValue() const;
    QString durationStringValue() const;
    QString taskCostStringValue() const;
    QString totalTaskCostStringValue() const;
    std::optional<QString> infoStringForResource(qint64 resourceID) const override;
    QString infoStringForStaffResource(qint64 resourceID) const;
    QString infoStringForMaterialResource(qint64 resourceID) const;
    QString assignmentStringValueForResourceID(qint64 resourceID) const;

private:
    void storeDate(OptionalDate date);
    void refreshEffortLine();
    void copyCommonFields(const TaskProtocolMTG &source);
};
