#pragma once

#include "platform/Date.h"

#include <QCursor>
#include <QObject>
#include <QPointF>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class GanttView;
class LinkDragging;
class PGRow;
class RowOrganizer;
class TaskProtocolMTG;
class QMouseEvent;

// What a press at the pointer's place would do.
enum RowEventType : int {
    kRowEventNone = 0,
    kRowEventLabels = 1,
    kRowEventResizeLeft = 2,
    kRowEventResizeRight = 3,
    kRowEventCompletion = 4,
    kRowEventMilestoneCompletion = 5,
    kRowEventMove = 6,
    kRowEventLinkLeft = 7,
    kRowEventLinkRight = 8,
};

// Phases of a drag handed to the editing handlers.
enum RowDragPhase : qint64 { kDragBegin = 1, kDragContinue = 2, kDragEnd = 3 };

// The fields of a task a bar drag can change: a drag that ends with them as they were leaves no step.
struct DraggedTaskFields
{
    OptionalDate startDate;
    OptionalDate endDate;
    double duration = 0.0;
    float completed = 0.0f;
    bool operator==(const DraggedTaskFields &) const = default;
    static DraggedTaskFields of(const TaskProtocolMTG *task);
};

// One press, from button-down to release. The row is named by its task so that the drag survives a
// rebuild of the rows.
struct RowDrag
{
    qint64 taskID = -1;
    // Fixed at the press for the whole drag: a modifier change on the way changes nothing.
    int eventType = kRowEventNone;
    bool isActive = true;
    bool draggedAccess = false;
    bool startPan = false;
    bool viewsArePanning = false;
    bool isCompletedSetting = false;
    bool bufferOpen = false;
    // Pressed with Ctrl+Shift: a click toggles the selection, only a drag sets the completion.
    bool toggleClick = false;
    QPointF lastPanningPoint;
    QPointF lastEventPoint;
    // Where the button went down: a move keeps the bar at the offset it was grabbed at.
    QPointF pressPoint;
    double pixelXToStart = 0.0;
    // From the press to the bar's right end as it was then: a summary bar narrows and widens while
    // its tasks follow the move, and its end must keep to the pointer all the same.
    double pixelXToEnd = 0.0;
    DraggedTaskFields before;
};

// The chart's mouse handling over its rows, owned by the canvas: it watches the canvas' viewport,
// decides the event type under the pointer, shows cursors and handles, sends presses, drags and
// releases to the bar editors, and runs the one automatic-scroll timer of the canvas.
class RowMouseTracking : public QObject
{
public:
    RowMouseTracking(GanttView *view, RowOrganizer *rows);
    ~RowMouseTracking() override;

    GanttView *ganttView() const { return m_view; }
    RowOrganizer *rowOrganizer() const { return m_rows; }
    void setRowOrganizer(RowOrganizer *rows) { m_rows = rows; }

    // The selection click on a row (phase 1 at press, 3 at the release of a plain click). The
    // modifiers are those that count for the selection: none for a completion press.
    std::function<void(PGRow *, qint64 phase, Qt::KeyboardModifiers)> selectBodyView;

    // Alt, or Ctrl+Shift where the desktop keeps Alt-drag for moving windows.
    static bool isCompletionModifier(Qt::KeyboardModifiers modifiers);
    static bool isCompletionType(int eventType);

    int eventType() const { return m_hoverType; }
    const std::optional<RowDrag> &drag() const { return m_drag; }
    RowDrag *currentDrag() { return m_drag ? &*m_drag : nullptr; }
    bool isScrollTimerActive() const { return m_scrollTimer.isActive(); }
    LinkDragging *linkDragging() const { return m_link.get(); }

    // The pointer's place in `row` at chart point `q`: event type, cursor and handles.
    struct Region
    {
        int eventType = kRowEventNone;
        Qt::CursorShape cursor = Qt::ArrowCursor;
        bool percentCursor = false;
        bool showHandles = false;
    };
    Region regionFor(const PGRow *row, QPointF q, Qt::KeyboardModifiers modifiers) const;
    // Modifier keys changed: the place under the pointer is judged anew with them.
    void keyFlagsChange(Qt::KeyboardModifiers modifiers);

    // Arms the automatic scroll for a drag point in chart coordinates.
    void scrollingGanttViewWithPoint(QPointF point);
    // One scroll step towards the edge that `point` is near.
    void scrollingGanttViewDuringPinchWithEndTouch(QPointF point);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool inEdgeMargin(QPointF q) const;
    PGRow *rowAt(QPointF q) const;
    PGRow *dragRow() const;
    void applyRegion(PGRow *row, const Region &region, QPointF q, bool setType, bool completionKey = false);
    void setCursor(Qt::CursorShape shape, bool percent = false);
    bool mousePress(QMouseEvent *event);
    bool mouseMove(QMouseEvent *event);
    bool mouseRelease(QMouseEvent *event);
    void mouseExited();
    void dragged(PGRow *row, QPointF q, bool accepted);
    void scrollStep();
    void endPanning();

    GanttView *m_view;
    RowOrganizer *m_rows;
    std::unique_ptr<LinkDragging> m_link;
    std::optional<RowDrag> m_drag;
    int m_hoverType = kRowEventNone;
    // Alt as the keys last said; the labels follow it once no drag is under way.
    bool m_optionHeld = false;
    qint64 m_hoverTaskID = -1;
    QPointF m_hoverPoint;
    // The kind under the pointer was last settled with the completion key held.
    bool m_hoverByCompletionKey = false;
    // One timer per canvas: a drag arms it, it never runs twice at once.
    QTimer m_scrollTimer;
    QPointF m_scrollPoint;
    QCursor m_percentCursor;
};
