#include "platform/OwnFolderFile.h"

#include "platform/DiskWrite.h"
#include "platform/FileKind.h"
#include "platform/Localized.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OwnFolderFile {

namespace {

// The hidden copy a write makes is named ".NAME.writing-" and a tag of this many hexadecimal digits.
constexpr char kWritingMarker[] = ".writing-";
constexpr int kWritingTagLength = 16;

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

QString systemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

QString notAFile(const QString &path, mode_t mode)
{
    return TQLocalized::string(QStringLiteral("“%1” was not written: it is %2, not a file. Remove it or rename it."))
        .arg(path, FileKind::described(FileKind::ofMode(mode)));
}

QString notAFolder(const QString &path, mode_t mode)
{
    return TQLocalized::string(QStringLiteral("“%1” was not written: it is %2, not a folder. Remove it or rename it."))
        .arg(path, FileKind::described(FileKind::ofMode(mode)));
}

QString notWritten(const QString &path, int code)
{
    return TQLocalized::string(QStringLiteral("“%1” could not be written: %2")).arg(path, systemReason(code));
}

enum class Standing { Nothing, File, Link, Other };

// What stands under the name, the link itself rather than what it leads to.
Standing standingAt(const QByteArray &name, struct stat *status, int *code)
{
    if (::lstat(name.constData(), status) != 0) {
        *code = errno;
        // Not there, or a file where one of its folders goes: the write says why it cannot be made.
        return errno == ENOENT || errno == ENOTDIR ? Standing::Nothing : Standing::Other;
    }
    *code = 0;
    if (S_ISLNK(status->st_mode))
        return Standing::Link;
    return S_ISREG(status->st_mode) ? Standing::File : Standing::Other;
}

bool writeAll(int descriptor, const QByteArray &bytes, int *code)
{
    *code = DiskWrite::writeAll(descriptor, bytes);
    return *code == 0;
}

} // namespace

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    int code = 0;
    const Standing before = standingAt(name, &status, &code);
    if (before == Standing::Other)
        return fail(error, code ? notWritten(path, code) : notAFile(path, status.st_mode));
    const bool keepPermissions = before == Standing::File;
    const mode_t permissions = status.st_mode & 07777;

    const QFileInfo info(path);
    const QString stem = info.absolutePath() + QLatin1String("/.") + info.fileName() + QLatin1String(kWritingMarker);
    QByteArray hidden;
    int descriptor = -1;
    for (int attempt = 0; attempt < 16 && descriptor < 0; ++attempt) {
        hidden = QFile::encodeName(stem + QString::number(QRandomGenerator::global()->generate64(), 16)
                                              .rightJustified(kWritingTagLength, QLatin1Char('0')));
        // O_EXCL makes a new file or nothing: never a link's target, never a file already there.
        descriptor = ::open(hidden.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            if (errno != EEXIST)
                return fail(error, notWritten(path, errno));
            continue;
        }
        // Locked until it has its name, so that a tidy of leftovers in another process never takes it.
        // Where the file system has no locks it is written all the same (and no tidy takes it either).
        int locked = -1;
        do
            locked = ::flock(descriptor, LOCK_EX);
        while (locked != 0 && errno == EINTR);
        // A tidy that came between the open and the lock took the file away: write a fresh one.
        struct stat own {};
        if (locked == 0 && ::fstat(descriptor, &own) == 0 && own.st_nlink == 0) {
            ::close(descriptor);
            descriptor = -1;
        }
    }
    if (descriptor < 0)
        return fail(error, notWritten(path, EEXIST));
    // Keeps the lock past the close below (which reports a failed write) until the rename.
    const int lockKeeper = ::dup(descriptor);
    const auto release = [&] {
        if (lockKeeper >= 0)
            ::close(lockKeeper);
    };
    const auto giveUp = [&](int reason) {
        ::close(descriptor);
        ::unlink(hidden.constData());
        release();
        return fail(error, notWritten(path, reason));
    };
    if (keepPermissions && ::fchmod(descriptor, permissions) != 0)
        return giveUp(errno);
    if (!writeAll(descriptor, bytes, &code))
        return giveUp(code);
    if (::fsync(descriptor) != 0)
        return giveUp(errno);
    if (::close(descriptor) != 0 && errno != EINTR) {
        code = errno;
        ::unlink(hidden.constData());
        release();
        return fail(error, notWritten(path, code));
    }
    // Looked at again just before: a pipe or a device put there meanwhile is not replaced either.
    if (standingAt(name, &status, &code) == Standing::Other && code == 0) {
        ::unlink(hidden.constData());
        release();
        return fail(error, notAFile(path, status.st_mode));
    }
    // rename(2) replaces a link itself, never what it leads to.
    if (::rename(hidden.constData(), name.constData()) != 0) {
        code = errno;
        ::unlink(hidden.constData());
        release();
        return fail(error, notWritten(path, code));
    }
    release();
    return true;
}

void removeLeftovers(const QString &path)
{
    const QFileInfo info(path);
    // Only the form `write` names its copy with: a name of the person's own (".bak", ".old") never has it.
    const QRegularExpression ours(QStringLiteral("^\\.%1%2[0-9a-f]{%3}$")
                                      .arg(QRegularExpression::escape(info.fileName()),
                                           QRegularExpression::escape(QLatin1String(kWritingMarker)))
                                      .arg(kWritingTagLength));
    const QStringList names =
        QDir(info.absolutePath()).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : names) {
        if (!ours.match(entry).hasMatch())
            continue;
        const QByteArray name = QFile::encodeName(info.absolutePath() + QLatin1Char('/') + entry);
        // Nothing but a plain file is opened: not a device, whose open may do something.
        struct stat named {};
        if (::lstat(name.constData(), &named) != 0 || !S_ISREG(named.st_mode))
            continue;
        const int descriptor = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            continue;
        // Only a plain file of this user's that no writer holds; and only while the name is still that file's.
        struct stat opened {};
        if (::fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid()
            && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && ::lstat(name.constData(), &named) == 0
            && named.st_ino == opened.st_ino && named.st_dev == opened.st_dev)
            ::unlink(name.constData());
        ::close(descriptor);
    }
}

bool clearForWriting(const QString &path, QString *error, Holds holds)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    int code = 0;
    const Standing standing = standingAt(name, &status, &code);
    if (holds == Holds::Folder && standing != Standing::Link)
        return standing == Standing::Nothing || (code == 0 && S_ISDIR(status.st_mode))
            || fail(error, code ? notWritten(path, code) : notAFolder(path, status.st_mode));
    switch (standing) {
    case Standing::Nothing:
    case Standing::File:
        return true;
    case Standing::Link:
        if (::unlink(name.constData()) == 0 || errno == ENOENT)
            return true;
        return fail(error, notWritten(path, errno));
    case Standing::Other:
        break;
    }
    return fail(error, code ? notWritten(path, code) : notAFile(path, status.st_mode));
}

} // namespace OwnFolderFile
