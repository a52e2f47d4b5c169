#include "TimeLinesFixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace timelinestest;

// A hint is any index, right, off by one, far away or out of range: the searches that start from it
// must answer what the full searches answer, for instants in pieces, between pieces, on days off and
// outside the line, and for efforts on and off boundaries.
TEST(TimeLinesHint, SearchesFromAnyHintAgreeWithFreshSearches)
{
    StandardProject fixture;
    const VLEffortLine &line = unevenEffortLine(fixture);
    ASSERT_GT(line.size(), 100);
    const qint64 last = line.size() - 1;
    const qint64 hints[] = {-7, -1, 0, 1, 17, 18, 19, last / 2, last - 1, last, last + 1, last + 40};

    for (int offset = -10; offset < 220; ++offset) {
        for (int hour : {0, 8, 10, 12, 13, 17, 23}) {
            const Date date = day(offset, hour, 30);
            const VLTimeLineIndexes fresh = VLTimeLines::searchIndexesWithDate(date, line);
            const qint64 freshAfter = VLTimeLines::firstEntryAfter(line, date);
            // The hint as a chain walk leaves it: on the day found, the day before it and the day after.
            std::vector<qint64> near(std::begin(hints), std::end(hints));
            if (fresh.day != NSNotFound)
                near.insert(near.end(), {fresh.day - 1, fresh.day, fresh.day + 1});
            for (qint64 hint : near) {
                EXPECT_EQ(VLTimeLines::searchIndexesWithDateNear(date, line, hint), fresh)
                    << text(date).toStdString() << " hint " << hint;
                EXPECT_EQ(VLTimeLines::firstEntryAfterNear(line, date, hint), freshAfter)
                    << text(date).toStdString() << " hint " << hint;
            }
        }
    }
    const double total = line.last().dayEfforts().last().end();
    for (double effort = -3600.0; effort <= total + 3600.0; effort += 1800.0) {
        for (double nudge : {0.0, 0.5}) {
            const VLTimeLineIndexes whole = VLTimeLines::searchIndexesWithEffort(effort + nudge, line);
            std::vector<qint64> lows(std::begin(hints), std::end(hints));
            if (whole.day != NSNotFound)
                lows.insert(lows.end(), {whole.day - 4, whole.day - 1, whole.day, whole.day + 1, whole.day + 3, whole.day + 4});
            for (qint64 low : lows) {
                EXPECT_EQ(VLTimeLines::searchIndexesWithEffortNear(effort + nudge, line, low, last),
                          VLTimeLines::searchIndexesWithEffort(effort + nudge, line, low, last))
                    << effort + nudge << " from " << low;
                EXPECT_EQ(VLTimeLines::searchIndexesWithEffortBackFrom(effort + nudge, line, low), whole)
                    << effort + nudge << " back from " << low;
            }
        }
    }
}

// One engine keeps its hint and its last placement across placements that walk forward, jump back,
// repeat as an end and as a start, cross the end of the first built block (the lines grow under the
// hint) and follow a calendar change (the lines are rebuilt with other days at the same indexes):
// every answer is the one the calendar walk gives.
TEST(TimeLinesHint, PlacementsInAnyOrderAgreeWithTheCalendarWalk)
{
    StandardProject fixture;
    makeUneven(fixture.project.calendar);
    VLCalendar *calendar = fixture.project.calendar;
    VLTimeLines &engine = fixture.timeLines();

    struct Step
    {
        int dayOffset;
        int hour;
        double hours;
        bool forStartDate;
    };
    struct Scenario
    {
        const char *name;
        bool changeCalendarFirst;
        std::vector<Step> steps;
    };
    const std::vector<Scenario> scenarios = {
        {"a chain forward", false, {{0, 8, 8, true}, {1, 8, 8, false}, {4, 8, 16, true}, {6, 12, 4, true}, {8, 17, 8, false}}},
        {"backward day by day", false, {{12, 9, 8, false}, {11, 9, 8, true}, {10, 9, 8, false}, {9, 13, 3, true}}},
        {"over the break and back", false, {{18, 8, 24, true}, {81, 8, 8, false}, {19, 16, 1, true}, {-3, 10, 8, true}}},
        {"across the first block's end", false, {{360, 8, 8, true}, {362, 15, 40, true}, {366, 8, 8, false}, {10, 8, 8, true}}},
        // Ends on a piece's end (12:00 as an end, 13:00 as a start), inside a piece, on a Friday's end, and
        // from the same start with another effort.
        {"one placement as an end and as a start", false,
         {{0, 8, 4, false}, {0, 8, 4, true}, {0, 8, 4, false}, {0, 9, 5, true}, {0, 9, 5, false}, {4, 8, 8, true}, {4, 8, 8, false}, {4, 8, 8, true}, {4, 8, 16, true}, {4, 8, 4, false}}},
        {"far ahead then near", false, {{900, 8, 8, true}, {5, 8, 8, true}, {901, 8, 1, false}}},
        {"after a calendar change", true, {{0, 8, 8, true}, {1, 8, 8, false}, {30, 8, 8, true}, {362, 8, 16, true}}},
    };
    for (const Scenario &scenario : scenarios) {
        if (scenario.changeCalendarFirst) {
            // Saturdays work and the break ends: the rebuilt lines hold other days at the old indexes.
            calendar->setWeekdayIntervals(7, {hm(9, 0, 13, 0)});
            for (int offset = 20; offset < 80; ++offset)
                calendar->removeRestDay(CalendarDay::fromDate(day(offset)));
            calendar->weekIntervals().setIntervals();
            engine.refreshAll();
        }
        for (const Step &step : scenario.steps) {
            const Date from = day(step.dayOffset, step.hour);
            const double effort = step.hours * 3600.0;
            EXPECT_EQ(text(engine.addWorkTimeIntervalEffort(nullptr, effort, from, step.forStartDate)),
                      text(calendar->addWorkTimeInterval(effort, from, step.forStartDate)))
                << scenario.name << ": add " << step.hours << " h to " << text(from).toStdString();
            EXPECT_EQ(text(engine.minusWorkTimeIntervalEffort(nullptr, effort, from, step.forStartDate)),
                      text(calendar->minusWorkTimeInterval(effort, from, step.forStartDate)))
                << scenario.name << ": minus " << step.hours << " h from " << text(from).toStdString();
        }
    }
}
