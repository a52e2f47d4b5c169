#include "../ChartFixture.h"

#include <QCoreApplication>
#include <QNativeGestureEvent>
#include <QPointingDevice>

using namespace charttest;

TEST_F(ChartTest, ZoomStepsWithinTheBounds)
{
    const struct
    {
        float scale;
        double delta;
        float expected;
    } cases[] = {
        {1300.0f, 50.0, 1350.0f},   // at 1300 a step is the delta
        {1300.5f, 50.0, 1550.5f},   // above it five times the delta
        {40.0f, -50.0, 15.5f},      // Zoom In stops at the lower bound
        {3690.0f, 50.0, 3700.0f},   // Zoom Out at the upper one
        {15.5f, -50.0, 15.5f},      // a step beyond a bound stays there
        {3700.0f, 50.0, 3700.0f},
    };
    GanttView *canvas = makeView();
    for (const auto &c : cases) {
        settings()->setHorizontalScale(c.scale);
        canvas->changeHorizontalScale(c.delta);
        EXPECT_EQ(settings()->horizontalScale(), c.expected) << c.scale << " " << c.delta;
        EXPECT_EQ(settings()->timeMode(), GanttView::timeModeForPixelsPerHour(720.0 / double(c.expected)));
        EXPECT_FALSE(canvas->periodArray().empty());
    }
}

TEST_F(ChartTest, TimeModeOfAZoomStepAndOfAPinch)
{
    const struct
    {
        double pixelsPerHour;
        quint64 mode;
    } steps[] = {{0.5, kTimeModeYear}, {0.6, kTimeModeYear}, {0.61, kTimeModeMonth}, {3.49, kTimeModeMonth},
                 {3.5, kTimeModeWeek}, {11.09, kTimeModeWeek}, {11.1, kTimeModeDay}, {40.0, kTimeModeDay}};
    for (const auto &s : steps)
        EXPECT_EQ(GanttView::timeModeForPixelsPerHour(s.pixelsPerHour), s.mode) << s.pixelsPerHour;

    // The pinch keeps its mode between two thresholds.
    const struct
    {
        quint64 current;
        float pixelsPerHour;
        quint64 mode;
    } pinches[] = {
        {kTimeModeDay, 11.0f, kTimeModeWeek},   {kTimeModeDay, 11.1f, kTimeModeDay},
        {kTimeModeWeek, 12.0f, kTimeModeWeek},  {kTimeModeWeek, 12.4f, kTimeModeDay},
        {kTimeModeWeek, 3.4f, kTimeModeMonth},  {kTimeModeWeek, 3.5f, kTimeModeWeek},
        {kTimeModeMonth, 3.55f, kTimeModeMonth}, {kTimeModeMonth, 3.7f, kTimeModeWeek},
        {kTimeModeMonth, 0.55f, kTimeModeYear}, {kTimeModeYear, 0.65f, kTimeModeYear},
        {kTimeModeYear, 0.75f, kTimeModeMonth},
    };
    for (const auto &p : pinches)
        EXPECT_EQ(GanttView::pinchTimeMode(p.current, p.pixelsPerHour), p.mode) << p.current << " " << p.pixelsPerHour;
}

TEST_F(ChartTest, AZoomStepNearEitherEndKeepsTheViewOnTheCanvas)
{
    project->setEndDateValue(localDate(2026, 9, 30, 17, 0));
    GanttView *canvas = makeShownView(QSize(600, 300));
    const double visible = canvas->documentVisibleRect().width();

    // Near the end: the view stays at the end, centred on the project's end as far as the canvas
    // allows, instead of jumping back to x 0.
    for (double delta : {-10.0, 10.0}) {
        canvas->setContentOffset(QPointF(canvas->canvasWidth(), 0.0));
        canvas->changeHorizontalScale(delta);
        const double x = canvas->contentOffset().x();
        const double expected = std::clamp(canvas->xForDate(*project->endDate()) - visible / 2.0, 0.0,
                                           canvas->canvasWidth() - visible);
        EXPECT_GT(x, 0.0) << delta;
        EXPECT_NEAR(x, expected, 1.0) << delta;
        EXPECT_LE(x + visible, canvas->canvasWidth() + 1.0) << delta;
    }

    // Near the start: the centre date (not before the project's start) centred as far as x 0 allows.
    canvas->setContentOffset(QPointF(0.0, 0.0));
    const Date early = std::max(canvas->dateForX(visible / 2.0), *project->startDate());
    canvas->changeHorizontalScale(-10.0);
    EXPECT_NEAR(canvas->contentOffset().x(), std::max(0.0, canvas->xForDate(early) - visible / 2.0), 1.0);
    canvas->setContentOffset(QPointF(0.0, 0.0));
    canvas->changeHorizontalScale(-10.0);
    EXPECT_GE(canvas->contentOffset().x(), 0.0);

    // In the middle the centre date stays at the centre.
    canvas->setContentOffset(QPointF(canvas->canvasWidth() / 2.0, 0.0));
    const Date centre = canvas->dateForX(canvas->contentOffset().x() + visible / 2.0);
    canvas->changeHorizontalScale(-20.0);
    EXPECT_NEAR(canvas->xForDate(centre) - canvas->contentOffset().x(), visible / 2.0, 1.5);
}

TEST_F(ChartTest, APinchZoomsAroundTheFingersAndSwitchesModesWithHysteresis)
{
    project->setEndDateValue(localDate(2026, 9, 30, 17, 0));
    settings()->setHorizontalScale(200.0f); // 3.6 points per hour, week mode
    settings()->setTimeMode(kTimeModeWeek);
    GanttView *canvas = makeShownView(QSize(600, 300));
    const QPointF fingers(200.0, 50.0);
    canvas->setContentOffset(QPointF(canvas->xForDate(localDate(2026, 4, 15, 10, 0)) - fingers.x(), 0.0));
    auto send = [&](Qt::NativeGestureType type, double value) {
        QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, fingers, fingers,
                                  canvas->viewport()->mapToGlobal(fingers), value, QPointF());
        QCoreApplication::sendEvent(canvas->viewport(), &event);
    };
    const Date anchor = canvas->dateForX(canvas->contentOffset().x() + fingers.x());
    send(Qt::BeginNativeGesture, 0.0);
    EXPECT_FALSE(canvas->currentTimeView()->isVisible());
    // Fingers apart: the scale shrinks by 1 - magnification, p grows from 3.6 to 12 (still week).
    send(Qt::ZoomNativeGesture, 0.7);
    EXPECT_NEAR(settings()->horizontalScale(), 60.0f, 0.01f);
    EXPECT_EQ(settings()->timeMode(), quint64(kTimeModeWeek));
    EXPECT_NEAR(canvas->xForDate(anchor) - canvas->contentOffset().x(), fingers.x(), 1.5);
    // On past 12.3: day mode.
    send(Qt::ZoomNativeGesture, 0.1);
    EXPECT_EQ(settings()->timeMode(), quint64(kTimeModeDay));
    send(Qt::EndNativeGesture, 0.0);
    EXPECT_TRUE(canvas->currentTimeView()->isVisible());
    EXPECT_NEAR(canvas->xForDate(anchor) - canvas->contentOffset().x(), fingers.x(), 1.5);
}

TEST_F(ChartTest, AMenuChoiceSetsTheModesScaleAndKeepsTheLeftEdge)
{
    project->setEndDateValue(localDate(2026, 12, 30, 17, 0));
    GanttView *canvas = makeShownView(QSize(600, 300));
    canvas->addNotifications();
    canvas->setContentOffset(QPointF(2000.0, 0.0));
    const Date leftEdge = canvas->dateForX(canvas->contentOffset().x());
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("GanttViewSettingTimeMode"), 1, document.get());
    QCoreApplication::processEvents();
    EXPECT_EQ(settings()->timeMode(), quint64(kTimeModeWeek));
    EXPECT_EQ(settings()->horizontalScale(), 200.0f);
    EXPECT_NEAR(canvas->xForDate(leftEdge), canvas->contentOffset().x(), 1.0);

    // The year: the left edge stays unless that leaves room at the right, then the canvas' end shows.
    const Date weekLeftEdge = canvas->dateForX(canvas->contentOffset().x());
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("GanttViewSettingTimeMode"), 3, document.get());
    QCoreApplication::processEvents();
    EXPECT_EQ(settings()->timeMode(), quint64(kTimeModeYear));
    EXPECT_EQ(settings()->horizontalScale(), 3600.0f);
    const double visible = canvas->documentVisibleRect().width();
    EXPECT_NEAR(canvas->contentOffset().x(),
                std::max(0.0, std::min(canvas->xForDate(weekLeftEdge), canvas->canvasWidth() - visible)), 1.0);
    EXPECT_EQ(canvas->periodArray().front()->timeBoundsLabel()->text(),
              QString::number(DateLib::year(canvas->periodArray().front()->startDate())));
}

// The header finds each caption where its period lies after the axis moved under it: zoom steps either
// way and periods added in front shift every caption, and a paint passes over captions out of view.
TEST_F(ChartTest, EveryCaptionIsFoundAtItsPeriodAfterZoomsAndGrowthInFront)
{
    project->setEndDateValue(localDate(2027, 6, 30, 17, 0));
    GanttView *canvas = makeShownView(QSize(600, 300));
    const auto expectFound = [&](const char *step) {
        ASSERT_GT(canvas->periodArray().size(), 10u) << step;
        for (const auto &period : canvas->periodArray()) {
            const PeriodCaptionItem *caption = period->timeBoundsLabel();
            ASSERT_TRUE(caption) << step;
            if (caption->frame().width() < 1.0)
                continue;
            const QList<QGraphicsItem *> found = canvas->timeHeaderView()->items(caption->frame().center());
            EXPECT_TRUE(found.contains(caption)) << step << " " << caption->text().toStdString();
        }
    };
    expectFound("first layout");
    for (double delta : {-50.0, -50.0, 200.0, 400.0}) {
        canvas->changeHorizontalScale(delta);
        expectFound("zoom");
    }
    for (int i = 0; i < 40; ++i)
        canvas->addPeriodToTheBeginning();
    expectFound("growth in front");
}
