#include <QApplication>
#include <QThreadPool>

#include "app/startup/AppDelegate.h"
#include "app/startup/CommandLine.h"
#include "app/startup/ShellApplicationInfo.h"
#include "app/startup/InstanceChannel.h"
#include "app/startup/ShellApplication.h"
#include "platform/HugePageHeap.h"
#include "platform/MemoryShortage.h"

#include <cstdlib>
#include <new>

#if !defined(__SANITIZE_ADDRESS__)
// The program's requests are refused a little before the room runs out (see MemoryShortage).
void *operator new(std::size_t size)
{
    return MemoryShortage::allocate(size);
}

// Far more than the pool's work nests (encoding a plan, writing a file, filling a span of pixels).
constexpr uint kPoolThreadStackBytes = 1u << 20;
#endif

int main(int argc, char **argv)
{
    hugepageheap::restartWithHugePages(argv);
    MemoryShortage::holdReserve();
    // Files are kept from Qt's options; it is given the rest.
    CommandLine commandLine(argc, argv);
    ShellApplication app(commandLine.qtArgc(), commandLine.qtArgv());
#if !defined(__SANITIZE_ADDRESS__)
    // The shared pool's threads (the toolkit's drawing splits its fills among them, and waits for each
    // one it meant to start) ask for little room: where memory runs out the system refuses a thread
    // whose stack it cannot place, and the pool neither says so nor runs that work. The sanitizer's
    // frames are several times larger: its build keeps the system's stacks.
    QThreadPool::globalInstance()->setStackSize(kPoolThreadStackBytes);
#endif
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setOrganizationName(QStringLiteral("Velmora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velmora"));
    QApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("velmora"));
    // The delegate ends the application once the last window's document has been reviewed.
    QApplication::setQuitOnLastWindowClosed(false);

    AppDelegate delegate;
    delegate.setInstanceChannel(std::make_unique<InstanceChannel>());
    delegate.endOnTerminationSignals();
    QApplication::setWindowIcon(delegate.applicationInfo()->appIcon());
    delegate.applicationWillFinishLaunching();
    // Every file went to the instance that has it open, or failed to open (each after its alert):
    // nothing to show. Queued: the launch may finish before the event loop runs.
    QObject::connect(
        &delegate, &AppDelegate::launchFinished, &app,
        [&delegate] {
            if (delegate.windowControllers().isEmpty())
                QCoreApplication::exit(delegate.launchHandedEverythingOver() ? 0 : 1);
        },
        Qt::QueuedConnection);
    delegate.applicationDidFinishLaunching(commandLine.files());
    return QApplication::exec();
}
