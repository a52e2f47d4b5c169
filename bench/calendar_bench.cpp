#include <benchmark/benchmark.h>

#include <QTimeZone>

#include <memory>

#include "platform/DateLib.h"
#include "worktime/VLCalendar.h"

namespace {

class BenchHost : public VLCalendarHost
{
public:
    qint64 takeNextCalendarID() override { return next++; }
    qint64 next = 0;
};

Date day(int year, int month, int dayOfMonth, int hour = 0)
{
    DateComponents c;
    c.year = year;
    c.month = month;
    c.day = dayOfMonth;
    c.hour = hour;
    return DateLib::dateFromComponents(c);
}

// A standard calendar for 2026 in Berlin with a holiday or two a month and a short working Saturday
// every other week.
std::unique_ptr<VLCalendar> yearCalendar(BenchHost &host)
{
    DateLib::setup(QTimeZone("Europe/Berlin"), DateLib::locale());
    auto calendar = VLCalendar::initWithDefaults(&host);
    const int holidays[][2] = {{1, 1}, {1, 6}, {4, 3}, {4, 6}, {5, 1}, {5, 14}, {5, 25}, {6, 4},
                               {8, 15}, {10, 3}, {11, 1}, {12, 24}, {12, 25}, {12, 26}, {12, 31}};
    for (const auto &holiday : holidays)
        calendar->addRestDay({2026, holiday[0], holiday[1]});
    const TimeIntervalList saturday{TimeInterval::fromHoursMinutes(9, 0, 13, 0)};
    for (Date d = day(2026, 1, 3); d < day(2027, 1, 1); d = DateLib::addingDays(14, d))
        calendar->setExceptionIntervals(CalendarDay::fromDate(d), saturday);
    return calendar;
}

constexpr double kYearOfWork = 250 * 28800.0;

} // namespace

// One walk adding a year's worth of working time.
static void BM_AddWorkTimeAcrossYear(benchmark::State &state)
{
    BenchHost host;
    auto calendar = yearCalendar(host);
    const Date start = day(2026, 1, 2, 8);
    for (auto _ : state)
        benchmark::DoNotOptimize(calendar->addWorkTimeInterval(kYearOfWork, start, false));
}
BENCHMARK(BM_AddWorkTimeAcrossYear)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The same walk backward from the year's end.
static void BM_MinusWorkTimeAcrossYear(benchmark::State &state)
{
    BenchHost host;
    auto calendar = yearCalendar(host);
    const Date end = day(2026, 12, 30, 17);
    for (auto _ : state)
        benchmark::DoNotOptimize(calendar->minusWorkTimeInterval(kYearOfWork, end, true));
}
BENCHMARK(BM_MinusWorkTimeAcrossYear)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Working seconds of the whole year by the calendar walk.
static void BM_MeasureYear(benchmark::State &state)
{
    BenchHost host;
    auto calendar = yearCalendar(host);
    const Date from = day(2026, 1, 1);
    const Date to = day(2027, 1, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(calendar->workSecondsForTimePeriodWithStart(from, to));
}
BENCHMARK(BM_MeasureYear)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Snapping a start onto working time for every day of the year, the scheduler's most common call.
static void BM_SnapEveryDayOfYear(benchmark::State &state)
{
    BenchHost host;
    auto calendar = yearCalendar(host);
    std::vector<Date> days;
    for (Date d = day(2026, 1, 1, 18); d < day(2027, 1, 1); d = DateLib::addingDays(1, d))
        days.push_back(d);
    for (auto _ : state) {
        for (Date d : days)
            benchmark::DoNotOptimize(calendar->addWorkTimeInterval(0, d, true));
    }
}
BENCHMARK(BM_SnapEveryDayOfYear)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
