#include "document/PackageOpenLock.h"

#include "document/VLDocumentController.h"

#include <QFileInfo>
#include <QHash>

namespace {

// The locks this process holds, by package path; documents share one while any of them lives.
QHash<QString, std::weak_ptr<PackageOpenLock>> &heldLocks()
{
    static QHash<QString, std::weak_ptr<PackageOpenLock>> locks;
    return locks;
}

} // namespace

PackageOpenLock::PackageOpenLock(const QString &packagePath)
    : m_packagePath(packagePath), m_file(lockFilePath(packagePath))
{
    // Held for as long as the package is open, however long that is: only a process that is gone
    // leaves a stale one.
    m_file.setStaleLockTime(0);
}

PackageOpenLock::~PackageOpenLock()
{
    heldLocks().remove(m_packagePath);
}

QString PackageOpenLock::lockFilePath(const QString &packagePath)
{
    const QFileInfo package(VLDocumentController::canonicalPackagePath(packagePath));
    return package.absolutePath() + QLatin1String("/.") + package.fileName() + QLatin1String(".lock");
}

std::shared_ptr<PackageOpenLock> PackageOpenLock::acquire(const QString &packagePath, qint64 *holderProcess)
{
    const QString path = VLDocumentController::canonicalPackagePath(packagePath);
    if (path.isEmpty())
        return nullptr;
    if (std::shared_ptr<PackageOpenLock> held = heldLocks().value(path).lock())
        return held;
    std::shared_ptr<PackageOpenLock> lock(new PackageOpenLock(path));
    if (!lock->m_file.tryLock(0) && lock->m_file.error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host;
        QString application;
        lock->m_file.getLockInfo(&pid, &host, &application);
        if (holderProcess)
            *holderProcess = pid;
        return nullptr;
    }
    heldLocks().insert(path, lock);
    return lock;
}
