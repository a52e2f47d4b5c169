// The critical-path pass on a generated plan of 10,000 tasks: once with new visiting orders, as after a
// structure edit, and once with the cached orders, as after a date edit.
#include <benchmark/benchmark.h>

#include "document/VLDocument.h"
#include "model/Project.h"
#include "model/CriticalPaths.h"
#include "model/Relation.h"
#include "model/Task.h"
#include "scheduling/WeekScheduleEnvironment.h"

#include "model/SchedulingEnvironment.h"

#include <cstdint>
#include <map>
#include <memory>

namespace {

constexpr double kHour = 3600.0;

// Chains of 50 tasks of one to five days, finish-to-start; every fourth task also leads the task five
// further on in its chain by a start-to-start relation with a lag; in bundles of ten chains, every tenth
// task leads the task at its place in the next chain. All chains start at the project start, so the
// plan spans under a year, as a large real plan does.
struct GeneratedPlan
{
    std::unique_ptr<VLDocument> document = std::make_unique<VLDocument>();
    Project *project = nullptr;
    std::shared_ptr<CriticalPaths> paths;
    qsizetype relations = 0;

    // `standIn`: the plain Monday-to-Friday calendar instead of the document's working-time lines, to
    // tell the passes' own cost from that of the working-time walks.
    GeneratedPlan(int taskCount, bool standIn)
    {
        if (standIn)
            document->setSchedulingEnvironment(std::make_unique<WeekScheduleEnvironment>());
        project = Project::initWithProjectSettings(document.get());
        project->lockDrawing();
        std::uint64_t state = 2026;
        auto below = [&state](int n) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            return int((state >> 33) % std::uint64_t(n));
        };
        QList<qint64> ids;
        for (int i = 0; i < taskCount; ++i) {
            std::unique_ptr<Task> task =
                Task::initWithDefaultsAndTitle(QStringLiteral("Task %1").arg(i), i, -1, document.get());
            const double length = (1 + below(5)) * 8 * kHour;
            task->setDurationValue(length);
            task->setEffortValue(length);
            ids.append(project->addTask(std::move(task)));
        }
        auto link = [this](qint64 from, qint64 to, quint64 type, double lag) {
            const qint64 id = project->takeRelationID();
            project->addRelation(std::make_unique<Relation>(id, from, to, type, lag, document.get()));
            for (qint64 end : {from, to}) {
                TaskProtocolMTG *task = project->taskFromID(end);
                auto set = task->relations();
                set.insert(id);
                task->setRelations(set);
            }
            ++relations;
        };
        constexpr int kChain = 50;
        for (int i = 0; i < taskCount; ++i) {
            const int place = i % kChain;
            const int chain = i / kChain;
            if (place + 1 < kChain && i + 1 < taskCount)
                link(ids[i], ids[i + 1], kFinishToStart, 0.0);
            if (place % 4 == 0 && place + 5 < kChain && i + 5 < taskCount)
                link(ids[i], ids[i + 5], kStartToStart, 4 * kHour);
            if (place % 10 == 0 && chain % 10 != 9 && i + kChain < taskCount)
                link(ids[i], ids[i + kChain], kFinishToStart, 0.0);
        }
        // Links run from lower to higher index, so one sweep in index order places every task after
        // all its predecessors.
        SchedulingEnvironment *engine = project->environment();
        for (qint64 id : ids) {
            TaskProtocolMTG *task = project->taskFromID(id);
            Date start = *project->startDate();
            for (const Relation *relation : task->toMeRelationsObjectsArray()) {
                const OptionalDate bound = relation->calculateToTaskStartDate();
                if (bound && *bound > start)
                    start = *bound;
            }
            task->setStartDateValue(start);
            task->setEndDateValue(engine->addWorkTimeIntervalDuration(task, task->duration(), start, false));
        }
        project->unlockDrawing();
        project->findEndDateFromTasks();
        paths = CriticalPaths::initWithDefault(document.get());
        project->setCriticalPaths(paths);
        paths->setEnabled(true);
    }
};

// Built once per size: building is not what is measured.
GeneratedPlan &plan(int taskCount, bool standIn)
{
    static std::map<std::pair<int, bool>, std::unique_ptr<GeneratedPlan>> plans;
    std::unique_ptr<GeneratedPlan> &entry = plans[{taskCount, standIn}];
    if (!entry)
        entry = std::make_unique<GeneratedPlan>(taskCount, standIn);
    return *entry;
}

void BM_CriticalPathNewOrders(benchmark::State &state)
{
    GeneratedPlan &generated = plan(int(state.range(0)), state.range(1) != 0);
    for (auto _ : state)
        generated.project->calculatingCriticalPath(true);
    state.counters["relations"] = double(generated.relations);
    state.counters["days"] = double(generated.project->environment()->workSeconds(
                                 nullptr, generated.project->startDate(), generated.project->endDate()))
                             / (8 * kHour);
}
BENCHMARK(BM_CriticalPathNewOrders)->ArgsProduct({{1000, 10000}, {0, 1}})->ArgNames({"tasks", "standIn"})->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);

void BM_CriticalPathCachedOrders(benchmark::State &state)
{
    GeneratedPlan &generated = plan(int(state.range(0)), state.range(1) != 0);
    generated.project->calculatingCriticalPath(true);
    for (auto _ : state)
        generated.project->calculatingCriticalPath(false);
    state.counters["relations"] = double(generated.relations);
}
BENCHMARK(BM_CriticalPathCachedOrders)->ArgsProduct({{1000, 10000}, {0, 1}})->ArgNames({"tasks", "standIn"})->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);

} // namespace
