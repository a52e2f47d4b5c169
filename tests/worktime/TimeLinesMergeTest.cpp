/*
 * Checks how the engine keeps its ordered list of working days: merging a block of days into it,
 * finding a day or its neighbours, and growing the list in either direction until a date is
 * covered. The merge tests replace the engine's list with synthetic days whose tag tells their
 * origin, call addForward and compare a short text of the result. The growth tests use days built
 * from a calendar and ask for dates outside the span. Growth goes by blocks of 365 calendar days,
 * of which only the working days enter the list.
 */
#include "TimeLinesFixture.h"

#include <gtest/gtest.h>

using namespace timelinestest;

namespace {

// Synthetic days numbered by their offset from the fixture's Monday; `tag` marks which block a day
// came from (its piece starts `tag` hours after midnight).
VLTimeLineDay syntheticDay(int offset, int tag)
{
    // The tag becomes the starting hour so that describe() can read it back: tag 2 starts the
    // piece at 7200 seconds, and 7200 / 3600 is 2. The piece ends an hour later, so tags have to
    // stay small enough to fit in the day.
    DateComponents start;
    start.hour = tag;
    DateComponents end;
    end.hour = tag + 1;
    auto piece = std::make_shared<VLTimeLineInterval>(2, start, end);
    const Date midnight = day(offset);
    const Date next = day(offset + 1);
    VLTimeLine line(piece, midnight, next);
    return VLTimeLineDay(line.dayIndexElement(), midnight, next, {line});
}

QList<VLTimeLineDay> days(std::initializer_list<int> offsets, int tag)
{
    QList<VLTimeLineDay> list;
    for (int offset : offsets)
        list.append(syntheticDay(offset, tag));
    return list;
}

// "offset:tag" for each cached day.
QString describe(const QList<VLTimeLineDay> &list)
{
    QStringList parts;
    for (const VLTimeLineDay &cached : list) {
        const int offset = DateLib::daysBetween(day(0), cached.date());
        parts << QStringLiteral("%1:%2").arg(offset).arg(int(cached.intervals().first().lineInterval().startInterval() / 3600));
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

TEST(TimeLinesMerge, BlocksReplaceTheirRangeAndKeepTheListOrdered)
{
    struct Case {
        const char *name;
        std::initializer_list<int> cached;
        std::initializer_list<int> block;
        const char *expected;
    };
    // Cached days carry tag 1 and block days tag 2. Cached days from the block's first day to its
    // last are dropped, even those the block lacks: with 1, 5 and 9 cached, the block 4, 6 removes
    // 5 and keeps 1 and 9.
    const Case cases[] = {
        {"into an empty list", {}, {3, 4, 6}, "3:2 4:2 6:2"},
        {"identical block", {3, 4, 6}, {3, 4, 6}, "3:2 4:2 6:2"},
        {"starts on the last cached day", {1, 2, 3}, {3, 4, 5}, "1:1 2:1 3:2 4:2 5:2"},
        {"entirely before", {10, 11}, {1, 2}, "1:2 2:2 10:1 11:1"},
        {"entirely after", {1, 2}, {10, 11}, "1:1 2:1 10:2 11:2"},
        {"holds exactly one cached day", {1, 5, 9}, {4, 6}, "1:1 4:2 6:2 9:1"},
        {"holds no cached day", {1, 9}, {4, 6}, "1:1 4:2 6:2 9:1"},
        {"before the first, ends inside", {3, 4, 5, 8}, {1, 4}, "1:2 4:2 5:1 8:1"},
        {"before the first, beyond the last", {3, 4}, {1, 9}, "1:2 9:2"},
        {"first cached, last not", {1, 2, 3, 7}, {2, 5}, "1:1 2:2 5:2 7:1"},
        {"empty block", {1, 2}, {}, "1:1 2:1"},
    };
    for (const Case &c : cases) {
        StandardProject fixture;
        VLTimeLines &engine = fixture.timeLines();
        engine.setGeneralTimeLines(days(c.cached, 1));
        engine.addForward(days(c.block, 2), false, false);
        EXPECT_EQ(describe(engine.generalTimeLines()), QString::fromLatin1(c.expected)) << c.name;
    }
}

TEST(TimeLinesMerge, MergingTheSameBlockTwiceChangesNothing)
{
    StandardProject fixture;
    VLTimeLines &engine = fixture.timeLines();
    engine.setGeneralTimeLines(days({1, 5, 9}, 1));
    engine.addForward(days({4, 6}, 2), false, false);
    const QString once = describe(engine.generalTimeLines());
    // The days 4 and 6 are cached by now, so this pass has to replace them and not add them a
    // second time.
    engine.addForward(days({4, 6}, 2), false, false);
    EXPECT_EQ(describe(engine.generalTimeLines()), once);
}

TEST(TimeLinesMerge, RemovedEndAndWithoutInspectionsFlags)
{
    StandardProject fixture;
    VLTimeLines &engine = fixture.timeLines();
    engine.setGeneralTimeLines(days({1, 5, 9}, 1));
    // With this flag off, the same merge keeps day 9, as the table of cases above shows.
    engine.addForward(days({4, 6}, 2), true, false); // 4 was not cached: the tail goes
    EXPECT_EQ(describe(engine.generalTimeLines()), QStringLiteral("1:1 4:2 6:2"));
    engine.setGeneralTimeLines(days({1, 5, 9}, 1));
    engine.addForward(days({5, 6}, 2), true, false); // 5 was cached: no further effect
    EXPECT_EQ(describe(engine.generalTimeLines()), QStringLiteral("1:1 5:2 6:2 9:1"));
    engine.setGeneralTimeLines(days({5}, 1));
    // Day 1 ends up behind day 5, so a caller that sets this flag has to guarantee the order
    // itself.
    engine.addForward(days({1}, 2), false, true); // appended unchecked
    EXPECT_EQ(describe(engine.generalTimeLines()), QStringLiteral("5:1 1:2"));
}

TEST(TimeLinesMerge, NearestCachedDaysAndLookupByKey)
{
    StandardProject fixture;
    VLTimeLines &engine = fixture.timeLines();
    engine.setGeneralTimeLines(days({1, 5, 9}, 1));
    struct Case { int offset; qint64 previous; qint64 next; qint64 exact; };
    // The expected values are list indexes, not day offsets. Neighbours lie strictly before or
    // after the probe: offset 5 gives 0 and 2, and its own index 1 comes only from the lookup by
    // key.
    const Case cases[] = {
        {0, NSNotFound, 0, NSNotFound},
        {1, NSNotFound, 1, 0},
        {3, 0, 1, NSNotFound},
        {5, 0, 2, 1},
        {9, 1, NSNotFound, 2},
        {12, 2, NSNotFound, NSNotFound},
    };
    for (const Case &c : cases) {
        // Tag 3 differs from the cached days' tag, so a match can rest only on the day and not on
        // its pieces.
        const VLTimeLineDay probe = syntheticDay(c.offset, 3);
        EXPECT_EQ(engine.previousDayIndexWithDay(probe), c.previous) << c.offset;
        EXPECT_EQ(engine.nextDayIndexWithDay(probe), c.next) << c.offset;
        EXPECT_EQ(engine.dayIndexWithKey(probe.day()), c.exact) << c.offset;
    }
}

TEST(TimeLinesGrowth, ForwardByWholeBlocksAndTidiesOnce)
{
    StandardProject fixture;
    fixture.project.addTask();
    VLTimeLines &engine = fixture.timeLines();
    const QString lastBefore = text(engine.generalTimeLines().last().date());

    // Inside the span, or on a weekend between cached days: nothing happens.
    const qsizetype size = engine.generalTimeLines().size();
    engine.checkingBoundariesTimelineWithDate(saturday(10));
    engine.checkingBoundariesTimelineWithDate(monday(8));
    engine.checkingBoundariesTimelineWithDate(std::nullopt);
    EXPECT_EQ(engine.generalTimeLines().size(), size);

    // 500 days past the span: two blocks of 365 days.
    const VLEffortLinePtr lineBefore = engine.getEffortLine(QStringLiteral("None"));
    // The list ends at day 365. One block takes it to day 730, still short of day 865, so a second
    // one takes it to day 1095.
    engine.checkingBoundariesTimelineWithDate(day(365 + 500, 10));
    EXPECT_EQ(lastBefore, text(day(365)));
    EXPECT_EQ(text(engine.generalTimeLines().last().date()), text(day(365 + 730))); // a Thursday
    // Existing lines are not rebuilt by growth: they are stale until used.
    EXPECT_EQ(engine.getEffortLine(QStringLiteral("None")), lineBefore);
}

TEST(TimeLinesGrowth, BackwardUntilTheFirstLineStartsNoLaterThanTheDate)
{
    StandardProject fixture;
    VLTimeLines &engine = fixture.timeLines();
    const Date target = day(-400, 10);
    // One block back reaches day -365, which is later than day -400, so a second one follows and
    // goes back to day -730. The first working day after that weekend is Monday, day -728.
    engine.checkingBoundariesTimelineWithDate(target);
    const VLTimeLineDay &first = engine.generalTimeLines().first();
    EXPECT_LE(first.intervals().first().start(), target);
    EXPECT_EQ(text(first.date()), text(day(-728))); // two blocks back; day -730 is a Saturday
    // Strictly rising keys show that the blocks were joined without a repeated or misplaced day.
    for (qsizetype i = 1; i < engine.generalTimeLines().size(); ++i)
        ASSERT_LT(engine.generalTimeLines()[i - 1].day(), engine.generalTimeLines()[i].day());
}

TEST(TimeLinesGrowth, EmptyListFirstBuildsTheYearFromTheProjectStart)
{
    StandardProject fixture;
    VLTimeLines &engine = fixture.timeLines();
    // An empty list has no end to grow from, so building begins at the project start. That first
    // year already covers day 100, and no further block follows.
    engine.removeAll();
    engine.checkingBoundariesTimelineWithDate(day(100, 10));
    ASSERT_FALSE(engine.generalTimeLines().isEmpty());
    EXPECT_EQ(text(engine.generalTimeLines().first().date()), text(monday(0)));
    EXPECT_EQ(text(engine.generalTimeLines().last().date()), text(day(365)));
}

TEST(TimeLinesGrowth, WorkingTimeThatStopsEndsTheGrowth)
{
    // Only a few exception days carry working time.
    StandardProject fixture;
    FakeCalendarHost host;
    auto calendar = VLCalendar::initWithDocument(&fixture.host);
    calendar->setExceptionIntervals(CalendarDay::fromDate(day(3)), {hm(9, 0, 10, 0)});
    calendar->setExceptionIntervals(CalendarDay::fromDate(day(30)), {hm(9, 0, 10, 0)});
    // The calendar is exchanged before the first timeLines() call, which builds the list from it:
    // days 3 and 30 become its two entries.
    fixture.project.calendar = fixture.host.add(std::move(calendar));
    VLTimeLines &engine = fixture.timeLines();
    ASSERT_EQ(engine.generalTimeLines().size(), 2);
    // No working day lies further out in either direction, so growth cannot reach these dates and
    // has to give up instead of trying block after block.
    engine.checkingBoundariesTimelineWithDate(day(5000));
    engine.checkingBoundariesTimelineWithDate(day(-5000));
    EXPECT_EQ(engine.generalTimeLines().size(), 2);
}
