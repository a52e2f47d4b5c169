#include "MSPConversion.h"

#include "MSPDateTime.h"
#include "MSPFormats.h"
#include "MSPNotice.h"
#include "XMLProjectDocument.h"
#include "document/VLDocument.h"
#include "model/CurrencySymbols.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "model/ResourceProtocolGSME.h"
#include "platform/Localized.h"
#include "platform/ReadProgress.h"
#include "worktime/TQTimeSpanFormatter.h"
#include "worktime/TimeLinesCalendarAccess.h"
#include "model/Group.h"
#include "model/MileStone.h"
#include "model/Relation.h"
#include "model/Task.h"

#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

namespace {

float completionOf(TaskProtocolMTG *task)
{
    if (auto *plain = dynamic_cast<Task *>(task))
        return plain->completed();
    return task->completedValue();
}

// What the element of a task and its assignments are made of, read from the model on the thread that
// owns it; the element itself (texts of dates and durations, a few kilobytes each) is made from this on
// any thread.
struct TaskRecord
{
    struct Link
    {
        qint64 from = 0;
        int type = 0;
        double lag = 0.0;
    };
    struct Assignment
    {
        qint64 resourceID = 0;
        // A quantity for a material, a share (1 for all of the resource's time) for a work resource.
        double units = 0.0;
        double effort = 0.0;
    };
    QString title;
    QString notes;
    QString wbs;
    qint64 uniqueID = 0;
    qint64 position = 0;
    int kind = 0;
    qint64 fixedType = 0;
    float completion = 0.0f;
    OptionalDate start;
    OptionalDate end;
    double duration = 0.0;
    double effort = 0.0;
    double cost = 0.0;
    bool pinned = false;
    bool hasPredecessors = false;
    bool standsWhereARedatePutsIt = false;
    bool ignoresResourceCalendar = true;
    QList<Link> links;
    // In the project's resource order, each to a resource the project has.
    QList<Assignment> assignments;
};

// The plan as it was when the export was asked for: the parts of the tree that are few (project fields,
// calendars, resources, the project summary) made already, the tasks as records. buildExportTree makes
// the rest of the tree of it, once.
struct ExportSnapshot
{
    std::shared_ptr<MSPProject> root;
    std::vector<TaskRecord> tasks;
    qint64 taskShift = 0;
    qint64 resourceShift = 0;
    bool backward = false;
    Date projectStart;
    std::optional<TQTimeSpanFormatter> lagFormatter;
    // What other programs will not read as the plan holds it, for the person to read after the export.
    QString notice;
};

TaskRecord recordOf(TaskProtocolMTG *task, const Project &project, const QSet<qint64> &ownTimeStaff,
                    const QHash<qint64, qsizetype> &resourceRank, qsizetype resourceCount)
{
    TaskRecord record;
    record.title = task->title();
    record.notes = task->notes();
    record.wbs = task->WBSString();
    record.uniqueID = task->uniqueID();
    record.position = task->currentPosition();
    record.kind = task->taskType();
    record.fixedType = task->fixedTaskType();
    record.completion = completionOf(task);
    record.start = task->startDate();
    record.end = task->endDate();
    record.duration = task->duration();
    record.effort = task->effort();
    record.cost = task->taskCost();
    record.pinned = task->isStartDateConstant() || task->isEndDateConstant();
    const QHash<qint64, double> units = task->resources();
    // Work placed in a resource's own hours tells the reader to place it there too.
    if (task->project()) {
        for (auto it = units.cbegin(); it != units.cend(); ++it) {
            if (ownTimeStaff.contains(it.key()))
                record.ignoresResourceCalendar = false;
        }
    }
    for (Relation *relation : task->toMeRelationsObjectsArray())
        record.links.append({relation->from(), int(relation->typeOfRelation()), relation->connectionTimeBuffer()});
    record.hasPredecessors = !record.links.isEmpty();
    if (auto *plain = dynamic_cast<Task *>(task); plain && project.direction() == kDirectionBackward)
        record.standsWhereARedatePutsIt = plain->standsWhereARedatePutsIt();
    if (task->isGroup() || units.isEmpty())
        return record;
    QList<qint64> ids = units.keys();
    std::sort(ids.begin(), ids.end(), [&](qint64 a, qint64 b) {
        return resourceRank.value(a, resourceCount) < resourceRank.value(b, resourceCount);
    });
    for (qint64 resourceID : ids) {
        // An assignment to a resource the project no longer has would name nothing in the file.
        const ResourceProtocolGSME *resource = project.resourceFromID(resourceID);
        if (!resource)
            continue;
        // A material's units are a quantity; a work resource's a percentage.
        const bool material = resource->resourceType() == ResourceProtocolGSME::kMaterialResource;
        const double value = units.value(resourceID);
        record.assignments.append({resourceID, material ? value : value / 100.0,
                                   task->isMileStone() ? 0.0 : task->assignmentEffortForResource(resourceID)});
    }
    return record;
}

std::shared_ptr<MSPTask> exportTask(const TaskRecord &task, const ExportSnapshot &plan)
{
    auto element = std::make_shared<MSPTask>();
    element->nodeName = QStringLiteral("Task");
    element->nodesOrder = MSPTask::taskOrder();
    element->pIsNull = 0;
    element->pPriority = 1000;
    element->pLevelingCanSplit = 1;
    element->pIgnoreResourceCalendar = task.ignoresResourceCalendar ? 1 : 0;
    element->pActive = 1;
    element->pManual = 0;
    if (!task.title.isEmpty())
        element->pName = task.title;
    element->pUID = task.uniqueID + plan.taskShift;
    // ID 0 is the project summary task's.
    element->pID = MSPTask::exportedID(task.position);
    if (!task.notes.isEmpty())
        element->pNotes = task.notes;
    element->pOutlineLevel = MSPTask::wbsLevelWithWbs(task.wbs);
    const bool milestone = task.kind == kMileStoneKind;
    const bool group = task.kind == kGroupKind;
    const double completion = double(task.completion);
    if (completion > 0) {
        const qint64 percent = milestone ? 100 : qint64(std::trunc(completion));
        element->pPercentComplete = percent;
        element->pPercentWorkComplete = percent;
    }
    if (task.start)
        element->pStart = MSPDateTime::dateText(*task.start);
    element->pType = MSPTask::typeForFixedTaskType(int(task.fixedType));

    if (group || task.kind == kTaskKind) {
        const double duration = task.duration;
        const double effort = task.effort;
        if (task.end)
            element->pFinish = MSPDateTime::dateText(*task.end);
        element->pDuration = MSPDuration::durationText(duration);
        element->pActualDuration = MSPDuration::durationText(duration * completion / 100.0);
        element->pRemainingDuration = MSPDuration::durationText(duration * (100.0 - completion) / 100.0);
        element->pWork = MSPDuration::durationText(effort);
        element->pActualWork = MSPDuration::durationText(effort * completion / 100.0);
        element->pRemainingWork = MSPDuration::durationText(effort * (100.0 - completion) / 100.0);
        element->pMilestone = 0;
        element->pSummary = group ? 1 : 0;
        if (!group && task.cost != 0)
            element->pFixedCost = task.cost * 100.0;
    } else if (milestone) {
        element->pFinish = element->pStart;
        element->pActualDuration = MSPDuration::durationText(0);
        element->pRemainingDuration = MSPDuration::durationText(0);
        element->pActualWork = MSPDuration::durationText(0);
        element->pRemainingWork = MSPDuration::durationText(0);
        element->pMilestone = 1;
        element->pSummary = 0;
        // The milestone's cost travels as "FixedCost", which the import reads back.
        if (task.cost != 0)
            element->pFixedCost = task.cost * 100.0;
    }

    // A pinned task keeps its date whatever its links say; other tools hold it by a constraint: start no
    // earlier than its start planning forward, finish no later than its finish planning backward. A task
    // without links that starts after the project start stands where its own date put it; without a
    // constraint a reader would move it back to the project start. Planning backward, a task that stands
    // where the plan's re-date puts it needs none: pinned, a start at a day's beginning would come back at
    // the end of the working day before, the same working time but not the instant the plan gives.
    const bool placedByItsDate = !task.hasPredecessors && task.start && *task.start > plan.projectStart
        && !(plan.backward && task.standsWhereARedatePutsIt);
    if ((task.pinned || placedByItsDate) && !group) {
        const OptionalDate finish = milestone ? task.start : task.end;
        const OptionalDate date = plan.backward ? finish : task.start;
        if (date) {
            element->pConstraintType = plan.backward ? 7 : 4;
            element->pConstraintDate = MSPDateTime::dateText(*date);
        }
    }

    static const QStringList linkOrder{QStringLiteral("PredecessorUID"), QStringLiteral("Type"), QStringLiteral("LinkLag"),
                                       QStringLiteral("LagFormat")};
    const TQTimeSpanFormatter *lagFormatter = plan.lagFormatter ? &*plan.lagFormatter : nullptr;
    for (const TaskRecord::Link &relation : task.links) {
        auto link = std::make_shared<MSPPredecessorLink>();
        link->nodeName = QStringLiteral("PredecessorLink");
        link->nodesOrder = linkOrder;
        link->pPredecessorUID = relation.from + plan.taskShift;
        link->pType = MSPPredecessorLink::linkType(relation.type);
        link->pLinkLag = MSPPredecessorLink::linkLag(relation.lag);
        if (link->pLinkLag && *link->pLinkLag == 0 && relation.lag == 0)
            link->pLinkLag.reset();
        // The lag counts working time, in the unit the relation text shows it in.
        link->pLagFormat = mspformat::lagFormatForLag(lagFormatter, relation.lag);
        element->pPredecessorLink.append(link);
    }
    return element;
}

constexpr double kNormalProductivity = 100.0;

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
    // Written at 0 too: a reader takes a work resource without it as full time.
    element->pMaxUnits = resource.unit() / 100.0;
    if (resource.costToUse() != 0)
        element->pCostPerUse = resource.costToUse() * 100.0;
    if (resource.costPerHour() != 0)
        element->pStandardRate = resource.costPerHour();
    if (resource.productivity() != kNormalProductivity)
        element->pExtendedAttributeValues.append(MSPProject::productivityValue(resource.productivity()));
    return element;
}

} // namespace

namespace mspconvert {

namespace {

// Other programs know no productivity: for a person who does not work at the normal rate they count
// the work of the person's tasks in the hours worked. Told of the people who work on a task.
QString exportNotice(const QList<ResourceProtocolGSME *> &resources, const std::vector<TaskRecord> &tasks)
{
    QSet<qint64> working;
    for (const TaskRecord &task : tasks) {
        if (task.kind != kTaskKind)
            continue;
        for (const TaskRecord::Assignment &assignment : task.assignments)
            working.insert(assignment.resourceID);
    }
    MSPToldNames productivities;
    for (const ResourceProtocolGSME *resource : resources) {
        if (resource->resourceType() == ResourceProtocolGSME::kWorkResource
            && resource->productivity() != kNormalProductivity && working.contains(resource->uniqueID()))
            productivities.add(resource->title());
    }
    return productivities.line(
        "1 person works at a productivity other than 100 %, which other programs do not know: they count the work "
        "of the person's tasks in hours worked, and only this program reads it back: %1",
        "%1 people work at productivities other than 100 %, which other programs do not know: they count the work "
        "of their tasks in hours worked, and only this program reads them back: %2");
}

std::shared_ptr<ExportSnapshot> takeExportSnapshot(VLDocument *document)
{
    Project *project = document ? document->project() : nullptr;
    if (!project)
        return nullptr;
    auto plan = std::make_shared<ExportSnapshot>();
    auto root = std::make_shared<MSPProject>();
    plan->root = root;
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
    // A plan without a start (a backward plan's follows its items) runs from its finish, not from today.
    const Date start = std::clamp(project->startDate().value_or(project->endDate().value_or(Date::now())), first, last);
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
    // The field that carries productivity is declared once a resource uses it.
    const auto &written = root->pResources->pResource;
    if (std::any_of(written.cbegin(), written.cend(),
                    [](const std::shared_ptr<MSPResource> &element) { return !element->pExtendedAttributeValues.isEmpty(); })) {
        root->pExtendedAttributes = std::make_shared<MSPExtendedAttributes>();
        root->pExtendedAttributes->nodeName = QStringLiteral("ExtendedAttributes");
        root->pExtendedAttributes->nodesOrder = QStringList{QStringLiteral("ExtendedAttribute")};
        root->pExtendedAttributes->pExtendedAttribute.append(MSPProject::productivityDefinition());
    }
    const VLCalendar *projectCalendar = settings ? settings->calendar().get() : nullptr;
    qint64 calendarUID = 2;
    for (qsizetype i = 0; i < resources.size(); ++i) {
        const std::shared_ptr<MSPResource> &element = root->pResources->pResource[i + 1];
        // A resource with hours of its own writes its whole week and its exceptions over the base; the
        // others derive from the project calendar unchanged.
        // A person's calendar without a week of its own follows the project's week: it writes its days
        // off and other dated days only, since an empty week would read as never working.
        const VLCalendar *own = resources[i]->calendar();
        const bool ownTime = resources[i]->isStaff() && timelinescalendar::hasWeeklyPlan(own);
        const bool ownDays = !ownTime && resources[i]->isStaff() && timelinescalendar::keepsOwnHours(own, projectCalendar);
        std::shared_ptr<MSPCalendar> calendar;
        if (ownTime) {
            calendar = MSPCalendar::exportCalendar(*own);
            if (projectCalendar)
                calendar->pExceptions->pException.append(MSPCalendar::exportWeekOverBaseDays(*own, *projectCalendar));
        } else {
            calendar = std::make_shared<MSPCalendar>();
            calendar->nodesOrder = QStringList{QStringLiteral("UID"), QStringLiteral("Name"), QStringLiteral("IsBaseCalendar"),
                                               QStringLiteral("BaseCalendarUID")};
        }
        if (ownDays) {
            MSPCalendar::ExceptionsAndWorkWeeks dated = MSPCalendar::exportExceptionsAndWorkWeeks(*own);
            *calendar->nodesOrder << QStringLiteral("Exceptions") << QStringLiteral("WorkWeeks");
            calendar->pExceptions = std::make_shared<MSPExceptions>();
            calendar->pExceptions->pException = dated.exceptions;
            calendar->pWorkWeeks = std::make_shared<MSPWorkWeeks>();
            calendar->pWorkWeeks->pWorkWeek = dated.workWeeks;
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
    root->pTasks = std::make_shared<MSPTasks>();
    root->pTasks->nodeName = QStringLiteral("Tasks");
    const double projectSeconds = document->timeLinesWorkSeconds(start, finish);
    root->pTasks->pTask.append(MSPTask::projectSummaryTask(start, finish, projectSeconds));
    root->pAssignments = std::make_shared<MSPAssignments>();
    root->pAssignments->nodeName = QStringLiteral("Assignments");

    plan->taskShift = project->contains0IdTask() ? 1 : 0;
    plan->resourceShift = resourceShift;
    plan->backward = project->direction() == kDirectionBackward;
    plan->projectStart = start;
    if (settings)
        plan->lagFormatter = mspformat::lagFormatter(*settings);
    // Assignments follow the project's resource order; work in a resource's own hours is marked.
    QHash<qint64, qsizetype> resourceRank;
    QSet<qint64> ownTimeStaff;
    for (qsizetype i = 0; i < resources.size(); ++i) {
        resourceRank.insert(resources[i]->uniqueID(), i);
        if (resources[i]->isStaff() && timelinescalendar::keepsOwnHours(resources[i]->calendar(), projectCalendar))
            ownTimeStaff.insert(resources[i]->uniqueID());
    }
    plan->tasks.reserve(size_t(ordered.size()));
    for (TaskProtocolMTG *task : ordered)
        plan->tasks.push_back(recordOf(task, *project, ownTimeStaff, resourceRank, resources.size()));
    plan->notice = exportNotice(resources, plan->tasks);
    return plan;
}

// Null once `progress` said stop, and when the tree was made already.
std::shared_ptr<MSPProject> buildExportTree(ExportSnapshot &plan, ReadProgress *progress)
{
    const std::shared_ptr<MSPProject> root = std::move(plan.root);
    if (!root)
        return nullptr;
    const qsizetype count = qsizetype(plan.tasks.size());
    root->pTasks->pTask.reserve(count + 1);
    // Progress every this many tasks: often enough for the bar, seldom enough to cost nothing.
    constexpr qsizetype kReportEvery = 512;
    for (qsizetype i = 0; i < count; ++i) {
        if (progress && i % kReportEvery == 0 && !progress->advance(i, 2 * count))
            return nullptr;
        root->pTasks->pTask.append(exportTask(plan.tasks[size_t(i)], plan));
    }

    // Assignments task by task in outline order, each task's in the project's resource order.
    qint64 assignmentUID = 1;
    for (qsizetype i = 0; i < count; ++i) {
        if (progress && i % kReportEvery == 0 && !progress->advance(count + i, 2 * count))
            return nullptr;
        const TaskRecord &task = plan.tasks[size_t(i)];
        const bool milestone = task.kind == kMileStoneKind;
        for (const TaskRecord::Assignment &assignment : task.assignments) {
            auto element = std::make_shared<MSPAssignment>();
            element->nodeName = QStringLiteral("Assignment");
            element->nodesOrder = MSPAssignment::assignmentOrder();
            element->pUID = assignmentUID++;
            element->pTaskUID = task.uniqueID + plan.taskShift;
            element->pResourceUID = assignment.resourceID + plan.resourceShift;
            element->pUnits = assignment.units;
            if (task.start)
                element->pStart = MSPDateTime::dateText(*task.start);
            if (milestone) {
                element->pMilestone = 1;
                element->pWork = element->pActualWork = element->pRemainingWork = MSPDuration::durationText(0);
                element->pFinish = element->pStart;
            } else {
                element->pMilestone = 0;
                const double completion = double(task.completion);
                if (task.completion != 0)
                    element->pPercentWorkComplete = qint64(std::trunc(completion));
                const double effort = assignment.effort;
                element->pWork = MSPDuration::durationText(effort);
                element->pRemainingWork = MSPDuration::durationText(effort * (100.0 - completion) / 100.0);
                element->pActualWork = MSPDuration::durationText(effort * completion / 100.0);
                if (task.end)
                    element->pFinish = MSPDateTime::dateText(*task.end);
            }
            root->pAssignments->pAssignment.append(element);
        }
    }
    plan.tasks = {};
    return root;
}

} // namespace

std::shared_ptr<MSPProject> exportProject(VLDocument *document)
{
    const std::shared_ptr<ExportSnapshot> plan = takeExportSnapshot(document);
    return plan ? buildExportTree(*plan, nullptr) : nullptr;
}

bool exportToFile(VLDocument *document, const QString &path, Date now, QString *error, QString *notice)
{
    const std::shared_ptr<ExportSnapshot> plan = takeExportSnapshot(document);
    std::shared_ptr<MSPProject> tree = plan ? buildExportTree(*plan, nullptr) : nullptr;
    if (!tree) {
        if (error)
            *error = TQLocalized::string(QStringLiteral("There is nothing to export."));
        return false;
    }
    XMLProjectDocument writer;
    const bool written = writer.saveToFile(path, tree, now, error);
    if (written && notice)
        *notice = plan->notice;
    return written;
}

ExportWriter prepareExport(VLDocument *document, Date now, QString *error, QString *notice)
{
    std::shared_ptr<ExportSnapshot> plan = takeExportSnapshot(document);
    if (!plan) {
        if (error)
            *error = TQLocalized::string(QStringLiteral("There is nothing to export."));
        return {};
    }
    if (notice)
        *notice = plan->notice;
    // The snapshot is the writer's alone from here: nothing else holds it, so another thread may read
    // it and make the tree of it, then the text.
    return [plan = std::move(plan), now](const QString &path, ReadProgress *progress, QString *reason) {
        // The tree first, then its text and the bytes (writeText's stages follow on from here).
        constexpr int kTreeEnds = ReadProgress::kSteps / 4;
        if (progress && !progress->stage(0, kTreeEnds))
            return false;
        std::shared_ptr<const MSPProject> tree = buildExportTree(*plan, progress);
        if (!tree)
            return false;
        const bool written = XMLProjectDocument::writeText(*tree, now, path, progress, reason);
        // A large plan's tree takes a while to take apart: that is done on another worker, so that the
        // file does not wait for it to be put in place.
        QThreadPool::globalInstance()->start([tree = std::move(tree)]() mutable { tree.reset(); });
        return written;
    };
}

} // namespace mspconvert

std::shared_ptr<MSPProject> MSPProject::exportProject(VLDocument *document)
{
    return mspconvert::exportProject(document);
}
