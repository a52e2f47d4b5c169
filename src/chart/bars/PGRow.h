#pragma once

#include "chart/bars/BarViews.h"
#include "platform/Date.h"

#include <QFont>
#include <QGraphicsItem>
#include <QString>

#include <limits>
#include <memory>
#include <optional>

class VLDocument;
class RowOrganizer;
class TaskProtocolMTG;

// The labels, icons and overlay around a row's bar. Built only for rows in or near the view (or for
// a whole-chart print), so that a chart of many rows measures text only where it is seen.
struct RowLabels
{
    QString prefixText;
    QString leftText;
    QString rightText;
    QFont labelFont;
    QFont prefixFont;
    // Frames inside the left label view.
    QRectF conflictFrame;
    QRectF prefixFrame;
    QRectF leftLabelFrame;
    QRectF noteFrame;
    // Frame inside the right label view.
    QRectF rightLabelFrame;
    bool conflictShown = false;
    bool noteShown = false;
    bool prefixShown = false;
    bool rightShown = false;
};

// One chart row: one light scene item that paints its task's bar, baseline bar, labels, icons,
// collapse arrow and move-to-task button. The scene position is (0, the row's y); geometry inside is
// in the row's own coordinates, y down, h the row height.
class PGRow : public QGraphicsItem
{
public:
    // Label positions against the visible area.
    enum LabelPosition : quint64 { kBodyRightOfView = 0, kBodyLeftOfView = 1, kBodyInView = 2 };

    PGRow(VLDocument *document, RowOrganizer *rowOrganizer);
    ~PGRow() override;

    // --- scene item ---
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // --- configuration ---
    VLDocument *document() const { return m_document; }
    RowOrganizer *rowOrganizer() const { return m_rowOrganizer; }
    void setRowOrganizer(RowOrganizer *value);
    qint64 taskId() const { return m_taskId; }
    void setTaskId(qint64 value);
    // The row's task in the project's filtered view; null when it is no longer there.
    TaskProtocolMTG *task() const;

    // The row's frame on the canvas: x 0, its y, the content width and the row height.
    QRectF frame() const { return QRectF(pos().x(), pos().y(), width(), m_height); }
    // The frame's width, with what the keeper has widened its rows by since the frame was set: the
    // axis grows under a drag, and rows out of view are not visited for it while their bounds hold.
    double width() const;
    // Sets the frame to the width read above, at the place the row was last given: asking each of
    // thousands of rows' scene items for its place costs more than the rest.
    void settleWidth();
    // The top and height of the frame, kept here: a pass asks them of thousands of rows, and the
    // position lies elsewhere.
    double frameTop() const { return m_top; }
    double frameHeight() const { return m_height; }
    void setFrame(const QRectF &frame);
    bool isHiddenRow() const { return !isVisible(); }
    void setHiddenRow(bool hidden) { setVisible(!hidden); }

    // --- layout of bar and baseline ---
    // Full layout: looks the task up, adapts the bar view, places bar and baseline, marks the labels.
    void reDraw();
    // Re-places bar, baseline, collapse arrow and overlay for the task.
    void framesRefreshment();
    // The same after a change of scale or row height; labels are re-measured.
    void scaleRowRefreshment();
    // The bar is placed again when next painted or read (its row is out of view): a re-dating pass
    // moves thousands of bars that nobody sees.
    void markBarStale() { m_barStale = true; }
    bool barStale() const { return m_barStale; }
    // Places a bar marked stale; every reader of the bar's geometry goes through it.
    void ensureBar() const;
    // True when the axis holds `date` (the row has a period for it).
    bool getPeriodForDate(OptionalDate date) const;
    void searchTaskWidth(const TaskProtocolMTG *task);
    void rowChangeTaskType(const TaskProtocolMTG *task);
    void taskViewObjectRedrawing(const TaskProtocolMTG *task);
    void reDrawBaseTask(const TaskProtocolMTG *task);

    // The content offset that brings this row's bar and the last tapped row into `visible`.
    QPointF offsetToShowTask(const QRectF &visible) const;
    // Scrolls the chart there and re-places the labels for the new visible area.
    void moveTaskToTheVisibleRect();

    TaskViewProtocol *taskViewObject() const
    {
        ensureBar();
        return m_taskView.get();
    }
    const BaseObjectView *baseView() const
    {
        ensureBar();
        return m_baseView.get();
    }
    double distanceToTaskFromStartInPx() const
    {
        ensureBar();
        return m_distanceToTaskFromStartInPx;
    }
    double taskWidth() const
    {
        ensureBar();
        return m_taskWidth;
    }

    // --- labels, icons, overlay and buttons ---
    quint64 leftLabelInfo() const;
    quint64 rightLabelInfo() const;
    quint64 leftLabelPrefix() const;
    QString labelText(quint64 code) const;
    QString getAssignedString() const;
    QString prefixTextFor(quint64 code) const;
    bool completedChanged() const { return m_completedChanged; }
    void setCompletedChanged(bool value) { m_completedChanged = value; }
    // Builds texts and frames of the labels now (the row is in or near the view).
    void refreshSideViews();
    // Drops the label frames back to the bar alone; they are rebuilt when next needed.
    void markLabelsDirty();
    bool labelsBuilt() const { return m_labels != nullptr && !m_labelsDirty; }
    const RowLabels *labels() const { return m_labels.get(); }
    QRectF leftTaskInfoViewFrame() const
    {
        ensureBar();
        return m_leftViewFrame;
    }
    QRectF rightTaskInfoViewFrame() const
    {
        ensureBar();
        return m_rightViewFrame;
    }
    QRectF clearInfoBodyView() const
    {
        ensureBar();
        return m_clearInfoBodyView;
    }
    void setLabelsFrame();
    // Builds the labels for a print of the whole chart.
    void setFramesForInfoViewsForPDF();
    // Where the row's body (bar and labels) lies against the visible part of the chart as it is now.
    quint64 taskInfoLabelPositions() const;
    // The move-to-task button at the visible edge toward a body out of view. Read from the body and
    // the visible part of the chart whenever asked, never kept: it follows every change of rows,
    // bars, scroll and size without being told of it.
    struct MoveToTaskButton
    {
        QRectF frame;
        bool pointsLeft = false;
    };
    std::optional<MoveToTaskButton> moveToTaskButton() const;
    QRectF moveToTaskButtonFrame() const
    {
        const std::optional<MoveToTaskButton> button = moveToTaskButton();
        return button ? button->frame : QRectF();
    }
    bool moveToTaskButtonShown() const { return moveToTaskButton().has_value(); }
    bool moveToTaskButtonState() const
    {
        const std::optional<MoveToTaskButton> button = moveToTaskButton();
        return button && button->pointsLeft;
    }

    // --- collapse arrow ---
    bool groupCollapsed() const
    {
        ensureBar();
        return m_groupCollapsed;
    }
    void setGroupCollapsed(bool collapsed);
    void collapseGroup() { setGroupCollapsed(true); }
    void unCollapseGroup() { setGroupCollapsed(false); }
    void groupCollapseButtonPressed();
    QRectF groupCollapsingViewFrame() const
    {
        ensureBar();
        return m_groupCollapsingViewFrame;
    }
    void setFrameToGroupCollapsingButtonFrame();
    // Set by the row keeper's collapse pass: some ancestor of this row's task is collapsed, or it is a
    // collapsed summary task itself, so its descendants are hidden.
    bool hidesDescendants() const { return m_hidesDescendants; }
    void setHidesDescendants(bool value) { m_hidesDescendants = value; }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;

private:
    // The widening the bounds hold up to, in the keeper's terms.
    double widthLimit() const { return m_extraSeen + m_boundWidth - m_width; }
    void ensureLabels();
    void buildLabels(const TaskProtocolMTG *task);
    void layoutBar(const TaskProtocolMTG *task, bool relayoutLabels);
    BarState barStateFor(const TaskProtocolMTG *task) const;
    double rowHeight() const { return m_height; }
    quint64 positionAgainst(const QRectF &view) const;
    void paintLabels(QPainter *painter);

    VLDocument *m_document;
    RowOrganizer *m_rowOrganizer;
    qint64 m_taskId = -1;
    int m_taskKind = 0;
    double m_width = 0.0;
    // The keeper's widening when the width was set.
    double m_extraSeen = 0.0;
    double m_height = 0.0;
    double m_top = 0.0;
    double m_left = std::numeric_limits<double>::quiet_NaN(); // with m_top, where the row was put last
    // The width the bounds reach to: the axis grows a day at a time as bars are dragged past its end,
    // and a change of bounds has the scene revisit every row; they reach ahead by half again.
    double m_boundWidth = 0.0;
    // Beside the frame: the end of a pass marks thousands of rows out of view stale.
    bool m_labelsDirty = true;
    bool m_barStale = false;
    double m_distanceToTaskFromStartInPx = -1.0;
    double m_taskWidth = -1.0;
    double m_distanceToBaseFromStart = 0.0;
    std::unique_ptr<TaskViewProtocol> m_taskView;
    std::unique_ptr<BaseObjectView> m_baseView;
    std::unique_ptr<RowLabels> m_labels;
    QRectF m_leftViewFrame;
    QRectF m_rightViewFrame;
    QRectF m_clearInfoBodyView;
    QRectF m_groupCollapsingViewFrame;
    bool m_conflictIconMade = false;
    bool m_groupCollapsed = false;
    bool m_hidesDescendants = false;
    bool m_completedChanged = false;
};
