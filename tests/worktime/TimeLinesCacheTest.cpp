#include "TimeLinesFixture.h"

#include <gtest/gtest.h>

using namespace timelinestest;

namespace {

QString piecesText(const QList<VLTimeLineIntervalPtr> &pieces)
{
    QStringList parts;
    for (const auto &piece : pieces)
        parts << QStringLiteral("%1-%2").arg(piece->startInterval() / 3600).arg(piece->endInterval() / 3600);
    return parts.join(QLatin1Char(' '));
}

std::unique_ptr<VLCalendar> calendarWithMonday(FakeCalendarHost &host, const TimeIntervalList &intervals)
{
    auto calendar = VLCalendar::initWithDocument(&host);
    calendar->setWeekdayIntervals(2, intervals);
    calendar->weekIntervals().setIntervals();
    return calendar;
}

} // namespace

TEST(TimeLinesCache, DayIsCutAtTheProjectCalendarBoundaries)
{
    struct Case { const char *name; TimeIntervalList intervals; const char *pieces; };
    const Case cases[] = {
        {"standard", {hm(8, 0, 12, 0), hm(13, 0, 17, 0)}, "8-12 13-17"},
        {"whole day", {hm(0, 0, 0, 0)}, "0-24"},
        {"night", {hm(0, 0, 3, 0), hm(4, 0, 8, 0), hm(23, 0, 0, 0)}, "0-3 4-8 23-24"},
        {"overlapping", {hm(8, 0, 12, 0), hm(10, 0, 14, 0)}, "8-10 10-12 12-14"},
        {"adjacent", {hm(8, 0, 12, 0), hm(12, 0, 13, 0)}, "8-12 12-13"},
    };
    for (const Case &c : cases) {
        StandardProject fixture;
        fixture.project.calendar = fixture.host.add(calendarWithMonday(fixture.host, c.intervals));
        VLTimeLines &engine = fixture.timeLines();
        const auto pieces = engine.timeLineIntervals(monday(10));
        EXPECT_EQ(piecesText(pieces), QString::fromLatin1(c.pieces)) << c.name;
        for (const auto &piece : pieces) {
            EXPECT_TRUE(piece->resources().isEmpty()) << c.name;
            EXPECT_TRUE(piece->isDefaultCalendarInterval()) << c.name;
        }
        // The cached Monday holds the same pieces, dated.
        const qint64 index = engine.dayIndexWithKey(VLTimeLineDay::dayIndexElement(monday(0)));
        ASSERT_NE(index, NSNotFound) << c.name;
        const VLTimeLineDay &cached = engine.generalTimeLines()[index];
        ASSERT_EQ(cached.intervals().size(), pieces.size()) << c.name;
        EXPECT_EQ(text(cached.intervals().last().end()),
                  text(monday(0).addingTimeInterval(pieces.last()->endInterval())))
            << c.name;
    }
}

TEST(TimeLinesCache, RestDaysExceptionsAndWeekendsInTheDayList)
{
    StandardProject fixture;
    VLCalendar *calendar = fixture.project.calendar;
    calendar->addRestDay(CalendarDay::fromDate(tuesday(0)));
    calendar->setExceptionIntervals(CalendarDay::fromDate(day(2)), {hm(10, 0, 11, 0)});
    calendar->setExceptionIntervals(CalendarDay::fromDate(day(3)), {});
    calendar->setExceptionIntervals(CalendarDay::fromDate(day(8)), {hm(9, 0, 10, 0)});
    calendar->addRestDay(CalendarDay::fromDate(day(8)));
    VLTimeLines &engine = fixture.timeLines();

    auto piecesOn = [&](Date date) {
        const qint64 index = engine.dayIndexWithKey(VLTimeLineDay::dayIndexElement(date));
        if (index == NSNotFound)
            return QStringLiteral("no entry");
        QStringList parts;
        for (const VLTimeLine &line : engine.generalTimeLines()[index].intervals())
            parts << DateLib::format(line.start(), QStringLiteral("HH:mm")) + QLatin1Char('-')
                    + DateLib::format(line.end(), QStringLiteral("HH:mm"));
        return parts.join(QLatin1Char(' '));
    };
    EXPECT_EQ(piecesOn(monday(0)), QStringLiteral("08:00-12:00 13:00-17:00"));
    EXPECT_EQ(piecesOn(tuesday(0)), QStringLiteral("no entry"));          // rest day
    EXPECT_EQ(piecesOn(day(2)), QStringLiteral("10:00-11:00"));           // exception
    EXPECT_EQ(piecesOn(day(3)), QStringLiteral("08:00-12:00 13:00-17:00")); // empty exception
    EXPECT_EQ(piecesOn(saturday(0)), QStringLiteral("no entry"));
    EXPECT_EQ(piecesOn(day(8)), QStringLiteral("no entry"));             // rest day beats exception
    EXPECT_TRUE(engine.timeLineIntervals(tuesday(10)).isEmpty());

    // The year from the project start, 366 calendar days.
    EXPECT_EQ(text(engine.generalTimeLines().first().date()), text(monday(0)));
    EXPECT_EQ(text(engine.generalTimeLines().last().date()), text(day(365)));
    // Strictly ascending keys.
    for (qsizetype i = 1; i < engine.generalTimeLines().size(); ++i)
        ASSERT_LT(engine.generalTimeLines()[i - 1].day(), engine.generalTimeLines()[i].day());
}

TEST(TimeLinesCache, ResourceCalendarsDecideWhoWorksInAPiece)
{
    // Project calendar: Monday 08:00-12:00 only.
    FakeCalendarHost host;
    StandardProject fixture(calendarWithMonday(host, {hm(8, 0, 12, 0)}));
    FakeProject &project = fixture.project;
    auto ownCalendar = [&](const TimeIntervalList &intervals) {
        return fixture.host.add(calendarWithMonday(fixture.host, intervals));
    };
    VLTimeLines engine(&project);

    // No resources: the piece is the project calendar's alone.
    auto pieces = engine.timeLineIntervals(monday(0));
    ASSERT_EQ(pieces.size(), 1);
    EXPECT_TRUE(pieces[0]->resources().isEmpty());
    EXPECT_TRUE(pieces[0]->isDefaultCalendarInterval());

    // Resources without own calendars follow the project calendar.
    project.addResource(1);
    project.addResource(2);
    pieces = engine.timeLineIntervals(monday(0));
    ASSERT_EQ(pieces.size(), 1);
    QList<qint64> workers = pieces[0]->resources();
    std::sort(workers.begin(), workers.end());
    EXPECT_EQ(workers, (QList<qint64>{1, 2}));
    EXPECT_TRUE(pieces[0]->isDefaultCalendarInterval());

    // The day is cut at an own calendar's hours too, so the resource works in whole pieces.
    auto cutOf = [](const QList<VLTimeLineIntervalPtr> &dayPieces) {
        QStringList cut;
        for (const VLTimeLineIntervalPtr &piece : dayPieces) {
            QStringList ids;
            for (qint64 id : piece->resources())
                ids << QString::number(id);
            cut << QStringLiteral("%1-%2:%3%4")
                       .arg(piece->startInterval() / 3600)
                       .arg(piece->endInterval() / 3600)
                       .arg(ids.join(QLatin1Char(',')), piece->isDefaultCalendarInterval() ? QStringLiteral("+p") : QString());
        }
        return cut.join(QLatin1Char(' '));
    };
    struct Case { const char *name; TimeIntervalList intervals; const char *cut; };
    const Case cases[] = {
        {"07-09 (before and into the project's hours)", {hm(7, 0, 9, 0)}, "7-8:1 8-9:1,2+p 9-12:2+p"},
        {"08-13 (covers them)", {hm(8, 0, 13, 0)}, "8-12:1,2+p 12-13:1"},
        {"11-13 (from inside to after)", {hm(11, 0, 13, 0)}, "8-11:2+p 11-12:1,2+p 12-13:1"},
        {"09-10 (inside)", {hm(9, 0, 10, 0)}, "8-9:2+p 9-10:1,2+p 10-12:2+p"},
        {"08-10 (shares the start)", {hm(8, 0, 10, 0)}, "8-10:1,2+p 10-12:2+p"},
        {"10-12 (shares the end)", {hm(10, 0, 12, 0)}, "8-10:2+p 10-12:1,2+p"},
    };
    for (const Case &c : cases) {
        project.resourcesByID[1]->ownCalendar = ownCalendar(c.intervals);
        EXPECT_EQ(cutOf(engine.timeLineIntervals(monday(0))).toStdString(), c.cut) << c.name;
    }

    // Every resource keeps its own calendar: the project calendar's own time stays marked for tasks
    // without people.
    project.resourcesByID[1]->ownCalendar = ownCalendar({hm(7, 0, 9, 0)});
    project.resourcesByID[2]->ownCalendar = ownCalendar({hm(14, 0, 15, 0)});
    EXPECT_EQ(cutOf(engine.timeLineIntervals(monday(0))), QStringLiteral("7-8:1 8-9:1+p 9-12:+p 14-15:2"));

    // A resource whose calendar has no list for the day follows the project calendar for that day.
    project.resourcesByID[2]->ownCalendar = fixture.host.add(VLCalendar::initWithDocument(&fixture.host));
    pieces = engine.timeLineIntervals(monday(0));
    ASSERT_EQ(pieces.size(), 3);
    for (const VLTimeLineIntervalPtr &piece : pieces.mid(1)) {
        EXPECT_TRUE(piece->isDefaultCalendarInterval());
        EXPECT_TRUE(piece->resources().contains(2));
    }
}

TEST(TimeLinesCache, RangeBuildingIncludesTheEndDayAndIgnoresReversedRanges)
{
    StandardProject fixture;
    VLTimeLines &engine = fixture.timeLines();
    engine.removeAll();
    engine.setWithStartDate(monday(10), tuesday(0)); // ends exactly at a midnight
    ASSERT_EQ(engine.generalTimeLines().size(), 2);
    EXPECT_EQ(text(engine.generalTimeLines().last().date()), text(tuesday(0)));

    engine.removeAll();
    engine.setWithStartDate(tuesday(10), monday(23));
    EXPECT_TRUE(engine.generalTimeLines().isEmpty());
}

TEST(TimeLinesCache, CalendarWithoutWorkingTimeLeavesEverythingEmpty)
{
    FakeCalendarHost host;
    StandardProject fixture(VLCalendar::initWithDocument(&host));
    fixture.project.addTask();
    VLTimeLines &engine = fixture.timeLines();
    EXPECT_TRUE(engine.generalTimeLines().isEmpty());
    engine.refreshAll();
    EXPECT_TRUE(engine.generalTimeLines().isEmpty());
    // The tidy still ran: the task's line exists, empty.
    ASSERT_TRUE(engine.getEffortLine(QStringLiteral("None")));
    EXPECT_TRUE(engine.getEffortLine(QStringLiteral("None"))->isEmpty());
}

TEST(TimeLinesCache, WithoutAProjectTheYearStartsToday)
{
    setDateClockForTesting(day(10, 9));
    VLTimeLines engine(nullptr);
    setDateClockForTesting(std::nullopt);
    EXPECT_TRUE(engine.generalTimeLines().isEmpty()); // no project, no calendar
    EXPECT_EQ(engine.allCalendars().size(), 1);
}

TEST(TimeLinesCache, RefreshAllFollowsACalendarChange)
{
    StandardProject fixture;
    VLTimeLines &engine = fixture.timeLines();
    const qsizetype before = engine.generalTimeLines().size();
    const Date firstDay = engine.generalTimeLines().first().date();

    // Saturday becomes a working day: the same span now holds more days.
    fixture.project.calendar->setWeekdayIntervals(7, {hm(9, 0, 13, 0)});
    EXPECT_EQ(engine.generalTimeLines().size(), before); // the cache keeps the old working time...
    engine.refreshAll();                                // ...until it is rebuilt
    EXPECT_GT(engine.generalTimeLines().size(), before);
    EXPECT_EQ(engine.generalTimeLines().first().date(), firstDay);
    EXPECT_NE(engine.dayIndexWithKey(VLTimeLineDay::dayIndexElement(saturday(0))), NSNotFound);

    // A new calendar object in the settings is picked up too, also from an empty cache.
    FakeCalendarHost host;
    auto empty = VLCalendar::initWithDocument(&host);
    fixture.project.calendar = empty.get();
    engine.refreshAll();
    EXPECT_TRUE(engine.generalTimeLines().isEmpty());
    fixture.project.calendar = fixture.host.owned.front().get();
    engine.refreshAll();
    EXPECT_FALSE(engine.generalTimeLines().isEmpty());
}

TEST(TimeLinesCache, AResourcesOwnExceptionsAndDaysOffCountOnTheirDays)
{
    StandardProject fixture;
    FakeProject &project = fixture.project;
    project.addResource(1);
    project.addResource(2);
    // Resource 1 keeps its own calendar: the standard week, an exception on Tuesday and a day off on
    // Thursday. The project calendar has neither.
    VLCalendar *own = fixture.host.add(VLCalendar::initWithDefaults(&fixture.host));
    own->setExceptionIntervals(CalendarDay::fromDate(tuesday(0)), {hm(14, 0, 15, 0)});
    own->addRestDay(CalendarDay::fromDate(day(3)));
    project.resourcesByID[1]->ownCalendar = own;
    VLTimeLines &engine = fixture.timeLines();

    auto workersOn = [&](Date date) {
        const qint64 index = engine.dayIndexWithKey(VLTimeLineDay::dayIndexElement(date));
        QStringList parts;
        for (const VLTimeLine &line : engine.generalTimeLines()[index].intervals()) {
            QList<qint64> workers = line.lineInterval().resources();
            std::sort(workers.begin(), workers.end());
            QStringList ids;
            for (qint64 id : workers)
                ids << QString::number(id);
            parts << ids.join(QLatin1Char(','));
        }
        return parts.join(QLatin1Char(' '));
    };
    // An ordinary day: both work the standard hours.
    EXPECT_EQ(workersOn(monday(0)), QStringLiteral("1,2 1,2"));
    // Tuesday: resource 1 works only 14:00-15:00, and the afternoon is cut at those hours.
    EXPECT_EQ(workersOn(tuesday(0)), QStringLiteral("2 2 1,2 2"));
    // Thursday: resource 1 is off.
    EXPECT_EQ(workersOn(day(3)), QStringLiteral("2 2"));
}

// A pass walks items of many resource sets in turn. Each set's line is kept by its key string; with
// more sets than the engine keeps, and sets met in alternation, every answer must still be the one
// its own line gives.
TEST(TimeLinesCache, ManyResourceSetsMetInTurnKeepTheirOwnLines)
{
    constexpr int kSets = 300;
    StandardProject fixture;
    std::vector<FakeTask *> tasks;
    for (int i = 0; i < kSets; ++i) {
        // Each set works at its own pace, so that a line taken for another set shows in the answer.
        fixture.project.addResource(100 + i)->productivityPercent = 40.0 + i % 150;
        tasks.push_back(fixture.project.addTask({{100 + i, i % 2 == 0 ? 100.0 : 50.0}}));
    }
    const double effort = 7.5 * 3600.0;
    std::vector<QString> expected;
    for (FakeTask *task : tasks) {
        StandardProject alone;
        alone.project.addResource(task->orderResources().first())->productivityPercent =
            fixture.project.resourcesByID.at(task->orderResources().first())->productivityPercent;
        FakeTask *same = alone.project.addTask(task->resources());
        expected.push_back(text(alone.timeLines().addWorkTimeIntervalEffort(same, effort, monday(10), false)));
    }
    VLTimeLines &engine = fixture.timeLines();
    const std::vector<std::vector<int>> orders = [&] {
        std::vector<int> forward(kSets), alternating, backward;
        for (int i = 0; i < kSets; ++i)
            forward[size_t(i)] = i;
        for (int i = 0; i < kSets / 2; ++i)
            alternating.insert(alternating.end(), {i, kSets - 1 - i, i, kSets - 1 - i});
        backward.assign(forward.rbegin(), forward.rend());
        return std::vector<std::vector<int>>{forward, alternating, backward, forward};
    }();
    for (const std::vector<int> &order : orders) {
        for (int i : order) {
            SCOPED_TRACE(i);
            EXPECT_EQ(text(engine.addWorkTimeIntervalEffort(tasks[size_t(i)], effort, monday(10), false)),
                      expected[size_t(i)]);
            const qint64 measured = engine.effortSeconds(tasks[size_t(i)], monday(10), monday(15));
            EXPECT_GT(measured, 0);
        }
    }
}
