/*
 * Exercises effort lines, which give each cached working day its running totals of effort in
 * seconds. The tests fetch lines by key or by task, check how a task's rate scales the totals, and
 * follow the lines as assignments, resources and the day list change. Such changes do not reach
 * the lines by themselves, so the tests call the engine's add, remove or update methods before
 * they look again. The searches by date and by effort are compared with fixed answers and with
 * plain scans.
 */
#include "TimeLinesFixture.h"

#include <gtest/gtest.h>

using namespace timelinestest;

namespace {

QString segmentsText(const VLTimeLineEfforts &entry)
{
    QStringList parts;
    for (const VLTimeLineEffort &segment : entry.dayEfforts())
        parts << QStringLiteral("%1-%2").arg(segment.start()).arg(segment.end());
    return parts.join(QLatin1Char(' '));
}

} // namespace

TEST(TimeLinesEffortLines, RunningTotalsAtRateOneAndAtRateOneAndAHalf)
{
    StandardProject fixture;
    fixture.project.addResource(1);
    fixture.project.addResource(2);
    fixture.project.addTask();
    FakeTask *fast = fixture.project.addTask({{1, 100}, {2, 50}});
    VLTimeLines &engine = fixture.timeLines();

    const VLEffortLinePtr plain = engine.getEffortLine(QStringLiteral("None"));
    ASSERT_TRUE(plain);
    ASSERT_EQ(plain->size(), engine.generalTimeLines().size());
    // Two four-hour pieces at rate 1 give 14400 seconds each, so the first day ends at 28800 and
    // the second carries on from there.
    EXPECT_EQ(segmentsText((*plain)[0]), QStringLiteral("0-14400 14400-28800"));
    EXPECT_EQ(segmentsText((*plain)[1]), QStringLiteral("28800-43200 43200-57600"));
    EXPECT_EQ((*plain)[1].preDay(), (*plain)[0].day());
    EXPECT_EQ((*plain)[0].date(), monday(0));

    const VLEffortLinePtr quick = engine.getEffortLine(fast->effortLineID());
    ASSERT_TRUE(quick);
    // Resources at 100 and 50 units add up to rate 1.5, so a piece of 14400 seconds yields 21600
    // of effort and the day 43200.
    EXPECT_EQ(segmentsText((*quick)[0]), QStringLiteral("0-21600 21600-43200"));
    EXPECT_EQ((*quick)[0].dayEfforts()[1].coefficientDurationEffort(), 1.5);
}

TEST(TimeLinesEffortLines, LinesAreSharedByKeyAndFollowTheTasks)
{
    StandardProject fixture;
    fixture.project.addResource(1);
    fixture.project.addResource(2);
    fixture.project.addResource(11);
    FakeTask *first = fixture.project.addTask({{1, 100}});
    FakeTask *second = fixture.project.addTask({{1, 100}});
    VLTimeLines &engine = fixture.timeLines();
    EXPECT_EQ(engine.effortTimeLines().size(), 1);
    EXPECT_EQ(engine.getEffortLineWithTask(first), engine.getEffortLineWithTask(second));

    // New units give a new key: its line comes with the next tidy, the old one goes when unused.
    second->setAssignments({{1, 50}});
    engine.addCalendarLines();
    EXPECT_TRUE(engine.getEffortLine(QStringLiteral("|1.50.0|")));
    // No task now has resource 1 at 100 units, so the tidy drops that line. A key without a line
    // gives a null pointer, while an empty key gives a pointer to an empty line.
    first->setAssignments({{2, 100}});
    engine.removeNotUsedCalendarLines();
    EXPECT_FALSE(engine.getEffortLine(QStringLiteral("|1.100.0|")));
    EXPECT_FALSE(engine.getEffortLine(QStringLiteral("never built")));
    EXPECT_TRUE(engine.getEffortLine(QString())->isEmpty());

    // A resource's parameters drop exactly the lines that name it.
    fixture.project.tasks.clear();
    // Clearing the list destroyed the earlier tasks, so first and second must not be used from
    // here on.
    fixture.project.addTask({{1, 100}});
    fixture.project.addTask({{1, 100}, {2, 50}});
    fixture.project.addTask({{11, 100}});
    fixture.project.addTask({{2, 1}});
    engine.removeNotUsedCalendarLines();
    engine.addCalendarLines();
    ASSERT_EQ(engine.effortTimeLines().size(), 4);
    // Resource 1 has to match as a whole identifier: the keys for resource 11 and for resource 2
    // at 1 unit also contain the digit 1, yet their lines stay.
    engine.changeResourcesParameters({1});
    QStringList keys = engine.effortTimeLines().keys();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{QStringLiteral("|11.100.0|"), QStringLiteral("|2.1.0|")}));
    engine.addCalendarLines();
    engine.changeResourcesParameters({});
    EXPECT_EQ(engine.effortTimeLines().size(), 4);
    // Two of the four keys name resource 2: the one with resources 1 and 2 together, and resource
    // 2 at 1 unit.
    engine.removeResources({2});
    EXPECT_EQ(engine.effortTimeLines().size(), 2);
}

TEST(TimeLinesEffortLines, SearchesByDateByEffortAndForAvailableWork)
{
    StandardProject fixture;
    VLTimeLines &engine = fixture.timeLines();
    fixture.project.addTask();
    engine.addCalendarLines();
    // The returned pointer is a temporary, so this reference relies on the engine keeping the
    // line; nothing below changes the engine.
    const VLEffortLine &line = *engine.getEffortLine(QStringLiteral("None"));

    struct DateCase { Date date; VLTimeLineIndexes expected; };
    // A piece includes both its ends: 12:00 belongs to the first piece and 13:00 to the second. In
    // the gap between them the day is found but no piece, and on a day off neither.
    const DateCase dates[] = {
        {monday(12), {0, 0}},
        {monday(13), {0, 1}},
        {monday(12, 30), {0, NSNotFound}},
        {saturday(10), {NSNotFound, NSNotFound}},
        {tuesday(8), {1, 0}},
    };
    for (const DateCase &c : dates)
        EXPECT_EQ(VLTimeLines::searchIndexesWithDate(c.date, line), c.expected) << text(c.date).toStdString();

    struct EffortCase { double effort; VLTimeLineIndexes expected; };
    // For efforts the start is excluded and the end included, so 14400 still falls in the first
    // piece and 14400.5 in the second. Zero therefore falls in no piece.
    const EffortCase efforts[] = {
        {14400, {0, 0}},
        {14400.5, {0, 1}},
        {28800, {0, 1}},
        {28800.5, {1, 0}},
        {0, {NSNotFound, NSNotFound}},
        {line.last().dayEfforts().last().end() + 1, {NSNotFound, NSNotFound}},
    };
    for (const EffortCase &c : efforts)
        EXPECT_EQ(VLTimeLines::searchIndexesWithEffort(c.effort, line), c.expected) << c.effort;

    struct AvailableCase { Date date; qint64 expected; };
    // Outside the pieces the answer is the next piece, or the last one once the day's work is
    // over; an instant inside a piece gives NSNotFound.
    const AvailableCase available[] = {
        {monday(7), 0},
        {monday(12, 30), 1},
        {monday(18), 1},
        {monday(10), NSNotFound},
    };
    for (const AvailableCase &c : available)
        EXPECT_EQ(line[0].searchAvailableDateIndex(c.date), c.expected) << text(c.date).toStdString();
}

// The searches guess from the dates and efforts at both ends of the line; on a line whose days are far
// from evenly spread (a two-month break, scattered days off) they must still find what a plain scan
// finds, for instants inside, between and outside the pieces, and for efforts on and off boundaries.
TEST(TimeLinesEffortLines, SearchesOnAnUnevenLineAgreeWithAPlainScan)
{
    StandardProject fixture;
    const VLEffortLine &line = unevenEffortLine(fixture);
    ASSERT_GT(line.size(), 100);

    auto scanByDate = [&line](Date date) -> VLTimeLineIndexes {
        for (qsizetype i = line.size() - 1; i >= 0; --i) {
            // Scanning from the back, the first entry that starts no later than the date is the
            // only one that can hold it; a date at or past that entry's nextDate lies in a gap.
            if (line[i].date() <= date)
                return date < line[i].nextDate() ? VLTimeLineIndexes{i, line[i].searchIndex(date)} : VLTimeLineIndexes{};
        }
        return {};
    };
    auto scanByEffort = [&line](double effort) -> VLTimeLineIndexes {
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QList<VLTimeLineEffort> &segments = line[i].dayEfforts();
            if (segments.first().start() < effort && effort <= segments.last().end())
                return {i, line[i].searchIndexWithEffort(effort)};
        }
        return {};
    };

    for (int offset = -10; offset < 220; ++offset) {
        for (int hour : {0, 8, 10, 12, 13, 17, 23}) {
            const Date date = day(offset, hour, 30);
            EXPECT_EQ(VLTimeLines::searchIndexesWithDate(date, line), scanByDate(date)) << text(date).toStdString();
        }
    }
    const double total = line.last().dayEfforts().last().end();
    // Steps of 1800 hit the piece boundaries, which are multiples of 14400, exactly, and the nudge
    // of 0.5 lands just past them. A double holds these values without rounding.
    for (double effort = -3600.0; effort <= total + 3600.0; effort += 1800.0) {
        for (double nudge : {0.0, 0.5}) {
            EXPECT_EQ(VLTimeLines::searchIndexesWithEffort(effort + nudge, line), scanByEffort(effort + nudge))
                << effort + nudge;
        }
    }
}

// Keys whose resources yield the same rates on the one day list hold one line, before and after the
// list grows; a different rate keeps its own line, and the shared one equals a line built alone.
TEST(TimeLinesEffortLines, EqualRatesShareOneLine)
{
    StandardProject fixture;
    for (qint64 identifier : {1, 2, 3})
        fixture.project.addResource(identifier);
    fixture.project.addResource(4)->productivityPercent = 50.0;
    FakeTask *one = fixture.project.addTask({{1, 100}});
    FakeTask *two = fixture.project.addTask({{2, 100}});
    FakeTask *half = fixture.project.addTask({{3, 50}});
    FakeTask *slow = fixture.project.addTask({{4, 100}});
    VLTimeLines &engine = fixture.timeLines();
    // This counts keys, not distinct lines: the keys of one and two are both present although they
    // point to the same line.
    ASSERT_EQ(engine.effortTimeLines().size(), 4);

    auto check = [&] {
        const VLEffortLinePtr a = engine.getEffortLineWithTask(one);
        ASSERT_TRUE(a && !a->isEmpty());
        EXPECT_EQ(a->size(), engine.generalTimeLines().size());
        EXPECT_EQ(a, engine.getEffortLineWithTask(two));
        // Half the units and half the productivity give the same rate but other terms: not shared.
        EXPECT_NE(a, engine.getEffortLineWithTask(half));
        EXPECT_NE(a, engine.getEffortLineWithTask(slow));
        // Each day adds 28800, so the last of n entries starts at (n - 1) * 28800. With two
        // entries that would be 28800-43200 43200-57600.
        EXPECT_EQ(segmentsText(a->last()), QStringLiteral("%1-%2 %3-%4")
                                               .arg((a->size() - 1) * 28800.0)
                                               .arg((a->size() - 1) * 28800.0 + 14400)
                                               .arg((a->size() - 1) * 28800.0 + 14400)
                                               .arg(a->size() * 28800.0));
        const VLEffortLinePtr h = engine.getEffortLineWithTask(half);
        EXPECT_EQ(segmentsText(h->first()), QStringLiteral("0-7200 7200-14400"));
    };
    check();
    // The list grows by years: every key's line follows it, still shared.
    const Date later = DateLib::addingDays(800, engine.generalTimeLines().last().date());
    engine.checkingBoundariesTimelineWithDate(later);
    // Growing the day list leaves the lines as they were, so each key is updated before check()
    // compares the sizes again.
    for (FakeTask *task : {one, two, half, slow})
        engine.updateCalendarLineWithTask(task, task->effortLineID());
    check();
}
