#include "document/PackageOpenLock.h"

#include "document/VLDocumentController.h"
#include "platform/CallWithin.h"
#include "platform/DiskWrite.h"
#include "platform/FileKind.h"
#include "platform/Localized.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <climits>
#include <csignal>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A lock names a process, a program, a machine and a boot: well under this. Anything longer is not
// one of ours and is never read whole.
constexpr qsizetype kMostLockBytes = 512;

// The locks this process holds, by package path; documents share one while any of them lives.
QHash<QString, std::weak_ptr<PackageOpenLock>> &heldLocks()
{
    static QHash<QString, std::weak_ptr<PackageOpenLock>> locks;
    return locks;
}

QByteArray readLink(const QByteArray &path)
{
    char buffer[4096];
    const ssize_t length = ::readlink(path.constData(), buffer, sizeof buffer - 1);
    return length > 0 ? QByteArray(buffer, qsizetype(length)) : QByteArray();
}

// The file name of the program a process runs; empty when it cannot be told (gone, or another user's).
QByteArray programOf(qint64 process)
{
    QByteArray program = readLink("/proc/" + QByteArray::number(process) + "/exe");
    if (program.endsWith(" (deleted)")) // replaced on disk by an update while running
        program.chop(int(sizeof " (deleted)") - 1);
    return program.mid(program.lastIndexOf('/') + 1);
}

QByteArray bootIdentity()
{
    QFile file(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    return file.open(QIODevice::ReadOnly) ? file.read(64).trimmed() : QByteArray();
}

QByteArray hostName()
{
    return QSysInfo::machineHostName().toUtf8();
}

struct LockContents
{
    qint64 process = 0;
    QByteArray program;
    QByteArray host;
    QByteArray boot;
};

// False for anything that is not a lock's content: a power cut leaves an empty file or garbage.
bool parse(const QByteArray &bytes, LockContents *contents)
{
    if (bytes.size() > kMostLockBytes || !bytes.endsWith('\n'))
        return false;
    const QList<QByteArray> lines = bytes.chopped(1).split('\n');
    if (lines.size() < 3)
        return false;
    bool number = false;
    contents->process = lines[0].toLongLong(&number);
    if (!number || contents->process <= 0 || contents->process > INT_MAX)
        return false;
    contents->program = lines[1];
    contents->host = lines[2];
    contents->boot = lines.size() > 3 ? lines[3] : QByteArray();
    return true;
}

// Up to `limit` + 1 bytes from an open descriptor.
QByteArray readAtMost(int descriptor, qsizetype limit)
{
    QByteArray bytes(limit + 1, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t count = ::pread(descriptor, bytes.data() + got, size_t(bytes.size() - got), off_t(got));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        got += count;
    }
    bytes.truncate(got);
    return bytes;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the lock file at `path` is still the one open as `descriptor`.
bool stillAt(int descriptor, const QByteArray &path)
{
    struct stat open {}, there {};
    return ::fstat(descriptor, &open) == 0 && ::lstat(path.constData(), &there) == 0 && sameFile(open, there);
}

QString elsewhere(const QString &packagePath, const LockContents &holder)
{
    const QString name = QFileInfo(packagePath).fileName();
    if (holder.process <= 0)
        return TQLocalized::string(QStringLiteral("“%1” is open in another Velmora. Work on it in that window, or close "
                                                  "it there first."))
            .arg(name);
    if (!holder.host.isEmpty() && holder.host != hostName())
        return TQLocalized::string(QStringLiteral("“%1” is open in another Velmora on the computer “%2” (process %3). "
                                                  "Work on it there, or close it there first."))
            .arg(name, QString::fromUtf8(holder.host))
            .arg(holder.process);
    return TQLocalized::string(QStringLiteral("“%1” is open in another Velmora (process %2). Work on it in that window, "
                                              "or close it there first."))
        .arg(name)
        .arg(holder.process);
}

QString userName(uid_t user)
{
    struct passwd entry {};
    struct passwd *found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(user, &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(user);
}

QString staleOfAnotherUser(const QString &packagePath, const QString &lockPath, const LockContents &holder, uid_t owner)
{
    const QString left = holder.process > 0
        ? TQLocalized::string(QStringLiteral("a Velmora that has ended (process %1)")).arg(holder.process)
        : TQLocalized::string(QStringLiteral("a Velmora that has ended"));
    return TQLocalized::string(QStringLiteral("“%1” was not opened: its lock file “%2” is stale, left by %3 of the user "
                                              "“%4”, and this user may not remove it from the folder. Ask that user "
                                              "or an administrator to remove it, then open the document again."))
        .arg(QFileInfo(packagePath).fileName(), QFileInfo(lockPath).fileName(), left, userName(owner));
}

QString notALockFile(const QString &packagePath, const QString &lockPath, FileKind::Kind kind)
{
    return TQLocalized::string(QStringLiteral("“%1” was not opened: “%2” beside it, where its lock file goes, is %3. "
                                              "Remove it or rename it, then open the document again."))
        .arg(QFileInfo(packagePath).fileName(), QFileInfo(lockPath).fileName(), FileKind::described(kind));
}

enum class Verdict { Stale, Held, Gone };

// Judges the regular file open as `descriptor` at `path`, which this process holds the flock of or
// whose flock cannot be had on this file system.
Verdict judgeContents(int descriptor, const struct stat &status, LockContents *holder)
{
    if (status.st_size > kMostLockBytes)
        return Verdict::Stale;
    if (!parse(readAtMost(descriptor, kMostLockBytes), holder))
        return Verdict::Stale;
    // A process of another machine cannot be looked at from here.
    if (!holder->host.isEmpty() && holder->host != hostName())
        return Verdict::Held;
    // No process outlives a restart: the lock of one before it was left by a power cut or a crash.
    if (!holder->boot.isEmpty() && holder->boot != bootIdentity())
        return Verdict::Stale;
    // This process holds its locks in heldLocks: one naming it was left by an earlier process that
    // had the same id.
    if (holder->process == qint64(::getpid()))
        return Verdict::Stale;
    // Every lock this program writes names its program: one without was written by something else.
    if (holder->program.trimmed().isEmpty())
        return Verdict::Stale;
    if (::kill(pid_t(holder->process), 0) != 0 && errno == ESRCH)
        return Verdict::Stale;
    // The id taken again by another program since.
    const QByteArray running = programOf(holder->process);
    if (!running.isEmpty() && running != holder->program)
        return Verdict::Stale;
    return Verdict::Held;
}

} // namespace

PackageOpenLock::PackageOpenLock(const QString &packagePath)
    : m_packagePath(packagePath), m_lockPath(lockFilePath(packagePath))
{
}

PackageOpenLock::~PackageOpenLock()
{
    heldLocks().remove(m_packagePath);
    if (m_descriptor < 0)
        return;
    // Removed while still held, so that nobody finds it free and takes it for this process's.
    const QByteArray path = QFile::encodeName(m_lockPath);
    if (stillAt(m_descriptor, path))
        SystemCalls<PackageOpenLock::Calls>::current().unlink(path);
    ::close(m_descriptor);
}

void PackageOpenLock::removeFileWithin(int milliseconds)
{
    if (m_descriptor < 0)
        return;
    // Still held while it goes: the descriptor stays open, and its flock ends with the process.
    const QByteArray path = QFile::encodeName(m_lockPath);
    const int descriptor = std::exchange(m_descriptor, -1);
    callWithin(milliseconds, [path, descriptor] {
        if (stillAt(descriptor, path))
            SystemCalls<PackageOpenLock::Calls>::current().unlink(path);
    });
}

int PackageOpenLock::Calls::unlink(const QByteArray &path)
{
    return ::unlink(path.constData());
}

QString PackageOpenLock::lockFilePath(const QString &packagePath)
{
    const QFileInfo package(VLDocumentController::canonicalPackagePath(packagePath));
    return package.absolutePath() + QLatin1String("/.") + package.fileName() + QLatin1String(".lock");
}

QByteArray PackageOpenLock::contentsFor(qint64 process)
{
    return QByteArray::number(process) + '\n' + programOf(::getpid()) + '\n' + hostName() + '\n' + bootIdentity() + '\n';
}

std::shared_ptr<PackageOpenLock> PackageOpenLock::acquire(const QString &packagePath, QString *refusal)
{
    const QString path = VLDocumentController::canonicalPackagePath(packagePath);
    if (path.isEmpty())
        return nullptr;
    if (std::shared_ptr<PackageOpenLock> held = heldLocks().value(path).lock())
        return held;
    std::shared_ptr<PackageOpenLock> lock(new PackageOpenLock(path));
    const QByteArray lockPath = QFile::encodeName(lock->m_lockPath);
    const auto refuse = [&](const QString &text) -> std::shared_ptr<PackageOpenLock> {
        if (refusal)
            *refusal = text;
        return nullptr;
    };
    LockContents holder;
    constexpr int kAttempts = 16;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0)
            QThread::msleep(attempt < 4 ? 1 : 10);
        const int made = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (made >= 0) {
            // Another process judging it between its making and the flock finds it empty and takes it
            // over: then the flock fails, or the name no longer leads to this file.
            const QByteArray contents = contentsFor(::getpid());
            if (::flock(made, LOCK_EX | LOCK_NB) != 0 && errno != ENOLCK && errno != EOPNOTSUPP) {
                ::close(made);
                continue;
            }
            const bool written = DiskWrite::writeAll(made, contents) == 0;
            if (!stillAt(made, lockPath)) {
                ::close(made);
                continue;
            }
            if (!written) {
                // A full disk: no lock can be written there, as in a read-only folder, and the package
                // opens without one. The part written goes: it would name nobody.
                ::unlink(lockPath.constData());
                ::close(made);
                heldLocks().insert(path, lock);
                return lock;
            }
            lock->m_descriptor = made;
            heldLocks().insert(path, lock);
            return lock;
        }
        // No lock file can be made there (a read-only folder): the package opens without one.
        if (errno != EEXIST) {
            heldLocks().insert(path, lock);
            return lock;
        }

        struct stat there {};
        if (::lstat(lockPath.constData(), &there) != 0)
            continue; // gone meanwhile
        if (S_ISLNK(there.st_mode)) {
            // Never followed: a link is nobody's lock.
            struct stat again {};
            if (::lstat(lockPath.constData(), &again) == 0 && sameFile(there, again))
                ::unlink(lockPath.constData());
            continue;
        }
        if (!S_ISREG(there.st_mode))
            return refuse(notALockFile(path, lock->m_lockPath, FileKind::ofMode(there.st_mode)));

        // Not blocking on open: it may have become a pipe since the look.
        const int descriptor = ::open(lockPath.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0) {
            if (errno == ENOENT || errno == ELOOP)
                continue;
            return refuse(elsewhere(path, {})); // unreadable: another user's, held or not
        }
        struct stat opened {};
        if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode) || !sameFile(opened, there)) {
            ::close(descriptor);
            continue;
        }
        // A running holder keeps its flock whatever the file says. Held only for a moment, it is
        // another process judging it, as this one is.
        bool flocked = false;
        bool canFlock = true;
        for (int wait = 0; wait < 3 && !flocked && canFlock; ++wait) {
            if (wait > 0)
                QThread::msleep(10);
            flocked = ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
            canFlock = flocked || errno == EWOULDBLOCK;
        }
        holder = {};
        Verdict verdict = Verdict::Held;
        if (flocked || !canFlock)
            verdict = judgeContents(descriptor, opened, &holder);
        else
            parse(readAtMost(descriptor, kMostLockBytes), &holder); // only to name the holder
        if (!stillAt(descriptor, lockPath))
            verdict = Verdict::Gone; // taken over or let go meanwhile: look again
        // Still under this flock, so nobody took it meanwhile. One of another user's in a folder that
        // lets only owners remove their files (a shared sticky one) stays whatever this one does.
        if (verdict == Verdict::Stale && ::unlink(lockPath.constData()) != 0 && (errno == EPERM || errno == EACCES)) {
            ::close(descriptor);
            return refuse(staleOfAnotherUser(path, lock->m_lockPath, holder, opened.st_uid));
        }
        ::close(descriptor);
        if (verdict == Verdict::Held)
            return refuse(elsewhere(path, holder));
    }
    return refuse(elsewhere(path, holder));
}
