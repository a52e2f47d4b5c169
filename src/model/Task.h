#pragma once

#include "model/TaskProtocol.h"

#include <QList>

#include <optional>

class ResourceProtocolGSME;

// The values of a task record, as the record class hands them over. Numbers keep the kind they were
// stored as; the rebuild narrows them as a stored task always was.
struct TaskRecordValues
{
    OptionalDate startDate;
    OptionalDate endDate;
    QString title;
    QString notes;
    QString WBSString;
    QList<qint64> conflicts;
    qint64 uniqueID = 0;
    qint64 currentPosition = 0;
    qint64 father = -1;
    qint64 priority = 0;
    qint64 fixedTaskType = 0;
    qint64 direction = 0;
    double taskCost = 0.0;
    double resourcesCost = 0.0;
    double duration = 0.0;
    double effort = 0.0;
    double effortDone = 0.0;
    bool isStartDateConstant = false;
    bool isEndDateConstant = false;
    double completed = 0.0;
    QList<qint64> relations;
    QList<qint64> resourcesKeys;
    QList<double> resourcesValues;
    QColor color;
    QColor borderColor;
    QColor completeColor;

    // --- milestones and groups, and the whole project's rebuild ---
    QList<qint64> children;
    bool collapsedInUI = false;
    bool collapsedInUIND = false;
    // Set by a whole project's rebuild: the task keeps every assignment, and the rebuilt project drops
    // those to resources it lacks once its own resources are in place (the document's present project
    // may be another one).
    bool assignmentsCheckedByProject = false;
};

// A stored completion as a whole percentage, the fraction dropped; 0 for a value that is not a number.
float wholeStoredPercent(double value);

// An ordinary task: dates, duration and effort in working seconds, effort done, completion, costs,
// colours, outline place and relations. Its setters place it on working time, pass the change along
// its relations and up to its parent.
class Task : public TaskProtocolTG
{
public:
    // The longest duration and the most effort a task holds, in working seconds: longer ones are cut
    // to it.
    static constexpr double kLongestAmount = 72000000.0;

    // A new task with one day of effort placed on working time; takes the next task identifier.
    static std::unique_ptr<Task> initWithDefaultsAndTitle(const QString &title, qint64 position, qint64 father,
                                                          ProjectHost *document);
    // A stored task, dates and amounts as stored; assignments to resources the project lacks are dropped.
    static std::unique_ptr<Task> initWithFactoryObject(const TaskRecordValues &record, ProjectHost *document);
    // A blank task for an import: no identifier, no title.
    static std::unique_ptr<Task> initWithDocument(ProjectHost *document);
    // A copy with a new identifier, at the end of the outline, at top level, without relations.
    static std::unique_ptr<Task> initFromTask(const Task &source, ProjectHost *document);
    // A task in place of a childless group or of a milestone (same identifier).
    static std::unique_ptr<Task> initFromOtherKind(const TaskProtocolMTG &source, ProjectHost *document);
    static std::unique_ptr<Task> toTaskFrom(const TaskProtocolMTG &source, ProjectHost *document);
    std::unique_ptr<Task> copy() const { return initFromTask(*this, m_document); }

    explicit Task(ProjectHost *document);

    int taskType() const override { return kTaskKind; }
    std::unique_ptr<TaskProtocolMTG> copyForAnotherProject() const override;
    void killSelf() override;

    // Title, parent, fixed type, colours.
    void title(const QString &value) override;
    using TaskProtocolMTG::title;
    void father(qint64 value) override;
    using TaskProtocolMTG::father;
    void removeOldFather();
    void fixedTaskType(qint64 value);
    using TaskProtocolMTG::fixedTaskType;

    // Texts and outline number.
    QString completedStringValue();
    QString effortStringValue() const;
    QString durationStringValue() const;
    QString status();
    QString taskCostStringValue() const;
    QString totalTaskCostStringValue() const;
    // Label of an assignment beside the bar and in reports; none when the resource is not assigned.
    std::optional<QString> infoStringForResource(qint64 resourceID) const override;
    QString infoStringForStaffResource(qint64 resourceID) const;
    QString infoStringForMaterialResource(qint64 resourceID) const;
    std::optional<QString> assignmentStringValueForResourceID(qint64 resourceID) const;

    // Dates by planning direction.
    void startDate(Date value) override;
    void endDate(Date value) override;
    using TaskProtocolMTG::startDate;
    using TaskProtocolMTG::endDate;
    void setStartDateForDirectionForward(Date value);
    void setStartDateForDirectionBackward(Date value);
    void setEndDateForDirectionForward(Date value);
    void setEndDateForDirectionBackward(Date value);

    // Duration, effort, completion and cost.
    void duration(double value);
    double duration() const override { return m_duration; }
    void setDurationWithNumber(double value);
    void effort(double value);
    double effort() const override { return m_effort; }
    void setEffortWithNumber(double value) { effort(value); }
    double durationFromDate(OptionalDate date, bool likeFromStart) const;
    double newEffort() const;
    void completed(float percent);
    float completed();
    void effortDone(double value) override;
    using TaskProtocolTG::effortDone;
    void checkEffortDone();
    void taskCost(double value) override;
    using TaskProtocolMTG::taskCost;

    // Step changes.
    void addEffort(double step) override;
    void minusEffort(double step) override;
    void addDuration(double step) override;
    void minusDuration(double step) override;
    void addCompletion(qint64 step);
    void minusCompletion(qint64 step);
    void addTaskCost(double step);
    void minusTaskCost(double step);

    // Bounds and re-dating.
    bool canEnumerateStartDate() const;
    QList<Date> recommendedStartDates();
    QList<Date> recommendedEndDates();
    OptionalDate minStartDate() override;
    OptionalDate maxEndDate() override;
    bool areDatesChanged(OptionalDate newEnd, double newDuration, OptionalDate newStart) const;
    OptionalDate enumerateStartDate() override;
    // After any change of the task's length (its duration, effort, people, their units or rate): placed
    // by its own relations as a re-date places it, then its dependants follow. A task that stood later
    // than they put it (`wherePutByRelations` false) keeps its start (forward) or end (backward) while
    // they allow it.
    void placeAfterLengthChange(bool wherePutByRelations);
    // Whether the task stands where a re-date puts it at its present length; while a judgement made
    // before a change of its rate is held, that judgement.
    bool standsWhereARedatePutsIt();
    // A change of a resource's rate changes the tasks' lengths before any of them is placed again:
    // where each stood is judged first and held until they are.
    void holdPlacementJudgement(std::optional<bool> judged) { m_judgedPlacement = judged; }

    // Resources.
    QSet<qint64> staffResources() const;
    QSet<qint64> materialResources() const;
    void refreshResources() override;
    double recalculateResourcesCost() override;
    double measuredResourcesCost() const override;
    double assignmentEffortForResource(qint64 resourceID) const override;
    double assignmentSecondsForResource(qint64 resourceID) const;
    double calculateAssignForResource(const ResourceProtocolGSME *resource, bool forFullAssign) const;
    // Each work resource's finish when the effort is shared among them, walked on its own calendar
    // (the project calendar when it has none).
    QHash<qint64, Date> resourcesFinishesFromStartDate(bool forward, Date date, double effort,
                                                       const QList<qint64> &resourceIDs, bool forFullAssign) const;
    double overEffort(const QHash<qint64, Date> &finishes, Date date) const;
    // Working seconds the work resources need to deliver the effort from (or up to) the date.
    double minDurationForDate(Date date, bool likeForStart) const;

    // --- assignments ---
    // Assigning or releasing a work resource changes the task's rate: under fixed effort the duration
    // and the dates follow, under fixed duration the effort does. Materials change neither.
    void addResourceWithID(qint64 resourceID) override;
    void removeResourceWithID(qint64 resourceID) override;
    void setAssignment(double units, qint64 resourceID) override;
    void addAssignment(double step, qint64 resourceID) override;
    void minusAssignment(double step, qint64 resourceID) override;
    static double checkUnitForValidateRange(double units, const ResourceProtocolGSME *resource);
    bool isReasonableToChangeAssignmentForResource(qint64 resourceID, double units) const;
    void addMaterialResourceWithID(qint64 resourceID);
    void addStaffResourceWithID(qint64 resourceID);
    void addStaffResWithFxtEffort(qint64 resourceID);
    void addStaffResWithFxtDuration(qint64 resourceID);
    void removeMaterialResourceWithID(qint64 resourceID);
    void removeStaffResourceWithID(qint64 resourceID);
    void removeStaffResWithFxtEffort(qint64 resourceID);
    void removeStaffResWithFxtDuration(qint64 resourceID);
    void setAssignmentWhenEffortFxdForStaffResourceID(double units, qint64 resourceID);
    void setAssignmentWhenDurationFxdForStaffResourceID(double units, qint64 resourceID);

private:
    // A start moved on to the first moment one of the task's people works, for people who keep hours of
    // their own; the start itself otherwise.
    OptionalDate snappedToOwnHours(OptionalDate start);
    bool worksInOwnHours() const;
    void rebuildEffortLineID();
    // Where a re-date puts the task; after a change of its length (`lengthChanged`) it is announced and
    // hands the change on even where its start stays.
    OptionalDate placeByOwnRelations(bool lengthChanged, bool wherePutByRelations);
    OptionalDate redatedStart(FatherProtocol *parent, double duration);
    // Asked before a change of the length: the task stood where its relations put it.
    bool m_placedByRelations = true;
    std::optional<bool> m_judgedPlacement;
    void placeFreeEndByLength();
    // The assignment generation at which every work resource of this task was found to list it: a
    // re-date asks for the cost of every task, and the lists stay as they were.
    mutable quint64 m_costMembersAt = 0;

private:
    QList<Date> recommendedStartDatesForDirectionForward();
    // The latest date of recommendedStartDatesForDirectionForward, none when it has none.
    OptionalDate latestForwardStartBound(FatherProtocol *parent);
    // What minStartDate answers, under the parent the caller has already looked up.
    OptionalDate minStartDateUnder(FatherProtocol *parent);
    QList<Date> recommendedStartDatesForDirectionBackward();
    QList<Date> recommendedEndDatesForDirectionForward();
    QList<Date> recommendedEndDatesForDirectionBackward();
    void setDurationWhenNoStaffs(double value);
    void setDurationWhenAreStaffs(double value);
    void setEffortWhenNoStaffs(double value);
    void setEffortWhenAreStaffs(double value);
    void announceDates();
    void commonTail();
    void keepOwnBounds();
    double oneDayOfEffort() const;
    OptionalDate endPlacedByEffort(OptionalDate start) const;
    OptionalDate startPlacedByEffort(OptionalDate end) const;
};
