#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// Tells other running instances that this one has a package open: a lock file beside the package
// (".NAME.lock", naming the process) taken for as long as a document of this process has the package
// open. The documents of one process share it; the operating system lets it go with a process that
// ends without closing them.
class PackageOpenLock
{
public:
    ~PackageOpenLock();
    PackageOpenLock(const PackageOpenLock &) = delete;
    PackageOpenLock &operator=(const PackageOpenLock &) = delete;

    // The lock of the package for this process: taken now, or the one a document of this process holds
    // already. Null when another running process holds it; `holderProcess` then names its process id.
    // A folder where no lock file can be made (read-only) gives a lock that holds nothing.
    static std::shared_ptr<PackageOpenLock> acquire(const QString &packagePath, qint64 *holderProcess = nullptr);
    // Where the lock file of a package lies.
    static QString lockFilePath(const QString &packagePath);

    QString packagePath() const { return m_packagePath; }

private:
    explicit PackageOpenLock(const QString &packagePath);
    QString m_packagePath;
    QLockFile m_file;
};
