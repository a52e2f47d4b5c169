// Importing an interchange file of 10,000 tasks, 10,000 links, 100 resources and 10,000 assignments into
// a document, and exporting that document again (Export whole, ExportTree the window's part of it).
// Run: ./build/bench/msxml_convert_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// Peak memory of one part: /usr/bin/time -v ./build/bench/msxml_convert_bench --benchmark_filter=Import

#include <benchmark/benchmark.h>

#include "document/VLDocument.h"
#include "model/Project.h"
#include "msxml/MSPConversion.h"
#include "msxml/XMLProjectDocument.h"

namespace {

constexpr int kTasks = 10000;
constexpr int kResources = 100;

// Phases of 20 tasks under a summary task each, every task linked to the one before it with all four
// link types and lags and leads, one resource per task.
QByteArray generatedFile()
{
    QByteArray xml;
    xml.reserve(8 * 1024 * 1024);
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Project xmlns=\"http://schemas.microsoft.com/project\">\n"
           "<Title>Generated</Title><ScheduleFromStart>1</ScheduleFromStart>"
           "<StartDate>2024-01-01T08:00:00</StartDate><FinishDate>2026-12-31T17:00:00</FinishDate>"
           "<CalendarUID>1</CalendarUID>\n<Tasks>\n"
           "<Task><UID>0</UID><ID>0</ID><Name>Generated</Name><Summary>1</Summary><OutlineLevel>0</OutlineLevel></Task>\n";
    for (int uid = 1; uid <= kTasks; ++uid) {
        const bool phase = uid % 20 == 1;
        xml += "<Task><UID>" + QByteArray::number(uid) + "</UID><ID>" + QByteArray::number(uid) + "</ID><Name>Task "
               + QByteArray::number(uid) + "</Name><Type>1</Type><OutlineLevel>" + (phase ? "1" : "2")
               + "</OutlineLevel><Summary>" + (phase ? "1" : "0")
               + "</Summary><Start>2024-01-01T08:00:00</Start><Duration>PT16H0M0S</Duration><Work>PT16H0M0S</Work>";
        // A phase does not link to the task before it, which may be inside the previous phase: that link
        // goes to the first task of the phase instead, so that there are 10,000 links.
        if (uid > 2 && !phase) {
            xml += "<PredecessorLink><PredecessorUID>" + QByteArray::number(uid % 20 == 2 ? uid - 2 : uid - 1)
                   + "</PredecessorUID><Type>" + QByteArray::number(uid % 4) + "</Type><LinkLag>"
                   + QByteArray::number((uid % 7 - 3) * 600) + "</LinkLag></PredecessorLink>";
        }
        if (uid == kTasks) // two more, so that there are 10,000
            xml += "<PredecessorLink><PredecessorUID>3</PredecessorUID><Type>3</Type></PredecessorLink>"
                   "<PredecessorLink><PredecessorUID>4</PredecessorUID><Type>0</Type></PredecessorLink>";
        if (phase && uid > 1)
            xml += "<PredecessorLink><PredecessorUID>" + QByteArray::number(uid - 20) + "</PredecessorUID></PredecessorLink>";
        xml += "</Task>\n";
    }
    xml += "</Tasks>\n<Resources>\n<Resource><UID>0</UID><ID>0</ID><Type>1</Type></Resource>\n";
    for (int uid = 1; uid <= kResources; ++uid)
        xml += "<Resource><UID>" + QByteArray::number(uid) + "</UID><Name>Person " + QByteArray::number(uid)
               + "</Name><Type>1</Type><MaxUnits>1.00</MaxUnits><StandardRate>40</StandardRate></Resource>\n";
    xml += "</Resources>\n<Assignments>\n";
    for (int uid = 1; uid <= kTasks; ++uid)
        xml += "<Assignment><UID>" + QByteArray::number(uid) + "</UID><TaskUID>" + QByteArray::number(uid)
               + "</TaskUID><ResourceUID>" + QByteArray::number(uid % kResources + 1)
               + "</ResourceUID><Units>1</Units></Assignment>\n";
    xml += "</Assignments>\n</Project>\n";
    return xml;
}

const QByteArray &file()
{
    static const QByteArray bytes = generatedFile();
    return bytes;
}

// Reading the file and building the document's project from it.
void Import(benchmark::State &state)
{
    const QByteArray &bytes = file();
    for (auto _ : state) {
        const XMLProjectDocument::ReadResult read = XMLProjectDocument::readBytes(bytes);
        auto document = std::make_unique<VLDocument>();
        if (!read.project || !mspconvert::importInto(*read.project, document.get(), nullptr))
            state.SkipWithError("the import failed");
        else if (document->project()->allTasks().size() != size_t(kTasks)
                 || document->project()->allRelations().size() != size_t(kTasks))
            state.SkipWithError("the import is incomplete");
        if (state.error_occurred())
            break;
        state.PauseTiming(); // the document's teardown is not the import's
        document.reset();
        state.ResumeTiming();
    }
}

// The conversion alone, the tree already read.
void ImportTree(benchmark::State &state)
{
    const std::shared_ptr<MSPProject> tree = XMLProjectDocument::readBytes(file()).project;
    for (auto _ : state) {
        auto document = std::make_unique<VLDocument>();
        if (!mspconvert::importInto(*tree, document.get(), nullptr))
            state.SkipWithError("the import failed");
        if (state.error_occurred())
            break;
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
}

// Building the tree of the imported document and writing its text.
void Export(benchmark::State &state)
{
    const std::shared_ptr<MSPProject> tree = XMLProjectDocument::readBytes(file()).project;
    VLDocument document;
    if (!mspconvert::importInto(*tree, &document, nullptr)) {
        state.SkipWithError("the import failed");
        return;
    }
    const Date now = Date::fromSecsSinceEpoch(1714558830);
    for (auto _ : state) {
        std::shared_ptr<MSPProject> exported = mspconvert::exportProject(&document);
        XMLProjectDocument writer;
        const QByteArray text = writer.exportText(exported, now);
        if (text.isEmpty())
            state.SkipWithError("the export failed");
        benchmark::DoNotOptimize(text.constData());
    }
}

// The part of the export that holds the window: the tree taken from the model. Its text is made and
// written on a worker.
void ExportTree(benchmark::State &state)
{
    const std::shared_ptr<MSPProject> tree = XMLProjectDocument::readBytes(file()).project;
    VLDocument document;
    if (!mspconvert::importInto(*tree, &document, nullptr)) {
        state.SkipWithError("the import failed");
        return;
    }
    for (auto _ : state) {
        std::shared_ptr<MSPProject> exported = mspconvert::exportProject(&document);
        benchmark::DoNotOptimize(exported.get());
        state.PauseTiming(); // its teardown happens on the worker
        exported.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(ImportTree)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Import)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Export)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ExportTree)->Unit(benchmark::kMillisecond)->Iterations(3);
