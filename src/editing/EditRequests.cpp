#include "editing/EditRequests.h"

#include "document/VLDocument.h"
#include "model/Project.h"
#include "platform/NotificationCenter.h"

#include <QVariantMap>

namespace EditRequests {

namespace {
void post(VLDocument *document, const QString &name, const QVariant &object)
{
    NotificationCenter::defaultCenter().postNotification(name, object, document);
}
} // namespace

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
    QList<qint64> ids;
    if (const Project *project = document ? document->project() : nullptr) {
        ids.reserve(qsizetype(project->allTasks().size()));
        for (const auto &[id, task] : project->allTasks())
            ids.append(id);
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
