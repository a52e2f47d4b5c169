#include "platform/DiskSync.h"

#include "platform/FileKind.h"

#include <QFile>
#include <QString>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace DiskSync {

namespace {

Calls &calls()
{
    return SystemCalls<Calls>::current();
}

// Runs `call` on a read-only descriptor of the path, keeping its errno past the close.
template<typename Call>
bool onDescriptor(const QByteArray &path, Call call)
{
    const int descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool done = call(descriptor) == 0;
    const int code = errno;
    ::close(descriptor);
    errno = code;
    return done;
}

// The regular files and the folders below root (links neither followed nor listed), no more files than
// `most`; false with errno set when the tree could not be walked.
bool walk(const QByteArray &root, std::vector<std::filesystem::path> *files, std::vector<std::filesystem::path> *folders,
          size_t most = SIZE_MAX)
{
    namespace fs = std::filesystem;
    std::error_code code;
    fs::recursive_directory_iterator it(root.toStdString(), fs::directory_options::none, code);
    for (const fs::recursive_directory_iterator end; !code && it != end && !(files && files->size() >= most);
         it.increment(code)) {
        const fs::file_type type = FileKind::listedType(*it, code);
        if (code)
            break;
        if (files && type == fs::file_type::regular)
            files->push_back(it->path());
        else if (folders && type == fs::file_type::directory)
            folders->push_back(it->path());
    }
    if (code) {
        errno = code.value();
        return false;
    }
    return true;
}

// Whether syncfs on a file system of this type (statfs's f_type) writes its files to the disk: local
// file systems on a disk of their own, by their magic numbers. Not FUSE, NFS, SMB, 9p or overlays,
// whose syncfs reaches no disk or only some layer of it, nor tmpfs, which has none.
bool flushOfFileSystemReachesDisk(long type)
{
    switch (static_cast<unsigned long>(type) & 0xffffffffUL) {
    case 0xef53UL:     // ext2, ext3, ext4
    case 0x58465342UL: // XFS
    case 0x9123683eUL: // Btrfs
    case 0xf2f52010UL: // F2FS
    case 0xca451a4eUL: // bcachefs
    case 0x2fc12fc1UL: // ZFS
        return true;
    default:
        return false;
    }
}

} // namespace

int Calls::syncFileSystem(int descriptor, const QByteArray &)
{
    return ::syncfs(descriptor);
}

int Calls::syncData(int descriptor, const QByteArray &)
{
    return ::fdatasync(descriptor);
}

int Calls::syncAll(int descriptor, const QByteArray &)
{
    return ::fsync(descriptor);
}

long Calls::fileSystemType(int descriptor, const QByteArray &)
{
    struct statfs status {};
    return ::fstatfs(descriptor, &status) == 0 ? long(status.f_type) : 0;
}

bool sync(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    return onDescriptor(name, [&](int descriptor) { return calls().syncAll(descriptor, name); });
}

bool syncFiles(const QString &folder)
{
    const QByteArray name = QFile::encodeName(folder);
    // Listed only as far as tells few from many: many on the right file system need no list.
    std::vector<std::filesystem::path> files;
    if (!walk(name, &files, nullptr, size_t(kEachFileAtMost) + 1))
        return false;
    if (files.size() > size_t(kEachFileAtMost)) {
        // One flush for the lot: a flush per file costs a journal commit each, minutes for a large package.
        const auto flushAll = [&](int descriptor) {
            if (!flushOfFileSystemReachesDisk(calls().fileSystemType(descriptor, name))) {
                errno = EOPNOTSUPP;
                return -1;
            }
            return calls().syncFileSystem(descriptor, name);
        };
        if (onDescriptor(name, flushAll))
            return true;
        files.clear();
        if (!walk(name, &files, nullptr))
            return false;
    }
    for (const std::filesystem::path &file : files) {
        const QByteArray path = QByteArray::fromStdString(file.string());
        if (!onDescriptor(path, [&](int descriptor) { return calls().syncData(descriptor, path); }))
            return false;
    }
    return true;
}

bool syncTree(const QString &folder)
{
    if (!syncFiles(folder))
        return false;
    std::vector<std::filesystem::path> folders;
    if (!walk(QFile::encodeName(folder), nullptr, &folders))
        return false;
    // A folder listed after the one holding it: from the end, the deepest come first.
    for (auto it = folders.crbegin(); it != folders.crend(); ++it) {
        const QByteArray path = QByteArray::fromStdString(it->string());
        if (!onDescriptor(path, [&](int descriptor) { return calls().syncAll(descriptor, path); }))
            return false;
    }
    return sync(folder);
}

} // namespace DiskSync
