#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace e2e {

// The program under test, built beside the test program.
inline QString velmoraProgram()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../velmora"));
}

// xvfb-run's arguments for one run on a screen of the given size ("1280x800x24"). With -a it takes the
// first free display from its start number on; two runs started together from the same number both
// took one display, and one of them found no server. Each test process starts from a number of its own.
inline QStringList xvfbRunArguments(const QString &screen, const QStringList &command)
{
    const int start = 200 + int(QCoreApplication::applicationPid() % 5000);
    return QStringList{QStringLiteral("-a"), QStringLiteral("-n"), QString::number(start), QStringLiteral("-s"),
                       QStringLiteral("-screen 0 ") + screen}
        + command;
}

struct ScriptRun
{
    bool finished = false;
    // The script writes its last argument, a marker file, once the display answers.
    bool displayStarted = false;
    int exitCode = -1;
    QString output;
};

// Runs `bash script arguments... marker` under xvfb-run, in a home of its own below `folder`: no
// settings, recent files or recovery copies of the person running the tests. The bound only stops a hang:
// on a loaded machine a run that takes seconds alone takes minutes.
inline ScriptRun runScript(const QString &xvfbRun, const QString &folder, const QString &screen,
                           const QStringList &scriptAndArguments, int timeoutMilliseconds)
{
    const QString home = folder + QStringLiteral("/home");
    const QString marker = folder + QStringLiteral("/display-started");
    QDir().mkpath(home);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(xvfbRun, xvfbRunArguments(screen, QStringList{QStringLiteral("bash")} + scriptAndArguments
                                                        + QStringList{marker}));
    ScriptRun run;
    run.finished = process.waitForFinished(timeoutMilliseconds);
    run.output = QString::fromLocal8Bit(process.readAll());
    run.displayStarted = QFileInfo::exists(marker);
    run.exitCode = process.exitCode();
    return run;
}

} // namespace e2e
