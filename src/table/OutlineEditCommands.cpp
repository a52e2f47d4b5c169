#include "table/OutlineEditCommands.h"

#include "document/VLDocument.h"
#include "editing/EditRequests.h"
#include "editing/ProjectOrginizer.h"
#include "editing/TaskBuffers.h"
#include "editing/UndoRedoManager.h"
#include "model/DataContainer.h"
#include "model/Project.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "scheduling/TaskProtocol.h"
#include "ui/controls/PastePositionMenu.h"

#include <QMenu>
#include <QSet>
#include <QVariantMap>

void OutlineEditCommands::undo() const
{
    EditRequests::undo(m_document);
}

void OutlineEditCommands::redo() const
{
    EditRequests::redo(m_document);
}

void OutlineEditCommands::deleteSelection() const
{
    EditRequests::deleteSelection(m_document);
}

void OutlineEditCommands::selectAll() const
{
    EditRequests::selectAll(m_document);
}

void OutlineEditCommands::deselectAll() const
{
    EditRequests::deselectAll(m_document);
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
    EditRequests::pasteAt(m_document, quint64(position), targetTaskID);
}

void OutlineEditCommands::paste(qint64 targetTaskID, QWidget *view, const QPoint &globalPosition) const
{
    execPastePositionMenu(m_document, targetTaskID, view, globalPosition);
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
