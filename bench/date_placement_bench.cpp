// Placing a task at the far edge of the dates the outline's date cells accept, on the document's own
// working-time engine, which builds the calendar out from the project as far as the date.
// Run: TZ=Europe/Berlin ./build/bench/date_placement_bench --benchmark_repetitions=5
//      --benchmark_report_aggregates_only=true
// Target: under 500 ms for the farthest accepted date either way, on a fresh document (nothing built
// yet beyond the project's first year), so that no accepted date blocks the window for long.
#include <benchmark/benchmark.h>

#include "document/VLDocument.h"
#include "model/Project.h"
#include "model/Task.h"
#include "table/cells/DateGanttTableCell.h"

#include <memory>

namespace {

void placeAtTheEdge(benchmark::State &state, bool forward)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<VLDocument>();
        Project *project = Project::initWithDefaultsAndTitle(QStringLiteral("Plan"), document.get());
        const qint64 id = project->addNewTask(kTaskKind, -1);
        auto *task = dynamic_cast<Task *>(project->taskFromID(id));
        const auto [earliest, latest] = DateGanttTableCell::placeableRange(document.get());
        if (!forward)
            project->direction(kDirectionBackward);
        state.ResumeTiming();
        if (forward)
            task->startDate(latest);
        else
            task->endDate(earliest);
        benchmark::DoNotOptimize(task->endDate());
        state.counters["has_end"] = task->endDate().has_value() ? 1 : 0;
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
}

void BM_ForwardStartAtTheLatestDate(benchmark::State &state)
{
    placeAtTheEdge(state, true);
}
BENCHMARK(BM_ForwardStartAtTheLatestDate)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BackwardEndAtTheEarliestDate(benchmark::State &state)
{
    placeAtTheEdge(state, false);
}
BENCHMARK(BM_BackwardEndAtTheEarliestDate)->Unit(benchmark::kMillisecond)->Iterations(3);

// A small backward plan (a chain of 20 tasks) given an earlier project end, as the project inspector
// sets it: range(0) days earlier (target: under 50 ms).
void BM_BackwardProjectEndMovedEarlier(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<VLDocument>();
        Project *project = Project::initWithDefaultsAndTitle(QStringLiteral("Plan"), document.get());
        qint64 previous = -1;
        for (int i = 0; i < 20; ++i)
            previous = project->addNewTask(kTaskKind, previous);
        project->direction(kDirectionBackward);
        const Date end = *project->endDate();
        state.ResumeTiming();
        project->endDate(end.addingTimeInterval(-86400.0 * double(state.range(0))));
        benchmark::DoNotOptimize(project->startDate());
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BackwardProjectEndMovedEarlier)->Arg(7)->Arg(365)->Arg(3650)->Arg(36500)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
