#include <gtest/gtest.h>

#include "document/PackageOpenLock.h"
#include "testsupport/FullDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A process of the test's own: forked, it runs `before` (only system calls: the test has threads) and
// then waits until killed; or another program, run with the argument "30".
class ChildProcess
{
public:
    explicit ChildProcess(const std::function<void()> &before = {}, const char *program = nullptr)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            if (program) {
                ::fcntl(ready[1], F_SETFD, FD_CLOEXEC); // closed by the exec: the parent goes on then
                ::execl(program, program, "30", static_cast<char *>(nullptr));
                ::_exit(127);
            }
            if (before)
                before();
            const char done = 1;
            (void)!::write(ready[1], &done, 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char done = 0;
        (void)!::read(ready[0], &done, 1);
        ::close(ready[0]);
    }
    ~ChildProcess()
    {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
};

// Whether a process other than this one finds the file's flock taken.
bool heldForOthers(const QByteArray &path)
{
    const pid_t probe = ::fork();
    if (probe == 0) {
        const int descriptor = ::open(path.constData(), O_RDONLY);
        ::_exit(descriptor >= 0 && ::flock(descriptor, LOCK_EX | LOCK_NB) != 0 ? 0 : 1);
    }
    int status = 1;
    ::waitpid(probe, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// What an acquire ended with; `finished` false when it did not end within the time given.
struct Attempt
{
    bool finished = false;
    std::shared_ptr<PackageOpenLock> lock;
    QString refusal;
};

// Acquires on a thread of its own, so that a hanging read fails the test instead of stopping it.
Attempt acquireWithin(const QString &package, std::chrono::milliseconds limit)
{
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable ended;
        Attempt attempt;
    };
    auto shared = std::make_shared<Shared>();
    std::thread([shared, package] {
        QString refusal;
        std::shared_ptr<PackageOpenLock> lock = PackageOpenLock::acquire(package, &refusal);
        std::lock_guard<std::mutex> guard(shared->mutex);
        shared->attempt = {true, std::move(lock), refusal};
        shared->ended.notify_all();
    }).detach();
    std::unique_lock<std::mutex> guard(shared->mutex);
    shared->ended.wait_for(guard, limit, [&] { return shared->attempt.finished; });
    return shared->attempt;
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lock a process of this program on this machine writes, with another process id, host or boot.
QByteArray lockNaming(qint64 process, const QByteArray &host = {}, const QByteArray &boot = {})
{
    QList<QByteArray> lines = PackageOpenLock::contentsFor(process).split('\n');
    if (!host.isEmpty())
        lines[2] = host;
    if (!boot.isEmpty())
        lines[3] = boot;
    return lines.join('\n');
}

// The same lock with another program line.
QByteArray lockNamingProgram(qint64 process, const QByteArray &program)
{
    QList<QByteArray> lines = PackageOpenLock::contentsFor(process).split('\n');
    lines[1] = program;
    return lines.join('\n');
}

pid_t deadProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

} // namespace

// Whatever lies under the lock's name, opening the package ends at once: a lock nobody running holds
// is taken over, one a running Velmora holds refuses the package naming it, and a folder or a special
// file there refuses it saying what it is. Nothing is followed or read beyond a few hundred bytes.
TEST(PackageOpenLock, WhatLiesUnderTheLocksNameIsJudgedWithoutHangingOrFollowing)
{
    enum class Outcome { TakenOver, Refused };
    struct Case
    {
        const char *what;
        std::function<bool(const QString &lockPath)> make;
        Outcome outcome;
        std::function<QString()> refusalNames; // what the refusal must contain
    };
    std::optional<ChildProcess> other; // a running process the lock names, for the cases that need one
    const auto named = [](const char *text) { return [text] { return QString::fromUtf8(text); }; };
    const QList<Case> cases{
        {"a named pipe",
         [](const QString &lock) { return ::mkfifo(QFile::encodeName(lock).constData(), 0600) == 0; },
         Outcome::Refused, named("a named pipe")},
        {"a folder", [](const QString &lock) { return QDir().mkdir(lock); }, Outcome::Refused, named("a folder")},
        {"a socket",
         [](const QString &lock) {
             const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             const QByteArray name = QFile::encodeName(lock);
             if (size_t(name.size()) >= sizeof address.sun_path)
                 return false;
             std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
             const bool bound = ::bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
             ::close(s);
             return bound;
         },
         Outcome::Refused, named("a socket")},
        {"a link to /dev/zero", [](const QString &lock) { return QFile::link(QStringLiteral("/dev/zero"), lock); },
         Outcome::TakenOver, {}},
        {"a link to nowhere", [](const QString &lock) { return QFile::link(QStringLiteral("/nonexistent/x"), lock); },
         Outcome::TakenOver, {}},
        {"a 2 GiB sparse file",
         [](const QString &lock) {
             QFile file(lock);
             return file.open(QIODevice::WriteOnly) && file.resize(qint64(2) << 30);
         },
         Outcome::TakenOver, {}},
        {"empty, as a power cut leaves it", [](const QString &lock) { return writeBytes(lock, {}); }, Outcome::TakenOver, {}},
        {"garbage", [](const QString &lock) { return writeBytes(lock, "\x01\x02 not a lock\nat all"); }, Outcome::TakenOver, {}},
        {"a process that is gone",
         [](const QString &lock) { return writeBytes(lock, lockNaming(deadProcess())); }, Outcome::TakenOver, {}},
        {"this process, from an earlier one with its id",
         [](const QString &lock) { return writeBytes(lock, lockNaming(::getpid())); }, Outcome::TakenOver, {}},
        {"a running process of another program",
         [&](const QString &lock) {
             other.emplace(std::function<void()>(), "/bin/sleep");
             return writeBytes(lock, lockNaming(other->pid()));
         },
         Outcome::TakenOver, {}},
        {"a running Velmora of an earlier boot",
         [&](const QString &lock) {
             other.emplace();
             return writeBytes(lock, lockNaming(other->pid(), {}, "00000000-0000-0000-0000-000000000000"));
         },
         Outcome::TakenOver, {}},
        {"a running process, the program line blank",
         [&](const QString &lock) {
             other.emplace();
             return writeBytes(lock, lockNamingProgram(other->pid(), {}));
         },
         Outcome::TakenOver, {}},
        {"a running process, the program line only spaces",
         [&](const QString &lock) {
             other.emplace();
             return writeBytes(lock, lockNamingProgram(other->pid(), "   "));
         },
         Outcome::TakenOver, {}},
        {"a running Velmora",
         [&](const QString &lock) {
             other.emplace();
             return writeBytes(lock, lockNaming(other->pid()));
         },
         Outcome::Refused, [&] { return QStringLiteral("(process %1)").arg(other->pid()); }},
        {"a Velmora on another computer",
         [](const QString &lock) { return writeBytes(lock, lockNaming(4242, "far-away-host")); }, Outcome::Refused,
         named("on the computer “far-away-host” (process 4242)")},
        {"garbage held by a running process",
         [&](const QString &lock) {
             const QByteArray name = QFile::encodeName(lock);
             other.emplace([name] {
                 const int held = ::open(name.constData(), O_RDWR | O_CREAT, 0644);
                 (void)!::write(held, "?", 1);
                 ::flock(held, LOCK_EX);
             });
             return QFileInfo::exists(lock);
         },
         Outcome::Refused, named("is open in another Velmora")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString package = dir.filePath(QStringLiteral("Plan.vpj"));
        ASSERT_TRUE(QDir().mkdir(package));
        const QString lockPath = PackageOpenLock::lockFilePath(package);
        ASSERT_TRUE(c.make(lockPath));

        const Attempt attempt = acquireWithin(package, std::chrono::seconds(5));
        if (!attempt.finished) {
            ADD_FAILURE() << "the open did not end";
            // Lets a reader blocked on the pipe go.
            ::close(::open(QFile::encodeName(lockPath).constData(), O_WRONLY | O_NONBLOCK));
            other.reset();
            continue;
        }
        if (c.outcome == Outcome::TakenOver) {
            ASSERT_TRUE(attempt.lock) << attempt.refusal.toStdString();
            EXPECT_TRUE(attempt.lock->holdsFile());
            // Now a lock file of this process, which another one finds held.
            struct stat there {};
            ASSERT_EQ(::lstat(QFile::encodeName(lockPath).constData(), &there), 0);
            EXPECT_TRUE(S_ISREG(there.st_mode));
            EXPECT_EQ(readBytes(lockPath), PackageOpenLock::contentsFor(::getpid()));
            EXPECT_TRUE(heldForOthers(QFile::encodeName(lockPath)));
        } else {
            EXPECT_FALSE(attempt.lock);
            EXPECT_TRUE(attempt.refusal.contains(QStringLiteral("“Plan.vpj”"))) << attempt.refusal.toStdString();
            EXPECT_TRUE(attempt.refusal.contains(c.refusalNames())) << attempt.refusal.toStdString();
        }
        other.reset();
    }
    // /dev/zero is untouched by the link's removal.
    EXPECT_TRUE(QFileInfo(QStringLiteral("/dev/zero")).exists());
}

// In a shared folder that lets only owners remove their files, another user's lock that no running
// Velmora holds is told as stale and not removable by this user, not as a package open elsewhere; one
// a running Velmora holds still names its process.
TEST(PackageOpenLock, AStaleLockOfAnotherUserInASharedFolderIsToldAsSuch)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving files to another user and acting as a third needs root";
    constexpr uid_t kOwner = 65534; // "nobody", whose Velmora left the lock
    constexpr uid_t kThisUser = 4242;
    std::optional<ChildProcess> other;
    pid_t gone = 0;
    const struct
    {
        const char *what;
        std::function<bool(const QString &lockPath)> make;
        std::function<QString()> says;
    } cases[] = {
        {"naming a process that is gone",
         [&](const QString &lock) { return writeBytes(lock, lockNaming(gone = deadProcess())); },
         [&] { return QStringLiteral("is stale, left by a Velmora that has ended (process %1) of the user “nobody”").arg(gone); }},
        {"garbage", [](const QString &lock) { return writeBytes(lock, "\x01 not a lock"); },
         [] { return QStringLiteral("is stale, left by a Velmora that has ended of the user “nobody”"); }},
        {"held by a running Velmora",
         [&](const QString &lock) {
             if (!writeBytes(lock, {}))
                 return false;
             const QByteArray name = QFile::encodeName(lock);
             other.emplace([name] {
                 const int held = ::open(name.constData(), O_RDONLY);
                 ::flock(held, LOCK_EX);
             });
             return writeBytes(lock, lockNaming(other->pid()));
         },
         [&] { return QStringLiteral("is open in another Velmora (process %1)").arg(other->pid()); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        // Open to everyone: the third user keeps this process's group.
        ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                           | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                           | QFile::ExeOther));
        const QString shared = dir.filePath(QStringLiteral("shared"));
        ASSERT_TRUE(QDir().mkdir(shared));
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        const QString package = shared + QStringLiteral("/Plan.vpj");
        ASSERT_TRUE(QDir().mkdir(package));
        const QString lockPath = PackageOpenLock::lockFilePath(package);
        ASSERT_TRUE(c.make(lockPath));
        ASSERT_EQ(::chown(QFile::encodeName(lockPath).constData(), kOwner, kOwner), 0);

        QString refusal;
        std::shared_ptr<PackageOpenLock> lock;
        std::thread([&] {
            ::setfsuid(kThisUser);
            lock = PackageOpenLock::acquire(package, &refusal);
        }).join();
        EXPECT_FALSE(lock);
        EXPECT_TRUE(refusal.contains(c.says())) << refusal.toStdString();
        EXPECT_TRUE(QFileInfo::exists(lockPath));
        other.reset();
    }
}

// Let go, the lock file goes; taken again by the same process, the documents share one.
TEST(PackageOpenLock, ALockIsSharedInTheProcessAndRemovedWhenLetGo)
{
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("Plan.vpj"));
    ASSERT_TRUE(QDir().mkdir(package));
    std::shared_ptr<PackageOpenLock> first = PackageOpenLock::acquire(package);
    ASSERT_TRUE(first);
    EXPECT_EQ(PackageOpenLock::acquire(package + QStringLiteral("/")), first);
    first.reset();
    EXPECT_FALSE(QFileInfo::exists(PackageOpenLock::lockFilePath(package)));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"Plan.vpj"});
}

// On a full disk the lock cannot be written: the package opens without one, as in a read-only folder,
// and nothing is left under the lock's name to be taken for another program's.
TEST(PackageOpenLock, AFullDiskOpensThePackageWithoutALockAndLeavesNone)
{
    QTemporaryDir dir;
    testsupport::FullDisk disk(dir.filePath(QStringLiteral("disk")));
    const QString package = dir.filePath(QStringLiteral("disk/Plan.vpj"));
    ASSERT_TRUE(QDir().mkpath(package));
    disk.fill();
    QString refusal;
    {
        const std::shared_ptr<PackageOpenLock> lock = PackageOpenLock::acquire(package, &refusal);
        EXPECT_TRUE(lock) << refusal.toStdString();
        EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
        EXPECT_FALSE(QFileInfo::exists(PackageOpenLock::lockFilePath(package)));
    }
    disk.makeRoom();
    const std::shared_ptr<PackageOpenLock> lock = PackageOpenLock::acquire(package, &refusal);
    ASSERT_TRUE(lock);
    EXPECT_TRUE(QFileInfo(PackageOpenLock::lockFilePath(package)).size() > 0);
}
