#include "platform/DiskWrite.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include <unistd.h>

namespace DiskWrite {

namespace {

// Gathered writes go out in pieces of this size.
constexpr qsizetype kPieceBytes = 256 * 1024;

struct Fault
{
    std::mutex lock;
    std::atomic<bool> set{false};
    QByteArray folder; // with its trailing slash
    qint64 room = 0;
    int code = ENOSPC;
};

Fault &fault()
{
    static Fault state;
    return state;
}

// How many of `size` bytes the test's stand-in lets through to this descriptor, and the failure after.
qint64 allowedByFault(int descriptor, qint64 size, int *code)
{
    Fault &state = fault();
    // With no fault set, a write costs one atomic load here: no readlink and no lock.
    if (!state.set.load(std::memory_order_acquire))
        return size;
    char target[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(descriptor);
    const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
    if (length <= 0)
        return size;
    const std::lock_guard<std::mutex> held(state.lock);
    if (!QByteArray(target, length).startsWith(state.folder))
        return size;
    // With room 10 and size 25, 10 bytes pass, room drops to 0 and the code is set; the next write
    // passes none.
    const qint64 allowed = std::min(size, state.room);
    state.room -= allowed;
    if (allowed < size)
        *code = state.code;
    return allowed;
}

} // namespace

int writeAll(int descriptor, const char *data, qint64 size)
{
    int faultCode = 0;
    const qint64 allowed = allowedByFault(descriptor, size, &faultCode);
    qint64 written = 0;
    while (written < allowed) {
        const ssize_t count = ::write(descriptor, data + written, size_t(allowed - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return errno;
        // A write that takes nothing makes no progress: the device is full.
        if (count == 0)
            return ENOSPC;
        // A short write is no failure: the loop goes on from the first byte not taken.
        written += count;
    }
    return faultCode;
}

QString reason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

Device::Device(int descriptor) : m_descriptor(descriptor)
{
    QIODevice::open(QIODevice::WriteOnly);
}

Device::~Device()
{
    // A failure in this last flush can no longer be read from the device, so call finish() first.
    Device::close();
}

bool Device::seek(qint64 position)
{
    // Gathered bytes belong at the old position, so they go out before the descriptor moves.
    if (!writePending())
        return false;
    if (::lseek(m_descriptor, position, SEEK_SET) < 0) {
        m_failure = errno;
        return false;
    }
    return QIODevice::seek(position);
}

void Device::close()
{
    if (!isOpen())
        return;
    writePending();
    QIODevice::close();
}

bool Device::finish()
{
    return writePending();
}

qint64 Device::readData(char *, qint64)
{
    return -1;
}

qint64 Device::writeData(const char *data, qint64 size)
{
    if (m_failure)
        return -1;
    m_pending.append(data, size);
    if (m_pending.size() >= kPieceBytes && !writePending())
        return -1;
    // Success may mean only gathered: the bytes can still fail in a later flush.
    return size;
}

bool Device::writePending()
{
    if (m_failure)
        return false;
    if (m_pending.isEmpty())
        return true;
    m_failure = writeAll(m_descriptor, m_pending);
    m_pending.clear();
    if (m_failure)
        setErrorString(DiskWrite::reason(m_failure));
    return m_failure == 0;
}

void setFaultForTesting(const QString &folder, qint64 room, int code)
{
    Fault &state = fault();
    const std::lock_guard<std::mutex> held(state.lock);
    // Descriptors name their files by the real path, links resolved.
    const QFileInfo info(folder);
    const QString real = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    // The slash keeps a folder /tmp/a from matching /tmp/ab/file.
    state.folder = folder.isEmpty() ? QByteArray() : QFile::encodeName(real) + '/';
    state.room = room;
    state.code = code;
    state.set.store(!folder.isEmpty(), std::memory_order_release);
}

} // namespace DiskWrite
