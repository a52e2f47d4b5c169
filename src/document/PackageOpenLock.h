#pragma once

#include "platform/SystemCalls.h"

#include <QByteArray>
#include <QString>

#include <memory>

// Tells other running instances that this one has a package open: a lock file beside the package
// (".NAME.lock": the process id, its program, its machine and boot) taken for as long as a document
// of this process has the package open, and held with flock so that a running holder is known
// whatever the file says. The documents of one process share it; the operating system lets the flock
// go with a process that ends without closing them.
//
// A lock nobody holds is stale and taken over: one that names a process that is gone, a process of
// another program, no program, this process or an earlier boot, and anything that is not a regular file of a few
// bytes (empty or garbage after a power cut, a link, a huge file). It is judged by lstat and at most
// a few hundred bytes read, never by following a link or opening a pipe. A folder, a pipe, a socket
// or a device under the lock's name refuses the package with what it is; so does a stale lock of
// another user's that this user may not remove (in a shared folder that lets only owners remove files).
class PackageOpenLock
{
public:
    ~PackageOpenLock();
    PackageOpenLock(const PackageOpenLock &) = delete;
    PackageOpenLock &operator=(const PackageOpenLock &) = delete;

    // The lock of the package for this process: taken now, or the one a document of this process holds
    // already. Null when another running process holds it, or something that is not a file lies under
    // its name; `refusal` then says which, for the alert. A folder where no lock file can be made
    // (read-only) gives a lock that holds nothing.
    static std::shared_ptr<PackageOpenLock> acquire(const QString &packagePath, QString *refusal = nullptr);
    // Where the lock file of a package lies.
    static QString lockFilePath(const QString &packagePath);
    // The lock file's content for a process of this program on this machine and boot.
    static QByteArray contentsFor(qint64 process);

    QString packagePath() const { return m_packagePath; }
    // As the process ends on a signal: the lock file is removed on a thread of its own, waited for at
    // most `milliseconds`. On a share that stopped answering it stays behind, and the next start takes
    // it over as the lock of a process that is gone; the flock ends with the process either way. The
    // lock holds no file after this.
    void removeFileWithin(int milliseconds);

    // The removal of lock files, made through an object a test may put in place of the real call (to
    // hold it, as a share that stopped answering does).
    class Calls
    {
    public:
        virtual ~Calls() = default;
        virtual int unlink(const QByteArray &path);
    };
    using ScopedCalls = SystemCalls<Calls>::Scoped;

    // Whether a lock file beside the package is held (false where none could be made).
    bool holdsFile() const { return m_descriptor >= 0; }

private:
    explicit PackageOpenLock(const QString &packagePath);
    QString m_packagePath;
    QString m_lockPath;
    int m_descriptor = -1;
};
