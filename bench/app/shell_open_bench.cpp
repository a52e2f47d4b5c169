// Opening a package of 10,000 tasks (a chain of one-day tasks, every fifth also tied start-to-start
// to the task five before it) to its first painted document window: reading the package, building
// the window and painting it once.
// Run: TZ=Europe/Berlin QT_QPA_PLATFORM=offscreen ./build/bench/shell_open_bench --benchmark_repetitions=5
//      --benchmark_report_aggregates_only=true
// With VELMORA_BENCH_KEEP_PACKAGE=/some/Plan.vpj it only writes the package there, for timing the
// real program on it.
#include <benchmark/benchmark.h>

#include "../GeneratedChain.h"

#include "app/startup/AppDelegate.h"
#include "app/window/MainViewController.h"
#include "app/window/MainWindowController.h"
#include "document/VLDocument.h"
#include "model/Project.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int kTasks = 10000;

QString writePackage(const QString &path)
{
    auto document = VLDocument::initWithType(VLDocument::nativeTypeName());
    Project *project = document->project();
    project->lockDrawing();
    benchplan::extendChain(project, document.get(), kTasks);
    project->unlockDrawing();
    return document->saveToURL(path) ? path : QString();
}

// Notes the first paint of the window's content.
class PaintWatch : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

void BM_OpenPackageToFirstPaintedWindow(benchmark::State &state)
{
    const QByteArray keep = qgetenv("VELMORA_BENCH_KEEP_PACKAGE");
    if (!keep.isEmpty()) {
        const bool written = !writePackage(QString::fromLocal8Bit(keep)).isEmpty();
        state.SkipWithError(written ? "only wrote the package" : "the package could not be written");
        return;
    }
    static QTemporaryDir dir;
    static const QString package = writePackage(dir.filePath(QStringLiteral("Generated.vpj")));
    if (package.isEmpty()) {
        state.SkipWithError("the package could not be written");
        return;
    }
    AppDelegate delegate;
    delegate.setQuitsWhenLastWindowCloses(false);
    qint64 tasks = 0;
    for (auto _ : state) {
        PaintWatch watch;
        VLDocument *document = delegate.openDocument(package);
        if (!document) {
            state.SkipWithError("the package did not open");
            return;
        }
        MainWindowController *controller = delegate.windowControllerForDocument(document);
        QWidget *content = controller->mainViewController();
        content->installEventFilter(&watch);
        while (!watch.painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

        state.PauseTiming();
        tasks = qint64(document->project()->allTasks().size());
        content->removeEventFilter(&watch);
        controller->window()->close();
        QCoreApplication::sendPostedEvents();
        state.ResumeTiming();
    }
    state.counters["tasks"] = double(tasks);
}
BENCHMARK(BM_OpenPackageToFirstPaintedWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
