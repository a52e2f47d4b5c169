// The network diagram of a large plan: the layout of every node, and the rebuild after one edit.
#include "GeneratedChain.h"

#include "network/NDTaskView.h"
#include "network/NetworkDiagramOrganizer.h"
#include "network/NetworkDiagramView.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <map>

namespace {

struct Plan
{
    explicit Plan(int count)
    {
        project = Project::initWithDefaultsAndTitle(QStringLiteral("Diagram"), &document);
        project->lockDrawing();
        ids = benchplan::extendChain(project, &document, count);
        project->unlockDrawing();
        canvas.organizer()->setDocument(&document);
    }
    ~Plan() { canvas.organizer()->setDocument(nullptr); }
    VLDocument document;
    Project *project = nullptr;
    std::vector<qint64> ids;
    NetworkDiagramView canvas;
};

Plan &plan(int count)
{
    static std::map<int, std::unique_ptr<Plan>> plans;
    // The plans' canvases and observers go while the application and the notification centre still
    // exist: a static made before the centre would otherwise go after it.
    static const bool clearedWithTheApplication = (qAddPostRoutine([] { plans.clear(); }), true);
    Q_UNUSED(clearedWithTheApplication);
    auto &slot = plans[count];
    if (!slot)
        slot = std::make_unique<Plan>(count);
    return *slot;
}

// Nodes of the previous build go once the event loop gets to them: in the count, as in the window.
void freeDiscardedNodes()
{
    QCoreApplication::sendPostedEvents();
}

// The whole diagram laid out on the grid and framed again (targets: 1,000 under 50 ms, 10,000 under
// 500 ms); as in the window, the nodes of the previous build are taken back.
void BM_NetworkLayout(benchmark::State &state)
{
    Plan &p = plan(int(state.range(0)));
    for (auto _ : state) {
        p.canvas.organizer()->drawTaskViews(false);
        freeDiscardedNodes();
    }
    state.counters["columns"] = p.canvas.organizer()->columnsCount;
    state.counters["rows"] = p.canvas.organizer()->rowsCount;
}
BENCHMARK(BM_NetworkLayout)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The first build on a new canvas, as when the diagram is first shown: every node made. The canvas is
// made and freed outside the count.
void BM_NetworkFirstLayout(benchmark::State &state)
{
    Plan &p = plan(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto canvas = std::make_unique<NetworkDiagramView>();
        canvas->organizer()->setDocument(&p.document);
        state.ResumeTiming();
        canvas->organizer()->drawTaskViews(false);
        freeDiscardedNodes();
        state.PauseTiming();
        canvas.reset();
        freeDiscardedNodes();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NetworkFirstLayout)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// One title edited, then the whole diagram rebuilt with its lines (target: under 50 ms at 1,000).
void BM_NetworkRebuildAfterEdit(benchmark::State &state)
{
    Plan &p = plan(int(state.range(0)));
    p.canvas.organizer()->drawTasksAndConnectsWithSavedSelected(false);
    TaskProtocolMTG *edited = p.project->taskFromID(p.ids[p.ids.size() / 2]);
    int round = 0;
    for (auto _ : state) {
        edited->title(QStringLiteral("Edited %1").arg(++round));
        p.canvas.organizer()->drawTasksAndConnectsWithSavedSelected(false);
        freeDiscardedNodes();
    }
}
BENCHMARK(BM_NetworkRebuildAfterEdit)->Arg(1000)->Unit(benchmark::kMillisecond);

// Back on the diagram after another view, nothing changed meanwhile, as the window's view switch does
// it (target: under 300 ms at 10,000). The first switch, which builds the diagram, is outside the count.
void BM_NetworkReturnUnchanged(benchmark::State &state)
{
    Plan &p = plan(int(state.range(0)));
    NetworkDiagramViewController pane;
    pane.setIsActive(true);
    pane.setDocument(&p.document);
    for (auto _ : state) {
        state.PauseTiming();
        pane.setIsActive(false);
        state.ResumeTiming();
        pane.setIsActive(true);
        pane.setDocument(&p.document);
        freeDiscardedNodes();
    }
    pane.setIsActive(false);
}
BENCHMARK(BM_NetworkReturnUnchanged)->Arg(10000)->Unit(benchmark::kMillisecond);

// Three re-dates of a whole chain after the diagram was shown once and left (range(1) 1): away, it only
// notes the tasks each re-date names, so the re-dates cost what they cost before it was ever shown
// (range(1) 0). The event loop runs between rounds, as it does between a person's edits. With range(1) 2
// the diagram stays shown and its nodes take every re-date in.
void BM_NetworkRedatesWithTheDiagramAway(benchmark::State &state)
{
    Plan &p = plan(int(state.range(0)));
    NetworkDiagramViewController pane;
    if (state.range(1)) {
        pane.setIsActive(true);
        pane.setDocument(&p.document);
        if (state.range(1) == 1)
            pane.setIsActive(false);
    }
    auto *first = static_cast<Task *>(p.project->taskFromID(p.ids.front()));
    int round = 0;
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i)
            first->setDurationWithNumber(28800.0 * (1 + (++round % 2)));
        QCoreApplication::processEvents();
    }
    pane.setDocument(nullptr);
}
BENCHMARK(BM_NetworkRedatesWithTheDiagramAway)->Args({3000, 0})->Args({3000, 1})->Args({3000, 2})->Unit(benchmark::kMillisecond);

} // namespace
