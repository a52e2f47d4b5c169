#pragma once

#include "platform/SystemCalls.h"

#include <QByteArray>

#include <functional>

#include <sys/stat.h>

// A second file with the content of another, made without writing its bytes: a clone where the file
// system makes one (Btrfs, XFS with reflinks: the two share their blocks until one is written, and
// neither sees what is written to the other), otherwise a link (a second name of the very file, which
// every later write to either name changes).
namespace FileClone {

enum class Made { Nothing, Clone, Link };

// Makes the files of one folder being written. A file system that refuses one clone is not asked for
// another by the same maker.
class Maker
{
public:
    // Makes `to`, which must not exist, from the file at `from` while `still` holds of that file's status
    // before and after (`made` for the look after: a link has changed the file's change time by then);
    // Nothing (and no file at `to`) where it does not, or where neither a clone nor a link could be
    // made. A clone keeps the file's modification time, as a link does.
    using Still = std::function<bool(const struct stat &status, bool made)>;
    Made make(const QByteArray &from, const QByteArray &to, const Still &still);

private:
    bool m_clonesRefused = false;
};

// The system calls behind the maker. A test puts its own in place (ScopedCalls) to stand for a file
// system that makes clones, or one that does not; the default makes the real calls.
class Calls
{
public:
    virtual ~Calls() = default;
    // Makes the file open as `target` (empty) a clone of the one open as `source` (ioctl FICLONE).
    virtual int clone(int source, int target, const QByteArray &from, const QByteArray &to);
    virtual int link(const QByteArray &from, const QByteArray &to);
};

using ScopedCalls = SystemCalls<Calls>::Scoped;

} // namespace FileClone
