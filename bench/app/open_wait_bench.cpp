// Opening through the program what takes long to read: a package of many files beside a whole older
// copy that a stopped save left, and a vpjz of as many entries. Each round times the whole open (to
// the window, the copies judged and told, or the package unpacked and shown) and counts the longest
// stretch in which the main thread handled no event (a timer due every millisecond tells).
// Run: TZ=Europe/Berlin QT_QPA_PLATFORM=offscreen ./build/bench/open_wait_bench
#include <benchmark/benchmark.h>

#include "../PackageOfFiles.h"

#include "app/startup/AppDelegate.h"
#include "app/startup/ShellPanels.h"
#include "app/window/MainWindowController.h"
#include "document/HiddenCopyRule.h"
#include "document/VLDocument.h"
#include "document/ZipArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace {

using benchplan::copyBeside;
using benchplan::packageOfFiles;

// Alerts are noted, not shown; the unpack panel answers with the path set.
class QuietPanels : public ShellPanels
{
public:
    QString unpackTo;
    QString unpackPath(QWidget *, const UnzipPanelRequest &) override { return unpackTo; }
    void alert(QWidget *, const QString &, const QString &, const QString &) override {}
};

// The longest stretch between two turns of the main thread's events while it lives.
class StillWatch
{
public:
    StillWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_sinceTurn.restart());
        });
        m_sinceTurn.start();
        m_timer.start(1);
    }
    qint64 longestMs()
    {
        m_longest = std::max(m_longest, m_sinceTurn.elapsed());
        return m_longest;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTurn;
    qint64 m_longest = 0;
};

std::unique_ptr<AppDelegate> quietDelegate(QuietPanels **panels)
{
    auto delegate = std::make_unique<AppDelegate>();
    delegate->setQuitsWhenLastWindowCloses(false);
    delegate->setAutosaveDelay(0);
    auto quiet = std::make_unique<QuietPanels>();
    *panels = quiet.get();
    delegate->setPanels(std::move(quiet));
    return delegate;
}

void closeAll(AppDelegate &delegate)
{
    const QList<MainWindowController *> windows = delegate.windowControllers();
    for (MainWindowController *window : windows)
        window->window()->close();
    QCoreApplication::sendPostedEvents();
}

void BM_OpenBesideAStaleCopy(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString package = packageOfFiles(dir.path(), int(state.range(0)));
    if (package.isEmpty()) {
        state.SkipWithError("the package could not be made");
        return;
    }
    const QString copy = benchplan::stoppedSaveCopyPath(dir.path());
    QuietPanels *panels = nullptr;
    auto delegate = quietDelegate(&panels);
    double still = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!copyBeside(package, copy)) {
            state.SkipWithError("the copy could not be made");
            break;
        }
        QCoreApplication::processEvents();
        state.ResumeTiming();
        StillWatch watch;
        if (!delegate->openDocument(package)) {
            state.SkipWithError("the package did not open");
            break;
        }
        delegate->waitForStoppedSavesJudged();
        still = std::max(still, double(watch.longestMs()));
        state.PauseTiming();
        HiddenCopyRule::waitForRemovals();
        closeAll(*delegate);
        state.ResumeTiming();
    }
    state.counters["files"] = double(state.range(0));
    state.counters["longestStillMs"] = still;
}
BENCHMARK(BM_OpenBesideAStaleCopy)->Arg(99990)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void BM_OpenArchiveOfManyEntries(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString package = packageOfFiles(dir.path(), int(state.range(0)));
    const QString archive = dir.filePath(QStringLiteral("Many.vpjz"));
    QString error;
    if (package.isEmpty() || !ZipArchive::packFolder(package, archive, &error)) {
        state.SkipWithError(qPrintable(QStringLiteral("the archive could not be made: ") + error));
        return;
    }
    QDir(package).removeRecursively();
    QuietPanels *panels = nullptr;
    auto delegate = quietDelegate(&panels);
    double still = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        panels->unpackTo = dir.filePath(QStringLiteral("Unpacked %1.vpj").arg(++round));
        QCoreApplication::processEvents();
        state.ResumeTiming();
        StillWatch watch;
        if (!delegate->openDocument(archive)) {
            state.SkipWithError("the archive did not open");
            break;
        }
        still = std::max(still, double(watch.longestMs()));
        state.PauseTiming();
        closeAll(*delegate);
        QDir(panels->unpackTo).removeRecursively();
        state.ResumeTiming();
    }
    state.counters["entries"] = double(state.range(0));
    state.counters["longestStillMs"] = still;
}
BENCHMARK(BM_OpenArchiveOfManyEntries)->Arg(100000)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

} // namespace
