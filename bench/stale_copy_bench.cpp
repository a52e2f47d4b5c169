// Opening a package of many files beside a whole older copy that a stopped save left
// (".NAME.previous-…"): the open settles the copy, which goes away from it. Each round times the open
// alone; the copy's files going afterwards are waited for outside the timing.
// Run: TZ=Europe/Berlin QT_QPA_PLATFORM=offscreen ./build/bench/stale_copy_bench
#include <benchmark/benchmark.h>

#include "PackageOfFiles.h"

#include "document/HiddenCopyRule.h"
#include "document/VLDocument.h"
#include "document/ZipArchive.h"
#include "model/Project.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using benchplan::copyBeside;
using benchplan::packageOfFiles;

void BM_OpenBesideAnOlderCopy(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString package = packageOfFiles(dir.path(), int(state.range(0)));
    if (package.isEmpty()) {
        state.SkipWithError("the package could not be made");
        return;
    }
    const QString copy = benchplan::stoppedSaveCopyPath(dir.path());
    for (auto _ : state) {
        state.PauseTiming();
        if (!copyBeside(package, copy)) {
            state.SkipWithError("the copy could not be made");
            break;
        }
        state.ResumeTiming();
        VLDocument opened;
        QString error;
        if (!opened.readFromURL(package, &error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        state.PauseTiming();
        HiddenCopyRule::waitForRemovals();
        state.ResumeTiming();
    }
    state.counters["files"] = double(state.range(0));
}

} // namespace

BENCHMARK(BM_OpenBesideAnOlderCopy)->Arg(20000)->Arg(99990)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);
