#include "app/startup/CommandLine.h"
#include "app/startup/ProgramProcess.h"

#include "document/PackageOpenLock.h"
#include "document/VLDocument.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace shelltest;

// Which arguments Qt is given and which are files: an existing file whose name reads as one of Qt's
// options is a file, everything after "--" is a file, and the value after an option of Qt's that takes
// one goes with it.
TEST(CommandLine, FilesAreKeptFromQtsOptions)
{
    const QSet<QByteArray> existing{"-style=Plan.vpj", "Plan.vpj", "-reverse"};
    const auto exists = [&](const QByteArray &path) { return existing.contains(path); };
    const struct
    {
        const char *what;
        QList<QByteArray> arguments;
        QList<int> forQt;
        QList<int> files;
    } cases[] = {
        {"an existing file named as an option", {"velmora", "-style=Plan.vpj"}, {0}, {1}},
        {"the same option when no such file exists", {"velmora", "-style=Other.vpj"}, {0, 1}, {}},
        {"an existing file named as an option without a value", {"velmora", "-reverse", "Plan.vpj"}, {0}, {1, 2}},
        {"an option and its value, the value an existing file", {"velmora", "-style", "Plan.vpj"}, {0, 1, 2}, {}},
        {"an option given with two dashes and its value", {"velmora", "--platform", "offscreen", "a.vpj"}, {0, 1, 2}, {3}},
        {"options ended by --", {"velmora", "-reverse-not", "--", "-style=Other.vpj", "--"}, {0, 1}, {3, 4}},
        {"an option that takes a value, followed by --", {"velmora", "-style", "--", "-geometry"}, {0, 1}, {3}},
        {"files that are missing", {"velmora", "Missing.vpj", "-unknown"}, {0, 2}, {1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const CommandLine::Split split = CommandLine::split(c.arguments, exists);
        EXPECT_EQ(split.forQt, c.forQt);
        EXPECT_EQ(split.files, c.files);
    }
}

// The program opens a package whose name Qt would take for one of its options, given alone or after
// "--", and still hands Qt the options before it.
TEST(CommandLine, TheProgramOpensAPackageNamedAsAnOption)
{
    const struct
    {
        const char *what;
        QString package;
        QStringList arguments;
    } cases[] = {
        {"a style option", QStringLiteral("-style=Plan.vpj"), {QStringLiteral("-style=Plan.vpj")}},
        {"after --, behind a platform option and its value", QStringLiteral("-session=Plan.vpj"),
         {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--"), QStringLiteral("-session=Plan.vpj")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString package = dir.filePath(c.package);
        ASSERT_TRUE(VLDocument::initWithType(VLDocument::nativeTypeName())->saveToURL(package));
        QProcess program;
        program.setProcessEnvironment(programEnvironment(dir.filePath(QStringLiteral("home")), dir.filePath(QStringLiteral("runtime"))));
        program.setWorkingDirectory(dir.path());
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(programPath(), c.arguments);
        ASSERT_TRUE(program.waitForStarted());
        // Opened: the package's lock lies beside it.
        const QString lock = PackageOpenLock::lockFilePath(package);
        QElapsedTimer waited;
        waited.start();
        while (!QFileInfo::exists(lock) && program.state() == QProcess::Running && waited.elapsed() < 30000)
            QThread::msleep(20);
        EXPECT_TRUE(QFileInfo::exists(lock)) << program.readAll().toStdString();
        program.kill();
        program.waitForFinished();
    }
}
