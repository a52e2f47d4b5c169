// A work resource with 1,000 assigned tasks: moving one of them brings the resource's costs and load
// pieces up to date; assigning the resource to 1,000 selected tasks.
// Run: TZ=Europe/Berlin ./build/bench/resources_bench
#include <benchmark/benchmark.h>

#include "document/VLDocument.h"
#include "model/Project.h"
#include "model/Staff.h"
#include "platform/DateLib.h"
#include "model/Relation.h"
#include "model/Task.h"

#include <memory>

namespace {

constexpr int kTasks = 1000;

struct Plan
{
    std::unique_ptr<VLDocument> document;
    Project *project = nullptr;
    Staff *staff = nullptr;
    std::vector<Task *> tasks;
};

// 1,000 tasks of one to five working days, spread over a year so that many overlap, and one person
// with costs; nothing assigned yet.
Plan buildPlan()
{
    Plan plan;
    plan.document = std::make_unique<VLDocument>();
    plan.project = Project::initWithDefaultsAndTitle(QStringLiteral("Busy"), plan.document.get());
    plan.staff = dynamic_cast<Staff *>(plan.project->resourceFromID(plan.project->addResource()));
    plan.staff->costToUse(100);
    plan.staff->costPerHour(25);
    plan.project->lockDrawing();
    const Date start = *plan.project->startDate();
    for (int i = 0; i < kTasks; ++i) {
        auto task = Task::initWithDefaultsAndTitle(QStringLiteral("Task %1").arg(i + 1), -1, -1, plan.document.get());
        Task *t = task.get();
        plan.project->addTask(std::move(task));
        const int days = 1 + (i * 7) % 5;
        const Date from = DateLib::addingDays((i * 37) % 365, start);
        t->setStartDateValue(from);
        t->setEndDateValue(DateLib::addingDays(days, from));
        plan.tasks.push_back(t);
    }
    plan.project->unlockDrawing();
    return plan;
}

void assignAll(Plan &plan)
{
    ResourceReloadBatch batch;
    for (Task *t : plan.tasks)
        t->addResourceWithID(plan.staff->uniqueID());
}

void BM_MoveOneTaskOfBusyResource(benchmark::State &state)
{
    Plan plan = buildPlan();
    assignAll(plan);
    Task *moved = plan.tasks[kTasks / 2];
    const Date first = *moved->startDate();
    const Date second = DateLib::addingDays(14, first);
    bool toSecond = true;
    for (auto _ : state) {
        moved->startDate(toSecond ? second : first);
        toSecond = !toSecond;
        benchmark::DoNotOptimize(plan.staff->totalCost());
    }
    state.counters["pieces"] = double(plan.staff->periodsForVisualDiagram().count());
    state.counters["tasks"] = double(plan.staff->tasks().size());
}
BENCHMARK(BM_MoveOneTaskOfBusyResource)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The editing organizer's assignment of one resource to a selection: one reload of the resource at
// the end instead of one per task.
void BM_AssignResourceToThousandSelectedTasks(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Plan plan = buildPlan();
        state.ResumeTiming();
        assignAll(plan);
        benchmark::DoNotOptimize(plan.staff->totalCost());
        state.PauseTiming();
        plan = Plan();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AssignResourceToThousandSelectedTasks)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The same, one task after the other without gathering the reloads: each assignment rebuilds the
// resource's whole load. Kept to show what the batch saves.
void BM_AssignResourceToThousandTasksOneByOne(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Plan plan = buildPlan();
        state.ResumeTiming();
        for (Task *t : plan.tasks)
            t->addResourceWithID(plan.staff->uniqueID());
        benchmark::DoNotOptimize(plan.staff->totalCost());
        state.PauseTiming();
        plan = Plan();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AssignResourceToThousandTasksOneByOne)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->Iterations(1)
    ->ReportAggregatesOnly(true);

// A chain of 1,000 tasks of one person, each finish-to-start after the one before: moving the first
// re-dates all of them, and the person's load is rebuilt once for the whole pass.
void BM_MoveFirstOfAChainOfOnePerson(benchmark::State &state)
{
    Plan plan = buildPlan();
    plan.project->lockDrawing();
    for (int i = 1; i < kTasks; ++i)
        Relation::createDefaultFrom(plan.tasks[size_t(i - 1)]->uniqueID(), plan.tasks[size_t(i)]->uniqueID(),
                                    plan.document.get());
    plan.project->unlockDrawing();
    assignAll(plan);
    Task *first = plan.tasks.front();
    const Date from = *first->startDate();
    const Date later = DateLib::addingDays(7, from);
    bool toLater = true;
    for (auto _ : state) {
        first->startDate(toLater ? later : from);
        toLater = !toLater;
        benchmark::DoNotOptimize(plan.staff->totalCost());
    }
    state.counters["pieces"] = double(plan.staff->periodsForVisualDiagram().count());
}
BENCHMARK(BM_MoveFirstOfAChainOfOnePerson)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace
