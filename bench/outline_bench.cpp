// Outline edits on a generated plan of about 10,000 items in groups three levels deep: 10 top groups,
// each of 10 groups, each of 10 groups of 9 tasks chained finish-to-start; within a middle group the
// ten inner groups follow one another. Stand-in Monday-to-Friday calendar.
// Run: TZ=Europe/Berlin ./build/bench/outline_bench --benchmark_repetitions=5
//      --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include "document/VLDocument.h"
#include "model/Project.h"
#include "model/Group.h"
#include "model/Relation.h"
#include "model/Task.h"
#include "scheduling/WeekScheduleEnvironment.h"

#include <memory>

namespace {

const Date kToday = Date(788947200.0); // Monday 2026-01-05, morning

struct Plan
{
    std::unique_ptr<VLDocument> document;
    Project *project = nullptr;
    std::vector<qint64> topGroups;
    std::vector<qint64> middleGroups;
    std::vector<qint64> tasks;
};

qint64 addGroup(Plan &plan, qint64 father)
{
    const qint64 id = plan.project->addTask(
        Group::initWithDefaultsAndTitle(QStringLiteral("Group"), -1, father, plan.document.get()));
    plan.project->taskFromID(id)->father(father);
    return id;
}

qint64 addTask(Plan &plan, qint64 father)
{
    const qint64 id = plan.project->addTask(
        Task::initWithDefaultsAndTitle(QStringLiteral("Task"), -1, father, plan.document.get()));
    plan.project->taskFromID(id)->father(father);
    return id;
}

std::unique_ptr<Plan> buildPlan()
{
    auto plan = std::make_unique<Plan>();
    plan->document = std::make_unique<VLDocument>();
    plan->document->setSchedulingEnvironment(std::make_unique<WeekScheduleEnvironment>());
    plan->project = Project::initWithDefaultsAndTitle(QStringLiteral("Generated"), plan->document.get());
    Project *project = plan->project;
    project->removeTask(0);
    project->lockDrawing();
    {
        DeferProjectReload deferProject(project);
        GroupReloadBatch batch(project);
        for (int top = 0; top < 10; ++top) {
            const qint64 topID = addGroup(*plan, -1);
            plan->topGroups.push_back(topID);
            for (int middle = 0; middle < 10; ++middle) {
                const qint64 middleID = addGroup(*plan, topID);
                plan->middleGroups.push_back(middleID);
                qint64 previousInner = -1;
                for (int inner = 0; inner < 10; ++inner) {
                    const qint64 innerID = addGroup(*plan, middleID);
                    qint64 previous = -1;
                    for (int i = 0; i < 9; ++i) {
                        const qint64 id = addTask(*plan, innerID);
                        plan->tasks.push_back(id);
                        if (previous >= 0)
                            Relation::createDefaultFrom(previous, id, plan->document.get());
                        previous = id;
                    }
                    if (previousInner >= 0)
                        Relation::createDefaultFrom(previousInner, innerID, plan->document.get());
                    previousInner = innerID;
                }
            }
        }
    }
    project->unlockDrawing();
    project->formWBSStrings();
    project->reloadTasks();
    return plan;
}

// A task in the middle of an inner group in the middle of the plan: its change runs through the rest
// of its inner group, the inner groups after it in the same middle group, and up to the top.
void BM_DurationChangeDeepInTheOutline(benchmark::State &state)
{
    setDateClockForTesting(kToday);
    auto plan = buildPlan();
    auto *task = dynamic_cast<Task *>(plan->project->taskFromID(plan->tasks[plan->tasks.size() / 2 + 4]));
    bool longer = true;
    for (auto _ : state) {
        task->duration(longer ? 2 * 28800.0 : 28800.0);
        longer = !longer;
    }
    state.counters["items"] = double(plan->project->allTasks().size());
    setDateClockForTesting(std::nullopt);
}

// A middle group (10 inner groups of 9 tasks: 101 items) moves to the end of another top group and back.
void BM_MoveGroupOf100Tasks(benchmark::State &state)
{
    setDateClockForTesting(kToday);
    auto plan = buildPlan();
    const qint64 moving = plan->middleGroups[45];
    const qint64 home = plan->topGroups[4];
    const qint64 away = plan->topGroups[7];
    bool toAway = true;
    for (auto _ : state) {
        plan->project->moveTasks(QSet<qint64>{moving}, toAway ? away : home, true);
        toAway = !toAway;
    }
    state.counters["moved"] = double(plan->project->taskFromID(moving)->attachedChildren().size() + 1);
    setDateClockForTesting(std::nullopt);
}

// 1,000 tasks, spread over two top groups, go into one new group.
void BM_Group1000SelectedTasks(benchmark::State &state)
{
    setDateClockForTesting(kToday);
    for (auto _ : state) {
        state.PauseTiming();
        auto plan = buildPlan();
        QSet<qint64> selected;
        for (size_t i = 500; i < 1500; ++i)
            selected.insert(plan->tasks[i]);
        state.ResumeTiming();
        benchmark::DoNotOptimize(plan->project->groupTasks(selected));
        state.PauseTiming();
        plan.reset();
        state.ResumeTiming();
    }
    setDateClockForTesting(std::nullopt);
}

} // namespace

BENCHMARK(BM_DurationChangeDeepInTheOutline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveGroupOf100Tasks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Group1000SelectedTasks)->Unit(benchmark::kMillisecond)->Iterations(3);
