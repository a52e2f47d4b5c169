#pragma once

#include "chart/rows/ChartBands.h"
#include "document/VLDocument.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QList>
#include <qnamespace.h>
#include <QPointF>
#include <QGraphicsScene>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

class ChartAxis;
class PGRow;
struct Notification;
class Project;
class TaskProtocolMTG;

// The document's keeper of chart rows: one row per task of the filtered view, in outline order,
// stacked under the time-scale header, rows of collapsed summary tasks hidden. It finds the row of a
// task and of a point, and carries out collapsing and expanding in the chart.
//
// Attaching: the canvas makes it with its document, its scene and its axis, then runs
// `reBuildAllRows`, `drawAllRows` and `reBuildConnections`, and sets the hooks below that it serves.
class RowOrganizer : public RowOrganizerInterface
{
public:
    // The y of the first row: the height of the time-scale header.
    static constexpr double kHeaderHeight = 34.0;

    // Registers itself as the document's row keeper. Rows are items of `scene`; destroy the keeper
    // before the scene (a scene destroyed first deletes the rows, and the keeper then only forgets them).
    RowOrganizer(VLDocument *document, QGraphicsScene *scene, const ChartAxis *axis);
    ~RowOrganizer() override;
    RowOrganizer(const RowOrganizer &) = delete;
    RowOrganizer &operator=(const RowOrganizer &) = delete;

    VLDocument *document() const { return m_document; }
    QGraphicsScene *scene() const { return m_scene.data(); }
    const ChartAxis *axis() const { return m_axis; }
    void setAxis(const ChartAxis *axis) { m_axis = axis; }
    // Files a row of the scene in the band of its place, after it moved or changed size.
    void fileRow(PGRow *row);

    // What the canvas and its neighbours serve; each may stay unset.
    struct Hooks
    {
        // The connector keeper redraws all arrows and drops those inside hidden rows.
        std::function<void()> reBuildConnections;
        // The connector keeper rebuilds the arrows of these rows.
        std::function<void(const QList<PGRow *> &)> reBuildRowConnections;
        // The connector keeper routes these relations' connectors again, or drops those of relations
        // that are gone or not shown.
        std::function<void(const QList<qint64> &)> reBuildRelationConnections;
        // The canvas fits itself to its content.
        std::function<void()> fitAllParentViewsToContent;
        // The visible part of the chart, in scene coordinates.
        std::function<QRectF()> visibleRect;
        // The window's view mode: 0 Gantt chart, 1 network diagram. Unset: the Gantt chart.
        std::function<int()> viewMode;
        // The network diagram rebuilds its nodes and connectors after a collapse there.
        std::function<void()> rebuildNetworkDiagram;
        // The move-to-task button of a row was pressed; unset, the button is not shown.
        std::function<void(PGRow *)> moveToTaskButtonPressed;
        // The touch strip refreshes its collapse and expand state.
        std::function<void()> collapseStateChanged;
        // The chart (and the header with it) scrolls to this content offset.
        std::function<void(QPointF)> scrollToOffset;
        // The canvas takes the keyboard focus after a click on a row.
        std::function<void()> focusChart;
        // A row's labels reach left of the canvas to this x (below 0), where no scrolling shows them:
        // the canvas puts time in front of its first period.
        std::function<void(double)> roomNeededBefore;
        // Before the rows reload after the plan was given back whole: the canvas lays its axis out
        // anew when the plan asks for another; true when it did, and every row is then drawn anew.
        std::function<bool()> axisFollowsPlan;
    };
    Hooks &hooks() { return m_hooks; }

    // --- what the model asks ---
    void refreshTreeTasks() override;
    void insertTaskToTree(TaskProtocolMTG *task, qint64 afterTaskID, qint64 fatherID) override;
    void reDrawAllRow() override;

    // --- rows ---
    void reBuildAllRows();
    void scaleReBuildAllRows();
    void drawAllRows();
    void makeRowsWiderToTheRightIn(double extraWidth);
    // What the rows have been widened by in all; a row's width counts what came after its frame.
    double extraWidth() const { return m_extraWidth; }
    // A row's bounds hold its width up to this widening.
    void noteRowWidthLimit(double extra) { m_rowWidthLimit = std::min(m_rowWidthLimit, extra); }
    void reBuildConnections();
    void reDrawConnectionsForRows(const QList<PGRow *> &rows, PGRow *groupRow);
    void refreshRowWithConnections(PGRow *row, bool reloadConnection);
    void refreshAllRowsWithConnectionsExceptRow(const PGRow *row);

    // What the canvas and its grid ask.
    int rowCount() const override { return int(m_rows.size()); }
    int visibleRowCount() const override { return int(m_visibleRows.size()); }
    bool hasRowForTask(qint64 taskID) const override { return rowForTaskID(taskID) != nullptr; }
    bool hasLastSelectedRow() const override { return lastSelectedRow() != nullptr; }

    const QList<PGRow *> &rows() const { return m_rows; }
    // Takes up to `count` rows away, for a chart that goes next: a large chart's rows then go in pieces
    // between turns of the loop rather than all at once. False once none is left.
    bool dropRows(qsizetype count);
    const QList<PGRow *> &visibleRows() const { return m_visibleRows; }
    const QList<qint64> &selectedRowsIndex() const override { return m_selectedRowsIndex; }
    const QHash<qint64, PGRow *> &rowsToTasksIdsDict() const { return m_rowsToTasksIdsDict; }

    // --- lookups ---
    PGRow *rowAtTask(const TaskProtocolMTG *task) const;
    PGRow *rowAtPoint(QPointF point) const;
    // Asked for every task a pass re-dates: small identifiers are found by place, not by hashing.
    PGRow *rowForTaskID(qint64 taskID) const
    {
        if (taskID >= 0 && taskID < qint64(m_rowSlots.size()))
            return m_rowSlots[size_t(taskID)];
        return m_rowsToTasksIdsDict.value(taskID);
    }

    // Remembered by task id, so that they follow their task across rebuilds.
    PGRow *lastTappedRow() const;
    void setLastTappedRow(PGRow *row);
    PGRow *lastSelectedRow() const;
    void setLastSelectedRow(PGRow *row);

    // --- labels ---
    // Alt held over the chart: the labels show the completion. A change lays the labels out again.
    bool optionHeld() const { return m_optionHeld; }
    void setOptionHeld(bool held);
    void refreshTaskInfoViews();
    void refreshTaskInfoViewsCompletedChanged(bool completedChanged);
    // Lays labels out for the rows within 200 points of the visible rectangle only.
    void refreshTaskInfoViewsForRect(const QRectF &rect);
    // Lays every row's labels out for a print of the whole chart, where every body counts as in view.
    void setFramesForInfoViewsForPdfPrint();
    QRectF visibleRect() const;
    // Within a margin of `visible` (every row when there is no view): the rows whose bars and labels
    // are laid out at once; the others are laid out when scrolled to, painted or read.
    static bool isNearView(const PGRow *row, const QRectF &visible);
    // The area the rows' move-to-task buttons point out of: the visible rectangle, none in a print.
    QRectF buttonArea() const { return m_wholeChartPrinted ? QRectF() : visibleRect(); }

    // --- collapse (RowCollapse.cpp) ---
    // Toggles the summary task of the row and hides or shows the rows below it.
    void collapseUncollapseGroup(PGRow *row, bool animated = false, bool isAction = false);
    // A click on a summary row's collapse arrow.
    void groupCollapsingButtonClicked(PGRow *row);
    // Asks for the summary tasks in `taskIDs` to be collapsed or expanded; the rows follow the notice.
    void setGroupsCollapsed(const QList<qint64> &taskIDs, bool collapsed);
    // Rows of the listed summary tasks take their tasks' collapsed state, and the chart re-stacks.
    void followCollapsedState(const QList<qint64> &taskIDs);
    // One pass over the rows in outline order: a row is hidden exactly when one of its shown
    // ancestors is collapsed. Tasks without a row are skipped.
    void applyCollapsedState();
    // After most rows and connectors moved or were redrawn: one repaint of the whole chart.
    void repaintWholeChart();
    bool isCollapseSelections(bool state) const;
    bool isCollapseAll(bool state) const;
    void collapseSelections(bool collapse);
    void collapseAll(bool collapse);
    QPointF getVisiblePositionX() const;
    QPointF getVisiblePositionY() const;

    // --- notifications (RowOrganizerNotifications.cpp) ---
    // Follows the model's and the commands' notifications while the Gantt pane is shown.
    void addNotifications();
    void removeNotifications();
    // On while a bulk operation runs: most handlers wait for the reload that ends it.
    bool locked() const { return m_locked; }
    void taskChangedNotificationUsed(const Notification &notification);
    void completedNotificationChanged(const Notification &notification);
    void removeRowsNotificationUsed(const Notification &notification);
    void reloadAllRowNotificationUsed(const Notification &notification);
    // Refreshes the rows of the listed tasks ("tasks") and their summary tasks, and the connectors of
    // the listed relations ("relations"). False, with nothing done, when the rows are not the ones a
    // rebuild would make.
    bool reloadChangedRows(const QVariantMap &changed);
    void reloadSideInfoViewsForRowNotificationUsed(const Notification &notification);
    void reloadRowExceptConnectionsNotificationUsed(const Notification &notification);
    void taskObjectColorChangedNotification(const Notification &notification);
    void moveRowToVisiblePositionNotificationUsed(const Notification &notification);
    void selectRowsWithTasksNotificationUsed(const Notification &notification);
    // Refreshes, once each, the rows a re-dating pass changed (their connectors in one go).
    void redatePassEndedNotificationUsed(const Notification &notification);

    // --- selection (RowSelection.cpp) ---
    // "SelectTask" with these ids (empty clears); Shift extends from the anchor.
    void selectRowsWithTasks(const QList<qint64> &taskIDs, Qt::KeyboardModifiers modifiers);
    void deselectAllRows();
    // Toggles the row's task in the selection; the caller announces.
    void addRowToArraySelectedRows(PGRow *row);
    // Replaces the last Shift range by the rows from the anchor to each given task; the caller announces.
    void addTaskToArraySelectedRowsShift(const QList<qint64> &taskIDs);
    // A press on a row (phase 1) or on the outline's row: plain, Ctrl (toggle) or Shift (range).
    void selectBodyView(PGRow *row, qint64 phase, Qt::KeyboardModifiers modifiers);
    const QList<qint64> &lastSelectedRowsID() const { return m_lastSelectedRowsID; }
    void setLastSelectedRowsID(const QList<qint64> &value) { m_lastSelectedRowsID = value; }
    // Mirrors the selection to the grid, the blocks, the outline and "ChangedSelectedTask".
    void announceSelection();
    // After a row's move-to-task button scrolled the chart: the grid and whatever shows the selection
    // refresh.
    void moveToButtonRowPressingSelection();

    // --- shared by the rows ---
    const QFontMetricsF &metricsFor(const QFont &font) const;
    QFont labelFontFor(const TaskProtocolMTG *task) const;
    QImage arrowToLeftImage() const { return m_arrowToLeft; }
    QImage arrowToRightImage() const { return m_arrowToRight; }
    double rowHeight() const;
    double contentWidth() const;

private:
    Project *project() const;
    PGRow *makeRow();
    void removeRow(PGRow *row);
    void restack();
    void collapsePass(const QList<TaskProtocolMTG *> &candidates, bool collapse);
    QList<qint64> askToCollapse(const QList<qint64> &taskIDs, bool collapsed);
    QList<TaskProtocolMTG *> selectedTasks() const;
    // Every change of the rows by task goes through these, which keep the two lookups alike.
    void keepRowForTask(qint64 taskID, PGRow *row);
    PGRow *forgetRowForTask(qint64 taskID);
    void forgetAllRowsForTasks(qsizetype expected);

    VLDocument *m_document;
    // The key the folding notice is observed under: it outlives the pane's own observers.
    char m_collapseFollower = 0;
    // Rows live in the scene; a scene that goes first takes them with it.
    QPointer<QGraphicsScene> m_scene;
    bool m_hadScene = false;
    ChartBands m_bands; // top-level items of the scene
    const ChartAxis *m_axis;
    Hooks m_hooks;
    QList<PGRow *> m_rows;
    QList<PGRow *> m_visibleRows;
    QHash<qint64, PGRow *> m_rowsToTasksIdsDict;
    // The same rows by identifier from 0 up to the slots' size; identifiers beyond are hashed only.
    std::vector<PGRow *> m_rowSlots;
    QList<qint64> m_selectedRowsIndex;
    std::optional<qint64> m_lastTappedTaskID;
    std::optional<qint64> m_lastSelectedTaskID;
    double m_extraWidth = 0.0;
    // The least widening some row's bounds hold up to.
    double m_rowWidthLimit = std::numeric_limits<double>::infinity();
    QFont m_taskFont;
    QFont m_groupFont;
    QFontMetricsF m_taskMetrics;
    QFontMetricsF m_groupMetrics;
    QImage m_arrowToLeft;
    QImage m_arrowToRight;
    // --- notifications and selection ---
    QHash<const PGRow *, qint64> visiblePositions() const;
    void rebuildSelectedRowsIndex();
    void postChangedSelectedTask();
    bool m_locked = false;
    bool m_optionHeld = false;
    bool m_wholeChartPrinted = false;
    // The lists of items a re-dating pass changed, kept as posted (shared, not copied) until it ends.
    QList<QList<qint64>> m_passLists;
    // Whether each slotted task was met at the pass's end already: a pass changes thousands, names
    // some twice, and the rows themselves lie scattered in memory.
    std::vector<bool> m_passListed;
    QList<qint64> m_passSideViews;
    QSet<qint64> m_passSideViewsSeen;
    QList<qint64> m_lastSelectedRowsID;
};
