/*
 * Turns the begin, continue and end phases of a bar drag into edits of the dragged row's task. The
 * begin phase opens the undo bracket, each continue phase writes a date or a duration through the
 * task's setters and posts a notification, and the end phase closes the bracket. The phases share
 * the RowDrag of the press, which carries the grab offsets, the field snapshot and the flag for an
 * open bracket, so begin has to come before the others. The row is redrawn after every phase, even
 * when no field was written.
 */
#include "chart/mouse/BarEditing.h"

#include "chart/pane/GanttView.h"
#include "chart/bars/PGRow.h"
#include "chart/mouse/RowMouseTracking.h"
#include "model/Project.h"
#include "platform/DateTexts.h"
#include "platform/NotificationCenter.h"
#include "model/Task.h"
#include "worktime/VLTimeLines.h"

namespace BarEditing {

namespace {

constexpr double kHour = 3600.0;
// A zero-duration stub is drawn 40 points wide; its date lies at its middle.
constexpr double kStubHalfWidth = 20.0;

// The document goes along as the last argument, so that a notification can be told from one of
// another open document.
void post(BarDragContext &context, const char *name, const QVariant &object = {})
{
    NotificationCenter::defaultCenter().postNotification(QString::fromLatin1(name), object, context.document);
}

// The frame is in the row's own coordinates and empty when the row has no bar. The callers use its
// x next to chart positions without converting it, which relies on rows beginning at chart x 0.
QRectF barFrame(const BarDragContext &context)
{
    return context.row->taskViewObject() ? context.row->taskViewObject()->frame() : QRectF();
}

// The dragged bar follows the model at once; the other rows follow the model's notifications.
void redrawBar(BarDragContext &context)
{
    context.row->framesRefreshment();
    context.row->update();
}

} // namespace

Date startOfHour(Date date)
{
    return DateTexts::startOfHour(date);
}

Date nearestHour(Date date)
{
    return DateTexts::nearestHour(date);
}

Date startOfMinute(Date date)
{
    return DateTexts::startOfMinute(date);
}

// Marks the drag as panning even without a task, but opens the bracket only when there is one to
// snapshot. The fields are copied and the buffer is requested before the drag writes anything,
// because closeUndoBuffer compares the task with this copy.
void openUndoBuffer(BarDragContext &context)
{
    TaskProtocolMTG *task = context.row->task();
    RowDrag &drag = *context.drag;
    drag.viewsArePanning = true;
    if (!task)
        return;
    drag.before = DraggedTaskFields::of(task);
    if (Project *project = context.document->project())
        project->setLastTaskEditedID(task->uniqueID());
    post(context, "UndoManagerAddProjectToBuffer");
    drag.bufferOpen = true;
}

// The panning state is cleared in any case, while the undo notification depends on bufferOpen. A
// second call for the same drag therefore posts nothing, and a drag whose begin found no task has
// nothing to close.
void closeUndoBuffer(BarDragContext &context)
{
    RowDrag &drag = *context.drag;
    drag.lastPanningPoint = QPointF();
    drag.viewsArePanning = false;
    drag.pixelXToStart = 0.0;
    drag.pixelXToEnd = 0.0;
    if (!drag.bufferOpen)
        return;
    drag.bufferOpen = false;
    const TaskProtocolMTG *task = context.row->task();
    // A drag back to where it began is no edit: the snapshot is dropped instead of becoming a step.
    if (task && DraggedTaskFields::of(task) == drag.before)
        post(context, "UndoManagerCleanBuffer");
    else
        post(context, "UndoManagerMoveBufferProjectToList");
}

// Keeps the grabbed spot under the pointer by working from the offsets taken at the press. The end
// that gets written follows the project's direction: the start date normally, the end date in a
// backward project. A constant date is left alone, and the drag then only scrolls.
void movedTaskView(BarDragContext &context, qint64 phase, QPointF q)
{
    RowDrag &drag = *context.drag;
    TaskProtocolMTG *task = context.row->task();
    const QRectF bar = barFrame(context);
    if (phase == kDragBegin) {
        // Measured from the press, not from q, so that the movement made before the drag began is
        // not lost. A bar from 100 to 200 pressed at 130 gives 30 and 70; with the pointer at 150
        // its left end belongs at 120 and its right end at 220.
        drag.pixelXToStart = drag.pressPoint.x() - bar.x();
        drag.pixelXToEnd = bar.right() - drag.pressPoint.x();
        openUndoBuffer(context);
    } else if (phase == kDragContinue && task) {
        const Project *project = context.document->project();
        const bool backward = project && project->direction() == kDirectionBackward;
        const double left = q.x() - drag.pixelXToStart;
        double x = q.x();
        if (task->isMileStone()) {
            if (!task->isStartDateConstant()) {
                x = left + bar.width() / 2.0;
                // Nearest hour either way: a small movement back and forth lands where it began.
                task->startDate(nearestHour(context.ganttView->dateForPointAtGanttView(QPointF(x, q.y()))));
                post(context, "GStartDateTask", task->uniqueID());
            }
        } else if (!backward) {
            if (!task->isStartDateConstant()) {
                // A zero-duration stub carries its date where it is drawn from: a task's at its left
                // end, a summary task's at its middle.
                x = left + (task->isGroup() && task->duration() == 0.0 ? kStubHalfWidth : 0.0);
                task->startDate(nearestHour(context.ganttView->dateForPointAtGanttView(QPointF(x, q.y()))));
                post(context, "GStartDateTask", task->uniqueID());
            }
        } else if (!task->isEndDateConstant()) {
            // The stub's right end lies 20 points beyond its date, so those are taken off again: a
            // right end at 220 stands for the date at 200.
            x = q.x() + drag.pixelXToEnd - (task->duration() == 0.0 ? kStubHalfWidth : 0.0);
            task->endDate(nearestHour(context.ganttView->dateForPointAtGanttView(QPointF(x, q.y()))));
            post(context, "GEndDateTask", task->uniqueID());
        }
        // The scroll timer later compares its pending point with this one, so both are set to the
        // same position here.
        drag.lastPanningPoint = QPointF(x, q.y());
        context.tracking->scrollingGanttViewWithPoint(drag.lastPanningPoint);
    } else if (phase == kDragEnd) {
        closeUndoBuffer(context);
    }
    redrawBar(context);
}

namespace {

// The pointed date is never written to the task. It only replaces one end of the span whose
// working seconds become the new duration, and the task needs both dates for that.
void durationChanged(BarDragContext &context, qint64 phase, QPointF q, bool leftEnd)
{
    RowDrag &drag = *context.drag;
    auto *task = dynamic_cast<Task *>(context.row->task());
    if (phase == kDragBegin) {
        openUndoBuffer(context);
    } else if (phase == kDragContinue && task && task->startDate() && task->endDate()) {
        drag.lastPanningPoint = q;
        context.tracking->scrollingGanttViewWithPoint(q);
        const Date pointed = context.ganttView->dateForPointAtGanttView(q);
        Date start = *task->startDate();
        Date end = *task->endDate();
        if (leftEnd)
            start = startOfMinute(pointed);
        else
            // The end of the pointed hour on the clock: a two-hour task lasts 7,200 seconds.
            end = startOfHour(startOfHour(pointed).addingTimeInterval(kHour + 1.0));
        // The duration stays 0 when the pointed end has been dragged past the other one, so it
        // cannot turn negative. It is also 0 when there are no time lines to count working seconds
        // with.
        double duration = 0.0;
        const Project *project = context.document->project();
        if (start.timeIntervalSinceDate(end) <= 0.0 && project && project->timeLines())
            duration = double(project->timeLines()->workSeconds(task, start, end));
        task->duration(duration);
        post(context, "GDurationTask", task->uniqueID());
    } else if (phase == kDragEnd) {
        closeUndoBuffer(context);
    }
    redrawBar(context);
}

} // namespace

void leftDurationChanged(BarDragContext &context, qint64 phase, QPointF q)
{
    durationChanged(context, phase, q, true);
}

void rightDurationChanged(BarDragContext &context, qint64 phase, QPointF q)
{
    durationChanged(context, phase, q, false);
}

} // namespace BarEditing

// The fields that decide whether a drag was an edit. Completion is among them because completion
// drags use the same undo bracket.
DraggedTaskFields DraggedTaskFields::of(const TaskProtocolMTG *task)
{
    return {task->startDate(), task->endDate(), task->duration(), task->completedValue()};
}
