#include "MSPConversion.h"

#include "MSPDateTime.h"
#include "MSPFormats.h"
#include "XMLProjectDocument.h"
#include "document/VLDocument.h"
#include "model/CurrencySymbols.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "model/ResourceProtocolGSME.h"
#include "platform/Localized.h"
#include "worktime/TimeLinesCalendarAccess.h"
#include "model/Group.h"
#include "model/MileStone.h"
#include "model/Relation.h"
#include "model/Task.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

float completionOf(TaskProtocolMTG *task)
{
    if (auto *plain = dynamic_cast<Task *>(task))
        return plain->completed();
    return task->completedValue();
}

std::shared_ptr<MSPTask> exportTask(TaskProtocolMTG *task, qint64 uidShift, const ProjectSettings *settings, bool backward,
                                   const Date &projectStart)
{
    auto element = std::make_shared<MSPTask>();
    element->nodeName = QStringLiteral("Task");
    element->nodesOrder = MSPTask::taskOrder();
    element->pIsNull = 0;
    element->pPriority = 1000;
    element->pLevelingCanSplit = 1;
    // Work placed in a resource's own hours tells the reader to place it there too.
    element->pIgnoreResourceCalendar = 1;
    if (const Project *project = task->project()) {
        const QHash<qint64, double> assigned = task->resources();
        for (auto it = assigned.cbegin(); it != assigned.cend(); ++it) {
            const ResourceProtocolGSME *resource = project->resourceFromID(it.key());
            if (resource && resource->isStaff() && timelinescalendar::hasOwnTime(resource->realCalendar()))
                element->pIgnoreResourceCalendar = 0;
        }
    }
    element->pActive = 1;
    element->pManual = 0;
    if (!task->title().isEmpty())
        element->pName = task->title();
    element->pUID = task->uniqueID() + uidShift;
    // ID 0 is the project summary task's.
    element->pID = MSPTask::exportedID(task->currentPosition());
    if (!task->notes().isEmpty())
        element->pNotes = task->notes();
    element->pOutlineLevel = MSPTask::wbsLevelWithWbs(task->WBSString());
    const double completion = double(completionOf(task));
    if (completion > 0) {
        const qint64 percent = task->isMileStone() ? 100 : qint64(std::trunc(completion));
        element->pPercentComplete = percent;
        element->pPercentWorkComplete = percent;
    }
    if (task->startDate())
        element->pStart = MSPDateTime::dateText(*task->startDate());
    element->pType = MSPTask::typeForFixedTaskType(int(task->fixedTaskType()));

    if (task->isGroup() || task->taskType() == kTaskKind) {
        const double duration = task->duration();
        const double effort = task->effort();
        if (task->endDate())
            element->pFinish = MSPDateTime::dateText(*task->endDate());
        element->pDuration = MSPDuration::durationText(duration);
        element->pActualDuration = MSPDuration::durationText(duration * completion / 100.0);
        element->pRemainingDuration = MSPDuration::durationText(duration * (100.0 - completion) / 100.0);
        element->pWork = MSPDuration::durationText(effort);
        element->pActualWork = MSPDuration::durationText(effort * completion / 100.0);
        element->pRemainingWork = MSPDuration::durationText(effort * (100.0 - completion) / 100.0);
        element->pMilestone = 0;
        element->pSummary = task->isGroup() ? 1 : 0;
        if (!task->isGroup() && task->taskCost() != 0)
            element->pFixedCost = task->taskCost() * 100.0;
    } else if (task->isMileStone()) {
        element->pFinish = element->pStart;
        element->pActualDuration = MSPDuration::durationText(0);
        element->pRemainingDuration = MSPDuration::durationText(0);
        element->pActualWork = MSPDuration::durationText(0);
        element->pRemainingWork = MSPDuration::durationText(0);
        element->pMilestone = 1;
        element->pSummary = 0;
        // The milestone's cost travels as "FixedCost", which the import reads back.
        if (task->taskCost() != 0)
            element->pFixedCost = task->taskCost() * 100.0;
    }

    // A pinned task keeps its date whatever its links say; other tools hold it by a constraint: start no
    // earlier than its start planning forward, finish no later than its finish planning backward. A task
    // without links that starts after the project start stands where its own date put it; without a
    // constraint a reader would move it back to the project start.
    const bool pinned = task->isStartDateConstant() || task->isEndDateConstant();
    const bool placedByItsDate =
        task->toMeRelations().isEmpty() && task->startDate() && *task->startDate() > projectStart;
    if ((pinned || placedByItsDate) && !task->isGroup()) {
        const OptionalDate finish = task->isMileStone() ? task->startDate() : task->endDate();
        const OptionalDate date = backward ? finish : task->startDate();
        if (date) {
            element->pConstraintType = backward ? 7 : 4;
            element->pConstraintDate = MSPDateTime::dateText(*date);
        }
    }

    for (Relation *relation : task->toMeRelationsObjectsArray()) {
        auto link = std::make_shared<MSPPredecessorLink>();
        link->nodeName = QStringLiteral("PredecessorLink");
        link->nodesOrder = QStringList{QStringLiteral("PredecessorUID"), QStringLiteral("Type"), QStringLiteral("LinkLag"),
                                       QStringLiteral("LagFormat")};
        link->pPredecessorUID = relation->from() + uidShift;
        link->pType = MSPPredecessorLink::linkType(int(relation->typeOfRelation()));
        link->pLinkLag = MSPPredecessorLink::linkLag(relation->connectionTimeBuffer());
        if (link->pLinkLag && *link->pLinkLag == 0 && relation->connectionTimeBuffer() == 0)
            link->pLinkLag.reset();
        // The lag counts working time, in the unit the relation text shows it in.
        link->pLagFormat = mspformat::lagFormatForLag(settings, relation->connectionTimeBuffer());
        element->pPredecessorLink.append(link);
    }
    return element;
}

std::shared_ptr<MSPResource> exportResource(const ResourceProtocolGSME &resource, qint64 uidShift)
{
    auto element = std::make_shared<MSPResource>();
    element->nodeName = QStringLiteral("Resource");
    element->nodesOrder = MSPResource::resourceOrder();
    element->pCalendarUID = 1;
    if (resource.resourceType() == ResourceProtocolGSME::kWorkResource)
        element->pType = 1;
    else if (resource.resourceType() == ResourceProtocolGSME::kMaterialResource)
        element->pType = 0;
    else
        return element;
    element->pName = resource.title();
    element->pUID = resource.uniqueID() + uidShift;
    if (!resource.notes().isEmpty())
        element->pNotes = resource.notes();
    if (resource.resourceType() == ResourceProtocolGSME::kMaterialResource) {
        // A material's units are the quantity its tasks use, and its price is per unit: the format's
        // "StandardRate" of a material.
        if (resource.costToUse() != 0)
            element->pStandardRate = resource.costToUse();
        return element;
    }
    if (resource.unit() != 0)
        element->pMaxUnits = resource.unit() / 100.0;
    if (resource.costToUse() != 0)
        element->pCostPerUse = resource.costToUse() * 100.0;
    if (resource.costPerHour() != 0)
        element->pStandardRate = resource.costPerHour();
    return element;
}

} // namespace

namespace mspconvert {

std::shared_ptr<MSPProject> exportProject(VLDocument *document)
{
    Project *project = document ? document->project() : nullptr;
    if (!project)
        return nullptr;
    auto root = std::make_shared<MSPProject>();
    root->nodeName = QStringLiteral("Project");
    root->nodesOrder = MSPProject::exportOrder();
    root->xmlns = MSPProject::mspdiNamespace();
    if (!project->title().isEmpty())
        root->pTitle = project->title();
    root->pSaveVersion = 14;
    root->pScheduleFromStart = project->direction() == kDirectionBackward ? 0 : 1;
    // A plan the engine could not place within the years it handles is written with its dates held to
    // them, so that the file opens again.
    const Date first = *MSPDateTime::date(QStringLiteral("1900-01-01T00:00:00"));
    const Date last = *MSPDateTime::date(QStringLiteral("2199-12-31T23:59:00"));
    const Date start = std::clamp(project->startDate().value_or(Date::now()), first, last);
    const Date finish = std::clamp(std::max(start, project->endDate().value_or(start)), start, last);
    root->pStartDate = MSPDateTime::dateText(start);
    root->pFinishDate = MSPDateTime::dateText(finish);
    root->pCurrencyDigits = 2;
    root->pCurrencySymbol = QStringLiteral(" ");
    const ProjectSettings *settings = document->projectSettings();
    if (settings) {
        root->pCurrencyCode = settings->currency().ISOcode().toUpper();
        root->pCurrencySymbol = currencySymbol(settings->currency());
    }
    root->pCurrencySymbolPosition = 0;
    root->pAutoAddNewResourcesAndTasks = 0;
    root->pCalendarUID = 1;
    root->pWeekStartDay = 0;
    root->projectExternallyEdited = 0;

    root->pCalendars = std::make_shared<MSPCalendars>();
    root->pCalendars->nodeName = QStringLiteral("Calendars");
    if (settings && settings->calendar())
        root->pCalendars->pCalendar.append(MSPCalendar::exportCalendar(*settings->calendar()));

    // Resources in the project's order, after the placeholder that holds UID 0.
    root->pResources = std::make_shared<MSPResources>();
    root->pResources->nodeName = QStringLiteral("Resources");
    root->pResources->pResource.append(MSPResource::placeholderResource());
    const qint64 resourceShift = project->contains0IdResource() ? 1 : 0;
    // The project's resource order, not the dictionary's; a resource missing from the order follows.
    QList<ResourceProtocolGSME *> resources;
    QSet<qint64> listed;
    for (qint64 id : std::as_const(project->resourcesOrder())) {
        ResourceProtocolGSME *resource = project->resourceFromID(id);
        if (resource && !listed.contains(id)) {
            listed.insert(id);
            resources.append(resource);
        }
    }
    QList<qint64> unlisted;
    for (const auto &[id, resource] : project->resources()) {
        if (!listed.contains(id))
            unlisted.append(id);
    }
    std::sort(unlisted.begin(), unlisted.end());
    for (qint64 id : unlisted)
        resources.append(project->resourceFromID(id));
    for (const ResourceProtocolGSME *resource : resources)
        root->pResources->pResource.append(exportResource(*resource, resourceShift));
    qint64 calendarUID = 2;
    for (qsizetype i = 0; i < resources.size(); ++i) {
        const std::shared_ptr<MSPResource> &element = root->pResources->pResource[i + 1];
        // A resource with hours of its own writes its whole week and its exceptions over the base; the
        // others derive from the project calendar unchanged.
        const VLCalendar *own = resources[i]->realCalendar();
        const bool ownTime = own && resources[i]->isStaff() && timelinescalendar::hasOwnTime(own);
        std::shared_ptr<MSPCalendar> calendar;
        if (ownTime) {
            calendar = MSPCalendar::exportCalendar(*own);
        } else {
            calendar = std::make_shared<MSPCalendar>();
            calendar->nodesOrder = QStringList{QStringLiteral("UID"), QStringLiteral("Name"), QStringLiteral("IsBaseCalendar"),
                                               QStringLiteral("BaseCalendarUID")};
        }
        calendar->nodeName = QStringLiteral("Calendar");
        calendar->pUID = calendarUID;
        calendar->pName = element->pName;
        calendar->pIsBaseCalendar = 0;
        calendar->pBaseCalendarUID = 1;
        root->pCalendars->pCalendar.append(calendar);
        element->pCalendarUID = calendarUID++;
    }

    // Tasks in outline order, sorted once, after the project summary task.
    QList<TaskProtocolMTG *> all;
    all.reserve(qsizetype(project->allTasks().size()));
    for (const auto &[id, task] : project->allTasks())
        all.append(task.get());
    const QList<TaskProtocolMTG *> ordered = project->tasksSortedByWBS(all);
    const qint64 taskShift = project->contains0IdTask() ? 1 : 0;
    root->pTasks = std::make_shared<MSPTasks>();
    root->pTasks->nodeName = QStringLiteral("Tasks");
    root->pTasks->pTask.reserve(ordered.size() + 1);
    const double projectSeconds = document->timeLinesWorkSeconds(start, finish);
    root->pTasks->pTask.append(MSPTask::projectSummaryTask(start, finish, projectSeconds));
    for (TaskProtocolMTG *task : ordered)
        root->pTasks->pTask.append(exportTask(task, taskShift, settings, project->direction() == kDirectionBackward, start));

    // Assignments task by task in outline order, each task's in the project's resource order.
    QHash<qint64, qsizetype> resourceRank;
    for (qsizetype i = 0; i < resources.size(); ++i)
        resourceRank.insert(resources[i]->uniqueID(), i);
    root->pAssignments = std::make_shared<MSPAssignments>();
    root->pAssignments->nodeName = QStringLiteral("Assignments");
    qint64 assignmentUID = 1;
    for (TaskProtocolMTG *task : ordered) {
        if (task->isGroup())
            continue;
        const QHash<qint64, double> units = task->resources();
        if (units.isEmpty())
            continue;
        QList<qint64> ids = units.keys();
        std::sort(ids.begin(), ids.end(), [&](qint64 a, qint64 b) {
            return resourceRank.value(a, resources.size()) < resourceRank.value(b, resources.size());
        });
        const float completion = completionOf(task);
        for (qint64 resourceID : ids) {
            // An assignment to a resource the project no longer has would name nothing in the file.
            if (!project->resourceFromID(resourceID))
                continue;
            auto element = std::make_shared<MSPAssignment>();
            element->nodeName = QStringLiteral("Assignment");
            element->nodesOrder = MSPAssignment::assignmentOrder();
            element->pUID = assignmentUID++;
            element->pTaskUID = task->uniqueID() + taskShift;
            element->pResourceUID = resourceID + resourceShift;
            // A material's units are a quantity; a work resource's a percentage.
            const bool material =
                project->resourceFromID(resourceID)->resourceType() == ResourceProtocolGSME::kMaterialResource;
            element->pUnits = material ? units.value(resourceID) : units.value(resourceID) / 100.0;
            if (task->startDate())
                element->pStart = MSPDateTime::dateText(*task->startDate());
            if (task->isMileStone()) {
                element->pMilestone = 1;
                element->pWork = element->pActualWork = element->pRemainingWork = MSPDuration::durationText(0);
                element->pFinish = element->pStart;
            } else {
                element->pMilestone = 0;
                if (completion != 0)
                    element->pPercentWorkComplete = qint64(std::trunc(double(completion)));
                const double effort = task->assignmentEffortForResource(resourceID);
                element->pWork = MSPDuration::durationText(effort);
                element->pRemainingWork = MSPDuration::durationText(effort * (100.0 - double(completion)) / 100.0);
                element->pActualWork = MSPDuration::durationText(effort * double(completion) / 100.0);
                if (task->endDate())
                    element->pFinish = MSPDateTime::dateText(*task->endDate());
            }
            root->pAssignments->pAssignment.append(element);
        }
    }
    return root;
}

bool exportToFile(VLDocument *document, const QString &path, Date now, QString *error)
{
    std::shared_ptr<MSPProject> tree = exportProject(document);
    if (!tree) {
        if (error)
            *error = TQLocalized::string(QStringLiteral("There is nothing to export."));
        return false;
    }
    XMLProjectDocument writer;
    return writer.saveToFile(path, tree, now, error);
}

ExportWriter prepareExport(VLDocument *document, Date now, QString *error)
{
    std::shared_ptr<const MSPProject> tree = exportProject(document);
    if (!tree) {
        if (error)
            *error = TQLocalized::string(QStringLiteral("There is nothing to export."));
        return {};
    }
    // The tree is the writer's alone from here: nothing else holds it, so another thread may read it.
    return [tree = std::move(tree), now](const QString &path, ReadProgress *progress, QString *reason) {
        return XMLProjectDocument::writeText(*tree, now, path, progress, reason);
    };
}

} // namespace mspconvert

std::shared_ptr<MSPProject> MSPProject::exportProject(VLDocument *document)
{
    return mspconvert::exportProject(document);
}
