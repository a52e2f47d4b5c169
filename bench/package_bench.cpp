// The document package with a generated plan of 10,000 tasks (a chain of one-day tasks, every fifth
// task also tied start-to-start to the task five before it): saving and opening the package, and
// writing and unpacking its vpjz.
// Run: TZ=Europe/Berlin QT_QPA_PLATFORM=offscreen ./build/bench/package_bench --benchmark_repetitions=5
//      --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include "GeneratedChain.h"

#include "document/VLDocument.h"
#include "document/VLZDocument.h"
#include "model/Project.h"
#include "model/Relation.h"
#include "model/Task.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace {

const Date kToday = Date(788947200.0);
constexpr int kTasks = 10000;

std::unique_ptr<VLDocument> generatedDocument(int count)
{
    auto document = VLDocument::initWithType(VLDocument::nativeTypeName());
    Project *project = document->project();
    project->lockDrawing();
    benchplan::extendChain(project, document.get(), count);
    project->unlockDrawing();
    return document;
}

// One document and one saved package shared by the four measurements.
struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<VLDocument> document;
    QString package;
    QString archive;

    static Fixture &shared()
    {
        static Fixture fixture;
        return fixture;
    }

private:
    Fixture()
    {
        setDateClockForTesting(kToday);
        document = generatedDocument(kTasks);
        package = dir.filePath(QStringLiteral("Generated.vpj"));
        archive = dir.filePath(QStringLiteral("Generated.vpjz"));
        document->saveToURL(package);
        document->save_VPJZ_Format(archive);
    }
};

void BM_SavePackage(benchmark::State &state)
{
    Fixture &fixture = Fixture::shared();
    for (auto _ : state) {
        fixture.document->updateChangeCount(VLDocument::kChangeDone);
        if (!fixture.document->saveDocument())
            state.SkipWithError("save failed");
    }
    state.counters["tasks"] = double(fixture.document->project()->allTasks().size());
}

void BM_OpenPackage(benchmark::State &state)
{
    Fixture &fixture = Fixture::shared();
    std::unique_ptr<VLDocument> opened;
    for (auto _ : state) {
        // The teardown of the previous document is not part of the open.
        state.PauseTiming();
        opened.reset();
        state.ResumeTiming();
        opened = std::make_unique<VLDocument>();
        if (!opened->readFromURL(fixture.package))
            state.SkipWithError("open failed");
    }
    state.counters["tasks"] = opened ? double(opened->project()->allTasks().size()) : 0.0;
}

void BM_WriteArchive(benchmark::State &state)
{
    Fixture &fixture = Fixture::shared();
    for (auto _ : state) {
        if (!fixture.document->save_VPJZ_Format(fixture.archive))
            state.SkipWithError("archive failed");
    }
}

void BM_UnpackArchive(benchmark::State &state)
{
    Fixture &fixture = Fixture::shared();
    int round = 0;
    for (auto _ : state) {
        const QString target = fixture.dir.filePath(QStringLiteral("Unpacked%1.vpj").arg(round++));
        if (!VLZDocument::extractArchivedFileToPath(target, fixture.archive))
            state.SkipWithError("unpack failed");
        state.PauseTiming();
        QDir(target).removeRecursively();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_SavePackage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenPackage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteArchive)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnpackArchive)->Unit(benchmark::kMillisecond)->UseRealTime();
