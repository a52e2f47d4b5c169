#include "model/Group.h"
#include "model/GroupRollUps.h"

#include "model/ProjectHost.h"
#include "model/NumberFormatterSettings.h"
#include "model/Project.h"
#include "model/ResourceProtocolGSME.h"
#include "platform/Localized.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "model/MileStone.h"
#include "model/Relation.h"
#include "model/SchedulingEnvironment.h"
#include "model/GraphGeneration.h"
#include "model/Task.h"
#include "worktime/VLTimeLinePieces.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>
#include <utility>

namespace {
constexpr double kMaxCost = 999999999.99;
} // namespace

Group::Group(ProjectHost *document) : TaskProtocolTG(document) {}

// A pass that is running keeps its own record of who passed the change on; only a new edit starts
// from an empty one.
void Group::resetVisited() const
{
    Project *p = project();
    if (p && !p->isPassRunning())
        p->setVisitedTasks({});
}

TaskProtocolMTG *Group::parentGroup() const
{
    const Project *p = project();
    if (!p || m_father < 0)
        return nullptr;
    TaskProtocolMTG *parent = p->taskFromID(m_father);
    return parent && parent->isGroup() && parent != this ? parent : nullptr;
}

// --- construction --------------------------------------------------------------------------------

std::unique_ptr<Group> Group::initWithDocument(ProjectHost *document)
{
    auto group = std::make_unique<Group>(document);
    group->m_startDate = group->defaultStartDate(-1);
    group->m_endDate = group->m_startDate;
    group->takeDefaultColors();
    return group;
}

std::unique_ptr<Group> Group::initWithDefaultsAndTitle(const QString &title, qint64 position, qint64 father,
                                                       ProjectHost *document)
{
    auto group = initWithDocument(document);
    group->m_title = title;
    group->m_startDate = group->defaultStartDate(father);
    group->m_endDate = group->m_startDate;
    group->takeNewIdentity(position);
    return group;
}

std::unique_ptr<Group> Group::initFromGroup(const Group &source, ProjectHost *document)
{
    auto group = std::make_unique<Group>(document);
    group->m_title = source.m_title;
    group->m_notes = source.m_notes;
    group->m_startDate = source.m_startDate;
    group->m_endDate = source.m_endDate;
    group->m_duration = source.m_duration;
    group->m_effort = source.m_effort;
    group->m_effortDone = source.m_effortDone;
    group->m_taskCost = source.m_taskCost;
    group->m_resourcesCost = source.resourcesCost();
    group->m_priority = source.m_priority;
    group->m_isStartDateConstant = source.m_isStartDateConstant;
    group->m_isEndDateConstant = source.m_isEndDateConstant;
    group->m_fixedTaskType = source.m_fixedTaskType;
    group->m_direction = source.m_direction;
    group->m_completed = source.m_completed;
    group->m_color = source.m_color;
    group->m_borderColor = source.m_borderColor;
    group->m_completeColor = source.m_completeColor;
    if (Project *p = group->project()) {
        group->m_uniqueID = p->takeTaskID();
        group->m_currentPosition = qint64(p->allTasks().size());
    }
    return group;
}

void Group::copyCommonFields(const TaskProtocolMTG &source)
{
    const bool forward = projectDirection() == kDirectionForward;
    const OptionalDate date = forward ? source.startDate() : source.endDate();
    m_startDate = date;
    m_endDate = date;
    m_title = source.title();
    m_notes = source.notes();
    m_uniqueID = source.uniqueID();
    m_currentPosition = source.currentPosition();
    m_father = source.father();
    m_priority = source.priority();
    m_outlineLevel = source.outlineLevel();
    m_isStartDateConstant = source.isStartDateConstant();
    m_fixedTaskType = source.fixedTaskType();
    m_color = source.colorValue();
    m_borderColor = source.borderColorValue();
    m_completeColor = source.completeColorValue();
    m_direction = source.direction();
    m_WBSString = source.WBSString();
    m_relations = source.relations();
    m_taskCost = 0.0;
    m_resourcesCost = 0.0;
    m_completed = 0.0f;
}

namespace {
// The source gives up its assignments; the resources forget it.
void dropAssignments(TaskProtocolMTG &source)
{
    Project *p = source.project();
    const QList<qint64> assigned = source.resources().keys();
    for (qint64 id : assigned) {
        source.removeResourceWithID(id);
        if (ResourceProtocolGSME *resource = p ? p->resourceFromID(id) : nullptr)
            resource->removeTaskWithID(source.uniqueID());
    }
    source.setResourcesValue({});
    source.sortedResources();
}
} // namespace

std::unique_ptr<Group> Group::initFromTask(Task &source, ProjectHost *document)
{
    auto group = std::make_unique<Group>(document);
    group->copyCommonFields(source);
    group->m_isEndDateConstant = source.isEndDateConstant();
    dropAssignments(source);
    group->reloadEffortValuesWithoutNotification();
    return group;
}

std::unique_ptr<Group> Group::initFromMileStone(MileStone &source, ProjectHost *document)
{
    auto group = std::make_unique<Group>(document);
    group->copyCommonFields(source);
    group->m_isEndDateConstant = false;
    dropAssignments(source);
    group->reloadEffortValuesWithoutNotification();
    return group;
}

std::unique_ptr<Group> Group::toGroupFrom(TaskProtocolMTG &source, ProjectHost *document)
{
    if (auto *task = dynamic_cast<Task *>(&source))
        return initFromTask(*task, document);
    if (auto *milestone = dynamic_cast<MileStone *>(&source))
        return initFromMileStone(*milestone, document);
    return nullptr;
}

// --- deletion ------------------------------------------------------------------------------------

void Group::killSelf()
{
    Project *p = project();
    if (!p)
        return;
    const IdentifierSet relationIDs = m_relations;
    for (qint64 id : relationIDs) {
        if (Relation *relation = p->relationFromID(id))
            relation->killSelf();
    }
    m_conflicts.clear();
    if (TaskProtocolMTG *parent = parentGroup())
        parent->removeChild(m_uniqueID);
    const QSet<qint64> children = m_children;
    for (qint64 id : children)
        p->removeTask(id);
    if (p->taskFromID(m_uniqueID) == this)
        p->removeTask(m_uniqueID);
}

// --- children ------------------------------------------------------------------------------------

void Group::addChild(qint64 childID)
{
    const bool wasEmpty = m_children.isEmpty();
    m_children.insert(childID);
    assignmentgeneration::bump();
    resetVisited();
    Project *p = project();
    if (p && p->isGroupReloadBatched()) {
        if (const TaskProtocolMTG *child = p->taskFromID(childID)) {
            // The span the roll-up would give, without walking every child: the batch re-dates at its end.
            OptionalDate start = child->startDate();
            OptionalDate end = child->endDate();
            if (!wasEmpty) {
                if (m_startDate && (!start || *m_startDate < *start))
                    start = m_startDate;
                if (m_endDate && (!end || *m_endDate > *end))
                    end = m_endDate;
            }
            if (projectDirection() == kDirectionForward) {
                const OptionalDate bound = minStartDate();
                if (bound && start && *start < *bound)
                    start = bound;
            } else {
                const OptionalDate bound = maxEndDate();
                if (bound && end && *end > *bound)
                    end = bound;
            }
            m_startDate = start;
            m_endDate = end;
        }
        p->noteGroupReloadPending(m_uniqueID);
        return;
    }
    reloadDates();
    refreshResources();
}

void Group::removeChild(qint64 childID)
{
    m_children.remove(childID);
    assignmentgeneration::bump();
    resetVisited();
    Project *p = project();
    if (p && p->isGroupReloadBatched()) {
        p->noteGroupReloadPending(m_uniqueID);
        return;
    }
    reloadDates();
    refreshResources();
    if (p)
        p->calculatingCriticalPath(true);
}

QSet<qint64> Group::children() const
{
    QSet<qint64> result;
    if (const Project *p = project()) {
        for (qint64 id : m_children) {
            if (p->tasks().contains(id))
                result.insert(id);
        }
    }
    return result;
}

// Descendants at any depth. A damaged outline whose parents loop still ends: every group is entered once.
QSet<qint64> Group::attachedChildren() const
{
    QSet<qint64> result;
    const Project *p = project();
    std::vector<const Group *> pending{this};
    QSet<qint64> entered{m_uniqueID};
    while (!pending.empty()) {
        const Group *group = pending.back();
        pending.pop_back();
        for (qint64 id : group->m_children) {
            result.insert(id);
            const auto *child = p ? dynamic_cast<const Group *>(p->taskFromID(id)) : nullptr;
            if (child && !entered.contains(id)) {
                entered.insert(id);
                pending.push_back(child);
            }
        }
    }
    return result;
}

qint64 Group::childrenCountWithoutGroups() const
{
    qint64 count = 0;
    if (const Project *p = project()) {
        for (qint64 id : m_children) {
            const TaskProtocolMTG *child = p->taskFromID(id);
            if (!child || !child->isGroup())
                ++count;
        }
    }
    return count;
}

bool Group::isAncestorFor(qint64 taskID) const
{
    const Project *p = project();
    if (!p)
        return false;
    QSet<qint64> seen;
    const TaskProtocolMTG *task = p->taskFromID(taskID);
    while (task && task->father() >= 0 && !seen.contains(task->uniqueID())) {
        if (task->father() == m_uniqueID)
            return true;
        seen.insert(task->uniqueID());
        task = p->taskFromID(task->father());
    }
    return false;
}

// --- place ---------------------------------------------------------------------------------------

void Group::removeOldFather()
{
    if (TaskProtocolMTG *parent = parentGroup())
        parent->removeChild(m_uniqueID);
}


void Group::father(qint64 value)
{
    if (value == m_father || value == m_uniqueID)
        return;
    // Under one of its own descendants the group would contain itself: refused.
    if (value >= 0 && isAncestorFor(value))
        return;
    Project *p = project();
    removeOldFather();
    setNewFather(value, false);
    if (p)
        p->lockDrawing();
    FatherProtocol *parent = fatherObject();
    if (parent && projectDirection() == kDirectionForward) {
        if (parent->startDate() && m_startDate && *m_startDate < *parent->startDate())
            startDate(*parent->startDate());
    } else if (parent && projectDirection() == kDirectionBackward) {
        if (parent->endDate() && m_endDate && *m_endDate > *parent->endDate())
            endDate(*parent->endDate());
    }
    resetVisited();
    if (p)
        p->unlockDrawing();
    postChange(true);
    if (parent)
        parent->reloadDates();
}

void Group::formWBSStringFromString(const QString &prefix, qint64 index)
{
    TaskProtocolMTG::formWBSStringFromString(prefix, index);
    const Project *p = project();
    if (!p || m_children.isEmpty())
        return;
    QList<TaskProtocolMTG *> children;
    children.reserve(m_children.size());
    for (qint64 id : m_children) {
        if (TaskProtocolMTG *child = p->taskFromID(id); child && child != this)
            children.append(child);
    }
    children = p->tasksSortedByPosition(children);
    qint64 childIndex = 0;
    for (TaskProtocolMTG *child : children)
        child->formWBSStringFromString(m_WBSString, ++childIndex);
}

void Group::title(const QString &value)
{
    TaskProtocolMTG::title(value);
}

// --- dates ---------------------------------------------------------------------------------------

bool Group::deferReload()
{
    Project *p = project();
    if (p && p->isGroupReloadBatched()) {
        p->noteGroupReloadPending(m_uniqueID);
        return true;
    }
    return false;
}

void Group::storeDates(OptionalDate start, OptionalDate end)
{
    if (end != m_endDate) {
        m_endDate = end;
        announce("endDate");
    }
    if (start != m_startDate) {
        m_startDate = start;
        announce("startDate");
    }
}

namespace {
// What a group rolls up from its children.
struct RollUp
{
    double effort = 0.0;
    double effortDone = 0.0;
    float completed = 0.0f;
    double cost = 0.0;
};

// The roll-up summed child by child, in the order of the children.
class RollUpSum
{
public:
    void add(const TaskProtocolMTG *child)
    {
        m_values.cost += child->taskCost();
        if (child->isMileStone()) {
            ++m_milestones;
            m_values.completed =
                (m_values.completed * float(m_milestones - 1) + child->completedValue()) / float(m_milestones);
            m_milestoneBelowFull = m_milestoneBelowFull || child->completedValue() < 100.0f;
            return;
        }
        m_values.effort += child->effort();
        // Every kind but the milestone carries effort done.
        m_values.effortDone += static_cast<const TaskProtocolTG *>(child)->effortDone();
    }
    RollUp values() const
    {
        RollUp values = m_values;
        if (values.effort != 0.0) {
            values.completed = float(values.effortDone / values.effort * 100.0);
            if (values.completed == 100.0f && m_milestoneBelowFull)
                values.completed = 99.0f;
        }
        return values;
    }

private:
    RollUp m_values;
    int m_milestones = 0;
    bool m_milestoneBelowFull = false;
};

RollUp rollUpOf(const std::vector<const TaskProtocolMTG *> &children)
{
    RollUpSum sum;
    for (const TaskProtocolMTG *child : children)
        sum.add(child);
    return sum.values();
}
} // namespace

void Group::reloadDates()
{
    if (m_placingChildren)
        return;
    if (deferReload())
        return;
    Project *own = project();
    if (own && own->holdsReloadOf(this))
        return;
    const bool throughLength = isBoundThroughLength();
    // Bound through its length, the group settles anew whenever its children change; a re-date
    // settles it once they are all placed, and so does the re-date of the items after a loop of the
    // order, where it stands.
    bool inLoop = false;
    if (throughLength && !m_pushing && canEnumerateStartDate() && !(own && own->isBulkRedate())) {
        inLoop = own && own->isInLoopRegion(m_uniqueID);
        if (!inLoop) {
            if (own && own->isPassRunning()) {
                // Measured when it settles, at the end of the pass, not once per child placed.
                own->oweSettle(m_uniqueID);
                return;
            }
            settleLength();
            return;
        }
    }
    const bool forward = projectDirection() == kDirectionForward;
    // The span of the children in one walk, and within a pass their roll-up in the same walk.
    const bool inPass = own && own->isPassRunning();
    const std::vector<const TaskProtocolMTG *> &children = childObjects();
    const bool hasChildren = !children.empty();
    OptionalDate start;
    OptionalDate end;
    RollUpSum rollUp;
    for (const TaskProtocolMTG *child : children) {
        if (inPass)
            rollUp.add(child);
        const OptionalDate childStart = child->startDate();
        if (childStart && (!start || *childStart < *start))
            start = childStart;
        const OptionalDate childEnd = child->endDate();
        if (childEnd && (!end || *childEnd > *end))
            end = childEnd;
    }
    if (hasChildren) {
        if (!start)
            start = defaultStartDate(-1);
        if (!end)
            end = defaultStartDate(-1);
    } else {
        start = forward ? m_startDate : m_endDate;
        end = start;
    }
    // The own bound, asked again below unless something ran in between that could move it.
    OptionalDate ownBoundNow;
    // A re-date places an empty group at its bound, as it places a milestone: where an earlier
    // placement left it is no bound, and a group above held through its length would read its span.
    const bool atBound = !hasChildren && own && own->isBulkRedate() && canEnumerateStartDate();
    if (forward) {
        const OptionalDate bound = throughLength ? settledBound() : minStartDate();
        ownBoundNow = bound;
        if (bound && ((start && *start < *bound) || atBound)) {
            start = bound;
            // An empty group keeps no span: its end follows the bounded start.
            if (!hasChildren || (end && *end < *start))
                end = start;
        }
    } else {
        const OptionalDate bound = throughLength ? settledBound() : maxEndDate();
        ownBoundNow = bound;
        if (bound && ((end && *end > *bound) || atBound)) {
            end = bound;
            if (!hasChildren || (start && *start > *end))
                start = end;
        }
    }
    // A pass re-dates the group once per re-dated child, and most of those leave it as it was: such a
    // reload announces nothing and leaves the parent alone.
    bool rolledUpChanged = true;
    if (inPass) {
        const RollUp values = rollUp.values();
        rolledUpChanged = !(values.effort == m_effort && values.effortDone == m_effortDone
                            && values.completed == m_completed && values.cost == m_taskCost);
    }
    if (rolledUpChanged)
        reloadEffortValuesWithoutNotification();
    const OptionalDate startBefore = m_startDate;
    const OptionalDate endBefore = m_endDate;
    const double durationBefore = m_duration;
    storeDates(start, end);
    if (env()) {
        const double duration = measuredDuration();
        if (duration != m_duration) {
            m_duration = duration;
            announce("duration");
        }
    }
    const bool changed = m_startDate != m_handedOnStart || m_endDate != m_handedOnEnd || m_duration != m_handedOnDuration;
    // A finish-to-finish or start-to-finish bound depends on the group's own length: once the span
    // has changed (children moved, or the last child left), the bound can lie past it, and the group
    // then moves itself and its children on.
    if (!throughLength && !m_pushing && canEnumerateStartDate()) {
        // Moving the children changes the length again, and with it the bound: repeat until the span
        // keeps its bound. The bound only moves one way, so a few rounds settle it.
        bool pushed = false;
        // Nothing announced and the length as it was: the bound asked above still holds.
        const bool quiet = !rolledUpChanged && m_startDate == startBefore && m_endDate == endBefore
            && m_duration == durationBefore;
        for (qsizetype round = 0; round < m_children.size() + 2; ++round) {
            const OptionalDate bound = round == 0 && quiet ? ownBoundNow : forward ? minStartDate() : maxEndDate();
            if (!bound || !(forward ? m_startDate && *m_startDate < *bound : m_endDate && *m_endDate > *bound))
                break;
            m_pushing = true;
            enumerateStartDate();
            m_pushing = false;
            pushed = true;
        }
        if (pushed)
            return;
    }
    const bool unchanged = inPass && !rolledUpChanged && m_startDate == startBefore && m_endDate == endBefore
        && m_duration == durationBefore;
    if (!unchanged) {
        postChange(true);
        if (FatherProtocol *parent = fatherObject())
            parent->reloadDates();
    }
    // A group's dates can change several times within one pass (once per re-dated child): each change
    // is handed on again, or a successor would keep a bound from the group's earlier span.
    Project *p = project();
    if (changed || !p || !p->isPassRunning()) {
        m_handedOnStart = m_startDate;
        m_handedOnEnd = m_endDate;
        m_handedOnDuration = m_duration;
        refreshRelations(false);
    }
    if (inLoop && p) {
        if (p->isPassRunning())
            p->oweLoopRegion();
        else
            p->settleLoopRegion();
    }
}

// Within one pass the assignments, calendars and units stay as they are, so the same span measures
// the same.
double Group::measuredDuration()
{
    SchedulingEnvironment *e = env();
    if (!e)
        return m_duration;
    const Project *p = project();
    const bool inPass = p && p->isPassRunning();
    if (inPass && m_measured.pass == p->passStamp() && m_measured.generation == graphgeneration::current()
        && m_measured.start == m_startDate && m_measured.end == m_endDate)
        return m_measured.duration;
    const double duration = double(e->workSeconds(this, m_startDate, m_endDate));
    if (inPass)
        m_measured = MeasuredSpan{m_startDate, m_endDate, duration, p->passStamp(), graphgeneration::current()};
    else
        m_measured.pass = 0;
    return duration;
}

void Group::reloadEffortValuesWithoutNotification()
{
    willChangeValueForKey(QStringLiteral("complited"));
    willChangeValueForKey(QStringLiteral("effort"));
    willChangeValueForKey(QStringLiteral("effortDone"));
    const RollUp values = rollUpOf(childObjects());
    m_effort = values.effort;
    m_effortDone = values.effortDone;
    m_completed = values.completed;
    m_taskCost = values.cost;
    if (TaskProtocolMTG *parent = GroupRollUpHold::holds(project()) ? nullptr : parentGroup())
        parent->reloadEffortValues();
    announce("complited");
    announce("effort");
    announce("effortDone");
}

void Group::reloadEffortValues()
{
    reloadEffortValuesWithoutNotification();
    post("ChangeCompleted");
    post("RefreshSideInfoViews");
}

void Group::reloadChildren()
{
    const OptionalDate s0 = m_startDate;
    const OptionalDate e0 = m_endDate;
    Project *p = project();
    if (m_children.isEmpty() || !p) {
        reloadDates();
        return;
    }
    const bool forward = projectDirection() == kDirectionForward;
    CriticalPathHold criticalPath(p);
    const QList<qint64> children = p->taskIDsSortedByPosition(QList<qint64>(m_children.cbegin(), m_children.cend()));
    // The children's own re-dates re-span the group on the way: the span it was given stays their bound.
    const OptionalDate outerStart = std::exchange(m_placingStart, forward ? s0 : std::nullopt);
    const OptionalDate outerEnd = std::exchange(m_placingEnd, forward ? std::nullopt : e0);
    for (qint64 id : children) {
        TaskProtocolMTG *child = p->taskFromID(id);
        if (!child || child == this)
            continue;
        // Every child is measured against the span the group had on entry.
        m_startDate = s0;
        m_endDate = e0;
        if (forward) {
            if (s0 && child->startDate() && *s0 > *child->startDate()) {
                child->startDate(*s0);
                continue;
            }
            // Every child is re-dated by its own relations and the span the group was given, never by
            // where it stood before: a group moved later and back brings a child with predecessors
            // back too.
            child->enumerateStartDate();
        } else {
            if (e0 && child->endDate() && *e0 < *child->endDate())
                child->endDate(*e0);
            m_startDate = s0;
            m_endDate = e0;
            child->enumerateStartDate();
        }
    }
    m_placingStart = outerStart;
    m_placingEnd = outerEnd;
    reloadDates();
}

void Group::startDate(Date value)
{
    SchedulingEnvironment *e = env();
    if (!e)
        return;
    OptionalDate date = e->calendarAddWorkTimeInterval(0, value, true);
    if (!date || date == m_startDate)
        return;
    if (projectDirection() == kDirectionBackward) {
        const OptionalDate bound = maxEndDate();
        if (bound && *date > *bound)
            date = bound;
        m_startDate = date;
        announce("startDate");
        if (bound) {
            m_endDate = bound;
            announce("endDate");
        }
    } else {
        const OptionalDate bound = minStartDate();
        if (bound && *date < *bound)
            date = bound;
        if (date == m_startDate)
            return;
        m_startDate = date;
        announce("startDate");
        const OptionalDate end = e->addWorkTimeIntervalEffort(this, m_effort, *date, false);
        if (end != m_endDate) {
            m_endDate = end;
            announce("endDate");
        }
    }
    resetVisited();
    reloadChildren();
    if (FatherProtocol *parent = fatherObject())
        parent->reloadDates();
    post("ChangeTaskStartDateObject");
    if (Project *p = project())
        p->calculatingCriticalPath(false);
}

void Group::endDate(Date value)
{
    SchedulingEnvironment *e = env();
    if (!e)
        return;
    OptionalDate date = e->calendarMinusWorkTimeInterval(0, value, false);
    if (!date || date == m_endDate)
        return;
    if (projectDirection() == kDirectionBackward) {
        const OptionalDate bound = maxEndDate();
        if (bound && *date > *bound)
            date = bound;
        if (date != m_endDate) {
            m_endDate = date;
            announce("endDate");
        }
        const OptionalDate start = e->minusWorkTimeIntervalEffort(this, m_effort, *date, false);
        if (start != m_startDate) {
            m_startDate = start;
            announce("startDate");
        }
    } else {
        const OptionalDate bound = minStartDate();
        if (bound && *date < *bound)
            date = bound;
        m_endDate = date;
        announce("endDate");
        if (bound) {
            m_startDate = bound;
            announce("startDate");
        }
    }
    resetVisited();
    reloadChildren();
    if (FatherProtocol *parent = fatherObject())
        parent->reloadDates();
    post("ChangeTaskEndDateObject");
    if (Project *p = project())
        p->calculatingCriticalPath(false);
}

bool Group::canEnumerateStartDate() const
{
    if (!m_isStartDateConstant && !m_isEndDateConstant)
        return true;
    const Project *p = project();
    if (!p)
        return false;
    if (p->direction() == kDirectionBackward)
        return m_endDate && p->endDate() && *m_endDate > *p->endDate();
    return m_startDate && p->startDate() && *m_startDate < *p->startDate();
}

OptionalDate Group::enumerateStartDate()
{
    if (!canEnumerateStartDate())
        return m_startDate;
    if (isBoundThroughLength()) {
        if (Project *p = project(); p && !p->isBulkRedate() && p->isInLoopRegion(m_uniqueID)) {
            // Settled with the items after the loop of the order it stands in.
            postChange(true);
            if (p->isPassRunning())
                p->oweLoopRegion();
            reloadDates();
            return m_startDate;
        }
        if (m_pushing) {
            // Asked again while it settles (what it depends on moved with its children): it settles
            // once more when done.
            m_settleAgain = true;
            return m_startDate;
        }
        if (Project *p = project(); p && p->isPassRunning()) {
            postChange(true);
            p->oweSettle(m_uniqueID);
            reloadDates();
            return m_startDate;
        }
        postChange(true);
        settleLength();
        if (FatherProtocol *parent = fatherObject())
            parent->reloadDates();
        return m_startDate;
    }
    // Outside a pass the children would each start one of their own: they and what follows them are
    // placed in one ordered walk instead.
    if (Project *p = project(); p && !p->isBulkRedate() && !p->isPassRunning() && !p->isGroupReloadBatched()) {
        if (!p->noteSettleForBatchEnd(m_uniqueID))
            p->redateGroupAndWhatFollows(m_uniqueID);
        return m_startDate;
    }
    const quint64 direction = projectDirection();
    if (direction == kDirectionBackward) {
        const OptionalDate bound = maxEndDate();
        if (bound && bound != m_endDate) {
            m_endDate = bound;
            announce("endDate");
        }
    } else if (direction == kDirectionForward) {
        const OptionalDate bound = minStartDate();
        if (bound && bound != m_startDate) {
            m_startDate = bound;
            announce("startDate");
        }
    }
    postChange(true);
    reloadChildren();
    if (FatherProtocol *parent = fatherObject())
        parent->reloadDates();
    return m_startDate;
}

OptionalDate Group::parentBoundForStart()
{
    if (TaskProtocolMTG *parent = parentGroup())
        return static_cast<Group *>(parent)->startBoundForChildren();
    Project *p = project();
    return p ? p->minStartDate() : std::nullopt;
}

OptionalDate Group::parentBoundForEnd()
{
    if (TaskProtocolMTG *parent = parentGroup())
        return static_cast<Group *>(parent)->endBoundForChildren();
    Project *p = project();
    return p ? p->maxEndDate() : std::nullopt;
}

// A group placed by hand, or by its own bounds, takes its children along from the span it was given;
// a pinned group keeps them at its own dates, as stored.
OptionalDate Group::startBoundForChildren()
{
    OptionalDate bound = projectDirection() == kDirectionBackward ? std::nullopt : settledBound();
    if (projectDirection() != kDirectionForward)
        return bound;
    for (const OptionalDate &floor : {m_placingStart, canEnumerateStartDate() ? OptionalDate() : m_startDate}) {
        if (floor && (!bound || *bound < *floor))
            bound = floor;
    }
    return bound;
}

OptionalDate Group::endBoundForChildren()
{
    OptionalDate bound = projectDirection() == kDirectionForward ? std::nullopt : settledBound();
    if (projectDirection() != kDirectionBackward)
        return bound;
    for (const OptionalDate &ceiling : {m_placingEnd, canEnumerateStartDate() ? OptionalDate() : m_endDate}) {
        if (ceiling && (!bound || *ceiling < *bound))
            bound = ceiling;
    }
    return bound;
}

OptionalDate Group::minStartDate()
{
    if (projectDirection() == kDirectionBackward)
        return std::nullopt; // no lower bound
    return ownBound(true);
}

OptionalDate Group::maxEndDate()
{
    if (projectDirection() == kDirectionForward)
        return std::nullopt; // no upper bound
    return ownBound(true);
}

namespace {
// The relation types that bound a group through its own length: planning forward those into it that
// end at its finish, backward those out of it that start at its start.
bool boundsThroughLength(quint64 type, bool forward)
{
    return forward ? (type == kFinishToFinish || type == kStartToFinish)
                   : (type == kStartToStart || type == kStartToFinish);
}
} // namespace

OptionalDate Group::ownBound(bool withLength)
{
    const bool forward = projectDirection() != kDirectionBackward;
    OptionalDate result = forward ? parentBoundForStart() : parentBoundForEnd();
    const Project *p = project();
    if (!p)
        return result;
    for (qint64 id : m_relations) {
        const Relation *relation = p->relationFromID(id);
        if (!relation || (forward ? relation->to() : relation->from()) != m_uniqueID)
            continue;
        if (!withLength && boundsThroughLength(relation->typeOfRelation(), forward))
            continue;
        const OptionalDate date = forward ? relation->calculateToTaskStartDate() : relation->calculateFromTaskEndDate();
        if (date && (!result || (forward ? *date > *result : *date < *result)))
            result = date;
    }
    return result;
}

bool Group::isBoundThroughLength() const
{
    const Project *p = project();
    const quint64 direction = projectDirection();
    if (!p || (direction != kDirectionForward && direction != kDirectionBackward))
        return false;
    const bool forward = direction == kDirectionForward;
    for (qint64 id : m_relations) {
        const Relation *relation = p->relationFromID(id);
        if (!relation || (forward ? relation->to() : relation->from()) != m_uniqueID)
            continue;
        if (boundsThroughLength(relation->typeOfRelation(), forward))
            return true;
    }
    return false;
}

OptionalDate Group::settledBound()
{
    const bool forward = projectDirection() != kDirectionBackward;
    OptionalDate bound = ownBound(false);
    // Kept only while it still means what it was settled as: the same direction, a relation through
    // the length still there.
    if (m_lengthBound && m_lengthBoundDirection != projectDirection())
        m_lengthBound.reset();
    forgetBoundOfAnEarlierRedate();
    if (m_lengthBound && !isBoundThroughLength())
        m_lengthBound.reset();
    if (m_lengthBound && (!bound || (forward ? *bound < *m_lengthBound : *m_lengthBound < *bound)))
        bound = m_lengthBound;
    return bound;
}

// The group measures its span once they are all placed, not once per child: what they read of it
// while placed is its bounds, not its span. Everything below it is placed as a whole re-date takes it,
// each item after what it depends on and each group below once its last item is placed: a group below
// placed as one piece would place its children before the items of this group they depend on.
void Group::placeChildrenInScheduleOrder()
{
    Project *p = project();
    if (!p)
        return;
    const bool outer = !std::exchange(m_placingChildren, true);
    const QSet<qint64> below = attachedChildren();
    const QList<TaskProtocolMTG *> items = p->tasksInScheduleOrder(QList<qint64>(below.cbegin(), below.cend()));
    std::unordered_map<qint64, qsizetype> at;
    at.reserve(size_t(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i)
        at[items[i]->uniqueID()] = i;
    // Each group below settles after the last of its items, the deepest first where several end together,
    // and afresh, as this group's own settle begins: the bound it settled to came from this group's last.
    std::vector<std::vector<std::pair<int, Group *>>> settleAfter(size_t(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i) {
        auto *group = items[i]->isGroup() ? dynamic_cast<Group *>(items[i]) : nullptr;
        if (!group || group == this)
            continue;
        group->m_lengthBound.reset();
        qsizetype last = i;
        for (qint64 id : group->attachedChildren()) {
            if (const auto found = at.find(id); found != at.end())
                last = std::max(last, found->second);
        }
        // Bounded by the number of items: a damaged outline's parents can run in a circle.
        int depth = 0;
        for (const TaskProtocolMTG *up = group; up && up != this && up->father() >= 0 && depth <= items.size();
             up = p->taskFromID(up->father()))
            ++depth;
        settleAfter[size_t(last)].emplace_back(depth, group);
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!items[i]->isGroup() && items[i] != this) {
            p->countPlacement();
            items[i]->enumerateStartDate();
        }
        auto &groups = settleAfter[size_t(i)];
        std::sort(groups.begin(), groups.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        for (const auto &[depth, group] : groups)
            group->settlePlacedChildren();
    }
    if (outer)
        m_placingChildren = false;
}

void Group::settleLength()
{
    if (!canEnumerateStartDate() || m_pushing)
        return;
    // Settling one group moves what follows it, which can hold other groups through their lengths:
    // an edit settles them all in one ordered walk over what it reaches, as a re-date does.
    if (Project *p = project(); p && !p->isBulkRedate() && !p->isPassRunning() && !p->isGroupReloadBatched()) {
        if (!p->noteSettleForBatchEnd(m_uniqueID))
            p->redateGroupAndWhatFollows(m_uniqueID);
        return;
    }
    m_pushing = true;
    m_lengthBound.reset();
    // What it depends on can move with its children (through items outside it): it is then asked
    // again while it settles, and settles once more, a bounded number of times.
    for (int again = 0; again < 8; ++again) {
        m_settleAgain = false;
        placeChildrenInScheduleOrder();
        settleRounds();
        if (!m_settleAgain)
            break;
    }
    m_settleAgain = false;
    reloadDates();
    m_pushing = false;
}

// A whole re-date settles every group afresh: a bound settled before it began is forgotten.
void Group::forgetBoundOfAnEarlierRedate()
{
    const Project *p = project();
    if (m_lengthBound && p && p->isBulkRedate() && m_lengthBoundRedate != p->redateStamp())
        m_lengthBound.reset();
}

void Group::settlePlacedChildren()
{
    forgetBoundOfAnEarlierRedate();
    if (!isBoundThroughLength() || !canEnumerateStartDate()) {
        reloadDates();
        return;
    }
    const bool wasPushing = std::exchange(m_pushing, true);
    settleRounds();
    reloadDates();
    m_pushing = wasPushing;
}

// While the span the children give breaks the bound the group's relations give at that length, the
// children are placed against that bound. The bound only tightens (a later start forward, an earlier
// end backward). Where a child holding the group's other end stays, the span gives up only a little each
// round: after a few rounds the bound is found by halving between one that breaks and one that holds.
void Group::settleRounds()
{
    const quint64 direction = projectDirection();
    const bool forward = direction == kDirectionForward;
    auto keeps = [&](const OptionalDate &bound) {
        return !bound || (forward ? (m_startDate && *m_startDate >= *bound) : (m_endDate && *m_endDate <= *bound));
    };
    auto placeAgainst = [&](OptionalDate bound) {
        m_lengthBound = bound;
        m_lengthBoundDirection = direction;
        if (const Project *p = project())
            m_lengthBoundRedate = p->redateStamp();
        placeChildrenInScheduleOrder();
        reloadDates();
    };
    reloadDates();
    for (int round = 0; round < 8; ++round) {
        const OptionalDate bound = ownBound(true);
        if (keeps(bound))
            return;
        if (m_lengthBound && m_lengthBoundDirection == direction
            && (forward ? *bound <= *m_lengthBound : *bound >= *m_lengthBound))
            return;
        placeAgainst(bound);
    }
    if (keeps(ownBound(true)) || !m_lengthBound)
        return;
    // With no length at all the bound holds whatever the children do.
    const double length = std::exchange(m_duration, 0.0);
    const OptionalDate sure = ownBound(true);
    m_duration = length;
    if (!sure)
        return;
    Date breaks = *m_lengthBound;
    Date holds = *sure;
    while (std::abs(holds.timeIntervalSinceDate(breaks)) > 1.0) {
        const Date middle = Date::fromSecsSinceEpoch(std::floor((holds.secsSinceEpoch() + breaks.secsSinceEpoch()) / 2));
        placeAgainst(middle);
        if (keeps(ownBound(true)))
            holds = middle;
        else
            breaks = middle;
    }
    placeAgainst(holds);
}

// --- costs ---------------------------------------------------------------------------------------

double Group::taskCost() const
{
    double sum = 0.0;
    if (const Project *p = project()) {
        for (qint64 id : m_children) {
            if (const TaskProtocolMTG *child = p->taskFromID(id))
                sum += child->isGroup() ? static_cast<const Group *>(child)->taskCost() : child->taskCost();
        }
    }
    const_cast<Group *>(this)->m_taskCost = sum;
    return sum;
}

void Group::taskCost(double)
{
    willChangeValueForKey(QStringLiteral("taskCost"));
    taskCost();
    post("RefreshSideInfoViews");
    announce("taskCost");
    if (TaskProtocolMTG *parent = parentGroup())
        parent->taskCost(0.0);
}

double Group::totalCost() const
{
    double sum = 0.0;
    if (const Project *p = project()) {
        for (qint64 id : m_children) {
            if (const TaskProtocolMTG *child = p->taskFromID(id))
                sum += child->totalCost();
        }
    }
    return sum;
}

double Group::measuredResourcesCost() const
{
    double sum = 0.0;
    for (const TaskProtocolMTG *child : childObjects())
        sum += child->resourcesCost();
    return sum;
}

double Group::recalculateResourcesCost()
{
    if (deferReload())
        return m_resourcesCost;
    return workOutResourcesCost();
}

void Group::addTaskCost(double step)
{
    if (step <= 0)
        step = 10.0;
    willChangeValueForKey(QStringLiteral("taskCost"));
    taskCost(taskCost() + step);
    if (taskCost() > kMaxCost)
        taskCost(kMaxCost);
    announce("taskCost");
}

void Group::minusTaskCost(double step)
{
    if (step <= 0)
        step = 10.0;
    willChangeValueForKey(QStringLiteral("taskCost"));
    const double current = taskCost();
    taskCost(current > step ? current - step : 0.0);
    if (taskCost() > kMaxCost)
        taskCost(kMaxCost);
    announce("taskCost");
}

// --- assignments ---------------------------------------------------------------------------------

// Asked on every re-date of the group (its effort line's key): one pass over the children into a
// short sorted list, without a table per call.
std::vector<std::pair<qint64, double>> Group::assignmentCounts() const
{
    std::vector<std::pair<qint64, double>> counts;
    for (const TaskProtocolMTG *child : childObjects()) {
        if (child->isGroup())
            continue;
        const QHash<qint64, double> assigned = child->resources();
        for (auto it = assigned.cbegin(); it != assigned.cend(); ++it) {
            const auto at = std::lower_bound(counts.begin(), counts.end(), it.key(),
                                             [](const auto &entry, qint64 key) { return entry.first < key; });
            if (at != counts.end() && at->first == it.key())
                at->second += 1.0;
            else
                counts.emplace(at, it.key(), 1.0);
        }
    }
    return counts;
}

const Group::AssignmentTally &Group::tally() const
{
    if (m_tallyAssignments != assignmentgeneration::current() || m_tallyGeneration != graphgeneration::current()) {
        m_tally.counts = assignmentCounts();
        m_tally.table.clear();
        m_tally.table.reserve(qsizetype(m_tally.counts.size()));
        for (const auto &[id, count] : m_tally.counts)
            m_tally.table.insert(id, count);
        m_tally.key = VLTimeLineDay::idEffortTimeLineWithAssignments(m_tally.counts);
        m_tallyAssignments = assignmentgeneration::current();
        m_tallyGeneration = graphgeneration::current();
    }
    return m_tally;
}

QHash<qint64, double> Group::resources() const
{
    return tally().table;
}

QList<qint64> Group::orderResources() const
{
    const std::vector<std::pair<qint64, double>> &counts = tally().counts;
    QList<qint64> ids;
    ids.reserve(qsizetype(counts.size()));
    for (const auto &entry : counts)
        ids.append(entry.first);
    return ids;
}

const std::vector<const TaskProtocolMTG *> &Group::childObjects() const
{
    if (m_childObjectsAssignments != assignmentgeneration::current()
        || m_childObjectsGeneration != graphgeneration::current()) {
        m_childObjects.clear();
        if (const Project *p = project()) {
            m_childObjects.reserve(size_t(m_children.size()));
            for (qint64 id : m_children) {
                if (const TaskProtocolMTG *child = p->taskFromID(id))
                    m_childObjects.push_back(child);
            }
        }
        m_childObjectsAssignments = assignmentgeneration::current();
        m_childObjectsGeneration = graphgeneration::current();
    }
    return m_childObjects;
}

// Over the direct children as they are now: a visit may change the list.
void Group::forEachChild(const std::function<void(TaskProtocolMTG *)> &visit)
{
    Project *p = project();
    if (!p)
        return;
    for (qint64 id : QList<qint64>(m_children.cbegin(), m_children.cend())) {
        if (TaskProtocolMTG *child = p->taskFromID(id))
            visit(child);
    }
}

void Group::addResourceWithID(qint64 resourceID)
{
    forEachChild([&](TaskProtocolMTG *child) { child->addResourceWithID(resourceID); });
    post("RefreshSideInfoViews");
}

void Group::removeResourceWithID(qint64 resourceID)
{
    forEachChild([&](TaskProtocolMTG *child) { child->removeResourceWithID(resourceID); });
    post("RefreshSideInfoViews");
}

void Group::setAssignment(double units, qint64 resourceID)
{
    forEachChild([&](TaskProtocolMTG *child) { child->setAssignment(units, resourceID); });
    post("RefreshSideInfoViews");
}

void Group::addAssignment(double step, qint64 resourceID)
{
    // A child group passes the step on to whoever below holds the resource.
    forEachChild([&](TaskProtocolMTG *child) {
        if (child->isGroup() || child->resources().contains(resourceID))
            child->addAssignment(step, resourceID);
    });
    post("RefreshSideInfoViews");
    post("RefreshAssignment");
}

void Group::minusAssignment(double step, qint64 resourceID)
{
    forEachChild([&](TaskProtocolMTG *child) {
        if (child->isGroup() || child->resources().contains(resourceID))
            child->minusAssignment(step, resourceID);
    });
    post("RefreshSideInfoViews");
}

// --- fixed type, colours, texts ------------------------------------------------------------------

void Group::fixedTaskType(qint64 value)
{
    askForSnapshot();
    willChangeValueForKey(QStringLiteral("fixedTaskType"));
    const qint64 old = m_fixedTaskType;
    m_fixedTaskType = value;
    announce("fixedTaskType", old, value);
}

QString Group::completedStringValue() const
{
    return QStringLiteral("%1%").arg(std::floor(double(m_completed)), 0, 'f', 0);
}

QString Group::effortStringValue() const
{
    const SchedulingEnvironment *e = env();
    return e ? e->textFromEffort(m_effort) : QString();
}

QString Group::durationStringValue() const
{
    const SchedulingEnvironment *e = env();
    return e ? e->textFromDuration(m_duration) : QString();
}

std::optional<QString> Group::infoStringForResource(qint64 resourceID) const
{
    const QHash<qint64, double> table = resources();
    const Project *p = project();
    if (!table.contains(resourceID) || !p)
        return std::nullopt;
    const ResourceProtocolGSME *resource = p->resourceFromID(resourceID);
    const QString title = resource ? resource->title() : QString();
    const qint64 assigned = qint64(table.value(resourceID));
    const qint64 shown = qint64(children().size());
    if (assigned == shown)
        return title;
    return title + QStringLiteral(" [%1 %2 %3]")
                       .arg(NumberFormatterSettings::formatterGroupSymbol(double(assigned), 0, 0),
                            TQLocalized::string(QStringLiteral("of")))
                       .arg(shown);
}

std::optional<QString> Group::assignmentStringValueForResourceID(qint64 resourceID) const
{
    const QHash<qint64, double> table = resources();
    if (!table.contains(resourceID))
        return std::nullopt;
    return QStringLiteral(" %1 %2 %3 %4")
        .arg(NumberFormatterSettings::formatterGroupSymbol(table.value(resourceID), 0, 0),
             TQLocalized::string(QStringLiteral("of")))
        .arg(childrenCountWithoutGroups())
        .arg(TQLocalized::string(QStringLiteral("tasks assigned")));
}

// --- batch ---------------------------------------------------------------------------------------

GroupReloadBatch::GroupReloadBatch(Project *project) : m_project(project)
{
    if (m_project)
        m_project->beginGroupReloadBatch();
}

GroupReloadBatch::~GroupReloadBatch()
{
    if (m_project)
        m_project->endGroupReloadBatch();
}

// --- roll-up hold ---------------------------------------------------------------------------------

namespace {
QHash<const Project *, int> &rollUpHolds()
{
    static QHash<const Project *, int> holds;
    return holds;
}
} // namespace

GroupRollUpHold::GroupRollUpHold(Project *project) : m_project(project)
{
    if (m_project)
        ++rollUpHolds()[m_project];
}

GroupRollUpHold::~GroupRollUpHold()
{
    if (!m_project)
        return;
    QHash<const Project *, int> &holds = rollUpHolds();
    if (--holds[m_project] > 0)
        return;
    // Summed under the hold still, so that no sum goes up the chain; it ends after. Depth of each group once, from its parent's: the outline is walked once whatever its depth.
    std::vector<std::pair<int, Group *>> groups;
    QHash<qint64, int> depths;
    auto depthOf = [&](const TaskProtocolMTG *task) {
        int depth = 0;
        QList<qint64> chain;
        const TaskProtocolMTG *at = task;
        while (at && !depths.contains(at->uniqueID()) && !chain.contains(at->uniqueID())) {
            chain.append(at->uniqueID());
            const qint64 father = at->father();
            at = father >= 0 ? m_project->taskFromID(father) : nullptr;
        }
        if (at && depths.contains(at->uniqueID()))
            depth = depths.value(at->uniqueID()) + 1;
        for (qsizetype i = chain.size() - 1; i >= 0; --i)
            depths.insert(chain.at(i), depth++);
        return depths.value(task->uniqueID());
    };
    for (const auto &[id, task] : m_project->allTasks()) {
        if (auto *group = dynamic_cast<Group *>(task.get()))
            groups.emplace_back(depthOf(group), group);
    }
    std::sort(groups.begin(), groups.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first > b.first : a.second->uniqueID() < b.second->uniqueID();
    });
    for (const auto &[depth, group] : groups)
        group->reloadEffortValuesWithoutNotification();
    holds.remove(m_project);
}

bool GroupRollUpHold::holds(const Project *project)
{
    return project && rollUpHolds().contains(project);
}
