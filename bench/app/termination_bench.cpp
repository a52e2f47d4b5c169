// A signal ending the program with an edited document open: from the SIGTERM to the process gone,
// while the recovery copy of what the document holds is written (over the copy an autosave left a
// moment before) and made durable: a package of 99,990 files, and a plan of 20,000 tasks; and a plan
// of 20,000 tasks whose autosave's copy already holds all there is, which is not written again.
// Counters: record_bytes, the size of the record of taken files the copy left.
// Run: TZ=Europe/Berlin QT_QPA_PLATFORM=offscreen ./build/bench/termination_bench
#include <benchmark/benchmark.h>

#include "../PackageOfFiles.h"

#include "app/startup/AppDelegate.h"
#include "app/startup/ShellPanels.h"
#include "document/TakenFiles.h"
#include "document/VLDocument.h"
#include "model/Project.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>

namespace {

// Set in the child the benchmark starts: the package it opens, and the recovery folder.
const char kChildPackage[] = "VELMORA_BENCH_END_PACKAGE";
const char kChildRecovery[] = "VELMORA_BENCH_END_RECOVERY";
// Set when the child is not to edit again after the autosave.
const char kChildUpToDate[] = "VELMORA_BENCH_END_UP_TO_DATE";

// Alerts are noted, not shown.
class QuietPanels : public ShellPanels
{
public:
    void alert(QWidget *, const QString &, const QString &, const QString &) override {}
};

void edit(VLDocument *document, const QString &notes)
{
    document->project()->setNotes(notes);
    document->updateChangeCount(VLDocument::kChangeDone);
}

// In the child: the package opened and edited, autosaved, edited again (unless told not to); then
// waiting for the signal.
void BM_EndChild(benchmark::State &state)
{
    for (auto _ : state) {
        AppDelegate delegate;
        delegate.setQuitsWhenLastWindowCloses(false);
        delegate.setPanels(std::make_unique<QuietPanels>());
        delegate.setRecoveryFolder(qEnvironmentVariable(kChildRecovery));
        delegate.setAutosaveDelay(3600 * 1000);
        delegate.endOnTerminationSignals();
        VLDocument *document = delegate.openDocument(qEnvironmentVariable(kChildPackage));
        if (!document) {
            state.SkipWithError("the package did not open");
            return;
        }
        edit(document, QStringLiteral("autosaved"));
        if (!document->autosave()) {
            state.SkipWithError("the autosave failed");
            return;
        }
        if (!qEnvironmentVariableIsSet(kChildUpToDate))
            edit(document, QStringLiteral("edited before the end"));
        std::printf("ready\n");
        std::fflush(stdout);
        QCoreApplication::exec();
        state.SkipWithError("the event loop ended without the signal ending the process");
    }
}

int childRegistered = [] {
    if (qEnvironmentVariableIsSet(kChildPackage))
        benchmark::RegisterBenchmark("BM_EndChild", BM_EndChild)->Iterations(1);
    return 0;
}();

// "Many.vpj" of `files` files, or "Plan.vpj" of a chain of `tasks` tasks, in the folder.
QString packageToEnd(const QString &folder, int files, int tasks)
{
    if (files > 0)
        return benchplan::packageOfFiles(folder, files);
    auto document = VLDocument::initWithType(VLDocument::nativeTypeName());
    Project *project = document->project();
    project->lockDrawing();
    benchplan::extendChain(project, document.get(), tasks);
    project->unlockDrawing();
    const QString package = folder + QStringLiteral("/Plan.vpj");
    return document->saveToURL(package) ? package : QString();
}

// Each iteration starts the child, waits until it is ready and times the SIGTERM to its end.
void endBySignal(benchmark::State &state, int files, int tasks, bool upToDate = false)
{
    QTemporaryDir dir;
    const QString package = packageToEnd(dir.path(), files, tasks);
    if (package.isEmpty()) {
        state.SkipWithError("the package could not be made");
        return;
    }
    const QString recovery = dir.filePath(QStringLiteral("Recovery"));
    qint64 recordBytes = 0;
    for (auto _ : state) {
        QDir(recovery).removeRecursively();
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kChildPackage), package);
        environment.insert(QString::fromLatin1(kChildRecovery), recovery);
        if (upToDate)
            environment.insert(QString::fromLatin1(kChildUpToDate), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--benchmark_filter=^BM_EndChild")});
        QByteArray seen;
        while (!seen.contains("ready\n") && child.state() != QProcess::NotRunning)
            seen += child.waitForReadyRead(1000) ? child.readAll() : QByteArray();
        if (!seen.contains("ready\n")) {
            state.SkipWithError(("the child did not get ready: " + seen).constData());
            return;
        }
        QElapsedTimer ended;
        ended.start();
        ::kill(pid_t(child.processId()), SIGTERM);
        if (!child.waitForFinished(120000)) {
            child.kill();
            child.waitForFinished();
            state.SkipWithError("the child did not end within 120 s of the signal");
            return;
        }
        state.SetIterationTime(double(ended.nsecsElapsed()) / 1e9);
        recordBytes = 0;
        for (QDirIterator it(recovery, {TakenFiles::entryName()}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
             it.hasNext();)
            recordBytes += QFileInfo(it.next()).size();
    }
    state.counters["record_bytes"] = double(recordBytes);
}

void BM_EndBySignalWithManyFiles(benchmark::State &state)
{
    endBySignal(state, int(state.range(0)), 0);
}

void BM_EndBySignalWithManyTasks(benchmark::State &state)
{
    endBySignal(state, 0, int(state.range(0)));
}

void BM_EndBySignalWithManyTasksCopied(benchmark::State &state)
{
    endBySignal(state, 0, int(state.range(0)), true);
}

} // namespace

BENCHMARK(BM_EndBySignalWithManyFiles)->Arg(99990)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_EndBySignalWithManyTasks)->Arg(20000)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_EndBySignalWithManyTasksCopied)->Arg(20000)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(5);
