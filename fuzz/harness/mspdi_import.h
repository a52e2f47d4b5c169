#pragma once

#include "document/VLDocument.h"
#include "model/Project.h"
#include "msxml/MSPConversion.h"
#include "msxml/MSPImportPlan.h"
#include "msxml/XMLProjectDocument.h"
#include "platform/Date.h"
#include "model/Relation.h"
#include "model/TaskProtocol.h"

#include <QByteArrayView>
#include <QTemporaryDir>
#include <QStringList>
#include <QString>

#include <algorithm>
#include <memory>

namespace fuzzharness {

namespace mspdiimport {

// What an imported project must hold to: every task dated, unless the import log names it as one the
// schedule cannot place, in an outline of tasks that exist, every relation between two tasks of the
// project.
inline QString checkProject(const Project &project, const QStringList &log)
{
    for (const auto &[id, task] : project.allTasks()) {
        const QString unplaced = QStringLiteral("Task '%1' cannot be placed").arg(task->title());
        if ((!task->startDate() || !task->endDate())
            && !std::any_of(log.cbegin(), log.cend(), [&](const QString &line) { return line.startsWith(unplaced); }))
            return QStringLiteral("task %1 has no dates after the import").arg(id);
        if (task->father() >= 0 && !project.taskFromID(task->father()))
            return QStringLiteral("task %1 has a parent that is not in the project").arg(id);
    }
    for (const auto &[id, relation] : project.allRelations()) {
        if (!project.taskFromID(relation->from()) || !project.taskFromID(relation->to()))
            return QStringLiteral("relation %1 names a task that is not in the project").arg(id);
    }
    return {};
}

// Imports the bytes into a fresh native document the way an opened file is; null with the reason in
// `refusal` when the file is refused.
inline std::unique_ptr<VLDocument> importBytes(const QByteArray &bytes, QString *refusal, QStringList *importLog = nullptr)
{
    const XMLProjectDocument::ReadResult read = XMLProjectDocument::readBytes(bytes);
    if (!read.project) {
        *refusal = read.error;
        return nullptr;
    }
    std::unique_ptr<VLDocument> document = VLDocument::initWithType(VLDocument::nativeTypeName());
    if (!document) {
        *refusal = QStringLiteral("no document");
        return nullptr;
    }
    QStringList log;
    if (!mspconvert::importInto(*read.project, document.get(), &log, refusal))
        return nullptr;
    if (importLog)
        *importLog = log;
    return document;
}

} // namespace mspdiimport

// A Microsoft Project XML file opened as a new document: a refused file says why; an imported one
// is a project that holds together, goes into the document's package, and exports as a file that
// imports again with as many tasks and relations.
inline QString mspdi_import(QByteArrayView data)
{
    // The import fills in "now" where the file says nothing; a fixed clock keeps runs repeatable.
    const Date now = Date::fromQDateTime(QDateTime(QDate(2026, 1, 5), QTime(8, 0)));
    setDateClockForTesting(now);
    struct ClockReset
    {
        ~ClockReset() { setDateClockForTesting(std::nullopt); }
    } clockReset;

    QString refusal;
    QStringList log;
    const std::unique_ptr<VLDocument> document = mspdiimport::importBytes(data.toByteArray(), &refusal, &log);
    if (!document)
        return refusal.isEmpty() ? QStringLiteral("a refused file without a message") : QString();
    Project *project = document->project();
    if (!project)
        return QStringLiteral("an imported file left no project");
    if (const QString broken = mspdiimport::checkProject(*project, log); !broken.isEmpty())
        return broken;
    if (!document->changeFileWrapperProjectSettings(document->documentFileWrapper())
        || !document->changeFileWrapperProject(document->documentFileWrapper()))
        return QStringLiteral("the imported project cannot be written into its package");
    // Whatever an import holds is saved and opens again whole.
    {
        QTemporaryDir folder;
        const QString package = folder.filePath(QStringLiteral("Plan.vpj"));
        QString error;
        if (folder.isValid() && document->saveToURL(package, &error)) {
            VLDocument reopened;
            if (!reopened.readFromURL(package, &error))
                return QStringLiteral("the package of an imported project does not open: ") + error;
            if (reopened.project()->allTasks().size() != project->allTasks().size()
                || reopened.project()->allRelations().size() != project->allRelations().size())
                return QStringLiteral("the package of an imported project opens with other tasks or relations");
        }
    }

    const std::shared_ptr<MSPProject> tree = mspconvert::exportProject(document.get());
    if (!tree)
        return QStringLiteral("the imported project cannot be exported");
    if (const QStringList problems = mspimport::exportProblems(*tree); !problems.isEmpty())
        return QStringLiteral("the export of an imported project is faulty: ") + problems.join(QStringLiteral("; "));
    XMLProjectDocument writer;
    QString error;
    const QByteArray exported = writer.exportText(tree, now, &error);
    if (exported.isEmpty())
        return QStringLiteral("the export of an imported project cannot be written: ") + error;

    const std::unique_ptr<VLDocument> again = mspdiimport::importBytes(exported, &error);
    if (!again)
        return QStringLiteral("the export of an imported project does not import: ") + error;
    if (again->project()->allTasks().size() != project->allTasks().size()
        || again->project()->allRelations().size() != project->allRelations().size())
        return QStringLiteral("the export of an imported project imports with other tasks or relations");
    return {};
}

} // namespace fuzzharness
