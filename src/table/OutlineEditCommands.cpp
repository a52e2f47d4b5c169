/*
 * Hands each Edit command on with the document pointer held at the moment of the call: copy and
 * cut go straight to the task buffers, paste to the position menu, the rest to the shared
 * requests.
 */
#include "table/OutlineEditCommands.h"

#include "document/VLDocument.h"
#include "editing/EditRequests.h"
#include "editing/ProjectOrganizer.h"
#include "editing/TaskBuffers.h"
#include "editing/UndoRedoManager.h"
#include "model/DataContainer.h"
#include "model/Project.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "model/TaskProtocol.h"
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
    // With no document set, copy does nothing; the request calls get the pointer as it is, null
    // included.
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
    // The cast wraps a negative position to a huge value, so callers must keep to 0 through 3.
    EditRequests::pasteAt(m_document, quint64(position), targetTaskID);
}

void OutlineEditCommands::paste(qint64 targetTaskID, QWidget *view, const QPoint &globalPosition) const
{
    execPastePositionMenu(m_document, targetTaskID, view, globalPosition);
}

// The cast goes by number: Paste is 4 here and must be 4 in Request too, so a command added to one
// enum alone shifts all later ones.
bool OutlineEditCommands::isEnabled(Command command) const
{
    // The commands are the shared Edit requests, in the same order.
    return EditRequests::isEnabled(m_document, EditRequests::Request(command));
}
