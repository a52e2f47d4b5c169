// Collapsing and expanding summary tasks in the chart, and the commands and extents built on it.
#include "chart/bars/PGRow.h"
#include "chart/rows/RowOrganizer.h"
#include "editing/GroupFolding.h"
#include "editing/ProjectOrganizer.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "platform/NotificationCenter.h"
#include "model/Group.h"
#include "model/GraphGeneration.h"

#include <algorithm>
#include <limits>

// Every row and connector below a toggled group moved: the whole chart repaints once, and the scene
// skips working out, item by item, what each of them covered. Asked after the moves, so that the
// scene's pass over its changed items finds the whole-scene repaint pending.
void RowOrganizer::repaintWholeChart()
{
    if (scene())
        scene()->update();
}

void RowOrganizer::applyCollapsedState()
{
    Project *p = project();
    if (!p)
        return;
    // Rows run in outline order, so every shown ancestor is settled before its descendants. Ancestors
    // outside the filtered view have no row and are passed over on the way up.
    for (PGRow *row : std::as_const(m_rows)) {
        const TaskProtocolMTG *task = row->task();
        if (!task) {
            row->setHidesDescendants(false);
            continue;
        }
        const PGRow *ancestorRow = nullptr;
        qint64 father = task->father();
        for (int depth = 0; father != -1 && depth < 1000; ++depth) {
            ancestorRow = m_rowsToTasksIdsDict.value(father);
            if (ancestorRow)
                break;
            const TaskProtocolMTG *ancestor = p->taskFromID(father);
            father = ancestor ? ancestor->father() : -1;
        }
        const bool hidden = ancestorRow && ancestorRow->hidesDescendants();
        row->setHiddenRow(hidden);
        row->setHidesDescendants(hidden || (task->isGroup() && task->collapsedInUI()));
    }
}

void RowOrganizer::collapseUncollapseGroup(PGRow *row, bool, bool)
{
    const TaskProtocolMTG *task = row ? row->task() : nullptr;
    if (!task || !task->isGroup())
        return;
    askToCollapse({task->uniqueID()}, !task->collapsedInUI());
}

void RowOrganizer::groupCollapsingButtonClicked(PGRow *row)
{
    collapseUncollapseGroup(row, false, true);
}

void RowOrganizer::setGroupsCollapsed(const QList<qint64> &taskIDs, bool collapsed)
{
    askToCollapse(taskIDs, collapsed);
}

// The collapsed state belongs to the summary tasks, kept by their folding: the chart asks it and,
// like the outline, follows its notice, whichever view the person used.
QList<qint64> RowOrganizer::askToCollapse(const QList<qint64> &taskIDs, bool collapsed)
{
    return GroupFolding::setCollapsed(m_document, taskIDs, collapsed);
}

void RowOrganizer::followCollapsedState(const QList<qint64> &taskIDs)
{
    bool changed = false;
    for (qint64 id : taskIDs) {
        PGRow *row = rowForTaskID(id);
        const TaskProtocolMTG *task = row ? row->task() : nullptr;
        if (!task || !task->isGroup() || row->groupCollapsed() == task->collapsedInUI())
            continue;
        row->setGroupCollapsed(task->collapsedInUI());
        row->framesRefreshment();
        changed = true;
    }
    if (!changed)
        return;
    applyCollapsedState();
    restack();
    reBuildConnections();
    repaintWholeChart();
    if (m_hooks.fitAllParentViewsToContent)
        m_hooks.fitAllParentViewsToContent();
    if (m_hooks.collapseStateChanged)
        m_hooks.collapseStateChanged();
    // Rows a collapse brought into view get their labels and move-to-task buttons now, not at the
    // next scroll.
    refreshTaskInfoViewsForRect(visibleRect());
}

QList<TaskProtocolMTG *> RowOrganizer::selectedTasks() const
{
    QList<TaskProtocolMTG *> tasks;
    Project *p = project();
    if (!p || !m_document)
        return tasks;
    for (qint64 id : m_document->editingOrganizer()->selectedTaskID()) {
        if (TaskProtocolMTG *task = p->taskFromID(id))
            tasks.append(task);
    }
    return tasks;
}

namespace {

bool groupHasState(const TaskProtocolMTG *task, bool state, int viewMode)
{
    // Most items are no groups: the kind is asked before the cast.
    const auto *group = task && task->isGroup() ? dynamic_cast<const Group *>(task) : nullptr;
    if (!group)
        return true;
    const bool flag = viewMode == 0 ? group->collapsedInUI() : group->collapsedInUIND();
    return flag == state;
}

bool everyGroupHasState(const QList<TaskProtocolMTG *> &candidates, bool state, int viewMode)
{
    return std::all_of(candidates.cbegin(), candidates.cend(),
                       [&](const TaskProtocolMTG *task) { return groupHasState(task, state, viewMode); });
}

// The groups of a plan, found by one walk over its items and kept while its structure stays: the
// commands read whether all are collapsed at every selection, and most items of a large plan are
// no groups. Kept as identifiers, so a plan that went away leaves nothing to point into.
const QList<qint64> &groupIDsOf(const Project &project)
{
    struct Found
    {
        const Project *project = nullptr;
        quint64 generation = 0;
        QList<qint64> ids;
    };
    static Found found;
    const quint64 now = graphgeneration::current();
    if (found.project != &project || found.generation != now) {
        found.ids.clear();
        for (const auto &[id, task] : project.allTasks()) {
            if (task && task->isGroup())
                found.ids.append(id);
        }
        found.project = &project;
        found.generation = now;
    }
    return found.ids;
}

} // namespace

bool RowOrganizer::isCollapseSelections(bool state) const
{
    const int mode = m_hooks.viewMode ? m_hooks.viewMode() : 0;
    if (mode != 0 && mode != 1)
        return true;
    return everyGroupHasState(selectedTasks(), state, mode);
}

bool RowOrganizer::isCollapseAll(bool state) const
{
    const int mode = m_hooks.viewMode ? m_hooks.viewMode() : 0;
    if ((mode != 0 && mode != 1) || !project())
        return true;
    const Project &own = *project();
    const QList<qint64> &groups = groupIDsOf(own);
    return std::all_of(groups.cbegin(), groups.cend(),
                       [&](qint64 id) { return groupHasState(own.taskFromID(id), state, mode); });
}

void RowOrganizer::collapsePass(const QList<TaskProtocolMTG *> &candidates, bool collapse)
{
    const int mode = m_hooks.viewMode ? m_hooks.viewMode() : 0;
    bool changed = false;
    if (mode == 1) {
        for (TaskProtocolMTG *task : candidates) {
            auto *group = dynamic_cast<Group *>(task);
            if (group && group->collapsedInUIND() != collapse) {
                group->setCollapsedInUIND(collapse);
                changed = true;
            }
        }
        if (changed && m_hooks.rebuildNetworkDiagram)
            m_hooks.rebuildNetworkDiagram();
        return;
    }
    if (mode != 0)
        return;
    QList<qint64> ids;
    for (const TaskProtocolMTG *task : candidates) {
        if (task && task->isGroup())
            ids.append(task->uniqueID());
    }
    if (askToCollapse(ids, collapse).isEmpty())
        return;
    if (const PGRow *tapped = lastTappedRow())
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("MoveRowToVisibleRect"),
                                                             QVariant(tapped->taskId()), m_document);
}

void RowOrganizer::collapseSelections(bool collapse)
{
    collapsePass(selectedTasks(), collapse);
}

void RowOrganizer::collapseAll(bool collapse)
{
    if (project())
        collapsePass(project()->projectTasks(), collapse);
}

QPointF RowOrganizer::getVisiblePositionX() const
{
    double left = std::numeric_limits<double>::max();
    double right = std::numeric_limits<double>::min();
    for (const PGRow *row : m_rows) {
        const QRectF body = row->clearInfoBodyView();
        left = std::min(left, body.left());
        right = std::max(right, body.right());
    }
    return {left - 10.0, right + 10.0};
}

QPointF RowOrganizer::getVisiblePositionY() const
{
    qsizetype shown = 0;
    for (const PGRow *row : m_rows)
        shown += row->isHiddenRow() ? 0 : 1;
    const float height = (m_document && m_document->projectSettings() ? m_document->projectSettings()->verticalScale()
                                                                      : 30.0f) *
                             float(shown) + 40.0f;
    return {0.0, double(height)};
}
