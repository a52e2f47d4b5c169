#include "platform/DiskSync.h"

#include <QFile>
#include <QString>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace DiskSync {

namespace {

Calls &systemCalls()
{
    static Calls calls;
    return calls;
}

std::atomic<Calls *> installed{nullptr};

Calls &calls()
{
    Calls *replaced = installed.load();
    return replaced ? *replaced : systemCalls();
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

// The regular files and the folders below root (links neither followed nor listed); false with errno
// set when the tree could not be walked.
bool walk(const QByteArray &root, std::vector<std::filesystem::path> *files, std::vector<std::filesystem::path> *folders)
{
    namespace fs = std::filesystem;
    std::error_code code;
    fs::recursive_directory_iterator it(root.toStdString(), fs::directory_options::none, code);
    for (const fs::recursive_directory_iterator end; !code && it != end; it.increment(code)) {
        const fs::file_status status = it->symlink_status(code);
        if (code)
            break;
        if (files && status.type() == fs::file_type::regular)
            files->push_back(it->path());
        else if (folders && status.type() == fs::file_type::directory)
            folders->push_back(it->path());
    }
    if (code) {
        errno = code.value();
        return false;
    }
    return true;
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

ScopedCalls::ScopedCalls(Calls *replacement) : m_previous(installed.exchange(replacement)) {}

ScopedCalls::~ScopedCalls()
{
    installed.store(m_previous);
}

bool sync(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    return onDescriptor(name, [&](int descriptor) { return calls().syncAll(descriptor, name); });
}

bool syncFiles(const QString &folder)
{
    const QByteArray name = QFile::encodeName(folder);
    // One flush for the lot: a flush per file costs a journal commit each, minutes for a large package.
    if (onDescriptor(name, [&](int descriptor) { return calls().syncFileSystem(descriptor, name); }))
        return true;
    std::vector<std::filesystem::path> files;
    if (!walk(name, &files, nullptr))
        return false;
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
