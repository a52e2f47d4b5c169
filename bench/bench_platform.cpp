/*
 * Times four small platform operations: posting a notification, reporting an observed value
 * change, snapping a date to a quarter hour and adding a day. The first two register their
 * observers before the timed loop and count deliveries in a captured counter. The date benchmarks
 * carry a date from one iteration to the next, so the input keeps changing.
 */
#include <benchmark/benchmark.h>

#include <QObject>

#include <memory>
#include <vector>

#include "platform/DateLib.h"
#include "platform/Functional.h"
#include "platform/NotificationCenter.h"
#include "platform/Observable.h"

namespace {

class Item : public Observable
{
public:
    void touch(int value) { didChangeValueForKey(QStringLiteral("value"), value - 1, value); }
};

} // namespace

// One post reaching many observers, most of them listening to other names.
static void BM_PostNotification(benchmark::State &state)
{
    NotificationCenter center;
    const int observers = int(state.range(0));
    std::vector<int> owners(observers);
    int delivered = 0;
    // Every tenth observer listens to the posted name, 10 of 100 or 1,000 of 10,000, and each
    // other one has a name of its own. The elements of owners serve only as distinct observer
    // addresses.
    for (int i = 0; i < observers; ++i)
        center.addObserver(&owners[i], i % 10 == 0 ? QStringLiteral("ChangeTask") : QStringLiteral("Other%1").arg(i),
                           [&delivered](const Notification &) { ++delivered; });
    const QString name = QStringLiteral("ChangeTask");
    for (auto _ : state)
        center.postNotification(name, QVariant(qint64(1)));
    benchmark::DoNotOptimize(delivered);
}
BENCHMARK(BM_PostNotification)->Arg(100)->Arg(10000);

static void BM_ObservedChange(benchmark::State &state)
{
    Item item;
    std::vector<std::unique_ptr<QObject>> observers;
    int seen = 0;
    for (int i = 0; i < state.range(0); ++i) {
        observers.push_back(std::make_unique<QObject>());
        item.addSafeObserverWithObserver(observers.back().get(), QStringLiteral("value"), ObservingOptions::New,
                                         [&seen](const ObservedChange &) { ++seen; });
    }
    int value = 0;
    for (auto _ : state)
        item.touch(++value);
    benchmark::DoNotOptimize(seen);
}
BENCHMARK(BM_ObservedChange)->Arg(1)->Arg(50);

static void BM_QuarterHourSnapping(benchmark::State &state)
{
    Date date = Date::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Functional::dateToNearest15Minutes(date));
        // 61 shares no divisor with the 900 seconds of a quarter hour, so the date passes through
        // 900 different offsets before one repeats.
        date = date.addingTimeInterval(61);
    }
}
BENCHMARK(BM_QuarterHourSnapping);

static void BM_AddingDays(benchmark::State &state)
{
    Date date = Date::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(date = DateLib::addingDays(1, date));
}
BENCHMARK(BM_AddingDays);
