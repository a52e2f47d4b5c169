// A whole project to and from bytes through its record: a generated plan of N one-day tasks in a
// chain, every fifth task also tied to the task five before it, four resources, every task assigned.
// ProjectToSavedBytes writes the same bytes the way a save does.
// Run: TZ=Europe/Berlin ./build/bench/records_project_bench --benchmark_repetitions=5
//      --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include "GeneratedChain.h"

#include "document/PackageRecords.h"
#include "document/ProjectSerializingFactory.h"
#include "document/SerializingFactory.h"
#include "document/VLDocument.h"
#include "model/Materials.h"
#include "model/Project.h"
#include "model/Relation.h"
#include "model/Task.h"
#include "scheduling/WeekScheduleEnvironment.h"

#include <memory>

namespace {

const Date kToday = Date(788947200.0); // Monday 2026-01-05, roughly

struct Plan
{
    std::unique_ptr<VLDocument> document;
    Project *project = nullptr;
};

Plan buildPlan(int count)
{
    Plan plan;
    plan.document = std::make_unique<VLDocument>();
    plan.document->setSchedulingEnvironment(std::make_unique<WeekScheduleEnvironment>());
    VLDocument *document = plan.document.get();
    Project *project = Project::initWithDefaultsAndTitle(QStringLiteral("Generated"), document);
    plan.project = project;
    project->lockDrawing();
    const std::vector<qint64> ids = benchplan::extendChain(project, document, count);
    project->addResource();
    project->addResource();
    project->addResourceObject(Materials::initWithDefaultsAndTitle(QStringLiteral("Cement"), document));
    const QList<qint64> resources = project->resourcesOrder();
    for (size_t i = 0; i < ids.size(); ++i) {
        TaskProtocolMTG *task = project->taskFromID(ids[i]);
        task->setResourcesValue({{resources.at(qsizetype(i) % resources.size()), 100.0}});
        task->sortedResources();
    }
    project->unlockDrawing();
    return plan;
}

void BM_ProjectToBytes(benchmark::State &state)
{
    setDateClockForTesting(kToday);
    const int count = int(state.range(0));
    const Plan plan = buildPlan(count);
    qsizetype bytes = 0;
    for (auto _ : state) {
        const auto record = ProjectSerializingFactory::initWithProject(*plan.project, plan.document.get());
        const QByteArray data = KeyedArchiver::archivedDataWithRootObject(*record);
        bytes = data.size();
        benchmark::DoNotOptimize(data.constData());
    }
    state.counters["bytes"] = double(bytes);
    state.counters["bytesPerTask"] = double(bytes) / count;
    setDateClockForTesting(std::nullopt);
}
BENCHMARK(BM_ProjectToBytes)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same bytes as a save writes them, each item's record made only while it is written.
void BM_ProjectToSavedBytes(benchmark::State &state)
{
    setDateClockForTesting(kToday);
    const Plan plan = buildPlan(int(state.range(0)));
    for (auto _ : state) {
        const QByteArray data = PackageRecords::projectData(*plan.project, plan.document.get());
        benchmark::DoNotOptimize(data.constData());
    }
    setDateClockForTesting(std::nullopt);
}
BENCHMARK(BM_ProjectToSavedBytes)->Arg(10000)->Unit(benchmark::kMillisecond);

// Bytes to a rebuilt project, while the document keeps its present one (as an undo does).
void BM_ProjectFromBytes(benchmark::State &state)
{
    setDateClockForTesting(kToday);
    const Plan plan = buildPlan(int(state.range(0)));
    const QByteArray data = KeyedArchiver::archivedDataWithRootObject(
        *ProjectSerializingFactory::initWithProject(*plan.project, plan.document.get()));
    for (auto _ : state) {
        const auto record = KeyedUnarchiver::unarchivedRootObjectOfClass<ProjectSerializingFactory>(
            data, SerializingFactory::recordClassRegistry());
        record->setDocument(plan.document.get());
        std::unique_ptr<Project> rebuilt(record->deserializedProject());
        benchmark::DoNotOptimize(rebuilt.get());
        state.PauseTiming();
        rebuilt.reset();
        state.ResumeTiming();
    }
    setDateClockForTesting(std::nullopt);
}
BENCHMARK(BM_ProjectFromBytes)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
