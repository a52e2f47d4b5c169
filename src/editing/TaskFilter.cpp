// The task filter: which items the project's filtered view shows for its filter code.

#include "model/Project.h"

#include "editing/TaskFilterCodes.h"

#include "model/ResourceProtocolGSME.h"
#include "model/Group.h"
#include "model/MileStone.h"
#include "model/Task.h"

#include <unordered_set>

namespace {
// Codes from this base up carry two values: the quotient is the kind and the remainder the
// argument. 100000007 splits into kind 1 and resource 7, and 199999999 into kind 1 and the
// unassigned argument 99999999.
constexpr qint64 kResourceCodeBase = taskfilter::kResourceBase;
constexpr qint64 kUnassignedArgument = taskfilter::kUnassignedArgument;

enum FilterKind : qint64 {
    kByResource = 1,
    kNotStarted = taskfilter::kNotStarted,
    kInProgress = taskfilter::kInProgress,
    kCompleted = taskfilter::kCompleted,
    kTasks = taskfilter::kTasks,
    kMileStones = taskfilter::kMileStones,
    kGroups = taskfilter::kGroups,
    kAssigned = taskfilter::kAssigned,
};

// Completion in percent, from 0 to 100 as the filters compare it. An item that is none of the
// three classes answers with its generic value.
float completionOf(TaskProtocolMTG *item)
{
    if (auto *task = dynamic_cast<Task *>(item))
        return task->completed();
    if (const auto *milestone = dynamic_cast<const MileStone *>(item))
        return milestone->completed();
    if (const auto *group = dynamic_cast<const Group *>(item))
        return group->completed();
    return item->completedValue();
}

// The rule for kinds that judge an item by itself; filtering by resource is resolved in
// filteredTaskIDs instead. The completion bounds are exact, so 99.5 is still in progress.
bool passes(qint64 kind, TaskProtocolMTG *item)
{
    switch (kind) {
    case kNotStarted:
        return completionOf(item) == 0.0f;
    case kInProgress: {
        const float value = completionOf(item);
        return value > 0.0f && value < 100.0f;
    }
    case kCompleted:
        return completionOf(item) == 100.0f;
    case kTasks:
        return dynamic_cast<const Task *>(item) != nullptr;
    case kMileStones:
        return dynamic_cast<const MileStone *>(item) != nullptr;
    case kGroups:
        return dynamic_cast<const Group *>(item) != nullptr;
    case kAssigned:
        return !item->resources().isEmpty();
    default:
        return true;
    }
}
} // namespace

// Tells whether the shown items already match the filter without working the filter out. A code
// with a rule is reported as not current straight away, because its result depends on each item's
// state; only the view that shows everything is compared.
bool Project::filteredViewIsCurrent() const
{
    const qint64 kind = m_filter >= kResourceCodeBase ? m_filter / kResourceCodeBase : m_filter;
    // These cases must match the ones filteredTaskIDs handles: a kind with a rule that is absent
    // here would be compared as if it showed everything.
    switch (kind) {
    case kByResource:
    case kNotStarted:
    case kInProgress:
    case kCompleted:
    case kTasks:
    case kMileStones:
    case kGroups:
    case kAssigned:
        return false;
    default:
        break;
    }
    // With equal sizes, finding each identifier in the shown items proves that both hold the same
    // set, so no reverse check is needed.
    if (qsizetype(m_allTasks.size()) != m_tasks.size())
        return false;
    for (const auto &[id, item] : m_allTasks) {
        const auto shown = m_tasks.constFind(id);
        // The pointer is compared too, so an item replaced under the same identifier counts as a
        // change.
        if (shown == m_tasks.cend() || shown.value() != item.get())
            return false;
    }
    return true;
}

QList<qint64> Project::filteredTaskIDs() const
{
    // Negative codes never come from the inspector; they show everything like any code without a rule.
    qint64 kind = m_filter;
    qint64 argument = -1;
    if (m_filter >= kResourceCodeBase) {
        kind = m_filter / kResourceCodeBase;
        argument = m_filter % kResourceCodeBase;
    }

    // A set, because a group can be reached from several of its children and must be listed once.
    std::unordered_set<qint64> chosen;
    // An ancestor walk that meets a missing item or a cycle ends there.
    auto add = [&](TaskProtocolMTG *item) {
        chosen.insert(item->uniqueID());
        if (!m_includeGroupToFilter)
            return;
        std::unordered_set<qint64> walked;
        const TaskProtocolMTG *current = item;
        // A negative father means top level. For item 5 in group 3 in group 1, the walk adds 3 and
        // then 1.
        while (current && current->father() >= 0 && walked.insert(current->father()).second) {
            const TaskProtocolMTG *parent = taskFromID(current->father());
            // A father that is not a group also ends the walk and is not added.
            if (!parent || !parent->isGroup())
                break;
            chosen.insert(parent->uniqueID());
            current = parent;
        }
    };

    switch (kind) {
    case kByResource:
        // Tested before the lookup, since this argument stands for no resource rather than an
        // identifier. An identifier that finds no resource leaves the list empty.
        if (argument == kUnassignedArgument) {
            for (const auto &[id, item] : m_allTasks) {
                if (item->resources().isEmpty())
                    add(item.get());
            }
        } else if (const ResourceProtocolGSME *resource = resourceFromID(argument)) {
            for (qint64 id : resource->tasks()) {
                if (TaskProtocolMTG *item = taskFromID(id))
                    add(item);
            }
        }
        break;
    case kNotStarted:
    case kInProgress:
    case kCompleted:
    case kTasks:
    case kMileStones:
    case kGroups:
    case kAssigned:
        for (const auto &[id, item] : m_allTasks) {
            if (passes(kind, item.get()))
                add(item.get());
        }
        break;
    default:
        // Everything is chosen here, so no ancestors need adding.
        for (const auto &[id, item] : m_allTasks)
            chosen.insert(id);
        break;
    }
    // The set has no useful order; the sort by position gives the list its order.
    return taskIDsSortedByPosition(QList<qint64>(chosen.cbegin(), chosen.cend()));
}
