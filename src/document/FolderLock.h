#pragma once

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// An advisory lock on a folder, held from taking it until release or destruction. A save holds one
// on its working folder and a running instance on its recovery folder, so that whoever tidies up
// beside them (another window, another running instance) removes only folders nobody holds.
class FolderLock
{
public:
    FolderLock() = default;
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;
    ~FolderLock() { release(); }

    // Waits for the lock, or with wait false answers false at once when someone holds it. A shared
    // lock lets other shared holders in and keeps every exclusive one out.
    bool lock(const QString &path, bool wait, bool shared = false)
    {
        release();
        m_descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_descriptor < 0)
            return false;
        if (::flock(m_descriptor, (shared ? LOCK_SH : LOCK_EX) | (wait ? 0 : LOCK_NB)) != 0) {
            release();
            return false;
        }
        return true;
    }

    // Whether the locked folder is still the one at path: a tidy-up may have taken it away between
    // its making and the lock.
    bool isAt(const QString &path) const
    {
        struct stat locked {}, there {};
        if (m_descriptor < 0 || ::fstat(m_descriptor, &locked) != 0
            || ::lstat(QFile::encodeName(path).constData(), &there) != 0)
            return false;
        return locked.st_dev == there.st_dev && locked.st_ino == there.st_ino;
    }

    void release()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor); // closing drops the lock
        m_descriptor = -1;
    }

private:
    int m_descriptor = -1;
};
