#pragma once

#include "platform/Date.h"

#include <QPointF>

class GanttView;
class PGRow;
class RowMouseTracking;
class VLDocument;
struct RowDrag;

// What one call of a bar editor works on: the dragged row, its canvas and the press under way.
struct BarDragContext
{
    VLDocument *document = nullptr;
    GanttView *ganttView = nullptr;
    RowMouseTracking *tracking = nullptr;
    PGRow *row = nullptr;
    RowDrag *drag = nullptr;
};

// Moving a bar and resizing its free end with the mouse. Positions are in chart coordinates. Each
// drag is one undo step; a drag that leaves the task's fields as they were records none.
namespace BarEditing {

void movedTaskView(BarDragContext &context, qint64 phase, QPointF q);
void leftDurationChanged(BarDragContext &context, qint64 phase, QPointF q);
void rightDurationChanged(BarDragContext &context, qint64 phase, QPointF q);

// The undo bracket of a bar drag: a buffered snapshot at the start, recorded at the end only when
// the task changed.
void openUndoBuffer(BarDragContext &context);
void closeUndoBuffer(BarDragContext &context);

// Whole hours and minutes on the local clock, whatever the zone's offset from UTC.
Date nearestHour(Date date);
Date startOfHour(Date date);
Date startOfMinute(Date date);

} // namespace BarEditing
