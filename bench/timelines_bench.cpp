// Working-time lines: placing, subtracting and measuring once the day list is built, and growing the
// day list by a block of 365 days. Run: ./build/bench/timelines_bench
#include "platform/DateLib.h"
#include "worktime/VLCalendar.h"
#include "worktime/VLTimeLines.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

// Ids count up from 0 within one host, so calendars made on the same host get distinct ids. The
// host of a second Scenario starts again at 0.
class BenchHost : public VLCalendarHost
{
public:
    qint64 next = 0;
    qint64 takeNextCalendarID() override { return next++; }
};

class BenchResource : public TimeLinesResource
{
public:
    // Borrowed: the calendar belongs to Scenario::calendars, and this stays null until the
    // Scenario constructor sets it.
    VLCalendar *own = nullptr;
    bool isWorkResource() const override { return true; }
    double unit() const override { return 100.0; }
    double productivity() const override { return 100.0; }
    VLCalendar *calendar() const override { return own; }
};

class BenchProject;

class BenchTask : public TimeLinesTask
{
public:
    const TimeLinesProject *project = nullptr;
    QHash<qint64, double> assignments;
    // Worked out once by the Scenario constructor and then returned as it stands. A later change
    // to the assignments does not refresh it.
    QString key;
    QString effortLineID() const override { return key; }
    QString title() const override { return QStringLiteral("Bench"); }
    QHash<qint64, double> resources() const override { return assignments; }
    QList<qint64> orderResources() const override
    {
        // QHash gives its keys in no fixed order; sorting makes the order the same on every call,
        // here 1 then 2.
        QList<qint64> order = assignments.keys();
        std::sort(order.begin(), order.end());
        return order;
    }
    const TimeLinesProject *timeLinesProject() const override { return project; }
};

class BenchProject : public TimeLinesProject
{
public:
    OptionalDate start;
    VLCalendar *projectCalendarPointer = nullptr;
    // Map nodes keep their address when others are added, so a pointer handed out by
    // timeLinesResource() survives later insertions.
    std::map<qint64, BenchResource> resourcesByID;
    std::vector<std::unique_ptr<BenchTask>> tasks;

    OptionalDate startDate() const override { return start; }
    // The ids are written out here and in resourceIdentifiers(). A third resource needs both lists
    // changed as well as an entry in resourcesByID.
    QList<qint64> resourcesOrder() const override { return {1, 2}; }
    QList<qint64> resourceIdentifiers() const override { return {1, 2}; }
    const TimeLinesResource *timeLinesResource(qint64 identifier) const override
    {
        // An unknown id answers null; find() leaves the map as it is, where operator[] would add
        // an empty resource.
        const auto found = resourcesByID.find(identifier);
        return found == resourcesByID.end() ? nullptr : &found->second;
    }
    QList<const TimeLinesTask *> timeLinesTasks() const override
    {
        QList<const TimeLinesTask *> list;
        for (const auto &task : tasks)
            list.append(task.get());
        return list;
    }
    VLCalendar *projectCalendar() const override { return projectCalendarPointer; }
};

Date localDay(int year, int month, int day, int hour = 0)
{
    DateComponents c;
    c.year = year;
    c.month = month;
    c.day = day;
    c.hour = hour;
    return DateLib::dateFromComponents(c);
}

// A project on "Standard" with exceptions and rest days, two resources with calendars of their own
// and a task assigned to both.
struct Scenario
{
    // Members are destroyed in reverse order: the engine goes first, then the project with its
    // tasks, then the calendars they point to, and the host last. Keep this order when adding
    // members.
    BenchHost host;
    std::vector<std::unique_ptr<VLCalendar>> calendars;
    BenchProject project;
    BenchTask *task = nullptr;
    std::unique_ptr<VLTimeLines> engine;

    Scenario()
    {
        const Date start = localDay(2025, 6, 2, 8);
        auto projectCalendar = VLCalendar::initWithDefaults(&host);
        // Gives 70 exception days, from 400 days before the start to 1,187 after it. They reach
        // past both ends of the list built below, and past a further 365 days (730 + 365 = 1,095).
        for (int offset = -400; offset < 1200; offset += 23) {
            const Date date = DateLib::addingDays(offset, start);
            projectCalendar->setExceptionIntervals(CalendarDay::fromDate(date),
                                                   {TimeInterval::fromHoursMinutes(7, 0, 11, 0),
                                                    TimeInterval::fromHoursMinutes(12, 0, 15, 30)});
            // Nine days on, in steps of 23, a rest day does not land on an exception day of this
            // loop.
            projectCalendar->addRestDay(CalendarDay::fromDate(DateLib::addingDays(9, date)));
        }
        auto early = VLCalendar::initWithDefaults(&host);
        early->setWeekdayIntervals(7, {TimeInterval::fromHoursMinutes(6, 0, 12, 0)});
        auto late = VLCalendar::initWithDocument(&host);
        for (int weekday = 2; weekday <= 6; ++weekday)
            late->setWeekdayIntervals(weekday, {TimeInterval::fromHoursMinutes(11, 0, 19, 0)});
        early->weekIntervals().setIntervals();
        late->weekIntervals().setIntervals();

        project.start = start;
        // The plain pointers are taken before the moves below. Moving a unique_ptr leaves the
        // calendar at its address but empties the local variable.
        project.projectCalendarPointer = projectCalendar.get();
        project.resourcesByID[1].own = early.get();
        project.resourcesByID[2].own = late.get();
        calendars.push_back(std::move(projectCalendar));
        calendars.push_back(std::move(early));
        calendars.push_back(std::move(late));

        auto assigned = std::make_unique<BenchTask>();
        assigned->project = &project;
        assigned->assignments = {{1, 100.0}, {2, 50.0}};
        // Comes after the project and the assignments are set, because the key is derived from the
        // task itself.
        assigned->key = VLTimeLineDay::idEffortTimeLineWithTask(assigned.get());
        task = assigned.get();
        project.tasks.push_back(std::move(assigned));

        // The engine and the task hold the address of the project member, so a Scenario has to
        // stay where it was built; moving it would leave both pointing at the old place.
        engine = std::make_unique<VLTimeLines>(&project);
        // Build the day list over three years so that nothing grows while measuring.
        engine->checkingBoundariesTimelineWithDate(DateLib::addingDays(-365, start));
        engine->checkingBoundariesTimelineWithDate(DateLib::addingDays(2 * 365, start));
        // One measure ahead, its result dropped, so that the task's effort line is already made
        // when timing starts.
        engine->effortSeconds(task, start, DateLib::addingDays(1, start));
    }

    std::vector<Date> randomDates(int count, int fromOffset, int toOffset) const
    {
        // The fixed seed gives the same dates on each call with the same arguments, so repeated
        // runs time the same work.
        std::mt19937 random(7u);
        std::uniform_int_distribution<int> offset(fromOffset, toOffset);
        // Both bounds are included: 86399 is the last second of a 24-hour day.
        std::uniform_int_distribution<int> second(0, 86399);
        std::vector<Date> dates;
        for (int i = 0; i < count; ++i)
            dates.push_back(DateLib::addingDays(offset(random), *project.start).addingTimeInterval(second(random)));
        return dates;
    }
};

Scenario &scenario()
{
    // Built on the first call, which the benchmarks make before their timed loop. The growth
    // benchmarks make their own Scenario instead, since growing would change this one for the
    // others.
    static Scenario shared;
    return shared;
}

void BM_PlaceEffortFromStart(benchmark::State &state)
{
    Scenario &s = scenario();
    const std::vector<Date> dates = s.randomDates(1024, 0, 300);
    // Tries one placement first; an error set before the loop makes it run no rounds.
    if (!s.engine->addWorkTimeIntervalEffort(s.task, 40 * 3600.0, dates[0], false))
        state.SkipWithError("no date placed");
    size_t i = 0;
    for (auto _ : state) {
        // 1,024 is a power of two, so the mask wraps the index: round 1,024 uses dates[0] again.
        // Changing the count means changing the mask.
        benchmark::DoNotOptimize(s.engine->addWorkTimeIntervalEffort(s.task, 40 * 3600.0, dates[i++ & 1023], false));
    }
}
BENCHMARK(BM_PlaceEffortFromStart);

void BM_SubtractEffortFromEnd(benchmark::State &state)
{
    Scenario &s = scenario();
    // Starting at day 30 leaves a month to go back through before the project's start; the day
    // list reaches 365 days before it.
    const std::vector<Date> dates = s.randomDates(1024, 30, 330);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.engine->minusWorkTimeIntervalEffort(s.task, 40 * 3600.0, dates[i++ & 1023], true));
    }
}
BENCHMARK(BM_SubtractEffortFromEnd);

void BM_MeasureWorkSecondsYearApart(benchmark::State &state)
{
    Scenario &s = scenario();
    const std::vector<Date> dates = s.randomDates(1024, -300, 300);
    size_t i = 0;
    for (auto _ : state) {
        const Date from = dates[i++ & 1023];
        // The latest span ends before day 666 (300 + 1 + 365), and the earliest begins at day
        // -300, so all stay within the built days -365 to 730.
        benchmark::DoNotOptimize(s.engine->workSeconds(s.task, from, from.addingTimeInterval(365 * 86400.0)));
    }
}
BENCHMARK(BM_MeasureWorkSecondsYearApart);

void BM_GrowCacheBy365Days(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Each round needs a fresh Scenario: once the list has grown, the same date would lie
        // inside it and nothing would be left to time.
        auto s = std::make_unique<Scenario>();
        // One hour past the end of the last interval is enough to ask for days the list does not
        // have yet.
        const Date beyond = s->engine->generalTimeLines().last().intervals().last().end().addingTimeInterval(3600);
        state.ResumeTiming();
        s->engine->checkingBoundariesTimelineWithDate(beyond);
        state.PauseTiming();
        // Freed while the clock is stopped, so tearing down the calendars and lines is not
        // counted.
        s.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GrowCacheBy365Days)->Unit(benchmark::kMillisecond);

// The same growth followed by the first measure, which rebuilds the task's stale effort line.
void BM_GrowCacheBy365DaysAndRebuildLine(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<Scenario>();
        const Date beyond = s->engine->generalTimeLines().last().intervals().last().end().addingTimeInterval(3600);
        state.ResumeTiming();
        // The measure itself runs past the end of the list, so this one call covers the growth as
        // well as the rebuild.
        benchmark::DoNotOptimize(s->engine->workSeconds(s->task, *s->project.start, beyond));
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GrowCacheBy365DaysAndRebuildLine)->Unit(benchmark::kMillisecond);

} // namespace
