/*
 * Links two tasks by identifier with a type and a lag, and turns the link into dates. Creation
 * runs through the checks for containment, duplicates and loops before anything is recorded; only
 * then does the project take ownership, both tasks list the identifier, and the bound end is
 * placed again. Later edits keep a similar order: undo notification, new value, re-date, critical
 * path. The date calculations turn type, lag and lengths into one signed distance, which the
 * scheduling engine walks over working time. Loops are looked for in two ways: a temporary
 * relation searched from the predecessor, and a graph of the whole project.
 */
#include "model/Relation.h"
#include "model/Group.h"

#include "model/ProjectHost.h"
#include "model/Project.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "model/SchedulingEnvironment.h"
#include "model/TaskProtocol.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace {
void postFor(VLDocument *document, const char *name, const QVariant &object = {})
{
    NotificationCenter::defaultCenter().postNotification(QString::fromLatin1(name), object, document);
}
} // namespace

// Neither checks the ends nor registers anything, which is what lets the loop check build a
// temporary relation on the stack. The host document is resolved once here and is what the edits
// of this relation pass along with their notifications.
Relation::Relation(qint64 uniqueID, qint64 from, qint64 to, quint64 type, double timeBuffer, ProjectHost *document)
    : m_connectionTimeBuffer(timeBuffer), m_uniqueID(uniqueID), m_from(from), m_to(to), m_typeOfRelation(type),
      m_document(document), m_hostDocument(documentOf(document))
{
}

// Asked of the document on each call and never stored, so a relation follows the document when its
// project is replaced. Null without a document.
Project *Relation::project() const
{
    return m_document ? m_document->project() : nullptr;
}

// The ends are kept as identifiers and looked up each time, so the result is null when the project
// or the task is gone; callers have to test for it.
TaskProtocolMTG *Relation::fromTask() const
{
    const Project *p = project();
    return p ? p->taskFromID(m_from) : nullptr;
}

TaskProtocolMTG *Relation::toTask() const
{
    const Project *p = project();
    return p ? p->taskFromID(m_to) : nullptr;
}

Relation *Relation::createDefaultFrom(qint64 from, qint64 to, ProjectHost *document)
{
    return initDefaultFrom(from, to, kFinishToStart, 0.0, document);
}

Relation *Relation::createDefaultFrom(qint64 from, qint64 to, quint64 type, ProjectHost *document)
{
    return initDefaultFrom(from, to, type, 0.0, document);
}

Relation *Relation::createDefaultFrom(qint64 from, qint64 to, quint64 type, double timeBuffer, ProjectHost *document)
{
    return initDefaultFrom(from, to, type, timeBuffer, document);
}

// Returns null when the link is refused. When the same link already exists, that one comes back
// with its own lag, and the lag given here is ignored. The project owns the result, so the caller
// must not delete it.
Relation *Relation::initDefaultFrom(qint64 from, qint64 to, quint64 type, double timeBuffer, ProjectHost *document)
{
    Project *p = document ? document->project() : nullptr;
    if (!p)
        return nullptr;
    TaskProtocolMTG *predecessor = p->taskFromID(from);
    TaskProtocolMTG *successor = p->taskFromID(to);
    if (!areTasksValidateForRelationFromTask(predecessor, successor))
        return nullptr;
    if (Relation *existing = isSuchRelationExistFrom(predecessor, successor, type))
        return existing;
    if (checkLoopFrom(from, to, type, document))
        return nullptr;

    // From here on nothing refuses any more, so a rejected link leaves no undo step behind. The
    // undo notification has to go out before the first change to the plan.
    p->recordLastSelectedTask();
    postFor(documentOf(document), "UndoManagerAddChanges");
    // Each end asks for the critical path as it takes the relation: it runs once, at the end.
    CriticalPathHold criticalPath(p);

    auto relation = std::make_unique<Relation>(p->takeRelationID(), from, to, type, timeBuffer, document);
    Relation *result = relation.get();
    // The constructor has already set the lag, so the change is announced by hand, with zero as
    // the old value.
    result->didChangeValueForKey(QStringLiteral("connectionTimeBuffer"), 0.0, timeBuffer);
    // The project holds the relation before either task announces it: an observer of a task's
    // relations looks it up at once.
    p->addRelation(std::move(relation));
    successor->addRelationWithID(result->uniqueID());
    predecessor->addRelationWithID(result->uniqueID());
    result->checkDates();
    // A loop of the re-dating order it closed is settled as a re-date settles it, though neither end
    // moved.
    if (p->isInLoopRegion(from) || p->isInLoopRegion(to))
        p->settleLoopRegion();
    // Conflicts are looked at only after the dates and a possible loop have settled, since both
    // can still move tasks.
    result->checkAboutConflicts();
    p->calculatingCriticalPath(true);
    return result;
}

// Refuses a missing task and a link between a group and something inside it, in either direction.
// A task linked to itself is not handled here; the loop check turns that down.
bool Relation::areTasksValidateForRelationFromTask(const TaskProtocolMTG *from, const TaskProtocolMTG *to)
{
    if (!from || !to)
        return false;
    if (from->isGroup() && from->isAncestorFor(to->uniqueID()))
        return false;
    if (to->isGroup() && to->isAncestorFor(from->uniqueID()))
        return false;
    return true;
}

// Finds a link with the same direction and type; the lag plays no part. A task lists the relations
// at both of its ends, but one that ends at another task must start at this one, so comparing the
// far end is enough. The reverse direction or another type is not a duplicate.
Relation *Relation::isSuchRelationExistFrom(const TaskProtocolMTG *from, const TaskProtocolMTG *to, quint64 type)
{
    if (!from || !to)
        return nullptr;
    const Project *p = from->project();
    if (!p)
        return nullptr;
    for (qint64 id : from->relations()) {
        Relation *relation = p->relationFromID(id);
        if (relation && relation->to() == to->uniqueID() && relation->typeOfRelation() == type)
            return relation;
    }
    return nullptr;
}

bool Relation::isRelationBetweenTask(qint64 first, qint64 second) const
{
    return (m_from == first && m_to == second) || (m_from == second && m_to == first);
}

// Derived from the two tasks on each call, so nothing here has to be refreshed when the critical
// path changes. A missing end or a link from a task to itself gives false.
bool Relation::isCriticalPath() const
{
    const TaskProtocolMTG *predecessor = fromTask();
    const TaskProtocolMTG *successor = toTask();
    return predecessor && successor && predecessor != successor && predecessor->isCriticalPath()
           && successor->isCriticalPath();
}

// An unknown type gives a null string, not a fallback label.
QString Relation::stringValueForType(quint64 type)
{
    switch (type) {
    case kFinishToStart: return TQLocalized::string(QStringLiteral("FS"));
    case kFinishToFinish: return TQLocalized::string(QStringLiteral("FF"));
    case kStartToFinish: return TQLocalized::string(QStringLiteral("SF"));
    case kStartToStart: return TQLocalized::string(QStringLiteral("SS"));
    default: return QString();
    }
}

QString Relation::stringValue() const
{
    return stringValueForType(m_typeOfRelation);
}

void Relation::typeOfRelation(quint64 type)
{
    Project *p = project();
    // A second relation of the same type between the same tasks would be a duplicate the creation
    // refuses; the change is refused alike.
    if (p && type != m_typeOfRelation) {
        // The relation itself cannot be found as its own duplicate, because this branch runs only
        // when the new type differs from the present one.
        TaskProtocolMTG *predecessor = fromTask();
        TaskProtocolMTG *successor = toTask();
        if (Relation *other = isSuchRelationExistFrom(predecessor, successor, type); other && other != this)
            return;
    }
    if (p)
        p->recordLastSelectedTask();
    postFor(m_hostDocument, "UndoManagerAddChanges");
    const quint64 old = m_typeOfRelation;
    m_typeOfRelation = type;
    didChangeValueForKey(QStringLiteral("typeOfRelation"), old, type);
    // The type decides whether a group is bound through its length, which the re-date order follows.
    if (old != type)
        graphgeneration::bump();
    // The order must be dropped before the dates are checked below, or the re-date could still
    // follow the order that belonged to the old type.
    if (p)
        p->invalidateScheduleOrder();
    checkDates();
    postFor(m_hostDocument, "ChangeRelation", m_uniqueID);
    if (p)
        p->calculatingCriticalPath(true);
}

void Relation::connectionTimeBuffer(double lag)
{
    Project *p = project();
    if (p)
        p->recordLastSelectedTask();
    postFor(m_hostDocument, "UndoManagerAddChanges");
    const double old = m_connectionTimeBuffer;
    m_connectionTimeBuffer = lag;
    didChangeValueForKey(QStringLiteral("connectionTimeBuffer"), old, lag);
    postFor(m_hostDocument, "ConnectionTimeBuffer");
    // The set of visited tasks is emptied before the dates are checked, so that marks from an
    // earlier run do not carry over into this one.
    if (p)
        p->setVisitedTasks({});
    checkDates();
    if (p)
        p->calculatingCriticalPath(false);
}

bool Relation::from(qint64 taskID)
{
    return changeEnd(taskID, true);
}

bool Relation::to(qint64 taskID)
{
    return changeEnd(taskID, false);
}

// Moves one end to another task, or changes nothing and returns false. The undo state goes to a
// buffer first: a refusal cleans the buffer, a success moves it to the undo list, so each way out
// must post exactly one of the two. Naming the task already at that end is refused too when the
// predecessor lists this relation, since it is then found as its own duplicate.
bool Relation::changeEnd(qint64 taskID, bool predecessor)
{
    postFor(m_hostDocument, "UndoManagerAddProjectToBuffer");
    Project *p = project();
    const TaskProtocolMTG *newFrom = p ? p->taskFromID(predecessor ? taskID : m_from) : nullptr;
    const TaskProtocolMTG *newTo = p ? p->taskFromID(predecessor ? m_to : taskID) : nullptr;
    if (!newFrom || !newTo || !areTasksValidateForRelationFromTask(newFrom, newTo)
        || isSuchRelationExistFrom(newFrom, newTo, m_typeOfRelation)) {
        postFor(m_hostDocument, "UndoManagerCleanBuffer");
        return false;
    }
    // A reference to the member itself, so that the assignment and the rollback below serve both
    // ends with the same code.
    qint64 &end = predecessor ? m_from : m_to;
    const qint64 old = end;
    end = taskID;
    graphgeneration::bump();
    // The new end must already be in place here, because the graph is built from the project's
    // relations and this one is normally among them. With the old end still set, an edge that is
    // about to vanish would be counted.
    if (checkForLoopToTask(m_from, false)) {
        end = old;
        // Putting the old end back is a change as well, so whatever was derived from the graph
        // during the check has to become outdated again.
        graphgeneration::bump();
        postFor(m_hostDocument, "UndoManagerCleanBuffer");
        return false;
    }
    p->invalidateScheduleOrderNow();
    postFor(m_hostDocument, "UndoManagerMoveBufferProjectToList");
    return true;
}

namespace {
// The end a relation bounds (forward its successor, backward its predecessor) is placed again. Where it
// stays, the outermost group above it held through its length settles again: such a group places its
// children against their own bounds first, so a bound gained or lost can change where it settles
// though the child itself stays. A child that moves settles the group on its way.
void placeBoundEnd(Project *p, TaskProtocolMTG *dependant)
{
    if (!p || !dependant)
        return;
    // The dates are copied before the placement, because comparing them afterwards is the only way
    // to tell here whether the task moved.
    const OptionalDate start = dependant->startDate();
    const OptionalDate end = dependant->endDate();
    dependant->enumerateStartDate();
    if (dependant->startDate() != start || dependant->endDate() != end)
        return;
    qint64 outermost = -1;
    // Bounded by the number of items: a damaged outline's parents can run in a circle.
    size_t depth = 0;
    // Each match overwrites the one before, so the last one found on the way up is the outermost.
    // In a plan of 3 items the walk ends after 4 steps at the latest, even when the parents form a
    // circle.
    for (const TaskProtocolMTG *up = p->taskFromID(dependant->father()); up && depth <= p->allTasks().size();
         up = p->taskFromID(up->father()), ++depth) {
        if (const auto *group = up->isGroup() ? dynamic_cast<const Group *>(up) : nullptr;
            group && group->isBoundThroughLength() && group->holdsByItsLength())
            outermost = up->uniqueID();
    }
    // The order of the tests matters: the batch is asked last, and only when neither a bulk
    // re-date nor a pass is running. When it takes the note, the group is not re-dated here;
    // otherwise that happens at once.
    if (outermost >= 0 && !p->isBulkRedate() && !p->isPassRunning() && !p->noteSettleForBatchEnd(outermost))
        p->redateGroupAndWhatFollows(outermost);
}
} // namespace

// The direction of planning decides which end the relation bounds: forward, the successor follows
// the predecessor; backward, the predecessor is fitted before the successor.
void Relation::checkDates()
{
    Project *p = project();
    if (!p)
        return;
    if (p->direction() == kDirectionForward)
        placeBoundEnd(p, toTask());
    else if (p->direction() == kDirectionBackward)
        placeBoundEnd(p, fromTask());
}

// Runs in two rounds. The first only asks the project to remove the relation; the second, when the
// project no longer finds it under its identifier, detaches both tasks and places the end it had
// bounded.
void Relation::killSelf()
{
    Project *p = project();
    // While registered, the project takes the relation out and calls this teardown once more; the
    // object lives until that call has finished.
    if (p && p->relationFromID(m_uniqueID) == this) {
        p->removeRelation(m_uniqueID);
        return;
    }
    TaskProtocolMTG *successor = toTask();
    TaskProtocolMTG *predecessor = fromTask();
    if (successor) {
        successor->removeRelationWithID(m_uniqueID);
        successor->relationsChanged();
    }
    if (predecessor) {
        predecessor->removeRelationWithID(m_uniqueID);
        predecessor->relationsChanged();
    }
    if (!p)
        return;
    // Placed only after both tasks have dropped the identifier, so that neither of them still
    // lists this relation as a bound while the dates are worked out.
    placeBoundEnd(p, p->direction() != kDirectionForward ? predecessor : successor);
    p->calculatingCriticalPath(true);
}

double Relation::timeDifference() const
{
    return timeDifference(fromTask(), toTask());
}

// The distance from the predecessor's start to the successor's start, negative when the successor
// starts earlier. With a predecessor of 8 hours, a successor of 3 and a lag of 1: FS gives 9, FF 1
// + 8 - 3 = 6, SF 1 - 3 = -2 and SS 1. A missing task counts as length zero.
double Relation::timeDifference(const TaskProtocolMTG *predecessor, const TaskProtocolMTG *successor) const
{
    const double durP = predecessor ? predecessor->duration() : 0.0;
    const double durS = successor ? successor->duration() : 0.0;
    const double lag = m_connectionTimeBuffer;
    switch (m_typeOfRelation) {
    case kFinishToStart: return lag + durP;
    case kFinishToFinish: return lag + durP - durS;
    case kStartToFinish: return lag - durS;
    case kStartToStart: return lag;
    default: return 0.0;
    }
}

// The distance from the predecessor's finish to the successor's start, meant only for the two
// types that begin at a finish. With a lag of 1 hour and a successor of 3, FF gives -2: the
// successor starts 2 hours before the predecessor ends.
double Relation::timeDifferenceFromFinish(const TaskProtocolMTG *successor) const
{
    const double durS = successor ? successor->duration() : 0.0;
    return m_typeOfRelation == kFinishToFinish ? m_connectionTimeBuffer - durS : m_connectionTimeBuffer;
}

// How far the predecessor's finish lies before the successor's start, for the two types that lead
// to a start. SS with a lag of 1 hour and a predecessor of 8 gives -7, so the finish lies 7 hours
// after that start.
double Relation::timeDifferenceToStart(const TaskProtocolMTG *predecessor) const
{
    const double durP = predecessor ? predecessor->duration() : 0.0;
    return m_typeOfRelation == kStartToStart ? m_connectionTimeBuffer - durP : m_connectionTimeBuffer;
}

// The distance from finish to finish. With a predecessor of 8 hours, a successor of 3 and a lag of
// 1: FS gives 4, FF 1, SF -7 and SS 1 - 8 + 3 = -4.
double Relation::timeDifferenceEndDate() const
{
    const TaskProtocolMTG *predecessor = fromTask();
    const TaskProtocolMTG *successor = toTask();
    const double durP = predecessor ? predecessor->duration() : 0.0;
    const double durS = successor ? successor->duration() : 0.0;
    const double lag = m_connectionTimeBuffer;
    switch (m_typeOfRelation) {
    case kFinishToStart: return lag + durS;
    case kFinishToFinish: return lag;
    case kStartToFinish: return lag - durP;
    case kStartToStart: return lag - durP + durS;
    default: return 0.0;
    }
}

OptionalDate Relation::calculateToTaskStartDate() const
{
    Project *p = project();
    if (!p)
        return std::nullopt;
    return calculateToTaskStartDate(*p, fromTask(), toTask());
}

// The successor's start as this relation alone demands it. Unless the project is planned forward,
// the relation does not bound the successor, and its present start comes back unchanged. No date
// results while the predecessor has no start.
OptionalDate Relation::calculateToTaskStartDate(Project &project, const TaskProtocolMTG *predecessor,
                                                const TaskProtocolMTG *successor) const
{
    Project *p = &project;
    if (p->direction() != kDirectionForward)
        return successor ? successor->startDate() : std::nullopt;
    if (!predecessor || !predecessor->startDate())
        return std::nullopt;
    // A relation from the predecessor's finish is walked from the end it has: its length, measured over
    // its span at fractional rates, does not walk from its start back to that end.
    const bool fromFinish = (m_typeOfRelation == kFinishToStart || m_typeOfRelation == kFinishToFinish)
                            && predecessor->endDate();
    const Date from = fromFinish ? *predecessor->endDate() : *predecessor->startDate();
    const double d = fromFinish ? timeDifferenceFromFinish(successor) : timeDifference(predecessor, successor);
    SchedulingEnvironment *engine = p->environment();
    // The engine takes a length without a sign, so a negative distance becomes a walk backwards:
    // FF with a lag of 1 hour and a successor of 3 goes back 2 hours from the predecessor's
    // finish.
    if (d < 0)
        return engine->minusWorkTimeIntervalDuration(predecessor, -d, from, true);
    const OptionalDate date = engine->addWorkTimeIntervalDuration(predecessor, d, from, true);
    // The calendar walks whole seconds; a finish inside one is not walked back before it.
    if (fromFinish && date && *date < from)
        return from;
    return date;
}

// Takes the start this relation demands and walks the successor's effort on from it. When the
// project is not planned forward, that start is the successor's own, so the result follows from
// its present position.
OptionalDate Relation::calculateToTaskEndDate() const
{
    Project *p = project();
    const TaskProtocolMTG *successor = toTask();
    const OptionalDate start = calculateToTaskStartDate();
    if (!p || !successor || !start)
        return std::nullopt;
    return p->environment()->addWorkTimeIntervalEffort(successor, successor->effort(), *start, false);
}

// The mirror image for backward planning; in other directions the predecessor keeps its present
// start. SF with a lag of 1 hour and a successor of 3 gives a distance of -2, so the predecessor
// starts 2 hours after the successor does.
OptionalDate Relation::calculateFromTaskStartDate() const
{
    Project *p = project();
    if (!p)
        return std::nullopt;
    const TaskProtocolMTG *predecessor = fromTask();
    if (p->direction() != kDirectionBackward)
        return predecessor ? predecessor->startDate() : std::nullopt;
    const TaskProtocolMTG *successor = toTask();
    if (!successor || !successor->startDate())
        return std::nullopt;
    const double d = timeDifference(predecessor, successor);
    SchedulingEnvironment *engine = p->environment();
    if (d > 0)
        return engine->minusWorkTimeIntervalDuration(successor, d, *successor->startDate(), true);
    // Only the walk forward is made on behalf of the predecessor, so its absence matters here and
    // not in the branch above, where it merely counted as length zero.
    if (!predecessor)
        return std::nullopt;
    return engine->addWorkTimeIntervalDuration(predecessor, -d, *successor->startDate(), true);
}

// The predecessor's finish as this relation demands it in backward planning. The successor must
// have an end even when its start is the point walked from. A positive distance leads back in time
// and a negative one forward.
OptionalDate Relation::calculateFromTaskEndDate() const
{
    Project *p = project();
    if (!p)
        return std::nullopt;
    const TaskProtocolMTG *predecessor = fromTask();
    if (p->direction() != kDirectionBackward)
        return predecessor ? predecessor->endDate() : std::nullopt;
    const TaskProtocolMTG *successor = toTask();
    if (!successor || !successor->endDate())
        return std::nullopt;
    // A relation to the successor's start is walked back from the start it has, as one from a
    // predecessor's finish is walked forward from that finish.
    const bool toStart = (m_typeOfRelation == kFinishToStart || m_typeOfRelation == kStartToStart)
                         && successor->startDate();
    const Date from = toStart ? *successor->startDate() : *successor->endDate();
    const double d = toStart ? timeDifferenceToStart(predecessor) : timeDifferenceEndDate();
    SchedulingEnvironment *engine = p->environment();
    const OptionalDate date = d > 0 ? engine->minusWorkTimeIntervalDuration(successor, d, from, false)
                                    : engine->addWorkTimeIntervalDuration(successor, -d, from, false);
    // The calendar walks whole seconds; a start inside one is not walked on past it.
    if (toStart && d >= 0 && date && *date > from)
        return from;
    return date;
}

// Explains a refusal in the same terms as the creation checks; an empty text means the link is
// possible. The self link is tested before the loop check, which would otherwise answer with the
// less fitting loop message.
QString Relation::refusalReasonFrom(qint64 from, qint64 to, quint64 type, ProjectHost *document)
{
    const Project *p = document ? document->project() : nullptr;
    const TaskProtocolMTG *predecessor = p ? p->taskFromID(from) : nullptr;
    const TaskProtocolMTG *successor = p ? p->taskFromID(to) : nullptr;
    if (!predecessor || !successor)
        return TQLocalized::string(QStringLiteral("The tasks to link no longer exist."));
    if (from == to)
        return TQLocalized::string(QStringLiteral("A task cannot be linked to itself."));
    if (predecessor->isGroup() && predecessor->isAncestorFor(to))
        return TQLocalized::string(QStringLiteral("A group cannot be linked to a task it contains."));
    if (successor->isGroup() && successor->isAncestorFor(from))
        return TQLocalized::string(QStringLiteral("A task cannot be linked to a group that contains it."));
    // Not a refusal: creation hands back the existing relation in this case.
    if (isSuchRelationExistFrom(predecessor, successor, type))
        return QString();
    if (checkLoopFrom(from, to, type, document))
        return loopRefusal(predecessor->title());
    return QString();
}

QString Relation::loopRefusal(const QString &predecessorTitle)
{
    return TQLocalized::string(QStringLiteral("This link would close a loop: “%1” would have to come after "
                                              "itself.")).arg(predecessorTitle);
}

// Tells whether a link that does not exist yet would close a loop. Ranks settle the clear cases
// cheaply; for the rest a temporary relation is hung into the plan, searched and taken out again.
bool Relation::checkLoopFrom(qint64 from, qint64 to, quint64 type, ProjectHost *document)
{
    if (from == to)
        return true;
    Project *p = document ? document->project() : nullptr;
    if (!p)
        return false;
    TaskProtocolMTG *predecessor = p->taskFromID(from);
    TaskProtocolMTG *successor = p->taskFromID(to);
    if (!predecessor)
        return false;
    // Ranked after the predecessor and all it holds, the successor reaches none of them.
    if (successor && p->ranksOrderThePlan()) {
        qint64 highest = predecessor->scheduleRank();
        if (predecessor->isGroup()) {
            for (qint64 member : predecessor->attachedChildren()) {
                if (const TaskProtocolMTG *task = p->taskFromID(member))
                    highest = std::max(highest, task->scheduleRank());
            }
        }
        // Only a strictly higher rank settles it. If the predecessor has rank 4 and its highest
        // member 7, a successor of rank 9 is free of loops at once, while one of rank 6 or 7 still
        // needs the search.
        if (successor->scheduleRank() > highest)
            return false;
    }
    // Lives on the stack while the project and the tasks know it, so everything registered below
    // must be undone before the function returns. A return placed in between would leave the
    // project with a dangling pointer.
    Relation temporary(kTemporaryID, from, to, type, 0.0, document);
    if (successor)
        successor->checkLoopRelations().insert(kTemporaryID);
    predecessor->checkLoopRelations().insert(kTemporaryID);
    p->addRelationID(&temporary);
    QSet<QString> visited;
    const bool loop = predecessor->checkCycle(visited, from);
    if (successor)
        successor->checkLoopRelations().remove(kTemporaryID);
    predecessor->checkLoopRelations().remove(kTemporaryID);
    p->removeRelationID(&temporary);
    return loop;
}

// The project's dependency graph (shown relations, plus the ordering that groups impose on what they
// hold) with the tested edge added; true when it has a loop. Built once and searched once, so it
// costs the size of the graph, not the square of the number of tasks.
bool Relation::checkForLoopToTask(qint64 taskID, bool additionCheck) const
{
    if (taskID == m_to)
        return true;
    const Project *p = project();
    if (!p)
        return false;
    // Sets keep a repeated edge from counting twice, for instance when a task and its group share
    // a successor. The in-degrees below rely on each edge being there once.
    std::unordered_map<qint64, std::unordered_set<qint64>> edges;
    auto addEdge = [&edges](qint64 a, qint64 b) { edges[a].insert(b); };
    addEdge(taskID, m_to);
    if (additionCheck) {
        addEdge(m_from, m_to);
        if (const TaskProtocolMTG *task = p->taskFromID(taskID)) {
            for (qint64 group : task->levelSortedFathers())
                addEdge(m_from, group);
        }
    }
    // Successors are indexed by predecessor in one go, so that the loop over all tasks need not
    // scan the relations again for each task and each of its groups.
    QHash<qint64, QList<qint64>> shownSuccessors;
    for (const Relation *relation : p->relations())
        shownSuccessors[relation->from()].append(relation->to());
    for (const auto &[id, task] : p->allTasks()) {
        for (qint64 successor : shownSuccessors.value(id))
            addEdge(id, successor);
        // A group comes before its members, and whatever follows the group follows each member. If
        // group G holds A and G is linked to B, the edges are G to A, A to B and G to B.
        for (qint64 group : task->levelSortedFathers()) {
            addEdge(group, id);
            for (qint64 successor : shownSuccessors.value(group))
                addEdge(id, successor);
        }
    }
    // Kahn's elimination: whatever cannot be removed lies on a loop or leads into one.
    std::unordered_map<qint64, int> inDegree;
    for (const auto &[a, targets] : edges) {
        // Gives a node without incoming edges its entry of zero, and leaves a count alone that an
        // earlier edge has already raised. Without the entry such a node would never become ready.
        inDegree.try_emplace(a, 0);
        for (qint64 b : targets)
            ++inDegree[b];
    }
    std::vector<qint64> ready;
    for (const auto &[node, degree] : inDegree) {
        if (degree == 0)
            ready.push_back(node);
    }
    size_t removed = 0;
    while (!ready.empty()) {
        const qint64 node = ready.back();
        ready.pop_back();
        ++removed;
        const auto it = edges.find(node);
        if (it == edges.end())
            continue;
        for (qint64 b : it->second) {
            if (--inDegree[b] == 0)
                ready.push_back(b);
        }
    }
    // For the edges A to B, B to C and C to B, only A can be removed: B keeps an in-degree of 1
    // from C, so 1 of 3 nodes is gone and the answer is true.
    return removed < inDegree.size();
}

bool Relation::checkForLoopAddNewRelationFrom(qint64 first, qint64 second) const
{
    const Project *p = project();
    if (!p)
        return false;
    // Sees only what the project currently shows: both tasks and the relation have to be in its
    // shown tables, while the lookups further down go through all tasks.
    auto hasShownRelation = [p](qint64 a, qint64 b) {
        const TaskProtocolMTG *task = p->tasks().value(a);
        if (!task || !p->tasks().contains(b))
            return false;
        for (qint64 id : task->fromMeRelations()) {
            const Relation *relation = p->relations().value(id);
            if (relation && relation->to() == b)
                return true;
        }
        return false;
    };
    // The reverse of this relation's edge, to -> from, decides.
    if (hasShownRelation(first, second) && m_to == second && m_from == first)
        return true;
    if (hasShownRelation(second, first) && m_to == first && m_from == second)
        return true;
    const TaskProtocolMTG *target = p->taskFromID(second);
    // Beyond the direct pair, only a group as second task brings in the implied edges tested
    // below.
    if (!target || !target->isGroup())
        return false;
    const TaskProtocolMTG *fromTaskObject = p->taskFromID(m_from);
    const TaskProtocolMTG *toTaskObject = p->taskFromID(m_to);
    // A group comes before all it contains: edge group -> member.
    if (fromTaskObject && m_to != second && fromTaskObject->levelSortedFathers().contains(m_to))
        return true;
    // What follows a group follows all it contains: edge member -> successor of the group.
    if (toTaskObject) {
        // Goes through the groups around this relation's successor and looks for one that is
        // itself linked to this relation's predecessor. Such a link makes the successor, as a
        // member, come before the predecessor, which closes the circle.
        for (qint64 group : toTaskObject->levelSortedFathers()) {
            if (group == second)
                continue;
            // Only the group's own relations can start at it.
            const TaskProtocolMTG *groupTask = p->taskFromID(group);
            if (!groupTask)
                continue;
            for (qint64 relationID : groupTask->relations()) {
                const Relation *relation = p->relations().value(relationID);
                if (relation && relation->from() == group && relation->to() == m_from)
                    return true;
            }
        }
    }
    return false;
}
