/*
 * Sets the collapsed state of groups and tells the views once for the whole list, so folding many
 * groups causes a single notification.
 */
#include "editing/GroupFolding.h"

#include "document/VLDocument.h"
#include "model/Project.h"
#include "platform/NotificationCenter.h"
#include "model/Group.h"

namespace GroupFolding {

QList<qint64> setCollapsed(VLDocument *document, const QList<qint64> &taskIDs, bool collapsed)
{
    QList<qint64> changed;
    Project *project = document ? document->project() : nullptr;
    if (!project)
        return changed;
    for (qint64 id : taskIDs) {
        TaskProtocolMTG *task = project->taskFromID(id);
        auto *group = task && task->isGroup() ? dynamic_cast<Group *>(task) : nullptr;
        // Unknown ids, plain tasks and groups already in the wanted state are passed over; an id
        // listed twice is therefore reported once.
        if (!group || group->collapsedInUI() == collapsed)
            continue;
        group->setCollapsedInUI(collapsed);
        changed.append(id);
    }
    if (!changed.isEmpty())
        NotificationCenter::defaultCenter().postNotification(kChanged, QVariant::fromValue(changed), document);
    return changed;
}

} // namespace GroupFolding
