#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Starts one of the desktop's helpers (xdg-open, xdg-email) with an argument list, never a shell
// line, in a session of its own that outlives the program, and tells the caller when it could not be
// started or ended saying it failed: both helpers start and report success before any browser or
// mail program is found.
namespace DesktopLauncher {

// Called at most once, from the event loop, with a sentence saying what went wrong.
using Failure = std::function<void(const QString &reason)>;

void start(const QString &program, const QStringList &arguments, Failure failed);

// The sentence for a helper that ended with this exit code (the codes the xdg helpers share).
QString reasonForExitCode(const QString &program, int code);
// The sentence for a helper that could not be started at all.
QString reasonForMissingProgram(const QString &program);

} // namespace DesktopLauncher
