#include "app/help/DesktopLauncher.h"

#include "platform/Localized.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

namespace DesktopLauncher {

namespace {

// What setsid ends with when the program cannot be run: not executable, not found.
bool couldNotRun(int code)
{
    return code == 126 || code == 127;
}

} // namespace

QString reasonForMissingProgram(const QString &program)
{
    return TQLocalized::string(QStringLiteral("“%1” could not be started; it comes with the package xdg-utils."))
        .arg(program);
}

QString reasonForExitCode(const QString &program, int code)
{
    switch (code) {
    case 2:
        return TQLocalized::string(QStringLiteral("The file does not exist."));
    case 3:
        return TQLocalized::string(QStringLiteral("No program for it was found on this computer."));
    case 4:
        return TQLocalized::string(QStringLiteral("The program for it could not carry it out."));
    default:
        return TQLocalized::string(QStringLiteral("“%1” ended with the code %2.")).arg(program).arg(code);
    }
}

void start(const QString &program, const QStringList &arguments, Failure failed)
{
    // A missing program is known inside start(): the caller hears of it from the event loop all the same.
    auto report = [failed](const QString &reason) {
        if (failed)
            QMetaObject::invokeMethod(QCoreApplication::instance(), [failed, reason] { failed(reason); },
                                      Qt::QueuedConnection);
    };
    // The helper runs in a session of its own under setsid, which waits for it and ends with its exit
    // code: the code is read here, and quitting ends only the waiter. On some desktops xdg-open stays
    // until the browser closes, and a helper of ours would be killed with the program.
    static const QString waiter = QStandardPaths::findExecutable(QStringLiteral("setsid"),
                                                                 {QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    if (waiter.isEmpty()) {
        if (!QProcess::startDetached(program, arguments))
            report(reasonForMissingProgram(program));
        return;
    }
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(waiter);
    process->setArguments(QStringList{QStringLiteral("--fork"), QStringLiteral("--wait"), program} + arguments);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::errorOccurred, process, [process, program, report](QProcess::ProcessError error) {
        // A crash is reported by `finished` as well.
        if (error != QProcess::FailedToStart)
            return;
        report(reasonForMissingProgram(program));
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::finished, process,
                     [process, program, report](int code, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit)
                             report(TQLocalized::string(QStringLiteral("“%1” stopped unexpectedly.")).arg(program));
                         else if (couldNotRun(code))
                             report(reasonForMissingProgram(program));
                         else if (code != 0)
                             report(reasonForExitCode(program, code));
                         process->deleteLater();
                     });
    // The waiter goes quietly before the application does; the helper goes on.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, process, [process] {
        process->disconnect();
        process->kill();
        process->waitForFinished(1000);
    });
    process->start();
}

} // namespace DesktopLauncher
