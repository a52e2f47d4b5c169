#include "MSPImportPlan.h"

#include "platform/Localized.h"
#include "model/Relation.h"

#include <QSet>

#include <cstdlib>
#include <limits>

namespace {

constexpr qint64 kLargest = std::numeric_limits<qint64>::max();

QString quoted(const std::optional<QString> &name)
{
    return name.value_or(QString());
}

// The shared rule of tasks and resources; `skipped` says which entries are not imported.
template <class Element>
MSPIdentifierPlan planIdentifiers(const QList<std::shared_ptr<Element>> &entries,
                                  const std::function<bool(const Element &)> &skipped, const QString &kind)
{
    MSPIdentifierPlan plan;
    auto fail = [&plan](const QString &message) {
        plan.ok = false;
        plan.error = message;
        plan.identifiers.clear();
        plan.identifierForUID.clear();
        plan.log.clear();
        return plan;
    };
    auto refuse = [&](const QString &message) {
        fail(message);
        plan.refused = true;
        return plan;
    };

    qint64 largest = 0;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Element *entry = entries[i].get();
        if (!entry || !entry->pUID)
            return fail(TQLocalized::string(QStringLiteral("%1 number %2 of the file has no UID."))
                            .arg(kind)
                            .arg(i + 1));
        largest = std::max(largest, *entry->pUID);
    }
    if (largest == kLargest)
        return refuse(TQLocalized::string(QStringLiteral("The UIDs of the file leave no room for a new identifier.")));

    plan.identifiers.reserve(entries.size());
    plan.identifierForUID.reserve(entries.size());
    plan.nextIdentifier = largest + 1;
    QSet<qint64> used;
    used.reserve(entries.size());
    for (const std::shared_ptr<Element> &entry : entries) {
        const qint64 uid = *entry->pUID;
        if (skipped(*entry)) {
            plan.identifiers.append(-1);
            continue;
        }
        qint64 identifier = uid;
        if (uid < 0 || used.contains(uid)) {
            if (plan.nextIdentifier == kLargest)
                return refuse(TQLocalized::string(QStringLiteral("The UIDs of the file leave no room for a new identifier.")));
            identifier = plan.nextIdentifier++;
            const QString text = uid < 0
                ? TQLocalized::string(QStringLiteral("%1 '%2' has the negative UID %3; it is imported with the identifier %4."))
                : TQLocalized::string(QStringLiteral("%1 '%2' repeats the UID %3 of an earlier one; it is imported with the identifier %4."));
            plan.log.append(text.arg(kind, quoted(entry->pName)).arg(uid).arg(identifier));
        }
        used.insert(identifier);
        if (!plan.identifierForUID.contains(uid))
            plan.identifierForUID.insert(uid, identifier);
        plan.identifiers.append(identifier);
    }
    return plan;
}

} // namespace

namespace mspimport {

MSPIdentifierPlan planTaskIdentifiers(const QList<std::shared_ptr<MSPTask>> &tasks)
{
    qsizetype nullTasks = 0;
    MSPIdentifierPlan plan = planIdentifiers<MSPTask>(
        tasks,
        [&nullTasks](const MSPTask &task) {
            if (task.isProjectSummaryTask())
                return true;
            if (task.pIsNull == 1) {
                ++nullTasks;
                return true;
            }
            return false;
        },
        TQLocalized::string(QStringLiteral("Task")));
    if (plan.ok && nullTasks > 0)
        plan.log.append(TQLocalized::string(QStringLiteral("%1 blank rows (null tasks) of the file are left out.")).arg(nullTasks));
    return plan;
}

MSPIdentifierPlan planResourceIdentifiers(const QList<std::shared_ptr<MSPResource>> &resources)
{
    return planIdentifiers<MSPResource>(
        resources, [](const MSPResource &resource) { return *resource.pUID == 0; },
        TQLocalized::string(QStringLiteral("Resource")));
}

QList<int> outlineParents(const QList<qint64> &levels)
{
    QList<int> parents;
    parents.reserve(levels.size());
    QList<int> open; // indexes of the entries that may still take children, levels strictly rising
    for (int i = 0; i < int(levels.size()); ++i) {
        while (!open.isEmpty() && levels[open.last()] >= levels[i])
            open.removeLast();
        parents.append(open.isEmpty() ? -1 : open.last());
        open.append(i);
    }
    return parents;
}

QList<qint64> importedOutlineLevels(const QList<std::shared_ptr<MSPTask>> &tasks, const MSPIdentifierPlan &plan)
{
    QList<qint64> levels;
    levels.reserve(tasks.size());
    for (qsizetype i = 0; i < tasks.size() && i < plan.identifiers.size(); ++i) {
        if (plan.identifiers[i] >= 0)
            levels.append(tasks[i]->pOutlineLevel.value_or(0));
    }
    return levels;
}

MSPRelationsPlan planRelations(const QList<std::shared_ptr<MSPTask>> &tasks, const MSPIdentifierPlan &plan)
{
    MSPRelationsPlan result;
    for (qsizetype i = 0; i < tasks.size() && i < plan.identifiers.size(); ++i) {
        const MSPTask &task = *tasks[i];
        for (const std::shared_ptr<MSPPredecessorLink> &link : task.pPredecessorLink) {
            if (!link->pPredecessorUID) {
                result.ok = false;
                result.error = TQLocalized::string(QStringLiteral("A link of task '%1' has no predecessor UID."))
                                   .arg(quoted(task.pName));
                result.relations.clear();
                return result;
            }
            // Beyond the 64-bit range the lag is held at its end; the import clamps it further.
            const qint64 linkLag = link->pLinkLag.value_or(0);
            const qint64 lag = MSPPredecessorLink::lagSeconds(linkLag).value_or(linkLag < 0 ? -kLargest : kLargest);
            const qint64 to = plan.identifiers[i];
            if (to < 0)
                continue; // links of the project summary task
            const auto from = plan.identifierForUID.constFind(*link->pPredecessorUID);
            if (from == plan.identifierForUID.constEnd()) {
                result.log.append(
                    TQLocalized::string(QStringLiteral("A link of task '%1' names the UID %2, which no task of the file has; it is left out."))
                        .arg(quoted(task.pName))
                        .arg(*link->pPredecessorUID));
                continue;
            }
            result.relations.append(MSPRelationPlan{*from, to, MSPPredecessorLink::relationType(link->pType), lag,
                                                    link->pLagFormat, linkLag});
        }
    }
    return result;
}

QHash<qint64, QList<MSPAssignmentPlan>> planAssignments(const MSPProject &project, const MSPIdentifierPlan &tasks,
                                                       const MSPIdentifierPlan &resources)
{
    QHash<qint64, QList<MSPAssignmentPlan>> byTask;
    if (!project.pAssignments)
        return byTask;
    QSet<qint64> materials;
    if (project.pResources) {
        for (const std::shared_ptr<MSPResource> &resource : project.pResources->pResource) {
            if (resource && resource->pUID && !resource->isWorkResource())
                materials.insert(*resource->pUID);
        }
    }
    for (const std::shared_ptr<MSPAssignment> &assignment : project.pAssignments->pAssignment) {
        if (!assignment->pTaskUID || !assignment->pResourceUID)
            continue;
        const auto task = tasks.identifierForUID.constFind(*assignment->pTaskUID);
        const auto resource = resources.identifierForUID.constFind(*assignment->pResourceUID);
        if (task == tasks.identifierForUID.constEnd() || resource == resources.identifierForUID.constEnd())
            continue;
        const double units = materials.contains(*assignment->pResourceUID) ? assignment->pUnits.value_or(0)
                                                                            : assignment->pUnits.value_or(0) * 100.0;
        QList<MSPAssignmentPlan> &list = byTask[*task];
        auto same = std::find_if(list.begin(), list.end(),
                                 [&](const MSPAssignmentPlan &entry) { return entry.resource == *resource; });
        if (same != list.end())
            same->units = units;
        else
            list.append({*resource, units});
    }
    return byTask;
}

QStringList exportProblems(const MSPProject &project)
{
    QStringList problems;
    QSet<qint64> taskUIDs;
    QSet<qint64> resourceUIDs;
    const QList<std::shared_ptr<MSPTask>> tasks = project.pTasks ? project.pTasks->pTask : QList<std::shared_ptr<MSPTask>>();
    if (tasks.isEmpty() || !tasks.first()->isProjectSummaryTask()) {
        problems << QStringLiteral("The first task is not the project summary task (UID 0, ID 0).");
    } else {
        const MSPTask &summary = *tasks.first();
        if (summary.pStart != project.pStartDate || summary.pFinish != project.pFinishDate)
            problems << QStringLiteral("The project summary task does not span the project's start and finish.");
    }
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        const MSPTask &task = *tasks[i];
        if (!task.pUID) {
            problems << QStringLiteral("Task %1 has no UID.").arg(i);
            continue;
        }
        if (i > 0 && (*task.pUID == 0 || task.pID.value_or(-1) == 0))
            problems << QStringLiteral("Task '%1' takes an identifier of the project summary task.").arg(quoted(task.pName));
        if (*task.pUID < 0)
            problems << QStringLiteral("Task '%1' has a negative UID.").arg(quoted(task.pName));
        if (taskUIDs.contains(*task.pUID))
            problems << QStringLiteral("The task UID %1 is repeated.").arg(*task.pUID);
        taskUIDs.insert(*task.pUID);
    }
    const QList<std::shared_ptr<MSPResource>> resources =
        project.pResources ? project.pResources->pResource : QList<std::shared_ptr<MSPResource>>();
    for (qsizetype i = 0; i < resources.size(); ++i) {
        const MSPResource &resource = *resources[i];
        if (!resource.pUID) {
            problems << QStringLiteral("Resource %1 has no UID.").arg(i);
            continue;
        }
        if (*resource.pUID == 0 && i > 0)
            problems << QStringLiteral("Resource '%1' takes the placeholder's UID 0.").arg(quoted(resource.pName));
        if (*resource.pUID < 0)
            problems << QStringLiteral("Resource '%1' has a negative UID.").arg(quoted(resource.pName));
        if (resourceUIDs.contains(*resource.pUID))
            problems << QStringLiteral("The resource UID %1 is repeated.").arg(*resource.pUID);
        resourceUIDs.insert(*resource.pUID);
    }
    for (const std::shared_ptr<MSPTask> &task : tasks) {
        for (const std::shared_ptr<MSPPredecessorLink> &link : task->pPredecessorLink) {
            if (!link->pPredecessorUID || *link->pPredecessorUID == 0 || !taskUIDs.contains(*link->pPredecessorUID))
                problems << QStringLiteral("A link of task '%1' names no exported task.").arg(quoted(task->pName));
        }
    }
    if (project.pAssignments) {
        for (const std::shared_ptr<MSPAssignment> &assignment : project.pAssignments->pAssignment) {
            const qint64 task = assignment->pTaskUID.value_or(-1);
            const qint64 resource = assignment->pResourceUID.value_or(-1);
            if (task == 0 || !taskUIDs.contains(task))
                problems << QStringLiteral("Assignment %1 names no exported task.").arg(assignment->pUID.value_or(-1));
            if (resource == 0 || !resourceUIDs.contains(resource))
                problems << QStringLiteral("Assignment %1 names no exported resource.").arg(assignment->pUID.value_or(-1));
        }
    }
    return problems;
}

} // namespace mspimport
