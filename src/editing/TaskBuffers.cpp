// Copy and Cut: the buffers a paste reads. They hold identifiers, never task objects, because an
// undo rebuilds every task object.

#include "editing/TaskBuffers.h"

#include "document/VLDocument.h"
#include "editing/ProjectOrganizer.h"

#include "model/DataContainer.h"
#include "model/Project.h"
#include "platform/NotificationCenter.h"
#include "model/TaskProtocol.h"

namespace TaskBuffers {

void copySelectedTasks(VLDocument *document)
{
    if (!document)
        return;
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("MoveCopyModeChanged"), true, document);
    DataContainer *data = document->dataContainer();
    const bool wasCut = !data->tasksIDsForMove().isEmpty();
    data->setTasksIDsForCopy(document->editingOrganizer()->selectedTaskID());
    data->setTasksIDsForMove({});
    // A Copy drops a pending Cut: its tasks are shown again where they were.
    if (wasCut) {
        if (Project *p = document->project())
            p->reloadTasks();
    }
}

QSet<qint64> cutSelectedTasks(VLDocument *document)
{
    Project *p = document ? document->project() : nullptr;
    if (!p)
        return {};
    ProjectOrganizer *organizer = document->editingOrganizer();
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.postNotification(QStringLiteral("MoveCopyModeChanged"), true, document);
    QSet<qint64> held;
    for (qint64 id : std::as_const(organizer->selectedTaskID())) {
        const TaskProtocolMTG *task = p->taskFromID(id);
        if (!task)
            continue;
        held.insert(id);
        if (task->isGroup())
            held.unite(task->attachedChildren());
    }
    held.removeIf([p](qint64 id) { return p->taskFromID(id) == nullptr; });
    center.postNotification(QStringLiteral("TasksRemoved"), QVariant::fromValue(QList<qint64>(held.cbegin(), held.cend())),
                            document);
    // The held tasks leave the shown outline until the paste moves them.
    for (qint64 id : std::as_const(held)) {
        if (BranchTreeProject *node = organizer->nodeForTask(id))
            organizer->removeBranch(node);
    }
    DataContainer *data = document->dataContainer();
    data->setTasksIDsForMove(held);
    data->setTasksIDsForCopy({});
    // Out of the shown tasks too, so no rebuild of the rows brings them back before the paste.
    p->reloadTasks();
    if (GanttViewInterface *chart = document->ganttView())
        chart->updateGrid();
    if (GanttTableInterface *table = document->ganttTableViewController())
        table->reloadData();
    return held;
}

} // namespace TaskBuffers
