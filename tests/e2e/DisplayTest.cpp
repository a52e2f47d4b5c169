// Runs on a display of their own, started together as ctest starts the tests of one program, or as
// two checkouts run their tests at once: each holds a display no other run holds, for as long as it runs.
#include "XvfbRun.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <future>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString kHolder = QStringLiteral(VELMORA_FIXTURES "/../e2e/hold-display.sh");

// Whether an X server takes connections on the display (":12") on this machine.
bool displayAnswers(const QString &display)
{
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = "/tmp/.X11-unix/X" + display.mid(1).toLatin1();
    // The server's name without a file, which no stale file outlives.
    std::memcpy(address.sun_path + 1, path.constData(), size_t(path.size()));
    const bool answers =
        ::connect(socket, reinterpret_cast<sockaddr *>(&address), socklen_t(sizeof(sa_family_t) + 1 + path.size())) == 0;
    ::close(socket);
    return answers;
}

bool processRuns(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

TEST(EndToEndDisplay, RunsStartedTogetherEachHoldADisplayOfTheirOwn)
{
    if (const QString missing = e2e::missingDisplay(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) << "xdotool is missing";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString shared = dir.filePath(QStringLiteral("displays"));
    ASSERT_TRUE(QDir().mkpath(shared));

    // Each run a screen of another width: a run that found another's display would read that one's.
    constexpr int kRuns = 6;
    std::vector<std::future<e2e::ScriptRun>> runs;
    for (int index = 0; index < kRuns; ++index) {
        const QString folder = dir.filePath(QStringLiteral("run%1").arg(index));
        const QString screen = QStringLiteral("%1x600x24").arg(800 + 16 * index);
        const QStringList command{kHolder, shared, QString::number(index), QString::number(kRuns)};
        runs.push_back(std::async(std::launch::async, [=] {
            return e2e::runScript(folder, screen, command, 600000);
        }));
    }
    QSet<QString> displays;
    for (int index = 0; index < kRuns; ++index) {
        const e2e::ScriptRun run = runs[index].get();
        SCOPED_TRACE(index);
        ASSERT_TRUE(run.finished);
        EXPECT_TRUE(run.displayStarted) << run.output.toStdString();
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        QFile written(shared + QStringLiteral("/%1.display").arg(index));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << run.output.toStdString();
        const QStringList seen = QString::fromLocal8Bit(written.readAll()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_EQ(seen.size(), 3);
        displays.insert(seen[0]);
        EXPECT_EQ(seen[1].toInt(), 800 + 16 * index) << "a display another run started";
    }
    EXPECT_EQ(displays.size(), kRuns);
}

// A run that hangs is cut off at its bound and ended whole: its display is free again, and neither the
// script nor what it started goes on.
TEST(EndToEndDisplay, ARunCutOffAtItsBoundLeavesNothingRunning)
{
    if (const QString missing = e2e::missingDisplay(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString hanging = dir.filePath(QStringLiteral("hang.sh"));
    QFile script(hanging);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("sleep 600 &\necho \"$DISPLAY $$ $!\" >\"$1/held.part\" && mv \"$1/held.part\" \"$1/held\"\nwait\n");
    script.close();

    const e2e::ScriptRun run = e2e::runScript(dir.path(), QStringLiteral("800x600x24"), {hanging, dir.path()}, 20000);
    EXPECT_FALSE(run.finished);
    QFile held(dir.filePath(QStringLiteral("held")));
    ASSERT_TRUE(held.open(QIODevice::ReadOnly)) << "the script never ran: " << run.output.toStdString();
    const QStringList seen = QString::fromLocal8Bit(held.readAll()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ASSERT_EQ(seen.size(), 3);
    const QString display = seen[0];
    const qint64 shell = seen[1].toLongLong();
    const qint64 child = seen[2].trimmed().toLongLong();
    ASSERT_TRUE(display.startsWith(QLatin1Char(':')) && shell > 0 && child > 0);
    // A process ended is gone once its parent took it back; that may lag behind on a loaded machine.
    for (int wait = 0; wait < 300 && (displayAnswers(display) || processRuns(shell) || processRuns(child)); ++wait)
        QThread::msleep(100);
    EXPECT_FALSE(displayAnswers(display)) << display.toStdString() << " is still held";
    EXPECT_FALSE(processRuns(shell)) << "the script goes on";
    EXPECT_FALSE(processRuns(child)) << "what the script started goes on";
}

} // namespace
