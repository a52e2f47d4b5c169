// The record classes end to end: model -> record -> bytes, and bytes -> record -> model, for a
// resource's load of 10,000 periods and for settings whose calendar has a year of exception days.
#include <benchmark/benchmark.h>

#include "document/SerializingFactory.h"
#include "document/SettingsSerializingFactory.h"
#include "document/TimePeriodSerializingFactory.h"

namespace {

// Seconds in an hour; the dates below are whole hours times this factor.
constexpr double kHour = 3600.0;

// Periods run in time order without overlapping: each starts ten hours after the one before and
// lasts eight. Period 4 covers hours 40 to 48, carries the ids 4, 5 and 11 and gets 150, since 4 %
// 3 is 1. Neighbours share an id, yet no two id lists are the same.
TMTimePeriodCollection sampleLoad(int count)
{
    QList<TMTimePeriod> periods;
    periods.reserve(count);
    for (int i = 0; i < count; ++i)
        periods.append(TMTimePeriod(Date(i * 10 * kHour), Date((i * 10 + 8) * kHour), {qint64(i), qint64(i + 1), qint64(i + 7)},
                                    100 + i % 3 * 50));
    return TMTimePeriodCollection(200, periods);
}

class BenchHost : public ProjectSettingsHost
{
public:
    // Next id to hand out; it only counts up, so one host never gives the same id twice.
    qint64 calendarCurID = 0;
    qint64 takeNextCalendarID() override { return calendarCurID++; }
};

std::unique_ptr<ProjectSettings> sampleSettings(BenchHost *host)
{
    auto settings = ProjectSettings::initWithDefaults(host);
    auto calendar = VLCalendar::initWithDefaults(host);
    QDate day(2026, 1, 1);
    for (int i = 0; i < 365; ++i, day = day.addDays(1)) {
        // 1 January 2026 is a Thursday, so remainder 3 picks the Sundays from 4 January on: 52
        // rest days. The other 313 days get two intervals each, seven and a half hours together.
        if (i % 7 == 3)
            calendar->addRestDay(CalendarDay::fromQDate(day));
        else
            calendar->setExceptionIntervals(CalendarDay::fromQDate(day), {TimeInterval::fromHoursMinutes(7, 0, 11, 30),
                                                                          TimeInterval::fromHoursMinutes(12, 0, 15, 0)});
    }
    // The calendar is filled before this move; the local pointer must not be used after it.
    settings->setCalendar(std::move(calendar));
    return settings;
}

void BM_LoadCollectionToBytes(benchmark::State &state)
{
    const TMTimePeriodCollection load = sampleLoad(int(state.range(0)));
    qsizetype bytes = 0;
    for (auto _ : state) {
        // The record is made inside the loop, so the time covers model to record as well as record
        // to bytes.
        const QByteArray data = KeyedArchiver::archivedDataWithRootObject(
            *TMTimePeriodCollectionSerializingFactory::initWithPeriodsCollection(load));
        bytes = data.size();
        benchmark::DoNotOptimize(data.constData());
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_LoadCollectionToBytes)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_LoadCollectionFromBytes(benchmark::State &state)
{
    // Encoded once before the loop, so only the way back from bytes is timed.
    const QByteArray data = KeyedArchiver::archivedDataWithRootObject(
        *TMTimePeriodCollectionSerializingFactory::initWithPeriodsCollection(sampleLoad(int(state.range(0)))));
    for (auto _ : state) {
        const auto record = KeyedUnarchiver::unarchivedRootObjectOfClass<TMTimePeriodCollectionSerializingFactory>(
            data, SerializingFactory::recordClassRegistry());
        TMTimePeriodCollection load = record->deserializedPeriodsCollection();
        benchmark::DoNotOptimize(load);
    }
}
BENCHMARK(BM_LoadCollectionFromBytes)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SettingsWithYearOfExceptionsRoundTrip(benchmark::State &state)
{
    BenchHost host;
    const auto settings = sampleSettings(&host);
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray data =
            KeyedArchiver::archivedDataWithRootObject(*ProjectSettingsSerializingFactory::initWithSettings(*settings, &host));
        const auto record = KeyedUnarchiver::unarchivedRootObjectOfClass<ProjectSettingsSerializingFactory>(
            data, SerializingFactory::recordClassRegistry());
        // The record comes from bytes alone, so it is given its host before the settings are
        // rebuilt.
        record->setDocument(&host);
        auto rebuilt = record->deserializedSettings();
        bytes = data.size();
        benchmark::DoNotOptimize(rebuilt);
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_SettingsWithYearOfExceptionsRoundTrip)->Unit(benchmark::kMillisecond);

} // namespace
