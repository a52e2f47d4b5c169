// The set-up and start scripts, run against stand-ins for the package manager, sudo and CMake that
// log what they were asked; nothing here installs or builds anything.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Each test copies the real scripts into a temporary tree, puts fake tools first on the PATH and
// runs one script there under bash. The fakes and the test talk through two files: one holds how
// many more times apt-get reports a held lock, the other collects a line for each logged call. The
// tests then judge a script by its exit code, its output and the order of the logged calls. SetUp
// has to finish before any run, since it creates both the tree and the fakes.
const QString kSourceRoot = QStringLiteral(VELMORA_FIXTURES "/../..");

class SetupScriptsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // A copy of the scripts, so the start scripts find set-up beside them.
        QDir().mkpath(path("tree/scripts"));
        // QFile::copy and QFile::open create no directories, so both must exist before the files
        // are written.
        QDir().mkpath(path("bin"));
        for (const char *name : {"run.sh", "test.sh", "scripts/setup.sh", "scripts/build.sh"}) {
            const QString target = path(QStringLiteral("tree/") + QLatin1String(name));
            ASSERT_TRUE(QFile::copy(kSourceRoot + QLatin1Char('/') + QLatin1String(name), target)) << name;
            QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ExeOwner);
        }
        // Every package is missing; sudo only runs what follows it; CMake and the program only log.
        tool("dpkg-query", "exit 1");
        // exec passes on the arguments and the exit status unchanged, so a 100 from apt-get still
        // reaches the script through sudo.
        tool("sudo", "exec \"$@\"");
        // "$*" joins the arguments on one line, which keeps one call to one line of the log.
        tool("cmake", "echo \"cmake $*\" >>\"$CALLS\"");
        // The fake apt answers "locked" while the lock file holds a number above 0, counting it down.
        tool("apt-get",
             "echo \"apt-get $*\" >>\"$CALLS\"\n"
             "n=$(cat \"$LOCKS\" 2>/dev/null || echo 0)\n"
             "if [ \"$n\" -gt 0 ]; then\n"
             "  echo $((n - 1)) >\"$LOCKS\"\n"
             "  echo 'E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (unattended-upgr)' >&2\n"
             "  exit 100\n"
             "fi\n"
             "[ -z \"$APT_FAILS\" ] || { echo \"E: $APT_FAILS\" >&2; exit 100; }\n");
    }

    QString path(const QString &relative) const { return dir.filePath(relative); }
    QString path(const char *relative) const { return dir.filePath(QLatin1String(relative)); }

    // Writes an executable bash script into bin. The body expands its variables when the script
    // calls it, so CALLS, LOCKS and APT_FAILS come from the environment that run() sets.
    void tool(const char *name, const char *body)
    {
        const QString file = path(QStringLiteral("bin/") + QLatin1String(name));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("#!/usr/bin/env bash\n");
        out.write(body);
        out.write("\n");
        out.close();
        QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ExeOwner);
    }

    struct Run
    {
        int exitCode = -1;
        QString output;
        QStringList calls;
        qint64 elapsedMs = 0;
    };

    // Here locks is the number of apt-get calls that find the lock held, and lockWait is the bound
    // in seconds handed to set-up.
    Run run(const char *script, int locks, const QString &aptFailure = {}, int lockWait = 600)
    {
        QFile lockFile(path("locks"));
        // EXPECT, because ASSERT returns without a value and would not compile in a function that
        // returns Run.
        EXPECT_TRUE(lockFile.open(QIODevice::WriteOnly));
        lockFile.write(QByteArray::number(locks));
        lockFile.close();
        // The fakes append, so without this a second run in the same test would also count the
        // calls of the first.
        QFile::remove(path("calls"));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"), path("bin") + QStringLiteral(":/usr/bin:/bin"));
        env.insert(QStringLiteral("CALLS"), path("calls"));
        env.insert(QStringLiteral("LOCKS"), path("locks"));
        env.insert(QStringLiteral("APT_FAILS"), aptFailure);
        env.insert(QStringLiteral("TMPDIR"), path(""));
        env.insert(QStringLiteral("VELMORA_APT_LOCK_WAIT"), QString::number(lockWait));
        QProcess process;
        process.setProcessEnvironment(env);
        // Errors go to stderr, so both channels are merged for the tests to find them in output.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setWorkingDirectory(path("tree"));
        QElapsedTimer timer;
        timer.start();
        process.start(QStringLiteral("bash"), {path(QStringLiteral("tree/") + QLatin1String(script))});
        EXPECT_TRUE(process.waitForFinished(60000));
        Run result;
        result.elapsedMs = timer.elapsed();
        // A script ended by a signal yields -1, which matches neither the 0 nor the 1 the tests
        // expect.
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.output = QString::fromUtf8(process.readAll());
        QFile calls(path("calls"));
        if (calls.open(QIODevice::ReadOnly))
            result.calls = QString::fromUtf8(calls.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return result;
    }

    QTemporaryDir dir;
};

TEST_F(SetupScriptsTest, SetupWaitsForAnotherInstallationToReleaseTheLock)
{
    // The first update reads 1, writes back 0 and exits 100; the second update succeeds and the
    // install follows, which makes three calls.
    const Run r = run("scripts/setup.sh", 1);
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(QStringLiteral("holds the package manager's lock"))) << r.output.toStdString();
    // Asked again once the lock was free, then went on to install.
    ASSERT_EQ(r.calls.size(), 3) << r.calls.join('\n').toStdString();
    EXPECT_TRUE(r.calls[0].startsWith(QStringLiteral("apt-get update")));
    EXPECT_TRUE(r.calls[1].startsWith(QStringLiteral("apt-get update")));
    EXPECT_TRUE(r.calls[2].startsWith(QStringLiteral("apt-get install")));
    EXPECT_TRUE(r.calls[2].contains(QStringLiteral("qt6-base-dev")));
}

TEST_F(SetupScriptsTest, SetupGivesUpOnALockHeldPastTheBound)
{
    // A count of 1000 outlasts the 2 second bound, so the wait ends by time and not by a released
    // lock.
    const Run r = run("scripts/setup.sh", 1000, {}, 2);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.output.contains(QStringLiteral("stayed locked by another installation for 2 s"))) << r.output.toStdString();
    // Well above the bound of 2 s to allow for a slow machine, yet far below the default of 600 s.
    EXPECT_LT(r.elapsedMs, 20000);
    EXPECT_GE(r.calls.size(), 2);
    for (const QString &call : r.calls)
        EXPECT_TRUE(call.startsWith(QStringLiteral("apt-get update"))) << call.toStdString();
}

TEST_F(SetupScriptsTest, OtherFailuresStopAtOnceWithTheirLog)
{
    // The fake exits 100 here just as it does for a lock, so only the message tells the two
    // failures apart.
    const Run r = run("scripts/setup.sh", 0, QStringLiteral("Unable to locate package qt6-base-dev"));
    EXPECT_EQ(r.exitCode, 1);
    // A single call shows that the failed update was neither repeated nor followed by an install.
    EXPECT_EQ(r.calls.size(), 1);
    EXPECT_TRUE(r.output.contains(QStringLiteral("setup: installing"))) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(QStringLiteral("Unable to locate package qt6-base-dev"))) << r.output.toStdString();
}

// When set-up fails, the start scripts say so and never reach CMake (whose "could not find Qt6" would
// hide the cause).
TEST_F(SetupScriptsTest, StartScriptsStopBeforeConfiguringWhenSetupFails)
{
    for (const char *script : {"run.sh", "test.sh"}) {
        SCOPED_TRACE(script);
        const Run r = run(script, 1000, {}, 1);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.output.contains(QStringLiteral("set-up failed"))) << r.output.toStdString();
        for (const QString &call : r.calls)
            EXPECT_FALSE(call.startsWith(QStringLiteral("cmake"))) << call.toStdString();
    }
    // With set-up done, the same script goes on to configure.
    const Run r = run("run.sh", 0);
    // Searches the whole log, since set-up's apt-get calls are in it too.
    EXPECT_TRUE(std::any_of(r.calls.cbegin(), r.calls.cend(),
                            [](const QString &call) { return call.startsWith(QStringLiteral("cmake")); }))
        << r.output.toStdString();
}

} // namespace
