/*
 * Opening an archive runs from readFromURL, which asks the host for a destination, through
 * addProjectFromURL to extractArchivedFileToPath, and the host then receives the unpacked package.
 * The archive path kept in m_fileURL links the first two steps, so it has to be set before
 * unpacking starts. Failures come back as false with a text in error, while a stopped read gives
 * false without one. With progress given, ZipArchive does the unpacking on a worker; otherwise it
 * runs on the calling thread.
 */
#include "document/VLZDocument.h"
#include "document/ReadOnWorker.h"
#include "platform/Localized.h"
#include "platform/MemoryShortage.h"
#include "platform/ReadProgress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString message(const char *englishText)
{
    return TQLocalized::string(QString::fromUtf8(englishText));
}

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

VLZDocument::VLZDocument(VLZDocumentHost *host)
    : m_host(host)
{
}

QString VLZDocument::fileExtension()
{
    return QStringLiteral("vpjz");
}

bool VLZDocument::readFromURL(const QString &archivePath, const QString &typeName, QString *error,
                              ReadProgress *progress)
{
    Q_UNUSED(typeName);
    // Set before the panel is shown, because addProjectFromURL takes the archive from here and
    // refuses an empty path.
    m_fileURL = archivePath;
    if (!m_host)
        return fail(error, message("There is no place to unpack the archive to."));

    UnzipPanelRequest request;
    request.message = message("Please select a path where to save unzip file");
    request.title = message("Unzip file...");
    request.startFolder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Only the last extension goes: "Plan.v2.vpjz" proposes "Plan.v2".
    request.proposedName = QFileInfo(archivePath).completeBaseName();
    request.allowedExtension = QStringLiteral("vpj");
    const QString packagePath = m_host->unpackLocationForArchive(request);
    if (packagePath.isEmpty())
        return true; // cancelled: nothing unpacked, nothing to report
    return addProjectFromURL(packagePath, error, progress);
}

bool VLZDocument::addProjectFromURL(const QString &packagePath, QString *error, ReadProgress *progress)
{
    if (m_fileURL.isEmpty() || packagePath.isEmpty())
        return fail(error, message("The archive could not be opened."));
    // Whatever this makes goes again when the archive or the package in it is refused, so that
    // nothing is left that would open as an empty default project or fill the disk.
    MadeFolders made;
    // A new package folder exists but is empty when unpacking starts, so unpackToFolder replaces
    // it by one rename instead of merging file by file.
    if (!made.make(packagePath))
        return fail(error, message("The folder “%1” could not be created.").arg(packagePath));
    // The person keeps the package, which may replace files of one there.
    ZipLimits limits;
    limits.durable = true;
    // The stage covers half of what remains: were kSteps 1000 with 200 done, it would end at 600.
    if (progress && !progress->stage(progress->done(), progress->done() + (ReadProgress::kSteps - progress->done()) / 2))
        return false;
    if (!extractArchivedFileToPath(packagePath, m_fileURL, error, limits, progress))
        return false;
    if (m_host && !m_host->packageWasUnpacked(this, packagePath, error))
        return false;
    // Must follow the host's acceptance, since every earlier return has to leave the new folders
    // marked for removal.
    made.keep();
    return true;
}

bool VLZDocument::extractArchivedFileToPath(const QString &folderPath, const QString &archivePath,
                                            QString *error, const ZipLimits &limits, ReadProgress *progress)
{
    if (!progress)
        return ZipArchive::unpackToFolder(archivePath, folderPath, error, limits);
    // The worker writes its text here rather than to error; it is read once run has returned.
    QString reason;
    const ReadOnWorker::Ended unpacked = ReadOnWorker::run(progress, [&](ReadOnWorker::Report &report) {
        ReadProgress told([&report](int done) {
            report.reached = done;
            return !report.stop;
        });
        // An empty reason counts as success below, so a failure without a text gets a general one
        // unless the unpacking was stopped.
        if (!ZipArchive::unpackToFolder(archivePath, folderPath, &reason, limits, &told) && reason.isEmpty()
            && !told.stopped())
            reason = message("The archive could not be unpacked.");
    });
    if (unpacked == ReadOnWorker::Ended::OutOfMemory)
        return fail(error, MemoryShortage::openRefusal(archivePath));
    // No text is set for these endings; error stays as the caller passed it.
    if (unpacked != ReadOnWorker::Ended::Done)
        return false;
    if (!reason.isEmpty())
        return fail(error, reason);
    return progress->advance(ReadProgress::kSteps, ReadProgress::kSteps);
}

bool VLZDocument::writeArchiveOfPackage(const QString &packagePath, const QString &archivePath,
                                        QString *error)
{
    return ZipArchive::packFolder(packagePath, archivePath, error);
}
