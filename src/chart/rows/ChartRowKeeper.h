#pragma once

#include "chart/bars/ChartBarFrames.h"
#include "chart/rows/RowOrganizer.h"

class GanttView;

// The row keeper as the chart pane runs it: the rows on the canvas' scene with the canvas as axis,
// answering the document's row questions and giving the connector keeper the rows' frames.
class ChartRowKeeper : public RowOrganizer, public ChartBarFrames
{
public:
    // Hooks the canvas' connector keeper, fitting, visible rectangle and scrolling.
    explicit ChartRowKeeper(GanttView *canvas);
    ~ChartRowKeeper() override;

    GanttView *canvas() const { return m_canvas; }

    // ---- what the document asks of its rows ----
    int rowCount() const override { return int(rows().size()); }
    int visibleRowCount() const override { return int(visibleRows().size()); }
    bool hasRowForTask(qint64 taskID) const override { return rowForTaskID(taskID) != nullptr; }
    bool hasLastSelectedRow() const override { return lastSelectedRow() != nullptr; }
    std::optional<QRectF> firstRowBarFrame() const override;
    std::optional<QRectF> firstRowFrame() const override;
    // The canvas hands the strip its rows lack on the right; a narrower canvas leaves them as they are.
    void makeRowsWiderToTheRightIn(const QRectF &rect) override;
    void refreshAllRowsWithConnectionsExceptRow(qint64 taskID) override;
    using RowOrganizer::collapseUncollapseGroup;
    using RowOrganizer::makeRowsWiderToTheRightIn;
    using RowOrganizer::refreshAllRowsWithConnectionsExceptRow;
    // The outline's collapse and expand: true when the chart carried it out.
    bool collapseUncollapseGroup(qint64 groupID) override;

    // ---- ChartBarFrames, in scene coordinates; a hidden row answers its place on its summary line ----
    QRectF rowFrameForTask(qint64 taskID) const override;
    QRectF barFrameForTask(qint64 taskID) const override;

    // Centres the row's bar in the chart's width; the header follows the chart.
    void moveToTaskButtonPressed(PGRow *row);

private:
    GanttView *m_canvas;
};
