#include "model/Project.h"

#include "document/VLDocument.h"
#include "model/ResorceProtocolGSME.h"
#include "platform/Localized.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "scheduling/Relation.h"
#include "scheduling/SchedulingEnvironment.h"
#include "scheduling/Group.h"
#include "scheduling/MileStone.h"
#include "scheduling/Task.h"

#include <algorithm>
#include <cmath>
#include <queue>

Project::Project(VLDocument *document) : m_document(document) {}

Project::~Project()
{
    // Tasks and relations are dropped without their teardown: nothing outside the project refers to them.
    m_tasks.clear();
    m_relations.clear();
    m_allRelations.clear();
    m_allTasks.clear();
    m_allResources.clear();
}

SchedulingEnvironment *Project::timeLines() const
{
    return m_document ? m_document->schedulingEnvironment() : nullptr;
}

void Project::post(const QString &name, const QVariant &object, bool reloadConnection) const
{
    NotificationCenter::defaultCenter().postNotification(name, object, m_document, reloadConnection);
}

void Project::recordLastSelectedTask()
{
    const ProjectOrginizerInterface *organizer = m_document ? m_document->projectOrganizer() : nullptr;
    m_lastTaskEditedID = organizer ? organizer->lastSelectTaskID() : 0;
}

// --- construction --------------------------------------------------------------------------------

Project *Project::initWithProjectSettings(VLDocument *document)
{
    auto *project = new Project(document);
    if (document)
        document->setProject(project);
    project->m_direction = kDirectionForward;
    if (SchedulingEnvironment *engine = project->timeLines()) {
        const Date start = engine->defaultStartDateForProject();
        project->m_startDate = start;
        project->m_duration = std::floor(engine->oneDayOfEffort());
        project->m_endDate = engine->calendarAddWorkTimeInterval(project->m_duration, start, false);
    }
    return project;
}

Project *Project::initWithDefaultsAndTitle(const QString &title, VLDocument *document)
{
    Project *project = initWithProjectSettings(document);
    project->m_title = title;
    project->addNewTask(kTaskKind, -1);
    project->reloadDates();
    project->reloadTasks();
    if (RowOrganaizerInterface *rows = document ? document->rowOrganizer() : nullptr)
        rows->refreshTreeTasks();
    if (GantaTableInterface *table = document ? document->gantTableViewController() : nullptr)
        table->reloadData();
    return project;
}

Project *Project::initWithContents(ProjectContents contents, VLDocument *document)
{
    auto *project = new Project(document);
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
    for (auto &resource : contents.resources) {
        const qint64 id = resource->uniqueID();
        project->m_allResources[id] = std::move(resource);
    }
    project->m_resourcesOrder = contents.resourcesOrder;
    if (project->m_resourcesOrder.isEmpty()) {
        for (const auto &[id, resource] : project->m_allResources)
            project->m_resourcesOrder.append(id);
        std::sort(project->m_resourcesOrder.begin(), project->m_resourcesOrder.end());
    }
    for (auto &task : contents.tasks) {
        task->setDocument(document);
        const qint64 id = task->uniqueID();
        project->m_allTasks[id] = std::move(task);
    }
    for (auto &relation : contents.relations) {
        relation->setDocument(document);
        const qint64 id = relation->uniqueID();
        project->m_allRelations[id] = std::move(relation);
    }
    project->m_showingResources = contents.showingResources;
    project->normalizeCounters();
    project->m_rankValid = false;
    project->reloadTasks();
    if (RowOrganaizerInterface *rows = document ? document->rowOrganizer() : nullptr)
        rows->refreshTreeTasks();
    if (GantaTableInterface *table = document ? document->gantTableViewController() : nullptr)
        table->reloadData();
    return project;
}

// A stored counter below an identifier in use would hand that identifier out again: each counter is at
// least one above the highest identifier of its kind.
void Project::normalizeCounters()
{
    for (const auto &[id, task] : m_allTasks)
        m_taskCurID = std::max(m_taskCurID, id + 1);
    for (const auto &[id, relation] : m_allRelations)
        m_relationCurID = std::max(m_relationCurID, id + 1);
    for (const auto &[id, resource] : m_allResources)
        m_resourceCurID = std::max(m_resourceCurID, id + 1);
}

// --- drawing lock --------------------------------------------------------------------------------

void Project::lockDrawing()
{
    if (m_drawLockDepth++ == 0)
        post(QStringLiteral("RefrashLockAllDrawNotifications"), true);
}

void Project::unlockDrawing()
{
    if (m_drawLockDepth == 0) {
        logNeverHere("Project::unlockDrawing");
        return;
    }
    if (m_drawLockDepth > 1) {
        --m_drawLockDepth;
        return;
    }
    if (m_wbsPending) {
        m_drawLockDepth = 0;
        formWBSStrings();
    }
    m_drawLockDepth = 0;
    post(QStringLiteral("RefrashLockAllDrawNotifications"), false);
}

DeferProjectReload::DeferProjectReload(Project *project) : m_project(project)
{
    ++m_project->m_reloadDeferDepth;
}

DeferProjectReload::~DeferProjectReload()
{
    if (--m_project->m_reloadDeferDepth == 0 && m_project->m_reloadPending) {
        m_project->m_reloadPending = false;
        m_project->reloadDates();
    }
}

// --- dates, direction, critical path --------------------------------------------------------------

OptionalDate Project::minStartDate()
{
    return m_direction == kDirectionForward ? m_startDate : std::nullopt;
}

OptionalDate Project::maxEndDate()
{
    return m_direction != kDirectionForward ? m_endDate : std::nullopt;
}

void Project::reloadDates()
{
    if (m_reloadDeferDepth > 0) {
        m_reloadPending = true;
        return;
    }
    switch (m_direction) {
    case kDirectionForward: findEndDateFromTasks(); break;
    case kDirectionBackward: findStartDateFromTasks(); break;
    default: logOutOfRange("Project::reloadDates"); break;
    }
}

void Project::measureDuration()
{
    if (SchedulingEnvironment *engine = timeLines())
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
    if (!earliest || earliest == m_startDate)
        return;
    m_startDate = earliest;
    measureDuration();
}

void Project::findEndDateFromTasks()
{
    OptionalDate latest;
    for (const auto &[id, task] : m_allTasks) {
        const OptionalDate end = task->endDate();
        if (end && (!latest || *end > *latest))
            latest = end;
    }
    if (!latest)
        latest = Date::now();
    if (latest == m_endDate)
        return;
    m_endDate = latest;
    measureDuration();
}

void Project::calculatingCriticalPath(bool resort)
{
    SchedulingEnvironment *engine = timeLines();
    if (!engine || !engine->criticalPathEnabled() || m_blockCalculatingCriticalPath)
        return;
    findEndDateFromTasks();
    engine->runCriticalPath(this, m_direction == kDirectionForward, resort);
    if (RowOrganaizerInterface *rows = m_document ? m_document->rowOrganizer() : nullptr)
        rows->reDrawAllRow();
}

void Project::startDate(Date value)
{
    if (m_startDate == value || m_direction != kDirectionForward)
        return;
    recordLastSelectedTask();
    post(QStringLiteral("UndoManagerAddChanges"));
    lockDrawing();
    m_startDate = value;
    reDateAllTasks();
    unlockDrawing();
    post(QStringLiteral("ReloadAllInGantView"));
    post(QStringLiteral("ReloadAllResourceView"));
}

void Project::endDate(Date value)
{
    if (m_endDate == value)
        return;
    recordLastSelectedTask();
    post(QStringLiteral("UndoManagerAddChanges"));
    lockDrawing();
    m_endDate = value;
    if (m_direction == kDirectionBackward)
        reDateAllTasks();
    unlockDrawing();
    post(QStringLiteral("ReloadAllInGantView"));
    post(QStringLiteral("ReloadAllResourceView"));
    calculatingCriticalPath(false);
}

void Project::direction(quint64 value)
{
    recordLastSelectedTask();
    post(QStringLiteral("UndoManagerAddChanges"));
    lockDrawing();
    m_direction = value;
    reDateAllTasks();
    unlockDrawing();
    post(QStringLiteral("ReloadAllRowsInGantView"));
    post(QStringLiteral("ReloadAllResourceView"));
    calculatingCriticalPath(true);
}

double Project::complited() const
{
    double milestoneAverage = 0.0;
    int milestones = 0;
    bool milestoneBelowFull = false;
    double done = 0.0;
    double effort = 0.0;
    for (const auto &[id, task] : m_allTasks) {
        if (task->isMileStone()) {
            const double value = task->complitedValue();
            milestoneAverage = (milestoneAverage * milestones + value) / (milestones + 1);
            ++milestones;
            milestoneBelowFull = milestoneBelowFull || value < 100.0;
        } else if (task->taskType() == kTaskKind) {
            done += static_cast<const TaskProtocolTG *>(task.get())->effortDone();
            effort += task->effort();
        }
    }
    if (effort == 0.0)
        return milestoneAverage;
    const double result = done / effort * 100.0;
    return result == 100.0 && milestoneBelowFull ? 99.0 : result;
}

QString Project::complitedStringValue() const
{
    const double value = complited();
    if (value > 0.0 && value < 1.0)
        return QStringLiteral("<1%");
    return QStringLiteral("%1%").arg(qint64(std::round(value)));
}

void Project::filter(qint64 code)
{
    m_filter = code;
    reloadTasks();
    if (m_document) {
        if (RowOrganaizerInterface *rows = m_document->rowOrganizer())
            rows->refreshTreeTasks();
        if (GantaTableInterface *table = m_document->gantTableViewController())
            table->reloadData();
        if (GantViewInterface *chart = m_document->gantView())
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
        m_document->updateChangeCount(0);
}

// --- adding and removing -------------------------------------------------------------------------

TaskProtocolMTG *Project::createTaskForPosition(qint64 position, int taskType, qint64 father)
{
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

qint64 Project::getPositionForAddingTaskAfterTask(qint64 taskID) const
{
    const TaskProtocolMTG *task = taskFromID(taskID);
    if (!task)
        return qint64(m_allTasks.size());
    // After a collapsed group the new task follows the group's whole branch.
    if (task->isGroup() && task->collapsedInUI())
        return task->curentPosition() + 1 + qint64(task->attachedChildrens().size());
    return task->curentPosition() + 1;
}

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
    if (position < qint64(m_allTasks.size())) {
        for (auto &[id, task] : m_allTasks) {
            if (task->curentPosition() >= position)
                task->curentPosition(task->curentPosition() + 1);
        }
    }
    std::unique_ptr<TaskProtocolMTG> created(createTaskForPosition(position, taskType, father));
    if (!created) {
        // Close the gap opened above.
        for (auto &[id, task] : m_allTasks) {
            if (task->curentPosition() > position)
                task->curentPosition(task->curentPosition() - 1);
        }
        return -1;
    }
    TaskProtocolMTG *task = created.get();
    const qint64 id = task->uniqueID();
    task->setScheduleRank(++m_maxRank);
    m_allTasks[id] = std::move(created);
    task->father(father);
    formWBSStrings();
    m_tasks.insert(id, task);
    post(QStringLiteral("ReloadAllRowsInGantView"));
    if (RowOrganaizerInterface *rows = m_document ? m_document->rowOrganizer() : nullptr)
        rows->insertTaskToTree(task, afterTaskID, father);
    return id;
}

qint64 Project::addTask(std::unique_ptr<TaskProtocolMTG> task)
{
    if (!task)
        return -1;
    const qint64 id = task->uniqueID();
    TaskProtocolMTG *raw = task.get();
    raw->setScheduleRank(++m_maxRank);
    m_allTasks[id] = std::move(task);
    m_taskCurID = std::max(m_taskCurID, id + 1);
    formWBSStrings();
    m_tasks.insert(id, raw);
    return id;
}

void Project::addTasksObject(std::unique_ptr<TaskProtocolMTG> task)
{
    addTask(std::move(task));
}

void Project::removeTask(qint64 taskID)
{
    auto it = m_allTasks.find(taskID);
    if (it == m_allTasks.end())
        return;
    std::unique_ptr<TaskProtocolMTG> task = std::move(it->second);
    m_allTasks.erase(it);
    m_tasks.remove(taskID);
    const qint64 position = task->curentPosition();
    for (auto &[id, other] : m_allTasks) {
        if (other->curentPosition() >= position)
            other->curentPosition(other->curentPosition() - 1);
    }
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
        task->setScheduleRank(source->scheduleRank());
        const QHash<qint64, TaskProtocolMTG *>::iterator shown = m_tasks.find(taskID);
        if (shown != m_tasks.end())
            shown.value() = task;
        m_allTasks[taskID] = std::move(converted);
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
            if (RowOrganaizerInterface *rows = m_document->rowOrganizer())
                rows->refreshTreeTasks();
            if (GantaTableInterface *table = m_document->gantTableViewController())
                table->reloadData();
        }
        post(QStringLiteral("RedrawRowExeptRelations"), taskID);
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
}

void Project::removeRelationID(Relation *relation)
{
    if (relation)
        m_relations.remove(relation->uniqueID());
}

Relation *Project::relationFromID(qint64 relationID) const
{
    const auto it = m_allRelations.find(relationID);
    if (it != m_allRelations.end())
        return it->second.get();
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
    relation->killSelf();
    post(QStringLiteral("RemoveRelation"), relationID);
}

void Project::removeRelationBetweenTask(qint64 first, qint64 second)
{
    QList<qint64> found;
    for (const auto &[id, relation] : m_allRelations) {
        if (relation->isRelationBetweenTask(first, second))
            found.append(id);
    }
    for (qint64 id : found)
        removeRelation(id);
}

void Project::addResourceObject(std::unique_ptr<ResorceProtocolGSME> resource)
{
    if (!resource)
        return;
    const qint64 id = resource->uniqueID();
    m_allResources[id] = std::move(resource);
    m_resourceCurID = std::max(m_resourceCurID, id + 1);
    if (!m_resourcesOrder.contains(id))
        m_resourcesOrder.append(id);
}

void Project::removeResource(qint64 resourceID)
{
    auto it = m_allResources.find(resourceID);
    if (it == m_allResources.end())
        return;
    ResorceProtocolGSME *resource = it->second.get();
    const QList<qint64> taskIDs(resource->tasks().cbegin(), resource->tasks().cend());
    if (!taskIDs.isEmpty())
        resource->killSelf();
    m_allResources.erase(it);
    m_resourcesOrder.removeAll(resourceID);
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
    if (from < 0 || from >= m_resourcesOrder.size() || toPosition < 0 || toPosition >= m_resourcesOrder.size())
        return;
    m_resourcesOrder.move(from, toPosition);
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
    topLevel = tasksSortedByPosition(topLevel);
    qint64 index = 0;
    for (TaskProtocolMTG *task : topLevel)
        task->formWBSStringFromString(QString(), ++index);
}

QList<qint64> Project::filteredTaskIDs() const
{
    QList<TaskProtocolMTG *> all = projectTasks();
    return taskIDsWithTaskObjects(tasksSortedByPosition(all));
}

void Project::reloadTasks()
{
    QHash<qint64, TaskProtocolMTG *> view;
    for (qint64 id : filteredTaskIDs())
        view.insert(id, taskFromID(id));
    if (view == m_tasks)
        return;
    m_tasks = view;
    reloadRelations();
    post(QStringLiteral("ReloadAllRowsInGantView"));
}

void Project::reloadRelations()
{
    QHash<qint64, Relation *> view;
    for (const auto &[id, relation] : m_allRelations) {
        if (m_tasks.contains(relation->from()) && m_tasks.contains(relation->to()))
            view.insert(id, relation.get());
    }
    if (view != m_relations)
        m_relations = view;
}

// --- lookups and names ---------------------------------------------------------------------------

TaskProtocolMTG *Project::taskFromID(qint64 taskID) const
{
    const auto it = m_allTasks.find(taskID);
    return it != m_allTasks.end() ? it->second.get() : nullptr;
}

ResorceProtocolGSME *Project::resourceFromID(qint64 resourceID) const
{
    const auto it = m_allResources.find(resourceID);
    return it != m_allResources.end() ? it->second.get() : nullptr;
}

QList<TaskProtocolMTG *> Project::projectTasks() const
{
    QList<TaskProtocolMTG *> result;
    result.reserve(qsizetype(m_allTasks.size()));
    for (const auto &[id, task] : m_allTasks)
        result.append(task.get());
    return result;
}

QList<ResorceProtocolGSME *> Project::projectResources() const
{
    QList<ResorceProtocolGSME *> result;
    for (const auto &[id, resource] : m_allResources)
        result.append(resource.get());
    return result;
}

QList<qint64> Project::taskIDsWithTaskObjects(const QList<TaskProtocolMTG *> &tasks)
{
    QList<qint64> result;
    result.reserve(tasks.size());
    for (const TaskProtocolMTG *task : tasks)
        result.append(task->uniqueID());
    return result;
}

QList<TaskProtocolMTG *> Project::taskObjectsWithTaskIDs(const QList<qint64> &taskIDs) const
{
    QList<TaskProtocolMTG *> result;
    result.reserve(taskIDs.size());
    for (qint64 id : taskIDs) {
        if (TaskProtocolMTG *task = taskFromID(id))
            result.append(task);
    }
    return result;
}

namespace {
template <typename Items>
QString defaultName(const QString &base, qint64 counter, const Items &titles, bool empty)
{
    if (counter >= 2) {
        for (qint64 n = 1; n < counter; ++n) {
            const QString candidate = QStringLiteral("%1 %2").arg(base).arg(n);
            if (empty && n == 1)
                return candidate;
            if (!titles.contains(candidate))
                return candidate;
        }
    }
    return QStringLiteral("%1 %2").arg(base).arg(counter + 1);
}
} // namespace

QString Project::newTaskName(const QString &base) const
{
    QSet<QString> titles;
    if (m_taskCurID >= 2) {
        for (const auto &[id, task] : m_allTasks) {
            if (!task->title().isEmpty())
                titles.insert(task->title());
        }
    }
    return defaultName(base, m_taskCurID, titles, m_allTasks.empty());
}

QString Project::newResourceName() const
{
    QSet<QString> titles;
    for (const auto &[id, resource] : m_allResources) {
        if (!resource->title().isEmpty())
            titles.insert(resource->title());
    }
    return defaultName(TQLocalized::string(QStringLiteral("Resource")), m_resourceCurID, titles,
                       m_allResources.empty());
}

// --- orderings -----------------------------------------------------------------------------------

QList<TaskProtocolMTG *> Project::tasksSortedByPosition(const QList<TaskProtocolMTG *> &tasks) const
{
    QList<TaskProtocolMTG *> result = tasks;
    std::stable_sort(result.begin(), result.end(), [](const TaskProtocolMTG *l, const TaskProtocolMTG *r) {
        return l->curentPosition() < r->curentPosition();
    });
    return result;
}

QList<TaskProtocolMTG *> Project::tasksSortedByPosition(const QList<qint64> &taskIDs) const
{
    return tasksSortedByPosition(taskObjectsWithTaskIDs(taskIDs));
}

QList<qint64> Project::taskIDsSortedByPosition(const QList<qint64> &taskIDs) const
{
    return taskIDsWithTaskObjects(tasksSortedByPosition(taskIDs));
}

QList<qint64> Project::reversedTaskIDsSortedByPosition(const QList<qint64> &taskIDs) const
{
    QList<qint64> result = taskIDsSortedByPosition(taskIDs);
    std::reverse(result.begin(), result.end());
    return result;
}

// Case-insensitive, runs of digits compared by value, no locale: 1.2 before 1.10, 9 before 10.
int Project::compareWBS(const QString &left, const QString &right)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < left.size() && j < right.size()) {
        const QChar a = left[i];
        const QChar b = right[j];
        if (a.isDigit() && b.isDigit()) {
            qsizetype endA = i;
            qsizetype endB = j;
            while (endA < left.size() && left[endA].isDigit())
                ++endA;
            while (endB < right.size() && right[endB].isDigit())
                ++endB;
            qsizetype startA = i;
            qsizetype startB = j;
            while (startA < endA - 1 && left[startA] == QLatin1Char('0'))
                ++startA;
            while (startB < endB - 1 && right[startB] == QLatin1Char('0'))
                ++startB;
            const qsizetype lengthA = endA - startA;
            const qsizetype lengthB = endB - startB;
            if (lengthA != lengthB)
                return lengthA < lengthB ? -1 : 1;
            for (qsizetype k = 0; k < lengthA; ++k) {
                if (left[startA + k] != right[startB + k])
                    return left[startA + k] < right[startB + k] ? -1 : 1;
            }
            i = endA;
            j = endB;
            continue;
        }
        const QChar foldedA = a.toCaseFolded();
        const QChar foldedB = b.toCaseFolded();
        if (foldedA != foldedB)
            return foldedA < foldedB ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < left.size())
        return 1;
    if (j < right.size())
        return -1;
    return 0;
}

QList<TaskProtocolMTG *> Project::tasksSortedByWBS(const QList<TaskProtocolMTG *> &tasks) const
{
    QList<TaskProtocolMTG *> result = tasks;
    std::stable_sort(result.begin(), result.end(), [](const TaskProtocolMTG *l, const TaskProtocolMTG *r) {
        return compareWBS(l->WBSString(), r->WBSString()) < 0;
    });
    return result;
}

QList<TaskProtocolMTG *> Project::tasksSortedByWBS(const QList<qint64> &taskIDs) const
{
    return tasksSortedByWBS(taskObjectsWithTaskIDs(taskIDs));
}

QList<qint64> Project::taskIDsSortedByWBS(const QList<qint64> &taskIDs) const
{
    return taskIDsWithTaskObjects(tasksSortedByWBS(taskIDs));
}

namespace {
// An item without the date never comes before another.
template <typename Key>
QList<qint64> sortedByDate(QList<TaskProtocolMTG *> tasks, Key key)
{
    std::stable_sort(tasks.begin(), tasks.end(), [&key](const TaskProtocolMTG *l, const TaskProtocolMTG *r) {
        const OptionalDate a = key(l);
        const OptionalDate b = key(r);
        return a && (!b || *a < *b);
    });
    return Project::taskIDsWithTaskObjects(tasks);
}
} // namespace

QList<qint64> Project::taskIDsSortedByEndDate(const QList<qint64> &taskIDs) const
{
    return sortedByDate(taskObjectsWithTaskIDs(taskIDs), [](const TaskProtocolMTG *t) { return t->endDate(); });
}

QList<qint64> Project::taskIDsSortedByLateStartDate(const QList<qint64> &taskIDs) const
{
    return sortedByDate(taskObjectsWithTaskIDs(taskIDs), [](const TaskProtocolMTG *t) { return t->lateStartDate(); });
}

QList<qint64> Project::taskIDsSortedByEarlyFinishDate(const QList<qint64> &taskIDs) const
{
    return sortedByDate(taskObjectsWithTaskIDs(taskIDs),
                        [](const TaskProtocolMTG *t) { return t->earlyFinishDate(); });
}

// --- propagation ---------------------------------------------------------------------------------

void Project::noteRelationAdded(const Relation *relation)
{
    if (!m_rankValid)
        return;
    const TaskProtocolMTG *from = taskFromID(relation->from());
    const TaskProtocolMTG *to = taskFromID(relation->to());
    if (from && to && from->scheduleRank() >= to->scheduleRank())
        m_rankValid = false;
}

// Ranks every item in a topological order of the relations (outline position breaks ties); items on a
// loop follow the rest in outline order. Kept until a relation runs against it.
void Project::ensureScheduleOrder()
{
    if (m_rankValid)
        return;
    std::unordered_map<qint64, int> inDegree;
    std::unordered_map<qint64, std::vector<qint64>> successors;
    inDegree.reserve(m_allTasks.size());
    for (const auto &[id, task] : m_allTasks)
        inDegree[id] = 0;
    for (const auto &[id, relation] : m_allRelations) {
        if (relation->from() == relation->to() || !inDegree.count(relation->from()) || !inDegree.count(relation->to()))
            continue;
        successors[relation->from()].push_back(relation->to());
        ++inDegree[relation->to()];
    }
    using Entry = std::pair<qint64, qint64>; // position, identifier
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> ready;
    for (const auto &[id, degree] : inDegree) {
        if (degree == 0)
            ready.emplace(m_allTasks.at(id)->curentPosition(), id);
    }
    qint64 rank = 0;
    while (!ready.empty()) {
        const qint64 id = ready.top().second;
        ready.pop();
        m_allTasks.at(id)->setScheduleRank(++rank);
        inDegree[id] = -1;
        for (qint64 next : successors[id]) {
            if (--inDegree[next] == 0)
                ready.emplace(m_allTasks.at(next)->curentPosition(), next);
        }
    }
    QList<TaskProtocolMTG *> rest;
    for (const auto &[id, degree] : inDegree) {
        if (degree > 0)
            rest.append(m_allTasks.at(id).get());
    }
    for (TaskProtocolMTG *task : tasksSortedByPosition(rest))
        task->setScheduleRank(++rank);
    m_maxRank = rank;
    m_rankValid = true;
}

// A pass hands the change on to the dependants of each item that changed: successors planning forward,
// predecessors planning backward. They wait in a queue ordered by rank, so an item is re-dated only
// once everything it depends on has settled; each is re-dated once and passes the change on once.
void Project::passChangeOn(TaskProtocolMTG *task, bool reset)
{
    const bool outermost = !m_passRunning;
    const qint64 taskID = task->uniqueID();
    if (outermost) {
        m_visited.clear();
        m_repassBudget = 4 * qint64(m_allTasks.size()) + 16;
    }
    if (m_bulkRedate)
        return;
    if (!m_visited.insert(taskID).second) {
        // Already passed on in this pass, and changed again since (asked anew, a group re-spanned by
        // a child settled later, or an item re-dated through such a group): the new dates go on once
        // more, within a budget linear in the size of the plan, so that no pass runs away.
        if (m_repassBudget <= 0)
            return;
        --m_repassBudget;
    }
    (void)reset;
    ensureScheduleOrder();

    if (outermost) {
        m_queue.clear();
        m_queued.clear();
    }
    auto *queue = &m_queue;
    auto *queued = &m_queued;
    const bool forward = m_direction == kDirectionForward;
    // Forward: lowest rank first; backward: highest rank first.
    auto later = [forward](const std::pair<qint64, qint64> &a, const std::pair<qint64, qint64> &b) {
        return forward ? a.first > b.first : a.first < b.first;
    };
    for (qint64 relationID : task->relations()) {
        const Relation *relation = relationFromID(relationID);
        if (!relation)
            continue;
        qint64 dependant = -1;
        if (forward && relation->from() == taskID)
            dependant = relation->to();
        else if (!forward && relation->to() == taskID)
            dependant = relation->from();
        const TaskProtocolMTG *next = dependant >= 0 ? taskFromID(dependant) : nullptr;
        if (!next || !queued->insert(dependant).second)
            continue;
        queue->emplace_back(next->scheduleRank(), dependant);
        std::push_heap(queue->begin(), queue->end(), later);
    }
    if (!outermost)
        return;

    std::vector<qint64> visitOrder{taskID};
    m_passRunning = true;
    {
        DeferProjectReload defer(this);
        while (!queue->empty()) {
            std::pop_heap(queue->begin(), queue->end(), later);
            const qint64 id = queue->back().second;
            queue->pop_back();
            queued->erase(id);
            if (TaskProtocolMTG *next = taskFromID(id)) {
                const bool passedBefore = m_visited.count(id) > 0;
                next->enumerateStartDate();
                if (!passedBefore && m_visited.count(id))
                    visitOrder.push_back(id);
            }
        }
        m_passRunning = false;
    }
    // Arrows of every item that passed the change on, the last reached first.
    for (auto it = visitOrder.rbegin(); it != visitOrder.rend(); ++it) {
        if (const TaskProtocolMTG *visited = taskFromID(*it)) {
            for (qint64 relationID : visited->relations()) {
                if (m_allRelations.count(relationID))
                    post(QStringLiteral("ChangeRelation"), relationID);
            }
        }
    }
}

QList<TaskProtocolMTG *> Project::scheduleOrderForWholeProject()
{
    const QList<TaskProtocolMTG *> byWBS = tasksSortedByWBS(projectTasks());
    std::unordered_map<qint64, qint64> wbsIndex;
    wbsIndex.reserve(size_t(byWBS.size()));
    for (qint64 i = 0; i < byWBS.size(); ++i)
        wbsIndex[byWBS[i]->uniqueID()] = i;
    const bool forward = m_direction == kDirectionForward;
    std::unordered_map<qint64, std::vector<qint64>> dependants;
    std::unordered_map<qint64, int> inDegree;
    for (const auto &[id, relation] : m_allRelations) {
        const qint64 first = forward ? relation->from() : relation->to();
        const qint64 second = forward ? relation->to() : relation->from();
        if (first == second || !wbsIndex.count(first) || !wbsIndex.count(second))
            continue;
        dependants[first].push_back(second);
        ++inDegree[second];
    }
    std::priority_queue<qint64, std::vector<qint64>, std::greater<qint64>> ready; // WBS indexes
    for (qint64 i = 0; i < byWBS.size(); ++i) {
        if (inDegree[byWBS[i]->uniqueID()] == 0)
            ready.push(i);
    }
    std::vector<bool> done(size_t(byWBS.size()), false);
    QList<TaskProtocolMTG *> order;
    order.reserve(byWBS.size());
    qint64 scan = 0;
    while (order.size() < byWBS.size()) {
        qint64 index = -1;
        while (!ready.empty() && index < 0) {
            const qint64 candidate = ready.top();
            ready.pop();
            if (!done[size_t(candidate)])
                index = candidate;
        }
        if (index < 0) {
            // Only items on loops are left: take the first of them in WBS order.
            while (done[size_t(scan)])
                ++scan;
            index = scan;
        }
        done[size_t(index)] = true;
        TaskProtocolMTG *task = byWBS[index];
        order.append(task);
        for (qint64 next : dependants[task->uniqueID()]) {
            if (--inDegree[next] == 0 && !done[size_t(wbsIndex[next])])
                ready.push(wbsIndex[next]);
        }
    }
    return order;
}

// Every item is re-dated once, after all it depends on; outline (WBS) order decides among items the
// relations leave free, so the Part's order holds wherever it keeps the relations.
void Project::reDateAllTasks()
{
    const QList<TaskProtocolMTG *> order = scheduleOrderForWholeProject();
    QList<qint64> ids = taskIDsWithTaskObjects(order);
    m_bulkRedate = true;
    {
        DeferProjectReload defer(this);
        for (qint64 id : ids) {
            TaskProtocolMTG *task = taskFromID(id);
            if (!task)
                continue;
            if (task->isGroup()) {
                if (auto *group = dynamic_cast<FatherProtocol *>(task))
                    group->reloadDates();
            } else {
                task->enumerateStartDate();
            }
        }
    }
    m_bulkRedate = false;
    m_visited.clear();
}
