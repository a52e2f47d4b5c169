// The project's outline edits: moves of tasks with their branches, inserting into a group, grouping,
// and copies with the relations among the copied tasks.

#include "model/Project.h"

#include "document/VLDocument.h"
#include "platform/Log.h"
#include "scheduling/Group.h"
#include "scheduling/MileStone.h"
#include "scheduling/Relation.h"
#include "scheduling/Task.h"

#include <algorithm>

namespace {
QList<qint64> toList(const QSet<qint64> &ids)
{
    return QList<qint64>(ids.cbegin(), ids.cend());
}

// An outline edit re-parents many items at once: drawing waits, each group re-dates once at the end,
// the project's span once, and the critical path runs once afterwards.
class OutlineEdit
{
public:
    explicit OutlineEdit(Project *project)
        : m_project(project), m_wasBlocked(project->blockCalculatingCriticalPath()), m_deferProject(project)
    {
        m_project->lockDrawing();
        m_project->setBlockCalculatingCriticalPath(true);
        m_batch.emplace(project);
    }
    ~OutlineEdit()
    {
        m_batch.reset();
        m_project->setBlockCalculatingCriticalPath(m_wasBlocked);
        m_project->unlockDrawing();
    }

private:
    Project *m_project;
    bool m_wasBlocked;
    DeferProjectReload m_deferProject;
    std::optional<GroupReloadBatch> m_batch;
};
} // namespace

void Project::endGroupReloadBatch()
{
    if (m_groupReloadBatchDepth == 0) {
        logNeverHere("Project::endGroupReloadBatch");
        return;
    }
    if (--m_groupReloadBatchDepth > 0)
        return;
    // The order the batch kept is rebuilt before the groups re-date.
    if (m_rankRefreshAfterBatch) {
        m_rankRefreshAfterBatch = false;
        m_rankValid = false;
    }
    const std::unordered_set<qint64> pending = std::move(m_pendingGroupReloads);
    m_pendingGroupReloads.clear();
    // Deepest first, so that each group spans children that have settled.
    std::vector<std::pair<qsizetype, qint64>> order;
    order.reserve(pending.size());
    for (qint64 id : pending) {
        if (const TaskProtocolMTG *task = taskFromID(id); task && task->isGroup())
            order.emplace_back(task->lavelSortedFathers().size(), id);
    }
    std::sort(order.begin(), order.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    for (const auto &[depth, id] : order) {
        auto *group = dynamic_cast<Group *>(taskFromID(id));
        if (!group)
            continue;
        group->reloadDates();
        group->recalculateResourcesCost();
    }
}

// --- building blocks -----------------------------------------------------------------------------

QSet<qint64> Project::checkTask(qint64 targetID, const QSet<qint64> &taskIDs) const
{
    QSet<qint64> result;
    for (qint64 id : taskIDs) {
        const TaskProtocolMTG *task = taskFromID(id);
        if (task && task->isGroup() && task->isAncestorFor(targetID))
            continue;
        result.insert(id);
    }
    return result;
}

QSet<qint64> Project::getFullListForCopyFrom(const QSet<qint64> &taskIDs) const
{
    QSet<qint64> result = taskIDs;
    for (qint64 id : taskIDs) {
        const TaskProtocolMTG *task = taskFromID(id);
        if (task && task->isGroup())
            result.unite(task->attachedChildrens());
    }
    return result;
}

qint64 Project::getTaskPositionAfterWitchIDMoveTo(qint64 targetID, bool moveAfter) const
{
    const TaskProtocolMTG *target = taskFromID(targetID);
    if (!target)
        return qint64(m_allTasks.size()) - 1;
    if (!moveAfter)
        return target->curentPosition() - 1;
    qint64 position = target->curentPosition();
    if (target->isGroup())
        position += qint64(target->attachedChildrens().size());
    return position;
}

qint64 Project::getFatherIDForTasksMoveAfter(bool moveAfter, qint64 targetID) const
{
    const TaskProtocolMTG *target = taskFromID(targetID);
    if (!target)
        return -1;
    if (moveAfter && target->isGroup())
        return target->uniqueID();
    return target->father();
}

// The moved tasks end as one block in their old order: it begins where the first of them would land
// if each in turn were taken out and put back right after `position`. Computed over the whole outline
// at once, so a move costs one sort, not one shift of the outline per moved task.
void Project::moveTasks(const QList<TaskProtocolMTG *> &tasks, qint64 position, qint64 father)
{
    QList<TaskProtocolMTG *> moving;
    QSet<qint64> movingIDs;
    for (TaskProtocolMTG *task : tasksSortedByPosition(tasks)) {
        if (task && taskFromID(task->uniqueID()) == task && !movingIDs.contains(task->uniqueID())) {
            movingIDs.insert(task->uniqueID());
            moving.append(task);
        }
    }
    if (moving.isEmpty())
        return;

    const QList<TaskProtocolMTG *> outline = tasksSortedByPosition(projectTasks());
    qint64 atOrBefore = 0;
    for (const TaskProtocolMTG *task : moving) {
        if (task->curentPosition() <= position)
            ++atOrBefore;
    }
    const qint64 total = qint64(outline.size());
    const qint64 blockStart = std::clamp(position - atOrBefore + 1, qint64(0), total - qint64(moving.size()));
    QList<TaskProtocolMTG *> order;
    order.reserve(outline.size());
    for (TaskProtocolMTG *task : outline) {
        if (qint64(order.size()) == blockStart)
            order.append(moving);
        if (!movingIDs.contains(task->uniqueID()))
            order.append(task);
    }
    if (qint64(order.size()) < total)
        order.append(moving);
    for (qint64 i = 0; i < qint64(order.size()); ++i) {
        if (order[i]->curentPosition() != i)
            order[i]->curentPosition(i);
    }

    {
        OutlineEdit edit(this);
        for (TaskProtocolMTG *task : moving) {
            if (movingIDs.contains(task->father()))
                continue; // moves with its parent and keeps it
            QList<qint64> looping;
            for (const Relation *relation : task->relationsObjectsArray()) {
                if (relation->checkForLoopAddNewRelationFrom(task->uniqueID(), father))
                    looping.append(relation->uniqueID());
            }
            for (qint64 id : looping)
                removeRelation(id);
            task->father(father);
        }
    }
    calculatingCriticalPath(true);
}

// --- operations ----------------------------------------------------------------------------------

void Project::moveTasks(const QSet<qint64> &taskIDs, qint64 targetID, bool after)
{
    const QSet<qint64> allowed = checkTask(targetID, taskIDs);
    const QList<TaskProtocolMTG *> sources = tasksSortedByPosition(toList(getFullListForCopyFrom(allowed)));
    const qint64 position = getTaskPositionAfterWitchIDMoveTo(targetID, after);
    const qint64 father = getFatherIDForTasksMoveAfter(after, targetID);
    moveTasks(sources, position, father);
    formWBSStrings();
    reloadTasks();
    post(QStringLiteral("ReloadAllRowsInGantView"));
}

void Project::insertTasks(QSet<qint64> &taskIDs, qint64 targetID)
{
    taskIDs.remove(targetID);
    const QSet<qint64> allowed = checkTask(targetID, taskIDs);
    const QSet<qint64> full = getFullListForCopyFrom(allowed);
    const QList<TaskProtocolMTG *> sources = tasksSortedByPosition(toList(full));
    // Nothing may go in (the target lies inside every branch given): nothing changes, the target
    // keeps its kind.
    if (sources.isEmpty() || !taskFromID(targetID))
        return;
    for (qint64 id : full)
        removeRelationBetweenTask(id, targetID);
    if (!taskFromID(targetID)->isGroup())
        transformTask(targetID, kGroupKind);
    const TaskProtocolMTG *target = taskFromID(targetID);
    if (!target || !target->isGroup())
        return;
    moveTasks(sources, target->curentPosition(), targetID);
    formWBSStrings();
    reloadTasks();
}

qint64 Project::groupTasks(const QSet<qint64> &taskIDs)
{
    QList<qint64> ordered;
    for (qint64 id : taskIDsSortedByPosition(toList(taskIDs))) {
        if (taskFromID(id))
            ordered.append(id);
    }
    if (ordered.isEmpty())
        return -1;
    const qint64 first = ordered.first();
    const qint64 groupID = addNewTask(kGroupKind, first);
    TaskProtocolMTG *group = taskFromID(groupID);
    if (!group)
        return -1;
    if (const TaskProtocolMTG *firstTask = taskFromID(first); firstTask && firstTask->isGroup())
        group->father(firstTask->father());
    for (qint64 id : ordered) {
        const TaskProtocolMTG *task = taskFromID(id);
        if (!task)
            continue;
        QList<qint64> looping;
        for (const Relation *relation : task->relationsObjectsArray()) {
            if (relation->checkForLoopAddNewRelationFrom(id, groupID))
                looping.append(relation->uniqueID());
        }
        for (qint64 relationID : looping)
            removeRelation(relationID);
    }
    QSet<qint64> members = taskIDs;
    insertTasks(members, groupID);
    return groupID;
}

// --- copies --------------------------------------------------------------------------------------

QList<TaskProtocolMTG *> Project::makeTasksCopyFrom(const QList<TaskProtocolMTG *> &sources)
{
    QList<TaskProtocolMTG *> copies;
    copies.reserve(sources.size());
    for (const TaskProtocolMTG *source : sources) {
        std::unique_ptr<TaskProtocolMTG> copy;
        if (const auto *task = dynamic_cast<const Task *>(source))
            copy = Task::initFromTask(*task, m_document);
        else if (const auto *group = dynamic_cast<const Group *>(source))
            copy = Group::initFromGroup(*group, m_document);
        else if (const auto *milestone = dynamic_cast<const MileStone *>(source))
            copy = MileStone::initFromMileStone(*milestone, m_document);
        if (!copy)
            continue;
        TaskProtocolMTG *raw = copy.get();
        raw->setScheduleRank(++m_maxRank);
        m_allTasks[raw->uniqueID()] = std::move(copy);
        m_tasks.insert(raw->uniqueID(), raw);
        copies.append(raw);
    }
    return copies;
}

void Project::restoreFatherChildRelationsFor(const QList<TaskProtocolMTG *> &copies,
                                             const QList<TaskProtocolMTG *> &sources, const QList<qint64> &sourceIDs)
{
    QHash<qint64, qsizetype> indexOf;
    for (qsizetype i = 0; i < sourceIDs.size(); ++i)
        indexOf.insert(sourceIDs[i], i);
    OutlineEdit edit(this);
    for (qsizetype i = 0; i < copies.size() && i < sources.size(); ++i) {
        const qint64 sourceFather = sources[i]->father();
        if (sourceFather == -1 || !indexOf.contains(sourceFather))
            continue;
        const qsizetype j = indexOf.value(sourceFather);
        if (j < copies.size())
            copies[i]->father(copies[j]->uniqueID());
    }
}

void Project::setDatesPositionsForTasks(const QList<TaskProtocolMTG *> &copies, const QList<TaskProtocolMTG *> &sources)
{
    for (qsizetype i = 0; i < copies.size() && i < sources.size(); ++i) {
        TaskProtocolMTG *copy = copies[i];
        const TaskProtocolMTG *source = sources[i];
        if (m_direction == kDirectionForward) {
            if (source->startDate() && copy->startDate() != source->startDate())
                copy->startDate(*source->startDate());
        } else if (m_direction == kDirectionBackward) {
            if (source->endDate() && copy->endDate() != source->endDate())
                copy->endDate(*source->endDate());
        }
    }
}

void Project::restoreRelationsBetweenCopiedTasks(const QList<qint64> &newIDs, const QList<qint64> &oldIDs)
{
    QHash<qint64, qsizetype> indexOf;
    for (qsizetype i = 0; i < oldIDs.size(); ++i)
        indexOf.insert(oldIDs[i], i);
    for (qsizetype i = 0; i < oldIDs.size() && i < newIDs.size(); ++i) {
        const TaskProtocolMTG *source = taskFromID(oldIDs[i]);
        if (!source)
            continue;
        for (qint64 relationID : source->fromMeRelations()) {
            const Relation *relation = m_relations.value(relationID);
            if (!relation || !indexOf.contains(relation->to()))
                continue;
            const qsizetype j = indexOf.value(relation->to());
            if (j < newIDs.size())
                Relation::createDefaultFrom(newIDs[i], newIDs[j], relation->typeOfRelation(),
                                            relation->connectionTimeBuffer(), m_document);
        }
    }
    post(QStringLiteral("ChangeRelationsCount"));
}

QList<qint64> Project::makeCopysOf(const QList<qint64> &taskIDs, qint64 targetID)
{
    const QSet<qint64> allowed = checkTask(targetID, QSet<qint64>(taskIDs.cbegin(), taskIDs.cend()));
    const QList<TaskProtocolMTG *> candidates = tasksSortedByPosition(toList(getFullListForCopyFrom(allowed)));
    QList<TaskProtocolMTG *> sources;
    for (TaskProtocolMTG *task : candidates) {
        if (dynamic_cast<Task *>(task) || dynamic_cast<Group *>(task) || dynamic_cast<MileStone *>(task))
            sources.append(task);
    }
    const QList<TaskProtocolMTG *> copies = makeTasksCopyFrom(sources);
    const QList<qint64> oldIDs = taskIDsWithTaskObjects(sources);
    const QList<qint64> newIDs = taskIDsWithTaskObjects(copies);
    restoreFatherChildRelationsFor(copies, sources, oldIDs);
    setDatesPositionsForTasks(copies, sources);
    restoreRelationsBetweenCopiedTasks(newIDs, oldIDs);
    return newIDs;
}

QList<qint64> Project::copyTasks(const QList<qint64> &taskIDs, qint64 targetID, bool after)
{
    const QList<qint64> newIDs = makeCopysOf(taskIDs, targetID);
    moveTasks(QSet<qint64>(newIDs.cbegin(), newIDs.cend()), targetID, after);
    for (qint64 id : newIDs) {
        if (TaskProtocolMTG *copy = taskFromID(id))
            copy->refreshResources();
    }
    formWBSStrings();
    reloadTasks();
    post(QStringLiteral("ReloadAllResourceView"));
    post(QStringLiteral("ReloadAllRowsInGantView"));
    if (m_document) {
        if (RowOrganaizerInterface *rows = m_document->rowOrganizer())
            rows->refreshTreeTasks();
        if (GantaTableInterface *table = m_document->gantTableViewController())
            table->reloadData();
    }
    return newIDs;
}

QList<qint64> Project::copyAndInsertTasks(const QList<qint64> &taskIDs, qint64 targetID)
{
    const QList<qint64> newIDs = makeCopysOf(taskIDs, targetID);
    QSet<qint64> copies(newIDs.cbegin(), newIDs.cend());
    insertTasks(copies, targetID);
    formWBSStrings();
    reloadTasks();
    post(QStringLiteral("ReloadAllRowsInGantView"));
    return newIDs;
}
