#pragma once

#include "model/TaskProtocol.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QSet>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class Task;
class MileStone;
struct TaskRecordValues;

// A summary task: it holds other items by identifier, spans their dates, sums their effort, completion
// and costs, and bounds them through its own earliest start and latest end. It is a parent like the
// project, and a member of relations like any task.
class Group : public TaskProtocolTG, public FatherProtocol
{
public:
    // A bare group for an import, which sets identifier, position and dates itself.
    static std::unique_ptr<Group> initWithDocument(ProjectHost *document);
    // A new group of the outline; takes the next task identifier.
    static std::unique_ptr<Group> initWithDefaultsAndTitle(const QString &title, qint64 position, qint64 father,
                                                           ProjectHost *document);
    // A copy with a new identifier, at the end of the outline, at top level, without children or relations.
    static std::unique_ptr<Group> initFromGroup(const Group &source, ProjectHost *document);
    // Kind conversions under the same identifier.
    static std::unique_ptr<Group> initFromTask(Task &source, ProjectHost *document);
    static std::unique_ptr<Group> initFromMileStone(MileStone &source, ProjectHost *document);
    // Null when the item already is a group.
    static std::unique_ptr<Group> toGroupFrom(TaskProtocolMTG &source, ProjectHost *document);
    std::unique_ptr<Group> copy() const { return initFromGroup(*this, m_document); }
    // --- stored groups ---
    // A stored group: dates and amounts as stored, the completion as stored, its stored children and
    // both folding flags; no assignments of its own.
    static std::unique_ptr<Group> initWithFactoryObject(const TaskRecordValues &record, ProjectHost *document);

    explicit Group(ProjectHost *document);

    int taskType() const override { return kGroupKind; }
    std::unique_ptr<TaskProtocolMTG> copyForAnotherProject() const override;
    FatherProtocol *asFather() override { return this; }
    void killSelf() override;

    // Children.
    void addChild(qint64 childID) override;
    void removeChild(qint64 childID) override;
    const QSet<qint64> &allChildren() const { return m_children; }
    // As a group rebuilt from its record: nothing handed on yet.
    void forgetHandedOnSpan()
    {
        m_handedOnStart.reset();
        m_handedOnEnd.reset();
        m_handedOnDuration = -1.0;
    }
    void setChildrenValue(const QSet<qint64> &value)
    {
        m_children = value;
        assignmentgeneration::bump();
    }
    QSet<qint64> children() const override;
    QSet<qint64> attachedChildren() const override;
    qint64 childrenCountWithoutGroups() const;
    bool isAncestorFor(qint64 taskID) const override;

    // Place in the outline.
    void father(qint64 value) override;
    using TaskProtocolMTG::father;
    void removeOldFather();
    void formWBSStringFromString(const QString &prefix, qint64 index) override;
    void title(const QString &value) override;
    using TaskProtocolMTG::title;
    bool collapsedInUI() const override { return m_collapsedInUI; }
    void setCollapsedInUI(bool value) { m_collapsedInUI = value; }
    bool collapsedInUIND() const { return m_collapsedInUIND; }
    void setCollapsedInUIND(bool value) { m_collapsedInUIND = value; }

    // Dates and roll-up.
    OptionalDate startDate() const override { return m_startDate; }
    OptionalDate endDate() const override { return m_endDate; }
    void startDate(Date value) override;
    void endDate(Date value) override;
    void reloadDates() override;
    void reloadEffortValuesWithoutNotification();
    void reloadEffortValues() override;
    // Places the children in the group's present span.
    void reloadChildren();
    bool canEnumerateStartDate() const;
    OptionalDate enumerateStartDate() override;
    OptionalDate minStartDate() override;
    OptionalDate maxEndDate() override;
    OptionalDate startBoundForChildren() override;
    OptionalDate endBoundForChildren() override;
    // A relation bounds the group through its own length, which its children give it: planning forward
    // a finish-to-finish or start-to-finish relation into it, backward a start-to-start or
    // start-to-finish one out of it.
    bool isBoundThroughLength() const;
    // Such a group is settled from the bound its other relations and its parent give: its children
    // are placed against that, and then against the bound its length gives, until the span keeps it.
    // Where it settles depends on nothing the last placement left.
    void settleLength();
    // The same, once a re-date has placed the children against the bound without the length.
    void settlePlacedChildren();
    void forgetLengthBound() { m_lengthBound.reset(); }
    // Its length bound held its children when it last settled: where they stand can then depend on
    // that bound rather than on their own.
    bool holdsByItsLength() const { return m_lengthBound.has_value(); }
    double durationFromDate(OptionalDate, bool) const { return m_duration; }

    // Values that follow from the children: their setters are accepted and ignored.
    void duration(double) {}
    using TaskProtocolMTG::duration;
    void effort(double) {}
    using TaskProtocolMTG::effort;
    void effortDone(double) override {}
    using TaskProtocolTG::effortDone;
    void completed(float) {}
    float completed() const { return m_completed; }
    void addEffort(double) override {}
    void minusEffort(double) override {}
    void addDuration(double) override {}
    void minusDuration(double) override {}
    void addCompletion(qint64) {}
    void minusCompletion(qint64) {}

    // Costs.
    double taskCost() const;
    void taskCost(double value) override;
    double totalCost() const override;
    double recalculateResourcesCost() override;
    double measuredResourcesCost() const override;
    void refreshResources() override { recalculateResourcesCost(); }
    void addTaskCost(double step);
    void minusTaskCost(double step);

    // Assignments: computed from the children, and every command is handed down to them.
    QHash<qint64, double> resources() const override;
    QList<qint64> orderResources() const override;
    double assignmentEffortForResource(qint64) const override { return 0.0; }
    void addResourceWithID(qint64 resourceID) override;
    void removeResourceWithID(qint64 resourceID) override;
    void setAssignment(double units, qint64 resourceID) override;
    void addAssignment(double step, qint64 resourceID) override;
    void minusAssignment(double step, qint64 resourceID) override;

    // Fixed type, colours, texts.
    void fixedTaskType(qint64 value);
    using TaskProtocolMTG::fixedTaskType;
    QString completedStringValue() const;
    QString effortStringValue() const;
    QString durationStringValue() const;
    QString taskCostStringValue() const;
    QString totalTaskCostStringValue() const;
    // Computed from the children's assignments on every request, never the stored key.
    QString effortLineID() const override;
    const QString *heldEffortLineID() const override { return &tally().key; }
    // Its length is its span's working time: the tally of people below it weighs only their hours.
    bool lengthIsHoursOnly() const override { return true; }
    std::optional<QString> infoStringForResource(qint64 resourceID) const override;
    std::optional<QString> assignmentStringValueForResourceID(qint64 resourceID) const;

private:
    bool deferReload();
    void widenForDeferredChild(const TaskProtocolMTG *child);
    void resetVisited() const;
    TaskProtocolMTG *parentGroup() const;
    OptionalDate parentBoundForStart();
    OptionalDate parentBoundForEnd();
    // The own bound (minStartDate forward, maxEndDate backward) with or without the relations that
    // bound the group through its length.
    OptionalDate ownBound(bool withLength);
    // The own bound without the length, tightened by the settled length bound.
    OptionalDate settledBound();
    void placeChildrenInScheduleOrder();
    void settleRounds();
    void forgetBoundOfAnEarlierRedate();
    void storeDates(OptionalDate start, OptionalDate end);
    void copyCommonFields(const TaskProtocolMTG &source);
    void forEachChild(const std::function<void(TaskProtocolMTG *)> &visit);
    // The children the project holds, in the order of the identifier set, looked up again only after
    // the children or the plan's structure change: a pass re-dates the group once per re-dated child.
    const std::vector<const TaskProtocolMTG *> &childObjects() const;
    // How many working children hold each resource, in ascending resource order.
    std::vector<std::pair<qint64, double>> assignmentCounts() const;
    // The tally and what is made of it, kept until an assignment, the children or the structure
    // change: every re-date of the group asks for its effort line's key.
    struct AssignmentTally
    {
        std::vector<std::pair<qint64, double>> counts;
        QHash<qint64, double> table;
        QString key;
    };
    const AssignmentTally &tally() const;

    QSet<qint64> m_children;
    bool m_collapsedInUI = false;
    bool m_collapsedInUIND = false;
    bool m_pushing = false;
    // While the group places its children, the span it was given on entry (forward its start,
    // backward its end) bounds them.
    OptionalDate m_placingStart;
    OptionalDate m_placingEnd;
    // The bound the group's length gives its children (forward their earliest start, backward their
    // latest end), as last settled.
    OptionalDate m_lengthBound;
    quint64 m_lengthBoundDirection = 0;
    quint64 m_lengthBoundRedate = 0;
    bool m_settleAgain = false;
    bool m_placingChildren = false;
    // The span the group last handed on along its relations. The edits store a provisional span
    // before the roll-up runs, so the roll-up compares against this, not against the stored dates.
    OptionalDate m_handedOnStart;
    OptionalDate m_handedOnEnd;
    // And its length then: its successors' bounds are walked by it, and the same span can measure
    // differently once the assignments below it change.
    double m_handedOnDuration = -1.0;
    mutable std::vector<const TaskProtocolMTG *> m_childObjects;
    mutable quint64 m_childObjectsAssignments = 0;
    mutable quint64 m_childObjectsGeneration = 0;
    mutable AssignmentTally m_tally;
    mutable quint64 m_tallyAssignments = 0;
    mutable quint64 m_tallyGeneration = 0;
    // The duration last measured while a pass runs and the span it was measured over: a pass re-dates
    // the group once per re-dated child, mostly without changing the span.
    struct MeasuredSpan
    {
        OptionalDate start;
        OptionalDate end;
        double duration = 0.0;
        quint64 pass = 0;
        quint64 generation = 0;
    };
    MeasuredSpan m_measured;
    double measuredDuration();
};

// While alive, group roll-ups wait: each group asked to re-date is noted and re-dated once, deepest
// first, when the last batch ends. Outline edits that re-parent many items run inside one.
class GroupReloadBatch
{
public:
    explicit GroupReloadBatch(Project *project);
    ~GroupReloadBatch();
    GroupReloadBatch(const GroupReloadBatch &) = delete;
    GroupReloadBatch &operator=(const GroupReloadBatch &) = delete;

private:
    Project *m_project;
};
