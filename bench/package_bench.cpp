// The document package with a generated plan of 10,000 tasks (a chain of one-day tasks, every fifth
// task also tied start-to-start to the task five before it): saving and opening the package, and
// writing and unpacking its vpjz; and a vpjz of a small package carrying tens of thousands of files,
// unpacked and opened.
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
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <minizip/zip.h>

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

// A vpjz of a small package with `extra` one-line files added beside its records, written whole here
// (the entries at the archive's root, as the program writes them).
QString archiveWithManyFiles(const QString &folder, int extra)
{
    auto document = generatedDocument(10);
    const QString package = folder + QStringLiteral("/Small.vpj");
    const QString archive = folder + QStringLiteral("/Many.vpjz");
    if (!document->saveToURL(package))
        return {};
    zipFile writer = zipOpen64(archive.toLocal8Bit().constData(), APPEND_STATUS_CREATE);
    if (!writer)
        return {};
    auto add = [writer](const QByteArray &name, const QByteArray &bytes) {
        return zipOpenNewFileInZip64(writer, name.constData(), nullptr, nullptr, 0, nullptr, 0, nullptr,
                                     Z_DEFLATED, Z_DEFAULT_COMPRESSION, 1) == ZIP_OK
               && zipWriteInFileInZip(writer, bytes.constData(), unsigned(bytes.size())) == ZIP_OK
               && zipCloseFileInZip(writer) == ZIP_OK;
    };
    bool written = true;
    for (const QFileInfo &file : QDir(package).entryInfoList(QDir::Files)) {
        QFile in(file.filePath());
        written = written && in.open(QIODevice::ReadOnly) && add(file.fileName().toUtf8(), in.readAll());
    }
    const QByteArray line("a line of an attachment\n");
    for (int i = 0; written && i < extra; ++i)
        written = add("Attachments/file" + QByteArray::number(i), line);
    return zipClose(writer, nullptr) == ZIP_OK && written ? archive : QString();
}

// An archive of many files (an archive may hold 100,000): unpacked and its package opened. The row stops
// at 65,000 because this minizip writes no zip64 end record, so a larger archive of its own making
// lists only 65,535 entries; one written by another zip tool opens at 100,000.
void BM_OpenArchiveOfManyFiles(benchmark::State &state)
{
    QTemporaryDir dir;
    const int extra = int(state.range(0));
    const QString archive = archiveWithManyFiles(dir.path(), extra);

    if (archive.isEmpty()) {
        state.SkipWithError("the archive could not be made");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        const QString target = dir.filePath(QStringLiteral("Unpacked%1.vpj").arg(round++));
        QString error;
        VLDocument opened;
        if (!VLZDocument::extractArchivedFileToPath(target, archive, &error) || !opened.readFromURL(target, &error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        state.PauseTiming();
        QDir(target).removeRecursively();
        state.ResumeTiming();
    }
    state.counters["files"] = double(extra);
}

} // namespace

BENCHMARK(BM_OpenArchiveOfManyFiles)->Arg(65000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_SavePackage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenPackage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteArchive)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnpackArchive)->Unit(benchmark::kMillisecond)->UseRealTime();
