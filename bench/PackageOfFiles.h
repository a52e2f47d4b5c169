#pragma once

// The packages of the file-writing benchmarks: a small plan saved as a package, with one-line
// attachments beside its records up to the number of files asked for.

#include "GeneratedChain.h"

#include "document/VLDocument.h"
#include "document/ZipArchive.h"
#include "model/Project.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace benchplan {

// A document of a ten-task chain.
inline std::unique_ptr<VLDocument> smallDocument()
{
    auto document = VLDocument::initWithType(VLDocument::nativeTypeName());
    Project *project = document->project();
    project->lockDrawing();
    extendChain(project, document.get(), 10);
    project->unlockDrawing();
    return document;
}

// "Many.vpj" in the folder, `files` files in all; empty when it could not be written.
inline QString packageOfFiles(const QString &folder, int files)
{
    const QString package = folder + QStringLiteral("/Many.vpj");
    if (!smallDocument()->saveToURL(package))
        return {};
    const QStringList records = ZipArchive::regularFilesBelow(package);
    QDir().mkpath(package + QStringLiteral("/Attachments"));
    for (int i = 0; i < files - int(records.size()); ++i) {
        QFile file(package + QStringLiteral("/Attachments/file%1").arg(i));
        if (!file.open(QIODevice::WriteOnly) || file.write("a line of an attachment\n") < 0)
            return {};
    }
    return package;
}

// Where a save of "Many.vpj" in the folder that stopped after renaming it away leaves the old package.
inline QString stoppedSaveCopyPath(const QString &folder)
{
    return folder + QStringLiteral("/.Many.vpj.previous-0123456789ab");
}

// The package as it was before a save that stopped after renaming it away: the same files at `copy`.
inline bool copyBeside(const QString &package, const QString &copy)
{
    for (const QString &relative : ZipArchive::regularFilesBelow(package)) {
        const QString to = QDir(copy).filePath(relative);
        if (!QDir().mkpath(QFileInfo(to).absolutePath()) || !QFile::copy(QDir(package).filePath(relative), to))
            return false;
    }
    return true;
}

} // namespace benchplan
