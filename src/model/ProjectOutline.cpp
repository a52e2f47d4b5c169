// The project's outline edits: moves of tasks with their branches, inserting into a group, grouping,
// and copies with the relations among the copied tasks.

#include "model/Project.h"

#include "model/ProjectHost.h"
#include "platform/Localized.h"
#include "platform/Log.h"
#include "model/Group.h"
#include "model/MileStone.h"
#include "model/Relation.h"
#include "model/Task.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>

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
// The schedule's dependencies once the given items have their new parents: each relation, a group
// before everything it holds, and everything a group holds before whatever follows the group. Each
// edge remembers the relation it comes from (-1 for holding).
struct Dependencies
{
    std::unordered_map<qint64, std::vector<std::pair<qint64, qint64>>> edges; // from -> (to, relation)
    std::vector<qint64> nodes;
};

qint64 fatherWith(const QHash<qint64, qint64> &newFather, qint64 id, const TaskProtocolMTG *task)
{
    const auto found = newFather.constFind(id);
    return found != newFather.cend() ? *found : task->father();
}

// The groups above an item, nearest first, once the given items have their new parents.
std::vector<qint64> ancestorsWith(const Project *project, const QHash<qint64, qint64> &newFather, qint64 id)
{
    std::vector<qint64> chain;
    const TaskProtocolMTG *task = project->taskFromID(id);
    if (!task)
        return chain;
    qint64 current = fatherWith(newFather, id, task);
    while (current >= 0 && current != id && std::find(chain.begin(), chain.end(), current) == chain.end()) {
        const TaskProtocolMTG *group = project->taskFromID(current);
        if (!group || !group->isGroup())
            break;
        chain.push_back(current);
        current = fatherWith(newFather, current, group);
    }
    return chain;
}

Dependencies dependenciesWith(const Project *project, const QHash<qint64, qint64> &newFather)
{
    Dependencies graph;
    std::unordered_map<qint64, std::vector<qint64>> successors; // item -> (relation ids from it)
    for (const auto &[id, relation] : project->allRelations()) {
        if (project->taskFromID(relation->from()) && project->taskFromID(relation->to())) {
            graph.edges[relation->from()].emplace_back(relation->to(), id);
            successors[relation->from()].push_back(id);
        }
    }
    for (const auto &[id, task] : project->allTasks()) {
        graph.nodes.push_back(id);
        for (qint64 current : ancestorsWith(project, newFather, id)) {
            graph.edges[current].emplace_back(id, -1);
            for (qint64 relationID : successors[current]) {
                if (const Relation *relation = project->relationFromID(relationID))
                    graph.edges[id].emplace_back(relation->to(), relationID);
            }
        }
    }
    return graph;
}

// The relations out of an item whose other end exists: (to, relation).
void relationsOutOf(const Project *project, qint64 id, std::vector<std::pair<qint64, qint64>> &out)
{
    const TaskProtocolMTG *task = project->taskFromID(id);
    if (!task)
        return;
    for (qint64 relationID : task->relations()) {
        const Relation *relation = project->relationFromID(relationID);
        if (relation && relation->from() == id && project->taskFromID(relation->to()))
            out.emplace_back(relation->to(), relationID);
    }
}

// The same dependencies, only those among the items whose rank lies in [lowest, highest] that the
// starts reach: where every loop lies when the ranks order the plan before the move (see
// removeRelationsClosingLoops). `newAncestors`: the groups above each item the move re-parents.
Dependencies dependenciesNear(const Project *project, const QHash<qint64, qint64> &newFather,
                              const std::unordered_map<qint64, std::vector<qint64>> &newAncestors,
                              const std::vector<qint64> &starts, qint64 lowest, qint64 highest)
{
    Dependencies graph;
    auto inWindow = [&](qint64 id) {
        const TaskProtocolMTG *task = project->taskFromID(id);
        return task && task->scheduleRank() >= lowest && task->scheduleRank() <= highest;
    };
    std::unordered_set<qint64> seen;
    std::vector<qint64> pending;
    for (qint64 id : starts) {
        if (inWindow(id) && seen.insert(id).second)
            pending.push_back(id);
    }
    std::vector<std::pair<qint64, qint64>> all;
    while (!pending.empty()) {
        const qint64 id = pending.back();
        pending.pop_back();
        graph.nodes.push_back(id);
        const TaskProtocolMTG *task = project->taskFromID(id);
        all.clear();
        relationsOutOf(project, id, all);
        for (qint64 ancestor : ancestorsWith(project, newFather, id))
            relationsOutOf(project, ancestor, all);
        if (task->isGroup()) {
            auto holds = [&](qint64 member) {
                const auto found = newAncestors.find(member);
                return found == newAncestors.end()
                    || std::find(found->second.begin(), found->second.end(), id) != found->second.end();
            };
            const QSet<qint64> members = task->attachedChildren();
            for (qint64 member : members) {
                if (holds(member))
                    all.emplace_back(member, -1);
            }
            for (const auto &[member, chain] : newAncestors) {
                if (!members.contains(member) && std::find(chain.begin(), chain.end(), id) != chain.end())
                    all.emplace_back(member, -1);
            }
        }
        auto &edges = graph.edges[id];
        for (const auto &edge : all) {
            if (!inWindow(edge.first))
                continue;
            edges.push_back(edge);
            if (seen.insert(edge.first).second)
                pending.push_back(edge.first);
        }
    }
    return graph;
}

// Strongly connected parts (Tarjan's, on an explicit stack): the component number of every item.
std::unordered_map<qint64, int> components(const Dependencies &graph, std::unordered_map<int, int> &sizes)
{
    std::unordered_map<qint64, int> index, low, component;
    std::unordered_set<qint64> onStack;
    std::vector<qint64> stack;
    int counter = 0;
    int components = 0;
    static const std::vector<std::pair<qint64, qint64>> kNone;
    auto edgesOf = [&graph](qint64 node) -> const std::vector<std::pair<qint64, qint64>> & {
        const auto it = graph.edges.find(node);
        return it != graph.edges.end() ? it->second : kNone;
    };
    for (qint64 root : graph.nodes) {
        if (index.count(root))
            continue;
        std::vector<std::pair<qint64, size_t>> work{{root, 0}};
        index[root] = low[root] = counter++;
        stack.push_back(root);
        onStack.insert(root);
        while (!work.empty()) {
            auto &[node, next] = work.back();
            const auto &edges = edgesOf(node);
            if (next < edges.size()) {
                const qint64 to = edges[next++].first;
                if (!index.count(to)) {
                    index[to] = low[to] = counter++;
                    stack.push_back(to);
                    onStack.insert(to);
                    work.emplace_back(to, 0);
                } else if (onStack.count(to)) {
                    low[node] = std::min(low[node], index[to]);
                }
                continue;
            }
            const qint64 done = node;
            work.pop_back();
            if (!work.empty())
                low[work.back().first] = std::min(low[work.back().first], low[done]);
            if (low[done] == index[done]) {
                qint64 member = -1;
                do {
                    member = stack.back();
                    stack.pop_back();
                    onStack.erase(member);
                    component[member] = components;
                    ++sizes[components];
                } while (member != done);
                ++components;
            }
        }
    }
    return component;
}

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
    // Deepest first, so that each group spans children that have settled. A group bound through its
    // length would each re-date what follows it: they are re-dated together, in one ordered walk.
    const bool outer = !std::exchange(m_collectingSettles, true);
    const std::vector<Group *> groups = groupsDeepestFirst(pending);
    for (Group *group : groups) {
        group->reloadDates();
        group->recalculateResourcesCost();
    }
    if (!outer)
        return;
    m_collectingSettles = false;
    if (m_passBatchDepth > 0 || m_batchBounds.empty())
        return;
    const std::unordered_set<qint64> bounds = std::exchange(m_batchBounds, {});
    redateWhatFollows({}, std::vector<qint64>(bounds.begin(), bounds.end()));
    for (Group *group : groups)
        group->recalculateResourcesCost();
}

void Project::recalculateGroupCosts()
{
    std::unordered_set<qint64> groups;
    for (const auto &[id, task] : m_allTasks) {
        if (task->isGroup())
            groups.insert(id);
    }
    for (Group *group : groupsDeepestFirst(groups))
        group->recalculateResourcesCost();
}

std::vector<Group *> Project::groupsDeepestFirst(const std::unordered_set<qint64> &ids) const
{
    std::vector<std::pair<qsizetype, qint64>> order;
    order.reserve(ids.size());
    for (qint64 id : ids) {
        if (const TaskProtocolMTG *task = taskFromID(id); task && task->isGroup())
            order.emplace_back(task->levelSortedFathers().size(), id);
    }
    std::sort(order.begin(), order.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::vector<Group *> groups;
    groups.reserve(order.size());
    for (const auto &[depth, id] : order) {
        if (auto *group = dynamic_cast<Group *>(taskFromID(id)))
            groups.push_back(group);
    }
    return groups;
}

namespace {
// The relation to take out of the loops of the graph, or -1 where it has none: one touching the moved
// items first, then the lowest number.
qint64 relationClosingLoop(const Project *project, const Dependencies &graph, const QSet<qint64> &moved)
{
    std::unordered_map<int, int> sizes;
    const std::unordered_map<qint64, int> component = components(graph, sizes);
    qint64 chosen = -1;
    bool chosenTouchesMove = false;
    for (const auto &[from, edges] : graph.edges) {
        for (const auto &[to, relationID] : edges) {
            // An edge back to its own item is a loop of one: a relation from a group into one of
            // its own members, which the member (following all its group follows) would have
            // to follow itself.
            const bool selfLoop = from == to;
            if (relationID < 0 || component.at(from) != component.at(to)
                || (sizes[component.at(from)] < 2 && !selfLoop))
                continue;
            const Relation *relation = project->relationFromID(relationID);
            const bool touches = relation && (moved.contains(relation->from()) || moved.contains(relation->to()));
            if (chosen < 0 || (touches && !chosenTouchesMove)
                || (touches == chosenTouchesMove && relationID < chosen)) {
                chosen = relationID;
                chosenTouchesMove = touches;
            }
        }
    }
    return chosen;
}
} // namespace

bool Project::ranksOrderThePlan() const
{
    return m_rankValid && !m_rankRefreshAfterBatch && m_rankDirection == m_direction
        && m_direction == kDirectionForward && m_loopRegion.empty();
}

// Relations that would close a loop once the moved items sit under their new parents are taken out,
// those of the moved branch first, one at a time until no loop is left.
// Where the ranks order the plan as it stands (forward, no loop), every edge the move adds runs from
// or into a re-parented item, and a loop needs one that runs against the ranks: it lies among the
// items ranked between the lowest end and the highest start of those, which is all that is searched.
void Project::removeRelationsClosingLoops(const QHash<qint64, qint64> &newFather, const QSet<qint64> &moved)
{
    for (;;) {
        qint64 chosen = -1;
        if (!ranksOrderThePlan()) {
            ++m_workDone.wholeLoopSearches;
            chosen = relationClosingLoop(this, dependenciesWith(this, newFather), moved);
        } else {
            // The groups each re-parented item gains, and the edges they add against the ranks.
            std::unordered_map<qint64, std::vector<qint64>> newAncestors;
            for (auto it = newFather.cbegin(); it != newFather.cend(); ++it) {
                const TaskProtocolMTG *root = taskFromID(it.key());
                if (!root)
                    continue;
                newAncestors.emplace(it.key(), std::vector<qint64>());
                if (root->isGroup()) {
                    for (qint64 member : root->attachedChildren())
                        newAncestors.emplace(member, std::vector<qint64>());
                }
            }
            std::vector<qint64> starts;
            qint64 lowest = std::numeric_limits<qint64>::max();
            qint64 highest = std::numeric_limits<qint64>::min();
            std::vector<std::pair<qint64, qint64>> out;
            for (auto &[id, chain] : newAncestors) {
                chain = ancestorsWith(this, newFather, id);
                const std::vector<qint64> before = ancestorsWith(this, {}, id);
                const TaskProtocolMTG *item = taskFromID(id);
                for (qint64 ancestor : chain) {
                    if (std::find(before.begin(), before.end(), ancestor) != before.end())
                        continue;
                    auto against = [&](qint64 from, qint64 to) {
                        const qint64 fromRank = taskFromID(from)->scheduleRank();
                        const qint64 toRank = taskFromID(to)->scheduleRank();
                        if (fromRank < toRank)
                            return;
                        starts.push_back(to);
                        lowest = std::min(lowest, toRank);
                        highest = std::max(highest, fromRank);
                    };
                    against(ancestor, id);
                    out.clear();
                    relationsOutOf(this, ancestor, out);
                    for (const auto &[to, relationID] : out)
                        against(item->uniqueID(), to);
                }
            }
            if (!starts.empty())
                chosen = relationClosingLoop(this, dependenciesNear(this, newFather, newAncestors, starts, lowest, highest),
                                             moved);
        }
        if (chosen < 0)
            return;
        takeOutLoopingRelation(chosen);
    }
}

void Project::takeOutLoopingRelation(qint64 relationID)
{
    const Relation *relation = relationFromID(relationID);
    if (!relation)
        return;
    noteOutlineChange(relation);
    const TaskProtocolMTG *from = taskFromID(relation->from());
    const TaskProtocolMTG *to = taskFromID(relation->to());
    const QString fromTitle = from ? from->title() : QString();
    m_outlineEditNotes << TQLocalized::string(QStringLiteral("The link from “%1” to “%2” was taken out. %3"))
                              .arg(fromTitle, to ? to->title() : QString(), Relation::loopRefusal(fromTitle));
    removeRelation(relationID);
}

void Project::noteOutlineChange(qint64 id)
{
    if (id >= 0)
        m_outlineChanged.insert(id);
}

void Project::noteOutlineChange(const Relation *relation)
{
    if (!relation)
        return;
    noteOutlineChange(relation->from());
    noteOutlineChange(relation->to());
}

// Once the outline has its new shape (parents, numbers), the items the edit changed are re-dated in
// the whole re-date's order with all they reach: their dependants along the relations, the groups
// above them (whose spans they give), and what a group reached through a bound holds. The rest of the
// plan reads nothing that changed, so it already stands where a whole re-date puts it, and an item
// moved there by hand keeps its place.
void Project::redateWhatTheOutlineEditReached()
{
    if (m_outlineChanged.empty() && m_batchChanged.empty() && m_batchBounds.empty())
        return;
    const std::unordered_set<qint64> seeds = std::exchange(m_outlineChanged, {});
    // The passes the edit's steps deferred and the groups they settle join its one walk.
    const std::unordered_set<qint64> changed = std::exchange(m_batchChanged, {});
    const std::unordered_set<qint64> bounds = std::exchange(m_batchBounds, {});
    const bool forward = m_direction == kDirectionForward;
    // Reached through a bound (a relation, or as a changed item) an item's place can change, and a
    // group's with it its children's; reached as a parent only its span can, unless its length bounds it.
    std::unordered_set<qint64> reached;
    std::unordered_set<qint64> bounded;
    std::vector<std::pair<qint64, bool>> pending;
    for (qint64 id : seeds)
        pending.emplace_back(id, true);
    while (!pending.empty()) {
        auto [id, throughBound] = pending.back();
        pending.pop_back();
        TaskProtocolMTG *task = taskFromID(id);
        if (!task)
            continue;
        if (const auto *group = task->isGroup() ? dynamic_cast<const Group *>(task) : nullptr;
            group && group->isBoundThroughLength())
            throughBound = true;
        const bool first = reached.insert(id).second;
        if (!first && (!throughBound || bounded.count(id)))
            continue;
        if (first)
            pending.emplace_back(task->father(), false);
        if (throughBound) {
            bounded.insert(id);
            for (qint64 child : task->isGroup() ? task->children() : QSet<qint64>())
                pending.emplace_back(child, true);
        }
        if (!first)
            continue;
        for (qint64 relationID : task->relations()) {
            const Relation *relation = relationFromID(relationID);
            if (!relation)
                continue;
            if (forward && relation->from() == id)
                pending.emplace_back(relation->to(), true);
            else if (!forward && relation->to() == id)
                pending.emplace_back(relation->from(), true);
        }
    }
    ensureScheduleOrder();
    // The items after a loop of the order are settled only all together.
    if (!m_loopRegion.empty()) {
        reDateAllTasks();
        return;
    }
    if (!changed.empty() || !bounds.empty()) {
        const std::vector<TaskProtocolMTG *> more = itemsReachedFrom(std::vector<qint64>(changed.begin(), changed.end()),
                                                                 std::vector<qint64>(bounds.begin(), bounds.end()));
        for (const TaskProtocolMTG *task : more)
            reached.insert(task->uniqueID());
    }
    redateInOrder(&reached);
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
            result.unite(task->attachedChildren());
    }
    return result;
}

qint64 Project::getTaskPositionAfterWhichIDMoveTo(qint64 targetID, bool moveAfter) const
{
    const TaskProtocolMTG *target = taskFromID(targetID);
    if (!target)
        return qint64(m_allTasks.size()) - 1;
    if (!moveAfter)
        return target->currentPosition() - 1;
    qint64 position = target->currentPosition();
    if (target->isGroup())
        position += qint64(target->attachedChildren().size());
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
        if (task->currentPosition() <= position)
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
        if (order[i]->currentPosition() != i)
            order[i]->currentPosition(i);
    }

    {
        OutlineEdit edit(this);
        QHash<qint64, qint64> newFather;
        const TaskProtocolMTG *parent = taskFromID(father);
        for (const TaskProtocolMTG *task : moving) {
            if (!movingIDs.contains(task->father()))
                newFather.insert(task->uniqueID(), parent && parent->isGroup() && parent != task ? father : -1);
        }
        removeRelationsClosingLoops(newFather, movingIDs);
        noteOutlineChange(father);
        for (TaskProtocolMTG *task : moving) {
            noteOutlineChange(task->uniqueID());
            if (movingIDs.contains(task->father()))
                continue; // moves with its parent and keeps it
            noteOutlineChange(task->father());
            QList<qint64> looping;
            for (const Relation *relation : task->relationsObjectsArray()) {
                if (relation->checkForLoopAddNewRelationFrom(task->uniqueID(), father))
                    looping.append(relation->uniqueID());
            }
            for (qint64 id : looping)
                takeOutLoopingRelation(id);
            task->father(father);
        }
    }
    calculatingCriticalPath(true);
}

// --- operations ----------------------------------------------------------------------------------

void Project::moveTasks(const QSet<qint64> &taskIDs, qint64 targetID, bool after)
{
    const PassBatch passes(this, true);
    const QSet<qint64> allowed = checkTask(targetID, taskIDs);
    const QList<TaskProtocolMTG *> sources = tasksSortedByPosition(toList(getFullListForCopyFrom(allowed)));
    const qint64 position = getTaskPositionAfterWhichIDMoveTo(targetID, after);
    const qint64 father = getFatherIDForTasksMoveAfter(after, targetID);
    moveTasks(sources, position, father);
    formWBSStrings();
    redateWhatTheOutlineEditReached();
    reloadTasks();
    post(QStringLiteral("ReloadAllRowsInGanttView"));
}

void Project::insertTasks(QSet<qint64> &taskIDs, qint64 targetID)
{
    const PassBatch passes(this, true);
    taskIDs.remove(targetID);
    const QSet<qint64> allowed = checkTask(targetID, taskIDs);
    const QSet<qint64> full = getFullListForCopyFrom(allowed);
    const QList<TaskProtocolMTG *> sources = tasksSortedByPosition(toList(full));
    // Nothing may go in (the target lies inside every branch given): nothing changes, the target
    // keeps its kind.
    if (sources.isEmpty() || !taskFromID(targetID))
        return;
    // The relations between the target and what goes into it, found from the target's own side.
    QList<qint64> between;
    for (qint64 relationID : taskFromID(targetID)->relations()) {
        const Relation *relation = relationFromID(relationID);
        if (relation && (full.contains(relation->from()) || full.contains(relation->to())))
            between.append(relationID);
    }
    for (qint64 relationID : between) {
        noteOutlineChange(relationFromID(relationID));
        removeRelation(relationID);
    }
    if (!taskFromID(targetID)->isGroup())
        transformTask(targetID, kGroupKind);
    const TaskProtocolMTG *target = taskFromID(targetID);
    if (!target || !target->isGroup())
        return;
    moveTasks(sources, target->currentPosition(), targetID);
    formWBSStrings();
    redateWhatTheOutlineEditReached();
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
            takeOutLoopingRelation(relationID);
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
        storeTask(raw->uniqueID(), std::move(copy));
        graphgeneration::bump();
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

QList<qint64> Project::makeCopiesOf(const QList<qint64> &taskIDs, qint64 targetID)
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
    const QList<qint64> newIDs = makeCopiesOf(taskIDs, targetID);
    moveTasks(QSet<qint64>(newIDs.cbegin(), newIDs.cend()), targetID, after);
    for (qint64 id : newIDs) {
        if (TaskProtocolMTG *copy = taskFromID(id))
            copy->refreshResources();
    }
    formWBSStrings();
    reloadTasks();
    post(QStringLiteral("ReloadAllResourceView"));
    post(QStringLiteral("ReloadAllRowsInGanttView"));
    if (m_document) {
        if (RowOrganizerInterface *rows = m_document->rowOrganizer())
            rows->refreshTreeTasks();
        if (GanttTableInterface *table = m_document->ganttTableViewController())
            table->reloadData();
    }
    return newIDs;
}

QList<qint64> Project::copyAndInsertTasks(const QList<qint64> &taskIDs, qint64 targetID)
{
    const QList<qint64> newIDs = makeCopiesOf(taskIDs, targetID);
    QSet<qint64> copies(newIDs.cbegin(), newIDs.cend());
    insertTasks(copies, targetID);
    formWBSStrings();
    reloadTasks();
    post(QStringLiteral("ReloadAllRowsInGanttView"));
    return newIDs;
}
