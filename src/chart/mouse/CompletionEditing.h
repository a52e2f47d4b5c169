#pragma once

#include "chart/mouse/BarEditing.h"

#include <QRectF>

// Completion set with the mouse: along a task's bar while dragging, a milestone's toggled on release.
namespace CompletionEditing {

// The completion for pointer x over a bar: 0 left of it, 100 right of it, the fraction in between.
float completedForX(double x, const QRectF &bar);
void completeChanged(BarDragContext &context, qint64 phase, QPointF q);
void completeMilestoneChanged(BarDragContext &context, qint64 phase);

} // namespace CompletionEditing
