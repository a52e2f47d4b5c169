// Connectors of a large plan: routing all of them, and the redraw after one task moved.
#include "../GeneratedChain.h"

#include "chart/bars/ChartBarFrames.h"
#include "chart/connectors/ConnectionOrganizer.h"
#include "chart/pane/GanttView.h"
#include "model/ProjectSettings.h"
#include "platform/DateLib.h"

#include <benchmark/benchmark.h>

namespace {

// The rows as the connectors see them: frames kept per task, as the rows keep theirs.
class Frames : public ChartBarFrames
{
public:
    QRectF rowFrameForTask(qint64 taskID) const override { return rows.value(taskID); }
    QRectF barFrameForTask(qint64 taskID) const override { return bars.value(taskID); }
    QHash<qint64, QRectF> rows;
    QHash<qint64, QRectF> bars;
};

struct Plan
{
    Plan()
    {
        project = Project::initWithDefaultsAndTitle(QStringLiteral("Connectors"), &document);
        project->lockDrawing();
        ids = benchplan::extendChain(project, &document, 10000);
        project->unlockDrawing();
        canvas = std::make_unique<GanttView>(&document);
        canvas->resize(1200, 800);
        canvas->startConfiguration();
        for (size_t i = 0; i < ids.size(); ++i) {
            const TaskProtocolMTG *task = project->taskFromID(ids[i]);
            const QRectF row(0.0, 34.0 + 30.0 * double(i), canvas->canvasWidth(), 30.0);
            const double left = canvas->xForDate(*task->startDate());
            const double right = canvas->xForDate(*task->endDate());
            frames.rows.insert(ids[i], row);
            frames.bars.insert(ids[i], QRectF(left, row.top() + 6.0, right - left, 18.0));
        }
        keeper = canvas->connectionOrganizer();
        keeper->setBarFrames(&frames);
        keeper->reDrawAllArrowsConnections();
    }
    VLDocument document;
    Project *project = nullptr;
    std::vector<qint64> ids;
    std::unique_ptr<GanttView> canvas;
    Frames frames;
    ConnectionOrganizer *keeper = nullptr;
};

Plan &plan()
{
    static Plan instance;
    return instance;
}

void BM_RouteAllConnectors(benchmark::State &state)
{
    Plan &p = plan();
    double shift = 1.0;
    for (auto _ : state) {
        state.PauseTiming();
        for (QRectF &bar : p.frames.bars)
            bar.translate(shift, 0.0);
        shift = -shift;
        state.ResumeTiming();
        p.keeper->reDrawAllArrowsConnections();
    }
    state.counters["relations"] = double(p.project->relations().size());
}
BENCHMARK(BM_RouteAllConnectors)->Unit(benchmark::kMillisecond);

// One task's bar moved, then the redraw of all rows that the critical-path pass asks for.
void BM_RedrawAfterOneTaskMoves(benchmark::State &state)
{
    Plan &p = plan();
    const qint64 moved = p.ids[p.ids.size() / 2];
    double shift = 12.0;
    const qint64 before = p.keeper->routings();
    for (auto _ : state) {
        p.frames.bars[moved].translate(shift, 0.0);
        shift = -shift;
        p.keeper->reDrawAllArrowsConnections();
    }
    state.counters["rerouted"] = double(p.keeper->routings() - before) / double(state.iterations());
}
BENCHMARK(BM_RedrawAfterOneTaskMoves)->Unit(benchmark::kMillisecond);

// The same when the rows tell which task moved: only its connectors are looked at.
void BM_RedrawConnectorsOfOneMovedTask(benchmark::State &state)
{
    Plan &p = plan();
    const qint64 moved = p.ids[p.ids.size() / 2];
    double shift = 12.0;
    for (auto _ : state) {
        p.frames.bars[moved].translate(shift, 0.0);
        shift = -shift;
        p.keeper->reDrawArrowsConnectionsForTasks({moved});
    }
}
BENCHMARK(BM_RedrawConnectorsOfOneMovedTask)->Unit(benchmark::kMicrosecond);

} // namespace
