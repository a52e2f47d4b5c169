/*
 * Turns a named baseline entry into a project in guarded steps: check the document, fetch the
 * bytes, unarchive the project record, rebuild the project. A step that fails puts its text in the
 * result and returns with a null project, so callers need only test the project.
 */
#include "document/BaselineLoading.h"

#include "document/ProjectSerializingFactory.h"
#include "document/SerializingFactory.h"
#include "document/VLDocument.h"
#include "document/WorkWithFileSystem.h"
#include "model/Project.h"
#include "platform/Localized.h"

BaselineLoad loadBaseline(const QString &name, VLDocument *document)
{
    BaselineLoad result;
    if (!document || !document->project()) {
        result.error = TQLocalized::string(QStringLiteral("There is no document to show the baseline in."));
        return result;
    }
    const QByteArray data = WorkWithFileSystem::openBaseline(name, document);
    // An entry that exists but holds no bytes is reported like a missing one.
    if (data.isEmpty()) {
        result.error = TQLocalized::string(QStringLiteral("The baseline “%1” cannot be found in the document."))
                           .arg(name);
        return result;
    }
    QString reason;
    auto record = KeyedUnarchiver::unarchivedRootObjectOfClass<ProjectSerializingFactory>(
        data, SerializingFactory::recordClassRegistry(), &reason);
    if (!record) {
        // The two-argument arg() fills both places in one pass, so a baseline named "Plan %2"
        // keeps its name and does not get the reason inserted into it.
        result.error =
            TQLocalized::string(QStringLiteral("The baseline “%1” cannot be read: %2")).arg(name, reason);
        return result;
    }
    // deserializedProject() takes no argument, so the record must be given its document before the
    // call.
    record->setDocument(document);
    Project *rebuilt = record->deserializedProject();
    // The result takes ownership of the pointer below. The document's own project must be turned
    // away here, or it would be deleted together with the result while the document still uses it.
    if (!rebuilt || rebuilt == document->project()) {
        result.error = TQLocalized::string(QStringLiteral("The baseline “%1” holds no plan.")).arg(name);
        return result;
    }
    result.project.reset(rebuilt);
    result.project->setTitle(name);
    return result;
}
