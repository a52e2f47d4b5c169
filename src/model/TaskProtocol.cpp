/*
 * Holds what tasks and groups have in common: identity, nesting, relations, colours, cost and the
 * notices about them. Other items are reached by id through the document's project, so most
 * lookups have an answer for an item without one. Rates and resolved relations are kept and worked
 * out again when a generation counter has moved, which is why changes to nesting or relations bump
 * the graph counter. Costs climb from an item to its group, and during a pass they can be left due
 * instead. The relation and nesting walks remember what they have seen, so loops in the data do
 * not keep them running.
 */
#include "model/TaskProtocol.h"

#include "model/ProjectHost.h"
#include "model/Project.h"
#include "platform/ApplicationInfo.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "model/Relation.h"
#include "model/SchedulingEnvironment.h"
#include "appearance/AppColors.h"
#include "worktime/VLTimeLinePieces.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

// Copies the table's pairs into contiguous storage. It can be const because the table itself stays
// as it is and just the kept copy changes.
void AssignmentTable::rebuildFlat() const
{
    m_flat.clear();
    m_flat.reserve(size_t(m_table.size()));
    for (auto it = m_table.cbegin(); it != m_table.cend(); ++it)
        m_flat.push_back({it.key(), it.value()});
    m_flatStale = false;
}

Project *TaskProtocolMTG::project() const
{
    return m_document ? m_document->project() : nullptr;
}

const TimeLinesProject *TaskProtocolMTG::timeLinesProject() const
{
    return project();
}

// Every walk and measure converts with the rate, and working it out looks up each assigned resource.
// It follows from the assignments (a group's from its children's), the resources' units, productivity
// and kind and which resources exist: each of those renews one of the two generations.
std::optional<double> TaskProtocolMTG::knownRate() const
{
    // Either counter moving is enough to work the rate out again, since neither tells of the
    // other's changes: setNewFather bumps the graph one, rebuildEffortLineID the assignment one.
    if (m_rateGraphGeneration != graphgeneration::current()
        || m_rateAssignmentGeneration != assignmentgeneration::current()) {
        m_rate = TimeLinesRateTerms::forTask(this).rate();
        m_rateGraphGeneration = graphgeneration::current();
        m_rateAssignmentGeneration = assignmentgeneration::current();
    }
    return m_rate;
}

// Returns true when the cost was only marked as due. That needs a running pass and no observer of
// the key, as an observer has to be told the real figure at once. The mark climbs group by group
// and stops at a parent that already has it.
bool TaskProtocolMTG::leaveResourcesCostDue(Project *p)
{
    static const QString key = QStringLiteral("resourcesCost");
    if (!p || !p->isPassRunning() || (hasObservers() && isObserved(key)))
        return false;
    m_resourcesCostDue = true;
    // A group's cost is its children's: it is due with them. One already due has its groups due
    // above it too (working out a group's cost works out its children's first).
    if (m_father >= 0) {
        TaskProtocolMTG *parent = p->taskFromID(m_father);
        if (parent && parent != this && parent->isGroup() && !parent->m_resourcesCostDue)
            parent->recalculateResourcesCost();
    }
    return true;
}

double TaskProtocolMTG::workOutResourcesCost()
{
    Project *p = project();
    // The figure returned here may be out of date; m_resourcesCostDue says so until the cost is
    // next worked out.
    if (leaveResourcesCostDue(p))
        return m_resourcesCost;
    const double sum = measuredResourcesCost();
    // A cost left due may have been read as anything since: it counts as changed.
    const bool changed = std::exchange(m_resourcesCostDue, false) || sum != m_resourcesCost;
    // The exchange stands left of the || so that it runs each time: the due mark is cleared
    // whether or not the sum differs.
    if (changed) {
        m_resourcesCost = sum;
        announce("resourcesCost");
    }
    // Within a pass nothing joins or leaves a group: an unchanged cost leaves the group's as it was.
    if (p && m_father >= 0 && (changed || !p->isPassRunning())) {
        if (TaskProtocolMTG *parent = p->taskFromID(m_father); parent && parent != this && parent->isGroup())
            parent->recalculateResourcesCost();
    }
    return m_resourcesCost;
}

// An item's own "ChangeTask" goes through postChange, which a pass gathers.
void TaskProtocolMTG::post(const QString &name, bool withObject, bool reloadConnection) const
{
    NotificationCenter::defaultCenter().postNotification(name,
                                                         withObject ? QVariant(m_uniqueID) : QVariant(),
                                                         document(), reloadConnection);
}

void TaskProtocolMTG::postChange(bool reloadConnection) const
{
    // A pass posts its items' changes together when it ends.
    if (Project *p = project(); p && p->gatherPassChange(m_uniqueID, reloadConnection))
        return;
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("ChangeTask"), QVariant(m_uniqueID),
                                                         document(), reloadConnection);
}

// Without a project the item counts as scheduled forward.
quint64 TaskProtocolMTG::projectDirection() const
{
    const Project *p = project();
    return p ? p->direction() : quint64(kDirectionForward);
}

SchedulingEnvironment *TaskProtocolMTG::env() const
{
    return m_document ? m_document->schedulingEnvironment() : nullptr;
}

void TaskProtocolMTG::askForSnapshot()
{
    // Noted before the notice goes out, so that whoever handles it already finds this item as the
    // last one edited.
    if (Project *p = project())
        p->setLastTaskEditedID(m_uniqueID);
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("UndoManagerAddChanges"), QVariant(),
                                                         document());
}

OptionalDate TaskProtocolMTG::defaultStartDate(qint64 fatherID)
{
    SchedulingEnvironment *e = env();
    // Here -1 means the item's present father, not the top level. Either way the project itself
    // stands in when no group is found.
    FatherProtocol *parent = fatherID != -1 ? fatherObject(fatherID) : fatherObject();
    if (!e || !parent)
        return std::nullopt;
    switch (projectDirection()) {
    case kDirectionBackward: {
        const OptionalDate end = parent->endDate();
        // Backward, the start is found by walking the item's effort back from the end of its
        // father; a father without an end gives no date.
        return end ? e->minusWorkTimeIntervalEffort(this, m_effort, *end, true) : std::nullopt;
    }
    case kDirectionForward:
        // For the present father the earliest start goes through the calendar with a zero
        // interval; for a father given by id its start date is returned as it is.
        if (fatherID == -1)
            return e->calendarAddWorkTimeInterval(0, parent->minStartDate(), true);
        return parent->startDate();
    default:
        TQPrintLog::printLog(QStringLiteral("we don't ever must be here"));
        return std::nullopt;
    }
}

void TaskProtocolMTG::takeNewIdentity(qint64 position)
{
    if (Project *p = project()) {
        m_uniqueID = p->takeTaskID();
        const qint64 count = qint64(p->allTasks().size());
        // A position outside 0 to the number of items means the end. With 5 items, 2 stays 2 and 5
        // stays 5, while -1 and 9 both become 5. Without a project the old id and position remain.
        m_currentPosition = position >= 0 && position <= count ? position : count;
    }
}

void TaskProtocolMTG::setNewFather(qint64 value, bool announceFather)
{
    Project *p = project();
    // The item itself, an unknown id and an item that is not a group all end as -1, the top level.
    // A valid group takes the child in before m_father changes.
    TaskProtocolMTG *parent = p && value != m_uniqueID ? p->taskFromID(value) : nullptr;
    if (parent && parent->isGroup())
        parent->addChild(m_uniqueID);
    else
        value = -1;
    const qint64 old = m_father;
    m_father = value;
    // Bumped before the announcement, so that an observer reading a kept rate or resolved
    // relations gets them for the new nesting.
    graphgeneration::bump();
    if (announceFather)
        announce(QStringLiteral("father"), old, value);
    if (p) {
        // The order depends on the nesting, so it is invalidated before the critical path is asked
        // for.
        p->invalidateScheduleOrder();
        p->calculatingCriticalPath(true);
    }
}

void TaskProtocolMTG::takeDefaultColors()
{
    m_color = AppColors::defaultTaskColor().toQColor();
    m_borderColor = AppColors::defaultTaskBorderColor().toQColor();
    m_completeColor = AppColors::defaultTaskCompleteColor().toQColor();
}

// Also replaces the border and completion colours with ones derived from the new value. A caller
// that wants its own for those has to set them after this one.
void TaskProtocolMTG::color(const QColor &value)
{
    askForSnapshot();
    m_color = value;
    announce(QStringLiteral("color"));
    const VLColor color = VLColor::fromQColor(value);
    borderColor(AppColors::borderColorFrom(color).toQColor());
    completeColor(AppColors::completeColorFrom(color).toQColor());
    post(QStringLiteral("TaskColorChanged"));
}

QColor TaskProtocolMTG::color() const
{
    return m_color.isValid() ? m_color : AppColors::defaultTaskColor().toQColor();
}

// Notes the item as edited but asks for no snapshot: color() has asked before it calls this.
// Setting the border alone therefore sends no undo request from here.
void TaskProtocolMTG::borderColor(const QColor &value)
{
    if (Project *p = project())
        p->setLastTaskEditedID(m_uniqueID);
    m_borderColor = value;
    announce(QStringLiteral("borderColor"));
}

QColor TaskProtocolMTG::borderColor() const
{
    // A missing border colour is derived from color(), which in turn falls back on the default, so
    // there is a source colour even when neither is stored. The completion colour works alike.
    return m_borderColor.isValid() ? m_borderColor
                                   : AppColors::borderColorFrom(VLColor::fromQColor(color())).toQColor();
}

void TaskProtocolMTG::completeColor(const QColor &value)
{
    if (Project *p = project())
        p->setLastTaskEditedID(m_uniqueID);
    m_completeColor = value;
    // Observers have to use the key exactly as spelled here, compliteColor.
    announce(QStringLiteral("compliteColor"));
}

QColor TaskProtocolMTG::completeColor() const
{
    return m_completeColor.isValid() ? m_completeColor
                                     : AppColors::completeColorFrom(VLColor::fromQColor(color())).toQColor();
}

void TaskProtocolMTG::title(const QString &value)
{
    // Told before m_title is written, while the old title can still be read.
    willChangeValueForKey(QStringLiteral("title"));
    const QString old = m_title;
    m_title = value;
    announce(QStringLiteral("title"), old, value);
    post(QStringLiteral("RefreshSideInfoViews"));
}

void TaskProtocolMTG::formWBSStringFromString(const QString &prefix, qint64 index)
{
    // Prefix 1.2 with index 3 gives 1.2.3; without a prefix the number is just 3.
    const QString number = prefix.isEmpty() ? QString::number(index)
                                            : QStringLiteral("%1.%2").arg(prefix).arg(index);
    // Returning on an equal number also spares the bump, which would make the kept rates and
    // resolved relations be worked out again for nothing.
    if (number == m_WBSString)
        return;
    const QString old = m_WBSString;
    m_WBSString = number;
    graphgeneration::bump();
    announce(QStringLiteral("WBSString"), old, number);
    post(QStringLiteral("RefreshSideInfoViews"));
}

// The list is rebuilt at most once per graph generation, so a change to a relation's ends must
// bump the counter to be seen here. The reference and the pointers in it should not be held across
// such a change: the next call clears and refills the same list.
const std::vector<TaskProtocolMTG::ResolvedRelation> &TaskProtocolMTG::resolvedRelations(const Project &project) const
{
    const quint64 now = graphgeneration::current();
    if (m_resolvedRelationsAt != now) {
        m_resolvedRelations.clear();
        for (qint64 id : m_relations) {
            Relation *relation = project.relationFromID(id);
            if (!relation)
                continue;
            const qint64 from = relation->from();
            const qint64 to = relation->to();
            // The last field is the item at the other end: for a relation from 4 to 9, item 4 gets
            // 9 and item 9 gets 4. It is whatever the lookup returned, so test it before use.
            m_resolvedRelations.push_back({relation, id, from, to, project.taskFromID(from == m_uniqueID ? to : from)});
        }
        m_resolvedRelationsAt = now;
    }
    return m_resolvedRelations;
}

void TaskProtocolMTG::addRelationWithID(qint64 relationID)
{
    m_relations.insert(relationID);
    graphgeneration::bump();
    announce(QStringLiteral("relations"));
    if (Project *p = project())
        p->calculatingCriticalPath(true);
}

// Drops the id and renews the generation. Unlike addRelationWithID it neither announces nor asks
// for the critical path; a caller that needs either has to do it.
void TaskProtocolMTG::removeRelationWithID(qint64 relationID)
{
    m_relations.remove(relationID);
    graphgeneration::bump();
}

// Lists the assigned ids in ascending order. It must follow each add to or removal from
// m_resources; a change of units alone leaves the keys, and so this list, as they were.
void TaskProtocolMTG::sortedResources()
{
    m_orderResources = m_resources.keys();
    std::sort(m_orderResources.begin(), m_orderResources.end());
}

// Gives ids, not objects. An id whose relation the project cannot find is left out, as its
// direction cannot be told.
QSet<qint64> TaskProtocolMTG::fromMeRelations() const
{
    QSet<qint64> result;
    const Project *p = project();
    if (!p)
        return result;
    for (qint64 id : m_relations) {
        const Relation *relation = p->relationFromID(id);
        if (relation && relation->from() == m_uniqueID)
            result.insert(id);
    }
    return result;
}

QSet<qint64> TaskProtocolMTG::toMeRelations() const
{
    QSet<qint64> result;
    const Project *p = project();
    if (!p)
        return result;
    for (qint64 id : m_relations) {
        const Relation *relation = p->relationFromID(id);
        if (relation && relation->to() == m_uniqueID)
            result.insert(id);
    }
    return result;
}

// Holds no null entries, which lets the two direction filters below use each relation unchecked.
QList<Relation *> TaskProtocolMTG::relationsObjectsArray() const
{
    QList<Relation *> result;
    if (const Project *p = project()) {
        for (qint64 id : m_relations) {
            if (Relation *relation = p->relationFromID(id))
                result.append(relation);
        }
    }
    return result;
}

QList<Relation *> TaskProtocolMTG::fromMeRelationsObjectsArray() const
{
    QList<Relation *> result;
    for (Relation *relation : relationsObjectsArray()) {
        if (relation->from() == m_uniqueID)
            result.append(relation);
    }
    return result;
}

QList<Relation *> TaskProtocolMTG::toMeRelationsObjectsArray() const
{
    QList<Relation *> result;
    for (Relation *relation : relationsObjectsArray()) {
        if (relation->to() == m_uniqueID)
            result.append(relation);
    }
    return result;
}

// Whatever has to come after the start item: the ends of its relations, what a reached group holds
// (a group comes before its members) and what follows any group enclosing a reached item. A loop
// closes when that walk comes back to the start item or into one of its members: a member ends before
// its group does, so it cannot also follow it. The start item's own members are never walked into from
// the start itself, so relations inside a group do not keep it from being a predecessor. The answer
// does not depend on the walking order, so it runs on a work list instead of the call stack.
bool TaskProtocolMTG::checkCycle(QSet<QString> &visitedRelationKeys, qint64 startTaskID)
{
    // Every item is queued once, which also follows every relation once: no keys are needed.
    Q_UNUSED(visitedRelationKeys);
    Project *p = project();
    if (!p)
        return false;
    const TaskProtocolMTG *startTask = p->taskFromID(startTaskID);
    if (!startTask)
        return false;
    std::vector<TaskProtocolMTG *> pending;
    std::unordered_set<qint64> queued;
    auto follow = [&](const TaskProtocolMTG *task) {
        // Both sets are followed alike, and in the outgoing direction only. Ids that lead to no
        // relation or no item are passed over.
        for (const IdentifierSet *ids : {&task->m_relations, &task->m_checkLoopRelations}) {
            for (qint64 id : *ids) {
                const Relation *relation = p->relationFromID(id);
                if (!relation || relation->from() != task->uniqueID())
                    continue;
                TaskProtocolMTG *successor = p->taskFromID(relation->to());
                // The insert reports true just the first time an item is met, which keeps the list
                // finite even when relations loop.
                if (successor && queued.insert(successor->uniqueID()).second)
                    pending.push_back(successor);
            }
        }
    };
    // A group's own relations are followed once, however many of its members are reached.
    std::unordered_set<qint64> followedGroups;
    auto followWithEnclosingGroups = [&](const TaskProtocolMTG *task) {
        follow(task);
        for (qint64 ancestorID : task->levelSortedFathers()) {
            const TaskProtocolMTG *ancestor = p->taskFromID(ancestorID);
            if (ancestor && followedGroups.insert(ancestorID).second)
                follow(ancestor);
        }
    };
    // The start item is deliberately not put in queued: when a relation leads back to it, it must
    // still get onto the list to be recognised as a loop.
    followWithEnclosingGroups(startTask);
    while (!pending.empty()) {
        TaskProtocolMTG *task = pending.back();
        pending.pop_back();
        // With A to B to C to A, starting at A, the list yields B, C and then A, which closes the
        // loop. With group G to X and X to a member M of G, the walk from G yields X and then M,
        // and M counts because G is its ancestor.
        if (task->uniqueID() == startTaskID || (startTask->isGroup() && startTask->isAncestorFor(task->uniqueID())))
            return true;
        followWithEnclosingGroups(task);
        for (qint64 childID : task->children()) {
            TaskProtocolMTG *child = p->taskFromID(childID);
            if (child && queued.insert(childID).second)
                pending.push_back(child);
        }
    }
    return false;
}

namespace {
// Follows relations alone; groups and members are not walked into as they are in checkCycle.
QSet<qint64> reachable(const TaskProtocolMTG *from, bool forward)
{
    QSet<qint64> result;
    const Project *p = from->project();
    if (!p)
        return result;
    QSet<qint64> visited{from->uniqueID()};
    std::vector<const TaskProtocolMTG *> pending{from};
    while (!pending.empty()) {
        const TaskProtocolMTG *task = pending.back();
        pending.pop_back();
        for (const Relation *relation : forward ? task->fromMeRelationsObjectsArray() : task->toMeRelationsObjectsArray()) {
            const qint64 other = forward ? relation->to() : relation->from();
            // Added before the visited test, so the starting item is in the result when a loop
            // leads back to it: 1 to 2 to 3 to 1 gives 2, 3 and 1. An id whose item is not found
            // is included too, but not followed.
            result.insert(other);
            if (visited.contains(other))
                continue;
            visited.insert(other);
            if (const TaskProtocolMTG *next = p->taskFromID(other))
                pending.push_back(next);
        }
    }
    return result;
}
} // namespace

QSet<qint64> TaskProtocolMTG::allTasksFromMe() const
{
    return reachable(this, true);
}

QSet<qint64> TaskProtocolMTG::allTasksToMe() const
{
    return reachable(this, false);
}

// Walks up through parent groups. A chain read from a damaged file may loop; every group is taken once.
QList<qint64> TaskProtocolMTG::levelSortedFathers(const QList<qint64> &start) const
{
    QList<qint64> result = start;
    const Project *p = project();
    if (!p)
        return result;
    // The item itself counts as seen, so a chain that leads back to it ends there.
    QSet<qint64> seen{m_uniqueID};
    const TaskProtocolMTG *current = this;
    while (current->father() != -1) {
        const TaskProtocolMTG *parent = p->taskFromID(current->father());
        if (!parent || !parent->isGroup() || seen.contains(parent->uniqueID()))
            break;
        seen.insert(parent->uniqueID());
        // Groups are added from the nearest outwards, after the ids passed in. For an item in
        // group 7 inside group 3 the result is 7, 3; with 3 passed in it is 3, 7, as an id already
        // present keeps its place while the walk goes on.
        if (!result.contains(parent->uniqueID()))
            result.append(parent->uniqueID());
        current = parent;
    }
    return result;
}

QSet<qint64> TaskProtocolMTG::fathers(const QSet<qint64> &start) const
{
    QSet<qint64> result = start;
    for (qint64 id : levelSortedFathers())
        result.insert(id);
    return result;
}

FatherProtocol *TaskProtocolMTG::fatherObject(qint64 identifier) const
{
    Project *p = project();
    if (!p)
        return nullptr;
    if (identifier != -1) {
        TaskProtocolMTG *parent = p->taskFromID(identifier);
        if (FatherProtocol *father = parent ? parent->asFather() : nullptr; father && parent != this)
            return father;
    }
    // The top level is the project itself, so an unknown id, an item that is no father or the
    // item's own id all end here. Null is returned only without a project.
    return p;
}

FatherProtocol *TaskProtocolMTG::fatherObject() const
{
    return fatherObject(m_father);
}

void TaskProtocolMTG::refreshRelations(bool reset)
{
    // Nothing is passed on to the project unless cycleTest() holds.
    if (!ApplicationInfo::cycleTest())
        return;
    if (Project *p = project())
        p->passChangeOn(this, reset);
}

// Scheduled forward, an item already stands at its early dates, so its own start and end are
// returned and just the late ones come from stored fields. Scheduled backward it is the other way
// round. Without a project all four give the stored values.
OptionalDate TaskProtocolMTG::earlyStartDate() const
{
    const Project *p = project();
    return p && p->direction() == kDirectionForward ? m_startDate : m_earlyStartDate;
}

OptionalDate TaskProtocolMTG::earlyFinishDate() const
{
    const Project *p = project();
    return p && p->direction() == kDirectionForward ? m_endDate : m_earlyFinishDate;
}

OptionalDate TaskProtocolMTG::lateStartDate() const
{
    const Project *p = project();
    return p && p->direction() == kDirectionBackward ? m_startDate : m_lateStartDate;
}

OptionalDate TaskProtocolMTG::lateFinishDate() const
{
    const Project *p = project();
    return p && p->direction() == kDirectionBackward ? m_endDate : m_lateFinishDate;
}
