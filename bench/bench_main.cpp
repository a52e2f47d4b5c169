#include <QApplication>
#include <benchmark/benchmark.h>

#include "platform/DateLib.h"
#include "platform/HugePageHeap.h"

int main(int argc, char **argv)
{
    // The allocator as the program sets it up.
    hugepageheap::restartWithHugePages(argv);
    // Headless unless a benchmark is to run on a real display (window_bench's moves under Xvfb).
    if (!qEnvironmentVariableIsSet("VELMORA_BENCH_ON_X"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Flags first: the application takes the user's locale, and a decimal comma would refuse
    // --benchmark_min_time=0.001.
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv); // widgets too: the chart and table benchmarks need them
    DateLib::setupCurrent();
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
