#include "editing/TaskColoring.h"

#include "document/VLDocument.h"
#include "model/Project.h"
#include "platform/NotificationCenter.h"
#include "model/TaskProtocol.h"
#include "appearance/VLColor.h"

namespace TaskColoring {

bool colorTasks(VLDocument *document, const QList<qint64> &taskIDs, const QColor &color)
{
    Project *project = document ? document->project() : nullptr;
    const VLColor wanted = VLColor::fromQColor(color);
    if (!project || !wanted.isValid())
        return false;
    QList<TaskProtocolMTG *> changing;
    for (qint64 taskID : taskIDs) {
        TaskProtocolMTG *task = project->taskFromID(taskID);
        // A colour never set reads as the palette's default, and is replaced like any other.
        if (!task || changing.contains(task) || VLColor::fromQColor(task->color()) == wanted)
            continue;
        changing.append(task);
    }
    if (changing.isEmpty())
        return false;
    // One step for the whole selection: each task's own snapshot request falls inside the buffer.
    NotificationCenter &center = NotificationCenter::defaultCenter();
    project->setLastTaskEditedID(changing.first()->uniqueID());
    center.postNotification(QStringLiteral("UndoManagerAddProjectToBuffer"), QVariant(), document);
    for (TaskProtocolMTG *task : std::as_const(changing))
        task->color(color);
    center.postNotification(QStringLiteral("UndoManagerMoveBufferProjectToList"), QVariant(), document);
    return true;
}

} // namespace TaskColoring
