/*
 * Checks how a chart's time axis is built, grown, measured and redrawn. A test sets the calendar,
 * the settings or the project, opens a canvas, then calls it or posts a notification, and reads
 * the result from the canvas' periods and dates. Settings that decide the first layout have to be
 * in place before the canvas is made. Notifications carry their document, which keeps charts apart
 * although they share one notification centre. That centre and the user defaults reach beyond a
 * single canvas, so tests that hook into them undo it at their end.
 */
#include "../ChartFixture.h"

#include "platform/UserDefaults.h"
#include "model/Task.h"

#include <QTemporaryDir>
#include <QTest>

using namespace charttest;

namespace {

// A four-day week: Monday to Thursday 07-12 and 13-18 (10 hours), nothing on Friday.
void useFourDayWeek(VLCalendar *calendar)
{
    // Weekdays count from 1 for Sunday, so 2 to 5 are Monday to Thursday and 6 is Friday. Saturday
    // and Sunday stay as the calendar has them.
    for (int weekday : {2, 3, 4, 5})
        calendar->setWeekdayIntervals(weekday, {TimeInterval::fromHoursMinutes(7, 0, 12, 0),
                                                TimeInterval::fromHoursMinutes(13, 0, 18, 0)});
    calendar->removeWeekday(6);
}

} // namespace

TEST_F(ChartTest, GrowthAtBothEndsMeasuresNewUnitsOnTheDocumentsCalendar)
{
    // The calendar changes before the canvas exists, so the first layout and the added units are
    // measured alike.
    useFourDayWeek(calendar());
    GanttView *canvas = makeView();
    const size_t before = canvas->periodArray().size();
    const Date oldEnd = canvas->datePeriodArray().last();
    const double oldHours = canvas->axisHours();

    canvas->addPeriodToTheEnd();
    ASSERT_EQ(canvas->periodArray().size(), before + 1);
    const Period *added = canvas->periodArray().back().get();
    EXPECT_EQ(added->startDate(), oldEnd);
    // Counted by the calendar (10 hours a day), not by a default week of 8.
    EXPECT_DOUBLE_EQ(added->widthInWorkHours(), 10.0);
    EXPECT_DOUBLE_EQ(canvas->axisHours(), oldHours + 10.0);

    // In front: the Thursday before the first Monday, running over the free Friday to that Monday.
    const Date oldFirst = canvas->periodArray().front()->startDate();
    // Taken before the growth, because a period in front pushes the offsets of the later ones back
    // by its own hours.
    const double mondayOffsetBefore = canvas->periodFromDate(oldFirst)->distanceFromStartOfProjectInHours();
    canvas->addPeriodToTheBeginning();
    const Period *front = canvas->periodArray().front().get();
    EXPECT_EQ(front->startDate(), localDate(2026, 2, 26));
    EXPECT_EQ(front->nextStartDate(), oldFirst);
    // The period spans Thursday to Monday but holds only Thursday's 10 hours: the free days widen
    // its dates, not its place on the axis.
    EXPECT_DOUBLE_EQ(front->widthInWorkHours(), 10.0);
    EXPECT_EQ(front->distanceFromStartOfProjectInHours(), 0.0);
    EXPECT_DOUBLE_EQ(canvas->periodFromDate(oldFirst)->distanceFromStartOfProjectInHours(), mondayOffsetBefore + 10.0);
    // The bounds run parallel to the periods and have to grow with them at either end.
    EXPECT_EQ(canvas->dateBoundsArray().size(), qsizetype(canvas->periodArray().size()));
}

// Periods added at the end one by one are laid out where a whole new layout of the axis puts them,
// captions included, and the ones before stay where they were.
TEST_F(ChartTest, PeriodsAddedAtTheEndLieWhereAWholeLayoutPutsThem)
{
    GanttView *canvas = makeView();
    // A snapshot of each period's position, width and caption. A period without a caption gives an
    // empty frame and false, so gaining or losing one shows up as well.
    auto layout = [canvas] {
        std::vector<std::tuple<float, float, QRectF, bool>> places;
        for (const auto &period : canvas->periodArray()) {
            const PeriodCaptionItem *caption = period->timeBoundsLabel();
            places.emplace_back(period->X, period->widthOfPeriodInPixels, caption ? caption->frame() : QRectF(),
                                caption && caption->isVisible());
        }
        return places;
    };
    const auto before = layout();
    for (int i = 0; i < 6; ++i)
        canvas->addPeriodToTheEnd();
    const auto grown = layout();
    const QRectF grownScene = canvas->sceneRect();
    ASSERT_EQ(grown.size(), before.size() + 6);
    // Compares just the first before.size() entries, and exactly: appending may not move an older
    // period by even a rounding error.
    EXPECT_TRUE(std::equal(before.cbegin(), before.cend(), grown.cbegin()));
    EXPECT_GE(grownScene.right(), double(canvas->periodArray().back()->getPeriodEndLineXCoordinate()));
    // Lays out the whole axis again; equal snapshots mean that the six single steps added up no
    // drift.
    canvas->redrawVerticalViewLinesInAllScreen(true);
    EXPECT_EQ(layout(), grown);
    EXPECT_EQ(canvas->sceneRect(), grownScene);
}

// A drag grows the axis a day at a time: the drawing dates reach the user defaults once it rests, and
// whatever is still due when the chart goes.
TEST_F(ChartTest, DrawingDatesReachTheDefaultsOnceTheAxisRestsAndWhenTheChartGoes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Redirected before the canvas is made, so whatever it stores lands in the temporary file.
    UserDefaults::setStandardFileForTesting(dir.filePath(QStringLiteral("defaults.ini")));
    auto storedEnd = [] {
        return UserDefaults::standardUserDefaults().objectForKey(QStringLiteral("endDrawingDate")).toDateTime();
    };
    GanttView *canvas = makeView();
    for (int i = 0; i < 3; ++i)
        canvas->addPeriodToTheEnd();
    const QDateTime grownEnd = canvas->datePeriodArray().last().toQDateTime();
    // The wait runs the event loop, without which a delayed write could not happen, and ends as
    // soon as the dates match.
    EXPECT_TRUE(QTest::qWaitFor([&] { return storedEnd() == grownEnd; }, 5000));
    const QDateTime storedStart =
        UserDefaults::standardUserDefaults().objectForKey(QStringLiteral("startDrawingDate")).toDateTime();
    EXPECT_TRUE(storedStart.isValid());

    canvas->addPeriodToTheEnd();
    // Read before the reset, which destroys the canvas. No event loop runs in between, so the
    // destruction itself has to store the date.
    const QDateTime lastEnd = canvas->datePeriodArray().last().toQDateTime();
    view.reset();
    EXPECT_EQ(storedEnd(), lastEnd);
    UserDefaults::setStandardFileForTesting(QString());
}

TEST_F(ChartTest, GrowthInEveryModeAppendsOneUnit)
{
    // The days are a unit's full length; the checks allow one more, which covers a leap year's
    // 366, and for a month as few as 28.
    const struct
    {
        quint64 mode;
        int days;
    } cases[] = {{kTimeModeWeek, 7}, {kTimeModeMonth, 31}, {kTimeModeYear, 365}};
    for (const auto &c : cases) {
        // Set before the canvas is made, so each pass opens in its own mode and nothing has to
        // switch.
        settings()->setTimeMode(c.mode);
        GanttView *canvas = makeView();
        const Date end = canvas->datePeriodArray().last();
        canvas->addPeriodToTheEnd();
        const Period *added = canvas->periodArray().back().get();
        EXPECT_EQ(added->startDate(), end) << c.mode;
        EXPECT_GE(DateLib::daysBetween(added->startDate(), added->nextStartDate()), c.mode == kTimeModeMonth ? 28 : c.days)
            << c.mode;
        EXPECT_LE(DateLib::daysBetween(added->startDate(), added->nextStartDate()), c.days + 1) << c.mode;
    }
}

TEST_F(ChartTest, ATaskReachingAnEndPeriodGrowsTheAxisOnce)
{
    GanttView *canvas = makeView();
    // Without this the canvas would not hear the notifications that the test posts.
    canvas->addNotifications();
    const qint64 id = project->addNewTask(kTaskKind, -1);
    Task *task = dynamic_cast<Task *>(project->taskFromID(id));
    ASSERT_NE(task, nullptr);
    auto post = [&] { NotificationCenter::defaultCenter().postNotification(QStringLiteral("ChangeTask"), id, document.get()); };

    const Period *last = canvas->periodArray().back().get();
    // The task runs from three days before the last period to 9 hours into it, so it reaches the
    // end period without passing it.
    task->setStartDateValue(last->startDate().addingTimeInterval(-86400.0 * 3));
    task->setEndDateValue(last->startDate().addingTimeInterval(9 * 3600.0));
    // Counted before the post; one more afterwards means that the new end period did not set off a
    // further growth.
    size_t count = canvas->periodArray().size();
    post();
    EXPECT_EQ(canvas->periodArray().size(), count + 1);

    // The pointer is used again after the growth: the array holds pointers, so a period keeps its
    // address when another goes in front.
    const Period *first = canvas->periodArray().front().get();
    task->setStartDateValue(first->startDate().addingTimeInterval(9 * 3600.0));
    task->setEndDateValue(first->startDate().addingTimeInterval(17 * 3600.0));
    count = canvas->periodArray().size();
    post();
    EXPECT_EQ(canvas->periodArray().size(), count + 1);
    EXPECT_LT(canvas->periodArray().front()->startDate(), first->startDate());

    // While the drawing lock is on nothing grows; another document's lock changes nothing.
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("RefreshLockAllDrawNotifications"), true,
                                                         document.get());
    count = canvas->periodArray().size();
    // Puts the start into the new first period, the situation that made the axis grow above, so
    // the unchanged count is due to the lock.
    task->setStartDateValue(canvas->periodArray().front()->startDate().addingTimeInterval(9 * 3600.0));
    post();
    EXPECT_EQ(canvas->periodArray().size(), count);
    VLDocument other;
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("RefreshLockAllDrawNotifications"), false, &other);
    EXPECT_TRUE(canvas->locked());
}

TEST_F(ChartTest, ARefreshAfterACalendarChangeMeasuresEveryPeriodAnew)
{
    GanttView *canvas = makeView();
    canvas->addNotifications();
    // One period comes from growth rather than the first layout, so the refresh has to measure
    // both kinds.
    canvas->addPeriodToTheEnd();
    useFourDayWeek(calendar());
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("ReloadAllInGanttView"), {}, document.get());
    for (const auto &period : canvas->periodArray()) {
        // The calendar's own count between the period's dates is the measure; a width kept from
        // the old week would differ.
        const double hours = calendar()->workHoursForTimePeriodWithStart(period->startDate(), period->nextStartDate());
        ASSERT_DOUBLE_EQ(period->widthInWorkHours(), hours) << period->startDate().toIsoString().toStdString();
    }
}

TEST_F(ChartTest, TwoDocumentsInDifferentModesKeepTheirOwnAxes)
{
    GanttView *dayCanvas = makeView();
    const Period *firstDay = dayCanvas->periodArray().front().get();
    const size_t dayPeriods = dayCanvas->periodArray().size();

    // Declared before its canvas, so it is destroyed after it and outlives the canvas that points
    // to it.
    VLDocument weekDocument;
    Project *weekProject = Project::initWithDefaultsAndTitle(QStringLiteral("Weeks"), &weekDocument);
    weekProject->setStartDateValue(localDate(2026, 3, 2, 8, 0));
    weekProject->setEndDateValue(localDate(2026, 6, 30, 17, 0));
    weekDocument.projectSettings()->setTimeMode(kTimeModeWeek);
    GanttView weekCanvas(&weekDocument);
    weekCanvas.resize(800, 400);
    weekCanvas.startConfiguration();

    // The redraws alternate, so in the second round the day chart draws after the week chart has.
    // A last mode shared by both would then look like a change.
    for (int round = 0; round < 2; ++round) {
        dayCanvas->redrawVerticalViewLinesInAllScreen(true);
        weekCanvas.redrawVerticalViewLinesInAllScreen(true);
    }
    // The day axis was only repositioned, never rebuilt from scratch by the other chart's mode.
    EXPECT_EQ(dayCanvas->periodArray().front().get(), firstDay);
    EXPECT_EQ(dayCanvas->periodArray().size(), dayPeriods);
    EXPECT_EQ(dayCanvas->lastLayoutTimeMode(), std::optional<quint64>(kTimeModeDay));
    EXPECT_EQ(weekCanvas.lastLayoutTimeMode(), std::optional<quint64>(kTimeModeWeek));
}

TEST_F(ChartTest, AnEmptyProjectConfiguresAndFitsWithoutRows)
{
    FakeRows rows;
    // The document keeps the address of a local object, so it has to be cleared before the test
    // returns.
    document->setRowOrganizer(&rows);
    GanttView *canvas = makeView();
    EXPECT_TRUE(canvas->isConfigured());
    canvas->fitAllParentViewsToContent();
    EXPECT_TRUE(rows.widened.isEmpty());
    EXPECT_EQ(canvas->contentOffset(), QPointF(0.0, 0.0));
    EXPECT_GE(canvas->canvasScene()->sceneRect().height(), 50.0);
    canvas->rowNumbersChanged();
    // The scene fills the viewport but never drops below 50 points: a viewport 400 high gives 400,
    // one 30 high gives 50.
    EXPECT_DOUBLE_EQ(canvas->canvasScene()->sceneRect().height(),
                     std::max(50.0, double(canvas->viewport()->height())));

    // With rows, the first bar decides the first scroll position and the rows are widened.
    rows.rows = 3;
    canvas->startConfiguration();
    EXPECT_FALSE(rows.widened.isEmpty());
    document->setRowOrganizer(nullptr);
}

TEST_F(ChartTest, OpeningRunsOneConfiguration)
{
    int configurations = 0;
    // Registered before the canvas is made, so the opening itself is counted. Locks switched off
    // and those of other documents are left out.
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("RefreshLockAllDrawNotifications"),
                                                    [&](const Notification &n) {
                                                        if (n.document == document.get() && n.object.toBool())
                                                            ++configurations;
                                                    });
    GanttView *canvas = makeView();
    canvas->timerFunction();
    canvas->timerFunction();
    EXPECT_EQ(configurations, 1);
    // The callback holds a reference to the local counter, so it may not stay registered beyond
    // this test.
    NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(ChartTest, CurrentTimeLineForAFixedClock)
{
    GanttView *canvas = makeView();
    canvas->setCurrentTimeViewPositionWithTimer();
    // Tuesday 3 March 10:00 is 8 + 2 working hours into the axis.
    EXPECT_TRUE(canvas->currentTimeView()->isVisible());
    // Ten working hours at x 100 mean 10 points per hour; the night between Monday and Tuesday
    // takes no room.
    EXPECT_DOUBLE_EQ(canvas->currentTimeView()->frame().x(), 100.0);
    EXPECT_EQ(canvas->currentTimeView()->frame().width(), 1.0);
    EXPECT_EQ(canvas->currentTimeView()->frame().height(), canvas->canvasScene()->sceneRect().height());

    // A project that ended long ago: today lies on no period and the line hides.
    setDateClockForTesting(localDate(2027, 6, 1, 10, 0));
    canvas->setCurrentTimeViewPositionWithTimer();
    EXPECT_FALSE(canvas->currentTimeView()->isVisible());
}

TEST_F(ChartTest, StoredScalesAndUnitsOutOfBoundsAreClampedAndNeverDivideByZero)
{
    // Comparisons with NaN are false, so a plain check against the two bounds would let it
    // through. The default takes its place in the settings themselves.
    settings()->setHorizontalScale(std::numeric_limits<float>::quiet_NaN());
    settings()->setTimeMode(9);
    GanttView *canvas = makeView();
    EXPECT_EQ(settings()->horizontalScale(), ProjectSettings::kDefaultHorizontalScale);
    EXPECT_EQ(settings()->timeMode(), quint64(kTimeModeDay));
    EXPECT_FALSE(canvas->periodArray().empty());

    settings()->setHorizontalScale(1.0e30f);
    EXPECT_EQ(DrawingNetForProject::boundedScale(settings()->horizontalScale()), 3700.0f);

    // A month without working time before the start: one unit of margin, not a division by zero.
    calendar()->addRestDay(CalendarDay{2026, 2, 1});
    for (int day = 1; day <= 28; ++day)
        calendar()->addRestDay(CalendarDay{2026, 2, day});
    // The scale is 720 divided by the points per hour, so 1028.57 stands for about 0.7 points per
    // hour.
    const QList<Date> range = DrawingNetForProject::requiredViewTimePeriodOfProject(
        project, 1028.57f, kTimeModeMonth, calendar(), settings(), 1000.0);
    ASSERT_EQ(range.size(), 2);
    EXPECT_EQ(range.first(), localDate(2026, 1, 2, 8, 0));
    EXPECT_EQ(range.last(), localDate(2026, 6, 30, 17, 0));
}

TEST_F(ChartTest, DrawingPeriodMarginsFollowTheWorkingWeek)
{
    const struct
    {
        QList<int> workingWeekdays;
        int marginDays;
    } cases[] = {{{2, 3, 4, 5, 6}, 1 * 6 + 4}, {{2, 3}, 5 * 6 + 4}, {{2}, 6 * 6 + 4}};
    for (const auto &c : cases) {
        // Clears the week left by the previous case, whose working days would otherwise remain
        // beside the new ones.
        for (int weekday = 1; weekday <= 7; ++weekday)
            calendar()->removeWeekday(weekday);
        for (int weekday : c.workingWeekdays)
            calendar()->setWeekdayIntervals(weekday, {TimeInterval::fromHoursMinutes(8, 0, 16, 0)});
        // 1000 points wide, 11.1 points per hour: trunc(500 / 88.8 + 1) = 6 units of 8 hours.
        const QList<Date> range = DrawingNetForProject::requiredViewTimePeriodOfProject(
            project, 720.0 / 11.1, kTimeModeDay, calendar(), settings(), 1000.0);
        EXPECT_EQ(DateLib::daysBetween(range.first(), *project->startDate()), c.marginDays) << c.workingWeekdays.size();
    }
}
