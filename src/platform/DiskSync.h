#pragma once

#include "platform/SystemCalls.h"

#include <QByteArray>

class QString;

// Makes what was written to a file or a folder durable, so that a power cut after it takes its name
// cannot leave it empty; some file systems (network ones, quotas) tell of a failed write only now.
namespace DiskSync {

// One file or folder (fsync). False, with errno set, when the path could not be opened or the system
// refused.
bool sync(const QString &path);

// Up to this many files are flushed each in turn; more, on a file system whose flush of itself reaches
// its disk, in that one flush.
constexpr int kEachFileAtMost = 64;

// Every file written below a folder (each with fdatasync). Where they are more than kEachFileAtMost,
// and the file system that holds them is one whose flush of itself reaches its disk (ext4, XFS, Btrfs
// and the like), in that one flush (syncfs) instead: a flush per file costs a journal commit each. Not
// elsewhere: over FUSE and network file systems syncfs may send nothing through, and it always writes
// what every other program has pending there too. The folders' own entries (the names) are not
// included: see syncTree.
bool syncFiles(const QString &folder);

// A folder made whole: its files (syncFiles), then every folder in it, deepest first, and itself, so
// that the names are durable too. Called before the folder takes its published name.
bool syncTree(const QString &folder);

// The system calls behind the functions above. A test puts its own in place (ScopedCalls) to count
// them, to make them fail or to stand for another file system; the default makes the real calls.
class Calls
{
public:
    virtual ~Calls() = default;
    virtual int syncFileSystem(int descriptor, const QByteArray &path);
    virtual int syncData(int descriptor, const QByteArray &path);
    virtual int syncAll(int descriptor, const QByteArray &path);
    // The type of the file system that holds the descriptor (statfs's f_type); 0 where it cannot be told.
    virtual long fileSystemType(int descriptor, const QByteArray &path);
};

using ScopedCalls = SystemCalls<Calls>::Scoped;

} // namespace DiskSync
