/*
 * Gives minizip a file whose position and pending writes live in memory, so most of its seeks,
 * header reads and small writes cost no system call. functions() hands out a table of callbacks;
 * openFile creates a File, the other callbacks cast the stream back to it, and closeFile writes
 * out what is left and deletes it. Reads and writes share one position, and pending bytes go to
 * disk before a read. The first errno lands in the caller's int, shared by the files opened
 * through the same table.
 */
#include "document/ZipFileAccess.h"

#include "platform/DiskWrite.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZipFileAccess {

namespace {

// Reads are served from this many blocks, the least recently used loaded again: unpacking reads an
// entry's header in the central directory, then its data far before it, turn by turn.
constexpr int kBlocks = 4;
constexpr qint64 kBlockSize = 256 * 1024;
// Writes are gathered up to this much before they go out.
constexpr qsizetype kPendingAtMost = 1024 * 1024;

// One open archive file: the logical position, the blocks read and one run of bytes waiting to be
// written. It has no destructor, so the descriptor is released and the pending bytes written by
// close() alone.
class File
{
public:
    File(int descriptor, qint64 size, int *failure) : m_descriptor(descriptor), m_size(size), m_failure(failure) {}

    quint64 read(void *into, quint64 size)
    {
        // Whatever was written before it reads back first.
        if (!m_pending.isEmpty() && !flush())
            return 0;
        auto *out = static_cast<char *>(into);
        quint64 done = 0;
        // Bounded by m_size, so a read at or past the end gives 0 bytes without counting as a
        // failure. With the position at 262000 in a cached first block and 600000 bytes wanted,
        // 144 come from the block and the other 599856 are read straight into the caller's buffer.
        while (done < size && m_position < m_size) {
            const qint64 wanted = qint64(size - done);
            Block *block = blockHolding(m_position);
            if (!block && wanted >= kBlockSize) {
                // A large read gains nothing from the blocks.
                const ssize_t count = ::pread64(m_descriptor, out + done, size_t(wanted), m_position);
                // A count of 0 means the file ended before the size taken at opening; it marks the
                // file as failed but leaves no errno to report.
                if (count <= 0)
                    return failed(count < 0 ? errno : 0, done);
                done += quint64(count);
                m_position += count;
                continue;
            }
            if (!block && !(block = load(m_position)))
                return done;
            const qint64 offset = m_position - block->start;
            const qint64 count = std::min<qint64>(wanted, block->bytes.size() - offset);
            if (count <= 0)
                break;
            std::memcpy(out + done, block->bytes.constData() + offset, size_t(count));
            done += quint64(count);
            m_position += count;
        }
        return done;
    }

    quint64 write(const void *from, quint64 size)
    {
        const qint64 end = m_pendingStart + m_pending.size();
        // The new bytes must overlap the pending run or touch its end, since a gap inside it would
        // go out as content. Anything else flushes the run and starts another at the current
        // position.
        if (m_pending.isEmpty() || m_position < m_pendingStart || m_position > end) {
            if (!flush())
                return 0;
            m_pendingStart = m_position;
        }
        const qsizetype at = qsizetype(m_position - m_pendingStart);
        const qsizetype count = qsizetype(size);
        // With 500 bytes pending from offset 1000, 12 bytes written at 1014 replace those at index
        // 14 and the run keeps its length; 20 bytes written at 1490 stretch it to 510.
        if (at + count > m_pending.size())
            m_pending.resize(at + count);
        std::memcpy(m_pending.data() + at, from, size_t(count));
        m_position += count;
        m_size = std::max(m_size, m_position);
        // What was read before no longer holds.
        for (Block &block : m_blocks)
            block.bytes.clear();
        if (m_pending.size() >= kPendingAtMost && !flush())
            return 0;
        return size;
    }

    qint64 position() const { return m_position; }

    // Moves the logical position without touching the descriptor. A place past the end is
    // accepted, one before the start refused with the position left as it was.
    bool seek(qint64 offset, int origin)
    {
        const qint64 base = origin == ZLIB_FILEFUNC_SEEK_CUR ? m_position
            : origin == ZLIB_FILEFUNC_SEEK_END             ? m_size
                                                             : 0;
        if (base + offset < 0)
            return false;
        m_position = base + offset;
        return true;
    }

    // Writes out the pending bytes, then closes the descriptor even if that failed. An earlier
    // failure of a read or write also makes the answer -1, so a caller that checks the close alone
    // still learns of it.
    int close()
    {
        const bool written = flush();
        // Some file systems (network ones, quotas) tell of a full disk only on closing.
        if (::close(m_descriptor) != 0 && errno != EINTR)
            return failed(errno, -1);
        return written && !m_failed ? 0 : -1;
    }

    bool hasFailed() const { return m_failed; }

private:
    struct Block
    {
        qint64 start = 0;
        QByteArray bytes;
        quint64 used = 0; // when it last served, for the choice of the one to load again
    };

    // Marks the file as failed for good and passes the caller's answer through. The shared errno
    // is set once, so a later failure that follows from the first does not hide its cause.
    template<typename T>
    T failed(int code, T answer)
    {
        m_failed = true;
        if (code && !*m_failure)
            *m_failure = code;
        return answer;
    }

    Block *blockHolding(qint64 position)
    {
        for (Block &block : m_blocks) {
            if (!block.bytes.isEmpty() && position >= block.start && position < block.start + block.bytes.size()) {
                block.used = ++m_uses;
                return &block;
            }
        }
        return nullptr;
    }

    Block *load(qint64 position)
    {
        // Blocks not yet used count 0 and are therefore taken first; after that the one that
        // served longest ago is overwritten.
        Block *block = &*std::min_element(m_blocks.begin(), m_blocks.end(),
                                          [](const Block &a, const Block &b) { return a.used < b.used; });
        // Blocks start at multiples of the block size, so two of them do not overlap: position
        // 300000 loads the block from 262144.
        block->start = position - position % kBlockSize;
        block->bytes.resize(kBlockSize);
        const ssize_t count = ::pread64(m_descriptor, block->bytes.data(), size_t(kBlockSize), block->start);
        if (count <= 0) {
            block->bytes.clear();
            return failed(count < 0 ? errno : 0, nullptr);
        }
        block->bytes.resize(count);
        block->used = ++m_uses;
        return position < block->start + count ? block : nullptr;
    }

    bool flush()
    {
        if (m_pending.isEmpty())
            return !m_failed;
        // Reads go through pread64, which leaves the descriptor's own offset alone, so the offset
        // has to be set here before each write.
        if (::lseek64(m_descriptor, m_pendingStart, SEEK_SET) < 0)
            return failed(errno, false);
        if (const int code = DiskWrite::writeAll(m_descriptor, m_pending))
            return failed(code, false);
        m_pending.clear();
        return !m_failed;
    }

    int m_descriptor;
    qint64 m_size;
    int *m_failure;
    bool m_failed = false;
    qint64 m_position = 0;
    std::array<Block, kBlocks> m_blocks;
    quint64 m_uses = 0;
    QByteArray m_pending;
    qint64 m_pendingStart = 0;
};

voidpf ZCALLBACK openFile(voidpf opaque, const void *name, int mode)
{
    auto *failure = static_cast<int *>(opaque);
    const int flags = (mode & ZLIB_FILEFUNC_MODE_CREATE) ? O_RDWR | O_CREAT | O_TRUNC
        : (mode & ZLIB_FILEFUNC_MODE_WRITE)             ? O_RDWR
                                                          : O_RDONLY;
    const int descriptor = ::open(static_cast<const char *>(name), flags | O_CLOEXEC, 0666);
    struct stat status {};
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0) {
        // The errno is kept before the close below, which could replace it.
        if (!*failure)
            *failure = errno;
        if (descriptor >= 0)
            ::close(descriptor);
        return nullptr;
    }
    return new File(descriptor, qint64(status.st_size), failure);
}

uLong ZCALLBACK readFile(voidpf, voidpf stream, void *buffer, uLong size)
{
    return uLong(static_cast<File *>(stream)->read(buffer, size));
}

uLong ZCALLBACK writeFile(voidpf, voidpf stream, const void *buffer, uLong size)
{
    return uLong(static_cast<File *>(stream)->write(buffer, size));
}

ZPOS64_T ZCALLBACK tellFile(voidpf, voidpf stream)
{
    return ZPOS64_T(static_cast<File *>(stream)->position());
}

long ZCALLBACK seekFile(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    return static_cast<File *>(stream)->seek(qint64(offset), origin) ? 0 : -1;
}

int ZCALLBACK closeFile(voidpf, voidpf stream)
{
    auto *file = static_cast<File *>(stream);
    const int closed = file->close();
    delete file;
    return closed;
}

int ZCALLBACK fileError(voidpf, voidpf stream)
{
    return static_cast<File *>(stream)->hasFailed() ? -1 : 0;
}

} // namespace

zlib_filefunc64_def functions(int *failure)
{
    zlib_filefunc64_def files{};
    files.zopen64_file = openFile;
    files.zread_file = readFile;
    files.zwrite_file = writeFile;
    files.ztell64_file = tellFile;
    files.zseek64_file = seekFile;
    files.zclose_file = closeFile;
    files.zerror_file = fileError;
    files.opaque = failure;
    return files;
}

} // namespace ZipFileAccess
