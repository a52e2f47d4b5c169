#include "chart/rows/ChartRowKeeper.h"

#include "chart/bars/BarViews.h"
#include "chart/connectors/ConnectionOrganizer.h"
#include "chart/pane/GanttView.h"
#include "chart/bars/PGRow.h"
#include "model/Project.h"
#include "model/Relation.h"
#include "model/TaskProtocol.h"

#include <QSet>

ChartRowKeeper::ChartRowKeeper(GanttView *canvas)
    : RowOrganizer(canvas ? canvas->doc() : nullptr, canvas ? canvas->canvasScene() : nullptr, canvas),
      m_canvas(canvas)
{
    if (!canvas)
        return;
    ConnectionOrganizer *connections = canvas->connectionOrganizer();
    connections->setBarFrames(this);
    Hooks &own = hooks();
    own.reBuildConnections = [this, connections] {
        connections->reDrawAllArrowsConnections();
        // Only rows hidden under a collapsed summary task share a line with another.
        if (visibleRows().size() < rows().size())
            connections->removeArrowsFromInsideHiddenRows();
    };
    own.reBuildRowConnections = [connections, canvas](const QList<PGRow *> &moved) {
        // Only the connectors of the tasks whose bars moved: the others kept their ends. Found by
        // identifier (only shown relations are routed), not through the hash of shown tasks.
        const Project *project = canvas->doc() ? canvas->doc()->project() : nullptr;
        QList<const TaskProtocolMTG *> tasks;
        tasks.reserve(moved.size());
        for (const PGRow *row : moved) {
            if (const TaskProtocolMTG *task = row && project ? project->taskFromID(row->taskId()) : nullptr)
                tasks.append(task);
        }
        connections->reDrawArrowsConnectionsForRedatedTasks(tasks);
    };
    own.reBuildRelationConnections = [connections, canvas](const QList<qint64> &relationIDs) {
        const Project *project = canvas->doc() ? canvas->doc()->project() : nullptr;
        for (qint64 id : relationIDs) {
            if (const Relation *relation = project ? project->relations().value(id) : nullptr)
                connections->reBuildArrowDueToRelation(relation);
            else if (const auto arrow = connections->relationsToArrowOrganizers().value(id))
                arrow->removeArrow();
        }
    };
    own.fitAllParentViewsToContent = [canvas] { canvas->fitAllParentViewsToContent(); };
    own.visibleRect = [canvas] { return canvas->isVisible() ? canvas->documentVisibleRect() : QRectF(); };
    own.scrollToOffset = [canvas](QPointF offset) { canvas->setContentOffset(offset); };
    own.moveToTaskButtonPressed = [this](PGRow *row) { moveToTaskButtonPressed(row); };
    own.roomNeededBefore = [canvas](double x) { canvas->makeRoomBefore(x); };
    own.axisFollowsPlan = [canvas] { return canvas->layOutAxisForPlan(); };
}

void ChartRowKeeper::moveToTaskButtonPressed(PGRow *row)
{
    const QRectF bar = row ? barFrameForTask(row->taskId()) : QRectF();
    if (bar.isNull())
        return;
    const QRectF visible = m_canvas->documentVisibleRect();
    m_canvas->setContentOffset(QPointF(bar.x() - (visible.width() - bar.width()) / 2.0, visible.y()));
    refreshTaskInfoViewsForRect(m_canvas->documentVisibleRect());
    moveToButtonRowPressingSelection();
}

ChartRowKeeper::~ChartRowKeeper()
{
    if (m_canvas && m_canvas->connectionOrganizer()->barFrames() == this)
        m_canvas->connectionOrganizer()->setBarFrames(nullptr);
}

std::optional<QRectF> ChartRowKeeper::firstRowFrame() const
{
    if (rows().isEmpty())
        return std::nullopt;
    return rows().first()->frame();
}

std::optional<QRectF> ChartRowKeeper::firstRowBarFrame() const
{
    for (const PGRow *row : visibleRows()) {
        const QRectF bar = barFrameForTask(row->taskId());
        if (!bar.isNull())
            return bar;
    }
    return std::nullopt;
}

void ChartRowKeeper::makeRowsWiderToTheRightIn(const QRectF &rect)
{
    if (rect.x() <= 0.5)
        return;
    RowOrganizer::makeRowsWiderToTheRightIn(rect.x());
    // New frames drop the rows' labels: lay them out again for the rows in view.
    refreshTaskInfoViewsForRect(visibleRect());
}

void ChartRowKeeper::refreshAllRowsWithConnectionsExceptRow(qint64 taskID)
{
    RowOrganizer::refreshAllRowsWithConnectionsExceptRow(rowForTaskID(taskID));
}

bool ChartRowKeeper::collapseUncollapseGroup(qint64 groupID)
{
    PGRow *row = rowForTaskID(groupID);
    if (!row || !row->task() || !row->task()->isGroup())
        return false;
    RowOrganizer::collapseUncollapseGroup(row);
    return true;
}

// A hidden row lies on the line of the collapsed summary task that hides it: its connectors to tasks
// outside start or end on that line, and those inside the summary task lie flat and are not drawn.
QRectF ChartRowKeeper::rowFrameForTask(qint64 taskID) const
{
    const PGRow *row = rowForTaskID(taskID);
    if (!row)
        return {};
    return row->frame();
}

QRectF ChartRowKeeper::barFrameForTask(qint64 taskID) const
{
    const PGRow *row = rowForTaskID(taskID);
    if (!row || !row->taskViewObject())
        return {};
    const QRectF bar = row->taskViewObject()->frame();
    if (bar.isNull())
        return {};
    return bar.translated(row->pos());
}
