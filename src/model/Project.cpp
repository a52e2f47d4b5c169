/*
 * Holds a plan's tasks, relations, resources and calendars, and keeps its dates, row positions,
 * outline numbers and shown items in step while they change. The maps of all tasks and all
 * relations own the objects; the hashes of shown tasks and relations only point into them and are
 * rebuilt from the filter. Changes to the structure bump a generation counter, which tells cached
 * lists that they are stale, so a new way of changing the maps has to bump it too. Bulk edits hold
 * the drawing lock, which puts off numbering and the project's free date until the last unlock;
 * DeferProjectReload puts off the date alone. The date setters record the selection and announce
 * an undo step before they change anything, then re-date the tasks under that lock.
 */
#include "model/Project.h"

#include "model/ProjectHost.h"
#include "model/DataContainer.h"
#include "model/ResourceProtocolGSME.h"
#include "model/Staff.h"
#include "platform/Localized.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/ZoneOffsets.h"
#include "model/Relation.h"
#include "model/SchedulingEnvironment.h"
#include "model/Group.h"
#include "model/MileStone.h"
#include "model/Task.h"
#include "model/ProjectSettings.h"
#include "worktime/VLTimeLines.h"

#include <algorithm>
#include <cmath>
#include <queue>

Project::Project(ProjectHost *document) : m_document(document), m_hostDocument(documentOf(document)) {}

Project::~Project()
{
    // Tasks and relations are dropped without their teardown: nothing outside the project refers to them.
    m_tasks.clear();
    // The shown tasks and relations are cleared before the maps that own them, so these hashes
    // hold no dangling pointers while the objects are destroyed.
    m_relations.clear();
    m_allRelations.clear();
    m_taskSlots.clear();
    m_allTasks.clear();
    m_allResources.clear();
    // Lists cached against the assignment generation must not match once the resources are gone.
    assignmentgeneration::bump();
}

// Null without a host or when the host has no engine; callers check the result and leave dates or
// durations as they are.
SchedulingEnvironment *Project::environment() const
{
    return m_document ? m_document->schedulingEnvironment() : nullptr;
}

void Project::post(const QString &name, const QVariant &object, bool reloadConnection) const
{
    NotificationCenter::defaultCenter().postNotification(name, object, document(), reloadConnection);
}

void Project::recordLastSelectedTask()
{
    const ProjectOrganizerInterface *organizer = m_document ? m_document->projectOrganizer() : nullptr;
    // Zero stands for no organizer, and so for no known selection.
    m_lastTaskEditedID = organizer ? organizer->lastSelectTaskID() : 0;
}

// --- construction --------------------------------------------------------------------------------

Project *Project::initWithProjectSettings(ProjectHost *document)
{
    auto *project = new Project(document);
    if (document)
        document->setProject(project);
    // Calendars and working-time lines come first: the engine needs them before it can place the
    // end date below.
    project->setupCalendarsAndTimeLines();
    project->m_direction = kDirectionForward;
    if (SchedulingEnvironment *engine = project->environment()) {
        const Date start = engine->defaultStartDateForProject();
        project->m_startDate = start;
        // Work time is counted in seconds and cut to whole ones: an eight-hour day gives 28800.
        // The end is then placed that much working time after the start, not 28800 clock seconds
        // after it.
        project->m_duration = std::floor(engine->oneDayOfEffort());
        project->m_endDate = engine->calendarAddWorkTimeInterval(project->m_duration, start, false);
    }
    return project;
}

Project *Project::initWithDefaultsAndTitle(const QString &title, ProjectHost *document)
{
    Project *project = initWithProjectSettings(document);
    project->m_title = title;
    // No task has the identifier -1, so the new one is placed at the end, here position 0, and
    // without a parent.
    project->addNewTask(kTaskKind, -1);
    // The end set at construction was one day of work from the start; now it follows the task just
    // added.
    project->reloadDates();
    project->addResource();
    project->reloadTasks();
    if (RowOrganizerInterface *rows = document ? document->rowOrganizer() : nullptr)
        rows->refreshTreeTasks();
    if (GanttTableInterface *table = document ? document->ganttTableViewController() : nullptr)
        table->reloadData();
    return project;
}

Project *Project::initWithContents(ProjectContents contents, ProjectHost *document)
{
    auto *project = new Project(document);
    // A document that already has a project keeps it, so a further project, such as a baseline,
    // can be built for the same document without displacing the plan.
    if (document && !document->project())
        document->setProject(project);
    project->m_direction = quint64(contents.direction);
    project->m_duration = contents.duration;
    project->m_taskCurID = contents.taskCurID;
    project->m_resourceCurID = contents.resourceCurID;
    project->m_relationCurID = contents.relationCurID;
    project->m_conflictCurID = contents.conflictCurID;
    project->m_calendarCurID = contents.calendarCurID;
    project->m_lastTaskEditedID = contents.lastTaskEditedID;
    project->m_startDate = contents.startDate;
    project->m_endDate = contents.endDate;
    project->m_notes = contents.notes;
    project->m_attachments = contents.attachments;
    // Resources are loaded before tasks because each task's assignments are checked against them.
    // Of two resources with the same identifier, the later replaces the earlier.
    for (auto &resource : contents.resources) {
        if (!resource)
            continue;
        const qint64 id = resource->uniqueID();
        project->m_allResources[id] = std::move(resource);
    }
    assignmentgeneration::bump();
    project->m_resourcesOrder = contents.resourcesOrder;
    // Without a stored order the resources are listed by ascending identifier; sorting makes the
    // result independent of the order in which the map is walked.
    if (project->m_resourcesOrder.isEmpty()) {
        for (const auto &[id, resource] : project->m_allResources)
            project->m_resourcesOrder.append(id);
        std::sort(project->m_resourcesOrder.begin(), project->m_resourcesOrder.end());
    }
    for (auto &task : contents.tasks) {
        if (!task)
            continue;
        task->setDocument(document);
        // Checked while the task is at hand: a second walk over every task costs more than the check.
        project->dropAssignmentsToUnknownResources(*task);
        const qint64 id = task->uniqueID();
        project->storeTask(id, std::move(task));
    }
    // The tasks are in place, so lists cached before this point are stale; the relations below get
    // a bump of their own.
    graphgeneration::bump();
    for (auto &relation : contents.relations) {
        if (!relation)
            continue;
        relation->setDocument(document);
        const qint64 id = relation->uniqueID();
        project->m_allRelations[id] = std::move(relation);
    }
    graphgeneration::bump();
    for (auto &conflict : contents.conflicts) {
        if (!conflict)
            continue;
        const qint64 id = conflict->uniqueID();
        project->m_conflicts[id] = std::move(conflict);
    }
    project->m_showingResources = contents.showingResources;
    project->m_base = std::move(contents.base);
    project->m_filter = contents.filter;
    for (VLCalendarPtr &calendar : contents.calendars)
        project->addCalendar(std::move(calendar));
    project->takeSettingsCalendarWhenNoneStored(contents);
    // Only a project without a stored default takes one from the counter.
    project->m_calendarUID = contents.calendarUID ? *contents.calendarUID : project->m_calendarCurID++;
    // A work resource whose stored calendar the project lacks gets one of its own.
    for (const auto &[id, resource] : project->m_allResources) {
        if (auto *staff = dynamic_cast<Staff *>(resource.get()))
            staff->linkCalendar(project);
    }
    // Comes after linkCalendar, which may have added calendars the lines must know. Stored lines
    // are copied and tied to this project, and their calendars are then looked up anew; otherwise
    // a new set is built from the project.
    if (contents.timeLinesLike) {
        project->m_timeLines = contents.timeLinesLike->sharedCopy();
        project->m_timeLines->setProject(project);
        project->m_timeLines->refreshCalendars();
    } else {
        project->m_timeLines = std::make_unique<VLTimeLines>(project);
    }
    // Waits until all objects are in, including calendars made while linking, so that the counters
    // clear every identifier now in use.
    project->normalizeCounters();
    project->m_rankValid = false;
    // Up to here the shown tasks and relations are empty; this fills both from the filter, and the
    // row tree and the table are refreshed from the result.
    project->reloadTasks();
    if (RowOrganizerInterface *rows = document ? document->rowOrganizer() : nullptr)
        rows->refreshTreeTasks();
    if (GanttTableInterface *table = document ? document->ganttTableViewController() : nullptr)
        table->reloadData();
    return project;
}

// The settings of a new document carry calendar 0, made before any project existed; the presets
// follow, then the working-time engine on the project calendar.
void Project::setupCalendarsAndTimeLines()
{
    ProjectSettings *settings = m_document ? m_document->projectSettings() : nullptr;
    // With a counter of 0 and a settings calendar numbered 5, the counter becomes max(1, 6) = 6.
    if (settings && settings->calendar()) {
        // Stored settings may carry any identifier: the presets are numbered after it.
        m_calendarCurID = std::max(m_calendarCurID + 1, settings->calendar()->uniqueID() + 1);
        addCalendar(settings->calendar());
        m_calendarUID = settings->calendar()->uniqueID();
    } else if (m_document) {
        VLCalendarPtr calendar = VLCalendar::initWithDefaults(m_document);
        // Read before the pointer is moved into addCalendar on the next line.
        m_calendarUID = calendar->uniqueID();
        addCalendar(std::move(calendar));
    }
    if (m_document) {
        addCalendar(VLCalendar::initWithDefaultsNight(m_document));
        addCalendar(VLCalendar::initWithDefaults24(m_document));
    }
    // Built last, so that the lines find the project's calendars already in place.
    m_timeLines = std::make_unique<VLTimeLines>(this);
}

void Project::setTimeLines(std::unique_ptr<VLTimeLines> timeLines)
{
    m_timeLines = std::move(timeLines);
}

void Project::addCalendar(VLCalendarPtr calendar)
{
    if (!calendar)
        return;
    // The dictionary holds a plain pointer that m_calendars keeps alive. The entry is made before
    // the move, which empties the argument; a second calendar with the same identifier takes over
    // the entry while both stay in the list.
    m_calendarsDictionary.insert(calendar->uniqueID(), calendar.get());
    m_calendars.push_back(std::move(calendar));
}

void Project::removeCalendar(VLCalendar *calendar)
{
    if (!calendar)
        return;
    // The identifier is read before the erase below, which may destroy the calendar.
    m_calendarsDictionary.remove(calendar->uniqueID());
    m_calendars.erase(std::remove_if(m_calendars.begin(), m_calendars.end(),
                                     [calendar](const VLCalendarPtr &held) { return held.get() == calendar; }),
                      m_calendars.end());
}

QList<qint64> Project::resourceIdentifiers() const
{
    QList<qint64> ids;
    for (const auto &[id, resource] : m_allResources)
        ids.append(id);
    return ids;
}

const TimeLinesResource *Project::timeLinesResource(qint64 identifier) const
{
    return resourceFromID(identifier);
}

QList<const TimeLinesTask *> Project::timeLinesTasks() const
{
    QList<const TimeLinesTask *> result;
    result.reserve(qsizetype(m_allTasks.size()));
    for (const auto &[id, task] : m_allTasks)
        result.append(task.get());
    return result;
}

// The calendar comes from the document's settings, not from a lookup of m_calendarUID. Null
// without a document or settings.
VLCalendar *Project::projectCalendar() const
{
    const ProjectSettings *settings = m_document ? m_document->projectSettings() : nullptr;
    return settings ? settings->calendar().get() : nullptr;
}

// A stored counter below an identifier in use would hand that identifier out again: each counter is at
// least one above the highest identifier of its kind.
void Project::normalizeCounters()
{
    // A highest task identifier of 7 raises a stored counter of 3 to 8, while a counter of 12
    // stays at 12. Counters only grow here, so numbers of deleted objects below the stored counter
    // are not reused.
    for (const auto &[id, task] : m_allTasks)
        m_taskCurID = std::max(m_taskCurID, id + 1);
    for (const auto &[id, relation] : m_allRelations)
        m_relationCurID = std::max(m_relationCurID, id + 1);
    for (const auto &[id, resource] : m_allResources)
        m_resourceCurID = std::max(m_resourceCurID, id + 1);
    for (const VLCalendarPtr &calendar : m_calendars)
        m_calendarCurID = std::max(m_calendarCurID, calendar->uniqueID() + 1);
}

// --- drawing lock --------------------------------------------------------------------------------

void Project::lockDrawing()
{
    // Locks nest, and only the outermost one announces itself. Each call needs its own
    // unlockDrawing, or numbering and date reloads stay put off.
    if (m_drawLockDepth++ == 0)
        post(QStringLiteral("RefreshLockAllDrawNotifications"), true);
}

void Project::unlockDrawing()
{
    // An unlock without a lock is logged and ignored, so the depth does not fall below zero.
    if (m_drawLockDepth == 0) {
        logNeverHere("Project::unlockDrawing");
        return;
    }
    if (m_drawLockDepth > 1) {
        --m_drawLockDepth;
        return;
    }
    // Cleared before the catch-up work: formWBSStrings and reloadDates both put themselves off
    // again while the depth is above zero.
    m_drawLockDepth = 0;
    if (m_wbsPending)
        formWBSStrings();
    // If a DeferProjectReload is still open, the request stays pending and its destructor carries
    // it out.
    if (m_reloadPending && m_reloadDeferDepth == 0) {
        m_reloadPending = false;
        reloadDates();
    }
    // Announced last, when outline numbers and dates are up to date for whatever redraws in
    // response.
    post(QStringLiteral("RefreshLockAllDrawNotifications"), false);
}

// The project must not be null and must outlive this object, since the destructor uses it again.
DeferProjectReload::DeferProjectReload(Project *project) : m_project(project)
{
    ++m_project->m_reloadDeferDepth;
}

DeferProjectReload::~DeferProjectReload()
{
    // Of nested deferrals only the last to end reloads. The flag is cleared before the call
    // because reloadDates sets it again while the drawing lock is held, which leaves the reload to
    // unlockDrawing.
    if (--m_project->m_reloadDeferDepth == 0 && m_project->m_reloadPending) {
        m_project->m_reloadPending = false;
        m_project->reloadDates();
    }
}

// --- dates, direction, critical path --------------------------------------------------------------

OptionalDate Project::snappedStartForTopLevel()
{
    // Adding zero work time moves the limit to a moment the calendar works. During a pass or a
    // bulk re-date the answer is kept, together with the limit it belongs to, so that top-level
    // tasks do not each ask the engine; a different limit causes a new calculation.
    const OptionalDate limit = minStartDate();
    const bool keep = m_passRunning || m_bulkRedate;
    if (keep && m_snappedStart && m_snappedStart->first == limit)
        return m_snappedStart->second;
    SchedulingEnvironment *engine = environment();
    const OptionalDate snapped = engine ? engine->calendarAddWorkTimeInterval(0, limit, true) : std::nullopt;
    if (keep)
        m_snappedStart = std::make_pair(limit, snapped);
    else
        m_snappedStart.reset();
    // Outside such work the kept answer was just dropped, so a later calendar change cannot meet
    // an old result.
    return snapped;
}

OptionalDate Project::minStartDate()
{
    // A forward plan is bound by its start and any other by its end, so at most one of
    // minStartDate and maxEndDate holds a value.
    return m_direction == kDirectionForward ? m_startDate : std::nullopt;
}

OptionalDate Project::maxEndDate()
{
    return m_direction != kDirectionForward ? m_endDate : std::nullopt;
}

void Project::reloadDates()
{
    // Under the drawing lock or inside a pass the free end follows once, when the bulk work is done.
    if (m_reloadDeferDepth > 0 || m_drawLockDepth > 0) {
        m_reloadPending = true;
        return;
    }
    // The date the direction fixes stays; the opposite one follows from the tasks.
    switch (m_direction) {
    case kDirectionForward: findEndDateFromTasks(); break;
    case kDirectionBackward: findStartDateFromTasks(); break;
    default: logOutOfRange("Project::reloadDates"); break;
    }
}

// The duration is working time between the two dates, not elapsed time. Without an engine it keeps
// its last value.
void Project::measureDuration()
{
    if (SchedulingEnvironment *engine = environment())
        m_duration = double(engine->workSeconds(nullptr, m_startDate, m_endDate));
}

void Project::findStartDateFromTasks()
{
    OptionalDate earliest;
    for (const auto &[id, task] : m_allTasks) {
        const OptionalDate start = task->startDate();
        if (start && (!earliest || *start < *earliest))
            earliest = start;
    }
    // With no dated task the start stays as it is. An unchanged date also stops here, so observers
    // are told only of real changes.
    if (!earliest || earliest == m_startDate)
        return;
    m_startDate = earliest;
    measureDuration();
    didChangeValueForKey(QStringLiteral("startDate"));
}

// Rebuilt only when the graph generation has moved. The returned reference shares the cached
// vector, so do not walk it across a change to the tasks; a task that is removed without a bump
// would leave a dangling pointer here.
const std::vector<TaskProtocolMTG *> &Project::taskObjects() const
{
    if (m_taskObjectsAt != graphgeneration::current()) {
        m_taskObjects.clear();
        m_taskObjects.reserve(m_allTasks.size());
        for (const auto &[id, task] : m_allTasks)
            m_taskObjects.push_back(task.get());
        m_taskObjectsAt = graphgeneration::current();
    }
    return m_taskObjects;
}

// Depends on parents as well as on the set of tasks, so moving a task into or out of a group has
// to bump the graph generation too.
const std::vector<TaskProtocolMTG *> &Project::topLevelObjects() const
{
    if (m_topLevelObjectsAt != graphgeneration::current()) {
        m_topLevelObjects.clear();
        for (const auto &[id, task] : m_allTasks) {
            if (task->father() < 0)
                m_topLevelObjects.push_back(task.get());
        }
        m_topLevelObjectsAt = graphgeneration::current();
    }
    return m_topLevelObjects;
}

void Project::findEndDateFromTasks()
{
    // A group spans its children, so the latest end is among the items without a parent: a pass ends
    // with this, and reading every item of a large plan touches memory all over the heap.
    OptionalDate latest;
    for (const TaskProtocolMTG *task : topLevelObjects()) {
        const OptionalDate end = task->endDate();
        if (end && (!latest || *end > *latest))
            latest = end;
    }
    // A plan without items ends where it starts; today would move its end at every pass and in every
    // file it is written to.
    if (!latest)
        latest = m_startDate;
    // Stops when neither a task nor the project gives a date, or when the end has not moved.
    if (!latest || latest == m_endDate)
        return;
    m_endDate = latest;
    // Measured before the notification, so that observers find a duration that fits the new end.
    measureDuration();
    didChangeValueForKey(QStringLiteral("endDate"));
}

void Project::startDate(Date value)
{
    // Only a forward plan takes a start from outside, since a backward one derives it from its
    // tasks. Dates the working-time engine cannot place are ignored.
    if (m_startDate == value || m_direction != kDirectionForward || !ZoneOffsets::placesDate(value))
        return;
    recordLastSelectedTask();
    // Announced while the old date still stands; the change follows under the drawing lock.
    post(QStringLiteral("UndoManagerAddChanges"));
    lockDrawing();
    // The new bound must be in place before reDateAllTasks, which takes it through minStartDate.
    m_startDate = value;
    reDateAllTasks();
    unlockDrawing();
    didChangeValueForKey(QStringLiteral("startDate"));
    post(QStringLiteral("ReloadAllInGanttView"));
    post(QStringLiteral("ReloadAllResourceView"));
}

void Project::endDate(Date value)
{
    if (m_endDate == value || !ZoneOffsets::placesDate(value))
        return;
    recordLastSelectedTask();
    post(QStringLiteral("UndoManagerAddChanges"));
    lockDrawing();
    m_endDate = value;
    // In a forward plan the end bounds nothing, so no task moves, and the next
    // findEndDateFromTasks puts the latest task end back in its place.
    if (m_direction == kDirectionBackward)
        reDateAllTasks();
    unlockDrawing();
    didChangeValueForKey(QStringLiteral("endDate"));
    post(QStringLiteral("ReloadAllInGanttView"));
    post(QStringLiteral("ReloadAllResourceView"));
    calculatingCriticalPath(false);
}

void Project::direction(quint64 value)
{
    recordLastSelectedTask();
    post(QStringLiteral("UndoManagerAddChanges"));
    lockDrawing();
    // The new direction swaps the binding date from start to end or back, so all tasks are placed
    // again. The value is not compared with the current one: setting the same direction re-dates
    // as well.
    m_direction = value;
    reDateAllTasks();
    unlockDrawing();
    didChangeValueForKey(QStringLiteral("direction"));
    post(QStringLiteral("ReloadAllRowsInGanttView"));
    post(QStringLiteral("ReloadAllResourceView"));
    calculatingCriticalPath(true);
}

// Progress is weighted by effort: 5 of 10 hours done in one task and 30 of 30 in another give 35 /
// 40, or 87.5 percent. Groups are left out, so their children's work is not counted twice.
double Project::completed() const
{
    double milestoneAverage = 0.0;
    int milestones = 0;
    bool milestoneBelowFull = false;
    double done = 0.0;
    double effort = 0.0;
    for (const auto &[id, task] : m_allTasks) {
        if (task->isMileStone()) {
            const double value = task->completedValue();
            // A running mean that needs no sum: after 100, a second milestone at 50 gives (100 * 1
            // + 50) / 2 = 75.
            milestoneAverage = (milestoneAverage * milestones + value) / (milestones + 1);
            ++milestones;
            milestoneBelowFull = milestoneBelowFull || value < 100.0;
        } else if (task->taskType() == kTaskKind) {
            done += static_cast<const TaskProtocolTG *>(task.get())->effortDone();
            effort += task->effort();
        }
    }
    // Without effort there is nothing to divide by, so the milestones alone decide; a plan with
    // neither gives 0.
    if (effort == 0.0)
        return milestoneAverage;
    const double result = done / effort * 100.0;
    // Milestones have no effort, so finished tasks alone would read 100. One milestone at 80 holds
    // the result at 99.
    return result == 100.0 && milestoneBelowFull ? 99.0 : result;
}

QString Project::totalCostString() const
{
    double sum = 0.0;
    for (const auto &[id, task] : m_allTasks) {
        // Only top-level items are added, which relies on a group's total covering its children;
        // adding those too would count them twice.
        if (task->father() == -1)
            sum += task->totalCost();
    }
    const ProjectSettings *settings = m_document ? m_document->projectSettings() : nullptr;
    return settings ? settings->currency().stringLikeCostFromDouble(sum) : QString::number(sum, 'f', 2);
}

// 0.4 shows as "<1%", so that work just begun does not round to "0%"; 42.5 shows as "43%".
QString Project::completedStringValue() const
{
    const double value = completed();
    if (value > 0.0 && value < 1.0)
        return QStringLiteral("<1%");
    return QStringLiteral("%1%").arg(qint64(std::round(value)));
}

void Project::filter(qint64 code)
{
    m_filter = code;
    // The shown tasks must match the new code before the tree, the table and the chart are
    // refreshed from them.
    reloadTasks();
    if (m_document) {
        if (RowOrganizerInterface *rows = m_document->rowOrganizer())
            rows->refreshTreeTasks();
        if (GanttTableInterface *table = m_document->ganttTableViewController())
            table->reloadData();
        if (GanttViewInterface *chart = m_document->ganttView())
            chart->updateGrid();
    }
    post(QStringLiteral("SelectTask"));
}

// The baseline belongs to this project's document; that document, not whichever one is current, is
// the one that now has unsaved changes.
void Project::setBase(std::unique_ptr<Project> base)
{
    m_base = std::move(base);
    if (m_document)
        m_document->markDocumentEdited();
}

// --- adding and removing -------------------------------------------------------------------------

TaskProtocolMTG *Project::createTaskForPosition(qint64 position, int taskType, qint64 father)
{
    // The caller owns the returned pointer, and addNewTask wraps it at once. The task is not
    // stored here and no position is shifted; an unknown kind gives null.
    switch (taskType) {
    case kTaskKind:
        return Task::initWithDefaultsAndTitle(newTaskName(TQLocalized::string(QStringLiteral("Task"))), position,
                                              father, m_document)
            .release();
    case kMileStoneKind:
        return MileStone::initWithDefaultsAndTitle(newTaskName(TQLocalized::string(QStringLiteral("Milestone"))),
                                                   position, father, m_document)
            .release();
    case kGroupKind:
        return Group::initWithDefaultsAndTitle(newTaskName(TQLocalized::string(QStringLiteral("Group"))), position,
                                               father, m_document)
            .release();
    default:
        logNeverHere("Project::createTaskForPosition");
        return nullptr;
    }
}

// An unknown task means the end of the plan. After a collapsed group at position 3 with 4 items in
// its branch the answer is 3 + 1 + 4 = 8; after an open group at 3 it is 4, the place of its first
// child.
qint64 Project::getPositionForAddingTaskAfterTask(qint64 taskID) const
{
    const TaskProtocolMTG *task = taskFromID(taskID);
    if (!task)
        return qint64(m_allTasks.size());
    // After a collapsed group the new task follows the group's whole branch.
    if (task->isGroup() && task->collapsedInUI())
        return task->currentPosition() + 1 + qint64(task->attachedChildren().size());
    return task->currentPosition() + 1;
}

// An open group becomes the parent itself; after a collapsed group or any other item the new task
// becomes a sibling. This has to agree with getPositionForAddingTaskAfterTask.
qint64 Project::getFatherIDForAddingTaskAfterTask(qint64 taskID) const
{
    const TaskProtocolMTG *task = taskFromID(taskID);
    if (!task)
        return -1;
    if (task->isGroup() && !task->collapsedInUI())
        return task->uniqueID();
    return task->father();
}

qint64 Project::addNewTask(int taskType, qint64 afterTaskID)
{
    const qint64 position = getPositionForAddingTaskAfterTask(afterTaskID);
    const qint64 father = getFatherIDForAddingTaskAfterTask(afterTaskID);
    // Opens a gap: with five tasks and a new one for position 2, the tasks at 2, 3 and 4 move to
    // 3, 4 and 5. Adding at the end needs no gap.
    if (position < qint64(m_allTasks.size())) {
        for (auto &[id, task] : m_allTasks) {
            if (task->currentPosition() >= position)
                task->currentPosition(task->currentPosition() + 1);
        }
    }
    std::unique_ptr<TaskProtocolMTG> created(createTaskForPosition(position, taskType, father));
    if (!created) {
        // Close the gap opened above.
        for (auto &[id, task] : m_allTasks) {
            if (task->currentPosition() > position)
                task->currentPosition(task->currentPosition() - 1);
        }
        return -1;
    }
    TaskProtocolMTG *task = created.get();
    const qint64 id = task->uniqueID();
    // A rank above the highest so far puts the new task last in the schedule order, without
    // renumbering the others.
    task->setScheduleRank(++m_maxRank);
    storeTask(id, std::move(created));
    graphgeneration::bump();
    // Set again once the task is stored, so that a lookup by its identifier already finds it.
    task->father(father);
    formWBSStrings();
    // The task is shown at once without asking the filter; the next rebuild of the shown tasks
    // applies it.
    m_tasks.insert(id, task);
    graphgeneration::bump();
    post(QStringLiteral("ReloadAllRowsInGanttView"));
    if (RowOrganizerInterface *rows = m_document ? m_document->rowOrganizer() : nullptr)
        rows->insertTaskToTree(task, afterTaskID, father);
    return id;
}

// The task comes with its own identifier, position and parent: no gap is opened for it and no
// notification is posted. The result is its identifier, or -1 for null.
qint64 Project::addTask(std::unique_ptr<TaskProtocolMTG> task)
{
    if (!task)
        return -1;
    const qint64 id = task->uniqueID();
    TaskProtocolMTG *raw = task.get();
    raw->setScheduleRank(++m_maxRank);
    storeTask(id, std::move(task));
    graphgeneration::bump();
    // Keeps the counter above an identifier brought in from outside, so that it is not handed out
    // again.
    m_taskCurID = std::max(m_taskCurID, id + 1);
    formWBSStrings();
    m_tasks.insert(id, raw);
    graphgeneration::bump();
    return id;
}

void Project::addTasksObject(std::unique_ptr<TaskProtocolMTG> task)
{
    addTask(std::move(task));
}

void Project::addTasksObjects(std::vector<std::unique_ptr<TaskProtocolMTG>> tasks)
{
    // Under the lock addTask only marks the outline numbers as pending, and they are formed once
    // for the whole batch.
    lockDrawing();
    for (auto &task : tasks)
        addTask(std::move(task));
    unlockDrawing();
}

void Project::addResourcesObjects(std::vector<std::unique_ptr<ResourceProtocolGSME>> resources)
{
    for (auto &resource : resources)
        addResourceObject(std::move(resource));
}

void Project::removeTask(qint64 taskID)
{
    auto it = m_allTasks.find(taskID);
    if (it == m_allTasks.end())
        return;
    // Ownership is taken out of the map so that the task survives until killSelf below, while
    // lookups by its identifier no longer find it.
    std::unique_ptr<TaskProtocolMTG> task = std::move(it->second);
    m_allTasks.erase(it);
    dropTaskSlot(taskID);
    m_tasks.remove(taskID);
    graphgeneration::bump();
    const qint64 position = task->currentPosition();
    for (auto &[id, other] : m_allTasks) {
        // Closes the gap: after a removal at position 2, the task at 3 moves to 2.
        if (other->currentPosition() >= position)
            other->currentPosition(other->currentPosition() - 1);
    }
    // The task has left the maps by now, so a relation removed during this call finds one end
    // missing and starts no re-date.
    task->killSelf();
    formWBSStrings();
}

void Project::transformTask(qint64 taskID, int taskType)
{
    TaskProtocolMTG *source = taskFromID(taskID);
    std::unique_ptr<TaskProtocolMTG> converted;
    if (source) {
        switch (taskType) {
        case kTaskKind: converted = Task::toTaskFrom(*source, m_document); break;
        case kMileStoneKind: converted = MileStone::toMilestoneFrom(*source, m_document); break;
        case kGroupKind: converted = Group::toGroupFrom(*source, m_document); break;
        default: logNeverHere("Project::transformedTaskFrom"); break;
        }
    }
    if (converted) {
        TaskProtocolMTG *task = converted.get();
        // Copied before storeTask replaces the source, whose pointer must not be used afterwards.
        task->setScheduleRank(source->scheduleRank());
        const QHash<qint64, TaskProtocolMTG *>::iterator shown = m_tasks.find(taskID);
        // The shown hash still points to the old object; it is redirected, and a task the filter
        // hides stays hidden.
        if (shown != m_tasks.end())
            shown.value() = task;
        storeTask(taskID, std::move(converted));
        graphgeneration::bump();
        // Resources and relations are refreshed only now, when the identifier leads to the new
        // object, and the cost is worked out after them.
        task->refreshResources();
        task->refreshRelations(true);
        task->recalculateResourcesCost();
        if (task->father() != -1) {
            if (TaskProtocolMTG *parent = taskFromID(task->father())) {
                if (auto *group = dynamic_cast<FatherProtocol *>(parent))
                    group->reloadDates();
            }
        }
        reloadTasks();
        if (m_document) {
            if (RowOrganizerInterface *rows = m_document->rowOrganizer())
                rows->refreshTreeTasks();
            if (GanttTableInterface *table = m_document->ganttTableViewController())
                table->reloadData();
        }
        post(QStringLiteral("RedrawRowExceptRelations"), taskID);
        post(QStringLiteral("IsTransformTask"), taskID);
    }
    calculatingCriticalPath(true);
}

void Project::addRelation(std::unique_ptr<Relation> relation)
{
    if (!relation)
        return;
    Relation *raw = relation.get();
    m_allRelations[raw->uniqueID()] = std::move(relation);
    graphgeneration::bump();
    // A relation is shown only when both of its ends are; otherwise it is just stored, and
    // reloadRelations picks it up when they appear.
    if (m_tasks.contains(raw->from()) && m_tasks.contains(raw->to()))
        m_relations.insert(raw->uniqueID(), raw);
    noteRelationAdded(raw);
}

void Project::addRelationID(Relation *relation)
{
    // Only the loop check's temporary relation comes this way; it is held for the length of the check.
    if (!relation || relation->uniqueID() != Relation::kTemporaryID)
        return;
    m_relations.insert(relation->uniqueID(), relation);
    graphgeneration::bump();
}

void Project::removeRelationID(Relation *relation)
{
    // The generation moves only if a shown relation was really taken out, which spares the cached
    // lists a needless rebuild.
    if (relation && m_relations.remove(relation->uniqueID()))
        graphgeneration::bump();
}

Relation *Project::relationFromID(qint64 relationID) const
{
    const auto it = m_allRelations.find(relationID);
    if (it != m_allRelations.end())
        return it->second.get();
    // The temporary relation is never stored among all relations, so it is looked up in the shown
    // hash. For any other identifier a relation that is not stored counts as missing.
    if (relationID == Relation::kTemporaryID)
        return m_relations.value(relationID);
    return nullptr;
}

void Project::removeRelation(qint64 relationID)
{
    auto it = m_allRelations.find(relationID);
    if (it == m_allRelations.end())
        return;
    std::unique_ptr<Relation> relation = std::move(it->second);
    m_allRelations.erase(it);
    m_relations.remove(relationID);
    graphgeneration::bump();
    // What the relation bound, and all that follows from it, is placed as a re-date places it; within
    // an outline edit, or a pass, once that is done. A relation of a task being removed binds nothing.
    const bool bothStay = taskFromID(relation->from()) && taskFromID(relation->to());
    // Noted before killSelf, while the relation is still tied to its ends.
    if (bothStay)
        noteOutlineChange(relation.get());
    const bool redateHere = bothStay && !isGroupReloadBatched() && !m_passRunning && !m_bulkRedate;
    {
        // The passes its ends start as they let it go wait for the one re-date of what it bound.
        std::optional<PassBatch> passes;
        if (redateHere)
            passes.emplace(this, true);
        relation->killSelf();
        // Runs while the batch is still open; the batch closes with this block, ahead of the
        // notification below.
        if (redateHere)
            redateWhatTheOutlineEditReached();
    }
    post(QStringLiteral("RemoveRelation"), relationID);
}

void Project::removeRelationBetweenTask(qint64 first, qint64 second)
{
    // Collected first, because removeRelation erases from the map being walked and would
    // invalidate the loop's iterator.
    QList<qint64> found;
    for (const auto &[id, relation] : m_allRelations) {
        if (relation->isRelationBetweenTask(first, second))
            found.append(id);
    }
    for (qint64 id : found)
        removeRelation(id);
}

void Project::addResourceObject(std::unique_ptr<ResourceProtocolGSME> resource)
{
    if (!resource)
        return;
    const qint64 id = resource->uniqueID();
    m_allResources[id] = std::move(resource);
    assignmentgeneration::bump();
    m_resourceCurID = std::max(m_resourceCurID, id + 1);
    // A resource that replaces one with the same identifier keeps its place in the order; a new
    // one goes last.
    if (!m_resourcesOrder.contains(id))
        m_resourcesOrder.append(id);
}

void Project::removeResource(qint64 resourceID)
{
    auto it = m_allResources.find(resourceID);
    if (it == m_allResources.end())
        return;
    ResourceProtocolGSME *resource = it->second.get();
    // Copied, because the teardown below may change the resource's own set, and the notification
    // at the end still needs these tasks.
    const QList<qint64> taskIDs(resource->tasks().cbegin(), resource->tasks().cend());
    // The calendar goes along with its resource, so the identifier must be that of a personal
    // calendar, not a shared one.
    if (const std::optional<qint64> calendarID = resource->calendarID())
        removeCalendar(m_calendarsDictionary.value(*calendarID));
    if (!taskIDs.isEmpty()) {
        // The resource's teardown asks for its own removal, which may already have taken it.
        resource->killSelf();
        it = m_allResources.find(resourceID);
    }
    if (it != m_allResources.end())
        m_allResources.erase(it);
    assignmentgeneration::bump();
    m_resourcesOrder.removeAll(resourceID);
    // The working-time lines keep the calendars that cut their days; the person's went with the person.
    if (m_timeLines)
        m_timeLines->refreshCalendars();
    QVariantList ids;
    for (qint64 id : taskIDs)
        ids.append(id);
    post(QStringLiteral("ChangeResourcesCount"), ids);
    if (m_showingResources.contains(resourceID)) {
        m_showingResources.removeAll(resourceID);
        post(QStringLiteral("ReloadAllResourceView"));
    }
}

void Project::changeResourceOrderFrom(qint64 from, qint64 toPosition)
{
    // Both arguments are places in the order, not identifiers, and anything out of range is
    // ignored. Moving 0 to 2 turns 7, 8, 9 into 8, 9, 7.
    if (from < 0 || from >= m_resourcesOrder.size() || toPosition < 0 || toPosition >= m_resourcesOrder.size())
        return;
    m_resourcesOrder.move(from, toPosition);
}

void Project::formPendingWBSStrings()
{
    if (!m_wbsPending)
        return;
    // The lock is lifted for this one call, as formWBSStrings would otherwise just mark itself
    // pending again. The depth is then restored, so the surrounding lock and unlock calls still
    // balance.
    const auto depth = std::exchange(m_drawLockDepth, 0);
    formWBSStrings();
    m_drawLockDepth = depth;
}

void Project::formWBSStrings()
{
    if (m_drawLockDepth > 0) {
        m_wbsPending = true;
        return;
    }
    m_wbsPending = false;
    QList<TaskProtocolMTG *> topLevel;
    for (const auto &[id, task] : m_allTasks) {
        if (task->father() < 0)
            topLevel.append(task.get());
    }
    // The map is not in row order, so the items are sorted before they are numbered.
    topLevel = tasksSortedByPosition(topLevel);
    qint64 index = 0;
    // Top-level items count from 1 with an empty prefix; each one receives its prefix and index
    // and forms its string from them.
    for (TaskProtocolMTG *task : topLevel)
        task->formWBSStringFromString(QString(), ++index);
}

// filteredTaskIDs: src/editing/TaskFilter.cpp

void Project::reloadTasks()
{
    // Tasks held by a Cut stay out of the shown tasks until the paste places them, whatever reloads.
    const DataContainer *data = m_document ? m_document->existingDataContainer() : nullptr;
    const QSet<qint64> held = data ? data->tasksIDsForMove() : QSet<qint64>();
    // The shortcut holds only while nothing is cut, because the filter check does not take the
    // held tasks into account.
    if (held.isEmpty() && filteredViewIsCurrent())
        return;
    const QList<qint64> shown = filteredTaskIDs();
    QHash<qint64, TaskProtocolMTG *> view;
    view.reserve(shown.size());
    for (qint64 id : shown) {
        if (!held.contains(id))
            view.insert(id, taskFromID(id));
    }
    // Identifiers and pointers are both compared. An equal view ends here, with no bump and no
    // reload of the rows.
    if (view == m_tasks)
        return;
    m_tasks = view;
    graphgeneration::bump();
    // Must follow the assignment of m_tasks, since a relation is shown by whether both of its ends
    // are in that hash.
    reloadRelations();
    post(QStringLiteral("ReloadAllRowsInGanttView"));
}

void Project::reloadRelations()
{
    QHash<qint64, Relation *> view;
    view.reserve(qsizetype(m_allRelations.size()));
    for (const auto &[id, relation] : m_allRelations) {
        if (m_tasks.contains(relation->from()) && m_tasks.contains(relation->to()))
            view.insert(id, relation.get());
    }
    // Replaced only if it differs, so that lists cached against the graph generation stay valid
    // when no shown relation changed.
    if (view != m_relations) {
        m_relations = view;
        graphgeneration::bump();
    }
}
