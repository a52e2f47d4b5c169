/*
 * Runs bulk edits on the selected tasks of one document and keeps a node tree in step with the
 * visible outline. A bulk edit checks the project and selection, opens an UndoStep, changes the
 * model, and commits with a flag telling whether anything really changed; notifications go out
 * around the commit. The tree is rebuilt whole by refreshTreeTasks or patched by addTaskToTree and
 * removeBranch. Its state is spread over the root list, the identifier dictionary, the first-level
 * task list and the owning node map, so a change to one has to be carried to the others.
 */
#include "editing/ProjectOrganizer.h"

#include "editing/UndoRedoManager.h"
#include "model/Project.h"
#include "model/ResourceProtocolGSME.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "model/Relation.h"
#include "model/Group.h"
#include "model/TaskProtocol.h"

#include <QSet>

namespace {
// Lifts the project's two block flags however the edit ends.
class BlockFlags
{
public:
    // With operation false the operation flag is left alone at both ends. The destructor sets the
    // flags to false instead of putting earlier values back, so an instance nested in another
    // would lift the outer block early.
    BlockFlags(Project *project, bool operation) : m_project(project), m_operation(operation)
    {
        m_project->setBlockCalculatingCriticalPath(true);
        if (m_operation)
            m_project->setBlockOperation(true);
    }
    ~BlockFlags()
    {
        m_project->setBlockCalculatingCriticalPath(false);
        if (m_operation)
            m_project->setBlockOperation(false);
    }
    BlockFlags(const BlockFlags &) = delete;
    BlockFlags &operator=(const BlockFlags &) = delete;

private:
    Project *m_project;
    bool m_operation;
};

// The assignments of the selected items and of everything their groups hold at any depth: an
// assignment edit on a group passes on to all of them, so whether it changed anything is seen here.
QHash<qint64, QHash<qint64, double>> assignmentsReached(const Project *project, const QList<qint64> &selection)
{
    // Doubles as the visited set. With group 5 holding 6 and 7 and a selection of 5 and 6, task 6
    // is recorded first, then 5 queues 6 and 7, the second 6 is skipped and 7 is recorded. The
    // order of the walk doesn't matter, since callers only compare whole results or gather their
    // keys.
    QHash<qint64, QHash<qint64, double>> reached;
    QList<qint64> pending = selection;
    while (!pending.isEmpty()) {
        const qint64 id = pending.takeLast();
        const TaskProtocolMTG *task = project->taskFromID(id);
        if (!task || reached.contains(id))
            continue;
        reached.insert(id, task->resources());
        if (const auto *group = dynamic_cast<const Group *>(task)) {
            for (qint64 child : group->allChildren())
                pending.append(child);
        }
    }
    return reached;
}
} // namespace

ProjectOrganizer::~ProjectOrganizer() = default;

Project *ProjectOrganizer::project() const
{
    return m_document ? m_document->project() : nullptr;
}

void ProjectOrganizer::post(const QString &name) const
{
    NotificationCenter::defaultCenter().postNotification(name, QVariant(), m_document);
}

// --- selection ------------------------------------------------------------------------------------

TaskProtocolMTG *ProjectOrganizer::firstSelectTask() const
{
    const Project *p = project();
    if (!p || m_selectedTaskID.isEmpty())
        return nullptr;
    return p->taskFromID(m_selectedTaskID.first());
}

TaskProtocolMTG *ProjectOrganizer::lastSelectTask() const
{
    const Project *p = project();
    if (!p || m_selectedTaskID.isEmpty())
        return nullptr;
    return p->taskFromID(m_selectedTaskID.last());
}

qint64 ProjectOrganizer::lastSelectTaskID() const
{
    const TaskProtocolMTG *task = lastSelectTask();
    // Zero stands for an empty selection, a missing project and an identifier that no longer names
    // a task alike.
    return task ? task->uniqueID() : 0;
}

// Rewrites the stored selection itself, so after this call first and last mean first and last by
// position, not by the order of choosing. Repeats are dropped before sorting: 7, 3, 7 becomes 7, 3
// and is then ordered. Linking needs that, because a repeated task would end up beside itself and
// be paired with itself.
void ProjectOrganizer::normaliseSelection(bool deduplicate)
{
    const Project *p = project();
    if (!p)
        return;
    QList<qint64> ids = m_selectedTaskID;
    if (deduplicate) {
        QSet<qint64> seen;
        QList<qint64> unique;
        for (qint64 id : ids) {
            if (!seen.contains(id)) {
                seen.insert(id);
                unique.append(id);
            }
        }
        ids = unique;
    }
    m_selectedTaskID = p->taskIDsSortedByPosition(ids);
}

// --- tree -----------------------------------------------------------------------------------------

QList<TaskProtocolMTG *> ProjectOrganizer::firstLevelTasks() const
{
    const Project *p = project();
    if (!p)
        return {};
    QList<TaskProtocolMTG *> visible;
    visible.reserve(p->tasks().size());
    for (TaskProtocolMTG *task : p->tasks())
        visible.append(task);
    const QList<TaskProtocolMTG *> ordered = p->tasksSortedByPosition(visible);
    // Identifiers of the shown tasks only. A task counts as first level when its father is not
    // among them, not merely when it has none: with 10, 11 (father 10) and 12 (father 9, not
    // shown), 10's own father not being shown either, the result is 10 and 12.
    QSet<qint64> ids;
    ids.reserve(ordered.size());
    for (const TaskProtocolMTG *task : ordered)
        ids.insert(task->uniqueID());
    QList<TaskProtocolMTG *> result;
    for (TaskProtocolMTG *task : ordered) {
        if (!ids.contains(task->father()))
            result.append(task);
    }
    return result;
}

// Makes a node, hands it to m_nodes and enters it in the dictionary, but puts it in no child or
// root list: the caller has to do that. The parent must already have its level, as the new level
// is counted from it.
BranchTreeProject *ProjectOrganizer::makeNode(TaskProtocolMTG *task, BranchTreeProject *parent)
{
    auto owned = std::make_unique<BranchTreeProject>();
    // Taken before the move, which leaves the unique_ptr empty.
    BranchTreeProject *node = owned.get();
    m_nodes.emplace(node, std::move(owned));
    if (parent) {
        node->setLevel(parent->level() + 1);
        node->setParent(parent);
    } else {
        node->setLevel(0);
    }
    node->setTask(task);
    if (task->isGroup())
        node->setGroup(true);
    // Replaces an earlier node's entry for the same task; removeBranch allows for this when the
    // older node goes.
    m_objectsTreeDictionary.insert(task->uniqueID(), node);
    return node;
}

void ProjectOrganizer::tree(const QList<TaskProtocolMTG *> &tasks, BranchTreeProject *parent)
{
    // A parent without child lists cannot take children.
    if (parent && (!parent->children() || !parent->childrenObjects()))
        return;
    for (TaskProtocolMTG *task : tasks) {
        if (!task)
            continue;
        BranchTreeProject *node = makeNode(task, parent);
        if (node->group()) {
            if (const Project *p = project()) {
                // The children come as an unordered set, so they are sorted by position before the
                // recursion; the nodes are appended in the order given.
                const QSet<qint64> children = task->children();
                tree(p->tasksSortedByPosition(QList<qint64>(children.cbegin(), children.cend())), node);
            }
        }
        if (parent) {
            parent->children()->append(node);
            parent->childrenObjects()->append(task);
        } else {
            m_objectsTree.append(node);
        }
    }
}

void ProjectOrganizer::clearTree()
{
    // The lists of plain pointers are emptied before m_nodes frees what they point to. Node
    // pointers kept elsewhere are dead after this, while m_firstLevelObjects is left as it is.
    m_objectsTree.clear();
    m_objectsTreeDictionary.clear();
    m_nodes.clear();
}

void ProjectOrganizer::refreshTreeTasks()
{
    m_firstLevelObjects = firstLevelTasks();
    clearTree();
    // A node for every shown item: made room for at once, not grown step by step.
    if (const Project *p = project()) {
        m_nodes.reserve(size_t(p->tasks().size()));
        m_objectsTreeDictionary.reserve(p->tasks().size());
    }
    // Appends to the root list, so it relies on the clearing above; without it the old roots would
    // stay in front of the new ones.
    tree(m_firstLevelObjects, nullptr);
}

void ProjectOrganizer::rebuildTreeThroughRows()
{
    if (RowOrganizerInterface *rows = m_document ? m_document->rowOrganizer() : nullptr)
        rows->refreshTreeTasks();
    else
        refreshTreeTasks();
}

// Adds one node and doesn't descend into the task's children. When afterTaskID is not found, a
// top-level task goes to the end, but a task inside a parent goes to the front.
void ProjectOrganizer::addTaskToTree(TaskProtocolMTG *task, qint64 afterTaskID, BranchTreeProject *parent)
{
    if (!task || (parent && (!parent->children() || !parent->childrenObjects())))
        return;
    BranchTreeProject *node = makeNode(task, parent);
    if (!parent) {
        qsizetype at = m_objectsTree.size();
        for (qsizetype i = 0; i < m_objectsTree.size(); ++i) {
            if (m_objectsTree[i]->taskID() == afterTaskID) {
                at = i + 1;
                break;
            }
        }
        m_objectsTree.insert(at, node);
        // The first level holds the same tasks in the same order as the top of the tree.
        qsizetype objectAt = m_firstLevelObjects.size();
        // The place is found through the following root's task instead of reusing the index, as
        // the first-level list can also be set from outside. Adding X after A in A, B, C gives at
        // = 1; the next root is B, found at 1, so X goes in before it. With no following root, or
        // one not found, X goes last.
        if (at + 1 < m_objectsTree.size()) {
            const qsizetype next = m_firstLevelObjects.indexOf(m_objectsTree[at + 1]->task());
            if (next >= 0)
                objectAt = next;
        }
        m_firstLevelObjects.insert(objectAt, task);
        return;
    }
    QList<BranchTreeProject *> &children = *parent->children();
    QList<TaskProtocolMTG *> &objects = *parent->childrenObjects();
    for (qsizetype i = 0; i < children.size(); ++i) {
        if (children[i]->taskID() == afterTaskID) {
            children.insert(i + 1, node);
            // Capped because the task list may be shorter than the node list, and inserting past
            // its end is not allowed.
            objects.insert(std::min(i + 1, objects.size()), task);
            return;
        }
    }
    children.insert(0, node);
    objects.insert(0, task);
}

void ProjectOrganizer::removeBranch(BranchTreeProject *node)
{
    if (!node || !node->task() || !m_nodes.count(node))
        return;
    // Compared by identity, never read: the task may be freed already.
    const qint64 id = node->taskID();
    const TaskProtocolMTG *task = node->task();
    // Another node may have been made for the same task since, for instance when it was added at
    // its new place before the old branch went; that node's entry must survive.
    if (m_objectsTreeDictionary.value(id) == node)
        m_objectsTreeDictionary.remove(id);
    if (node->children()) {
        // A copy, because each recursive call takes its node out of the parent's live list, which
        // would upset a loop over that list.
        const QList<BranchTreeProject *> children = *node->children();
        for (BranchTreeProject *child : children)
            removeBranch(child);
    }
    if (BranchTreeProject *parent = node->parent()) {
        if (parent->children())
            parent->children()->removeOne(node);
        if (parent->childrenObjects())
            parent->childrenObjects()->removeOne(task);
    } else {
        m_objectsTree.removeOne(node);
        // The first level follows the tree, so that nothing reads a deleted top-level task from it.
        m_firstLevelObjects.removeOne(task);
    }
    // Comes last: this frees the node, whose parent and child lists were needed until here.
    m_nodes.erase(node);
}

// --- bulk edits -----------------------------------------------------------------------------------

bool ProjectOrganizer::connectSelectedTasksWithConnectType(quint64 connectType)
{
    Project *p = project();
    if (!p || m_selectedTaskID.size() < 2)
        return false;
    normaliseSelection(true);
    // Two entries were asked for above, but repeats may have gone since: 4, 4 passes that check
    // and leaves a single task here.
    const QList<qint64> s = m_selectedTaskID;
    p->setLastTaskEditedID(s.isEmpty() ? 0 : s.last());
    m_connectRefusal.clear();
    UndoStep step(m_document);
    // Both the count and the identifier counter are kept, since one relation removed and another
    // made would leave the count equal while the counter moves on.
    const qint64 relationsBefore = qint64(p->allRelations().size());
    const qint64 counterBefore = p->relationCurID();
    qsizetype refused = 0;
    {
        BlockFlags flags(p, true);
        if (s.size() < 2)
            p->setBlockOperation(false);
        for (qsizetype i = 0; i + 1 < s.size(); ++i) {
            // The last pair is linked with the operation flag already down. For tasks 1, 2, 3 the
            // pair 1-2 runs blocked at i = 0 and 2-3 runs unblocked at i = 1. A selection of one
            // never enters the loop, hence the separate lift before it.
            if (i == s.size() - 2)
                p->setBlockOperation(false);
            if (!connectPair(s[i], s[i + 1], connectType))
                ++refused;
        }
        post(QStringLiteral("ChangeRelationsCount"));
        post(QStringLiteral("PConnectTasks"));
    }
    // Runs after the inner scope, so the critical-path block is lifted before the commit and the
    // calculation that follows.
    step.commit(qint64(p->allRelations().size()) != relationsBefore || p->relationCurID() != counterBefore);
    p->calculatingCriticalPath(true);
    // Three tasks make two pairs: one refusal still answers true, two answer false. With no pair
    // to try, nothing was refused and the answer is true.
    return refused == 0 || refused < s.size() - 1;
}

bool ProjectOrganizer::connectFrom(qint64 fromID, qint64 toID, quint64 connectType)
{
    Project *p = project();
    // The ends come from the arguments, yet at least two selected entries are still required, and
    // the selection is normalised as in the other connect method.
    if (!p || m_selectedTaskID.size() < 2)
        return false;
    normaliseSelection(true);
    p->setLastTaskEditedID(m_selectedTaskID.isEmpty() ? 0 : m_selectedTaskID.last());
    m_connectRefusal.clear();
    UndoStep step(m_document);
    const qint64 relationsBefore = qint64(p->allRelations().size());
    const qint64 counterBefore = p->relationCurID();
    bool made = false;
    {
        BlockFlags flags(p, false);
        made = connectPair(fromID, toID, connectType);
        post(QStringLiteral("ChangeRelationsCount"));
        post(QStringLiteral("PConnectTasks"));
    }
    step.commit(qint64(p->allRelations().size()) != relationsBefore || p->relationCurID() != counterBefore);
    p->calculatingCriticalPath(true);
    return made;
}

// Gathers refusal reasons one per line across calls, so callers clear m_connectRefusal before
// their first pair.
bool ProjectOrganizer::connectPair(qint64 fromID, qint64 toID, quint64 connectType)
{
    if (Relation::createDefaultFrom(fromID, toID, connectType, m_document))
        return true;
    QString reason = Relation::refusalReasonFrom(fromID, toID, connectType, m_document);
    if (reason.isEmpty())
        reason = TQLocalized::string(QStringLiteral("The tasks could not be linked."));
    // A plain substring test: a reason repeated by several pairs is kept once, and so is one that
    // already occurs within a longer text.
    if (!m_connectRefusal.contains(reason))
        m_connectRefusal += (m_connectRefusal.isEmpty() ? QString() : QStringLiteral("\n")) + reason;
    return false;
}

bool ProjectOrganizer::disconnectTasks()
{
    Project *p = project();
    if (!p || m_selectedTaskID.size() < 2)
        return false;
    // Taken in the order it was chosen, without normalising, so the last edited task is the last
    // one picked.
    const QList<qint64> selection = m_selectedTaskID;
    const QSet<qint64> selected(selection.cbegin(), selection.cend());
    p->setLastTaskEditedID(selection.last());
    UndoStep step(m_document);
    bool removed = false;
    {
        BlockFlags flags(p, true);
        const TaskProtocolMTG *lastTask = p->taskFromID(selection.last());
        for (qint64 id : selection) {
            const TaskProtocolMTG *task = p->taskFromID(id);
            if (!task)
                continue;
            if (task == lastTask)
                p->setBlockOperation(false);
            QList<qint64> going;
            // Looking at outgoing relations is enough: a relation inside the selection starts at
            // one of its tasks. With 1, 2, 3 selected, 1 to 3 goes when 1 is visited, while 3 to 8
            // stays.
            for (const Relation *relation : task->fromMeRelationsObjectsArray()) {
                if (selected.contains(relation->to()))
                    going.append(relation->uniqueID());
            }
            for (qint64 relationID : going) {
                // The identifiers were gathered before any removal, so each is looked up again in
                // case it has gone meanwhile.
                if (p->relationFromID(relationID)) {
                    p->removeRelation(relationID);
                    removed = true;
                }
            }
        }
        post(QStringLiteral("ChangeRelationsCount"));
        post(QStringLiteral("PConnectTasks"));
    }
    step.commit(removed);
    p->calculatingCriticalPath(true);
    return true;
}

bool ProjectOrganizer::selectAssignments(qint64 resourceID)
{
    return changeAssignments(resourceID, true);
}

bool ProjectOrganizer::deleteAssignments(qint64 resourceID)
{
    return changeAssignments(resourceID, false);
}

// Answers true on each path, also when there is no project, no selection or no change, so the
// result does not tell whether anything was assigned.
bool ProjectOrganizer::changeAssignments(qint64 resourceID, bool assign)
{
    Project *p = project();
    if (!p)
        return true;
    normaliseSelection(false);
    if (m_selectedTaskID.isEmpty())
        return true;
    p->setLastTaskEditedID(m_selectedTaskID.last());
    UndoStep step(m_document);
    const auto before = assignmentsReached(p, m_selectedTaskID);
    {
        // Scoped so that the batch ends before the results are compared and the step is committed.
        ResourceReloadBatch batch;
        for (qint64 id : m_selectedTaskID) {
            TaskProtocolMTG *task = p->taskFromID(id);
            if (task && assign)
                task->addResourceWithID(resourceID);
            else if (task)
                task->removeResourceWithID(resourceID);
        }
    }
    // Judged by comparing resources and their amounts before and after, over the groups' contents
    // too, so an edit that leaves them equal commits as no change. The notification below is
    // posted either way.
    step.commit(assignmentsReached(p, m_selectedTaskID) != before);
    post(QStringLiteral("PAssignmentsChange"));
    return true;
}

bool ProjectOrganizer::clearAssignments()
{
    Project *p = project();
    if (!p)
        return false;
    normaliseSelection(false);
    if (m_selectedTaskID.isEmpty())
        return false; // nothing to clear: no undo step
    p->setLastTaskEditedID(m_selectedTaskID.last());
    UndoStep step(m_document);
    const auto before = assignmentsReached(p, m_selectedTaskID);
    // What any reached task holds: a group's own list shows only its direct tasks.
    QSet<qint64> assigned;
    // The union over all reached tasks: if one holds resources 1 and 2 and another holds 2 and 3,
    // then 1, 2 and 3 are each taken off every selected task, whether or not it holds them itself.
    for (const QHash<qint64, double> &resources : before)
        for (auto it = resources.cbegin(); it != resources.cend(); ++it)
            assigned.insert(it.key());
    {
        ResourceReloadBatch batch;
        for (qint64 id : m_selectedTaskID) {
            TaskProtocolMTG *task = p->taskFromID(id);
            if (!task)
                continue;
            for (qint64 resourceID : assigned)
                task->removeResourceWithID(resourceID);
        }
    }
    const bool changed = assignmentsReached(p, m_selectedTaskID) != before;
    step.commit(changed);
    // Unlike changeAssignments, an edit without effect posts nothing and answers false.
    if (!changed)
        return false;
    post(QStringLiteral("PAssignmentsChange"));
    return true;
}

// --- undo and redo --------------------------------------------------------------------------------

bool ProjectOrganizer::undo()
{
    if (!m_document)
        return true;
    if (UndoRedoManager *manager = m_document->undoManager())
        manager->undo();
    // Fetched only after the undo, because restoring a snapshot can put a different Project object
    // into the document; a pointer taken earlier could be dead. The pass runs even when there is
    // no undo manager.
    if (Project *p = project())
        p->calculatingCriticalPath(true);
    return true;
}

bool ProjectOrganizer::redo()
{
    if (!m_document)
        return true;
    if (UndoRedoManager *manager = m_document->undoManager())
        manager->redo();
    // As in undo, the project must be looked up after the step, not before it.
    if (Project *p = project())
        p->calculatingCriticalPath(true);
    return true;
}
