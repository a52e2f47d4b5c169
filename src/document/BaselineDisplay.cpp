/*
 * Swaps the base project held by a document's project, and posts the reload notification only once
 * the swap is done, so a listener that reads the base sees the new state.
 */
#include "document/BaselineDisplay.h"

#include "document/BaselineLoading.h"
#include "document/VLDocument.h"
#include "model/Project.h"
#include "platform/NotificationCenter.h"

#include <memory>

namespace BaselineDisplay {

bool showBaseline(VLDocument *document, const QString &name, QString *error)
{
    Project *project = document ? document->project() : nullptr;
    // The error text is left as the caller passed it here; it is written only when loadBaseline()
    // fails.
    if (!project)
        return false;
    BaselineLoad load = loadBaseline(name, document);
    if (!load.project) {
        if (error)
            *error = load.error;
        return false;
    }
    // Ownership passes to the project, so load.project must not be used after this line.
    project->setBase(std::move(load.project));
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("ReloadAllRowsInGanttView"), QVariant(), document);
    return true;
}

bool hideBaseline(VLDocument *document)
{
    Project *project = document ? document->project() : nullptr;
    // With no base set there is nothing to change, so no notification goes out and no reload is
    // asked for.
    if (!project || !project->base())
        return false;
    project->setBase(nullptr);
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("ReloadAllRowsInGanttView"), QVariant(), document);
    return true;
}

} // namespace BaselineDisplay
