/*
 * Checks the time-line engine against an independent reference: random dates and efforts are
 * placed, subtracted and measured both by the engine and by the calendar's own walk, and the two
 * answers must match. The engine is first asked for after the busy calendar is in place, because
 * it builds its day list from the project's calendar when it is created. A null task is passed
 * throughout, so no task's rates enter the comparison.
 */
#include "TimeLinesFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace timelinestest;

namespace {

// "Standard" plus Saturday mornings, a few exception days (none on a daylight-saving Sunday) and rest
// days, spread over the years the random dates fall in.
std::unique_ptr<VLCalendar> busyCalendar(FakeCalendarHost &host)
{
    auto calendar = VLCalendar::initWithDefaults(&host);
    calendar->setWeekdayIntervals(7, {hm(9, 0, 13, 0)});
    for (int offset = -560; offset < 1000; offset += 37) {
        const CalendarDay exceptionDay = CalendarDay::fromDate(day(offset));
        // A step of 37 days moves the weekday on by two, so the loop meets each weekday in turn.
        // Offset -449, for example, is a Sunday and gets neither an exception nor the rest day 11
        // days later.
        if (DateLib::weekday(day(offset)) == 1)
            continue;
        calendar->setExceptionIntervals(exceptionDay, {hm(6, 30, 9, 15), hm(10, 0, 14, 0), hm(20, 0, 0, 0)});
        calendar->addRestDay(CalendarDay::fromDate(day(offset + 11)));
    }
    // A whole working-free fortnight.
    for (int offset = 200; offset < 214; ++offset)
        calendar->addRestDay(CalendarDay::fromDate(day(offset)));
    calendar->weekIntervals().setIntervals();
    return calendar;
}

} // namespace

TEST(TimeLinesDifferential, PlacingSubtractingAndMeasuringAgreeWithTheCalendarWalk)
{
    StandardProject fixture;
    fixture.project.calendar = fixture.host.add(busyCalendar(fixture.host));
    const VLCalendar &calendar = *fixture.project.calendar;
    VLTimeLines &engine = fixture.timeLines();

    // The fixed seed repeats the same rounds on each run with one standard library; another
    // library may turn the generator's numbers into other dates and efforts.
    std::mt19937 random(20250602u);
    std::uniform_int_distribution<int> dayOffset(-500, 900);
    std::uniform_int_distribution<int> secondOfDay(0, 86399);
    std::uniform_int_distribution<int> percent(0, 99);
    // The upper bound is the last index of the boundaries table below, so the two have to change
    // together.
    std::uniform_int_distribution<int> boundaryHour(0, 7);
    std::uniform_int_distribution<int> effortSeconds(1, 300 * 3600);
    std::uniform_int_distribution<int> effortHours(1, 300);
    const int boundaries[][2] = {{8, 0}, {12, 0}, {13, 0}, {17, 0}, {9, 0}, {6, 30}, {14, 0}, {0, 0}};

    auto randomInstant = [&] {
        const int offset = dayOffset(random);
        // About a third of the instants land exactly on a clock time where pieces tend to begin or
        // end, which random seconds would rarely hit.
        if (percent(random) < 35) {
            const auto &b = boundaries[boundaryHour(random)];
            return day(offset, b[0], b[1]);
        }
        return day(offset).addingTimeInterval(secondOfDay(random));
    };
    auto randomEffort = [&] {
        return percent(random) < 35 ? double(effortHours(random)) * 3600.0 : double(effortSeconds(random));
    };

    int placed = 0;
    for (int round = 0; round < 1500; ++round) {
        const Date from = randomInstant();
        const double effort = randomEffort();
        const bool forStartDate = percent(random) < 50;

        const OptionalDate added = engine.addWorkTimeIntervalEffort(nullptr, effort, from, forStartDate);
        const OptionalDate walkedForward = calendar.addWorkTimeInterval(effort, from, forStartDate);
        // Comparing texts keeps a failure readable, but two absent dates also compare equal, which
        // is why the rounds with real dates are counted in placed.
        ASSERT_EQ(text(added), text(walkedForward))
            << "add " << effort << " to " << text(from).toStdString() << " start " << forStartDate;
        // Measured right after it, the placement's own span reads what the placement knows.
        if (added && from <= *added) {
            ASSERT_EQ(engine.workSeconds(nullptr, from, *added),
                      qint64(std::trunc(calendar.workSecondsForTimePeriodWithStart(from, *added))))
                << "measure the placement " << effort << " from " << text(from).toStdString();
        }

        const OptionalDate subtracted = engine.minusWorkTimeIntervalEffort(nullptr, effort, from, forStartDate);
        const OptionalDate walkedBack = calendar.minusWorkTimeInterval(effort, from, forStartDate);
        ASSERT_EQ(text(subtracted), text(walkedBack))
            << "minus " << effort << " from " << text(from).toStdString() << " start " << forStartDate;

        Date to = randomInstant();
        Date start = from;
        if (to < start)
            std::swap(start, to);
        const qint64 measured = engine.workSeconds(nullptr, start, to);
        const qint64 walked = qint64(std::trunc(calendar.workSecondsForTimePeriodWithStart(start, to)));
        ASSERT_EQ(measured, walked) << "measure " << text(start).toStdString() << " to " << text(to).toStdString();
        // The two dates are in order by now, so the call with them exchanged must return the same
        // amount with a minus sign.
        EXPECT_EQ(engine.workSeconds(nullptr, to, start), -walked);
        placed += added.has_value() && subtracted.has_value() ? 1 : 0;
    }
    // Every date is reachable on this calendar: the comparisons were of dates, not of two nones.
    EXPECT_EQ(placed, 1500);
}
