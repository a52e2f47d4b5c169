#include "document/BaselineDisplay.h"

#include "document/PackageRecords.h"
#include "document/VLDocument.h"
#include "document/WorkWithFileSystem.h"
#include "model/Project.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"

#include <memory>

namespace BaselineDisplay {

bool showBaseline(VLDocument *document, const QString &name, QString *error)
{
    Project *project = document ? document->project() : nullptr;
    if (!project)
        return false;
    const QByteArray data = WorkWithFileSystem::openBaseline(name, document);
    QString reason;
    std::unique_ptr<Project> base;
    if (data.isEmpty())
        reason = TQLocalized::string(QStringLiteral("The baseline is missing from the document."));
    else
        base.reset(PackageRecords::projectFromData(data, document, &reason));
    if (!base) {
        if (error)
            *error = reason;
        return false;
    }
    base->setTitle(name);
    project->setBase(std::move(base));
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("ReloadAllRowsInGantView"), QVariant(), document);
    return true;
}

bool hideBaseline(VLDocument *document)
{
    Project *project = document ? document->project() : nullptr;
    if (!project || !project->base())
        return false;
    project->setBase(nullptr);
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("ReloadAllRowsInGantView"), QVariant(), document);
    return true;
}

} // namespace BaselineDisplay
