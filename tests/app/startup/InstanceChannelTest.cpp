#include "../ShellFixture.h"
#include "ProgramProcess.h"

#include "app/startup/InstanceChannel.h"
#include "document/PackageOpenLock.h"
#include "model/Project.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace shelltest;

namespace {

bool waitFor(const std::function<bool()> &condition, int milliseconds = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

// The user that plays the stranger: "nobody".
constexpr uid_t kStranger = 65534;

sockaddr_un addressOf(const QString &name)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(name);
    memcpy(address.sun_path, encoded.constData(), std::min(size_t(encoded.size()), sizeof(address.sun_path) - 1));
    return address;
}

// A socket bound under the name and not yet listening, or -1.
int boundSocket(const QString &name)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = addressOf(name);
    if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// A server of this process on a socket of its own, served from a thread the way a case asks: what it
// heard, and how long its last peer stayed.
class TestServer
{
public:
    enum class Manner { AnswersTaken, Silent, Trickles, Garbage, Closes };

    TestServer(const QString &name, Manner manner, int trickleMilliseconds = 100)
        : m_listening(boundSocket(name)), m_manner(manner), m_trickle(trickleMilliseconds)
    {
        if (m_listening >= 0 && ::listen(m_listening, 8) == 0)
            m_thread = std::thread([this] { serve(); });
    }
    ~TestServer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_listening >= 0)
            ::close(m_listening);
    }
    bool isListening() const { return m_thread.joinable(); }
    QByteArray heard() const
    {
        std::lock_guard lock(m_mutex);
        return m_heard;
    }
    // -1 until a peer has come and gone.
    qint64 lastHeldMilliseconds() const { return m_lastHeld; }

private:
    void serve()
    {
        while (!m_stop) {
            pollfd waiting{m_listening, POLLIN, 0};
            if (::poll(&waiting, 1, 20) <= 0)
                continue;
            const int peer = ::accept4(m_listening, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (peer >= 0)
                serveOne(peer);
        }
    }

    void serveOne(int peer)
    {
        QElapsedTimer held, sinceByte;
        held.start();
        sinceByte.start();
        QByteArray request;
        bool open = m_manner != Manner::Closes;
        while (open && !m_stop) {
            pollfd waiting{peer, POLLIN, 0};
            ::poll(&waiting, 1, 10);
            char buffer[512];
            const ssize_t count = ::recv(peer, buffer, sizeof buffer, 0);
            if (count > 0) {
                request.append(buffer, count);
                std::lock_guard lock(m_mutex);
                m_heard.append(buffer, count);
            } else if (count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                break; // the peer hung up
            }
            if (m_manner == Manner::AnswersTaken && request.count('\n') >= 2) {
                ::send(peer, "taken\n", 6, MSG_NOSIGNAL);
                open = false;
            } else if (m_manner == Manner::Trickles && sinceByte.elapsed() >= m_trickle) {
                sinceByte.restart();
                ::send(peer, "t", 1, MSG_NOSIGNAL);
            } else if (m_manner == Manner::Garbage) {
                // As much as the peer takes, and never the end of a line.
                static const QByteArray noise = [] {
                    QByteArray bytes(4096, Qt::Uninitialized);
                    for (qsizetype i = 0; i < bytes.size(); ++i)
                        bytes[i] = char(i % 256 == '\n' ? 0xff : i % 256);
                    return bytes;
                }();
                ::send(peer, noise.constData(), size_t(noise.size()), MSG_NOSIGNAL);
            }
        }
        m_lastHeld = held.elapsed();
        ::close(peer);
    }

    int m_listening;
    Manner m_manner;
    int m_trickle;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_lastHeld{-1};
    mutable std::mutex m_mutex;
    QByteArray m_heard;
};

// A server on a socket file of this user whose process is of another user: bound here, then listened
// on and served by a child that has become that user. It answers "taken" to anyone, and tells through
// a pipe what it heard. Only for root.
class StrangerServer
{
public:
    StrangerServer(const QString &name, uid_t uid)
    {
        const int listening = boundSocket(name);
        int ready[2], heard[2];
        if (listening < 0 || ::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(heard, O_CLOEXEC) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0) {
            // Nothing but system calls from here: the parent has threads.
            if (::setgid(uid) != 0 || ::setuid(uid) != 0 || ::listen(listening, 8) != 0)
                ::_exit(1);
            if (::write(ready[1], "r", 1) != 1)
                ::_exit(1);
            for (;;) {
                const int peer = ::accept(listening, nullptr, nullptr);
                if (peer < 0)
                    ::_exit(1);
                pollfd waiting{peer, POLLIN, 0};
                char buffer[4096];
                const ssize_t count = ::poll(&waiting, 1, 2000) > 0 ? ::recv(peer, buffer, sizeof buffer, 0) : 0;
                if (count > 0 && ::write(heard[1], buffer, size_t(count)) != count)
                    ::_exit(1);
                ::send(peer, "taken\n", 6, MSG_NOSIGNAL);
                ::close(peer);
            }
        }
        ::close(listening);
        ::close(ready[1]);
        ::close(heard[1]);
        pollfd waiting{ready[0], POLLIN, 0};
        char byte = 0;
        m_ready = ::poll(&waiting, 1, 10000) > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        m_heard = heard[0];
        ::fcntl(m_heard, F_SETFL, O_NONBLOCK);
    }
    ~StrangerServer()
    {
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
        }
        if (m_heard >= 0)
            ::close(m_heard);
    }
    bool isListening() const { return m_ready; }
    QByteArray heard() const
    {
        QByteArray bytes;
        char buffer[512];
        ssize_t count;
        while ((count = ::read(m_heard, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, count);
        return bytes;
    }

private:
    pid_t m_child = -1;
    int m_heard = -1;
    bool m_ready = false;
};

// A peer speaking plain bytes to the socket, read without blocking so that this thread keeps serving
// it: what it is answered before the connection ends.
QByteArray exchange(const QString &server, const QByteArray &request)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = addressOf(server);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0) {
        if (fd >= 0)
            ::close(fd);
        return "<no connection>";
    }
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    QByteArray answer;
    qsizetype sent = 0;
    waitFor([&] {
        if (sent < request.size()) {
            const ssize_t n = ::send(fd, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
            if (n > 0)
                sent += n;
        }
        char buffer[256];
        ssize_t n;
        while ((n = ::recv(fd, buffer, sizeof(buffer), 0)) > 0)
            answer.append(buffer, n);
        const bool closed = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
        return closed || answer.contains('\n');
    }, 4000);
    ::close(fd);
    return answer;
}

// What a process of the given user is answered when it connects to the server and sends the request;
// the event loop here runs meanwhile, for a server of this process. The child keeps this user's view
// of the file system (fsuid), so that the owner-only folder and socket let it in as a runtime folder
// that others can reach would; the peer the server sees is the given user all the same. Only for root.
QByteArray answerTo(uid_t uid, const QString &server, const QByteArray &request)
{
    const sockaddr_un address = addressOf(server);
    const uid_t self = ::geteuid();
    int answer[2];
    if (::pipe2(answer, O_CLOEXEC) != 0)
        return "<no pipe>";
    const pid_t child = ::fork();
    if (child == 0) {
        // Nothing but system calls from here: the parent has threads.
        if (::setresuid(uid, uid, self) != 0)
            ::_exit(1);
        ::setfsuid(self);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0)
            ::_exit(2);
        if (::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) != request.size())
            ::_exit(3);
        pollfd waiting{fd, POLLIN, 0};
        char buffer[256];
        ssize_t count = 0;
        while (::poll(&waiting, 1, 4000) > 0 && (count = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
            if (::write(answer[1], buffer, size_t(count)) != count)
                ::_exit(4);
        }
        ::_exit(0);
    }
    ::close(answer[1]);
    int status = -1;
    bool ended = false;
    waitFor([&] { return ended || (ended = ::waitpid(child, &status, WNOHANG) == child); }, 10000);
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    QByteArray answered;
    char buffer[256];
    ssize_t count;
    while ((count = ::read(answer[0], buffer, sizeof buffer)) > 0)
        answered.append(buffer, count);
    ::close(answer[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "<child failed: " + QByteArray::number(status) + ">";
    return answered;
}

// A second start's question to the channel under the name, asked from a thread of its own so that a
// channel listening in this thread answers it meanwhile.
InstanceChannel::Answer askFromAnotherThread(const QString &name, const QString &packagePath)
{
    std::atomic<bool> done{false};
    InstanceChannel::Answer answer = InstanceChannel::Answer::Unreachable;
    std::thread asking([&] {
        answer = InstanceChannel(name).askToRaise(packagePath);
        done = true;
    });
    waitFor([&] { return done.load(); }, 20000);
    asking.join();
    return answer;
}

// The first instance: the delegate launched with a package, listening in a runtime folder of its
// own, with an untitled window in front of the package's.
class InstanceChannelTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(runtime()));
        QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        package = savedPackage(QStringLiteral("Plan.vpj"));
        delegate->setInstanceChannel(std::make_unique<InstanceChannel>(serverName()));
        delegate->applicationDidFinishLaunching({package});
        ASSERT_TRUE(waitFor([&] { return !delegate->isLaunching(); }));
        ASSERT_EQ(delegate->windowControllers().size(), 1);
        packageWindow = delegate->windowControllers().first()->window();
        ASSERT_TRUE(delegate->instanceChannel()->isListening());
        untitledWindow = openUntitled()->window();
        bringUntitledForward();
    }

    QString runtime() const { return path(QStringLiteral("runtime")); }
    QString serverName() const { return QDir(runtime()).filePath(QStringLiteral("velmora-instance")); }

    QString savedPackage(const QString &name)
    {
        auto document = VLDocument::initWithType(VLDocument::nativeTypeName());
        document->project()->setNotes(QStringLiteral("plan"));
        EXPECT_TRUE(document->saveToURL(path(name)));
        return QDir(path(name)).canonicalPath();
    }

    void bringUntitledForward()
    {
        untitledWindow->raise();
        untitledWindow->activateWindow();
        ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == untitledWindow; }));
    }

    QString package;
    QWidget *packageWindow = nullptr;
    QWidget *untitledWindow = nullptr;
};

} // namespace

// The real program, started on a package this test's delegate has open, hands it over and ends.
TEST_F(InstanceChannelTest, ASecondStartOfAnOpenPackageBringsItsWindowForwardAndEnds)
{
    const QString velmora = programPath();
    ASSERT_TRUE(QFileInfo(velmora).isExecutable()) << velmora.toStdString();
    QProcess second;
    second.setProcessEnvironment(programEnvironment(path(QStringLiteral("second")), runtime()));
    second.setProcessChannelMode(QProcess::MergedChannels);
    // Given as it might be typed: relative, through the folder.
    second.setWorkingDirectory(dir.path());
    second.start(velmora, {QStringLiteral("./Plan.vpj")});
    ASSERT_TRUE(waitFor([&] { return second.state() == QProcess::NotRunning; }, 30000)) << "still running";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    EXPECT_TRUE(waitFor([&] { return QApplication::activeWindow() == packageWindow; }));
    EXPECT_TRUE(panels->alerts.isEmpty()) << panels->alerts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(delegate->windowControllers().size(), 2);
}

// Anything but a short request naming an open package's absolute path moves no window.
TEST_F(InstanceChannelTest, OnlyAWellFormedRequestForAnOpenPackageIsActedOn)
{
    const QString closed = savedPackage(QStringLiteral("Other.vpj"));
    QFile plainFile(path(QStringLiteral("Flat.vpj")));
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
    plainFile.close();
    const QByteArray header = InstanceChannel::requestFor(QString()).chopped(1);
    struct Case
    {
        const char *name;
        QByteArray request;
        QByteArray answer; // empty: the peer is dropped unanswered
    };
    const QByteArray longPath = package.toUtf8() + '/' + QByteArray(InstanceChannel::kMaxRequestBytes, 'a');
    const QList<Case> cases = {
        {"a package open in a window here", InstanceChannel::requestFor(package), "taken\n"},
        {"a package not open here", InstanceChannel::requestFor(closed), "refused\n"},
        {"a relative path", header + "Plan.vpj\n", "refused\n"},
        {"a path that is not clean", InstanceChannel::requestFor(package + QStringLiteral("/../Plan.vpj")), "refused\n"},
        {"a package that does not exist", InstanceChannel::requestFor(path(QStringLiteral("Gone.vpj"))), "refused\n"},
        {"a plain file", InstanceChannel::requestFor(path(QStringLiteral("Flat.vpj"))), "refused\n"},
        {"another header", "velmora-raise 2\n" + package.toUtf8() + '\n', "refused\n"},
        {"two paths", InstanceChannel::requestFor(package) + package.toUtf8() + '\n', "refused\n"},
        {"a control character", header + package.toUtf8() + "\r\n", "refused\n"},
        {"bytes that are not UTF-8", header + "/tmp/\xff\xfe.vpj\n", "refused\n"},
        {"a request too long", header + longPath + '\n', ""},
        {"silence", header, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bringUntitledForward();
        EXPECT_EQ(exchange(serverName(), c.request), c.answer);
        const bool acted = c.answer == "taken\n";
        EXPECT_TRUE(waitFor([&] { return (QApplication::activeWindow() == packageWindow) == acted; }));
        // Nor is anything opened here for it.
        EXPECT_EQ(delegate->windowControllers().size(), 2);
    }
}

// A socket file no instance answers on (left by a crash) gives way; one that answers is left alone.
TEST_F(InstanceChannelTest, AStaleSocketIsReplacedAndALiveOneIsLeftAlone)
{
    // A live first instance: another channel on its name does not listen and takes nothing from it.
    InstanceChannel later(serverName());
    EXPECT_FALSE(later.listen([](const QString &) { return true; }));
    EXPECT_EQ(exchange(serverName(), InstanceChannel::requestFor(package)), "taken\n");

    // A crashed one: its socket file stays behind, bound by nobody.
    delegate.reset();
    const QString stale = path(QStringLiteral("runtime/stale"));
    const int fd = boundSocket(stale);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(stale));
    InstanceChannel unreachable(stale, 500);
    EXPECT_EQ(unreachable.askToRaise(package), InstanceChannel::Answer::Unreachable);

    InstanceChannel next(stale);
    QStringList asked;
    ASSERT_TRUE(next.listen([&](const QString &packagePath) {
        asked.append(packagePath);
        return true;
    }));
    EXPECT_EQ(exchange(stale, InstanceChannel::requestFor(package)), "taken\n");
    EXPECT_EQ(asked, QStringList{package});
}

namespace {

QStringList g_warnings;

void recordWarning(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        g_warnings.append(message);
}

// Sets an environment variable, or unsets it for a null value, until the end of the scope.
class ScopedVariable
{
public:
    ScopedVariable(const char *name, const QString &value) : m_name(name), m_was(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, QFile::encodeName(value));
    }
    ~ScopedVariable()
    {
        if (m_had)
            qputenv(m_name, m_was);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    QByteArray m_was;
    bool m_had;
};

} // namespace

// The socket is made only in a folder of this user's own that nobody else may enter: the runtime folder
// when it is one, else one made for it in the temporary folder; without either there is no channel,
// which the log says, and never a socket in the working folder or anywhere else.
TEST(InstanceChannelFolderTest, TheSocketIsMadeOnlyInAFolderOfThisUsersOwn)
{
    const bool root = ::geteuid() == 0;
    const QString own = QStringLiteral("velmora-%1").arg(::geteuid());
    const auto folder = [](const QString &path, QFile::Permissions permissions) {
        return QDir().mkpath(path) && QFile::setPermissions(path, permissions);
    };
    const auto strangers = [](const QString &path) {
        return ::lchown(QFile::encodeName(path).constData(), kStranger, kStranger) == 0;
    };
    constexpr QFile::Permissions closed = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    constexpr QFile::Permissions open = closed | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    struct Case
    {
        const char *name;
        bool needsRoot;
        QString runtime; // null: unset; relative to the case's folder unless absolute
        std::function<bool(const QString &root)> place;
        QString socketFolder; // relative to the case's folder; empty: no channel
    };
    const QString temporaryOwn = QStringLiteral("tmp/") + own;
    const Case cases[] = {
        {"a runtime folder of this user's that only it may enter", false, QStringLiteral("run"),
         [&](const QString &at) { return folder(at + QStringLiteral("/run"), closed); }, QStringLiteral("run")},
        {"no runtime folder, and the temporary folder's runtime folder another user's", true, QString(),
         [&](const QString &at) {
             const QString taken = at + QStringLiteral("/tmp/runtime-") + qEnvironmentVariable("USER", QStringLiteral("root"));
             return folder(taken, closed) && strangers(taken);
         },
         temporaryOwn},
        {"a runtime folder others may enter", false, QStringLiteral("run"),
         [&](const QString &at) { return folder(at + QStringLiteral("/run"), open); }, temporaryOwn},
        {"a runtime folder of another user", true, QStringLiteral("run"),
         [&](const QString &at) { return folder(at + QStringLiteral("/run"), closed) && strangers(at + QStringLiteral("/run")); },
         temporaryOwn},
        {"a relative runtime folder", false, QStringLiteral("relative"),
         [&](const QString &at) { return folder(at + QStringLiteral("/work/relative"), closed); }, temporaryOwn},
        {"no runtime folder, and the own folder another user's", true, QString(),
         [&](const QString &at) { return folder(at + QLatin1Char('/') + temporaryOwn, closed) && strangers(at + QLatin1Char('/') + temporaryOwn); },
         QString()},
        {"no runtime folder, and the own folder one others may enter", false, QString(),
         [&](const QString &at) { return folder(at + QLatin1Char('/') + temporaryOwn, open); }, QString()},
        {"no runtime folder, and a link to a closed folder under the own folder's name", false, QString(),
         [&](const QString &at) {
             return folder(at + QStringLiteral("/elsewhere"), closed)
                 && QFile::link(at + QStringLiteral("/elsewhere"), at + QLatin1Char('/') + temporaryOwn);
         },
         QString()},
    };
    const QString workingFolder = QDir::currentPath();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && !root)
            continue;
        QTemporaryDir dir;
        const QString at = dir.path();
        ASSERT_TRUE(QDir().mkpath(at + QStringLiteral("/work")) && QDir().mkpath(at + QStringLiteral("/tmp")));
        ASSERT_TRUE(c.place(at));
        ASSERT_TRUE(QDir::setCurrent(at + QStringLiteral("/work")));
        const ScopedVariable runtime("XDG_RUNTIME_DIR",
                                     c.runtime.isNull() || c.runtime == QLatin1String("relative")
                                         ? c.runtime
                                         : at + QLatin1Char('/') + c.runtime);
        const ScopedVariable temporary("TMPDIR", at + QStringLiteral("/tmp"));
        g_warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
        InstanceChannel channel;
        const bool listening = channel.listen([](const QString &) { return true; });
        qInstallMessageHandler(previous);
        QDir::setCurrent(workingFolder);

        EXPECT_TRUE(QDir(at + QStringLiteral("/work")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
                        .filter(QStringLiteral("velmora"))
                        .isEmpty());
        if (c.socketFolder.isEmpty()) {
            EXPECT_FALSE(listening);
            EXPECT_TRUE(channel.serverName().isEmpty()) << channel.serverName().toStdString();
            EXPECT_TRUE(g_warnings.join(QLatin1Char('\n')).contains(QLatin1String("without its single-instance channel")))
                << g_warnings.join(QLatin1Char('\n')).toStdString();
            continue;
        }
        EXPECT_TRUE(listening);
        const QString socketFolder = at + QLatin1Char('/') + c.socketFolder;
        EXPECT_EQ(channel.serverName(), socketFolder + QStringLiteral("/velmora-instance"));
        struct stat made {};
        ASSERT_EQ(::lstat(QFile::encodeName(socketFolder).constData(), &made), 0);
        EXPECT_TRUE(S_ISDIR(made.st_mode) && made.st_uid == ::geteuid() && (made.st_mode & 0777) == 0700);
        struct stat socket {};
        ASSERT_EQ(::lstat(QFile::encodeName(channel.serverName()).constData(), &socket), 0);
        EXPECT_TRUE(S_ISSOCK(socket.st_mode));
    }
}

// A process of another user that reaches the socket is dropped unanswered and moves no window.
TEST_F(InstanceChannelTest, ARequestFromAnotherUsersProcessIsDroppedUnanswered)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    const struct
    {
        const char *name;
        uid_t uid;
        QByteArray answer;
    } cases[] = {
        {"a process of this user", ::geteuid(), "taken\n"},
        {"a process of another user", kStranger, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        bringUntitledForward();
        EXPECT_EQ(answerTo(c.uid, serverName(), InstanceChannel::requestFor(package)), c.answer);
        const bool acted = !c.answer.isEmpty();
        EXPECT_TRUE(waitFor([&] { return (QApplication::activeWindow() == packageWindow) == acted; }));
    }
}

// Whatever lies under the socket's name that is no live instance of this user does not keep this
// instance from listening: it gives way, or a name beside it is taken where it cannot be removed. A
// second start then reaches this instance, and a stranger's server hears nothing from either.
TEST_F(InstanceChannelTest, WhatLiesUnderTheNameOfNoInstanceOfThisUserDoesNotKeepItFromListening)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving files to another user needs root";
    const auto giveAway = [](const QString &name) {
        return ::lchown(QFile::encodeName(name).constData(), kStranger, kStranger) == 0;
    };
    std::unique_ptr<TestServer> server;
    std::unique_ptr<StrangerServer> stranger;
    const struct
    {
        const char *name;
        std::function<bool(const QString &name)> place;
    } cases[] = {
        {"a socket of another user that answers",
         [&](const QString &name) {
             server = std::make_unique<TestServer>(name, TestServer::Manner::AnswersTaken);
             return server->isListening() && giveAway(name);
         }},
        {"a socket of another user that nobody answers",
         [&](const QString &name) {
             const int fd = boundSocket(name);
             ::close(fd);
             return fd >= 0 && giveAway(name);
         }},
        {"a socket of this user served by another user's process",
         [&](const QString &name) {
             stranger = std::make_unique<StrangerServer>(name, kStranger);
             return stranger->isListening();
         }},
        {"a link to another user's socket that answers",
         [&](const QString &name) {
             const QString target = name + QStringLiteral("-target");
             server = std::make_unique<TestServer>(target, TestServer::Manner::AnswersTaken);
             return server->isListening() && giveAway(target) && QFile::link(target, name);
         }},
        {"a file of another user",
         [&](const QString &name) {
             QFile file(name);
             return file.open(QIODevice::WriteOnly) && giveAway(name);
         }},
        {"a folder of another user", [&](const QString &name) { return QDir().mkdir(name) && giveAway(name); }},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QDir(runtime()).filePath(QStringLiteral("instance-%1").arg(++index));
        ASSERT_TRUE(c.place(name));
        InstanceChannel channel(name);
        QStringList asked;
        EXPECT_TRUE(channel.listen([&](const QString &packagePath) {
            asked.append(packagePath);
            return true;
        }));
        EXPECT_EQ(askFromAnotherThread(name, package), InstanceChannel::Answer::Taken);
        EXPECT_EQ(asked, QStringList{package});
        EXPECT_EQ(server ? server->heard() : QByteArray(), QByteArray());
        EXPECT_EQ(stranger ? stranger->heard() : QByteArray(), QByteArray());
        server.reset();
        stranger.reset();
    }
}

namespace {

// The second start of a package that a running Velmora holds (the real program, listening in a runtime
// folder of its own); this start's runtime folder has under the socket's name whatever a case puts
// there. The delegate here is the second start.
class SecondStartTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(runtime()));
        QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        auto document = VLDocument::initWithType(VLDocument::nativeTypeName());
        ASSERT_TRUE(document->saveToURL(path(QStringLiteral("Plan.vpj"))));
        package = QDir(path(QStringLiteral("Plan.vpj"))).canonicalPath();
        const QString home = path(QStringLiteral("holder"));
        holder.setProcessEnvironment(programEnvironment(home, QDir(home).filePath(QStringLiteral("runtime"))));
        holder.setProcessChannelMode(QProcess::MergedChannels);
        holder.start(programPath(), {package});
        // It listens once its window is open, and holds the package from then on.
        const QString listening = QDir(home).filePath(QStringLiteral("runtime/velmora-instance"));
        ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(listening) || holder.state() == QProcess::NotRunning; },
                            30000));
        QFile lock(PackageOpenLock::lockFilePath(package));
        ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
        ASSERT_TRUE(lock.read(64).startsWith(QByteArray::number(holder.processId()) + '\n'))
            << holder.readAll().toStdString();
    }
    void TearDown() override
    {
        holder.kill();
        holder.waitForFinished();
        ShellTest::TearDown();
    }

    QString runtime() const { return path(QStringLiteral("runtime")); }
    QString serverName() const { return QDir(runtime()).filePath(QStringLiteral("velmora-instance")); }

    // Starts a fresh delegate on the package, as the program does when given it, and lets it finish.
    void launch(const QString &serverName, int answerDeadlineMilliseconds)
    {
        startAgain();
        delegate->setInstanceChannel(std::make_unique<InstanceChannel>(serverName, answerDeadlineMilliseconds));
        delegate->applicationDidFinishLaunching({package});
        ASSERT_TRUE(waitFor([&] { return !delegate->isLaunching(); }, 30000));
    }

    // What the start does when nobody takes the package: it opens it itself, and says who holds it.
    void expectItSaysWhoHoldsThePackage()
    {
        EXPECT_FALSE(delegate->launchHandedEverythingOver());
        EXPECT_TRUE(delegate->windowControllers().isEmpty());
        const QString holding = QStringLiteral("another Velmora (process %1)").arg(holder.processId());
        EXPECT_TRUE(panels->alerts.join(QLatin1Char('\n')).contains(holding))
            << panels->alerts.join(QLatin1Char('\n')).toStdString();
    }

    QString package;
    QProcess holder;
};

} // namespace

// Only a socket of this user served by a process of this user is told the package's path or believed:
// a stranger's hears nothing, and the start says which process holds the package, as when nobody
// answers.
TEST_F(SecondStartTest, AStrangersSocketIsNeverToldThePathNorBelieved)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving files to another user and acting as one needs root";
    std::unique_ptr<TestServer> server;
    std::unique_ptr<StrangerServer> stranger;
    const struct
    {
        const char *name;
        std::function<bool(const QString &name)> place;
    } cases[] = {
        {"nothing under the name", [](const QString &) { return true; }},
        {"a socket of another user that answers taken",
         [&](const QString &name) {
             server = std::make_unique<TestServer>(name, TestServer::Manner::AnswersTaken);
             return server->isListening()
                 && ::chown(QFile::encodeName(name).constData(), kStranger, kStranger) == 0;
         }},
        {"a socket of this user served by another user's process that answers taken",
         [&](const QString &name) {
             stranger = std::make_unique<StrangerServer>(name, kStranger);
             return stranger->isListening();
         }},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QDir(runtime()).filePath(QStringLiteral("instance-%1").arg(++index));
        ASSERT_TRUE(c.place(name));
        launch(name, InstanceChannel::kAnswerDeadlineMilliseconds);
        expectItSaysWhoHoldsThePackage();
        EXPECT_EQ(server ? server->heard() : QByteArray(), QByteArray());
        EXPECT_EQ(stranger ? stranger->heard() : QByteArray(), QByteArray());
        server.reset();
        stranger.reset();
    }
}

// A server of this user that answers slowly, wrongly or not at all holds the start no longer than the
// deadline for the whole exchange; the start then goes on as when nobody answers.
TEST_F(SecondStartTest, ASlowOrBrokenAnswerHoldsTheStartOnlyUntilTheDeadline)
{
    constexpr int deadline = 500;
    const struct
    {
        const char *name;
        TestServer::Manner manner;
    } cases[] = {
        {"silent", TestServer::Manner::Silent},
        {"a byte every tenth of a second, never a line", TestServer::Manner::Trickles},
        {"garbage without end", TestServer::Manner::Garbage},
        {"closing at once", TestServer::Manner::Closes},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QDir(runtime()).filePath(QStringLiteral("instance-%1").arg(++index));
        TestServer server(name, c.manner, 100);
        ASSERT_TRUE(server.isListening());
        QElapsedTimer started;
        started.start();
        launch(name, deadline);
        // The deadline, and room for opening the package on a busy machine.
        EXPECT_LT(started.elapsed(), 5000);
        expectItSaysWhoHoldsThePackage();
    }
}

// The program's own deadline stays a few seconds: it leaves a server that trickles a byte every half
// second and never ends a line within them, and goes on to open the package itself.
TEST_F(SecondStartTest, TheProgramLeavesATricklingServerWithinSeconds)
{
    TestServer server(serverName(), TestServer::Manner::Trickles, 500);
    ASSERT_TRUE(server.isListening());
    QProcess second;
    second.setProcessEnvironment(programEnvironment(path(QStringLiteral("second")), runtime()));
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(programPath(), {package});
    ASSERT_TRUE(waitFor([&] { return server.lastHeldMilliseconds() >= 0 || second.state() == QProcess::NotRunning; },
                        60000));
    EXPECT_TRUE(server.heard().startsWith(InstanceChannel::requestFor(package)));
    EXPECT_GE(server.lastHeldMilliseconds(), 0);
    EXPECT_LT(server.lastHeldMilliseconds(), 8000);
    // Not handed over: it has met the holder and shows so in an alert.
    EXPECT_EQ(second.state(), QProcess::Running) << second.readAll().toStdString();
    second.kill();
    second.waitForFinished();
}
