#pragma once

#include "model/ProjectHost.h"
#include "platform/Date.h"
#include "model/ResourceProtocolGSME.h"
#include "platform/Observable.h"
#include "model/Conflict.h"
#include "model/Relation.h"
#include "model/TaskProtocol.h"
#include "worktime/TimeLinesInterfaces.h"
#include "worktime/VLCalendar.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>

class ProjectHost;
class VLDocument;
class CriticalPaths;
class Group;
class Relation;
class ResourceProtocolGSME;
class SchedulingEnvironment;
class VLTimeLines;

// Everything a stored project hands to the model when it is rebuilt: the rebuilt objects and the
// stored numbers. The record classes fill it; `Project::initWithContents` takes it over.
struct ProjectContents
{
    qint64 direction = 0;
    double duration = 0.0;
    qint64 taskCurID = 0;
    qint64 relationCurID = 0;
    qint64 resourceCurID = 0;
    qint64 conflictCurID = 0;
    qint64 calendarCurID = 0;
    std::optional<qint64> lastTaskEditedID;
    OptionalDate startDate;
    OptionalDate endDate;
    QString notes;
    QVariantList attachments;
    QList<qint64> resourcesOrder;
    QList<qint64> showingResources;
    std::vector<std::unique_ptr<TaskProtocolMTG>> tasks;
    std::vector<std::unique_ptr<Relation>> relations;
    std::vector<std::unique_ptr<ResourceProtocolGSME>> resources;
    std::vector<VLCalendarPtr> calendars;
    std::optional<qint64> calendarUID;

    // --- stored conflicts, the calendars' absence and the in-memory fields ---
    std::vector<std::unique_ptr<ConflictProtocol>> conflicts;
    // The record held no calendar list at all (an empty list is a list): the project then works by the
    // settings' calendar.
    bool calendarsAbsent = false;
    // What an undo restore hands over: the baseline shown beside the plan and the task filter.
    std::unique_ptr<Project> base;
    qint64 filter = 0;
    // The working-time engine of a project with the same calendars and people: the rebuilt project
    // shares its days and lines instead of building its own.
    std::shared_ptr<const VLTimeLines> timeLinesLike;
};

// The model of the one plan a document holds: every task kind, relation and resource by identifier,
// the identifier counters, the project dates, the planning direction, the filtered views the table and
// the chart show, and the state of the running propagation pass. It is also the parent of every
// top-level task.
class Project : public Observable, public FatherProtocol, public TimeLinesProject
{
public:
    using TaskMap = std::unordered_map<qint64, std::unique_ptr<TaskProtocolMTG>>;
    using RelationMap = std::unordered_map<qint64, std::unique_ptr<Relation>>;
    using ResourceMap = std::unordered_map<qint64, std::unique_ptr<ResourceProtocolGSME>>;

    // Empty collections, counters at 0, forward direction; no dates, no task.
    explicit Project(ProjectHost *document);
    ~Project() override;
    Project(const Project &) = delete;
    Project &operator=(const Project &) = delete;

    // A new project with one task of one working day, registered as the document's project.
    static Project *initWithDefaultsAndTitle(const QString &title, ProjectHost *document);
    // The empty shell an import fills: dates set, no task.
    static Project *initWithProjectSettings(ProjectHost *document);
    // A stored project. The document's project is set only when it has none yet.
    static Project *initWithContents(ProjectContents contents, ProjectHost *document);
    // Takes an item out without its teardown, for a project that is dropped next: a rebuild of the
    // same plan takes it over. Null when there is no such item.
    std::unique_ptr<TaskProtocolMTG> releaseTaskObject(qint64 taskID);

    // The document, handed on to what reports to it; the plan itself asks its host.
    VLDocument *document() const { return m_hostDocument; }
    ProjectHost *host() const { return m_document; }
    void setDocument(ProjectHost *document)
    {
        m_document = document;
        m_hostDocument = documentOf(document);
    }
    SchedulingEnvironment *environment() const;
    // The working-time engine of this project.
    VLTimeLines *timeLines() const { return m_timeLines.get(); }
    void setTimeLines(std::unique_ptr<VLTimeLines> timeLines);

    // Calendars: the project calendar (the settings' own), the presets and one per resource.
    const std::vector<VLCalendarPtr> &calendars() const { return m_calendars; }
    const QHash<qint64, VLCalendar *> &calendarsDictionary() const { return m_calendarsDictionary; }
    void addCalendar(VLCalendarPtr calendar);
    void removeCalendar(VLCalendar *calendar);
    qint64 calendarUID() const { return m_calendarUID; }
    void setCalendarUID(qint64 value) { m_calendarUID = value; }

    // What the working-time engine reads.
    QList<qint64> resourcesOrder() const override { return m_resourcesOrder; }
    QList<qint64> resourceIdentifiers() const override;
    const TimeLinesResource *timeLinesResource(qint64 identifier) const override;
    QList<const TimeLinesTask *> timeLinesTasks() const override;
    VLCalendar *projectCalendar() const override;

    // Collections.
    const TaskMap &allTasks() const { return m_allTasks; }
    const RelationMap &allRelations() const { return m_allRelations; }
    const ResourceMap &resources() const { return m_allResources; }
    const QHash<qint64, TaskProtocolMTG *> &tasks() const { return m_tasks; }
    const QHash<qint64, Relation *> &relations() const { return m_relations; }
    QList<qint64> &resourcesOrder() { return m_resourcesOrder; }
    QList<qint64> &showingResources() { return m_showingResources; }
    void setShowingResources(const QList<qint64> &value) { m_showingResources = value; }
    QVariantList &attachments() { return m_attachments; }

    // Counters: the next identifier of each kind.
    qint64 taskCurID() const { return m_taskCurID; }
    void setTaskCurID(qint64 value) { m_taskCurID = value; }
    qint64 relationCurID() const { return m_relationCurID; }
    void setRelationCurID(qint64 value) { m_relationCurID = value; }
    qint64 resourceCurID() const { return m_resourceCurID; }
    void setResourceCurID(qint64 value) { m_resourceCurID = value; }
    qint64 conflictCurID() const { return m_conflictCurID; }
    void setConflictCurID(qint64 value) { m_conflictCurID = value; }
    qint64 calendarCurID() const { return m_calendarCurID; }
    void setCalendarCurID(qint64 value) { m_calendarCurID = value; }
    qint64 takeTaskID() { return m_taskCurID++; }
    qint64 takeRelationID() { return m_relationCurID++; }

    // Plain fields.
    QString title() const { return m_title; }
    void setTitle(const QString &value) { m_title = value; }
    QString path() const { return m_path; }
    void setPath(const QString &value) { m_path = value; }
    QString notes() const { return m_notes; }
    void setNotes(const QString &value) { m_notes = value; }
    std::optional<qint64> lastTaskEditedID() const { return m_lastTaskEditedID; }
    void setLastTaskEditedID(std::optional<qint64> value) { m_lastTaskEditedID = value; }
    bool blockOperation() const { return m_blockOperation; }
    void setBlockOperation(bool value) { m_blockOperation = value; }
    bool blockCalculatingCriticalPath() const { return m_blockCalculatingCriticalPath; }
    void setBlockCalculatingCriticalPath(bool value) { m_blockCalculatingCriticalPath = value; }
    void setIncludeGroupToFilter(bool value) { m_includeGroupToFilter = value; }
    qint64 filter() const { return m_filter; }
    void filter(qint64 code);
    Project *base() const { return m_base.get(); }
    void setBase(std::unique_ptr<Project> base);

    // Dates and direction. A change of either date, whether set or worked out from the tasks, and of
    // the direction is announced to the observers of "startDate", "endDate" and "direction"; the
    // ...Value setters announce nothing.
    quint64 direction() const { return m_direction; }
    void direction(quint64 value);
    OptionalDate startDate() const override { return m_startDate; }
    void startDate(Date value) override;
    OptionalDate endDate() const override { return m_endDate; }
    void endDate(Date value) override;
    void setStartDateValue(OptionalDate value) { m_startDate = value; }
    void setEndDateValue(OptionalDate value) { m_endDate = value; }
    double duration() const { return m_duration; }
    void duration(double value) { m_duration = value; }

    // Parent of the top-level tasks.
    void reloadDates() override;
    // The project start snapped onto working time, the bound of every top-level task planning forward;
    // kept while a pass or a whole-project re-date runs.
    OptionalDate snappedStartForTopLevel();
    OptionalDate minStartDate() override;
    OptionalDate maxEndDate() override;
    void findStartDateFromTasks();
    void findEndDateFromTasks();
    void calculatingCriticalPath(bool resort);
    double completed() const;
    // Sum of the top-level items' total costs as currency text (a group's total holds its children).
    QString totalCostString() const;
    QString completedStringValue() const;

    // Adding and removing.
    TaskProtocolMTG *createTaskForPosition(qint64 position, int taskType, qint64 father);
    qint64 getPositionForAddingTaskAfterTask(qint64 taskID) const;
    qint64 getFatherIDForAddingTaskAfterTask(qint64 taskID) const;
    qint64 addNewTask(int taskType, qint64 afterTaskID);
    qint64 addTask(std::unique_ptr<TaskProtocolMTG> task);
    void addTasksObject(std::unique_ptr<TaskProtocolMTG> task);
    // Several at once, the outline numbered once at the end.
    void addTasksObjects(std::vector<std::unique_ptr<TaskProtocolMTG>> tasks);
    void addResourcesObjects(std::vector<std::unique_ptr<ResourceProtocolGSME>> resources);
    void removeTask(qint64 taskID);
    void transformTask(qint64 taskID, int taskType);
    void addRelation(std::unique_ptr<Relation> relation);
    void addRelationID(Relation *relation);
    void removeRelationID(Relation *relation);
    void removeRelation(qint64 relationID);
    void removeRelationBetweenTask(qint64 first, qint64 second);
    void addResourceObject(std::unique_ptr<ResourceProtocolGSME> resource);
    void removeResource(qint64 resourceID);
    void changeResourceOrderFrom(qint64 from, qint64 toPosition);
    void formWBSStrings();
    // Forms the numbers a drawing lock held back, lock or not: a batch that re-dates the whole plan
    // before it unlocks orders by them, and forming them later would leave every item's relations to
    // be looked up again on the first edit.
    void formPendingWBSStrings();
    void reloadTasks();
    void reloadRelations();
    bool contains0IdTask() const { return m_allTasks.count(0) > 0; }
    bool contains0IdResource() const { return m_allResources.count(0) > 0; }

    // Lookups and default names.
    TaskProtocolMTG *taskFromID(qint64 taskID) const;
    Relation *relationFromID(qint64 relationID) const;
    ResourceProtocolGSME *resourceFromID(qint64 resourceID) const;
    QList<TaskProtocolMTG *> projectTasks() const;
    static QList<qint64> taskIDsWithTaskObjects(const QList<TaskProtocolMTG *> &tasks);
    QList<TaskProtocolMTG *> taskObjectsWithTaskIDs(const QList<qint64> &taskIDs) const;
    QString newTaskName(const QString &base) const;
    QString newResourceName() const;
    QString newCalendarName() const;

    // Orderings; all stable.
    QList<TaskProtocolMTG *> tasksSortedByPosition(const QList<TaskProtocolMTG *> &tasks) const;
    QList<TaskProtocolMTG *> tasksSortedByPosition(const QList<qint64> &taskIDs) const;
    QList<qint64> taskIDsSortedByPosition(const QList<qint64> &taskIDs) const;
    QList<qint64> reversedTaskIDsSortedByPosition(const QList<qint64> &taskIDs) const;
    QList<TaskProtocolMTG *> tasksSortedByWBS(const QList<TaskProtocolMTG *> &tasks) const;
    QList<TaskProtocolMTG *> tasksSortedByWBS(const QList<qint64> &taskIDs) const;
    QList<qint64> taskIDsSortedByWBS(const QList<qint64> &taskIDs) const;
    QList<qint64> taskIDsSortedByEndDate(const QList<qint64> &taskIDs) const;
    static int compareWBS(const QString &left, const QString &right);
    QList<qint64> filteredTaskIDs() const;
    // True when the filter shows every item and the filtered view already holds each of them: a
    // reload would find nothing to change.
    bool filteredViewIsCurrent() const;

    // The drawing lock. It nests: only the outermost lock and release are posted, and work deferred
    // while it is on (outline numbers) runs once at the release.
    void lockDrawing();
    void unlockDrawing();
    bool isDrawingLocked() const { return m_drawLockDepth > 0; }

    // Propagation pass. A pass visits each item once; items are re-dated in the topological order of
    // the relations, so an item is placed only after every item it depends on has settled.
    // The items that passed the change on in the current (or last) pass, in the order reached.
    const std::vector<qint64> &visitedTasks() const { return m_visitedList; }
    // Starts the list afresh with the given items.
    void setVisitedTasks(const std::vector<qint64> &ids);
    void passChangeOn(TaskProtocolMTG *task, bool reset);
    bool isPassRunning() const { return m_passRunning; }
    // A whole re-date is running: each item is placed once, in its turn.
    bool isBulkRedate() const { return m_bulkRedate; }
    // Numbers the whole re-dates.
    quint64 redateStamp() const { return m_redateStamp; }
    // Whether the item comes after a loop of the re-dating order (see settleLoopRegion).
    bool isInLoopRegion(qint64 id);
    // Whether the items' ranks order the plan as it stands (forward, the order without a loop): every
    // relation, a group before what it holds, and what a group holds before what follows the group,
    // then runs from a lower rank to a higher one, and a loop needs a new dependency against them.
    bool ranksOrderThePlan() const;
    // Re-dates the items after a loop of the order as a whole re-date does, outside a pass; within
    // one, the pass does it at its end.
    void settleLoopRegion();
    // Within a pass: an item after a loop of the order was reached, which the pass settles at its end.
    void oweLoopRegion() { m_loopOwed = true; }
    // Within a pass: a group bound through its length whose children or bounds changed settles once
    // the pass has placed everything else, not once per child.
    void oweSettle(qint64 groupID) { m_settleOwed.insert(groupID); }
    // Outside a pass and a re-date: the group's bound changed, and it is placed with its children and
    // everything that depends on them in one ordered walk, as a re-date places them.
    void redateGroupAndWhatFollows(qint64 groupID);
    // While the groups of an outline edit reload, or while passes are batched, a group that would
    // re-date what follows it on its own is noted instead: one ordered walk takes them all at the end.
    // True when noted.
    bool noteSettleForBatchEnd(qint64 groupID);
    // Passes started between these (one per task whose rate changed) place what they reach up to where
    // they would end in an ordered re-date; those re-dates are joined into one at the end. Deferring,
    // no pass runs: the items that would start one are re-dated with all they reach in that walk.
    void beginPassBatch(bool deferPasses);
    void endPassBatch(bool deferPasses);
    // The work the passes, the re-dates and the critical path have done since the project was made:
    // items placed (by a pass, a re-date or a group placing its children), critical-path passes and
    // orders of the plan made.
    struct WorkDone
    {
        quint64 placements = 0;
        quint64 criticalPathPasses = 0;
        // Orders of the whole plan worked out.
        quint64 orders = 0;
        // Searches of the whole plan for the loops an outline move would close.
        quint64 wholeLoopSearches = 0;
    };
    const WorkDone &workDone() const { return m_workDone; }
    void countPlacement() { ++m_workDone.placements; }
    // A pass re-dates thousands of items, each of which would post "ChangeTask": while it runs they are
    // gathered here (true when taken), and its end posts one "ChangeTask" whose object is the list of
    // their numbers, before "RedatePassEnded". `reloadConnection` as the item's own post would carry.
    bool gatherPassChange(qint64 taskID, bool reloadConnection);
    // Makes what the first pass after opening would otherwise make under the user's first edit: the
    // order of the items, each item's working rate and each group's tally of its children's work.
    void prepareForPasses();
    // These items in the order a pass or a re-date takes them: each after what it depends on.
    QList<TaskProtocolMTG *> tasksInScheduleOrder(const QList<qint64> &taskIDs);
    // True while the order of the items a pass re-dates them in is made and still good.
    bool hasScheduleOrder() const { return m_rankValid; }
    // Within a pass, a top-level group without relations whose children are re-dated one after the
    // other is re-dated once at the end of the run instead of after each child: nothing but its
    // children and its own parent reads its dates meanwhile. On by default; off re-dates the group
    // after every child, which gives the same plan (what the tests compare against).
    void setGroupRunsHeld(bool value) { m_groupRunsHeld = value; }
    // True when the group's reload is held for the run under way (and notes it as owed).
    bool holdsReloadOf(const TaskProtocolMTG *group)
    {
        if (group != m_runGroup || !m_runGroup)
            return false;
        m_runGroupOwed = true;
        return true;
    }
    // Re-dates the held group now, as it would have been after the last child re-dated.
    void reloadHeldGroup();
    // The bound a parent sets on its children's starts. That of the group holding the run under way
    // (top-level, without relations) stays while the pass runs, and is worked out once.
    OptionalDate childStartBound(FatherProtocol *parent);
    // Numbers the passes: stays the same while one runs.
    quint64 passStamp() const { return m_passStamp; }
    // A change that leaves every relation's direction as it was (a new parent, a relation's type):
    // inside an outline edit's batch the present order stays a valid one for the passes and is
    // rebuilt once after the batch; outside a batch it is rebuilt when a pass next needs it.
    void invalidateScheduleOrder()
    {
        if (m_groupReloadBatchDepth > 0)
            m_rankRefreshAfterBatch = true;
        else
            m_rankValid = false;
    }
    // A relation that now joins other items: the order is rebuilt at the next pass, batch or not.
    void invalidateScheduleOrderNow() { m_rankValid = false; }
    void noteRelationAdded(const Relation *relation);

    // Re-dates every item so that all relations hold, in WBS order where the relations allow.
    void reDateAllTasks();
    // Tells this project from every other, for caches kept outside it.
    quint64 graphIdentity() const { return m_graphIdentity; }
    // Every item, in no set order, gathered once per structure generation: walking it reads each
    // item without walking the dictionary's chains.
    const std::vector<TaskProtocolMTG *> &taskObjects() const;
    // The items without a parent, gathered alike.
    const std::vector<TaskProtocolMTG *> &topLevelObjects() const;

    // Records the editing organizer's last selected task (0 when none) as the edited one.
    void recordLastSelectedTask();
    void post(const QString &name, const QVariant &object = {}, bool reloadConnection = false) const;

    // --- resources ---
    // A new work resource named with `newResourceName`, at the end of the resource order.
    qint64 addResource();
    // The resource of the other kind under the same identifier, not registered; none for kinds 0 and 3,
    // an unknown identifier or the kind the resource already has.
    std::unique_ptr<ResourceProtocolGSME> transformedResourceFromResource(qint64 resourceID, int resourceType);
    // Changes the kind of a resource in place, as one undoable change.
    void transformResource(qint64 resourceID, int resourceType);
    // --- outline moves, copies and grouping ---
    // The given identifiers without the groups that contain the target (nothing moves into itself).
    QSet<qint64> checkTask(qint64 targetID, const QSet<qint64> &taskIDs) const;
    // The given identifiers with every descendant of the groups among them.
    QSet<qint64> getFullListForCopyFrom(const QSet<qint64> &taskIDs) const;
    qint64 getTaskPositionAfterWhichIDMoveTo(qint64 targetID, bool moveAfter) const;
    qint64 getFatherIDForTasksMoveAfter(bool moveAfter, qint64 targetID) const;
    // Places the tasks, in their order, as one block after `position`; the tops of moved branches get
    // `father` as parent.
    void moveTasks(const QList<TaskProtocolMTG *> &tasks, qint64 position, qint64 father);
    void moveTasks(const QSet<qint64> &taskIDs, qint64 targetID, bool after);
    void insertTasks(QSet<qint64> &taskIDs, qint64 targetID);
    qint64 groupTasks(const QSet<qint64> &taskIDs);
    QList<qint64> makeCopiesOf(const QList<qint64> &taskIDs, qint64 targetID);
    QList<TaskProtocolMTG *> makeTasksCopyFrom(const QList<TaskProtocolMTG *> &sources);
    void restoreFatherChildRelationsFor(const QList<TaskProtocolMTG *> &copies,
                                        const QList<TaskProtocolMTG *> &sources, const QList<qint64> &sourceIDs);
    void setDatesPositionsForTasks(const QList<TaskProtocolMTG *> &copies, const QList<TaskProtocolMTG *> &sources);
    void restoreRelationsBetweenCopiedTasks(const QList<qint64> &newIDs, const QList<qint64> &oldIDs);
    QList<qint64> copyTasks(const QList<qint64> &taskIDs, qint64 targetID, bool after);
    QList<qint64> copyAndInsertTasks(const QList<qint64> &taskIDs, qint64 targetID);
    // Group roll-ups noted while an outline edit runs (see GroupReloadBatch).
    void beginGroupReloadBatch() { ++m_groupReloadBatchDepth; }
    void endGroupReloadBatch();
    // Every group's cost worked out from its children's, deepest first: for a plan whose outline
    // was put together after its items' costs (an import).
    void recalculateGroupCosts();
    bool isGroupReloadBatched() const { return m_groupReloadBatchDepth > 0; }
    void noteGroupReloadPending(qint64 groupID) { m_pendingGroupReloads.insert(groupID); }
    // --- stored conflicts ---
    using ConflictMap = std::unordered_map<qint64, std::unique_ptr<ConflictProtocol>>;
    // Only a stored project fills it; nothing adds or removes one.
    const ConflictMap &conflicts() const { return m_conflicts; }

    // --- editing: undo rebuilds and outline moves (src/editing) ---
    // The baseline handed over without marking the document edited (an undo keeps the present one).
    std::unique_ptr<Project> takeBase() { return std::move(m_base); }
    // Runs of consecutive positions in identifiers given in ascending position.
    QList<QList<qint64>> blocksSelectTasks(const QList<qint64> &taskIDs) const;
    // Deduplicated, ordered and split into blocks, kept by the data container for the moves.
    void generateBlocks(const QList<qint64> &taskIDs);
    // The identifiers without those that have an ancestor among them.
    QList<qint64> getUpperLevelsTasks(const QList<qint64> &taskIDs) const;
    void moveTasksUp();
    void moveTasksDown();
    void moveTasksRight(const QList<qint64> &taskIDs);
    void moveTasksLeft(const QList<qint64> &taskIDs);
    // What the outline edits since the last call took out and why (a relation that would have closed
    // a loop through a group), one line each, for the window to tell; emptied by the call.
    QStringList takeOutlineEditNotes() { return std::exchange(m_outlineEditNotes, {}); }

private:
    // The groups among these identifiers, each after every group inside it.
    std::vector<Group *> groupsDeepestFirst(const std::unordered_set<qint64> &ids) const;
    void moveTaskBlocks(bool up);
    friend class DeferProjectReload;
    void ensureScheduleOrder();
    QList<TaskProtocolMTG *> scheduleOrderForWholeProject();
    void normalizeCounters();
    void setupCalendarsAndTimeLines();
    void measureDuration();

    ProjectHost *m_document = nullptr;
    VLDocument *m_hostDocument = nullptr;
    std::unique_ptr<VLTimeLines> m_timeLines;
    std::vector<VLCalendarPtr> m_calendars;
    QHash<qint64, VLCalendar *> m_calendarsDictionary;
    qint64 m_calendarUID = 0;
    TaskMap m_allTasks;
    // The tasks by identifier while the identifiers stay dense (the map answers the others): a pass
    // asks for tasks by identifier tens of times per re-dated task.
    std::vector<TaskProtocolMTG *> m_taskSlots;
    // Every store into and removal from m_allTasks goes through these, so the slots stay with the map.
    void storeTask(qint64 id, std::unique_ptr<TaskProtocolMTG> task);
    void dropTaskSlot(qint64 id);
    RelationMap m_allRelations;
    ResourceMap m_allResources;
    QHash<qint64, TaskProtocolMTG *> m_tasks;
    QHash<qint64, Relation *> m_relations;
    QList<qint64> m_resourcesOrder;
    QList<qint64> m_showingResources;
    QVariantList m_attachments;
    std::unique_ptr<Project> m_base;
    QString m_title;
    QString m_path;
    QString m_notes;
    std::optional<qint64> m_lastTaskEditedID;
    OptionalDate m_startDate;
    OptionalDate m_endDate;
    double m_duration = 0.0;
    quint64 m_direction = kDirectionForward;
    const quint64 m_graphIdentity = graphgeneration::next();
    mutable std::vector<TaskProtocolMTG *> m_taskObjects;
    mutable quint64 m_taskObjectsAt = 0;
    mutable std::vector<TaskProtocolMTG *> m_topLevelObjects;
    mutable quint64 m_topLevelObjectsAt = 0;
    qint64 m_filter = 0;
    qint64 m_taskCurID = 0;
    qint64 m_relationCurID = 0;
    qint64 m_resourceCurID = 0;
    qint64 m_conflictCurID = 0;
    qint64 m_calendarCurID = 0;
    bool m_blockOperation = false;
    bool m_blockCalculatingCriticalPath = false;
    bool m_includeGroupToFilter = false;

    int m_drawLockDepth = 0;
    bool m_wbsPending = false;
    int m_reloadDeferDepth = 0;
    bool m_reloadPending = false;

    quint64 m_passStamp = 1;
    std::vector<qint64> m_visitedList;
    std::vector<std::pair<qint64, qint64>> m_queue; // rank, identifier
    std::vector<qint64> m_passedRelations;          // per item passed: -1, then its relations
    QList<qint64> m_passChanges[2];                 // gathered "ChangeTask": without, with arrows
    int m_changeGathering = 0;                      // re-dates outside a pass gathering them too
    // Tells the gathered items in one "ChangeTask" of each kind and ends them with "RedatePassEnded";
    // false when there were none.
    bool postGatheredChanges();
    bool m_passRunning = false;
    TaskProtocolMTG *m_runGroup = nullptr; // the group whose children the pass is re-dating in a run
    FatherProtocol *m_runFather = nullptr; // the same, as a parent
    bool m_runGroupOwed = false;
    const FatherProtocol *m_runBoundOf = nullptr; // the run's group whose bound m_runBound holds
    OptionalDate m_runBound;
    bool m_groupRunsHeld = true;
    TaskProtocolMTG *groupRunOf(TaskProtocolMTG *next);
    bool m_bulkRedate = false;
    bool m_rankValid = true;
    quint64 m_rankDirection = 0;
    bool m_rankRefreshAfterBatch = false;
    qint64 m_maxRank = 0;
    // The items the order takes once only loops are left (groups bound through their lengths whose
    // children reach each other, or a loop from a stored file), and all that follows from them: no
    // order settles them in one walk, so an edit that reaches them settles them as a re-date does.
    std::unordered_set<qint64> m_loopRegion;
    qint64 m_loopFirst = -1;
    // Every item, or only those in `only`, or only those the last reach marked (`marked`).
    void redateInOrder(const std::unordered_set<qint64> *only, bool marked = false);
    bool m_settlingLoop = false;
    bool m_loopOwed = false;
    quint64 m_redateStamp = 0;
    std::unordered_set<qint64> m_settleOwed;
    bool m_repassRanOut = false;
    int m_passBatchDepth = 0;
    int m_passDeferDepth = 0;
    bool m_collectingSettles = false;
    std::unordered_set<qint64> m_batchChanged;
    std::unordered_set<qint64> m_batchBounds;
    // What the changed items and the groups whose bound changed reach, re-dated in one ordered walk
    // and told, with the critical path owed run once.
    void redateWhatFollows(const std::vector<qint64> &changed, const std::vector<qint64> &bounds);
    WorkDone m_workDone;
    bool m_criticalPathOwed = false;
    int m_criticalPathHoldDepth = 0;
    friend class CriticalPathHold;
    bool m_criticalPathResortOwed = false;
    void runOwedCriticalPath();
    bool reachedLoopRegion();
    // What depends on the changed items (not those themselves) and on the groups whose bound changed
    // (these with their children), with the whole loop of the order once any of it is reached. Each
    // is marked reached too, until the next reach.
    std::vector<TaskProtocolMTG *> itemsReachedFrom(const std::vector<qint64> &changed, const std::vector<qint64> &bounds);
    quint64 m_reachStamp = 0;
    // Re-dates those items as a re-date of them does, each changed item told as a pass tells its own.
    void redateReached(const std::vector<qint64> &changed, const std::vector<qint64> &bounds);
    std::optional<std::pair<OptionalDate, OptionalDate>> m_snappedStart; // start, snapped start
    // The whole-project re-dating order, kept with a digest of what it was built from and the
    // structure generation and direction it was last found good at.
    quint64 m_redateOrderSignature = 0;
    quint64 m_redateOrderGeneration = 0;
    quint64 m_redateOrderDirection = 0;
    QList<qint64> m_redateOrder;
    quint64 redateOrderSignature() const;

    // --- outline moves, copies and grouping ---
    // The items an outline edit moved, left or joined: what they reach is re-dated once it is done.
    void noteOutlineChange(qint64 id);
    void noteOutlineChange(const Relation *relation);
    void redateWhatTheOutlineEditReached();
    // Takes out the relations that would close a loop once the given items have their new parents,
    // those touching `moved` first, each told in the notes.
    void removeRelationsClosingLoops(const QHash<qint64, qint64> &newFather, const QSet<qint64> &moved);
    // Takes out one relation that would close a loop once an outline edit is done, and tells it.
    void takeOutLoopingRelation(qint64 relationID);
    std::unordered_set<qint64> m_outlineChanged;
    QStringList m_outlineEditNotes;
    qint64 m_repassBudget = 0;
    int m_groupReloadBatchDepth = 0;
    std::unordered_set<qint64> m_pendingGroupReloads;
    // --- stored conflicts ---
    ConflictMap m_conflicts;
    // --- stored projects (ProjectStoredContents.cpp) ---
    void dropAssignmentsToUnknownResources(TaskProtocolMTG &task) const;
    void takeSettingsCalendarWhenNoneStored(ProjectContents &contents);

    // --- critical path ---
public:
    // The critical-path settings and passes: the document settings' own, unless others were handed
    // over (a copy of the document drawn for print). None: `calculatingCriticalPath` does nothing.
    CriticalPaths *criticalPaths() const;
    void setCriticalPaths(std::shared_ptr<CriticalPaths> value);

private:
    std::shared_ptr<CriticalPaths> m_criticalPaths;
    // --- end of critical path ---
};

// While alive, the project's `reloadDates` only notes that it is due and runs once at the end: a pass
// re-dates many items and each asks its parent to reload.
class DeferProjectReload
{
public:
    explicit DeferProjectReload(Project *project);
    ~DeferProjectReload();

private:
    Project *m_project;
};

// While alive, the passes started join the re-dates they end in into one, when the outermost batch ends.
// Deferring, the passes do not run at all and that one walk places what they would have: for edits
// whose many passes would cross each other's paths (an outline edit, a rate that changes the lengths of
// many tasks at once).
class PassBatch
{
public:
    explicit PassBatch(Project *project, bool deferPasses = false) : m_project(project), m_defer(deferPasses)
    {
        if (m_project)
            m_project->beginPassBatch(m_defer);
    }
    ~PassBatch()
    {
        if (m_project)
            m_project->endPassBatch(m_defer);
    }
    PassBatch(const PassBatch &) = delete;
    PassBatch &operator=(const PassBatch &) = delete;

private:
    Project *m_project;
    bool m_defer;
};

// While alive, the critical path asked for runs once, when the outermost hold ends: moving a group's
// children by hand asks for it once per child.
class CriticalPathHold
{
public:
    explicit CriticalPathHold(Project *project);
    ~CriticalPathHold();
    CriticalPathHold(const CriticalPathHold &) = delete;
    CriticalPathHold &operator=(const CriticalPathHold &) = delete;

private:
    Project *m_project;
};
