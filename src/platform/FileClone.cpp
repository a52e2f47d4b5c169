#include "platform/FileClone.h"

#include <cerrno>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace FileClone {

namespace {

Calls &calls()
{
    return SystemCalls<Calls>::current();
}

// A clone of the file open as `source` at `to`, kept only where the source was still as expected once
// it was made; false, with nothing at `to`, otherwise. `refused` tells a file system that made none.
bool cloneInto(int source, const QByteArray &from, const QByteArray &to, const Maker::Still &still, bool *refused)
{
    const int target = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    *refused = target < 0;
    if (target < 0)
        return false;
    const bool cloned = calls().clone(source, target, from, to) == 0;
    *refused = !cloned;
    struct stat after {};
    bool kept = cloned && ::fstat(source, &after) == 0 && still(after, true);
    if (kept) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, after.st_mtim};
        kept = ::futimens(target, times) == 0;
    }
    kept = ::close(target) == 0 && kept;
    if (!kept)
        ::unlink(to.constData());
    return kept;
}

} // namespace

int Calls::clone(int source, int target, const QByteArray &, const QByteArray &)
{
    return ::ioctl(target, FICLONE, source);
}

int Calls::link(const QByteArray &from, const QByteArray &to)
{
    return ::link(from.constData(), to.constData());
}

Made Maker::make(const QByteArray &from, const QByteArray &to, const Still &still)
{
    if (!m_clonesRefused) {
        const int source = ::open(from.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (source < 0)
            return Made::Nothing;
        struct stat before {};
        bool refused = false;
        const bool cloned = ::fstat(source, &before) == 0 && still(before, false) && cloneInto(source, from, to, still, &refused);
        ::close(source);
        if (cloned)
            return Made::Clone;
        if (!refused)
            return Made::Nothing; // changed before or while it was cloned: a link would take it as it is now
        m_clonesRefused = true;
    }
    struct stat status {};
    if (::lstat(from.constData(), &status) != 0 || !still(status, false) || calls().link(from, to) != 0)
        return Made::Nothing;
    // Written between the look and the link: the link is to the file as it is now.
    if (::lstat(to.constData(), &status) != 0 || !still(status, true)) {
        ::unlink(to.constData());
        return Made::Nothing;
    }
    return Made::Link;
}

} // namespace FileClone
