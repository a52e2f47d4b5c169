/*
 * Works out how late each task may start and finish, and how early, from its relations, its
 * enclosing groups and its children. One pass goes over a stored order of task identifiers and
 * sets late dates from successors; the other mirrors it and sets early dates from predecessors.
 * For each task the relations become bounds, and the earliest late finish or the latest early
 * start wins. The passes also carry a branch end or branch start along the relations, which some
 * bounds are compared with. A task reads dates already stored on its neighbours and children, so
 * these have to come before it in the order.
 */
#include "scheduling/CriticalPaths.h"

#include "document/VLDocument.h"
#include "model/Project.h"
#include "scheduling/Relation.h"
#include "scheduling/SchedulingEnvironment.h"
#include "scheduling/TaskProtocol.h"

#include <algorithm>

namespace {

// False as soon as either date is missing, so the minimum and maximum loops keep the value they
// hold when a bound has no date.
bool isEarlier(OptionalDate a, OptionalDate b)
{
    return a && b && *a < *b;
}

// The item's relations that leave it (or enter it), by ascending identifier so that ties between
// equal dates are settled the same way on every run.
void collectRelations(const Project *project, const TaskProtocolMTG *task, bool outgoing,
                      std::vector<Relation *> &out)
{
    // Remembered as an index because push_back may move the storage. Only the part appended here
    // is sorted, so relations the caller put in before keep their places.
    const size_t first = out.size();
    for (qint64 id : task->relations()) {
        Relation *relation = project->relationFromID(id);
        if (relation && (outgoing ? relation->from() : relation->to()) == task->uniqueID())
            out.push_back(relation);
    }
    std::sort(out.begin() + qsizetype(first), out.end(),
              [](const Relation *a, const Relation *b) { return a->uniqueID() < b->uniqueID(); });
}

// Applies the same test as collectRelations, so true here means that collecting in the same
// direction gives a non-empty list. A relation counts even when the task at its other end cannot
// be found.
bool hasRelations(const Project *project, const TaskProtocolMTG *task, bool outgoing)
{
    for (qint64 id : task->relations()) {
        const Relation *relation = project->relationFromID(id);
        if (relation && (outgoing ? relation->from() : relation->to()) == task->uniqueID())
            return true;
    }
    return false;
}

// The first (or last) item of a stable ascending sort by the key, where an item without the date
// sorts after every dated one.
template <typename Key>
TaskProtocolMTG *firstByDate(const std::vector<TaskProtocolMTG *> &items, Key key)
{
    TaskProtocolMTG *best = nullptr;
    OptionalDate bestDate;
    for (TaskProtocolMTG *item : items) {
        const OptionalDate date = key(item);
        // The strict comparison lets the earlier item keep a tie. An undated item is returned only
        // when no item has a date.
        if (!best || (date && (!bestDate || *date < *bestDate))) {
            best = item;
            bestDate = date;
        }
    }
    return best;
}

template <typename Key>
TaskProtocolMTG *lastByDate(const std::vector<TaskProtocolMTG *> &items, Key key)
{
    TaskProtocolMTG *best = nullptr;
    OptionalDate bestDate;
    for (TaskProtocolMTG *item : items) {
        const OptionalDate date = key(item);
        // On equal dates the later item wins: ends of 3, 5 and 5 June give the second 5 June. An
        // undated item counts as last, and once it is held only another undated one replaces it.
        if (!best || !date || (bestDate && *date >= *bestDate)) {
            best = item;
            bestDate = date;
        }
    }
    return best;
}

} // namespace

// Null without a project or without its environment; plus and minus then return no date.
SchedulingEnvironment *CriticalPaths::engine() const
{
    const Project *p = project();
    return p ? p->environment() : nullptr;
}

// Moves a date forward by working time on the task's line.
OptionalDate CriticalPaths::plus(const TaskProtocolMTG *task, double seconds, OptionalDate date) const
{
    SchedulingEnvironment *walker = engine();
    if (!walker || !date)
        return std::nullopt;
    // A negative amount walks the other way: -3600 takes one hour of work off. The last argument
    // is false whenever time is added and true whenever it is taken off, here and in minus, so
    // both give the same result for the same move.
    if (seconds < 0)
        return walker->minusWorkTimeIntervalDuration(task, -seconds, *date, true);
    return walker->addWorkTimeIntervalDuration(task, seconds, *date, false);
}

// The mirror of plus: a negative amount, such as a negative lag, moves the date forward.
OptionalDate CriticalPaths::minus(const TaskProtocolMTG *task, double seconds, OptionalDate date) const
{
    SchedulingEnvironment *walker = engine();
    if (!walker || !date)
        return std::nullopt;
    if (seconds < 0)
        return walker->addWorkTimeIntervalDuration(task, -seconds, *date, false);
    return walker->minusWorkTimeIntervalDuration(task, seconds, *date, true);
}

// ---- forward-direction pass: late dates ---------------------------------------------------------

void CriticalPaths::criticalPathDirectionForward(bool newOrder)
{
    if (!project())
        return;
    // Without a new order the one from the last call is used again, so a task added since is not
    // visited.
    if (newOrder)
        m_tasksForwardDirection = peelingOrder(allTasksObjects(), true);
    // The flag and m_children serve the loop only and are reset after it; a return added inside
    // the loop would have to reset them too.
    m_inPass = true;
    collectChildren();
    const Project *p = project();
    for (qint64 id : m_tasksForwardDirection) {
        // The order holds identifiers, not pointers, so one that no longer leads to a task is
        // skipped.
        TaskProtocolMTG *task = p->taskFromID(id);
        if (!task)
            continue;
        // The finish has to come first, as the late start is counted back from it.
        calculatingLateFinishDateTask(task);
        calculatingLateStartDateTask(task);
        task->refreshStartDateTimeReserve();
    }
    m_inPass = false;
    m_children.clear();
}

void CriticalPaths::calculatingLateFinishDateTask(TaskProtocolMTG *task)
{
    const Project *p = project();
    if (!p)
        return;
    // With relations of its own leaving it, a task takes its late finish from them even if it has
    // children. The branch end is set on the way, in minLateFinishDate.
    if (hasRelations(p, task, true)) {
        task->setLateFinishDate(minLateFinishDateSuccessors(task));
        return;
    }
    // With nothing leaving the task, the enclosing groups bound it, or the project end at the top
    // level. The task then ends its own branch.
    OptionalDate lateFinish = parentGroupOf(task) ? minLateFinishDateSuccessorsFaters(task) : p->endDate();
    task->setBranchFinishUniqueID(task->uniqueID());
    task->setBranchFinishDate(task->endDate());
    const std::vector<TaskProtocolMTG *> children = childrenOf(task);
    if (!children.empty()) {
        const TaskProtocolMTG *last = lastByDate(children, [](const TaskProtocolMTG *t) { return t->endDate(); });
        // The child that is scheduled to end last decides, not the one with the latest late
        // finish. If one child ends on 5 June with late finish 9 June and another ends on 7 June
        // with late finish 7 June, the group gets 7 June.
        lateFinish = last->lateFinishDate();
        task->setBranchFinishUniqueID(last->uniqueID());
        task->setBranchFinishDate(last->endDate());
    }
    task->setLateFinishDate(lateFinish);
}

// A start-to-start relation leaving an enclosing group bounds every descendant without a predecessor
// of its own, as if it left that descendant.
OptionalDate CriticalPaths::minLateFinishDateSuccessors(TaskProtocolMTG *task)
{
    const Project *p = project();
    if (!p)
        return std::nullopt;
    std::vector<Relation *> bounding;
    if (!hasRelations(p, task, false)) {
        for (const TaskProtocolMTG *group : ancestorsOf(task)) {
            std::vector<Relation *> groupRelations;
            for (qint64 id : group->relations()) {
                Relation *relation = p->relations().value(id);
                if (relation && relation->from() == group->uniqueID() && relation->typeOfRelation() == kStartToStart)
                    groupRelations.push_back(relation);
            }
            std::sort(groupRelations.begin(), groupRelations.end(),
                      [](const Relation *a, const Relation *b) { return a->uniqueID() < b->uniqueID(); });
            // The groups' relations go in front of the task's own, each group sorted by itself.
            // The place in the list matters, since the first entry seeds the loops in
            // minLateFinishDate and keeps ties.
            bounding.insert(bounding.end(), groupRelations.begin(), groupRelations.end());
        }
    }
    collectRelations(p, task, true, bounding);
    return minLateFinishDate(task, bounding);
}

OptionalDate CriticalPaths::minLateFinishDateSuccessorsFaters(TaskProtocolMTG *task)
{
    const Project *p = project();
    if (!p)
        return std::nullopt;
    OptionalDate result;
    bool found = false;
    std::vector<Relation *> relations;
    for (TaskProtocolMTG *group : ancestorsOf(task)) {
        relations.clear();
        collectRelations(p, group, true, relations);
        if (relations.empty())
            continue;
        // The bound is worked out for the group, with the group's duration and scheduled end, and
        // this call also rewrites the group's branch end. Group bounds of 20 May and 15 May give
        // 15 May.
        const OptionalDate bound = minLateFinishDate(group, relations);
        if (!found || isEarlier(bound, result)) {
            result = bound;
            found = true;
        }
    }
    return found ? result : p->endDate();
}

// The branch step runs first: the start-to-start and start-to-finish bounds compare with the fresh
// branch end.
OptionalDate CriticalPaths::minLateFinishDate(TaskProtocolMTG *task, const std::vector<Relation *> &successors)
{
    const Project *p = project();
    if (!p)
        return std::nullopt;
    bool first = true;
    for (const Relation *relation : successors) {
        const TaskProtocolMTG *successor = p->taskFromID(relation->to());
        if (!successor)
            continue;
        const OptionalDate branch = successor->branchFinishDate();
        // The latest branch end among the successors is taken over with its identifier: 10, 14 and
        // 12 June give 14 June. The first successor found overwrites whatever an earlier pass
        // left, even with no date.
        if (first || (branch && (!task->branchFinishDate() || *task->branchFinishDate() < *branch))) {
            task->setBranchFinishDate(branch);
            task->setBranchFinishUniqueID(successor->branchFinishUniqueID());
            first = false;
        }
    }
    const OptionalDate projectEnd = p->endDate();
    if (successors.empty())
        return projectEnd;
    OptionalDate result;
    bool seeded = false;
    for (const Relation *relation : successors) {
        OptionalDate bound = getLateFinishDateWithRelation(relation, task);
        // A relation whose successor is not found, or whose type is not handled, counts as the
        // project end and so does not tighten the result.
        if (!bound)
            bound = projectEnd;
        if (!seeded || isEarlier(bound, result)) {
            result = bound;
            seeded = true;
        }
    }
    return result;
}

OptionalDate CriticalPaths::getLateFinishDateWithRelation(const Relation *relation, TaskProtocolMTG *task)
{
    const Project *p = project();
    const TaskProtocolMTG *successor = p ? p->taskFromID(relation->to()) : nullptr;
    if (!successor)
        return std::nullopt;
    const double lag = relation->connectionTimeBuffer();
    // A lag is taken off, since the bound is read from the successor back to this task. A zero lag
    // leaves the date untouched and needs no engine.
    auto lagged = [&](OptionalDate date) { return lag == 0.0 ? date : minus(task, lag, date); };
    OptionalDate bound;
    switch (relation->typeOfRelation()) {
    case kFinishToStart: bound = lagged(successor->lateStartDate()); break;
    case kFinishToFinish: bound = lagged(successor->lateFinishDate()); break;
    case kStartToFinish:
        // The relation limits this task's start, so the duration is added to turn that limit into
        // one for the finish. A result at or past the branch end gives way to the project end.
        bound = lagged(plus(task, task->duration(), successor->lateFinishDate()));
        if (bound && task->branchFinishDate() && *bound >= *task->branchFinishDate())
            bound = p->endDate();
        break;
    case kStartToStart:
        bound = lagged(plus(task, task->duration(), successor->lateStartDate()));
        // Unlike the start-to-finish case, a bound equal to the branch end is kept here; only a
        // later one is replaced.
        if (isEarlier(task->branchFinishDate(), bound))
            bound = p->endDate();
        break;
    default: return std::nullopt;
    }
    // The late finish never lies before the scheduled finish.
    if (isEarlier(bound, task->endDate()))
        bound = task->endDate();
    // With a scheduled finish of 12 May, a bound of 10 May comes back as 12 May. A missing bound
    // stays missing, and the caller puts in the project end.
    return bound;
}

// Needs the late finish set just before. A milestone has both dates equal, without a walk through
// working time.
void CriticalPaths::calculatingLateStartDateTask(TaskProtocolMTG *task)
{
    if (task->isMileStone())
        task->setLateStartDate(task->lateFinishDate());
    else
        task->setLateStartDate(minus(task, task->duration(), task->lateFinishDate()));
    const std::vector<TaskProtocolMTG *> children = childrenOf(task);
    // A group's late start is the earliest one among its children and replaces the value counted
    // back from its own finish.
    if (!children.empty()) {
        const TaskProtocolMTG *first =
            firstByDate(children, [](const TaskProtocolMTG *t) { return t->lateStartDate(); });
        task->setLateStartDate(first->lateStartDate());
    }
}

// ---- backward-direction pass: early dates -------------------------------------------------------

void CriticalPaths::criticalPathDirectionBackward(bool newOrder)
{
    if (!project())
        return;
    // Here predecessors and children have to come before the task, because their early dates are
    // read as they stand.
    if (newOrder)
        m_tasksBackwardDirection = peelingOrder(allTasksObjects(), false);
    m_inPass = true;
    collectChildren();
    const Project *p = project();
    for (qint64 id : m_tasksBackwardDirection) {
        TaskProtocolMTG *task = p->taskFromID(id);
        if (!task)
            continue;
        // The start has to come first, as the early finish is counted on from it.
        calculatingEarlyStartDateTask(task);
        calculatingEarlyFinishDateTask(task);
        task->refreshStartDateTimeReserve();
    }
    m_inPass = false;
    m_children.clear();
}

void CriticalPaths::calculatingEarlyStartDateTask(TaskProtocolMTG *task)
{
    const Project *p = project();
    if (!p)
        return;
    const TaskProtocolMTG *parent = parentGroupOf(task);
    if (hasRelations(p, task, false)) {
        OptionalDate earlyStart = maxEarlyStartDatePrerequisite(task);
        // The groups are asked only if the direct parent has an incoming relation; then all
        // ancestors with one are weighed. The later date wins: 3 June from the task's own
        // relations and 5 June from the groups give 5 June.
        if (parent && hasRelations(p, parent, false)) {
            const OptionalDate fromGroups = maxEarlyStartDatePrerequisiteFaters(task);
            if (isEarlier(earlyStart, fromGroups))
                earlyStart = fromGroups;
        }
        task->setEarlyStartDate(earlyStart);
        return;
    }
    // With nothing entering the task, the groups or the project start bound it, and it begins its
    // own branch.
    OptionalDate earlyStart = parent ? maxEarlyStartDatePrerequisiteFaters(task) : p->startDate();
    task->setBranchStartDate(task->startDate());
    task->setBranchStartUniqueID(task->uniqueID());
    const std::vector<TaskProtocolMTG *> children = childrenOf(task);
    if (!children.empty()) {
        // Earliest start; equal starts go by outline position.
        const TaskProtocolMTG *first = nullptr;
        for (const TaskProtocolMTG *child : children) {
            if (!first) {
                first = child;
                continue;
            }
            const OptionalDate a = child->startDate();
            const OptionalDate b = first->startDate();
            // Undated children come after dated ones, and two undated children compare as equal,
            // so their position decides as well.
            if ((a && (!b || *a < *b)) || (a == b && child->curentPosition() < first->curentPosition()))
                first = child;
        }
        // The group takes the early start of the child scheduled to start first, in place of the
        // bound found above.
        earlyStart = first->earlyStartDate();
        task->setBranchStartDate(first->startDate());
        task->setBranchStartUniqueID(first->uniqueID());
    }
    task->setEarlyStartDate(earlyStart);
}

// Unlike the forward twin, only the item's own incoming relations.
OptionalDate CriticalPaths::maxEarlyStartDatePrerequisite(TaskProtocolMTG *task)
{
    const Project *p = project();
    if (!p)
        return std::nullopt;
    std::vector<Relation *> relations;
    collectRelations(p, task, false, relations);
    return maxEarlyStartDate(task, relations);
}

OptionalDate CriticalPaths::maxEarlyStartDatePrerequisiteFaters(TaskProtocolMTG *task)
{
    const Project *p = project();
    if (!p)
        return std::nullopt;
    OptionalDate result;
    bool found = false;
    std::vector<Relation *> relations;
    for (TaskProtocolMTG *group : ancestorsOf(task)) {
        relations.clear();
        collectRelations(p, group, false, relations);
        if (relations.empty())
            continue;
        const OptionalDate bound = maxEarlyStartDate(group, relations);
        // The latest group bound wins, so 2 May and 6 May give 6 May. The project start stands in
        // only when no ancestor has an incoming relation.
        if (!found || isEarlier(result, bound)) {
            result = bound;
            found = true;
        }
    }
    return found ? result : p->startDate();
}

OptionalDate CriticalPaths::maxEarlyStartDate(TaskProtocolMTG *task, const std::vector<Relation *> &prerequisites)
{
    const Project *p = project();
    if (!p)
        return std::nullopt;
    bool first = true;
    for (const Relation *relation : prerequisites) {
        const TaskProtocolMTG *predecessor = p->taskFromID(relation->from());
        if (!predecessor)
            continue;
        const OptionalDate branch = predecessor->branchStartDate();
        // As with the branch end, the latest date wins: the branch start comes from the
        // predecessor whose own branch starts last, and the first one found overwrites the old
        // value.
        if (first || (branch && (!task->branchStartDate() || *task->branchStartDate() < *branch))) {
            task->setBranchStartDate(branch);
            task->setBranchStartUniqueID(predecessor->branchStartUniqueID());
            first = false;
        }
    }
    const OptionalDate projectStart = p->startDate();
    if (prerequisites.empty())
        return projectStart;
    OptionalDate result;
    bool seeded = false;
    for (const Relation *relation : prerequisites) {
        OptionalDate bound = getEarlyStartDateWithRelation(relation, task);
        if (!bound)
            bound = projectStart;
        // All predecessors have to be satisfied, so the latest bound is kept. One without a date
        // has already become the project start.
        if (!seeded || isEarlier(result, bound)) {
            result = bound;
            seeded = true;
        }
    }
    return result;
}

// Lags are added on the item's line, durations taken off it. The start-to-finish and finish-to-finish
// bounds compare with the predecessor's branch start.
OptionalDate CriticalPaths::getEarlyStartDateWithRelation(const Relation *relation, TaskProtocolMTG *task)
{
    const Project *p = project();
    const TaskProtocolMTG *predecessor = p ? p->taskFromID(relation->from()) : nullptr;
    if (!predecessor)
        return std::nullopt;
    const double lag = relation->connectionTimeBuffer();
    // A positive lag moves the bound later and a negative one earlier, by way of the sign test in
    // plus.
    auto lagged = [&](OptionalDate date) { return lag == 0.0 ? date : plus(task, lag, date); };
    OptionalDate bound;
    switch (relation->typeOfRelation()) {
    case kFinishToStart: bound = lagged(predecessor->earlyFinishDate()); break;
    case kStartToStart: bound = lagged(predecessor->earlyStartDate()); break;
    case kStartToFinish:
        // The relation limits this task's finish, so the duration is taken off to reach its start.
        bound = lagged(minus(task, task->duration(), predecessor->earlyStartDate()));
        if (isEarlier(bound, predecessor->branchStartDate()))
            bound = p->startDate();
        break;
    case kFinishToFinish:
        // Within unbroken working time, a predecessor finishing early at 15:00, a duration of four
        // hours and a lag of one hour give 12:00. If the predecessor's branch starts at 13:00 that
        // day, the bound falls back to the project start.
        bound = lagged(minus(task, task->duration(), predecessor->earlyFinishDate()));
        if (isEarlier(bound, predecessor->branchStartDate()))
            bound = p->startDate();
        break;
    default: return std::nullopt;
    }
    // The early start never lies after the scheduled start.
    if (isEarlier(task->startDate(), bound))
        bound = task->startDate();
    // The limit covers the project start put in above too. A missing bound passes through for the
    // caller to replace.
    return bound;
}

void CriticalPaths::calculatingEarlyFinishDateTask(TaskProtocolMTG *task)
{
    const Project *p = project();
    if (!p)
        return;
    OptionalDate earlyFinish =
        task->isMileStone() ? task->earlyStartDate() : plus(task, task->duration(), task->earlyStartDate());
    const std::vector<TaskProtocolMTG *> children = childrenOf(task);
    if (!children.empty()) {
        const TaskProtocolMTG *last =
            lastByDate(children, [](const TaskProtocolMTG *t) { return t->earlyFinishDate(); });
        const OptionalDate childFinish = last->earlyFinishDate();
        // Without incoming relations a group simply takes the finish of its last child. With them
        // the later date counts: 14 June of its own against 12 June from the child stays 14 June,
        // where a group without relations would get 12 June.
        if (!hasRelations(p, task, false) || isEarlier(earlyFinish, childFinish))
            earlyFinish = childFinish;
    }
    task->setEarlyFinishDate(earlyFinish);
}
