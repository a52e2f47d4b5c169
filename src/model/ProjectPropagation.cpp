#include "model/Project.h"
#include "model/Group.h"
#include "model/RedateProgress.h"

#include "platform/NotificationCenter.h"
#include "model/Relation.h"
#include "model/SchedulingEnvironment.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <utility>


// --- propagation ---------------------------------------------------------------------------------

void Project::noteRelationAdded(const Relation *relation)
{
    if (!m_rankValid)
        return;
    const TaskProtocolMTG *from = taskFromID(relation->from());
    const TaskProtocolMTG *to = taskFromID(relation->to());
    if (!from || !to)
        return;
    // A group stands in the order twice (before and after its children): only a rebuild places the
    // children of a group that gained a relation.
    const bool forward = m_direction == kDirectionForward;
    if (from->isGroup() || to->isGroup()
        || (forward ? from->scheduleRank() >= to->scheduleRank() : to->scheduleRank() >= from->scheduleRank())) {
        m_rankValid = false;
        return;
    }
    // A group held through its length above the end placed first waits for the other end too, which
    // the ranks of the two ends do not show: that can close a loop of the order.
    const TaskProtocolMTG *first = forward ? from : to;
    qsizetype depth = 0;
    for (const TaskProtocolMTG *up = taskFromID(first->father()); up && depth <= qsizetype(m_allTasks.size());
         up = taskFromID(up->father()), ++depth) {
        if (const auto *group = up->isGroup() ? dynamic_cast<const Group *>(up) : nullptr;
            group && group->isBoundThroughLength()) {
            m_rankValid = false;
            return;
        }
    }
}

// Ranks every item in the order a whole re-date takes them (see scheduleOrderForWholeProject), so that
// a pass and a re-date agree on what waits for what. Kept until a relation runs against it, the outline
// changes or the direction turns.
void Project::ensureScheduleOrder()
{
    if (m_rankValid && m_rankDirection == m_direction)
        return;
    scheduleOrderForWholeProject();
}

QList<TaskProtocolMTG *> Project::tasksInScheduleOrder(const QList<qint64> &taskIDs)
{
    ensureScheduleOrder();
    std::vector<std::pair<qint64, TaskProtocolMTG *>> ranked;
    ranked.reserve(size_t(taskIDs.size()));
    for (qint64 id : taskIDs) {
        if (TaskProtocolMTG *task = taskFromID(id))
            ranked.emplace_back(task->scheduleRank(), task);
    }
    std::sort(ranked.begin(), ranked.end(), [](const auto &l, const auto &r) { return l.first < r.first; });
    QList<TaskProtocolMTG *> result;
    result.reserve(qsizetype(ranked.size()));
    for (const auto &[rank, task] : ranked)
        result.append(task);
    return result;
}

// A pass hands the change on to the dependants of each item that changed: successors planning forward,
// predecessors planning backward. They wait in a queue ordered by rank, so an item is re-dated only
// once everything it depends on has settled; each is re-dated once and passes the change on once.
void Project::setVisitedTasks(const std::vector<qint64> &ids)
{
    ++m_passStamp;
    m_visitedList.clear();
    for (qint64 id : ids) {
        if (TaskProtocolMTG *task = taskFromID(id)) {
            task->setVisitStamp(m_passStamp);
            m_visitedList.push_back(id);
        }
    }
}

void Project::passChangeOn(TaskProtocolMTG *task, bool reset)
{
    const bool outermost = !m_passRunning;
    const qint64 taskID = task->uniqueID();
    // Deferred: what the item reaches is re-dated in the batch's one walk.
    if (outermost && m_passDeferDepth > 0 && !m_bulkRedate) {
        m_batchChanged.insert(taskID);
        return;
    }
    if (outermost) {
        ++m_passStamp;
        m_visitedList.clear();
        m_repassBudget = 4 * qint64(m_allTasks.size()) + 16;
        m_repassRanOut = false;
    }
    (void)reset;
    if (m_bulkRedate)
        return;
    if (task->visitStamp() == m_passStamp) {
        // Already passed on in this pass, and changed again since (asked anew, a group re-spanned by
        // a child settled later, or an item re-dated through such a group): the new dates go on once
        // more, within a budget linear in the size of the plan, so that no pass runs away. An item
        // without relations has nothing to hand on, and spends none of it.
        if (task->resolvedRelations(*this).empty())
            return;
        if (m_repassBudget <= 0) {
            m_repassRanOut = true;
            return;
        }
        --m_repassBudget;
    } else {
        task->setVisitStamp(m_passStamp);
        m_visitedList.push_back(taskID);
    }

    if (outermost) {
        m_queue.clear();
        m_passedRelations.clear();
    }
    // The arrows of this item are announced once the pass is done.
    m_passedRelations.push_back(-1);
    const bool forward = m_direction == kDirectionForward;
    // Lowest rank first: the ranks follow the direction.
    auto later = [](const std::pair<qint64, qint64> &a, const std::pair<qint64, qint64> &b) {
        return a.first > b.first;
    };
    for (const TaskProtocolMTG::ResolvedRelation &entry : task->resolvedRelations(*this)) {
        // Both ends of a relation pass it on: its arrow is announced once a pass.
        if (!entry.relation)
            m_passedRelations.push_back(entry.id);
        else if (entry.relation->announceStamp() != m_passStamp) {
            entry.relation->setAnnounceStamp(m_passStamp);
            m_passedRelations.push_back(entry.id);
        }
        qint64 dependant = -1;
        if (forward && entry.from == taskID)
            dependant = entry.to;
        else if (!forward && entry.to == taskID)
            dependant = entry.from;
        TaskProtocolMTG *next = dependant >= 0 ? entry.other : nullptr;
        if (!next || next->queueStamp() == m_passStamp)
            continue;
        // The order is needed only once something waits in the queue: a change that reaches no
        // dependant (each link of a chain as an import checks it, one by one) costs no rebuild.
        ensureScheduleOrder();
        next->setQueueStamp(m_passStamp);
        m_queue.emplace_back(next->scheduleRank(), dependant);
        std::push_heap(m_queue.begin(), m_queue.end(), later);
    }
    if (!outermost)
        return;

    m_passRunning = true;
    m_runBoundOf = nullptr;
    {
        DeferProjectReload defer(this);
        // Every re-dated task reloads its resources; each resource rebuilds its load once, at the end.
        ResourceReloadBatch resourceReloads;
        while (!m_queue.empty() || m_runGroup) {
            // A group to settle, the loop of the order reached or the budget spent: what is left is
            // re-dated in one ordered walk at the end, instead of round by round here.
            if (!m_settleOwed.empty() || m_loopOwed || m_repassRanOut) {
                m_queue.clear();
                if (!m_runGroup)
                    break;
            }
            TaskProtocolMTG *next = m_queue.empty() ? nullptr : taskFromID(m_queue.front().second);
            TaskProtocolMTG *run = next ? groupRunOf(next) : nullptr;
            if (m_runGroup && run != m_runGroup) {
                // The run ends: the group is re-dated before anything else can read it, and what
                // that queues is taken in its turn.
                reloadHeldGroup();
                m_runGroup = nullptr;
                m_runFather = nullptr;
                continue;
            }
            m_runGroup = run;
            m_runFather = run ? run->asFather() : nullptr;
            std::pop_heap(m_queue.begin(), m_queue.end(), later);
            m_queue.pop_back();
            if (next) {
                next->setQueueStamp(0);
                countPlacement();
                next->enumerateStartDate();
            }
        }
        m_passRunning = false;
        m_snappedStart.reset();
        m_runBoundOf = nullptr;
        // Whether the pass reached the items after a loop of the order, asked before the re-date
        // below starts the list anew.
        const bool loopReached = std::exchange(m_loopOwed, false) || reachedLoopRegion();
        const bool ranOut = std::exchange(m_repassRanOut, false);
        if (!m_settleOwed.empty() || loopReached || ranOut) {
            if (m_passBatchDepth > 0) {
                m_batchChanged.insert(m_visitedList.begin(), m_visitedList.end());
                m_batchBounds.insert(m_settleOwed.begin(), m_settleOwed.end());
                m_settleOwed.clear();
            } else {
                const std::vector<qint64> changed = m_visitedList;
                std::vector<qint64> bounds(m_settleOwed.begin(), m_settleOwed.end());
                m_settleOwed.clear();
                redateReached(changed, bounds);
            }
        }
    }
    runOwedCriticalPath();
    // What waited for the pass to end (rows of the re-dated items) is brought up to date before the
    // arrows are announced.
    if (!postGatheredChanges())
        post(QStringLiteral("RedatePassEnded"));
    // Arrows of every item that passed the change on, the last reached first (-1 separates the
    // items), in one "ChangeRelation" whose object is the list of their numbers. The list is swapped
    // out and its room handed back after.
    std::vector<qint64> passed;
    passed.swap(m_passedRelations);
    QList<qint64> relations;
    relations.reserve(qsizetype(passed.size()));
    auto itemEnd = passed.end();
    for (auto it = passed.end(); it != passed.begin();) {
        --it;
        if (*it != -1)
            continue;
        for (auto relation = it + 1; relation != itemEnd; ++relation)
            relations.append(*relation);
        itemEnd = it;
    }
    if (m_passedRelations.empty() && m_passedRelations.capacity() < passed.capacity()) {
        passed.clear();
        m_passedRelations.swap(passed);
    }
    if (!relations.isEmpty())
        post(QStringLiteral("ChangeRelation"), QVariant::fromValue(relations));
}

void Project::prepareForPasses()
{
    ensureScheduleOrder();
    for (const TaskProtocolMTG *task : taskObjects()) {
        task->knownRate();
        if (task->isGroup())
            task->heldEffortLineID();
    }
}

bool Project::gatherPassChange(qint64 taskID, bool reloadConnection)
{
    if (!m_passRunning && m_changeGathering == 0)
        return false;
    m_passChanges[reloadConnection].append(taskID);
    return true;
}

// The group whose reload can wait for the end of a run of its children: a plain task's top-level
// group without relations, unpinned, planning forward. Its dates then bound nothing (its children
// are bound by the project's start, not by the span they give it), and its parent, the project,
// reloads at the end of the pass anyway.
TaskProtocolMTG *Project::groupRunOf(TaskProtocolMTG *next)
{
    if (!m_groupRunsHeld || m_direction != kDirectionForward || next->taskType() != kTaskKind)
        return nullptr;
    const qint64 father = next->father();
    if (father < 0)
        return nullptr;
    if (m_runGroup && m_runGroup->uniqueID() == father)
        return m_runGroup;
    TaskProtocolMTG *group = taskFromID(father);
    if (!group || !group->isGroup() || group->father() >= 0 || !group->relations().isEmpty())
        return nullptr;
    // A pinned group holds its children at its own dates, which the run would leave behind.
    if (group->isStartDateConstant() || group->isEndDateConstant())
        return nullptr;
    return group->asFather() ? group : nullptr;
}

OptionalDate Project::childStartBound(FatherProtocol *parent)
{
    if (!parent)
        return std::nullopt;
    if (!m_passRunning || parent != m_runFather)
        return parent->startBoundForChildren();
    if (m_runBoundOf != parent) {
        m_runBound = parent->startBoundForChildren();
        m_runBoundOf = parent;
    }
    return m_runBound;
}

void Project::reloadHeldGroup()
{
    if (!m_runGroupOwed)
        return;
    m_runGroupOwed = false;
    TaskProtocolMTG *group = m_runGroup;
    FatherProtocol *father = m_runFather;
    // Unheld while it reloads, so that the reload runs.
    m_runGroup = nullptr;
    father->reloadDates();
    m_runGroup = group;
}

// A group is placed from its children, and its children are bound by what the group itself depends
// on: each group is re-dated after its children, and its children after what the group depends on
// (through a gate of the group that stands for its relations' bounds). Ranks every item for the
// passes on the way.
QList<TaskProtocolMTG *> Project::scheduleOrderForWholeProject()
{
    ++m_workDone.orders;
    const QList<TaskProtocolMTG *> byWBS = tasksSortedByWBS(projectTasks());
    const qint64 count = byWBS.size();
    std::unordered_map<qint64, qint64> wbsIndex;
    wbsIndex.reserve(size_t(count));
    for (qint64 i = 0; i < count; ++i)
        wbsIndex[byWBS[i]->uniqueID()] = i;
    // Nodes 0..count-1 are the items; a group's gate follows them, keyed by the group's WBS index.
    std::unordered_map<qint64, qint64> gateOf;
    std::vector<qint64> keyOf;
    keyOf.reserve(size_t(count));
    for (qint64 i = 0; i < count; ++i)
        keyOf.push_back(i);
    for (qint64 i = 0; i < count; ++i) {
        if (byWBS[i]->isGroup()) {
            gateOf[i] = qint64(keyOf.size());
            keyOf.push_back(i);
        }
    }
    const size_t nodes = keyOf.size();
    const bool forward = m_direction == kDirectionForward;
    std::vector<std::vector<qint64>> dependants(nodes);
    std::vector<int> inDegree(nodes, 0);
    auto link = [&](qint64 first, qint64 second) {
        dependants[size_t(first)].push_back(second);
        ++inDegree[size_t(second)];
    };
    for (const auto &[id, relation] : m_allRelations) {
        const qint64 first = forward ? relation->from() : relation->to();
        const qint64 second = forward ? relation->to() : relation->from();
        if (first == second || !wbsIndex.count(first) || !wbsIndex.count(second))
            continue;
        const qint64 to = wbsIndex[second];
        const auto gate = gateOf.find(to);
        link(wbsIndex[first], gate == gateOf.end() ? to : gate->second);
    }
    for (qint64 i = 0; i < count; ++i) {
        const auto parent = wbsIndex.find(byWBS[i]->father());
        if (parent == wbsIndex.end())
            continue;
        const auto parentGate = gateOf.find(parent->second);
        if (parentGate == gateOf.end())
            continue;
        const auto ownGate = gateOf.find(i);
        if (ownGate != gateOf.end())
            link(parentGate->second, ownGate->second);
        link(parentGate->second, i);
        link(i, parent->second);
    }
    for (const auto &[group, gate] : gateOf)
        link(gate, group);
    // A group bound through its length settles once its children are placed, and may move them then:
    // what depends on them from outside the group waits for it.
    std::vector<qint64> parentIndex(size_t(count), -1);
    std::vector<char> throughLength(size_t(count), 0);
    bool anyThroughLength = false;
    for (qint64 i = 0; i < count; ++i) {
        const auto parent = wbsIndex.find(byWBS[i]->father());
        if (parent != wbsIndex.end())
            parentIndex[size_t(i)] = parent->second;
        if (const auto *group = byWBS[i]->isGroup() ? dynamic_cast<const Group *>(byWBS[i]) : nullptr;
            group && group->isBoundThroughLength()) {
            throughLength[size_t(i)] = 1;
            anyThroughLength = true;
        }
    }
    if (anyThroughLength) {
        auto isUnder = [&](qint64 item, qint64 group) {
            for (qint64 up = parentIndex[size_t(item)]; up >= 0; up = parentIndex[size_t(up)]) {
                if (up == group)
                    return true;
            }
            return false;
        };
        for (const auto &[id, relation] : m_allRelations) {
            const qint64 first = forward ? relation->from() : relation->to();
            const qint64 second = forward ? relation->to() : relation->from();
            if (first == second || !wbsIndex.count(first) || !wbsIndex.count(second))
                continue;
            const qint64 from = wbsIndex[first];
            const qint64 to = wbsIndex[second];
            const auto gate = gateOf.find(to);
            for (qint64 up = parentIndex[size_t(from)]; up >= 0; up = parentIndex[size_t(up)]) {
                if (throughLength[size_t(up)] && up != to && !isUnder(to, up))
                    link(up, gate == gateOf.end() ? to : gate->second);
            }
        }
    }
    using Entry = std::pair<qint64, qint64>; // WBS key, node
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> ready;
    for (size_t n = 0; n < nodes; ++n) {
        if (inDegree[n] == 0)
            ready.emplace(keyOf[n], qint64(n));
    }
    std::vector<bool> done(nodes, false);
    QList<TaskProtocolMTG *> order;
    order.reserve(count);
    size_t scan = 0;
    size_t taken = 0;
    bool looped = false;
    m_loopRegion.clear();
    // Gone with the loop: a re-date of part of the plan parks what it reaches from this item on.
    m_loopFirst = -1;
    while (taken < nodes) {
        qint64 node = -1;
        while (!ready.empty() && node < 0) {
            const qint64 candidate = ready.top().second;
            ready.pop();
            if (!done[size_t(candidate)])
                node = candidate;
        }
        if (node < 0) {
            // Only nodes on loops are left: take the first of them in WBS order.
            while (done[scan])
                ++scan;
            node = qint64(scan);
            looped = true;
        }
        done[size_t(node)] = true;
        ++taken;
        // A pass re-dates a group where its gate stands: what the group depends on has settled by
        // then, and re-dating it places its children.
        if (node < count) {
            if (looped) {
                if (m_loopRegion.empty())
                    m_loopFirst = byWBS[node]->uniqueID();
                m_loopRegion.insert(byWBS[node]->uniqueID());
            }
            order.append(byWBS[node]);
            if (!byWBS[node]->isGroup())
                byWBS[node]->setScheduleRank(qint64(taken));
        } else {
            byWBS[keyOf[size_t(node)]]->setScheduleRank(qint64(taken));
        }
        for (qint64 next : dependants[size_t(node)]) {
            if (--inDegree[size_t(next)] == 0 && !done[size_t(next)])
                ready.emplace(keyOf[size_t(next)], next);
        }
    }
    // The children of a group there are placed against the bounds it settles to, though the order
    // takes them before the loop.
    std::vector<qint64> groupsInLoop;
    for (qint64 id : m_loopRegion) {
        if (const TaskProtocolMTG *task = taskFromID(id); task && task->isGroup())
            groupsInLoop.push_back(id);
    }
    for (qint64 id : groupsInLoop) {
        for (qint64 child : taskFromID(id)->attachedChildren())
            m_loopRegion.insert(child);
    }
    m_maxRank = qint64(taken);
    m_rankValid = true;
    m_rankDirection = m_direction;
    // The re-dates take the same order until the plan's structure changes: a pass's ranks and a
    // re-date after it cost one order between them.
    m_redateOrder = taskIDsWithTaskObjects(order);
    m_redateOrderSignature = redateOrderSignature();
    m_redateOrderGeneration = graphgeneration::current();
    m_redateOrderDirection = m_direction;
    return order;
}

namespace {
quint64 mixed(quint64 value)
{
    value += 0x9e3779b97f4a7c15ULL;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}
} // namespace

// The order depends on the items in enumeration order (ties of the outline sort keep it), their
// outline numbers, the relations and the direction.
quint64 Project::redateOrderSignature() const
{
    quint64 digest = mixed(m_direction + 1);
    for (const auto &[id, task] : m_allTasks)
        digest = mixed(digest ^ mixed(quint64(id) ^ (quint64(qHash(task->WBSString())) << 1)));
    quint64 relations = mixed(quint64(m_allRelations.size()));
    for (const auto &[id, relation] : m_allRelations)
        relations += mixed(mixed(quint64(id)) ^ mixed(quint64(relation->from()) * 31 + quint64(relation->to()))
                           ^ (quint64(relation->typeOfRelation()) << 7));
    digest = mixed(digest ^ relations);
    return digest == 0 ? 1 : digest;
}

// Every item is re-dated once, after all it depends on; outline (WBS) order decides among the items
// the relations leave free, so outline order holds wherever it keeps the relations.
void Project::reDateAllTasks()
{
    redateInOrder(nullptr);
    ++m_passStamp;
    m_visitedList.clear();
}

bool Project::reachedLoopRegion()
{
    if (m_visitedList.empty())
        return false;
    ensureScheduleOrder();
    return std::any_of(m_visitedList.begin(), m_visitedList.end(), [this](qint64 id) { return m_loopRegion.count(id) > 0; });
}

bool Project::isInLoopRegion(qint64 id)
{
    ensureScheduleOrder();
    return m_loopRegion.count(id) > 0;
}

void Project::settleLoopRegion()
{
    if (m_bulkRedate || m_passRunning || m_settlingLoop)
        return;
    m_settlingLoop = true;
    ensureScheduleOrder();
    redateReached({}, std::vector<qint64>(m_loopRegion.begin(), m_loopRegion.end()));
    m_passedRelations.clear();
    m_settlingLoop = false;
    postGatheredChanges();
}

bool Project::postGatheredChanges()
{
    // The lists are taken out first: a notice may start another pass.
    bool told = false;
    for (bool arrows : {true, false}) {
        const QList<qint64> changed = std::exchange(m_passChanges[arrows], {});
        if (!changed.isEmpty()) {
            post(QStringLiteral("ChangeTask"), QVariant::fromValue(changed), arrows);
            told = true;
        }
    }
    // The views bring the listed rows up to date at the end of a pass; these lists end one.
    if (told)
        post(QStringLiteral("RedatePassEnded"));
    return told;
}

void Project::redateGroupAndWhatFollows(qint64 groupID)
{
    redateWhatFollows({}, {groupID});
}

bool Project::noteSettleForBatchEnd(qint64 groupID)
{
    if (!m_collectingSettles && m_passBatchDepth == 0)
        return false;
    m_batchBounds.insert(groupID);
    return true;
}

void Project::beginPassBatch(bool deferPasses)
{
    ++m_passBatchDepth;
    // The items the batch's steps change are told with what its walk moves, once it ends.
    ++m_changeGathering;
    if (deferPasses)
        ++m_passDeferDepth;
}

void Project::endPassBatch(bool deferPasses)
{
    if (deferPasses && m_passDeferDepth > 0)
        --m_passDeferDepth;
    if (m_passBatchDepth == 0)
        return;
    --m_changeGathering;
    if (--m_passBatchDepth > 0 || m_collectingSettles)
        return;
    if (!m_batchChanged.empty() || !m_batchBounds.empty()) {
        const std::unordered_set<qint64> changed = std::exchange(m_batchChanged, {});
        const std::unordered_set<qint64> bounds = std::exchange(m_batchBounds, {});
        redateWhatFollows(std::vector<qint64>(changed.begin(), changed.end()), std::vector<qint64>(bounds.begin(), bounds.end()));
    }
    if (!m_passRunning && m_changeGathering == 0)
        postGatheredChanges();
}

void Project::redateWhatFollows(const std::vector<qint64> &changed, const std::vector<qint64> &bounds)
{
    redateReached(changed, bounds);
    // Outside a pass there are no arrows of its own to announce them with.
    m_passedRelations.clear();
    runOwedCriticalPath();
    postGatheredChanges();
}

std::vector<TaskProtocolMTG *> Project::itemsReachedFrom(const std::vector<qint64> &changed, const std::vector<qint64> &bounds)
{
    ensureScheduleOrder();
    const bool forward = m_direction == kDirectionForward;
    // A group stands twice: its span, which its children give and what follows it reads, and its
    // bound, which places its children. A group bound through its length reads its own span. Each is
    // followed once, told by the item's marks, which cost no lookup of a set as the reach nears the
    // whole plan.
    const quint64 stamp = ++m_reachStamp;
    std::vector<TaskProtocolMTG *> reached;
    std::vector<std::pair<TaskProtocolMTG *, bool>> pending; // item, its bound
    auto markReached = [&](TaskProtocolMTG *task) {
        if (std::exchange(task->reachMarks().reached, stamp) != stamp)
            reached.push_back(task);
    };
    auto reachSpan = [&](TaskProtocolMTG *task) {
        markReached(task);
        if (std::exchange(task->reachMarks().span, stamp) != stamp)
            pending.emplace_back(task, false);
    };
    auto reachBound = [&](TaskProtocolMTG *task) {
        markReached(task);
        if (std::exchange(task->reachMarks().bound, stamp) != stamp)
            pending.emplace_back(task, true);
    };
    auto reachOne = [&](TaskProtocolMTG *task) {
        if (task->isGroup())
            reachBound(task);
        else
            reachSpan(task);
    };
    bool loopTaken = m_loopRegion.empty();
    auto reach = [&](TaskProtocolMTG *task) {
        if (!task)
            return;
        reachOne(task);
        if (!loopTaken && m_loopRegion.count(task->uniqueID())) {
            loopTaken = true;
            for (qint64 member : m_loopRegion) {
                if (TaskProtocolMTG *other = taskFromID(member))
                    reachOne(other);
            }
        }
    };
    for (qint64 id : changed) {
        TaskProtocolMTG *task = taskFromID(id);
        if (task && std::exchange(task->reachMarks().span, stamp) != stamp)
            pending.emplace_back(task, false);
    }
    for (qint64 id : bounds)
        reach(taskFromID(id));
    while (!pending.empty()) {
        const auto [task, bound] = pending.back();
        pending.pop_back();
        const qint64 id = task->uniqueID();
        if (bound) {
            if (const auto *group = dynamic_cast<const Group *>(task)) {
                for (qint64 child : group->allChildren())
                    reach(taskFromID(child));
            }
            reachSpan(task);
            continue;
        }
        for (const TaskProtocolMTG::ResolvedRelation &entry : task->resolvedRelations(*this)) {
            if (entry.relation && (forward ? entry.from == id : entry.to == id))
                reach(entry.other);
        }
        if (TaskProtocolMTG *parent = task->father() >= 0 ? taskFromID(task->father()) : nullptr; parent && parent->isGroup()) {
            reachSpan(parent);
            if (!loopTaken && m_loopRegion.count(parent->uniqueID()))
                reach(parent);
        }
        if (const auto *group = task->isGroup() ? dynamic_cast<const Group *>(task) : nullptr;
            group && group->isBoundThroughLength())
            reachBound(task);
    }
    return reached;
}

void Project::redateReached(const std::vector<qint64> &changed, const std::vector<qint64> &bounds)
{
    const std::vector<TaskProtocolMTG *> reached = itemsReachedFrom(changed, bounds);
    if (reached.empty())
        return;
    struct Before
    {
        TaskProtocolMTG *task;
        OptionalDate start;
        OptionalDate end;
    };
    std::vector<Before> before;
    before.reserve(reached.size());
    for (TaskProtocolMTG *task : reached)
        before.push_back({task, task->startDate(), task->endDate()});
    // What the walk changes is told with what it moved, by the caller.
    ++m_changeGathering;
    redateInOrder(nullptr, true);
    --m_changeGathering;
    for (const Before &item : before) {
        TaskProtocolMTG *task = item.task;
        if (task->startDate() == item.start && task->endDate() == item.end)
            continue;
        m_passChanges[true].append(task->uniqueID());
        // Its arrows are announced with the pass's.
        m_passedRelations.push_back(-1);
        for (qint64 relationID : task->relations())
            m_passedRelations.push_back(relationID);
    }
}

void Project::redateInOrder(const std::unordered_set<qint64> *only, bool marked)
{
    // The digest only after a change of structure or direction: most re-dates follow date edits.
    if (m_redateOrderGeneration != graphgeneration::current() || m_redateOrderDirection != m_direction) {
        if (redateOrderSignature() != m_redateOrderSignature)
            scheduleOrderForWholeProject();
        m_redateOrderGeneration = graphgeneration::current();
        m_redateOrderDirection = m_direction;
    }
    QList<qint64> ids;
    if (only) {
        for (qint64 id : std::as_const(m_redateOrder)) {
            if (only->count(id))
                ids.append(id);
        }
    } else if (marked) {
        for (qint64 id : std::as_const(m_redateOrder)) {
            if (TaskProtocolMTG *task = taskFromID(id); task && task->reachMarks().reached == m_reachStamp)
                ids.append(id);
        }
    } else {
        ids = m_redateOrder;
    }
    const bool part = only || marked;
    RedateProgress *progress = part ? nullptr : RedateProgress::current();
    // Told some sixty times along the way, however large the plan.
    const qsizetype reportEvery = std::max<qsizetype>(1, ids.size() / 64);
    m_bulkRedate = true;
    // Thousands of items may move: they are told together once the walk is done.
    ++m_changeGathering;
    {
        DeferProjectReload defer(this);
        ResourceReloadBatch resourceReloads;
        bool boundThroughLength = false;
        // A group bound through its length is settled afresh: its children are first placed against
        // its other bounds, whatever the last placement left. A whole re-date moves on the stamp that
        // each group's bound was settled at; a re-date of part of the plan forgets the bounds itself.
        if (part) {
            for (qint64 id : ids) {
                TaskProtocolMTG *task = taskFromID(id);
                if (task && task->isGroup()) {
                    if (auto *group = dynamic_cast<Group *>(task))
                        group->forgetLengthBound();
                }
            }
        } else {
            ++m_redateStamp;
        }
        // The items after a loop of the order read each other before they are placed: they start
        // from one place (and their groups from the span that gives them), so that where they land
        // depends on nothing the last placement left.
        const bool loopAhead = part ? !ids.isEmpty() : !m_loopRegion.empty();
        const OptionalDate parking = m_direction == kDirectionForward ? m_startDate : m_endDate;
        auto park = [&](qsizetype from) {
            std::unordered_set<qint64> groups;
            for (qsizetype i = from; i < ids.size(); ++i) {
                TaskProtocolMTG *task = taskFromID(ids.at(i));
                // A pinned item keeps its dates.
                if (!task || task->isStartDateConstant() || task->isEndDateConstant())
                    continue;
                task->parkForRedate(*parking);
                if (task->isGroup())
                    groups.insert(ids.at(i));
            }
            // The deepest first: a group's span is its children's.
            for (Group *group : groupsDeepestFirst(groups))
                group->reloadDates();
        };
        const qsizetype parkAt = loopAhead && parking ? ids.indexOf(m_loopFirst) : -1;
        // One walk over the order; false when cancelled.
        auto walk = [&](bool first) {
            for (qsizetype i = 0; i < ids.size(); ++i) {
                if (first && progress && i > 0 && i % reportEvery == 0 && !progress->tell(i, ids.size()))
                    return false;
                if (first && i == parkAt)
                    park(i);
                const qint64 id = ids.at(i);
                TaskProtocolMTG *task = taskFromID(id);
                if (!task)
                    continue;
                countPlacement();
                if (task->isGroup()) {
                    if (auto *group = dynamic_cast<Group *>(task)) {
                        boundThroughLength = boundThroughLength || group->isBoundThroughLength();
                        group->settlePlacedChildren();
                    } else if (FatherProtocol *father = task->asFather()) {
                        father->reloadDates();
                    }
                } else {
                    task->enumerateStartDate();
                }
            }
            return true;
        };
        // Groups bound through their lengths can depend on each other's children, which no order
        // settles in one walk: the walk is repeated until it moves nothing.
        if (walk(true) && boundThroughLength) {
            // The lengths too: a group's length, which its relations' bounds are walked by, can change
            // with the same span (another calendar, other people below it).
            auto dates = [&] {
                std::vector<std::tuple<OptionalDate, OptionalDate, double>> all;
                all.reserve(size_t(ids.size()));
                for (qint64 id : ids) {
                    const TaskProtocolMTG *task = taskFromID(id);
                    all.emplace_back(task ? task->startDate() : std::nullopt, task ? task->endDate() : std::nullopt,
                                     task ? task->duration() : 0.0);
                }
                return all;
            };
            for (int again = 0; again < 8; ++again) {
                const auto before = dates();
                walk(false);
                if (dates() == before)
                    break;
            }
        }
    }
    --m_changeGathering;
    m_bulkRedate = false;
    m_snappedStart.reset();
    if (!m_passRunning)
        runOwedCriticalPath();
    if (!m_passRunning && m_changeGathering == 0)
        postGatheredChanges();
}
