// Move Up, Move Down, indent and outdent of the selected tasks, each one undo step through the
// snapshot buffer.

#include "model/Project.h"

#include "document/VLDocument.h"
#include "editing/ProjectOrganizer.h"
#include "model/DataContainer.h"
#include "model/ResourceProtocolGSME.h"
#include "model/Group.h"
#include "model/Relation.h"

#include <unordered_map>
#include <unordered_set>

namespace {
// While a move re-parents tasks, groups re-date once at the end, resources rebuild their load once
// and the critical path waits; all are released on every way out.
class MoveEdit
{
public:
    // Remembers whether the critical path was already blocked before blocking it, so that an edit
    // inside a wider block does not lift that block when it ends.
    explicit MoveEdit(Project *project)
        : m_project(project), m_wasBlocked(project->blockCalculatingCriticalPath()), m_defer(project)
    {
        m_project->setBlockCalculatingCriticalPath(true);
        m_batch.emplace(project);
    }
    ~MoveEdit()
    {
        // The group batch ends while the critical path is still blocked, so what the groups do on
        // ending does not set it off. The flag goes back afterwards, and the members then end in
        // reverse order of declaration.
        m_batch.reset();
        m_project->setBlockCalculatingCriticalPath(m_wasBlocked);
    }
    // A copy would release the batches and restore the flag a second time.
    MoveEdit(const MoveEdit &) = delete;
    MoveEdit &operator=(const MoveEdit &) = delete;

private:
    // Declared first, so it ends last: each resource rebuilds its load once, after the groups.
    ResourceReloadBatch m_resources;
    Project *m_project;
    bool m_wasBlocked;
    DeferProjectReload m_defer;
    // Optional so that the destructor can end it by hand, ahead of restoring the flag; as a plain
    // member it would end after that.
    std::optional<GroupReloadBatch> m_batch;
};

QList<qint64> toList(const QSet<qint64> &ids)
{
    return QList<qint64>(ids.cbegin(), ids.cend());
}

// The child with the highest position among the group's visible children.
bool isLastChildOfItsGroup(const Project *project, const TaskProtocolMTG *task)
{
    if (!task || task->father() < 0)
        return false;
    const TaskProtocolMTG *group = project->taskFromID(task->father());
    if (!group)
        return false;
    // Starts below every valid row, so a group whose children cannot be found leaves last at -1,
    // which matches no task.
    qint64 highest = -1;
    qint64 last = -1;
    for (qint64 id : group->children()) {
        const TaskProtocolMTG *child = project->taskFromID(id);
        if (child && child->currentPosition() > highest) {
            highest = child->currentPosition();
            last = id;
        }
    }
    return last == task->uniqueID();
}

QList<qint64> outlineIDs(const Project *project)
{
    return project->taskIDsSortedByPosition(Project::taskIDsWithTaskObjects(project->projectTasks()));
}

// Gives the tasks the positions 0, 1, 2 and so on in WBS order, writing just those that differ, so
// rows that keep their number are not touched.
void renumberByWBS(Project *project)
{
    const QList<TaskProtocolMTG *> order = project->tasksSortedByWBS(project->projectTasks());
    for (qint64 i = 0; i < qint64(order.size()); ++i) {
        if (order[i]->currentPosition() != i)
            order[i]->currentPosition(i);
    }
}
} // namespace

// Splits ids into runs of neighbouring rows and expects them sorted by position: rows 2, 3 and 5
// give one block of two and one of one. An id without a task gets position -2, which does not
// continue the row before it.
QList<QList<qint64>> Project::blocksSelectTasks(const QList<qint64> &taskIDs) const
{
    QList<QList<qint64>> blocks;
    QList<qint64> current;
    qint64 previous = 0;
    for (qint64 id : taskIDs) {
        const TaskProtocolMTG *task = taskFromID(id);
        const qint64 position = task ? task->currentPosition() : -2;
        if (!current.isEmpty() && position != previous + 1) {
            blocks.append(current);
            current.clear();
        }
        current.append(id);
        previous = position;
    }
    if (!current.isEmpty())
        blocks.append(current);
    return blocks;
}

void Project::generateBlocks(const QList<qint64> &taskIDs)
{
    // Repeats are dropped first: the same id twice has the same position twice, which
    // blocksSelectTasks would take for a break and split the block.
    QList<qint64> unique;
    QSet<qint64> seen;
    for (qint64 id : taskIDs) {
        if (!seen.contains(id)) {
            seen.insert(id);
            unique.append(id);
        }
    }
    if (document())
        document()->dataContainer()->setBlocksMoveTaskIDs(blocksSelectTasks(taskIDsSortedByPosition(unique)));
}

// Leaves out each task that has an ancestor in the list, since it moves along with that ancestor.
// The order is kept, and so are ids that name no task.
QList<qint64> Project::getUpperLevelsTasks(const QList<qint64> &taskIDs) const
{
    QSet<qint64> remaining(taskIDs.cbegin(), taskIDs.cend());
    // Occurrences to leave out, by id: dropped in one pass at the end, as removing each from the
    // list at once makes a selection of a whole outline quadratic.
    QHash<qint64, int> dropped;
    // Ends the climb if father links ever form a ring.
    std::unordered_set<qint64> walked;
    for (qint64 id : taskIDs) {
        const TaskProtocolMTG *task = taskFromID(id);
        if (!task)
            continue;
        walked.clear();
        qint64 father = task->father();
        while (father >= 0 && walked.insert(father).second) {
            // A dropped task leaves remaining, yet its descendants are still found: with A holding
            // B and B holding C, all listed, B is dropped for A, and the climb from C goes past B
            // to A.
            if (remaining.contains(father)) {
                ++dropped[id];
                remaining.remove(id);
                break;
            }
            const TaskProtocolMTG *parent = taskFromID(father);
            if (!parent)
                break;
            father = parent->father();
        }
    }
    if (dropped.isEmpty())
        return taskIDs;
    QList<qint64> result;
    result.reserve(taskIDs.size());
    for (qint64 id : taskIDs) {
        const auto found = dropped.find(id);
        if (found != dropped.end() && *found > 0)
            --*found;
        else
            result.append(id);
    }
    return result;
}

namespace {
ProjectOrganizer *organizerOf(VLDocument *document)
{
    return document ? document->editingOrganizer() : nullptr;
}

// Brings the views up to date after a move: the tree is rebuilt before the selection is read and
// sent. The last selected task is scrolled into view, or an empty value sent when nothing is
// selected.
void endOfMove(Project *project, VLDocument *document, bool reselect)
{
    ProjectOrganizer *organizer = organizerOf(document);
    project->post(QStringLiteral("ReloadAllRowsInGanttView"));
    if (organizer)
        organizer->rebuildTreeThroughRows();
    if (GanttTableInterface *table = document ? document->ganttTableViewController() : nullptr)
        table->reloadData();
    const QList<qint64> selection = organizer ? organizer->selectedTaskID() : QList<qint64>();
    if (reselect)
        project->post(QStringLiteral("SelectTask"), QVariant::fromValue(selection));
    project->post(QStringLiteral("MoveRowToVisibleRect"),
                  selection.isEmpty() ? QVariant() : QVariant::fromValue(selection.last()));
}
} // namespace

// Works on the blocks that generateBlocks stored in the document's data container, not on the
// current selection, so those must have been stored beforehand.
void Project::moveTasksUp()
{
    moveTaskBlocks(true);
}

void Project::moveTasksDown()
{
    moveTaskBlocks(false);
}

// Every selected block changes places with the row above (below) it; a block that meets a group
// where it would land after the group's last row goes into the group.
void Project::moveTaskBlocks(bool up)
{
    // Its steps' passes wait for the edit's one re-date.
    const PassBatch passes(this, true);
    recordLastSelectedTask();
    post(QStringLiteral("UndoManagerAddProjectToBuffer"));
    bool moved = false;
    if (document()) {
        const QList<QList<qint64>> blocks = document()->dataContainer()->blocksMoveTaskIDs();
        const QList<qint64> outline = outlineIDs(this);
        std::unordered_map<qint64, qsizetype> indexOf;
        for (qsizetype i = 0; i < outline.size(); ++i)
            indexOf.emplace(outline[i], i);
        for (const QList<qint64> &blockIDs : blocks) {
            const QList<qint64> block = taskIDsSortedByPosition(blockIDs);
            if (block.isEmpty())
                continue;
            TaskProtocolMTG *first = taskFromID(block.first());
            TaskProtocolMTG *last = taskFromID(block.last());
            // Going up, the row above the block's first task matters; going down, the row below
            // its last one.
            const auto found = indexOf.find(up ? block.first() : block.last());
            if (found == indexOf.end())
                continue;
            qint64 neighbourID = -1;
            bool after = false;
            bool intoGroup = false;
            if (up) {
                const qsizetype index = found->second;
                neighbourID = outline[index > 0 ? index - 1 : 0];
                const TaskProtocolMTG *above = taskFromID(neighbourID);
                // For the top row the neighbour found above is the task itself, so a block already
                // at the top is passed over here.
                if (!above || first->currentPosition() == 0)
                    continue;
                // The block normally lands before the row above. It lands after it when that row
                // ends a group and the block is at the top level or ends its own group: a
                // top-level task just below a group's last child goes after that child.
                after = index > 0 && isLastChildOfItsGroup(this, above)
                        && (isLastChildOfItsGroup(this, last) || last->father() < 0);
                intoGroup = above->isGroup() && first->father() != neighbourID && after;
            } else {
                // A group's attached children are skipped, so that it changes places with what
                // follows them: a group at index 4 with 3 attached children looks at index 8.
                const qsizetype target =
                    found->second + 1 + (last->isGroup() ? last->attachedChildren().size() : 0);
                if (target >= outline.size())
                    continue;
                neighbourID = outline[target];
                const TaskProtocolMTG *below = taskFromID(neighbourID);
                if (!below)
                    continue;
                // A block that ends its group is put before the row below; any other goes past
                // that row.
                after = !isLastChildOfItsGroup(this, last);
                intoGroup = below->isGroup() && after;
            }
            const QSet<qint64> movedSet = getFullListForCopyFrom(checkTask(neighbourID, QSet<qint64>(block.cbegin(), block.cend())));
            const QList<TaskProtocolMTG *> movedTasks = tasksSortedByPosition(toList(movedSet));
            const qint64 position = getTaskPositionAfterWhichIDMoveTo(neighbourID, after);
            const qint64 father = getFatherIDForTasksMoveAfter(after, neighbourID);
            QHash<qint64, qint64> newFather;
            for (const TaskProtocolMTG *task : movedTasks) {
                // Just the tasks whose father stays behind get a new one; those carried along keep
                // theirs.
                if (!movedSet.contains(task->father()))
                    newFather.insert(task->uniqueID(), intoGroup ? neighbourID : father);
            }
            // Done while the old fathers are still in place, with the new ones given as a map, so
            // that the move itself does not create a loop of relations.
            removeRelationsClosingLoops(newFather, movedSet);
            if (intoGroup) {
                QSet<qint64> into(block.cbegin(), block.cend());
                insertTasks(into, neighbourID);
            } else {
                moveTasks(movedTasks, position, father);
            }
            if (GanttViewInterface *chart = document()->ganttView())
                chart->updateGrid();
            moved = true;
        }
    }
    // With nothing moved, the snapshot taken at the start is thrown away and no empty undo step
    // appears.
    if (!moved) {
        post(QStringLiteral("UndoManagerCleanBuffer"));
        return;
    }
    formWBSStrings();
    redateWhatTheOutlineEditReached();
    post(QStringLiteral("UndoManagerMoveBufferProjectToList"));
    reloadTasks();
    endOfMove(this, document(), false);
}

void Project::moveTasksRight(const QList<qint64> &taskIDs)
{
    // Its steps' passes wait for the edit's one re-date.
    const PassBatch passes(this, true);
    recordLastSelectedTask();
    post(QStringLiteral("UndoManagerAddProjectToBuffer"));
    bool moved = false;
    {
        // The inner scope ends this edit, and with it its batches, before the dates are worked out
        // below.
        MoveEdit edit(this);
        const QList<qint64> order = Project::taskIDsWithTaskObjects(tasksSortedByWBS(projectTasks()));
        std::unordered_map<qint64, qsizetype> indexOf;
        for (qsizetype i = 0; i < order.size(); ++i)
            indexOf.emplace(order[i], i);
        const QList<qint64> work = taskIDsSortedByPosition(getUpperLevelsTasks(taskIDs));
        const QSet<qint64> workSet(work.cbegin(), work.cend());
        // Each task's new parent: the sibling above it that stays. No task of the selection holds
        // another, so one task's move changes no other's parent.
        QHash<qint64, qint64> newFather;
        QList<qint64> indented;
        for (qint64 id : work) {
            const TaskProtocolMTG *task = taskFromID(id);
            const auto found = indexOf.find(id);
            if (!task || found == indexOf.end() || found->second == 0)
                continue;
            qint64 parentID = -1;
            // Looks upwards for the nearest sibling outside the selection. With siblings A, B and
            // C and the last two selected, B finds A, and C skips B and finds A too, so both
            // become children of A.
            for (qsizetype i = found->second - 1; i >= 0; --i) {
                const TaskProtocolMTG *candidate = taskFromID(order[i]);
                if (candidate && candidate->father() == task->father() && !workSet.contains(order[i])) {
                    parentID = order[i];
                    break;
                }
            }
            if (parentID < 0)
                continue;
            const TaskProtocolMTG *parent = taskFromID(parentID);
            // A plain task has to become a group before it can take children. The pointers taken
            // before this call are not used after it; the ids are looked up again.
            if (parent && (parent->father() == -1 || !parent->isGroup()))
                transformTask(parentID, kGroupKind);
            if (!taskFromID(id) || !taskFromID(parentID) || !taskFromID(parentID)->isGroup())
                continue;
            newFather.insert(id, parentID);
            indented.append(id);
        }
        // The relations that would close a loop, through the groups too, once every task sits under
        // its new parent.
        QSet<qint64> movedIDs;
        for (qint64 id : std::as_const(indented)) {
            movedIDs.insert(id);
            // A group brings its attached children along, so their relations are checked for loops
            // as well.
            if (const TaskProtocolMTG *task = taskFromID(id); task && task->isGroup())
                movedIDs.unite(task->attachedChildren());
        }
        removeRelationsClosingLoops(newFather, movedIDs);
        for (qint64 id : std::as_const(indented)) {
            TaskProtocolMTG *task = taskFromID(id);
            if (!task)
                continue;
            noteOutlineChange(id);
            // The old father has to be noted before the assignment below, after which the task no
            // longer knows it.
            noteOutlineChange(task->father());
            noteOutlineChange(newFather.value(id));
            task->father(newFather.value(id));
            moved = true;
        }
        // Each indented task keeps its row: the outline order does not change, so numbering once at
        // the end gives what numbering after every task would. Numbered before the batch ends, whose
        // groups ask for the schedule order: it is built once, with the new numbers.
        if (moved) {
            reloadTasks();
            formWBSStrings();
            renumberByWBS(this);
        }
    }
    if (!moved) {
        post(QStringLiteral("UndoManagerCleanBuffer"));
        return;
    }
    // Runs after the edit above has ended, and before the undo step is completed, so that the
    // dates it changes belong to the same step.
    redateWhatTheOutlineEditReached();
    calculatingCriticalPath(true);
    post(QStringLiteral("UndoManagerMoveBufferProjectToList"));
    endOfMove(this, document(), true);
}

void Project::moveTasksLeft(const QList<qint64> &taskIDs)
{
    // Its steps' passes wait for the edit's one re-date.
    const PassBatch passes(this, true);
    recordLastSelectedTask();
    post(QStringLiteral("UndoManagerAddProjectToBuffer"));
    bool moved = false;
    const QList<qint64> work = taskIDsSortedByPosition(getUpperLevelsTasks(taskIDs));
    qint64 previous = -1;
    for (qint64 id : work) {
        TaskProtocolMTG *task = taskFromID(id);
        // A task at the top level has no group to leave and is passed over.
        if (!task || task->father() < 0)
            continue;
        const TaskProtocolMTG *group = taskFromID(task->father());
        // The task becomes a sibling of its former group; -1 puts it at the top level.
        const qint64 grandparent = group ? group->father() : -1;
        {
            // Each task gets its own edit, which ends before the next is handled, so the numbering
            // that the next placement relies on is already current.
            MoveEdit edit(this);
            QSet<qint64> movedIDs{id};
            if (task->isGroup())
                movedIDs.unite(task->attachedChildren());
            removeRelationsClosingLoops({{id, grandparent}}, movedIDs);
            noteOutlineChange(id);
            noteOutlineChange(task->father());
            noteOutlineChange(grandparent);
            task->father(grandparent);
            // Numbered before the batch ends, as an indent is.
            reloadTasks();
            formWBSStrings();
            renumberByWBS(this);
        }
        // Every task after the first is placed behind the one outdented before it, which keeps
        // their order: when a group G gives up a and then b, the rows read G, a, b.
        if (previous >= 0) {
            moveTasks(QList<TaskProtocolMTG *>{task}, getTaskPositionAfterWhichIDMoveTo(previous, true),
                      getFatherIDForTasksMoveAfter(true, previous));
        }
        formWBSStrings();
        previous = id;
        moved = true;
    }
    if (!moved) {
        post(QStringLiteral("UndoManagerCleanBuffer"));
        return;
    }
    redateWhatTheOutlineEditReached();
    calculatingCriticalPath(true);
    post(QStringLiteral("UndoManagerMoveBufferProjectToList"));
    endOfMove(this, document(), true);
}
