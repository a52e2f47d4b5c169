/*
 * Renames the package of a saved document inside its own folder. The checks run from cheap to
 * binding: same name, unusable title, name already taken, lock on the new name, and then the move
 * itself. The document's file, lock, title and display name are set only after the move has
 * succeeded, so an early return leaves them as they were.
 */
#include "document/PackageRename.h"

#include "document/PackageOpenLock.h"
#include "document/VLDocument.h"
#include "document/VLDocumentController.h"
#include "model/Project.h"
#include "platform/Localized.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kExtension = QStringLiteral("vpj");

long nameMax(const QString &folder)
{
    // pathconf answers -1 both for an error and for “no limit”; 255 stands in for either. The
    // limit counts bytes, not characters.
    const long limit = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return limit > 0 ? limit : 255;
}

// Moves without replacing whatever may have appeared at the target since it was checked.
int moveWithoutReplacing(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL is the answer of a file system that does not know the flag, ENOSYS that of a kernel
    // without the call. Other errors, EEXIST among them, go back to the caller as the result,
    // where 0 means moved.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the no-replace form.
    return ::rename(source.constData(), target.constData()) == 0 ? 0 : errno;
}

} // namespace

namespace PackageRename {

QString titleProblem(const QString &title, const QString &folder)
{
    if (title == QLatin1String(".") || title == QLatin1String(".."))
        return TQLocalized::string(QStringLiteral("“%1” cannot be a file name.")).arg(title);
    for (QChar c : title) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return TQLocalized::string(QStringLiteral("A file name cannot contain “%1”.")).arg(c);
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return TQLocalized::string(QStringLiteral("A file name cannot contain control characters."));
    }
    // The length is taken after encoding and with the extension. With a limit of 255, “.vpj”
    // leaves 251 bytes for the title, which in UTF-8 is 125 letters of two bytes each.
    const QByteArray encoded = QFile::encodeName(title + QLatin1Char('.') + kExtension);
    if (encoded.size() > nameMax(folder))
        return TQLocalized::string(QStringLiteral("The name is longer than the file system allows."));
    return {};
}

bool isSavedDocument(const VLDocument *document)
{
    if (!document || document->fileURL().isEmpty())
        return false;
    return !QFileInfo(document->fileURL()).suffix().isEmpty();
}

Result renamePackage(VLDocument *document, const QString &title)
{
    Result result;
    if (!isSavedDocument(document) || title.isEmpty())
        return result;
    const QFileInfo current(document->fileURL());
    // completeBaseName cuts at the last dot only: “Plan 1.2.vpj” gives “Plan 1.2”. Without this
    // return the package would be found below as its own obstacle.
    if (title == current.completeBaseName())
        return result;
    const QString folder = current.absolutePath();
    result.error = titleProblem(title, folder);
    if (!result.error.isEmpty()) {
        result.outcome = Outcome::Refused;
        return result;
    }
    const QString target = QDir(folder).filePath(title + QLatin1Char('.') + kExtension);
    // exists() follows links and answers false for a link whose target is gone, so links are asked
    // for separately.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        result.outcome = Outcome::TargetExists;
        return result;
    }
    // The new name is not one another running instance has open.
    std::shared_ptr<PackageOpenLock> lock;
    // A document without a lock is renamed without one. A lock taken here is let go by the early
    // returns below, while the document still holds its old one.
    if (document->openLock()) {
        lock = PackageOpenLock::acquire(target, &result.error);
        if (!lock) {
            result.outcome = Outcome::Refused;
            return result;
        }
    }
    // One rename keeps the package whole: it moves in one step or not at all.
    if (const int failure = moveWithoutReplacing(current.absoluteFilePath(), target)) {
        // EEXIST means that something took the name after the check above.
        result.outcome = failure == EEXIST ? Outcome::TargetExists : Outcome::Failed;
        if (failure != EEXIST)
            result.error = TQLocalized::string(QStringLiteral("The document could not be renamed to “%1”: %2"))
                               .arg(title, QString::fromLocal8Bit(std::strerror(failure)));
        return result;
    }
    document->setFileURL(target);
    // Until this line the document has kept the lock on the old name.
    if (lock)
        document->setOpenLock(std::move(lock));
    if (Project *project = document->project())
        project->setTitle(title);
    // The display name keeps the extension, while the project's title goes without it: “Plan.vpj”
    // and “Plan”.
    document->setDisplayName(QFileInfo(target).fileName());
    result.outcome = Outcome::Renamed;
    result.error.clear();
    return result;
}

} // namespace PackageRename
