/*
 * Tests moving and resizing task bars with the mouse, and the rounding of dates behind it. Axis
 * points stand for working time: a day from 08:00 to 17:00 with an hour's lunch takes 80 points,
 * and the weekend takes none. Gestures are judged by the resulting start, end or duration and
 * often by the undo history, where a whole drag counts as one step or, if nothing has changed in
 * the end, as none. Bars are read again after a change and a redraw, because the pointer positions
 * derive from them.
 */
#include "../MouseFixture.h"

#include "chart/mouse/BarEditing.h"
#include "testsupport/ZoneAndLocale.h"

namespace charttest {
namespace {

// Task A starts Friday 9 January 08:00 and lasts one working day (80 points at 10 per hour).
class MouseMoveTest : public MouseTest
{
protected:
    void SetUp() override
    {
        MouseTest::SetUp();
        makeChart(QStringLiteral("A,B"), [this] { item(QStringLiteral("A"))->startDate(localDate(2026, 1, 9, 8, 0)); });
    }
};

// dx is in axis points; steps is 0 where rounding leaves the start unchanged.
struct MoveCase
{
    const char *name;
    double dx;
    Date start;
    size_t steps;
};

TEST_F(MouseMoveTest, MoveSnapsToTheNearestWholeHour)
{
    // Forward, 4 points are 24 minutes and round back to 08:00, while 6 are 36 minutes and give
    // 09:00. 46 points are 4.6 working hours: four reach noon and the rest runs from 13:00 to
    // 13:36, hence 14:00. Going back, 6 points from 08:00 continue at Thursday 17:00, reach 16:24
    // and give 16:00.
    const MoveCase cases[] = {
        {"a few minutes forward stays", 4.0, localDate(2026, 1, 9, 8, 0), 0},
        {"past half an hour forward", 6.0, localDate(2026, 1, 9, 9, 0), 1},
        {"over the lunch break", 46.0, localDate(2026, 1, 9, 14, 0), 1},
        {"a whole day, to the end of the week", 80.0, localDate(2026, 1, 12, 8, 0), 1},
        {"across the weekend", 86.0, localDate(2026, 1, 12, 9, 0), 1},
        {"back past half an hour", -6.0, localDate(2026, 1, 8, 16, 0), 1},
        {"back a day and more", -86.0, localDate(2026, 1, 7, 16, 0), 1},
    };
    const Date origin = localDate(2026, 1, 9, 8, 0);
    for (const MoveCase &c : cases) {
        SCOPED_TRACE(c.name);
        item(QStringLiteral("A"))->startDate(origin);
        redraw();
        // Taken after the start is put back, so that the reset does not count as a step of the
        // drag.
        const size_t before = undoSteps();
        const QRectF b = bar(QStringLiteral("A"));
        const QPointF grab(b.x() + 40.0, midY(QStringLiteral("A")));
        drag(grab, {grab + QPointF(c.dx, 0.0)});
        EXPECT_EQ(iso(item(QStringLiteral("A"))->startDate()), iso(c.start));
        EXPECT_EQ(undoSteps() - before, c.steps);
        EXPECT_FALSE(undo->hasBuffer());
    }
}

TEST_F(MouseMoveTest, DragBackToTheStartRecordsNoStep)
{
    const size_t before = undoSteps();
    const QRectF b = bar(QStringLiteral("A"));
    const QPointF grab(b.x() + 30.0, midY(QStringLiteral("A")));
    drag(grab, {grab + QPointF(20.0, 0.0), grab + QPointF(45.0, 0.0), grab});
    EXPECT_EQ(iso(item(QStringLiteral("A"))->startDate()), iso(localDate(2026, 1, 9, 8, 0)));
    EXPECT_EQ(undoSteps(), before);
    EXPECT_FALSE(undo->hasBuffer());
}

TEST_F(MouseMoveTest, ManyDragEventsMakeOneUndoStep)
{
    const size_t before = undoSteps();
    const QRectF b = bar(QStringLiteral("A"));
    const QPointF grab(b.x() + 30.0, midY(QStringLiteral("A")));
    QList<QPointF> path;
    for (int dx = 10; dx <= 100; dx += 10)
        path << grab + QPointF(dx, 0.0);
    // Ten moves end 100 points on: eight hours use up Friday and two more reach Monday 10:00. A
    // single undo takes all of it back.
    drag(grab, path);
    EXPECT_EQ(undoSteps(), before + 1);
    EXPECT_EQ(iso(item(QStringLiteral("A"))->startDate()), iso(localDate(2026, 1, 12, 10, 0)));
    doUndo();
    EXPECT_EQ(iso(item(QStringLiteral("A"))->startDate()), iso(localDate(2026, 1, 9, 8, 0)));
}

TEST_F(MouseMoveTest, SuccessorsFollowDuringTheDrag)
{
    Relation::createDefaultFrom(id(QStringLiteral("A")), id(QStringLiteral("B")), 0, document.get());
    redraw();
    const QRectF b = bar(QStringLiteral("A"));
    const QPointF grab(b.x() + 30.0, midY(QStringLiteral("A")));
    press(grab);
    dragTo(grab + QPointF(1.0, 0.0));
    dragTo(grab + QPointF(70.0, 0.0));
    // Still dragging: the successor is already re-dated behind the moved task.
    EXPECT_EQ(iso(item(QStringLiteral("A"))->startDate()), iso(localDate(2026, 1, 9, 16, 0)));
    EXPECT_GE(item(QStringLiteral("B"))->startDate()->timeIntervalSinceDate(*item(QStringLiteral("A"))->endDate()), 0.0);
    EXPECT_GT(item(QStringLiteral("B"))->startDate()->timeIntervalSinceDate(localDate(2026, 1, 12, 8, 0)), 0.0);
    // The dragged bar follows at once.
    EXPECT_EQ(bar(QStringLiteral("A")).x(), view->xForDate(localDate(2026, 1, 9, 16, 0)));
    release(grab + QPointF(70.0, 0.0));
}

TEST_F(MouseMoveTest, AltPressedMidDragKeepsTheMove)
{
    const size_t before = undoSteps();
    const QRectF b = bar(QStringLiteral("A"));
    const QPointF grab(b.x() + 30.0, midY(QStringLiteral("A")));
    press(grab);
    dragTo(grab + QPointF(1.0, 0.0));
    // What a drag does is settled at the press. Alt held from the start would set the completion;
    // added now, it leaves the move going, and 30 points give 11:00.
    dragTo(grab + QPointF(20.0, 0.0), Qt::AltModifier);
    QTest::keyPress(view.get(), Qt::Key_Alt, Qt::AltModifier);
    dragTo(grab + QPointF(30.0, 0.0), Qt::AltModifier);
    release(grab + QPointF(30.0, 0.0), Qt::AltModifier);
    QTest::keyRelease(view.get(), Qt::Key_Alt);
    EXPECT_EQ(iso(item(QStringLiteral("A"))->startDate()), iso(localDate(2026, 1, 9, 11, 0)));
    EXPECT_EQ(item(QStringLiteral("A"))->completedValue(), 0.0f);
    EXPECT_EQ(undoSteps(), before + 1);
    EXPECT_FALSE(tracking->drag().has_value());
    EXPECT_FALSE(tracking->isScrollTimerActive());
}

TEST_F(MouseMoveTest, PressWithoutDragEditsNothing)
{
    const size_t before = undoSteps();
    const QPointF grab(bar(QStringLiteral("A")).x() + 30.0, midY(QStringLiteral("A")));
    press(grab);
    release(grab);
    EXPECT_EQ(undoSteps(), before);
    EXPECT_FALSE(undo->hasBuffer());
    EXPECT_EQ(viewport()->cursor().shape(), Qt::OpenHandCursor);
}

TEST_F(MouseMoveTest, PinnedStartDoesNotMoveAndLeavesNoStep)
{
    item(QStringLiteral("A"))->isStartDateConstant(true);
    // Pinning comes before the count, so only the drag is measured. Without the pin, 50 points
    // would move the start to 14:00.
    const size_t before = undoSteps();
    const QPointF grab(bar(QStringLiteral("A")).x() + 30.0, midY(QStringLiteral("A")));
    drag(grab, {grab + QPointF(50.0, 0.0)});
    EXPECT_EQ(iso(item(QStringLiteral("A"))->startDate()), iso(localDate(2026, 1, 9, 8, 0)));
    EXPECT_EQ(undoSteps(), before);
}

TEST_F(MouseMoveTest, MilestoneAndBackwardMovesCarryTheirDatePoint)
{
    // A milestone grabbed at its centre takes its date at the pointer, in both directions.
    for (bool backwardPlanning : {false, true}) {
        SCOPED_TRACE(backwardPlanning);
        // Set before the chart is made. The second pass leaves backward planning on and its chart
        // in place, and the part after the loop uses both.
        if (backwardPlanning)
            backward(localDate(2026, 3, 27, 17, 0));
        makeChart(QStringLiteral("A,m"), [this] { item(QStringLiteral("m"))->startDate(localDate(2026, 1, 7, 13, 0)); });
        const QPointF centre = bar(QStringLiteral("m")).center();
        drag(centre, {centre + QPointF(20.0, 0.0)});
        EXPECT_EQ(iso(item(QStringLiteral("m"))->startDate()), iso(localDate(2026, 1, 7, 15, 0)));
    }
    // Planning backward a task's move sets its end from the bar's right edge.
    item(QStringLiteral("A"))->endDate(localDate(2026, 1, 9, 17, 0));
    redraw();
    const QPointF grab(bar(QStringLiteral("A")).x() + 30.0, midY(QStringLiteral("A")));
    drag(grab, {grab - QPointF(10.0, 0.0)});
    EXPECT_EQ(iso(item(QStringLiteral("A"))->endDate()), iso(localDate(2026, 1, 9, 16, 0)));
}

// Task A starts Monday 5 January 08:00, one working day.
class MouseResizeTest : public MouseTest
{
protected:
    void SetUp() override
    {
        MouseTest::SetUp();
        makeChart(QStringLiteral("A,B"));
    }
    // Two points inside the right edge, close enough to grab the end and not the bar's body.
    QPointF rightEnd() const
    {
        const QRectF b = bar(QStringLiteral("A"));
        return QPointF(b.right() - 2.0, midY(QStringLiteral("A")));
    }
};

TEST_F(MouseResizeTest, RightEndEndsOnTheHour)
{
    const size_t before = undoSteps();
    // 09:20 on the axis: the end is 10:00 and the task lasts two hours.
    const QPointF from = rightEnd();
    // The end goes up to the next full hour, not to the nearest one, which would be 09:00.
    drag(from, {QPointF(13.0, from.y()), QPointF(view->xForDate(localDate(2026, 1, 5, 9, 20)), from.y())});
    EXPECT_EQ(item(QStringLiteral("A"))->duration(), 7200.0);
    EXPECT_EQ(iso(item(QStringLiteral("A"))->endDate()), iso(localDate(2026, 1, 5, 10, 0)));
    EXPECT_EQ(undoSteps(), before + 1);
}

TEST_F(MouseResizeTest, RightEndDraggedBeforeTheStartKeepsAMinute)
{
    const QPointF from = rightEnd();
    drag(from, {QPointF(bar(QStringLiteral("A")).x() - 30.0, from.y())});
    // A pointer left of the start would give a negative length; the duration stops at 60 seconds
    // instead.
    EXPECT_EQ(item(QStringLiteral("A"))->duration(), 60.0);
}

TEST_F(MouseResizeTest, RightEndPastTheAxisEndDoesNotCollapse)
{
    const QPointF from = rightEnd();
    const double beyond = view->canvasWidth() + 500.0;
    drag(from, {QPointF(beyond, from.y())});
    // 28800 seconds are the original eight hours, so the bar must have grown. Its end is held near
    // the date at the axis end, with an hour of leeway for rounding up to a full hour.
    EXPECT_GT(item(QStringLiteral("A"))->duration(), 28800.0);
    EXPECT_LE(item(QStringLiteral("A"))->endDate()->timeIntervalSinceDate(view->dateForX(view->canvasWidth())), 3600.0);
}

TEST_F(MouseResizeTest, LeftEndResizesWhenPlanningBackward)
{
    backward(localDate(2026, 1, 9, 17, 0));
    item(QStringLiteral("A"))->endDate(localDate(2026, 1, 9, 17, 0));
    redraw();
    const QRectF b = bar(QStringLiteral("A"));
    const QPointF from(b.x() + 2.0, midY(QStringLiteral("A")));
    const double target = view->xForDate(localDate(2026, 1, 9, 13, 30));
    drag(from, {QPointF(target, from.y())});
    // The end stays fixed here and the left edge follows the pointer. From 13:30 to 17:00 is 3.5
    // hours, so this side is not rounded to full hours.
    EXPECT_EQ(iso(item(QStringLiteral("A"))->endDate()), iso(localDate(2026, 1, 9, 17, 0)));
    EXPECT_EQ(item(QStringLiteral("A"))->duration(), 3.5 * 3600.0);
}

// Where the zone is a half or three quarters of an hour from UTC, a move and a resize land on the
// local clock's whole hours, not on UTC's.
class MouseZoneTest : public MouseTest, public ::testing::WithParamInterface<const char *>
{
protected:
    void SetUp() override
    {
        // The zone has to be in force before the fixture and the chart are built, because the
        // dates are local ones. TearDown lets go of it last, in the reverse order.
        zone = std::make_unique<testsupport::ZoneAndLocale>(QByteArray(GetParam()));
        MouseTest::SetUp();
        makeChart(QStringLiteral("A,B"), [this] { item(QStringLiteral("A"))->startDate(localDate(2026, 1, 9, 8, 0)); });
    }
    void TearDown() override
    {
        MouseTest::TearDown();
        zone.reset();
    }
    std::unique_ptr<testsupport::ZoneAndLocale> zone;
};

TEST_P(MouseZoneTest, MovesAndResizesLandOnTheLocalHour)
{
    const QRectF b = bar(QStringLiteral("A"));
    const QPointF grab(b.x() + 40.0, midY(QStringLiteral("A")));
    // In a zone 5:30 ahead of UTC, 09:00 local is 03:30 UTC, so rounding on UTC hours would land
    // on a local half hour.
    drag(grab, {grab + QPointF(6.0, 0.0)});
    EXPECT_EQ(iso(item(QStringLiteral("A"))->startDate()), iso(localDate(2026, 1, 9, 9, 0)));
    redraw();
    const QRectF moved = bar(QStringLiteral("A"));
    const QPointF end(moved.right() - 2.0, midY(QStringLiteral("A")));
    drag(end, {QPointF(view->xForDate(localDate(2026, 1, 12, 10, 20)), end.y())});
    EXPECT_EQ(iso(item(QStringLiteral("A"))->endDate()), iso(localDate(2026, 1, 12, 11, 0)));
}

INSTANTIATE_TEST_SUITE_P(Zones, MouseZoneTest, ::testing::Values("Asia/Kolkata", "Asia/Kathmandu", "Europe/Berlin"));

TEST(MouseHours, RoundingOnTheClock)
{
    // The time is 09:29:59, just short of the half hour, and rounds down; two seconds more make
    // 09:30:01, which rounds up. The startOf functions cut off the rest, giving 09:00 and 09:29.
    const Date at = localDate(2026, 1, 5, 9, 29).addingTimeInterval(59.0);
    EXPECT_EQ(iso(BarEditing::nearestHour(at)), iso(localDate(2026, 1, 5, 9, 0)));
    EXPECT_EQ(iso(BarEditing::nearestHour(at.addingTimeInterval(2.0))), iso(localDate(2026, 1, 5, 10, 0)));
    EXPECT_EQ(iso(BarEditing::startOfHour(at)), iso(localDate(2026, 1, 5, 9, 0)));
    EXPECT_EQ(iso(BarEditing::startOfMinute(at)), iso(localDate(2026, 1, 5, 9, 29)));
}

} // namespace
} // namespace charttest
