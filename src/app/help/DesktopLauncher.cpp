#include "app/help/DesktopLauncher.h"

#include "platform/Localized.h"

#include <QCoreApplication>
#include <QProcess>

namespace DesktopLauncher {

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
    // Attached, so that its exit code can be read; the helper hands the page or the message on
    // to the browser or mail program and ends.
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(program);
    process->setArguments(arguments);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    // A missing program is known inside start(): the caller hears of it from the event loop all the same.
    auto report = [failed](const QString &reason) {
        if (failed)
            QMetaObject::invokeMethod(QCoreApplication::instance(), [failed, reason] { failed(reason); },
                                      Qt::QueuedConnection);
    };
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
                         else if (code != 0)
                             report(reasonForExitCode(program, code));
                         process->deleteLater();
                     });
    process->start();
}

} // namespace DesktopLauncher
