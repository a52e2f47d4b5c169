#include "model/CriticalPaths.h"

#include "model/ProjectHost.h"
#include "model/Project.h"
#include "platform/NotificationCenter.h"
#include "model/Relation.h"
#include "model/TaskProtocol.h"
#include "appearance/AppColors.h"

#include <algorithm>

// ---- settings ---------------------------------------------------------------------------------------

std::shared_ptr<CriticalPaths> CriticalPaths::initWithDefault(ProjectHost *document)
{
    return std::make_shared<CriticalPaths>(document);
}

std::shared_ptr<CriticalPaths> CriticalPaths::initWithFactoryObject(const CriticalPathsRecordValues &record,
                                                                    ProjectHost *document)
{
    auto paths = std::make_shared<CriticalPaths>(document);
    paths->m_color = record.color;
    paths->m_slackLimit = record.slackLimit;
    paths->m_enabled = record.enabled.toBool();
    return paths;
}

Project *CriticalPaths::project() const
{
    if (m_inPass)
        return m_passProject;
    return m_document ? m_document->project() : nullptr;
}

// The snapshot is taken before anything changes, even when the value stays the same.
void CriticalPaths::beforeSettingChange()
{
    if (Project *p = project())
        p->recordLastSelectedTask();
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("UndoManagerAddChanges"), QVariant(),
                                                         document());
}

void CriticalPaths::setEnabled(bool value)
{
    beforeSettingChange();
    const bool old = m_enabled;
    m_enabled = value;
    if (value) {
        if (Project *p = project())
            p->calculatingCriticalPath(true);
    } else if (m_document && m_document->ganttView() && m_document->rowOrganizer()) {
        m_document->rowOrganizer()->reDrawAllRow();
    }
    didChangeValueForKey(QStringLiteral("enabled"), old, value);
}

VLColor CriticalPaths::color() const
{
    return AppColors::CriticalPathColor();
}

void CriticalPaths::color(const VLColor &value)
{
    beforeSettingChange();
    m_color = value;
}

void CriticalPaths::setSlackLimit(const QVariant &value)
{
    beforeSettingChange();
    m_slackLimit = value;
}

// ---- visiting orders --------------------------------------------------------------------------------

// In ascending identifier, so that the order within one peeling step does not depend on hashing.
QList<TaskProtocolMTG *> CriticalPaths::allTasksObjects() const
{
    const Project *p = project();
    if (!p)
        return {};
    // Sorted by the dictionary's keys, so that the sort does not visit every item again and again.
    std::vector<std::pair<qint64, TaskProtocolMTG *>> byID;
    byID.reserve(p->allTasks().size());
    for (const auto &[id, task] : p->allTasks())
        byID.emplace_back(id, task.get());
    std::sort(byID.begin(), byID.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<TaskProtocolMTG *> result;
    result.reserve(qsizetype(byID.size()));
    for (const auto &[id, task] : byID)
        result.append(task);
    return result;
}

bool CriticalPaths::taskHasRelationToTask(const TaskProtocolMTG *first, const TaskProtocolMTG *second) const
{
    const Project *p = project();
    if (!p || !first || !second)
        return false;
    for (qint64 id : first->relations()) {
        const Relation *relation = p->relations().value(id);
        if (relation && relation->from() == first->uniqueID() && relation->to() == second->uniqueID())
            return true;
    }
    return false;
}

// The orders peel the ordering graph: the forward order takes, round after round, the items that start
// no edge left, the backward order those that end none. Each edge is entered once as "waiter waits for
// other", so the peeling runs in time linear in items and edges (Kahn's algorithm). Edges:
//  - a relation a -> b in the relation view;
//  - forward: group g -> each descendant a, and a -> every successor of g (a descendant inherits the
//    successors of its enclosing groups);
//  - backward: a -> g, and every predecessor of g -> a.
// Within one round the items keep the order of the given list; what is left at the end is a loop or
// leads into one and follows in list order.
QList<qint64> CriticalPaths::peelingOrder(const QList<TaskProtocolMTG *> &tasks, bool forward) const
{
    QList<qint64> result;
    const Project *p = project();
    const qsizetype count = tasks.size();
    if (!p || count == 0)
        return result;
    result.reserve(count);

    std::unordered_map<qint64, int> indexOf;
    indexOf.reserve(size_t(count));
    for (qsizetype i = 0; i < count; ++i)
        indexOf.emplace(tasks[i]->uniqueID(), int(i));
    auto index = [&indexOf](qint64 id) {
        const auto it = indexOf.find(id);
        return it != indexOf.end() ? it->second : -1;
    };

    std::vector<int> waiting(size_t(count), 0);       // edges that keep the item back
    std::vector<std::vector<int>> released(static_cast<size_t>(count)); // items waiting for this one
    // `waiter` may be taken only after `other`; an `other` outside the list never releases it.
    auto wait = [&](int waiter, int other) {
        ++waiting[size_t(waiter)];
        if (other >= 0)
            released[size_t(other)].push_back(waiter);
    };
    // Forward, edge from -> to keeps `from` until `to` is taken; backward it keeps `to` until `from` is.
    auto edge = [&](int from, int to) {
        if (forward)
            wait(from, to);
        else
            wait(to, from);
    };
    const QHash<qint64, Relation *> &view = p->relations();

    for (qsizetype i = 0; i < count; ++i) {
        const TaskProtocolMTG *task = tasks[i];
        const int a = int(i);
        for (qint64 id : task->relations()) {
            const Relation *relation = view.value(id);
            if (!relation || relation->from() != task->uniqueID())
                continue;
            const int b = index(relation->to());
            if (b >= 0)
                edge(a, b);
        }
        for (const TaskProtocolMTG *group : ancestorsOf(task)) {
            const int g = index(group->uniqueID());
            if (g < 0)
                continue;
            if (forward)
                edge(g, a);
            else
                edge(a, g);
            for (qint64 id : group->relations()) {
                const Relation *relation = view.value(id);
                if (!relation)
                    continue;
                if (forward && relation->from() == group->uniqueID()) {
                    const int to = index(relation->to());
                    if (to >= 0)
                        edge(a, to);
                    else
                        wait(a, -1);
                } else if (!forward && relation->to() == group->uniqueID()) {
                    const int from = index(relation->from());
                    if (from >= 0)
                        edge(from, a);
                    else
                        wait(a, -1);
                }
            }
        }
    }

    std::vector<bool> taken(size_t(count), false);
    std::vector<int> round;
    for (int i = 0; i < int(count); ++i) {
        if (waiting[size_t(i)] == 0)
            round.push_back(i);
    }
    std::vector<int> next;
    while (!round.empty()) {
        next.clear();
        for (int leaf : round) {
            result.append(tasks[leaf]->uniqueID());
            taken[size_t(leaf)] = true;
        }
        for (int leaf : round) {
            for (int waiter : released[size_t(leaf)]) {
                if (--waiting[size_t(waiter)] == 0)
                    next.push_back(waiter);
            }
        }
        std::sort(next.begin(), next.end());
        round.swap(next);
    }
    for (int i = 0; i < int(count); ++i) {
        if (!taken[size_t(i)])
            result.append(tasks[i]->uniqueID());
    }
    return result;
}

QList<TaskProtocolMTG *> CriticalPaths::resolved(const QList<qint64> &taskIDs) const
{
    const Project *p = project();
    return p ? p->taskObjectsWithTaskIDs(taskIDs) : QList<TaskProtocolMTG *>();
}

QList<TaskProtocolMTG *> CriticalPaths::tasksSortByRelationsSuccessors(const QList<TaskProtocolMTG *> &tasks) const
{
    return resolved(peelingOrder(tasks, true));
}

QList<TaskProtocolMTG *> CriticalPaths::tasksSortByRelationsPrerequisite(const QList<TaskProtocolMTG *> &tasks) const
{
    return resolved(peelingOrder(tasks, false));
}

QList<TaskProtocolMTG *> CriticalPaths::tasksForwardDirection() const
{
    return resolved(m_tasksForwardDirection);
}

QList<TaskProtocolMTG *> CriticalPaths::tasksBackwardDirection() const
{
    return resolved(m_tasksBackwardDirection);
}

// ---- outline helpers --------------------------------------------------------------------------------

TaskProtocolMTG *CriticalPaths::parentGroupOf(const TaskProtocolMTG *task) const
{
    if (task->father() < 0)
        return nullptr;
    const Project *p = project();
    TaskProtocolMTG *parent = p ? p->taskFromID(task->father()) : nullptr;
    return parent && parent != task && parent->isGroup() ? parent : nullptr;
}

// Nearest first. A parent chain that loops (a damaged file) ends where it closes.
std::vector<TaskProtocolMTG *> CriticalPaths::ancestorsOf(const TaskProtocolMTG *task) const
{
    std::vector<TaskProtocolMTG *> result;
    const TaskProtocolMTG *current = task;
    while (TaskProtocolMTG *parent = parentGroupOf(current)) {
        if (parent == task || std::find(result.begin(), result.end(), parent) != result.end())
            break;
        result.push_back(parent);
        current = parent;
    }
    return result;
}

void CriticalPaths::collectChildren()
{
    m_childIDs.clear();
    const Project *p = project();
    if (!p)
        return;
    for (const auto &[id, task] : p->allTasks()) {
        if (task->father() < 0 || task->father() == id)
            continue;
        const TaskProtocolMTG *parent = p->taskFromID(task->father());
        if (parent && parent->isGroup())
            m_childIDs[task->father()].push_back(id);
    }
    for (auto &[id, children] : m_childIDs)
        std::sort(children.begin(), children.end());
}

std::vector<TaskProtocolMTG *> CriticalPaths::childrenOf(const TaskProtocolMTG *group) const
{
    std::vector<TaskProtocolMTG *> result;
    const Project *p = project();
    if (!p || !group->isGroup())
        return result;
    const qint64 groupID = group->uniqueID();
    if (m_inPass) {
        const auto it = m_childIDs.find(groupID);
        if (it == m_childIDs.end())
            return result;
        for (qint64 id : it->second) {
            TaskProtocolMTG *child = p->taskFromID(id);
            if (child && child->father() == groupID)
                result.push_back(child);
        }
        return result;
    }
    for (const auto &[id, task] : p->allTasks()) {
        if (task->father() == groupID && id != groupID)
            result.push_back(task.get());
    }
    std::sort(result.begin(), result.end(),
              [](const TaskProtocolMTG *a, const TaskProtocolMTG *b) { return a->uniqueID() < b->uniqueID(); });
    return result;
}
