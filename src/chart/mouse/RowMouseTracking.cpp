/*
 * Filters the events of the chart's view and viewport and turns them into hover feedback,
 * selection and bar edits. A place and the keys held map to a region, which gives the cursor and
 * handles while hovering and the kind of edit on a press. From the press to the release one drag
 * record holds that kind, and each movement is passed to the bar, completion or link handler that
 * belongs to it. While a drag is panning, a timer scrolls the canvas near its edges. The row is
 * found anew by task ID for each event, so a redraw during a drag leaves no stale pointer.
 */
#include "chart/mouse/RowMouseTracking.h"

#include "chart/mouse/BarEditing.h"
#include "chart/mouse/CompletionEditing.h"
#include "chart/pane/GanttView.h"
#include "chart/mouse/LinkDragging.h"
#include "chart/bars/PGRow.h"
#include "chart/rows/RowOrganizer.h"
#include "model/Project.h"
#include "platform/NotificationCenter.h"
#include "model/TaskProtocol.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>

#include <cmath>

namespace {

// Presses and drags this close to the visible area's side edges are dropped.
constexpr double kEdgeMargin = 2.0;
// The zone at a bar's free end that resizes instead of moving.
constexpr double kResizeZone = 5.0;
constexpr int kScrollDelayMs = 300;
constexpr double kScrollZone = 55.0;
constexpr double kScrollStep = 45.0;
constexpr double kScrollEdge = 50.0;

// Falls back to the platform's cross cursor when the image resource cannot be loaded. The image's
// hot spot is 7 points from its left edge, at the top.
QCursor makePercentCursor()
{
    const QPixmap image(QStringLiteral(":/PercentCursor"));
    return image.isNull() ? QCursor(Qt::CrossCursor) : QCursor(image, 7, 0);
}

} // namespace

RowMouseTracking::RowMouseTracking(GanttView *view, RowOrganizer *rows)
    : QObject(view), m_view(view), m_rows(rows), m_link(std::make_unique<LinkDragging>()),
      m_percentCursor(makePercentCursor())
{
    // Each beat is started by hand: scrollStep asks for the next one only while scrolling should
    // go on.
    m_scrollTimer.setSingleShot(true);
    m_scrollTimer.setInterval(kScrollDelayMs);
    connect(&m_scrollTimer, &QTimer::timeout, this, &RowMouseTracking::scrollStep);
    // Without tracking, the viewport would report movement only while a button is down, and
    // hovering would show nothing.
    view->viewport()->setMouseTracking(true);
    view->viewport()->installEventFilter(this);
    // Mouse events are taken from the viewport, while focus loss is watched on the view itself,
    // hence the two filters and the checks of the watched object.
    view->installEventFilter(this);
}

RowMouseTracking::~RowMouseTracking() = default;

// The four modifiers must match exactly, so Alt+Shift is not a completion key. Others, such as the
// keypad flag, are masked out first.
bool RowMouseTracking::isCompletionModifier(Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers keys = modifiers & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier | Qt::MetaModifier);
    return keys == Qt::AltModifier || keys == (Qt::ControlModifier | Qt::ShiftModifier);
}

bool RowMouseTracking::isCompletionType(int eventType)
{
    return eventType == kRowEventCompletion || eventType == kRowEventMilestoneCompletion;
}

// With 100 to 900 visible, x below 102 or above 898 is in the margin.
bool RowMouseTracking::inEdgeMargin(QPointF q) const
{
    const QRectF visible = m_view->documentVisibleRect();
    return visible.left() > q.x() - kEdgeMargin || q.x() + kEdgeMargin > visible.right();
}

// A row returned here has a task and a bar, so callers use both without testing them again.
PGRow *RowMouseTracking::rowAt(QPointF q) const
{
    PGRow *row = m_rows ? m_rows->rowAtPoint(q) : nullptr;
    return row && !row->isHiddenRow() && row->task() && row->taskViewObject() ? row : nullptr;
}

// Unlike rowAt it does not look at the pointer or at whether the row is hidden, because the drag
// belongs to its task wherever the pointer has gone.
PGRow *RowMouseTracking::dragRow() const
{
    if (!m_drag || !m_rows)
        return nullptr;
    PGRow *row = m_rows->rowForTaskID(m_drag->taskID);
    return row && row->task() && row->taskViewObject() ? row : nullptr;
}

// The order of the tests settles the shared borders. With a bar from 100 to 200 and handles 10
// wide, 90 to 100 links from the left, 195 up to but not including 200 resizes in a forward
// project, and 200 to 210 links from the right.
RowMouseTracking::Region RowMouseTracking::regionFor(const PGRow *row, QPointF q, Qt::KeyboardModifiers modifiers) const
{
    Region region;
    const TaskProtocolMTG *task = row->task();
    const TaskViewProtocol *barView = row->taskViewObject();
    if (!task || !barView)
        return region;
    const QRectF bar = barView->frame();
    const double x = q.x();
    const double y = q.y() - row->frame().top();
    if (isCompletionModifier(modifiers)) {
        // Off the bar, and on a summary bar (whose completion follows its tasks), a press only selects.
        if (x < bar.left() || x > bar.right() || y < bar.top() || y > bar.bottom() || task->isGroup())
            return region;
        region.eventType = task->isMileStone() ? kRowEventMilestoneCompletion : kRowEventCompletion;
        region.percentCursor = true;
        return region;
    }
    const double leftWidth = barView->leftConnectView().imageSize().width();
    const double rightWidth = barView->rightConnectView().imageSize().width();
    // The body can reach beyond the bar to take in its labels. When it is null, the bar alone
    // counts.
    const QRectF body = row->clearInfoBodyView().isNull() ? bar : row->clearInfoBodyView();
    if (bar.left() - leftWidth <= x && x <= bar.left()) {
        region = {kRowEventLinkLeft, Qt::PointingHandCursor, false, true};
    } else if (bar.right() <= x && x <= bar.right() + rightWidth) {
        region = {kRowEventLinkRight, Qt::PointingHandCursor, false, true};
    } else if (x < body.left() || x > body.right()) {
        region = {kRowEventNone, Qt::ArrowCursor, false, false};
    } else {
        region.showHandles = true;
        const bool resizable = task->taskType() == kTaskKind;
        const Project *project = m_view->doc() ? m_view->doc()->project() : nullptr;
        const bool backward = project && project->direction() == kDirectionBackward;
        // In a backward project the end date is held, so the free end is the left one. Tasks that
        // cannot be resized are moved from this zone instead.
        if (backward && bar.left() <= x && x <= bar.left() + kResizeZone) {
            region.eventType = resizable ? kRowEventResizeLeft : kRowEventMove;
            region.cursor = resizable ? Qt::SizeHorCursor : Qt::OpenHandCursor;
        } else if (!backward && bar.right() - kResizeZone <= x && x <= bar.right()) {
            region.eventType = resizable ? kRowEventResizeRight : kRowEventMove;
            region.cursor = resizable ? Qt::SizeHorCursor : Qt::OpenHandCursor;
        } else if (bar.left() <= x && x <= bar.right()) {
            region.eventType = kRowEventMove;
            region.cursor = Qt::OpenHandCursor;
        } else {
            region.eventType = kRowEventLabels;
            region.cursor = Qt::ArrowCursor;
        }
    }
    return region;
}

void RowMouseTracking::setCursor(Qt::CursorShape shape, bool percent)
{
    m_view->viewport()->setCursor(percent ? m_percentCursor : QCursor(shape));
}

// With setType off, only the cursor and handles change, and the noted hover stays as it was. The
// handles get the pointer's x relative to the bar.
void RowMouseTracking::applyRegion(PGRow *row, const Region &region, QPointF q, bool setType, bool completionKey)
{
    if (setType) {
        // The pointer's place is noted with its kind: a later change of keys and a press without
        // movement read them here.
        m_hoverType = region.eventType;
        m_hoverTaskID = row ? row->taskId() : -1;
        m_hoverPoint = q;
        m_hoverByCompletionKey = completionKey;
    }
    setCursor(region.cursor, region.percentCursor);
    if (row && row->taskViewObject()) {
        row->taskViewObject()->showConnectView(region.showHandles, q.x() - row->taskViewObject()->frame().x());
        row->update();
    }
}

// Uses the last noted pointer position, since a key event brings none.
void RowMouseTracking::keyFlagsChange(Qt::KeyboardModifiers modifiers)
{
    // A drag keeps the kind of edit it began with.
    if (m_drag || inEdgeMargin(m_hoverPoint))
        return;
    PGRow *row = rowAt(m_hoverPoint);
    if (!row)
        return;
    // The place is judged anew, as a movement there would judge it: the cursor and the handles then
    // show what a press there does.
    const bool completion = isCompletionModifier(modifiers);
    applyRegion(row, regionFor(row, m_hoverPoint, modifiers), m_hoverPoint, true, completion);
}

// Returning true takes the event away from the view. Keys, leave and focus events are only
// observed and always go on to it.
bool RowMouseTracking::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_rows)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return watched == m_view->viewport() && mousePress(static_cast<QMouseEvent *>(event));
    case QEvent::MouseMove:
        return watched == m_view->viewport() && mouseMove(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonRelease:
        return watched == m_view->viewport() && mouseRelease(static_cast<QMouseEvent *>(event));
    case QEvent::Leave:
        if (watched == m_view->viewport())
            mouseExited();
        return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // Some platforms report a modifier key's own event with the modifiers from before it.
        const auto *key = static_cast<QKeyEvent *>(event);
        Qt::KeyboardModifiers modifiers = key->modifiers();
        Qt::KeyboardModifier own = Qt::NoModifier;
        switch (key->key()) {
        case Qt::Key_Alt: own = Qt::AltModifier; break;
        case Qt::Key_Control: own = Qt::ControlModifier; break;
        case Qt::Key_Shift: own = Qt::ShiftModifier; break;
        case Qt::Key_Meta: own = Qt::MetaModifier; break;
        default: return false;
        }
        // The event's own key is set from whether it is a press or a release. A release of Alt
        // that still reports Alt thus ends up without it.
        modifiers.setFlag(own, event->type() == QEvent::KeyPress);
        keyFlagsChange(modifiers);
        // A drag keeps its labels as they were until it ends.
        m_optionHeld = modifiers.testFlag(Qt::AltModifier);
        if (!m_drag)
            m_rows->setOptionHeld(m_optionHeld);
        return false;
    }
    case QEvent::FocusOut:
        // A release that goes to another window (Alt+Tab) never reaches the chart.
        if (watched == m_view) {
            m_optionHeld = false;
            if (!m_drag)
                m_rows->setOptionHeld(false);
        }
        return false;
    default:
        return false;
    }
}

// True means the press is used up. Further presses during a drag and presses in the edge margin
// are swallowed; those over no row or on a row's own button go on to the view.
bool RowMouseTracking::mousePress(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_drag)
        return m_drag.has_value();
    const QPointF q = m_view->mapToScene(event->position().toPoint());
    if (inEdgeMargin(q))
        return true;
    PGRow *row = rowAt(q);
    if (!row)
        return false;
    const QPointF inRow = q - row->frame().topLeft();
    // The row's own buttons take their presses.
    if (row->groupCollapsingViewFrame().adjusted(-3, -3, 3, 3).contains(inRow) ||
        (row->moveToTaskButtonShown() && row->moveToTaskButtonFrame().contains(inRow)))
        return false;
    // The kind of edit is settled now, from the place and the keys of the press, and kept to the
    // release whatever keys change on the way.
    int type = regionFor(row, q, event->modifiers()).eventType;
    // A completion key let go where the chart did not hear it (its window was not active) leaves the
    // cursor of the completion up until the pointer moves: a press there does what that cursor says.
    const bool unmoved = m_hoverTaskID == row->taskId() && m_hoverPoint == q;
    // This applies only when the press is on the same task at exactly the same point as the last
    // hover.
    if (unmoved && m_hoverByCompletionKey && !isCompletionModifier(event->modifiers()))
        type = m_hoverType;
    RowDrag drag;
    drag.taskID = row->taskId();
    drag.eventType = type;
    drag.lastEventPoint = q;
    drag.pressPoint = q;
    // Stored before the selection callback runs, so that the callback already meets a drag under
    // way.
    m_drag = drag;
    m_hoverType = type;
    m_hoverTaskID = row->taskId();
    m_hoverPoint = q;
    if (selectBodyView) {
        // An Alt press selects as a plain click does; Ctrl+Shift toggles as Ctrl does, whether or not
        // a completion drag follows.
        const bool completion = isCompletionType(type);
        const bool alt = event->modifiers().testFlag(Qt::AltModifier);
        // Remembers that the press may be a mere selection toggle. The release then skips the
        // completion edit if the pointer is back at the press point.
        m_drag->toggleClick = completion && !alt && isCompletionModifier(event->modifiers());
        selectBodyView(row, kDragBegin, completion && alt ? Qt::NoModifier : event->modifiers());
    }
    // The callback may have changed the rows, so the pointer from before it is not used any
    // further.
    row = dragRow();
    if (!row)
        return true;
    BarDragContext context{m_view->doc(), m_view, this, row, &*m_drag};
    // Completion opens its undo bracket on the press. The other edits wait for the first movement,
    // so a plain click on a bar leaves no bracket behind.
    if (type == kRowEventCompletion)
        CompletionEditing::completeChanged(context, kDragBegin, q);
    else if (type == kRowEventMove)
        setCursor(Qt::ClosedHandCursor);
    row->taskViewObject()->showConnectView(false);
    row->update();
    return true;
}

// Hovering only updates the feedback and lets the event through, while a drag uses it up.
bool RowMouseTracking::mouseMove(QMouseEvent *event)
{
    const QPointF q = m_view->mapToScene(event->position().toPoint());
    if (!m_drag) {
        if (event->buttons() != Qt::NoButton)
            return false;
        if (inEdgeMargin(q))
            return false;
        PGRow *row = rowAt(q);
        if (!row) {
            if (PGRow *old = m_rows->rowForTaskID(m_hoverTaskID); old && old->taskViewObject()) {
                old->taskViewObject()->showConnectView(false);
                old->update();
            }
            m_hoverType = kRowEventNone;
            // Without a noted task, a later press cannot match this hover and take over its kind.
            m_hoverTaskID = -1;
            m_hoverPoint = q;
            setCursor(Qt::ArrowCursor);
            return false;
        }
        if (PGRow *old = m_rows->rowForTaskID(m_hoverTaskID); old && old != row && old->taskViewObject()) {
            old->taskViewObject()->showConnectView(false);
            old->update();
        }
        applyRegion(row, regionFor(row, q, event->modifiers()), q, true, isCompletionModifier(event->modifiers()));
        return false;
    }
    RowDrag &drag = *m_drag;
    // Measured from the previous event and kept once set. It holds back moves and resizes until
    // the pointer has gone at least one point sideways, so purely vertical movement changes no
    // dates.
    if (std::abs(q.x() - drag.lastEventPoint.x()) >= 1.0)
        drag.draggedAccess = true;
    drag.lastEventPoint = q;
    // Marks that the pointer has left the dragged row. Nothing here sets the flag again, so coming
    // back does not undo it.
    if (rowAt(q) == nullptr || rowAt(q)->taskId() != drag.taskID)
        drag.isActive = false;
    if (PGRow *row = dragRow())
        dragged(row, q, drag.draggedAccess);
    return true;
}

// The first call sends only the begin phase, so the task is not changed before a second movement.
// The edge margin stops a drag only after the pointer has left its row.
void RowMouseTracking::dragged(PGRow *row, QPointF q, bool accepted)
{
    RowDrag &drag = *m_drag;
    if (inEdgeMargin(q) && !drag.isActive)
        return;
    BarDragContext context{m_view->doc(), m_view, this, row, &drag};
    const bool first = !drag.startPan;
    switch (drag.eventType) {
    case kRowEventCompletion:
        CompletionEditing::completeChanged(context, kDragContinue, q);
        return;
    case kRowEventResizeLeft:
    case kRowEventResizeRight: {
        auto handler = drag.eventType == kRowEventResizeLeft ? BarEditing::leftDurationChanged
                                                             : BarEditing::rightDurationChanged;
        if (first) {
            drag.startPan = true;
            handler(context, kDragBegin, q);
        } else if (accepted) {
            handler(context, kDragContinue, q);
        }
        return;
    }
    case kRowEventMove:
        if (first) {
            drag.startPan = true;
            BarEditing::movedTaskView(context, kDragBegin, q);
        } else if (accepted) {
            BarEditing::movedTaskView(context, kDragContinue, q);
        }
        setCursor(Qt::ClosedHandCursor);
        return;
    case kRowEventLinkLeft:
    case kRowEventLinkRight: {
        const bool left = drag.eventType == kRowEventLinkLeft;
        if (first) {
            drag.startPan = true;
            row->taskViewObject()->showConnectView(false);
            row->update();
        }
        // Links do not wait for sideways movement, because a link to the row straight below is
        // drawn with a vertical drag.
        const qint64 phase = first ? kDragBegin : kDragContinue;
        left ? m_link->leftConnectChanged(context, phase, q) : m_link->rightConnectChanged(context, phase, q);
        return;
    }
    default:
        return;
    }
}

bool RowMouseTracking::mouseRelease(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_drag)
        return false;
    const QPointF q = m_view->mapToScene(event->position().toPoint());
    // The switch reads this copy, while the handlers change the live record through the context.
    RowDrag drag = *m_drag;
    PGRow *row = dragRow();
    if (row) {
        BarDragContext context{m_view->doc(), m_view, this, row, &*m_drag};
        // A Ctrl+Shift click without movement has already toggled the selection, so it must not
        // change the completion as well.
        const bool toggledOnly = drag.toggleClick && q == drag.pressPoint;
        switch (drag.eventType) {
        case kRowEventMilestoneCompletion:
            if (!toggledOnly)
                CompletionEditing::completeMilestoneChanged(context, kDragEnd);
            break;
        case kRowEventCompletion:
            // The release point is applied first, so an Alt click without any movement still sets
            // the completion at that place.
            if (!toggledOnly)
                CompletionEditing::completeChanged(context, kDragContinue, q);
            // Sent even after a mere toggle, because the press opened the undo bracket and it has
            // to be closed.
            CompletionEditing::completeChanged(context, kDragEnd, q);
            break;
        case kRowEventResizeLeft:
            // Without a movement there was no begin phase, and so there is nothing to end.
            if (drag.startPan)
                BarEditing::leftDurationChanged(context, kDragEnd, q);
            break;
        case kRowEventResizeRight:
            if (drag.startPan)
                BarEditing::rightDurationChanged(context, kDragEnd, q);
            break;
        case kRowEventMove:
            if (drag.startPan)
                BarEditing::movedTaskView(context, kDragEnd, q);
            setCursor(Qt::OpenHandCursor);
            break;
        case kRowEventLinkLeft:
            if (drag.startPan)
                m_link->leftConnectChanged(context, kDragEnd, q);
            break;
        case kRowEventLinkRight:
            if (drag.startPan)
                m_link->rightConnectChanged(context, kDragEnd, q);
            break;
        default:
            if (selectBodyView)
                selectBodyView(row, kDragEnd, event->modifiers());
            break;
        }
    }
    // Must come before the reset, since it reads the drag to close a bracket that is still open.
    endPanning();
    const bool wasActive = m_drag && m_drag->isActive;
    m_drag.reset();
    // Key changes during the drag were only noted, and the labels catch up with them now.
    m_rows->setOptionHeld(m_optionHeld);
    // The pointer left the row or the chart on the way, so the hover feedback of the dragged row
    // no longer applies.
    if (!wasActive) {
        if (row && row->taskViewObject()) {
            row->taskViewObject()->showConnectView(false);
            row->update();
        }
        m_hoverType = kRowEventNone;
        setCursor(Qt::ArrowCursor);
    }
    return true;
}

// A drag outlives the pointer's leaving and is only marked, as its release still has to finish the
// edit.
void RowMouseTracking::mouseExited()
{
    if (m_drag) {
        m_drag->isActive = false;
        return;
    }
    if (PGRow *old = m_rows->rowForTaskID(m_hoverTaskID); old && old->taskViewObject()) {
        old->taskViewObject()->showConnectView(false);
        old->update();
    }
    m_hoverType = kRowEventNone;
    m_hoverTaskID = -1;
    setCursor(Qt::ArrowCursor);
}

// After an ordinary release the handler has already closed the bracket, and only the timer and
// panning state are reset. With the row gone there are no fields to compare, so the buffered
// snapshot is dropped.
void RowMouseTracking::endPanning()
{
    m_scrollTimer.stop();
    if (m_drag) {
        m_drag->viewsArePanning = false;
        m_drag->lastPanningPoint = QPointF();
        // A drag cut short (its row gone) still closes its undo bracket.
        if (m_drag->bufferOpen) {
            if (PGRow *row = dragRow()) {
                BarDragContext context{m_view->doc(), m_view, this, row, &*m_drag};
                BarEditing::closeUndoBuffer(context);
            } else {
                m_drag->bufferOpen = false;
                NotificationCenter::defaultCenter().postNotification(QStringLiteral("UndoManagerCleanBuffer"), {},
                                                                     m_view->doc());
            }
        }
    }
}

// Only records the point. The canvas moves at the next beat, so quick movements do not speed up
// the scrolling.
void RowMouseTracking::scrollingGanttViewWithPoint(QPointF point)
{
    if (!m_drag || !m_drag->viewsArePanning)
        return;
    // The latest point replaces the pending one; the one timer keeps its beat.
    m_scrollPoint = point;
    if (!m_scrollTimer.isActive())
        m_scrollTimer.start();
}

void RowMouseTracking::scrollStep()
{
    if (!m_drag || !m_drag->viewsArePanning)
        return;
    const QPointF p = m_scrollPoint;
    const QRectF visible = m_view->documentVisibleRect();
    // A pending point more than 55 away from the last handled one ends the chain until another
    // movement starts it again.
    if (std::abs(p.x() - m_drag->lastPanningPoint.x()) > kScrollZone)
        return;
    if (!(std::abs(p.x() - visible.left()) < kScrollZone || std::abs(visible.right() - p.x()) < kScrollZone))
        return;
    scrollingGanttViewDuringPinchWithEndTouch(p);
    if (!m_drag->viewsArePanning)
        return;
    m_drag->lastPanningPoint = p;
    // The next point is moved along with the canvas, so a pointer held still keeps scrolling. With
    // 100 to 900 visible and the point at 870, a step shows 145 to 945 and queues 915, again 30
    // from the edge. The 45 of each step stays below the 55 allowed above.
    const double x = p.x() < visible.left() + visible.width() / 2.0 ? p.x() - kScrollStep : p.x() + kScrollStep;
    scrollingGanttViewWithPoint(QPointF(x, p.y()));
}

// Moves the canvas by at most one step of 45 in each direction, and never in part. With content
// 1000 wide and 800 visible, offset 150 goes to 195 because 995 still fits, while offset 160 would
// need 1005 and stays.
void RowMouseTracking::scrollingGanttViewDuringPinchWithEndTouch(QPointF p)
{
    const QRectF visible = m_view->documentVisibleRect();
    const QPointF offset = m_view->contentOffset();
    const QSizeF content = m_view->sceneRect().size();
    QPointF next = offset;
    if (p.x() >= visible.left() && p.x() <= visible.left() + kScrollEdge) {
        if (offset.x() - kScrollStep < 0.0)
            return;
        next.setX(offset.x() - kScrollStep);
    } else if (p.x() >= visible.right() - kScrollEdge && p.x() <= visible.right()) {
        if (offset.x() + visible.width() + kScrollStep >= content.width())
            return;
        next.setX(offset.x() + kScrollStep);
    }
    // The upper zone does not begin at the visible top but 50 below it, and ends at 100; the lower
    // zone is the last 50 above the bottom.
    if (p.y() >= visible.top() + kScrollEdge && p.y() <= visible.top() + 2.0 * kScrollEdge) {
        if (offset.y() - kScrollStep >= 0.0)
            next.setY(offset.y() - kScrollStep);
    } else if (p.y() >= visible.bottom() - kScrollEdge && p.y() <= visible.bottom()) {
        if (offset.y() + visible.height() + kScrollStep < content.height())
            next.setY(offset.y() + kScrollStep);
    }
    // The header follows through the canvas' offset signal.
    if (next != offset)
        m_view->setContentOffset(next);
}
