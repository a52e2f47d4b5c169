#include "table/OutlineEditCommands.h"

#include "document/VLDocument.h"
#include "editing/ProjectOrginizer.h"
#include "editing/TaskBuffers.h"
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
    if (m_document)
        TaskBuffers::copySelectedTasks(m_document);
}

void OutlineEditCommands::cut() const
{
    if (m_document)
        TaskBuffers::cutSelectedTasks(m_document);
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
