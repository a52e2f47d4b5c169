#include "model/ResourceProtocolGSME.h"
#include "model/ResourceLoadHandIn.h"

#include "model/ProjectHost.h"
#include "model/Project.h"
#include "platform/Log.h"
#include "platform/MemoryShortage.h"
#include "platform/NotificationCenter.h"
#include "model/ProjectSettings.h"
#include "model/Task.h"
#include "model/TaskProtocol.h"
#include "appearance/AppColors.h"

#include <QPair>

#include <algorithm>
#include <cmath>
#include <vector>

Project *ResourceProtocolGSME::project() const
{
    return m_document ? m_document->project() : nullptr;
}

VLTimeLines *ResourceProtocolGSME::timeLines() const
{
    const Project *p = project();
    return p ? p->timeLines() : nullptr;
}

QString ResourceProtocolGSME::costText(double amount) const
{
    const ProjectSettings *settings = m_document ? m_document->projectSettings() : nullptr;
    return settings ? settings->currency().stringLikeCostFromDouble(amount) : Currency().stringLikeCostFromDouble(amount);
}

void ResourceProtocolGSME::askForSnapshot() const
{
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("UndoManagerAddChanges"), QVariant(),
                                                         document());
}

void ResourceProtocolGSME::post(const char *name, const QVariant &object) const
{
    NotificationCenter::defaultCenter().postNotification(QString::fromLatin1(name), object, document());
}

QColor ResourceProtocolGSME::color() const
{
    return m_color.isValid() ? m_color : AppColors::defaultTaskColor().toQColor();
}

void ResourceProtocolGSME::addTaskWithID(qint64 taskID)
{
    insertTaskID(taskID);
    reloadData();
}

void ResourceProtocolGSME::removeTaskWithID(qint64 taskID)
{
    m_tasks.remove(taskID);
    assignmentgeneration::bump();
    reloadData();
}

void ResourceProtocolGSME::refreshTasks()
{
    Project *p = project();
    if (!p)
        return;
    const QList<qint64> ids(m_tasks.cbegin(), m_tasks.cend());
    // Each re-dated task reloads this resource; one rebuild at the end is enough. Each task is placed
    // after those it depends on, as a re-date takes them: placed before them, it would read their
    // dates from before the change.
    ResourceReloadBatch batch;
    // Each task's pass would cross the others' and end in a re-date of what it reaches: none runs, one
    // walk takes what they all reach, and the critical path runs once after it.
    CriticalPathHold criticalPath(p);
    // Each placement reloads the groups above it up to the project, whose end is read from every
    // top-level item: the project's dates follow once, after the walk.
    DeferProjectReload projectDates(p);
    PassBatch passes(p, true);
    const QList<TaskProtocolMTG *> ordered = p->tasksInScheduleOrder(ids);
    // A task moved by hand keeps its place, as after any other change of its length. Judged for all
    // before any moves (placing one moves those after it), or before the rate changed where the
    // change holds a judgement.
    std::vector<bool> byRelations;
    byRelations.reserve(size_t(ordered.size()));
    for (TaskProtocolMTG *task : ordered) {
        auto *plain = dynamic_cast<Task *>(task);
        byRelations.push_back(plain && plain->standsWhereARedatePutsIt());
    }
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        // The new rate gives a task a new length; other items are only re-dated.
        if (auto *plain = dynamic_cast<Task *>(ordered[i]))
            plain->placeAfterLengthChange(byRelations[size_t(i)]);
        else
            ordered[i]->enumerateStartDate();
    }
}

ResourceProtocolGSME::RateChange::RateChange(ResourceProtocolGSME *resource)
    : m_project(resource ? resource->project() : nullptr)
{
    if (!m_project)
        return;
    m_tasks = QList<qint64>(resource->tasks().cbegin(), resource->tasks().cend());
    for (qint64 id : std::as_const(m_tasks)) {
        if (auto *plain = dynamic_cast<Task *>(m_project->taskFromID(id)))
            plain->holdPlacementJudgement(plain->standsWhereARedatePutsIt());
    }
}

ResourceProtocolGSME::RateChange::~RateChange()
{
    if (!m_project)
        return;
    for (qint64 id : std::as_const(m_tasks)) {
        if (auto *plain = dynamic_cast<Task *>(m_project->taskFromID(id)))
            plain->holdPlacementJudgement(std::nullopt);
    }
}

void ResourceProtocolGSME::color(const QColor &value)
{
    askForSnapshot();
    const QColor old = m_color;
    m_color = value;
    didChangeValueForKey(QStringLiteral("color"), old, value);
    post("ChangeResource", m_uniqueID);
    post("ReloadAllRowsInGanttView", QVariant());
}

void ResourceProtocolGSME::setTitle(const QString &value)
{
    if (value == m_title)
        return;
    const QString old = m_title;
    m_title = value;
    didChangeValueForKey(QStringLiteral("title"), old, value);
    post("ChangeResource", m_uniqueID);
    Project *p = project();
    if (!p)
        return;
    for (qint64 taskID : QList<qint64>(m_tasks.cbegin(), m_tasks.cend())) {
        TaskProtocolMTG *task = p->taskFromID(taskID);
        if (!task)
            continue;
        task->resourcesNameChanged();
        for (qint64 fatherID : task->fathers()) {
            if (TaskProtocolMTG *father = p->taskFromID(fatherID))
                father->resourcesNameChanged();
        }
        post("RefreshSideInfoViews", taskID);
    }
}

void ResourceProtocolGSME::addCostUse(double step)
{
    costToUse(m_costToUse + step);
    if (m_costToUse > kMaxCostToUse)
        costToUse(kMaxCostToUse);
}

void ResourceProtocolGSME::minusCostUse(double step)
{
    costToUse(m_costToUse > step ? m_costToUse - step : 0.0);
    if (m_costToUse > kMaxCostToUse)
        costToUse(kMaxCostToUse);
}

void ResourceProtocolGSME::addCostHour(double step)
{
    costPerHour(m_costPerHour + step);
    if (m_costPerHour > kMaxCostPerHour)
        costPerHour(kMaxCostPerHour);
}

void ResourceProtocolGSME::minusCostHour(double step)
{
    costPerHour(m_costPerHour > step ? m_costPerHour - step : 0.0);
    if (m_costPerHour > kMaxCostPerHour)
        costPerHour(kMaxCostPerHour);
}

QString ResourceProtocolGSME::costToUseStringValue() const
{
    return costText(m_costToUse);
}

QString ResourceProtocolGSME::costPerHourStringValue() const
{
    return costText(m_costPerHour);
}

void ResourceProtocolGSME::reloadData()
{
    markLoadStale();
    if (ResourceReloadBatch::isRunning()) {
        ResourceReloadBatch::defer(this);
        return;
    }
    reloadDataNow();
}

void ResourceProtocolGSME::reloadTasksCosts()
{
    Project *p = project();
    if (!p)
        return;
    for (qint64 taskID : QList<qint64>(m_tasks.cbegin(), m_tasks.cend())) {
        if (TaskProtocolMTG *task = p->taskFromID(taskID))
            task->recalculateResourcesCost();
    }
}

// One period per plain task, merged into a fresh collection. The collection itself refuses a period
// that does not run forward, so a task of zero length leaves no piece behind.
namespace {
// The load a caller worked out and handed in for the reload it asks for; taken by that reload.
const ResourceProtocolGSME *g_handedInFor = nullptr;
TMTimePeriodCollection *g_handedIn = nullptr;
} // namespace

void reloadResourceWithLoad(ResourceProtocolGSME &resource, TMTimePeriodCollection periods)
{
    // Inside a batch the tasks may still change before the reload runs: it works the load out then.
    if (ResourceReloadBatch::isRunning()) {
        resource.reloadData();
        return;
    }
    g_handedInFor = &resource;
    g_handedIn = &periods;
    resource.reloadData();
    g_handedInFor = nullptr;
    g_handedIn = nullptr;
}

void ResourceProtocolGSME::markLoadStale()
{
    m_costStale = true;
    if (g_handedInFor == this) {
        g_handedInFor = nullptr;
        m_periodsForVisualDiagram = std::move(*g_handedIn);
        m_periodsStale = false;
        return;
    }
    m_periodsStale = true;
}

double ResourceProtocolGSME::totalCost() const
{
    if (m_costStale) {
        m_totalCost = totalCostFromTasks();
        m_costStale = false;
    }
    return m_totalCost;
}

const TMTimePeriodCollection &ResourceProtocolGSME::periodsForVisualDiagram() const
{
    if (m_periodsStale) {
        m_periodsForVisualDiagram = createPeriodsForVisualDiagram();
        m_periodsStale = false;
    }
    return m_periodsForVisualDiagram;
}

TMTimePeriodCollection ResourceProtocolGSME::createPeriodsForVisualDiagram() const
{
    TMTimePeriodCollection collection;
    const Project *p = project();
    if (!p)
        return collection;
    std::vector<TMTimePeriod> periods;
    periods.reserve(size_t(m_tasks.size()));
    for (qint64 taskID : m_tasks) {
        const TaskProtocolMTG *task = p->taskFromID(taskID);
        if (!task || task->taskType() != kTaskKind || !task->startDate() || !task->endDate())
            continue;
        TMTimePeriod period(*task->startDate(), *task->endDate());
        if (!period.hasLength())
            continue;
        QList<qint64> ids;
        MemoryShortage::reserve(ids, 1);
        ids.append(taskID);
        period.setTasksIDs(std::move(ids));
        const double units = task->resources().value(m_uniqueID, 0.0);
        period.setUnitsSum(std::isfinite(units) ? units : 0.0);
        periods.push_back(std::move(period));
    }
    // Pieces that do not overlap are merged into the same list whatever the order, and in order of
    // their starts each one lands at the end instead of shifting the list. Overlapping pieces are
    // merged in the order of the task set, which decides the order of the tasks a cut piece lists.
    std::vector<const TMTimePeriod *> byStart;
    byStart.reserve(periods.size());
    for (const TMTimePeriod &period : periods)
        byStart.push_back(&period);
    std::sort(byStart.begin(), byStart.end(),
              [](const TMTimePeriod *a, const TMTimePeriod *b) { return a->StartDate() < b->StartDate(); });
    const bool disjoint = std::adjacent_find(byStart.cbegin(), byStart.cend(), [](const auto *a, const auto *b) {
                              return b->StartDate() < a->EndDate();
                          }) == byStart.cend();
    if (disjoint) {
        for (const TMTimePeriod *period : byStart)
            collection.infuseTimePeriod(*period);
    } else {
        for (TMTimePeriod &period : periods)
            collection.infuseTimePeriod(std::move(period));
    }
    return collection;
}

void ResourceProtocolGSME::calendarWasChanged(const VLCalendar *)
{
    TQPrintLog::printLog(QStringLiteral("we never will be here"));
}

void ResourceProtocolGSME::rescaleAssignments(const std::function<double(double)> &rescale)
{
    Project *p = project();
    if (!p)
        return;
    for (qint64 taskID : m_tasks) {
        if (TaskProtocolMTG *task = p->taskFromID(taskID)) {
            QHash<qint64, double> assigned = task->resources();
            if (assigned.contains(m_uniqueID)) {
                assigned.insert(m_uniqueID, rescale(assigned.value(m_uniqueID)));
                task->setResourcesValue(assigned);
            }
        }
    }
}

void ResourceProtocolGSME::copySharedFields(const ResourceProtocolGSME &source)
{
    m_attachments = source.m_attachments;
    m_notes = source.m_notes;
    m_uniqueID = source.m_uniqueID;
    m_title = source.m_title;
    m_costToUse = source.m_costToUse;
    m_costPerHour = source.m_costPerHour;
    m_tasks = source.m_tasks;
    assignmentgeneration::bump();
    m_calendar = source.m_calendar;
    m_calendarID = source.m_calendarID;
    m_color = source.m_color;
}

void ResourceProtocolGSME::readSharedFields(const ResourceRecordValues &record)
{
    m_attachments = record.attachments;
    m_notes = record.notes;
    m_title = record.title;
    m_uniqueID = record.uniqueID;
    m_costToUse = record.costToUse;
    m_costPerHour = record.costPerHour;
    // No number (an undo step's record leaves a person's cost out): worked out on the first ask.
    m_costStale = std::isnan(record.totalCost);
    m_totalCost = m_costStale ? 0.0 : record.totalCost;
    m_totalUses = record.totalUses;
    m_tasks = QSet<qint64>(record.tasks.cbegin(), record.tasks.cend());
    m_calendar = record.calendar;
    // Whole units only, as stored records have always been read.
    m_unit = std::isfinite(record.unit) ? std::trunc(record.unit) : 0.0;
    assignmentgeneration::bump();
    m_color = record.color;
    m_periodsForVisualDiagram = record.periodsForVisualDiagram;
    m_periodsStale = false;
}

// --- batched reloads ------------------------------------------------------------------------------

namespace {
struct BatchState
{
    int depth = 0;
    // Numbers the outermost batches: a resource listed in this one carries its number.
    quint64 serial = 0;
    QList<QPair<ProjectHost *, qint64>> pending;
};

BatchState &batchState()
{
    static BatchState state;
    return state;
}
} // namespace

ResourceReloadBatch::ResourceReloadBatch()
{
    BatchState &state = batchState();
    if (state.depth++ == 0)
        ++state.serial;
}

ResourceReloadBatch::~ResourceReloadBatch()
{
    BatchState &state = batchState();
    if (--state.depth > 0)
        return;
    const QList<QPair<ProjectHost *, qint64>> pending = std::exchange(state.pending, {});
    // Reloads below list their resources anew.
    ++state.serial;
    for (const auto &[document, resourceID] : pending) {
        Project *p = document ? document->project() : nullptr;
        if (ResourceProtocolGSME *resource = p ? p->resourceFromID(resourceID) : nullptr)
            resource->reloadData();
    }
}

bool ResourceReloadBatch::isRunning()
{
    return batchState().depth > 0;
}

void ResourceReloadBatch::defer(const ResourceProtocolGSME *resource)
{
    BatchState &state = batchState();
    if (resource->m_deferredInBatch == state.serial)
        return;
    resource->m_deferredInBatch = state.serial;
    state.pending.append(QPair<ProjectHost *, qint64>(resource->host(), resource->uniqueID()));
}

void ResourceProtocolGSME::storeCost(double &field, double value, const QString &key)
{
    askForSnapshot();
    const double old = field;
    field = value < 0.0 ? 0.0 : value;
    didChangeValueForKey(key, old, field);
}
