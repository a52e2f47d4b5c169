#include "table/OutlineEditCommands.h"

#include "document/VLDocument.h"
#include "editing/ProjectOrginizer.h"
#include "editing/UndoRedoManager.h"
#include "model/DataContainer.h"
#include "model/Project.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "scheduling/TaskProtocol.h"

#include <QMenu>
#include <QSet>
#include <QVariantMap>

void OutlineEditCommands::post(const QString &name, const QVariant &object) const
{
    NotificationCenter::defaultCenter().postNotification(name, object, m_document);
}

void OutlineEditCommands::undo() const
{
    post(QStringLiteral("WillUndo"), QVariant());
}

void OutlineEditCommands::redo() const
{
    post(QStringLiteral("WillRedo"), QVariant());
}

void OutlineEditCommands::deleteSelection() const
{
    post(QStringLiteral("GDeleteTask"), QVariant());
}

void OutlineEditCommands::selectAll() const
{
    QList<qint64> ids;
    if (const Project *project = m_document ? m_document->project() : nullptr) {
        ids.reserve(qsizetype(project->allTasks().size()));
        for (const auto &[id, task] : project->allTasks())
            ids.append(id);
        ids = project->taskIDsSortedByPosition(ids);
    }
    post(QStringLiteral("SelectTask"), QVariant::fromValue(ids));
}

void OutlineEditCommands::deselectAll() const
{
    post(QStringLiteral("SelectTask"), QVariant());
}

void OutlineEditCommands::copy() const
{
    if (!m_document)
        return;
    post(QStringLiteral("MoveCopyModeChanged"), true);
    DataContainer *data = m_document->dataContainer();
    data->setTasksIDsForCopy(m_document->projectOrginizer()->selectedTaskID());
    data->setTasksIDsForMove({});
}

void OutlineEditCommands::cut() const
{
    if (!m_document || !m_document->project())
        return;
    post(QStringLiteral("MoveCopyModeChanged"), true);
    const Project *project = m_document->project();
    ProjectOrginizer *organizer = m_document->projectOrginizer();
    QSet<qint64> held;
    for (qint64 id : organizer->selectedTaskID()) {
        const TaskProtocolMTG *task = project->taskFromID(id);
        if (!task)
            continue;
        held.insert(id);
        if (task->isGroup())
            held.unite(task->attachedChildrens());
    }
    for (auto it = held.begin(); it != held.end();) {
        it = project->taskFromID(*it) ? std::next(it) : held.erase(it);
    }
    post(QStringLiteral("TasksRemoved"), QVariant::fromValue(QList<qint64>(held.cbegin(), held.cend())));
    // The held tasks leave the shown outline until the paste moves them; they stay in the project.
    for (qint64 id : held) {
        if (BranchTreeProject *node = organizer->nodeForTask(id))
            organizer->removeBranch(node);
    }
    DataContainer *data = m_document->dataContainer();
    data->setTasksIDsForMove(held);
    data->setTasksIDsForCopy({});
    if (GantViewInterface *chart = m_document->gantView())
        chart->updateGrid();
    if (GantaTableInterface *table = m_document->gantTableViewController())
        table->reloadData();
}

void OutlineEditCommands::pasteAt(int position, qint64 targetTaskID) const
{
    QVariantMap where;
    where.insert(QStringLiteral("position"), position);
    where.insert(QStringLiteral("ID"), targetTaskID);
    post(QStringLiteral("MoveCopyInPosition"), where);
}

void OutlineEditCommands::paste(qint64 targetTaskID, QWidget *view, const QPoint &globalPosition) const
{
    if (targetTaskID < 0 || !view) {
        pasteAt(3, -1);
        return;
    }
    QMenu menu(view);
    const struct
    {
        const char *title;
        int position;
    } places[] = {{"Before", 0}, {"Inside", 2}, {"After", 1}};
    for (const auto &place : places) {
        const int position = place.position;
        menu.addAction(TQLocalized::string(QString::fromLatin1(place.title)), [this, position, targetTaskID] {
            pasteAt(position, targetTaskID);
        });
    }
    menu.exec(globalPosition);
}

bool OutlineEditCommands::isEnabled(Command command) const
{
    if (!m_document)
        return command == Cut || command == Copy || command == SelectAll;
    const ProjectOrginizer *organizer = m_document->projectOrginizer();
    switch (command) {
    case Undo: {
        const UndoRedoManager *manager = m_document->existingUndoManager();
        return manager && !manager->undoArr().empty();
    }
    case Redo: {
        const UndoRedoManager *manager = m_document->existingUndoManager();
        return manager && !manager->redoArr().empty();
    }
    case Delete:
    case DeselectAll:
        return !organizer->selectedTaskID().isEmpty();
    case Paste: {
        const DataContainer *data = m_document->dataContainer();
        const Project *project = m_document->project();
        for (qint64 id : data->tasksIDsForMove()) {
            if (project && project->taskFromID(id))
                return true;
        }
        for (qint64 id : data->tasksIDsForCopy()) {
            if (project && project->taskFromID(id))
                return true;
        }
        return false;
    }
    case Cut:
    case Copy:
    case SelectAll:
        return true;
    }
    return true;
}
