// Scheduling on a generated plan: a chain of N one-day tasks, every fifth task also tied to the task
// five before it (start-to-start with a two-hour lag), on a Monday-to-Friday calendar with days off.
// The second argument picks the calendar: 0 the document's own (settings calendar on the project's
// working-time lines), 1 the stand-in week calendar.
// Run: TZ=Europe/Berlin ./build/bench/scheduling_bench --benchmark_repetitions=5
//      --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include "GeneratedChain.h"

#include "document/VLDocument.h"
#include "model/Project.h"
#include "platform/DateLib.h"
#include "model/Relation.h"
#include "model/Task.h"
#include "scheduling/WeekScheduleEnvironment.h"
#include "worktime/CalendarDay.h"
#include "worktime/TimeInterval.h"
#include "worktime/VLCalendar.h"

#include <malloc.h>

#include <memory>

namespace {

const Date kToday = Date(788947200.0); // Monday 2026-01-05 08:00 local in Europe/Berlin, roughly

// Both branches enter their days off before any task exists, so the plan is scheduled once against
// the finished calendar. The years 2026 to 2089 leave room for the longest chain: 10,000 one-day
// tasks at about 250 working days a year take some 40 years.
std::unique_ptr<VLDocument> makeDocument(bool standIn)
{
    auto document = std::make_unique<VLDocument>();
    if (!standIn) {
        // Changed in place through a borrowed pointer; the calendar stays with the document's
        // settings.
        VLCalendar *calendar = document->projectSettings()->calendar().get();
        for (int year = 2026; year < 2090; ++year) {
            // The first entry spells out std::pair so that the bare braces after it become pairs
            // too.
            for (auto [month, day] : {std::pair{1, 1}, {5, 1}, {12, 25}, {12, 26}})
                calendar->addRestDay(CalendarDay{year, month, day});
            calendar->setExceptionIntervals(CalendarDay{year, 12, 24}, {TimeInterval::fromHoursMinutes(8, 0, 12, 0)});
        }
        return document;
    }
    auto calendar = std::make_unique<WeekScheduleEnvironment>();
    for (int year = 2026; year < 2090; ++year) {
        // An empty list of intervals makes the whole day free; the times on 24 December are
        // seconds from midnight.
        calendar->setExceptionDay(QDate(year, 1, 1), {});
        calendar->setExceptionDay(QDate(year, 5, 1), {});
        calendar->setExceptionDay(QDate(year, 12, 24), {{9 * 3600, 13 * 3600}});
        calendar->setExceptionDay(QDate(year, 12, 25), {});
        calendar->setExceptionDay(QDate(year, 12, 26), {});
    }
    document->setSchedulingEnvironment(std::move(calendar));
    return document;
}

// Drawing stays locked while the chain grows, and each lock needs its unlock before the return.
// Callers never delete the returned project; they only let go of the document.
Project *buildPlan(VLDocument *document, int count)
{
    Project *project = Project::initWithDefaultsAndTitle(QStringLiteral("Generated"), document);
    project->lockDrawing();
    benchplan::extendChain(project, document, count);
    project->unlockDrawing();
    return project;
}

void BM_CreateProject(benchmark::State &state)
{
    // The clock is fixed before anything is built, so a run does not depend on the day it is made,
    // and released at the end so that later benchmarks do not inherit it.
    setDateClockForTesting(kToday);
    const int count = int(state.range(0));
    double bytesPerTask = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Heap in use before the document exists, the baseline for the figure per task.
        const size_t before = mallinfo2().uordblks;
        state.ResumeTiming();
        auto document = makeDocument(state.range(1) != 0);
        Project *project = buildPlan(document.get(), count);
        benchmark::DoNotOptimize(project);
        state.PauseTiming();
        // Taken while the document is still alive. The difference includes the document and its
        // calendar, a fixed share that weighs ten times more per task at 1,000 tasks than at
        // 10,000.
        bytesPerTask = double(mallinfo2().uordblks - before) / count;
        // Freed with the timer stopped, so teardown is not timed and the next baseline does not
        // count this plan.
        document.reset();
        state.ResumeTiming();
    }
    state.counters["bytes_per_task"] = bytesPerTask;
    setDateClockForTesting(std::nullopt);
}

void BM_FirstTaskDuration(benchmark::State &state)
{
    setDateClockForTesting(kToday);
    auto document = makeDocument(state.range(1) != 0);
    Project *project = buildPlan(document.get(), int(state.range(0)));
    auto *first = dynamic_cast<Task *>(project->taskFromID(0));
    const qint64 last = project->taskCurID() - 1;
    bool longer = true;
    for (auto _ : state) {
        // Switches between 57,600 and 28,800 seconds (16 and 8 hours), so every pass is a real
        // change. The time is a mean of lengthening and shortening.
        first->duration(longer ? 2 * 28800.0 : 28800.0);
        longer = !longer;
    }
    // Read once after the loop, so the timed part is the setter alone.
    benchmark::DoNotOptimize(project->taskFromID(last)->startDate());
    setDateClockForTesting(std::nullopt);
}

void BM_ChangeDirection(benchmark::State &state)
{
    setDateClockForTesting(kToday);
    auto document = makeDocument(state.range(1) != 0);
    Project *project = buildPlan(document.get(), int(state.range(0)));
    for (auto _ : state)
        project->direction(project->direction() == kDirectionForward ? kDirectionBackward : kDirectionForward);
    setDateClockForTesting(std::nullopt);
}

} // namespace

// Four runs: each plan size with each calendar.
BENCHMARK(BM_CreateProject)->ArgsProduct({{1000, 10000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstTaskDuration)->ArgsProduct({{1000, 10000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeDirection)->ArgsProduct({{1000, 10000}, {0, 1}})->Unit(benchmark::kMillisecond);
