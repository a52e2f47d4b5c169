// Building a resource's load: one period per assigned task merged into a fresh collection, as every
// reload of the resource does.
#include <benchmark/benchmark.h>

#include "model/TMTimePeriodCollection.h"

#include <cstdint>

namespace {

constexpr double kDay = 86400.0;

// 1,000 tasks over two years, from a few hours to three weeks long, so that most overlap others.
QList<TMTimePeriod> randomPeriods(int count)
{
    std::uint64_t state = 12345;
    auto below = [&state](int n) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((state >> 33) % std::uint64_t(n));
    };
    QList<TMTimePeriod> periods;
    for (int i = 0; i < count; ++i) {
        const double start = below(730 * 24) * 3600.0;
        const double length = (4 + below(21 * 24)) * 3600.0;
        periods.append(TMTimePeriod(Date(start), Date(start + length), {qint64(i)}, 25 * (1 + below(4))));
    }
    return periods;
}

void BM_MergeThousandOverlappingPeriods(benchmark::State &state)
{
    const QList<TMTimePeriod> periods = randomPeriods(int(state.range(0)));
    qsizetype pieces = 0;
    for (auto _ : state) {
        TMTimePeriodCollection collection;
        for (const TMTimePeriod &period : periods)
            collection.infuseTimePeriod(period);
        pieces = collection.count();
        benchmark::DoNotOptimize(collection);
    }
    state.counters["pieces"] = double(pieces);
}
BENCHMARK(BM_MergeThousandOverlappingPeriods)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

// The same merge into a collection whose order is not known (one read back from a file), which
// scans every piece on each merge: the cost the sorted search saves.
void BM_MergeThousandOverlappingPeriodsByScan(benchmark::State &state)
{
    const QList<TMTimePeriod> periods = randomPeriods(int(state.range(0)));
    const QList<TMTimePeriod> outOfOrder = {TMTimePeriod(Date(2000 * kDay), Date(2001 * kDay)),
                                            TMTimePeriod(Date(1000 * kDay), Date(1001 * kDay))};
    for (auto _ : state) {
        TMTimePeriodCollection collection(0, outOfOrder);
        for (const TMTimePeriod &period : periods)
            collection.infuseTimePeriod(period);
        benchmark::DoNotOptimize(collection);
    }
}
BENCHMARK(BM_MergeThousandOverlappingPeriodsByScan)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

} // namespace
