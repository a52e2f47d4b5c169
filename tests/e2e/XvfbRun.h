#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <csignal>
#include <unistd.h>

#ifndef VELMORA_FIXTURES
#error "name VELMORA_FIXTURES in the test's source: the build defines it only there"
#endif

namespace e2e {

// The program under test, built beside the test program.
inline QString velmoraProgram()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../velmora"));
}

// The one way every test and benchmark starts an X display: Xvfb picks a number no other server holds.
inline QString withDisplay()
{
    return QStringLiteral(VELMORA_FIXTURES "/../../scripts/with-display.sh");
}

// Why no window can be driven here, or empty: the display server and xdotool come from scripts/setup.sh.
inline QString missingDisplay()
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        return QStringLiteral("Xvfb is not installed (scripts/setup.sh installs xvfb)");
    return QString();
}

struct ScriptRun
{
    bool finished = false;
    // The script writes its last argument, a marker file, once the display answers.
    bool displayStarted = false;
    int exitCode = -1;
    QString output;
};

// Runs `bash script arguments... marker` on a display of its own with a screen of the given size
// ("1280x800x24"), in a home of its own below `folder`: no settings, recent files or recovery copies of
// the person running the tests. The bound only stops a hang: on a loaded machine a run that takes seconds
// alone takes minutes. A run cut off there is ended whole, display and program with it.
inline ScriptRun runScript(const QString &folder, const QString &screen, const QStringList &scriptAndArguments,
                           int timeoutMilliseconds)
{
    const QString home = folder + QStringLiteral("/home");
    const QString marker = folder + QStringLiteral("/display-started");
    QDir().mkpath(home);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setChildProcessModifier([] { ::setsid(); });
    process.start(QStringLiteral("bash"), QStringList{withDisplay(), QStringLiteral("--screen"), screen,
                                                      QStringLiteral("bash")}
                                              + scriptAndArguments + QStringList{marker});
    ScriptRun run;
    run.finished = process.waitForFinished(timeoutMilliseconds);
    if (!run.finished && process.processId() > 0) {
        const pid_t group = pid_t(process.processId());
        ::kill(-group, SIGTERM);
        if (!process.waitForFinished(10000))
            ::kill(-group, SIGKILL);
        process.waitForFinished(10000);
    }
    run.output = QString::fromLocal8Bit(process.readAll());
    run.displayStarted = QFileInfo::exists(marker);
    run.exitCode = process.exitCode();
    return run;
}

} // namespace e2e
