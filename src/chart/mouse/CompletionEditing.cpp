/*
 * Sets a task's completion from the pointer's place along its bar, and toggles a milestone between
 * 0 and 100. A task's drag borrows the undo bracket of BarEditing, so its begin and end phases
 * must pair up, whereas a milestone needs a single call.
 */
#include "chart/mouse/CompletionEditing.h"

#include "chart/bars/PGRow.h"
#include "chart/mouse/RowMouseTracking.h"
#include "model/Project.h"
#include "platform/NotificationCenter.h"
#include "model/MileStone.h"
#include "model/Task.h"
#include "ui/WindowServices.h"

namespace CompletionEditing {

namespace {

void postCompleted(BarDragContext &context, qint64 taskID)
{
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("GCompleteTask"), taskID, context.document);
}

} // namespace

// The width test also keeps an empty bar from dividing by zero. On a bar from 100 to 300, x 150
// gives 100 - 150 / 200 * 100 = 25.
float completedForX(double x, const QRectF &bar)
{
    if (x <= bar.left() || bar.width() <= 0.0)
        return 0.0f;
    if (x >= bar.right())
        return 100.0f;
    return float(100.0 - (bar.right() - x) / bar.width() * 100.0);
}

void completeChanged(BarDragContext &context, qint64 phase, QPointF q)
{
    RowDrag &drag = *context.drag;
    auto *task = dynamic_cast<Task *>(context.row->task());
    if (!task)
        return;
    if (phase == kDragBegin) {
        drag.isCompletedSetting = true;
        // The completion drag does not scroll: the undo bracket without the panning flag.
        BarEditing::openUndoBuffer(context);
        // Has to follow openUndoBuffer, which sets the flag; left on, it would let the scroll
        // timer run.
        drag.viewsArePanning = false;
    } else if (phase == kDragContinue) {
        const QRectF bar = context.row->taskViewObject() ? context.row->taskViewObject()->frame() : QRectF();
        task->completed(completedForX(q.x(), bar));
        // Reads the value back from the task, so the touch strip shows what the setter kept.
        touchstrip::completionChanged(context.document, task->completed());
        postCompleted(context, task->uniqueID());
    } else if (phase == kDragEnd) {
        drag.isCompletedSetting = false;
        BarEditing::closeUndoBuffer(context);
        postCompleted(context, task->uniqueID());
    }
    context.row->taskViewObjectRedrawing(task);
    context.row->update();
}

// The phase is ignored, so every call toggles. Any value other than exactly 100 goes to 100.
void completeMilestoneChanged(BarDragContext &context, qint64)
{
    auto *milestone = dynamic_cast<MileStone *>(context.row->task());
    if (!milestone)
        return;
    // The milestone's setter takes its own one-step snapshot.
    milestone->completed(milestone->completedValue() == 100.0f ? 0.0f : 100.0f);
    touchstrip::completionChanged(context.document, milestone->completed());
    postCompleted(context, milestone->uniqueID());
    context.row->taskViewObjectRedrawing(milestone);
    context.row->update();
}

} // namespace CompletionEditing
