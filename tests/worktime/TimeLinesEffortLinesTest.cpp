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
    ASSERT_EQ(plain->size(), engine.generaTimeLines().size());
    EXPECT_EQ(segmentsText((*plain)[0]), QStringLiteral("0-14400 14400-28800"));
    EXPECT_EQ(segmentsText((*plain)[1]), QStringLiteral("28800-43200 43200-57600"));
    EXPECT_EQ((*plain)[1].preDay(), (*plain)[0].day());
    EXPECT_EQ((*plain)[0].date(), monday(0));

    const VLEffortLinePtr quick = engine.getEffortLine(fast->effortLineID());
    ASSERT_TRUE(quick);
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
    first->setAssignments({{2, 100}});
    engine.removeNotUsedCalendarLines();
    EXPECT_FALSE(engine.getEffortLine(QStringLiteral("|1.100.0|")));
    EXPECT_FALSE(engine.getEffortLine(QStringLiteral("never built")));
    EXPECT_TRUE(engine.getEffortLine(QString())->isEmpty());

    // A resource's parameters drop exactly the lines that name it.
    fixture.project.tasks.clear();
    fixture.project.addTask({{1, 100}});
    fixture.project.addTask({{1, 100}, {2, 50}});
    fixture.project.addTask({{11, 100}});
    fixture.project.addTask({{2, 1}});
    engine.removeNotUsedCalendarLines();
    engine.addCalendarLines();
    ASSERT_EQ(engine.effortTimeLines().size(), 4);
    engine.changeResourcesParameters({1});
    QStringList keys = engine.effortTimeLines().keys();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{QStringLiteral("|11.100.0|"), QStringLiteral("|2.1.0|")}));
    engine.addCalendarLines();
    engine.changeResourcesParameters({});
    EXPECT_EQ(engine.effortTimeLines().size(), 4);
    engine.removeResources({2});
    EXPECT_EQ(engine.effortTimeLines().size(), 2);
}

TEST(TimeLinesEffortLines, SearchesByDateByEffortAndForAvailableWork)
{
    StandardProject fixture;
    VLTimeLines &engine = fixture.timeLines();
    fixture.project.addTask();
    engine.addCalendarLines();
    const VLEffortLine &line = *engine.getEffortLine(QStringLiteral("None"));

    struct DateCase { Date date; VLTimeLineIndexes expected; };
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
    const AvailableCase available[] = {
        {monday(7), 0},
        {monday(12, 30), 1},
        {monday(18), 1},
        {monday(10), NSNotFound},
    };
    for (const AvailableCase &c : available)
        EXPECT_EQ(line[0].searchavAilableDateIndex(c.date), c.expected) << text(c.date).toStdString();
}
