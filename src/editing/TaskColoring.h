#pragma once

#include <QColor>
#include <QList>

class VLDocument;

// Bar colours given to several tasks at once, by the inspector's colour well and the touch strip.
namespace TaskColoring {

// Gives each listed task the colour, in list order, as one undo step. Identifiers without a task and
// tasks that already show the colour are left as they are; when none is left, nothing changes and no
// step is recorded. True when some task changed.
bool colorTasks(VLDocument *document, const QList<qint64> &taskIDs, const QColor &color);

} // namespace TaskColoring
