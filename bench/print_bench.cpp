// Output of a plan, the whole road: the off-screen copy, its layout for paper and every page drawn one
// at a time. Each benchmark reports Pages (pages made) and PeakMB (peak resident size of the process:
// run one benchmark per process, with --benchmark_filter, for a figure of its own).
//  - ExportPdf/tasks/content/across: File > Export as PDF of the generated plan (the large plan the
//    end-to-end test opens), content 1 chart or 2 chart and outline, at 100 % (across 0) or with the
//    Content pane asked for that many pages across. Aims: 1,000 tasks, chart and outline, at the
//    default settings under 20 s and 1 GB; 10,000 tasks at 2 pages across under 15 s and 500 MB.
//  - PreviewFirstPage/tasks: Print Preview opened on a window until its first page is drawn, at
//    100 %. Aim: under 1 s for 1,000 and 10,000 tasks.
//  - EditAfterOutput/tasks/printed: the edit of edit_speed_bench (a duration through the organizer),
//    in a process that printed twenty pages before (printed 1) or never printed (printed 0). An output
//    must not leave the allocator tuned for the rest of the session: both should be alike.
// Run: TZ=Europe/Berlin ./build/bench/print_bench --benchmark_filter='ExportPdf/1000/2/0$'
#include <benchmark/benchmark.h>

#include "../tests/testsupport/LargePlanXml.h"
#include "EditChain.h"

#include "document/VLDocument.h"
#include "editing/ProjectOrganizer.h"
#include "model/Project.h"
#include "msxml/MSPDocumentExchange.h"
#include "print/DocumentPrinting.h"
#include "print/PrintAccessories.h"
#include "print/PrintPreview.h"
#include "print/PrintView.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QWidget>

#include <map>
#include <memory>

#include <sys/resource.h>

namespace {

double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The generated large plan of `count` tasks, read as the program reads the file.
std::unique_ptr<VLDocument> largePlan(int count)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Large plan.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return nullptr;
    file.write(largeplan::mspdiPlan(count));
    file.close();
    QString error;
    return mspdocument::importDocument(path, &error);
}

void BM_ExportPdf(benchmark::State &state)
{
    std::unique_ptr<VLDocument> document = largePlan(int(state.range(0)));
    if (!document) {
        state.SkipWithError("the plan could not be read");
        return;
    }
    QTemporaryDir dir;
    qint64 pages = 0;
    for (auto _ : state) {
        PrintJob job(document.get(), quint64(state.range(1)));
        if (state.range(2) > 0)
            job.view()->printContentAccessoryController()->setContentWidth(double(state.range(2)));
        pages = job.view()->knowsPageRange();
        if (!DocumentPrinting::writePDF(*job.view(), dir.filePath(QStringLiteral("plan.pdf"))))
            state.SkipWithError("the PDF was not written");
    }
    state.counters["Pages"] = double(pages);
    state.counters["PeakMB"] = peakMegabytes();
}
BENCHMARK(BM_ExportPdf)
    ->Args({1000, PrintView::kChartAndOutline, 0})
    ->Args({1000, PrintView::kChart, 0})
    ->Args({10000, PrintView::kChartAndOutline, 2})
    ->Args({10000, PrintView::kChart, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_PreviewFirstPage(benchmark::State &state)
{
    std::unique_ptr<VLDocument> document = largePlan(int(state.range(0)));
    if (!document) {
        state.SkipWithError("the plan could not be read");
        return;
    }
    QWidget window;
    window.resize(1200, 900);
    window.show();
    qint64 pages = 0;
    for (auto _ : state) {
        PrintPreviewDialog *preview = DocumentPrinting::printPreview(document.get(), &window);
        preview->zoomBox()->setCurrentIndex(preview->zoomBox()->findData(1.0));
        // The first screenful drawn, as the preview shows it.
        preview->pages()->viewport()->grab();
        pages = preview->pages()->pageCount();
        if (preview->pages()->pagesDrawn() < 1)
            state.SkipWithError("no page was drawn");
        state.PauseTiming();
        delete preview;
        state.ResumeTiming();
    }
    state.counters["Pages"] = double(pages);
    state.counters["PeakMB"] = peakMegabytes();
}
BENCHMARK(BM_PreviewFirstPage)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

struct EditPlan
{
    std::unique_ptr<VLDocument> document = std::make_unique<VLDocument>();
    Project *project = nullptr;
    qint64 firstTask = -1;

    explicit EditPlan(int count)
    {
        const benchplan::EditChain chain = benchplan::buildEditChain(document.get(), count);
        project = chain.project;
        firstTask = chain.ids.front();
        document->editingOrganizer();
        document->undoManager();
        edit();
    }
    void edit()
    {
        auto *first = dynamic_cast<Task *>(project->taskFromID(firstTask));
        first->setDurationWithNumber(first->duration() == benchplan::kEditDay ? 2 * benchplan::kEditDay
                                                                               : benchplan::kEditDay);
        project = document->project();
    }
};

void BM_EditAfterOutput(benchmark::State &state)
{
    EditPlan plan(int(state.range(0)));
    qint64 pages = 0;
    if (state.range(1) != 0) {
        PrintJob job(plan.document.get(), PrintView::kChartAndOutline);
        QBuffer bytes;
        bytes.open(QIODevice::WriteOnly);
        QPdfWriter writer(&bytes);
        writer.setResolution(72);
        writer.setPageLayout(job.view()->printInfo().pageLayout());
        DocumentPrinting::printPages(*job.view(), writer, 1, 20);
        pages = std::min<qint64>(20, job.view()->pageCount());
    }
    for (auto _ : state)
        plan.edit();
    state.counters["Pages"] = double(pages);
    state.counters["PeakMB"] = peakMegabytes();
}
BENCHMARK(BM_EditAfterOutput)->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
