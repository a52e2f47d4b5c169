// The undo snapshot an edit takes, alone: the chain of one-day tasks of the edit benchmark (a
// finish-to-start relation from each task to the next, one from task i to i + 3 when i is a multiple
// of 7), the first task's duration changed between snapshots from one day to two and back, so that
// every task's dates move. Each snapshot is taken with the same memo, as the undo keeper takes them,
// and kept, as the history keeps them. Sizes 1,000, 10,000 and 100,000 tasks.
// Run: TZ=Europe/Berlin ./build/bench/edit_snapshot_bench --benchmark_repetitions=5
//      --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include "EditChain.h"
#include "document/SharedRecordSerializingFactory.h"
#include "editing/ProjectSnapshot.h"

#include <QDateTime>

#include <memory>
#include <vector>

namespace {

constexpr double kDay = benchplan::kEditDay;

struct ChainPlan
{
    std::unique_ptr<VLDocument> document = std::make_unique<VLDocument>();
    Project *project = nullptr;
    Task *first = nullptr;

    explicit ChainPlan(int taskCount)
    {
        const benchplan::EditChain chain = benchplan::buildEditChain(document.get(), taskCount);
        project = chain.project;
        first = dynamic_cast<Task *>(project->taskFromID(chain.ids.front()));
    }

    // The edit without its own undo step: the duration and every date after it change.
    void edit()
    {
        project->lockDrawing();
        first->setDurationValue(first->duration() == kDay ? 2 * kDay : kDay);
        project->reDateAllTasks();
        project->unlockDrawing();
        project->calculatingCriticalPath(false);
    }
};

void BM_EditSnapshot(benchmark::State &state)
{
    ChainPlan plan(int(state.range(0)));
    SharedRecordMemo memo;
    std::vector<std::unique_ptr<ProjectSnapshot>> history;
    // The first snapshot holds every record; the ones measured share them.
    history.push_back(ProjectSnapshot::take(plan.document.get(), &memo));
    for (auto _ : state) {
        state.PauseTiming();
        plan.edit();
        state.ResumeTiming();
        history.push_back(ProjectSnapshot::take(plan.document.get(), &memo));
    }
    state.counters["snapshots"] = double(history.size());
}

} // namespace

BENCHMARK(BM_EditSnapshot)->Arg(1000)->Arg(10000)->Arg(100000)->ArgName("tasks")->Unit(benchmark::kMillisecond)->Iterations(20);
