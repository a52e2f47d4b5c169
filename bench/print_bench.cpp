// Printing the chart of a plan to PDF, the whole road: the off-screen copy, its layout for paper and
// every page drawn one at a time. Targets: 1,000 tasks under 2 s; 10,000 tasks under 15 s with the
// process under 500 MB (peak resident size, reported as PeakMB). The second argument is the pages
// across the Content pane asks for (0 keeps 100 %); Pages reports how many were drawn.
// Run: TZ=Europe/Berlin QT_QPA_PLATFORM=offscreen ./build/bench/print_bench
#include <benchmark/benchmark.h>

#include "document/VLDocument.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "print/DocumentPrinting.h"
#include "print/PrintAccessories.h"
#include "print/PrintView.h"
#include "scheduling/Relation.h"
#include "scheduling/Task.h"

#include <QTemporaryDir>

#include <sys/resource.h>

namespace {

const Date kMonday = Date(794127600.0); // Monday 2 March 2026, 08:00 in Berlin

// Ten tasks start on each working day of twelve weeks (then again from the first), two days long,
// each following the one ten places before.
std::unique_ptr<VLDocument> makePlan(int count)
{
    setDateClockForTesting(kMonday);
    auto document = std::make_unique<VLDocument>();
    Project *project = Project::initWithDefaultsAndTitle(QStringLiteral("Generated"), document.get());
    project->setStartDateValue(kMonday);
    project->setEndDateValue(kMonday.addingTimeInterval(120.0 * 86400.0));
    project->lockDrawing();
    QList<qint64> ids;
    for (int i = 0; i < count; ++i) {
        auto *task = dynamic_cast<Task *>(project->taskFromID(project->addNewTask(kTaskKind, -1)));
        task->setTitle(QStringLiteral("Task %1").arg(i + 1));
        const int day = (i / 10) % 60;
        const Date start = kMonday.addingTimeInterval(double((day / 5) * 7 + day % 5) * 86400.0);
        task->setStartDateValue(start);
        task->setEndDateValue(start.addingTimeInterval(86400.0 + 9.0 * 3600.0));
        ids.append(task->uniqueID());
        if (i >= 10 && i % 3 == 0)
            Relation::createDefaultFrom(ids[i - 10], ids[i], 0, 0.0, document.get());
    }
    project->unlockDrawing();
    return document;
}

double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_PrintChartToPdf(benchmark::State &state)
{
    std::unique_ptr<VLDocument> document = makePlan(int(state.range(0)));
    QTemporaryDir dir;
    qint64 pages = 0;
    for (auto _ : state) {
        PrintJob job(document.get(), PrintView::kChart);
        if (state.range(1) > 0)
            job.view()->printContentAccessoryController()->setContentWidth(double(state.range(1)));
        pages = job.view()->knowsPageRange();
        if (!DocumentPrinting::writePDF(*job.view(), dir.filePath(QStringLiteral("plan.pdf"))))
            state.SkipWithError("the PDF was not written");
    }
    state.counters["Pages"] = double(pages);
    state.counters["PeakMB"] = peakMegabytes();
    setDateClockForTesting(std::nullopt);
}
BENCHMARK(BM_PrintChartToPdf)->Args({1000, 0})->Args({1000, 2})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PrintChartToPdf)->Args({10000, 2})->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
