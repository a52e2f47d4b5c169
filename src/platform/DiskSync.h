#pragma once

#include <QByteArray>

class QString;

// Makes what was written to a file or a folder durable, so that a power cut after it takes its name
// cannot leave it empty; some file systems (network ones, quotas) tell of a failed write only now.
namespace DiskSync {

// One file or folder (fsync). False, with errno set, when the path could not be opened or the system
// refused.
bool sync(const QString &path);

// Every file written below a folder, in one flush of the file system that holds it (syncfs) rather
// than one per file; where the file system refuses that, each regular file below it in turn
// (fdatasync). The folders' own entries (the names) are not included: see syncTree.
bool syncFiles(const QString &folder);

// A folder made whole: its files (syncFiles), then every folder in it, deepest first, and itself, so
// that the names are durable too. Called before the folder takes its published name.
bool syncTree(const QString &folder);

// The system calls behind the functions above. A test puts its own in place (ScopedCalls) to count
// them or to make them fail; the default makes the real calls.
class Calls
{
public:
    virtual ~Calls() = default;
    virtual int syncFileSystem(int descriptor, const QByteArray &path);
    virtual int syncData(int descriptor, const QByteArray &path);
    virtual int syncAll(int descriptor, const QByteArray &path);
};

class ScopedCalls
{
public:
    explicit ScopedCalls(Calls *calls);
    ~ScopedCalls();
    ScopedCalls(const ScopedCalls &) = delete;
    ScopedCalls &operator=(const ScopedCalls &) = delete;

private:
    Calls *m_previous;
};

} // namespace DiskSync
