#pragma once

#include "model/ProjectHost.h"
#include "platform/Date.h"
#include "platform/IdentifierLists.h"
#include "platform/Observable.h"
#include "model/GraphGeneration.h"
#include "worktime/TimeLinesInterfaces.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <algorithm>
#include <initializer_list>
#include <vector>

class ProjectHost;
class VLDocument;
class Project;
class Relation;

// A small set of identifiers kept as a sorted list: a task has a handful of relations, and a list
// costs a fraction of a hash set's memory and walks faster.
class IdentifierSet
{
public:
    IdentifierSet() = default;
    IdentifierSet(std::initializer_list<qint64> ids)
    {
        for (qint64 id : ids)
            insert(id);
    }
    bool contains(qint64 id) const { return std::binary_search(m_ids.cbegin(), m_ids.cend(), id); }
    void insert(qint64 id)
    {
        auto it = std::lower_bound(m_ids.begin(), m_ids.end(), id);
        if (it == m_ids.end() || *it != id)
            m_ids.insert(it, id);
    }
    void remove(qint64 id)
    {
        auto it = std::lower_bound(m_ids.begin(), m_ids.end(), id);
        if (it != m_ids.end() && *it == id)
            m_ids.erase(it);
    }
    bool isEmpty() const { return m_ids.isEmpty(); }
    qsizetype size() const { return m_ids.size(); }
    QList<qint64>::const_iterator begin() const { return m_ids.cbegin(); }
    QList<qint64>::const_iterator end() const { return m_ids.cend(); }
    bool operator==(const IdentifierSet &other) const { return sameIdentifiers(m_ids, other.m_ids); }

private:
    QList<qint64> m_ids;
};

// An item's assignments, resource identifier to units. Every change renews the assignment
// generation, so that nothing made from assignments outlives them. Walked in the table's own order
// (sums over it keep their order), from a flat copy: a small hash walks its whole bucket array.
class AssignmentTable
{
public:
    using Table = QHash<qint64, double>;
    struct Entry
    {
        qint64 id;
        double units;
    };
    class const_iterator
    {
    public:
        explicit const_iterator(const Entry *at) : m_at(at) {}
        qint64 key() const { return m_at->id; }
        double value() const { return m_at->units; }
        double operator*() const { return m_at->units; }
        const_iterator &operator++()
        {
            ++m_at;
            return *this;
        }
        bool operator==(const const_iterator &other) const { return m_at == other.m_at; }
        bool operator!=(const const_iterator &other) const { return m_at != other.m_at; }

    private:
        const Entry *m_at;
    };

    AssignmentTable() = default;
    explicit AssignmentTable(const Table &table) : m_table(table), m_flatStale(true) {}
    AssignmentTable(const AssignmentTable &other) : m_table(other.m_table), m_flatStale(true)
    {
        assignmentgeneration::bump();
    }
    AssignmentTable &operator=(const AssignmentTable &other)
    {
        m_table = other.m_table;
        changed();
        return *this;
    }
    AssignmentTable &operator=(const Table &table)
    {
        m_table = table;
        changed();
        return *this;
    }
    const Table &table() const { return m_table; }
    operator const Table &() const { return m_table; }

    void insert(qint64 id, double units)
    {
        m_table.insert(id, units);
        changed();
    }
    void remove(qint64 id)
    {
        m_table.remove(id);
        changed();
    }
    void clear()
    {
        m_table.clear();
        changed();
    }

    // Read from the flat copy while it is fresh: it lies in the item, the table's data elsewhere.
    bool isEmpty() const { return m_flatStale ? m_table.isEmpty() : m_flat.empty(); }
    qsizetype size() const { return m_flatStale ? m_table.size() : qsizetype(m_flat.size()); }
    bool contains(qint64 id) const { return m_table.contains(id); }
    double value(qint64 id, double fallback = 0.0) const { return m_table.value(id, fallback); }
    QList<qint64> keys() const { return m_table.keys(); }
    const_iterator constBegin() const { return const_iterator(flat().data()); }
    const_iterator constEnd() const
    {
        const std::vector<Entry> &entries = flat();
        return const_iterator(entries.data() + entries.size());
    }
    const_iterator cbegin() const { return constBegin(); }
    const_iterator cend() const { return constEnd(); }
    const_iterator begin() const { return constBegin(); }
    const_iterator end() const { return constEnd(); }

private:
    void changed()
    {
        m_flatStale = true;
        assignmentgeneration::bump();
    }
    // Asked for twice per assignment walk of every item a pass reaches: the check stays inline.
    const std::vector<Entry> &flat() const
    {
        if (m_flatStale) [[unlikely]]
            rebuildFlat();
        return m_flat;
    }
    void rebuildFlat() const;

    Table m_table;
    mutable std::vector<Entry> m_flat;
    mutable bool m_flatStale = false;
};

// Kind codes shared by the whole system.
enum TaskKind : int { kMileStoneKind = 1, kTaskKind = 2, kGroupKind = 3 };

// Planning directions.
enum PlanningDirection : int { kDirectionForward = 0, kDirectionBackward = 1 };

// A parent that bounds its children's dates: a group or the project.
class FatherProtocol
{
public:
    virtual ~FatherProtocol() = default;
    virtual void reloadDates() = 0;
    virtual OptionalDate minStartDate() = 0;
    virtual OptionalDate maxEndDate() = 0;
    // What bounds the children's starts (forward) and ends (backward): the parent's own bounds, never
    // the span its children give it, or no child could move earlier (later) by itself.
    virtual OptionalDate startBoundForChildren() { return minStartDate(); }
    virtual OptionalDate endBoundForChildren() { return maxEndDate(); }
    virtual OptionalDate startDate() const = 0;
    virtual void startDate(Date value) = 0;
    virtual OptionalDate endDate() const = 0;
    virtual void endDate(Date value) = 0;
};

// What tasks, milestones and groups share. The project, the editing organizer and the views hold any
// of them through this interface; the common fields live here so that every kind carries them alike.
class TaskProtocolMTG : public Observable, public TimeLinesTask
{
    // Undo snapshots compare every item's fields on each step without copying them.
    friend class SharedRecordMemo;

public:
    explicit TaskProtocolMTG(ProjectHost *document)
        : m_document(document), m_hostDocument(documentOf(document))
    {
    }
    ~TaskProtocolMTG() override = default;

    virtual int taskType() const = 0;
    // The item as it stands, for another project of the same plan (a print copy): its fields, none of
    // what it worked out from the objects around it. Null for a kind that cannot be copied so.
    virtual std::unique_ptr<TaskProtocolMTG> copyForAnotherProject() const { return nullptr; }
    bool isGroup() const { return taskType() == kGroupKind; }
    bool isMileStone() const { return taskType() == kMileStoneKind; }

    // Identity and outline.
    qint64 uniqueID() const { return m_uniqueID; }
    void setUniqueID(qint64 value) { m_uniqueID = value; }
    qint64 currentPosition() const { return m_currentPosition; }
    void currentPosition(qint64 value) { m_currentPosition = value; }
    qint64 father() const { return m_father; }
    virtual void father(qint64 value) = 0;
    void setFatherValue(qint64 value)
    {
        m_father = value;
        graphgeneration::bump();
    }
    QString title() const override { return m_title; }
    virtual void title(const QString &value);
    void setTitle(const QString &value) { m_title = value; }
    QString notes() const { return m_notes; }
    void setNotes(const QString &value) { m_notes = value; }
    QString WBSString() const { return m_WBSString; }
    void setWBSStringValue(const QString &value)
    {
        m_WBSString = value;
        graphgeneration::bump();
    }
    virtual void formWBSStringFromString(const QString &prefix, qint64 index);
    qint64 priority() const { return m_priority; }
    void priority(qint64 value) { m_priority = value; }
    qint64 outlineLevel() const { return m_outlineLevel; }
    void setOutlineLevel(qint64 value) { m_outlineLevel = value; }
    qint64 direction() const { return m_direction; }
    void direction(qint64 value) { m_direction = value; }
    // The document, handed on to what reports to it; the plan itself asks its host.
    VLDocument *document() const { return m_hostDocument; }
    ProjectHost *host() const { return m_document; }
    void setDocument(ProjectHost *document)
    {
        m_document = document;
        m_hostDocument = documentOf(document);
        assignmentgeneration::bump();
    }
    Project *project() const;

    // Dates and amounts. A milestone's duration and effort are 0.
    OptionalDate startDate() const { return m_startDate; }
    OptionalDate endDate() const { return m_endDate; }
    void setStartDateValue(OptionalDate value) { m_startDate = value; }
    void setEndDateValue(OptionalDate value) { m_endDate = value; }
    virtual void startDate(Date value) = 0;
    virtual void endDate(Date value) = 0;
    virtual double duration() const { return m_duration; }
    virtual double effort() const { return m_effort; }
    void setDurationValue(double value) { m_duration = value; }
    void setEffortValue(double value) { m_effort = value; }
    bool isStartDateConstant() const { return m_isStartDateConstant; }
    void isStartDateConstant(bool value) { m_isStartDateConstant = value; }
    bool isEndDateConstant() const { return m_isEndDateConstant; }
    void isEndDateConstant(bool value) { m_isEndDateConstant = value; }
    qint64 fixedTaskType() const { return m_fixedTaskType; }
    void setFixedTaskTypeValue(qint64 value) { m_fixedTaskType = value; }

    // Costs and completion.
    double taskCost() const { return m_taskCost; }
    void setTaskCostValue(double value) { m_taskCost = value; }
    double resourcesCost() const
    {
        if (m_resourcesCostDue)
            settleResourcesCost();
        return m_resourcesCost;
    }
    void setResourcesCostValue(double value)
    {
        m_resourcesCost = value;
        m_resourcesCostDue = false;
    }
    virtual double totalCost() const { return m_taskCost + resourcesCost(); }
    virtual void taskCost(double value) = 0;
    float completedValue() const { return m_completed; }
    void setCompletedValue(float value) { m_completed = value; }

    // Colours; an unset one follows the palette.
    // Bar colours; a new bar colour brings its border and completion partners along, and a colour
    // never set reads as the palette's default and its partners.
    void color(const QColor &value);
    QColor color() const;
    void borderColor(const QColor &value);
    QColor borderColor() const;
    void completeColor(const QColor &value);
    QColor completeColor() const;
    QColor colorValue() const { return m_color; }
    QColor borderColorValue() const { return m_borderColor; }
    QColor completeColorValue() const { return m_completeColor; }
    void setColorValue(const QColor &value) { m_color = value; }
    void setBorderColorValue(const QColor &value) { m_borderColor = value; }
    void setCompleteColorValue(const QColor &value) { m_completeColor = value; }

    // Relations, conflicts and assignments, by identifier.
    const IdentifierSet &relations() const { return m_relations; }
    // The listed relations the project holds, in the order of the list, looked up once per structure
    // generation, with their ends (a relation leading elsewhere is passed over unread). Good until the
    // structure next changes: nothing that changes it may run while the list is walked.
    struct ResolvedRelation
    {
        Relation *relation;
        qint64 id; // as listed
        qint64 from;
        qint64 to;
        TaskProtocolMTG *other; // the item at the other end, none when missing
    };
    const std::vector<ResolvedRelation> &resolvedRelations(const Project &project) const;
    // Puts the item at one instant with no span, for a re-date that places it again: where it
    // stood before then decides nothing.
    void parkForRedate(Date at)
    {
        m_startDate = at;
        m_endDate = at;
        if (isGroup())
            m_duration = 0.0;
    }
    void setRelations(const IdentifierSet &value)
    {
        m_relations = value;
        graphgeneration::bump();
    }
    virtual void addRelationWithID(qint64 relationID);
    virtual void removeRelationWithID(qint64 relationID);
    void relationsChanged() { announce(QStringLiteral("relations")); }
    IdentifierSet &checkLoopRelations() { return m_checkLoopRelations; }
    const QList<qint64> &conflicts() const { return m_conflicts; }
    void setConflicts(const QList<qint64> &value) { m_conflicts = value; }
    QHash<qint64, double> resources() const override { return m_resources.table(); }
    void setResourcesValue(const QHash<qint64, double> &value) { m_resources = value; }
    QList<qint64> orderResources() const override { return m_orderResources; }
    void sortedResources();
    QString effortLineID() const override { return m_effortLineID; }
    const QString *heldEffortLineID() const override { return &m_effortLineID; }
    const TimeLinesProject *timeLinesProject() const override;
    std::optional<double> knownRate() const override;
    void setEffortLineID(const QString &value) { m_effortLineID = value; }

    // Relation views: only identifiers the project still holds.
    QSet<qint64> fromMeRelations() const;
    QSet<qint64> toMeRelations() const;
    QList<Relation *> relationsObjectsArray() const;
    QList<Relation *> fromMeRelationsObjectsArray() const;
    QList<Relation *> toMeRelationsObjectsArray() const;

    // Depth-first loop search over outgoing relations (and those of the parent groups).
    bool checkCycle(QSet<QString> &visitedRelationKeys, qint64 startTaskID);
    QSet<qint64> allTasksFromMe() const;
    QSet<qint64> allTasksToMe() const;

    // Ancestors: every enclosing group, nearest first. A damaged parent chain that loops ends.
    QSet<qint64> fathers(const QSet<qint64> &start = {}) const;
    QList<qint64> levelSortedFathers(const QList<qint64> &start = {}) const;
    FatherProtocol *fatherObject() const;
    FatherProtocol *fatherObject(qint64 identifier) const;
    // The item as a parent of others: only what holds children answers.
    virtual FatherProtocol *asFather() { return nullptr; }

    // What groups answer; plain tasks and milestones have no children.
    virtual bool collapsedInUI() const { return false; }
    virtual QSet<qint64> attachedChildren() const { return {}; }
    virtual bool isAncestorFor(qint64) const { return false; }
    virtual void addChild(qint64) {}
    virtual void removeChild(qint64) {}
    virtual void reloadEffortValues() {}

    // Scheduling entry points.
    virtual OptionalDate enumerateStartDate() = 0;
    virtual OptionalDate minStartDate() = 0;
    virtual OptionalDate maxEndDate() = 0;
    virtual void refreshRelations(bool reset);
    virtual void refreshResources() {}
    virtual double recalculateResourcesCost() { return m_resourcesCost; }
    // Whether the cost is left to be worked out when it is read.
    bool resourcesCostDue() const { return m_resourcesCostDue; }
    virtual void killSelf() = 0;

    // Critical-path values, stored by the passes.
    OptionalDate earlyStartDate() const;
    OptionalDate earlyFinishDate() const;
    OptionalDate lateStartDate() const;
    OptionalDate lateFinishDate() const;
    void setEarlyStartDate(OptionalDate value) { m_earlyStartDate = value; }
    void setEarlyFinishDate(OptionalDate value) { m_earlyFinishDate = value; }
    void setLateStartDate(OptionalDate value) { m_lateStartDate = value; }
    void setLateFinishDate(OptionalDate value) { m_lateFinishDate = value; }
    qint64 startDateTimeReserve() const { return m_startDateTimeReserve; }
    void setStartDateTimeReserve(qint64 value) { m_startDateTimeReserve = value; }
    qint64 finishDateTimeReserve() const { return m_finishDateTimeReserve; }
    void setFinishDateTimeReserve(qint64 value) { m_finishDateTimeReserve = value; }
    bool isCriticalPath() const { return m_startDateTimeReserve < 1; }

    // Place of the item in the project's topological order of relations (kept by the project).
    qint64 scheduleRank() const { return m_scheduleRank; }
    void setScheduleRank(qint64 value) { m_scheduleRank = value; }
    // Marks of the project's running pass: passed the change on, waiting in the queue.
    quint64 visitStamp() const { return m_visitStamp; }
    void setVisitStamp(quint64 value) { m_visitStamp = value; }
    quint64 queueStamp() const { return m_queueStamp; }
    void setQueueStamp(quint64 value) { m_queueStamp = value; }
    // Marks of the project's last reach of part of the plan: re-dated by it, its span followed, its
    // bound (a group's, placing its children) followed.
    struct ReachMarks
    {
        quint64 reached = 0;
        quint64 span = 0;
        quint64 bound = 0;
    };
    ReachMarks &reachMarks() { return m_reachMarks; }

    // --- slack and branch ends of the critical-path passes ---
    // Working seconds between the early and the late start (finish), each cut to its minute, on the
    // item's working-time line.
    void refreshStartDateTimeReserve();
    void refreshFinishDateTimeReserve();
    OptionalDate branchFinishDate() const { return m_branchFinishDate; }
    void setBranchFinishDate(OptionalDate value) { m_branchFinishDate = value; }
    OptionalDate branchStartDate() const { return m_branchStartDate; }
    void setBranchStartDate(OptionalDate value) { m_branchStartDate = value; }
    qint64 branchFinishUniqueID() const { return m_branchFinishUniqueID; }
    void setBranchFinishUniqueID(qint64 value) { m_branchFinishUniqueID = value; }
    qint64 branchStartUniqueID() const { return m_branchStartUniqueID; }
    void setBranchStartUniqueID(qint64 value) { m_branchStartUniqueID = value; }
    // --- end of slack and branch ends ---

    // --- assignments ---
    // Every kind answers these; a task keeps its effort or its duration by its fixed type, the other
    // kinds apply their own rules.
    virtual void addResourceWithID(qint64 /*resourceID*/) {}
    virtual void removeResourceWithID(qint64 /*resourceID*/) {}
    virtual void setAssignment(double /*units*/, qint64 /*resourceID*/) {}
    virtual void addAssignment(double /*step*/, qint64 /*resourceID*/) {}
    virtual void minusAssignment(double /*step*/, qint64 /*resourceID*/) {}
    // Effort seconds a work resource puts into the item; 0 for anything else.
    virtual double assignmentEffortForResource(qint64 /*resourceID*/) const { return 0.0; }
    // The label of one assignment beside the bar and in reports; none when not assigned.
    virtual std::optional<QString> infoStringForResource(qint64 /*resourceID*/) const { return std::nullopt; }
    // An assigned resource got a new title: the resource-name cells redraw.
    void resourcesNameChanged() { announce("resourcesName"); }
    // The notes were replaced (setNotes stores only): the note cells redraw.
    void notesChanged() { announce(QStringLiteral("notes")); }

    // --- groups, milestones and outline ---
    // Direct children shown by the task filter (groups only).
    virtual QSet<qint64> children() const { return {}; }

protected:
    // Most items are watched by nobody (views watch the rows they show): a re-date announces four
    // keys of each item it reaches.
    void announce(const QString &key)
    {
        if (hasObservers())
            didChangeValueForKey(key);
    }
    void announce(const QString &key, const QVariant &oldValue, const QVariant &newValue)
    {
        if (hasObservers())
            didChangeValueForKey(key, oldValue, newValue);
    }
    // A key written out: its string is made only for an item somebody watches (a pass announces
    // for thousands that nobody does).
    template<size_t N>
    void announce(const char (&key)[N])
    {
        if (hasObservers())
            didChangeValueForKey(QString::fromLatin1(key, N - 1));
    }
    template<size_t N>
    void announce(const char (&key)[N], const QVariant &oldValue, const QVariant &newValue)
    {
        if (hasObservers())
            didChangeValueForKey(QString::fromLatin1(key, N - 1), oldValue, newValue);
    }
    void post(const QString &name, bool withObject = true, bool reloadConnection = false) const;
    // "ChangeTask" for this item: gathered while a pass runs, posted at once otherwise.
    void postChange(bool reloadConnection) const;
    quint64 projectDirection() const;
    class SchedulingEnvironment *env() const;
    // Marks the item as the last one edited and asks the undo manager to record the change.
    void askForSnapshot();
    // What the cost comes to now, without announcing or passing anything on.
    virtual double measuredResourcesCost() const { return m_resourcesCost; }
    // Within a pass, an item whose cost nobody watches leaves it due (and so does each group above it
    // that nobody watches either); true when it did.
    bool leaveResourcesCostDue(Project *project);
    // The cost worked out now (or left due, as above); a change is announced and passed on to the
    // group above.
    double workOutResourcesCost();
    // Where a new item under the given parent (-1: the present one) starts: at the parent's start
    // when planned forward, a day's effort before its end when planned backward.
    OptionalDate defaultStartDate(qint64 fatherID);
    // A new item takes the project's next identifier and the given place, or the end of the list.
    void takeNewIdentity(qint64 position);
    void takeDefaultColors();
    // Joins the group `value` (anything else leaves the item at the top level) and asks for a new
    // scheduling order and critical path.
    void setNewFather(qint64 value, bool announceFather = true);

    // What a re-dating pass reads and writes of every item it reaches comes first, close together: a
    // pass over a large plan goes through thousands of items, and each line of memory costs.
    ProjectHost *m_document = nullptr;
    VLDocument *m_hostDocument = nullptr;
    qint64 m_uniqueID = -1;
    qint64 m_father = -1;
    qint64 m_fixedTaskType = 0;
    qint64 m_scheduleRank = 0;
    quint64 m_visitStamp = 0;
    quint64 m_queueStamp = 0;
    ReachMarks m_reachMarks;
    OptionalDate m_startDate;
    OptionalDate m_endDate;
    double m_duration = 0.0;
    double m_effort = 0.0;
    double m_taskCost = 0.0;
    // Read through resourcesCost(), which works it out first while it is due.
    mutable double m_resourcesCost = 0.0;
    double m_effortDone = 0.0; // tasks and groups only (TaskProtocolTG), kept with the other values
    float m_completed = 0.0f;
    bool m_isStartDateConstant = false;
    bool m_isEndDateConstant = false;
    // A pass re-dates thousands of items: the cost of one nobody watches for it is worked out when it is
    // read, from what then holds, instead of for each item the pass reaches.
    mutable bool m_resourcesCostDue = false;
    // The rate and the structure and assignment generations it was worked out at.
    mutable double m_rate = 1.0;
    mutable quint64 m_rateGraphGeneration = 0;
    mutable quint64 m_rateAssignmentGeneration = 0;
    mutable quint64 m_resolvedRelationsAt = 0;
    mutable std::vector<ResolvedRelation> m_resolvedRelations;
    QString m_effortLineID;
    AssignmentTable m_resources;
    IdentifierSet m_relations;

    qint64 m_currentPosition = -1;
    qint64 m_priority = 500;
    qint64 m_outlineLevel = 0;
    qint64 m_direction = 0;
    qint64 m_startDateTimeReserve = 0;
    qint64 m_finishDateTimeReserve = 0;
    QString m_title;
    QString m_notes;
    QString m_WBSString;
    OptionalDate m_earlyStartDate;
    OptionalDate m_earlyFinishDate;
    OptionalDate m_lateStartDate;
    OptionalDate m_lateFinishDate;
    QColor m_color;
    QColor m_borderColor;
    QColor m_completeColor;
    IdentifierSet m_checkLoopRelations;
    QList<qint64> m_conflicts;
    QList<qint64> m_orderResources;

    // Forgets what was worked out from the objects around the item: a copy works it out again in its
    // own project.
    void forgetWorkedOut()
    {
        m_rateGraphGeneration = 0;
        m_rateAssignmentGeneration = 0;
        m_resolvedRelationsAt = 0;
        m_resolvedRelations.clear();
    }

private:
    void settleResourcesCost() const
    {
        m_resourcesCostDue = false;
        m_resourcesCost = measuredResourcesCost();
    }

    OptionalDate m_branchFinishDate;
    OptionalDate m_branchStartDate;
    qint64 m_branchFinishUniqueID = -1;
    qint64 m_branchStartUniqueID = -1;
};

// What tasks and groups add to the shared interface: effort done and the step changes of effort and
// duration.
class TaskProtocolTG : public TaskProtocolMTG
{
public:
    using TaskProtocolMTG::TaskProtocolMTG;

    double effortDone() const { return m_effortDone; }
    void setEffortDoneValue(double value) { m_effortDone = value; }
    virtual void effortDone(double value) = 0;
    double effortRemaining() const { return m_effort - m_effortDone; }
    void effortRemaining(double value) { effortDone(m_effort - value); }
    virtual void addEffort(double step) = 0;
    virtual void minusEffort(double step) = 0;
    virtual void addDuration(double step) = 0;
    virtual void minusDuration(double step) = 0;
};
