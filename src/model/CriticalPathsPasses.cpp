/*
 * Computes the dates of the other planning direction for the items of a project: late finish and
 * late start when planning forward, early start and early finish when planning backward. A pass
 * can first refresh its cached visiting order, refills a table of items and relations when that is
 * stale, then walks the order once and writes the results onto the items. The walk reads dates
 * written earlier in the same walk to related items and to children, which is why the order
 * matters. Branch ends travel the same way, copied from item to item along the relations. During a
 * pass, look-ups and working-time walks go through the table and engine held in the object.
 */
#include "model/CriticalPaths.h"

#include "model/ProjectHost.h"
#include "model/Project.h"
#include "model/Relation.h"
#include "model/SchedulingEnvironment.h"
#include "model/TaskProtocol.h"

#include <algorithm>

namespace {

// A missing date on either side answers false, so in the comparisons below an undated bound never
// displaces a dated one.
bool isEarlier(OptionalDate a, OptionalDate b)
{
    return a && b && *a < *b;
}

// The first (or last) item of a stable ascending sort by the key, where an item without the date
// sorts after every dated one.
template <typename Key>
TaskProtocolMTG *firstByDate(const std::vector<TaskProtocolMTG *> &items, Key key)
{
    // The strict comparison keeps the first of equal dates, and an undated item stays best just
    // until a dated one turns up. An empty list gives null, so callers test for children first.
    TaskProtocolMTG *best = nullptr;
    OptionalDate bestDate;
    for (TaskProtocolMTG *item : items) {
        const OptionalDate date = key(item);
        if (!best || (date && (!bestDate || *date < *bestDate))) {
            best = item;
            bestDate = date;
        }
    }
    return best;
}

// The mirror of the search above: it gives the item that would end up last in that sort, so the
// later of equal dates wins and an undated item beats every dated one. Items dated 3, 5 and 5 give
// the third; add an undated item anywhere and that one is returned, with an empty date for the
// caller to handle.
template <typename Key>
TaskProtocolMTG *lastByDate(const std::vector<TaskProtocolMTG *> &items, Key key)
{
    TaskProtocolMTG *best = nullptr;
    OptionalDate bestDate;
    for (TaskProtocolMTG *item : items) {
        const OptionalDate date = key(item);
        if (!best || !date || (bestDate && *date >= *bestDate)) {
            best = item;
            bestDate = date;
        }
    }
    return best;
}

// Inverts an order, from place-to-identifier into identifier-to-place, so that a look-up during a
// pass can index the table's item list directly.
QHash<qint64, int> positionsIn(const QList<qint64> &order)
{
    QHash<qint64, int> positions;
    positions.reserve(order.size());
    for (qsizetype i = 0; i < order.size(); ++i)
        positions.insert(order[i], int(i));
    return positions;
}

} // namespace

SchedulingEnvironment *CriticalPaths::engine() const
{
    // The engine is fixed when a pass starts, which spares a walk through project and environment
    // for each date computed.
    if (m_inPass)
        return m_passEngine;
    const Project *p = project();
    return p ? p->environment() : nullptr;
}

OptionalDate CriticalPaths::plus(const TaskProtocolMTG *task, double seconds, OptionalDate date) const
{
    SchedulingEnvironment *walker = engine();
    if (!walker || !date)
        return std::nullopt;
    // The sign picks the direction and the walk gets the magnitude: -3600 goes 3600 seconds back.
    // The closing flag belongs to the walk's direction, true going back and false going on, and
    // minus() keeps the same pairing.
    if (seconds < 0)
        return walker->minusWorkTimeIntervalDuration(task, -seconds, *date, true);
    return walker->addWorkTimeIntervalDuration(task, seconds, *date, false);
}

OptionalDate CriticalPaths::minus(const TaskProtocolMTG *task, double seconds, OptionalDate date) const
{
    SchedulingEnvironment *walker = engine();
    if (!walker || !date)
        return std::nullopt;
    if (seconds < 0)
        return walker->addWorkTimeIntervalDuration(task, -seconds, *date, false);
    return walker->minusWorkTimeIntervalDuration(task, seconds, *date, true);
}

// Every relation identifier is looked up once, and so is the task at its other end.
int CriticalPaths::linksOf(const TaskProtocolMTG *task, bool outgoing, std::vector<Link> &links) const
{
    // The caller's vector is emptied first, even when there is no project, so one buffer can serve
    // many items.
    links.clear();
    const Project *p = project();
    if (!p)
        return 0;
    int opposite = 0;
    const qint64 id = task->uniqueID();
    for (qint64 relationID : task->relations()) {
        const Relation *relation = p->relationFromID(relationID);
        if (!relation)
            continue;
        // A relation from an item to itself matches the first test and counts as a link, not as an
        // opposite one. The other end may be null when its task is missing; the link is kept all
        // the same, and the bound functions deal with it.
        if ((outgoing ? relation->from() : relation->to()) == id)
            links.push_back({relation, lookUp(outgoing ? relation->to() : relation->from())});
        else if ((outgoing ? relation->to() : relation->from()) == id)
            ++opposite;
    }
    // Ascending identifiers make the result independent of the order in which the item lists its
    // relations. That matters because on equal dates the first link examined supplies the branch
    // end.
    if (links.size() > 1) {
        std::sort(links.begin(), links.end(),
                  [](const Link &a, const Link &b) { return a.relation->uniqueID() < b.relation->uniqueID(); });
    }
    return opposite;
}

// ---- forward-direction pass: late dates ---------------------------------------------------------

void CriticalPaths::criticalPathDirectionForward(bool newOrder)
{
    if (!project())
        return;
    // Without a new order the pass runs over the cached one, however old; if none was ever built,
    // it visits nothing.
    if (newOrder)
        refreshOrder(true);
    runPass(true);
}

namespace {
// Scrambles the bits so that nearby identifiers give unrelated values. Each step can be undone
// (the multipliers are odd), so two different inputs never give the same output.
quint64 mixed(quint64 value)
{
    value += 0x9e3779b97f4a7c15ULL;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}

// Nesting makes the position of each argument count, so swapping the two ends of a relation
// changes the digest.
quint64 mixed(quint64 a, quint64 b, quint64 c)
{
    return mixed(mixed(mixed(a) ^ b) ^ c);
}
} // namespace

// Order-free sums of per-item digests: the project's maps may enumerate in any order.
quint64 CriticalPaths::graphSignature() const
{
    const Project *p = project();
    if (!p)
        return 0;
    // The last argument also tags the kind of entry: 1 for the counts, 2 or 3 for an item, 5 for
    // an item's view of a relation. Relation records use the far end times 8 plus 7, so an end of
    // 4 gives 39, which cannot coincide with the other tags. Keep the tags distinct when adding an
    // entry.
    quint64 sum = mixed(quint64(p->allTasks().size()), quint64(p->relations().size()), 1);
    for (const auto &[id, task] : p->allTasks()) {
        sum += mixed(quint64(id), quint64(task->father()), task->isGroup() ? 3 : 2);
        for (qint64 relationID : task->relations())
            sum += mixed(quint64(id), quint64(relationID), 5);
    }
    const QHash<qint64, Relation *> &relations = p->relations();
    for (auto it = relations.cbegin(); it != relations.cend(); ++it) {
        const Relation *relation = it.value();
        // Type and lag are left out, so editing just those does not rebuild an order; the passes
        // read both from the relation when they compute a bound.
        sum += relation ? mixed(quint64(it.key()), quint64(relation->from()), quint64(relation->to()) * 8 + 7)
                        : mixed(quint64(it.key()), 11, 13);
    }
    return sum;
}

CriticalPaths::GraphStamp CriticalPaths::stampNow() const
{
    const Project *p = project();
    return {p ? p->graphIdentity() : 0, graphgeneration::current()};
}

void CriticalPaths::refreshOrder(bool forward)
{
    // Two checks, the cheap one first. An unchanged stamp ends the work without touching an item;
    // a changed one leads to the digest, which goes over all items and relations, and the order is
    // rebuilt only if that differs too.
    const GraphStamp stamp = stampNow();
    GraphStamp &checked = forward ? m_forwardChecked : m_backwardChecked;
    if (checked == stamp && m_childrenChecked == stamp)
        return;
    const quint64 signature = graphSignature();
    std::optional<quint64> &held = forward ? m_forwardSignature : m_backwardSignature;
    if (held != signature) {
        QList<qint64> &order = forward ? m_tasksForwardDirection : m_tasksBackwardDirection;
        // Positions must be replaced together with the order, and the table's stamp is cleared
        // because its rows run parallel to the order that has just been replaced.
        order = peelingOrder(allTasksObjects(), forward);
        (forward ? m_forwardPositions : m_backwardPositions) = positionsIn(order);
        (forward ? m_forwardTable : m_backwardTable).stamp = {};
        held = signature;
    }
    // The children are shared by both directions under a signature of their own. A forward refresh
    // followed by a backward one on the same structure therefore gathers them once.
    if (m_childrenSignature != signature) {
        collectChildren();
        m_childrenSignature = signature;
    }
    checked = stamp;
    m_childrenChecked = stamp;
}

void CriticalPaths::adoptOrdersFrom(const CriticalPaths &other)
{
    if (&other == this)
        return;
    // What is copied consists of identifiers and digests, which keep their meaning in another
    // project. The pass tables hold pointers to the other settings' items and are not copied.
    m_tasksForwardDirection = other.m_tasksForwardDirection;
    m_tasksBackwardDirection = other.m_tasksBackwardDirection;
    m_forwardPositions = other.m_forwardPositions;
    m_backwardPositions = other.m_backwardPositions;
    m_childIDs = other.m_childIDs;
    m_forwardSignature = other.m_forwardSignature;
    m_backwardSignature = other.m_backwardSignature;
    m_childrenSignature = other.m_childrenSignature;
    // Checked against another project: the digest decides again.
    m_forwardChecked = m_backwardChecked = m_childrenChecked = {};
    m_forwardTable.stamp = m_backwardTable.stamp = {};
}

TaskProtocolMTG *CriticalPaths::lookUp(qint64 taskID) const
{
    if (m_inPass && m_passPositions && m_passTable) {
        // Inside a pass the table answers first, including with null for an item of the order that
        // is gone. Identifiers outside the order go on to the project.
        const int position = m_passPositions->value(taskID, -1);
        if (position >= 0 && size_t(position) < m_passTable->tasks.size())
            return m_passTable->tasks[size_t(position)];
    }
    const Project *p = project();
    return p ? p->taskFromID(taskID) : nullptr;
}

// Runs inside the pass (the look-ups find the items of the order).
void CriticalPaths::fillPassTable(PassTable &table, const QList<qint64> &order, bool forward)
{
    const size_t count = size_t(order.size());
    table.links.clear();
    // The links of all items lie in one array, and place i owns the range from firstLink[i] up to,
    // but not including, firstLink[i + 1]. Items with 2, 0 and 1 links give 0, 2, 2, 3. A missing
    // item must still write its entry, or the ranges after it would be wrong.
    table.firstLink.assign(count + 1, 0);
    table.opposite.assign(count, 0);
    for (size_t i = 0; i < count; ++i) {
        if (const TaskProtocolMTG *task = table.tasks[i]) {
            table.opposite[i] = linksOf(task, forward, m_links);
            table.links.insert(table.links.end(), m_links.begin(), m_links.end());
        }
        table.firstLink[i + 1] = int(table.links.size());
    }
}

// Each item of the cached order, in turn: its dates of the other direction, then its start slack. An
// item deleted since the order was built is passed over; one converted to another kind is found under
// its identifier.
void CriticalPaths::runPass(bool forward)
{
    Project *p = project();
    const QList<qint64> &order = forward ? m_tasksForwardDirection : m_tasksBackwardDirection;
    PassTable &table = forward ? m_forwardTable : m_backwardTable;
    const GraphStamp stamp = stampNow();
    // True means the table has to be filled anew, because the structure moved on or the order has
    // another length.
    const bool fresh = table.stamp != stamp || table.tasks.size() != size_t(order.size());
    if (fresh) {
        table.tasks.assign(size_t(order.size()), nullptr);
        for (qsizetype i = 0; i < order.size(); ++i)
            table.tasks[size_t(i)] = p->taskFromID(order[i]);
    }
    // The item list has to be complete and the pass state set before fillPassTable runs, since
    // lookUp finds the other ends through both.
    m_passPositions = forward ? &m_forwardPositions : &m_backwardPositions;
    m_passProject = p;
    m_passEngine = p->environment();
    m_passTable = &table;
    m_inPass = true;
    if (fresh) {
        fillPassTable(table, order, forward);
        table.stamp = stamp;
    }
    const size_t count = table.tasks.size();
    for (size_t i = 0; i < count; ++i) {
        TaskProtocolMTG *task = table.tasks[i];
        if (!task)
            continue;
        // The span points into the table's own array, so nothing in the loop may refill or grow
        // that array.
        const std::span<const Link> links(table.links.data() + table.firstLink[i],
                                          size_t(table.firstLink[i + 1] - table.firstLink[i]));
        // Late start is counted back from late finish, and early finish on from early start, so
        // the two calls of each branch cannot be swapped. The slack is refreshed once both dates
        // are in place.
        if (forward) {
            lateFinish(task, links, table.opposite[i]);
            calculatingLateStartDateTask(task);
        } else {
            earlyStart(task, links);
            earlyFinish(task, !links.empty());
        }
        task->refreshStartDateTimeReserve();
    }
    m_inPass = false;
    m_passPositions = nullptr;
    m_passTable = nullptr;
    // Whatever the pass set off that changed the structure is seen by the next one.
    if (graphgeneration::current() != stamp.generation)
        table.stamp = {};
}

void CriticalPaths::lateFinish(TaskProtocolMTG *task, std::span<const Link> successors, int predecessorCount)
{
    const Project *p = project();
    if (!p)
        return;
    if (!successors.empty()) {
        // An item with a predecessor of its own, or one at the top level, is bounded by its own
        // successors alone. Otherwise the start-to-start links of its enclosing groups join in,
        // placed ahead of its own, so they win ties for the branch end.
        if (predecessorCount > 0 || task->father() < 0) {
            task->setLateFinishDate(minLateFinishWith(task, successors));
            return;
        }
        std::vector<Link> bounding = groupStartToStartLinks(task);
        bounding.insert(bounding.end(), successors.begin(), successors.end());
        task->setLateFinishDate(minLateFinishWith(task, bounding));
        return;
    }
    // With no successors, the item is the end of its own branch. Its late finish comes from the
    // enclosing groups, or from the project end at the top level.
    OptionalDate late = parentGroupOf(task) ? groupsLateFinish(task) : p->endDate();
    task->setBranchFinishUniqueID(task->uniqueID());
    task->setBranchFinishDate(task->endDate());
    if (task->isGroup()) {
        const std::vector<TaskProtocolMTG *> children = childrenOf(task);
        if (!children.empty()) {
            // The child that is scheduled to end last is chosen, not the one with the latest late
            // finish. Children ending on day 10 and 14 with late finishes 20 and 18 give the group
            // 18. The group reads a date the pass wrote to the child, so children must be visited
            // first.
            const TaskProtocolMTG *last = lastByDate(children, [](const TaskProtocolMTG *t) { return t->endDate(); });
            late = last->lateFinishDate();
            task->setBranchFinishUniqueID(last->uniqueID());
            task->setBranchFinishDate(last->endDate());
        }
    }
    task->setLateFinishDate(late);
}

// A start-to-start relation leaving an enclosing group bounds every descendant without a predecessor
// of its own, as if it left that descendant.
std::vector<CriticalPaths::Link> CriticalPaths::groupStartToStartLinks(const TaskProtocolMTG *task) const
{
    std::vector<Link> links;
    const Project *p = project();
    if (!p)
        return links;
    for (const TaskProtocolMTG *group : ancestorsOf(task)) {
        const size_t first = links.size();
        for (qint64 id : group->relations()) {
            const Relation *relation = p->relations().value(id);
            if (relation && relation->from() == group->uniqueID() && relation->typeOfRelation() == kStartToStart)
                links.push_back({relation, p->taskFromID(relation->to())});
        }
        // Sorting covers just the links added for this group, so the groups keep the order in
        // which ancestorsOf lists them.
        std::sort(links.begin() + qsizetype(first), links.end(),
                  [](const Link &a, const Link &b) { return a.relation->uniqueID() < b.relation->uniqueID(); });
    }
    return links;
}

// The earliest bound over the enclosing groups that have successors, each group standing in for the
// item with its own duration, end and branch fields.
OptionalDate CriticalPaths::groupsLateFinish(TaskProtocolMTG *task)
{
    const Project *p = project();
    if (!p)
        return std::nullopt;
    OptionalDate result;
    bool found = false;
    std::vector<Link> successors;
    for (TaskProtocolMTG *group : ancestorsOf(task)) {
        linksOf(group, true, successors);
        if (successors.empty())
            continue;
        // This also writes the branch end of the group, not of the item that asked. Groups without
        // successors are skipped, and if none has any, the project end applies.
        const OptionalDate bound = minLateFinishWith(group, successors);
        if (!found || isEarlier(bound, result)) {
            result = bound;
            found = true;
        }
    }
    return found ? result : p->endDate();
}

// The branch step runs first: the start-to-start and start-to-finish bounds compare with the fresh
// branch end. The latest branch end wins, the earliest bound wins; on equal dates the first examined.
OptionalDate CriticalPaths::minLateFinishWith(TaskProtocolMTG *task, std::span<const Link> successors)
{
    const Project *p = project();
    if (!p)
        return std::nullopt;
    bool first = true;
    for (const Link &link : successors) {
        if (!link.other)
            continue;
        const OptionalDate branch = link.other->branchFinishDate();
        // The first successor found overwrites whatever an earlier pass left in the branch fields;
        // later ones must be strictly later. Branch ends 12, 15 and 15 leave the 15 of the second
        // successor.
        if (first || (branch && (!task->branchFinishDate() || *task->branchFinishDate() < *branch))) {
            task->setBranchFinishDate(branch);
            task->setBranchFinishUniqueID(link.other->branchFinishUniqueID());
            first = false;
        }
    }
    const OptionalDate projectEnd = p->endDate();
    if (successors.empty())
        return projectEnd;
    OptionalDate result;
    bool seeded = false;
    for (const Link &link : successors) {
        OptionalDate bound = lateFinishBound(link, task);
        // A link that yields no date, for example because its successor is missing, counts as the
        // project end and still takes part in the minimum.
        if (!bound)
            bound = projectEnd;
        if (!seeded || isEarlier(bound, result)) {
            result = bound;
            seeded = true;
        }
    }
    return result;
}

OptionalDate CriticalPaths::lateFinishBound(const Link &link, TaskProtocolMTG *task)
{
    const TaskProtocolMTG *successor = link.other;
    if (!successor)
        return std::nullopt;
    const double lag = link.relation->connectionTimeBuffer();
    // The lag is taken off because the search runs from the successor back to the item. A zero lag
    // leaves the date as it is, without a walk.
    auto lagged = [&](OptionalDate date) { return lag == 0.0 ? date : minus(task, lag, date); };
    OptionalDate bound;
    switch (link.relation->typeOfRelation()) {
    case kFinishToStart: bound = lagged(successor->lateStartDate()); break;
    case kFinishToFinish: bound = lagged(successor->lateFinishDate()); break;
    case kStartToFinish:
        // The relation limits the item's start, so the item's duration is added to turn that into
        // a limit on its finish. A bound level with the branch end already gives way to the
        // project end here; under start-to-start it has to be later.
        bound = lagged(plus(task, task->duration(), successor->lateFinishDate()));
        if (bound && task->branchFinishDate() && *bound >= *task->branchFinishDate())
            bound = project()->endDate();
        break;
    case kStartToStart:
        // In working hours, a successor's late start at 8, a duration of 4 and a lag of 1 give 8 +
        // 4 - 1 = 11. With a branch end of 10 the bound becomes the project end; with 11 or later
        // it stays 11.
        bound = lagged(plus(task, task->duration(), successor->lateStartDate()));
        if (isEarlier(task->branchFinishDate(), bound))
            bound = project()->endDate();
        break;
    default: return std::nullopt;
    }
    // The late finish never lies before the scheduled finish.
    if (isEarlier(bound, task->endDate()))
        bound = task->endDate();
    return bound;
}

void CriticalPaths::calculatingLateStartDateTask(TaskProtocolMTG *task)
{
    if (task->isMileStone())
        task->setLateStartDate(task->lateFinishDate());
    else
        task->setLateStartDate(minus(task, task->duration(), task->lateFinishDate()));
    // For a group with children, the earliest late start among them replaces the value just
    // derived from its duration, so the children's late starts must already be written.
    if (!task->isGroup())
        return;
    const std::vector<TaskProtocolMTG *> children = childrenOf(task);
    if (!children.empty()) {
        const TaskProtocolMTG *first = firstByDate(children, [](const TaskProtocolMTG *t) { return t->lateStartDate(); });
        task->setLateStartDate(first->lateStartDate());
    }
}

// ---- backward-direction pass: early dates -------------------------------------------------------

void CriticalPaths::criticalPathDirectionBackward(bool newOrder)
{
    if (!project())
        return;
    if (newOrder)
        refreshOrder(false);
    runPass(false);
}

void CriticalPaths::earlyStart(TaskProtocolMTG *task, std::span<const Link> predecessors)
{
    const Project *p = project();
    if (!p)
        return;
    TaskProtocolMTG *parent = parentGroupOf(task);
    if (!predecessors.empty()) {
        // This call also sets the item's branch start, which is why this path returns without
        // touching those fields again.
        OptionalDate early = maxEarlyStartWith(task, predecessors);
        if (parent) {
            std::vector<Link> parentPredecessors;
            linksOf(parent, false, parentPredecessors);
            // The enclosing groups are consulted when the direct parent has predecessors, and
            // their bound can only move the early start later.
            if (!parentPredecessors.empty()) {
                const OptionalDate fromGroups = groupsEarlyStart(task);
                if (isEarlier(early, fromGroups))
                    early = fromGroups;
            }
        }
        task->setEarlyStartDate(early);
        return;
    }
    // With no predecessors, the item starts its own branch, and the enclosing groups or the
    // project start supply the early start.
    OptionalDate early = parent ? groupsEarlyStart(task) : p->startDate();
    task->setBranchStartDate(task->startDate());
    task->setBranchStartUniqueID(task->uniqueID());
    if (task->isGroup()) {
        const std::vector<TaskProtocolMTG *> children = childrenOf(task);
        if (!children.empty()) {
            // Earliest start; equal starts go by outline position.
            const TaskProtocolMTG *first = nullptr;
            for (const TaskProtocolMTG *child : children) {
                const OptionalDate a = child->startDate();
                const OptionalDate b = first ? first->startDate() : std::nullopt;
                // Two undated children also count as equal and go by position; an undated child
                // never displaces a dated one. Starts of 5 and 5 at positions 3 and 2 select the
                // second child.
                if (!first || (a && (!b || *a < *b)) || (a == b && child->currentPosition() < first->currentPosition()))
                    first = child;
            }
            early = first->earlyStartDate();
            task->setBranchStartDate(first->startDate());
            task->setBranchStartUniqueID(first->uniqueID());
        }
    }
    task->setEarlyStartDate(early);
}

OptionalDate CriticalPaths::groupsEarlyStart(TaskProtocolMTG *task)
{
    const Project *p = project();
    if (!p)
        return std::nullopt;
    OptionalDate result;
    bool found = false;
    std::vector<Link> predecessors;
    for (TaskProtocolMTG *group : ancestorsOf(task)) {
        linksOf(group, false, predecessors);
        if (predecessors.empty())
            continue;
        // As in the late pass, the group stands in for the item: its duration and scheduled start
        // shape the bound, and its branch start is written.
        const OptionalDate bound = maxEarlyStartWith(group, predecessors);
        if (!found || isEarlier(result, bound)) {
            result = bound;
            found = true;
        }
    }
    return found ? result : p->startDate();
}

// The latest branch start wins, the latest bound wins; on equal dates the first examined.
OptionalDate CriticalPaths::maxEarlyStartWith(TaskProtocolMTG *task, std::span<const Link> predecessors)
{
    const Project *p = project();
    if (!p)
        return std::nullopt;
    bool first = true;
    for (const Link &link : predecessors) {
        if (!link.other)
            continue;
        const OptionalDate branch = link.other->branchStartDate();
        // The first predecessor found replaces the values left from before, and a later one needs
        // a strictly later branch start.
        if (first || (branch && (!task->branchStartDate() || *task->branchStartDate() < *branch))) {
            task->setBranchStartDate(branch);
            task->setBranchStartUniqueID(link.other->branchStartUniqueID());
            first = false;
        }
    }
    const OptionalDate projectStart = p->startDate();
    if (predecessors.empty())
        return projectStart;
    OptionalDate result;
    bool seeded = false;
    for (const Link &link : predecessors) {
        OptionalDate bound = earlyStartBound(link, task);
        // A link without a usable date stands for the project start, which still competes for the
        // maximum.
        if (!bound)
            bound = projectStart;
        if (!seeded || isEarlier(result, bound)) {
            result = bound;
            seeded = true;
        }
    }
    return result;
}

// Lags are added on the item's line, durations taken off it. The start-to-finish and finish-to-finish
// bounds compare with the predecessor's branch start.
OptionalDate CriticalPaths::earlyStartBound(const Link &link, TaskProtocolMTG *task)
{
    const TaskProtocolMTG *predecessor = link.other;
    if (!predecessor)
        return std::nullopt;
    const double lag = link.relation->connectionTimeBuffer();
    auto lagged = [&](OptionalDate date) { return lag == 0.0 ? date : plus(task, lag, date); };
    OptionalDate bound;
    switch (link.relation->typeOfRelation()) {
    case kFinishToStart: bound = lagged(predecessor->earlyFinishDate()); break;
    case kStartToStart: bound = lagged(predecessor->earlyStartDate()); break;
    case kStartToFinish:
        bound = lagged(minus(task, task->duration(), predecessor->earlyStartDate()));
        if (isEarlier(bound, predecessor->branchStartDate()))
            bound = project()->startDate();
        break;
    case kFinishToFinish:
        // The relation limits the item's finish, so its duration is taken off to get a start. An
        // early finish at 10, a duration of 4 and a lag of 1 give 10 - 4 + 1 = 7. If the
        // predecessor's branch starts at 8, the project start is used instead; a branch start of 7
        // leaves the bound alone.
        bound = lagged(minus(task, task->duration(), predecessor->earlyFinishDate()));
        if (isEarlier(bound, predecessor->branchStartDate()))
            bound = project()->startDate();
        break;
    default: return std::nullopt;
    }
    // The early start never lies after the scheduled start.
    if (isEarlier(task->startDate(), bound))
        bound = task->startDate();
    return bound;
}

void CriticalPaths::earlyFinish(TaskProtocolMTG *task, bool hasPredecessors)
{
    // Reads the early start just stored by earlyStart, so it has to run after it.
    OptionalDate finish =
        task->isMileStone() ? task->earlyStartDate() : plus(task, task->duration(), task->earlyStartDate());
    if (task->isGroup()) {
        const std::vector<TaskProtocolMTG *> children = childrenOf(task);
        if (!children.empty()) {
            const TaskProtocolMTG *last =
                lastByDate(children, [](const TaskProtocolMTG *t) { return t->earlyFinishDate(); });
            const OptionalDate childFinish = last->earlyFinishDate();
            // Without predecessors the children decide the group's finish, even if that is
            // earlier. With them the later date stands: 9 from the duration against 7 from the
            // children keeps 9, while 12 from the children replaces it.
            if (!hasPredecessors || isEarlier(finish, childFinish))
                finish = childFinish;
        }
    }
    task->setEarlyFinishDate(finish);
}
