#include "editing/SelectionFacts.h"

#include "document/VLDocument.h"
#include "editing/EditRequests.h"
#include "editing/ProjectOrganizer.h"
#include "model/DataContainer.h"
#include "model/Project.h"
#include "model/Group.h"
#include "model/Relation.h"
#include "model/Task.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace {

// The selected items without a selected ancestor, in the selection's order; an identifier without an
// item stays. Asked of the set the caller holds, instead of a set made anew for it.
QList<qint64> upperLevels(const Project &project, const std::vector<qint64> &unique, const QSet<qint64> &selected)
{
    QList<qint64> upper;
    upper.reserve(qsizetype(unique.size()));
    // A walk up never takes more steps than there are items, even through a broken chain of parents.
    const size_t mostSteps = project.allTasks().size();
    for (qint64 id : unique) {
        bool under = false;
        if (const TaskProtocolMTG *task = project.taskFromID(id)) {
            qint64 father = task->father();
            for (size_t steps = 0; father >= 0 && steps <= mostSteps; ++steps) {
                if (selected.contains(father)) {
                    under = true;
                    break;
                }
                const TaskProtocolMTG *parent = project.taskFromID(father);
                if (!parent)
                    break;
                father = parent->father();
            }
        }
        if (!under)
            upper.append(id);
    }
    return upper;
}

// Left and Right look at the selection without tasks whose ancestor is selected too.
void computeSideMoves(const Project &project, const QList<qint64> &upper, SelectionFacts &facts)
{
    QHash<qint64, QList<const TaskProtocolMTG *>> byFather;
    for (qint64 id : upper) {
        const TaskProtocolMTG *task = project.taskFromID(id);
        if (!task)
            continue;
        if (task->father() != -1)
            facts.moveLeft = true;
        byFather[task->father()].append(task);
    }
    // A task moves right under its previous sibling: it must not be the first child (by WBS) of its
    // parent. One pass over each parent's children, so a large selection stays linear.
    for (auto it = byFather.cbegin(); it != byFather.cend() && !facts.moveRight; ++it) {
        QList<const TaskProtocolMTG *> siblings;
        if (const auto *group = dynamic_cast<const Group *>(project.taskFromID(it.key()))) {
            for (qint64 child : group->allChildren()) {
                if (const TaskProtocolMTG *task = project.taskFromID(child))
                    siblings.append(task);
            }
        } else {
            for (const auto &[id, task] : project.allTasks()) {
                if (task->father() == it.key())
                    siblings.append(task.get());
            }
        }
        const TaskProtocolMTG *first = nullptr;
        for (const TaskProtocolMTG *sibling : siblings) {
            if (!first || Project::compareWBS(sibling->WBSString(), first->WBSString()) < 0)
                first = sibling;
        }
        for (const TaskProtocolMTG *task : it.value()) {
            if (task != first && Project::compareWBS(task->WBSString(), first->WBSString()) != 0) {
                facts.moveRight = true;
                break;
            }
        }
    }
}

// Up and Down look at the selection's runs of consecutive outline positions.
void computeBlockMoves(const Project &project, const QList<QList<qint64>> &blocks, SelectionFacts &facts)
{
    // A block moves down when more items than its last one and that one's children sit at or after the
    // last one's position. For a block or two (one click, Select All) they are counted until there are
    // more, which ends early for most rows; for more blocks, looked up in the sorted positions.
    std::vector<qint64> positions;
    const bool sorted = blocks.size() > 2;
    if (sorted) {
        positions.reserve(project.allTasks().size());
        for (const auto &[id, task] : project.allTasks())
            positions.push_back(task->currentPosition());
        std::sort(positions.begin(), positions.end());
    }
    const auto moreAtOrAfter = [&](qint64 position, qint64 enough) {
        if (sorted)
            return qint64(positions.end() - std::lower_bound(positions.begin(), positions.end(), position)) > enough;
        qint64 atOrAfter = 0;
        for (const auto &[id, task] : project.allTasks()) {
            if (task->currentPosition() >= position && ++atOrAfter > enough)
                return true;
        }
        return false;
    };
    for (const QList<qint64> &block : blocks) {
        const TaskProtocolMTG *first = nullptr;
        const TaskProtocolMTG *last = nullptr;
        for (qint64 id : block) {
            const TaskProtocolMTG *task = project.taskFromID(id);
            if (!task)
                continue;
            if (!first || task->currentPosition() < first->currentPosition())
                first = task;
            if (!last || task->currentPosition() > last->currentPosition())
                last = task;
        }
        if (first && first->currentPosition() != 0)
            facts.moveUp = true;
        if (last && !facts.moveDown) {
            const qint64 below = 1 + (last->isGroup() ? qint64(last->children().size()) : 0);
            if (moreAtOrAfter(last->currentPosition(), below))
                facts.moveDown = true;
        }
    }
}

} // namespace

float SelectionFacts::lastCompletionOf(VLDocument *document)
{
    Project *project = document ? document->project() : nullptr;
    const QList<qint64> &selection = project ? document->editingOrganizer()->selectedTaskID() : QList<qint64>();
    TaskProtocolMTG *last = selection.isEmpty() ? nullptr : project->taskFromID(selection.last());
    if (!last)
        return 0.0f;
    if (auto *group = dynamic_cast<Group *>(last))
        return group->completed();
    if (auto *task = dynamic_cast<Task *>(last))
        return task->completed();
    return last->completedValue();
}

SelectionFacts SelectionFacts::compute(VLDocument *document)
{
    SelectionFacts facts;
    Project *project = document ? document->project() : nullptr;
    if (!project)
        return facts;
    facts.hasDocument = true;
    facts.paste = EditRequests::isEnabled(document, EditRequests::Request::Paste);
    const QList<qint64> &selection = document->editingOrganizer()->selectedTaskID();
    facts.count = selection.size();
    if (selection.isEmpty())
        return facts;

    if (TaskProtocolMTG *last = project->taskFromID(selection.last())) {
        facts.lastKind = last->taskType();
        if (auto *group = dynamic_cast<Group *>(last)) {
            facts.lastIsGroup = true;
            facts.lastGroupHasChildren = !group->allChildren().isEmpty();
            facts.lastCollapsed = group->collapsedInUI();
        }
    }
    facts.lastCompletion = lastCompletionOf(document);

    // Each selected identifier once, in the selection's order (walked as a list: walking the set
    // would step through its empty buckets too), and the set to ask membership of.
    QSet<qint64> selected;
    selected.reserve(selection.size());
    std::vector<qint64> unique;
    unique.reserve(size_t(selection.size()));
    for (qint64 id : selection) {
        const qsizetype before = selected.size();
        selected.insert(id);
        if (selected.size() != before)
            unique.push_back(id);
    }
    qsizetype notGroups = 0;
    QHash<qint64, qsizetype> holding;
    // A group holds what its direct children that are not groups hold. Gathered from the selected
    // children on the way, so that a group whose children are all selected need not ask them again.
    QHash<qint64, QList<qint64>> heldByChildren;
    std::vector<const Group *> groups;
    for (qint64 id : unique) {
        const TaskProtocolMTG *task = project->taskFromID(id);
        // An identifier without a task counts for nothing.
        if (!task)
            continue;
        if (task->isGroup()) {
            if (const auto *group = dynamic_cast<const Group *>(task)) {
                groups.push_back(group);
            } else {
                const QHash<qint64, double> resources = task->resources();
                for (auto it = resources.cbegin(); it != resources.cend(); ++it)
                    ++holding[it.key()];
            }
        } else {
            ++notGroups;
            const QHash<qint64, double> resources = task->resources();
            QList<qint64> *fatherHolds = nullptr;
            if (!resources.isEmpty() && task->father() != -1 && selected.contains(task->father()))
                fatherHolds = &heldByChildren[task->father()];
            for (auto it = resources.cbegin(); it != resources.cend(); ++it) {
                ++holding[it.key()];
                if (fatherHolds && !fatherHolds->contains(it.key()))
                    fatherHolds->append(it.key());
            }
        }
        if (!facts.relationInsideSelection) {
            for (const Relation *relation : task->fromMeRelationsObjectsArray()) {
                if (relation && selected.contains(relation->to())) {
                    facts.relationInsideSelection = true;
                    break;
                }
            }
        }
    }
    for (const Group *group : groups) {
        const QSet<qint64> &children = group->allChildren();
        const bool allSelected =
            std::all_of(children.cbegin(), children.cend(), [&](qint64 child) { return selected.contains(child); });
        if (allSelected) {
            for (qint64 resource : heldByChildren.value(group->uniqueID()))
                ++holding[resource];
            continue;
        }
        const QHash<qint64, double> resources = group->resources();
        for (auto it = resources.cbegin(); it != resources.cend(); ++it)
            ++holding[it.key()];
    }
    for (qint64 resource : project->resourcesOrder()) {
        const qsizetype held = holding.value(resource);
        facts.assignmentState.insert(resource, held == 0 ? 0 : held == notGroups ? 2 : 1);
    }

    computeSideMoves(*project, upperLevels(*project, unique, selected), facts);
    computeBlockMoves(*project, document->dataContainer()->blocksMoveTaskIDs(), facts);
    return facts;
}
