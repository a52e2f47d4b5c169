/*
 * Tells which Edit commands can act now and turns each command into a notification with the
 * document as its sender. The functions change nothing in the project themselves: what is to be
 * done travels in the notification's name and object. isEnabled reads the state of the document's
 * undo keeper, organizer and buffers.
 */
#include "editing/EditRequests.h"

#include "document/VLDocument.h"
#include "editing/ProjectOrganizer.h"
#include "editing/UndoRedoManager.h"
#include "model/DataContainer.h"
#include "model/Project.h"
#include "platform/NotificationCenter.h"

#include <QVariantMap>

#include <algorithm>

namespace EditRequests {

namespace {
void post(VLDocument *document, const QString &name, const QVariant &object)
{
    NotificationCenter::defaultCenter().postNotification(name, object, document);
}
} // namespace

bool isEnabled(VLDocument *document, Request request)
{
    if (!document)
        return request == Request::Cut || request == Request::Copy || request == Request::SelectAll;
    switch (request) {
    case Request::Undo: {
        // Asks for the existing keeper instead of undoManager(), which would create one just to
        // find its lists empty.
        const UndoRedoManager *manager = document->existingUndoManager();
        return manager && !manager->undoArr().empty();
    }
    case Request::Redo: {
        const UndoRedoManager *manager = document->existingUndoManager();
        return manager && !manager->redoArr().empty();
    }
    case Request::Delete:
    case Request::DeselectAll:
        // editingOrganizer() creates the organizer on first use, so it is not null here.
        return !document->editingOrganizer()->selectedTaskID().isEmpty();
    case Request::Paste: {
        // The buffers hold ids; one that still names a task makes a paste possible.
        const DataContainer *data = document->dataContainer();
        const Project *project = document->project();
        if (!project)
            return false;
        // Ids can outlive their tasks: after a copied task is deleted its id may still be in the
        // buffer, and alone it must not enable Paste.
        const auto namesATask = [project](qint64 id) { return project->taskFromID(id) != nullptr; };
        const QSet<qint64> moving = data->tasksIDsForMove();
        const QList<qint64> copying = data->tasksIDsForCopy();
        return std::any_of(moving.begin(), moving.end(), namesATask) ||
               std::any_of(copying.begin(), copying.end(), namesATask);
    }
    case Request::Cut:
    case Request::Copy:
    case Request::SelectAll:
        return true;
    }
    return true;
}

void undo(VLDocument *document)
{
    post(document, QStringLiteral("WillUndo"), QVariant());
}

void redo(VLDocument *document)
{
    post(document, QStringLiteral("WillRedo"), QVariant());
}

void deleteSelection(VLDocument *document)
{
    post(document, QStringLiteral("GDeleteTask"), QVariant());
}

void selectAll(VLDocument *document)
{
    // Stays empty without a document or project; the notification then carries an empty list,
    // unlike deselectAll, which sends no value at all.
    QList<qint64> ids;
    if (const Project *project = document ? document->project() : nullptr) {
        ids.reserve(qsizetype(project->allTasks().size()));
        for (const auto &[id, task] : project->allTasks())
            ids.append(id);
        // allTasks() is keyed by id, so its order says nothing of the rows; the ids are put in
        // outline order before they are sent.
        ids = project->taskIDsSortedByPosition(ids);
    }
    post(document, QStringLiteral("SelectTask"), QVariant::fromValue(ids));
}

void deselectAll(VLDocument *document)
{
    post(document, QStringLiteral("SelectTask"), QVariant());
}

void pasteAt(VLDocument *document, quint64 position, qint64 targetTaskID)
{
    QVariantMap where;
    where.insert(QStringLiteral("position"), position);
    where.insert(QStringLiteral("ID"), targetTaskID);
    post(document, QStringLiteral("MoveCopyInPosition"), where);
}

} // namespace EditRequests
