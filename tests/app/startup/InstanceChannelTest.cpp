#include "../ShellFixture.h"

#include "app/startup/InstanceChannel.h"
#include "model/Project.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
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

// A peer speaking plain bytes to the socket, read without blocking so that this thread keeps serving
// it: what it is answered before the connection ends.
QByteArray exchange(const QString &server, const QByteArray &request)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(server);
    memcpy(address.sun_path, name.constData(), std::min(size_t(name.size()), sizeof(address.sun_path) - 1));
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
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
    const QString velmora = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../velmora"));
    ASSERT_TRUE(QFileInfo(velmora).isExecutable()) << velmora.toStdString();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        const QString folder = path(QStringLiteral("second-") + QString::fromLatin1(variable));
        QDir().mkpath(folder);
        environment.insert(QString::fromLatin1(variable), folder);
    }
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess second;
    second.setProcessEnvironment(environment);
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
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(stale);
    ASSERT_LT(size_t(name.size()), sizeof(address.sun_path));
    memcpy(address.sun_path, name.constData(), size_t(name.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(stale));
    InstanceChannel unreachable(stale);
    EXPECT_EQ(unreachable.askToRaise(package, 500), InstanceChannel::Answer::Unreachable);

    InstanceChannel next(stale);
    QStringList asked;
    ASSERT_TRUE(next.listen([&](const QString &packagePath) {
        asked.append(packagePath);
        return true;
    }));
    EXPECT_EQ(exchange(stale, InstanceChannel::requestFor(package)), "taken\n");
    EXPECT_EQ(asked, QStringList{package});
}
