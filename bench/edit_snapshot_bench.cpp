// The undo snapshot an edit takes, alone: the chain of one-day tasks of the edit benchmark (a
// finish-to-start relation from each task to the next, one from task i to i + 3 when i is a multiple
// of 7), the first task's duration changed between snapshots from one day to two and back, so that
// every task's dates move. Each snapshot is taken with the same memo, as the undo keeper takes them,
// and kept, as the history keeps them. Sizes 1,000, 10,000 and 100,000 tasks.
// Run: TZ=Europe/Berlin ./build/bench/edit_snapshot_bench --benchmark_repetitions=5
//      --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include "document/SharedRecordSerializingFactory.h"
#include "document/VLDocument.h"
#include "editing/ProjectSnapshot.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "scheduling/CriticalPaths.h"
#include "scheduling/Relation.h"
#include "scheduling/Task.h"

#include <QDateTime>

#include <memory>
#include <vector>

namespace {

constexpr double kDay = 8 * 3600.0;

struct ChainPlan
{
    std::unique_ptr<VLDocument> document = std::make_unique<VLDocument>();
    Project *project = nullptr;
    Task *first = nullptr;

    explicit ChainPlan(int taskCount)
    {
        VLDocument *doc = document.get();
        project = Project::initWithProjectSettings(doc);
        project->setStartDateValue(Date::fromQDateTime(QDateTime(QDate(2024, 1, 1), QTime(8, 0))));
        project->lockDrawing();
        std::vector<qint64> ids;
        ids.reserve(size_t(taskCount));
        for (int i = 0; i < taskCount; ++i) {
            std::unique_ptr<Task> task = Task::initWithDefaultsAndTitle(QStringLiteral("Task %1").arg(i + 1), i, -1, doc);
            task->setDurationValue(kDay);
            task->setEffortValue(kDay);
            ids.push_back(project->addTask(std::move(task)));
        }
        auto link = [&](qint64 from, qint64 to) {
            const qint64 id = project->takeRelationID();
            project->addRelation(std::make_unique<Relation>(id, from, to, kFinishToStart, 0.0, doc));
            for (qint64 end : {from, to})
                project->taskFromID(end)->addRelationWithID(id);
        };
        for (int i = 0; i + 1 < taskCount; ++i) {
            link(ids[size_t(i)], ids[size_t(i + 1)]);
            if (i % 7 == 0 && i + 3 < taskCount)
                link(ids[size_t(i)], ids[size_t(i + 3)]);
        }
        project->reDateAllTasks();
        project->unlockDrawing();
        project->findEndDateFromTasks();
        doc->projectSetings()->criticalPath()->setEnabled(true);
        first = dynamic_cast<Task *>(project->taskFromID(ids.front()));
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
