/*
 * Sends synthetic mouse and key events to a chart's viewport and checks what the pointer tracking
 * makes of them: event type, cursor, link handles and edits to the tasks. A hover sets the type
 * for a place, a press reports a selection and starts the drag, and the drag events and the
 * release may then change dates. Places are computed from the frames of the bars, so a test that
 * alters the plan redraws before it measures. Tracking keeps its state between events, which is
 * why the order of hover, key and press matters throughout.
 */
#include "../MouseFixture.h"

#include "model/Task.h"

namespace charttest {
namespace {

// A on Monday 5 January at the canvas' left edge, T on Tuesday, milestone m on Wednesday noon,
// summary G with child x on Thursday.
class MouseTrackingTest : public MouseTest
{
protected:
    void SetUp() override
    {
        MouseTest::SetUp();
        makeChart(QStringLiteral("A,T,m,G{x},L"), [this] {
            // A long task: the canvas reaches far to the right.
            dynamic_cast<Task *>(item(QStringLiteral("L")))->duration(40.0 * 28800.0);
            item(QStringLiteral("T"))->startDate(localDate(2026, 1, 6, 8, 0));
            item(QStringLiteral("m"))->startDate(localDate(2026, 1, 7, 12, 0));
            item(QStringLiteral("x"))->startDate(localDate(2026, 1, 8, 8, 0));
        });
        // Replaces the selecting callback by a recorder: a press reports its phase here, in call
        // order, and the row and the keys are dropped.
        tracking->selectBodyView = [this](PGRow *, qint64 phase, Qt::KeyboardModifiers) { selections.append(phase); };
    }
    // Hovers at a chart point with the given keys and returns the type the tracking then holds.
    // sendEvent delivers at once, so no event loop has to run before the type is read.
    int typeAt(QPointF q, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // QTest::mouseMove takes no modifiers, so it only brings the pointer to the place; the
        // hand-made move after it carries the keys.
        QTest::mouseMove(viewport(), at(q));
        QMouseEvent event(QEvent::MouseMove, at(q), viewport()->mapToGlobal(at(q)), Qt::NoButton, Qt::NoButton,
                          modifiers);
        QCoreApplication::sendEvent(viewport(), &event);
        return tracking->eventType();
    }
    QList<qint64> selections;
};

TEST_F(MouseTrackingTest, PointerPlacesGiveEventTypesAndCursors)
{
    const QRectF t = bar(QStringLiteral("T"));
    const QRectF m = bar(QStringLiteral("m"));
    const QRectF g = bar(QStringLiteral("G"));
    const double ty = midY(QStringLiteral("T"));
    // The places lie only a few points apart: the exact edge is a link handle, 3 points inside a
    // task's right end resizes, and the middle moves. The same 3 points inside a summary's end
    // move it instead.
    const struct
    {
        const char *place;
        QPointF point;
        Qt::KeyboardModifiers modifiers;
        int type;
        Qt::CursorShape cursor;
    } cases[] = {
        {"left edge is the left handle", {t.left(), ty}, Qt::NoModifier, kRowEventLinkLeft, Qt::PointingHandCursor},
        {"right edge is the right handle", {t.right(), ty}, Qt::NoModifier, kRowEventLinkRight, Qt::PointingHandCursor},
        {"free end resizes", {t.right() - 3.0, ty}, Qt::NoModifier, kRowEventResizeRight, Qt::SizeHorCursor},
        {"bar moves", {t.center().x(), ty}, Qt::NoModifier, kRowEventMove, Qt::OpenHandCursor},
        {"far right of the body", {t.right() + 400.0, ty}, Qt::NoModifier, kRowEventNone, Qt::ArrowCursor},
        {"Alt over a task", {t.center().x(), ty}, Qt::AltModifier, kRowEventCompletion, Qt::BitmapCursor},
        {"Ctrl+Shift over a task", {t.center().x(), ty}, Qt::ControlModifier | Qt::ShiftModifier, kRowEventCompletion,
         Qt::BitmapCursor},
        {"Alt over a milestone", m.center(), Qt::AltModifier, kRowEventMilestoneCompletion, Qt::BitmapCursor},
        {"summary end moves", {g.right() - 3.0, midY(QStringLiteral("G"))}, Qt::NoModifier, kRowEventMove,
         Qt::OpenHandCursor},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(typeAt(c.point, c.modifiers), c.type) << c.place;
        const QCursor cursor = viewport()->cursor();
        EXPECT_EQ(cursor.shape(), c.cursor) << c.place;
        // The completion cursor is the shipped picture, pointing with the tip of its arrow.
        if (c.cursor == Qt::BitmapCursor) {
            EXPECT_FALSE(cursor.pixmap().isNull()) << c.place;
            // The hot spot counts from the picture's top left corner, so (7, 0) is 7 pixels in on
            // the top row.
            EXPECT_EQ(cursor.hotSpot(), QPoint(7, 0)) << c.place;
        }
    }
}

// A summary task's completion follows its tasks: with the completion key its bar shows the arrow, and a
// press there only selects.
TEST_F(MouseTrackingTest, AltOverASummaryOnlySelects)
{
    const QRectF g = bar(QStringLiteral("G"));
    const QPointF p(g.center().x(), midY(QStringLiteral("G")));
    // Without the key the same point gives a move, so the next check's kRowEventNone comes from
    // Alt and not from a point that missed the bar.
    EXPECT_EQ(typeAt(p), kRowEventMove);
    EXPECT_EQ(typeAt(p, Qt::AltModifier), kRowEventNone);
    EXPECT_EQ(viewport()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(MouseTrackingTest, HandlesShowOverTheBarAndHideWhenTheRowIsLeft)
{
    const QRectF t = bar(QStringLiteral("T"));
    const TaskViewProtocol *barView = row(QStringLiteral("T"))->taskViewObject();
    typeAt(QPointF(t.right() - 20.0, midY(QStringLiteral("T"))));
    EXPECT_FALSE(barView->rightConnectView().hidden);
    // The leave event is sent by hand and no move follows it, so this event alone has to hide the
    // handles and reset the type and the cursor.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(viewport(), &leave);
    EXPECT_TRUE(barView->leftConnectView().hidden && barView->rightConnectView().hidden);
    EXPECT_EQ(tracking->eventType(), kRowEventNone);
    EXPECT_EQ(viewport()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(MouseTrackingTest, ModifierKeysWithoutMovingSwitchCompletion)
{
    const QRectF t = bar(QStringLiteral("T"));
    EXPECT_EQ(typeAt(QPointF(t.center().x(), midY(QStringLiteral("T")))), kRowEventMove);
    // The key goes to the view with no modifier passed along, and the pointer stays still: the Alt
    // key itself has to switch the type.
    QTest::keyPress(view.get(), Qt::Key_Alt, Qt::NoModifier);
    EXPECT_EQ(tracking->eventType(), kRowEventCompletion);
    EXPECT_TRUE(row(QStringLiteral("T"))->taskViewObject()->rightConnectView().hidden);
    // Letting go judges the place anew: the cursor and the type are the bar's again.
    QTest::keyRelease(view.get(), Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ(viewport()->cursor().shape(), Qt::OpenHandCursor);
    EXPECT_EQ(tracking->eventType(), kRowEventMove);
    EXPECT_FALSE(row(QStringLiteral("T"))->taskViewObject()->rightConnectView().hidden);
}

// Once the completion key is let go, the open hand over the bar is what a press there does, without
// the pointer moving first: the bar moves and its completion stays.
TEST_F(MouseTrackingTest, APressAfterTheCompletionKeyWasLetGoMovesTheBar)
{
    const QRectF t = bar(QStringLiteral("T"));
    const QPointF p(t.center().x(), midY(QStringLiteral("T")));
    const std::string start = iso(item(QStringLiteral("T"))->startDate());
    typeAt(p);
    QTest::keyPress(view.get(), Qt::Key_Alt, Qt::NoModifier);
    QTest::keyRelease(view.get(), Qt::Key_Alt, Qt::AltModifier);
    ASSERT_EQ(viewport()->cursor().shape(), Qt::OpenHandCursor);
    QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, at(p));
    EXPECT_EQ(tracking->eventType(), kRowEventMove);
    // Both drag distances count from the press: 1 point first, then 70, where the button is also
    // released.
    dragTo(QPointF(p.x() + 1.0, p.y()));
    const QPointF to(p.x() + 70.0, p.y());
    dragTo(to);
    release(to);
    // A drag still taken for a completion drag would show here. The start is only required to
    // differ, as the distance 70 points cover in time depends on the chart's scale.
    EXPECT_EQ(item(QStringLiteral("T"))->completedValue(), 0.0f);
    EXPECT_NE(iso(item(QStringLiteral("T"))->startDate()), start);
}

// With the completion key held, a pointer above or below a bar shows the arrow and a press there only
// selects, whatever row it came from; the key let go there, the row's open hand shows and a press
// moves the bar.
TEST_F(MouseTrackingTest, OffTheBarTheCompletionKeyOnlySelects)
{
    const QRectF t = bar(QStringLiteral("T"));
    const QPointF onT(t.center().x(), midY(QStringLiteral("T")));
    // Between the top of a row and the top of its bar, at T's middle.
    const auto aboveBar = [&](const QString &name) {
        const double rowTop = row(name)->frame().top();
        return QPointF(onT.x(), (rowTop + bar(name).top()) / 2.0);
    };
    // The pointer goes halfway into this gap, so a gap of more than 2 points keeps it more than 1
    // point away from the bar.
    ASSERT_GT(t.top() - row(QStringLiteral("T"))->frame().top(), 2.0);
    // L's bar has to span this x, so that the pointer in L's row misses the bar by height alone.
    ASSERT_TRUE(bar(QStringLiteral("L")).left() < onT.x() && onT.x() < bar(QStringLiteral("L")).right());
    const struct
    {
        const char *path;
        QString moveTo;
        bool letGoBeforePress;
        int pressKind;
        bool moves;
    } cases[] = {
        {"off T's bar in its row, key held", QStringLiteral("T"), false, kRowEventNone, false},
        {"into L's row off its bar, key held", QStringLiteral("L"), false, kRowEventNone, false},
        {"off T's bar in its row, key let go", QStringLiteral("T"), true, kRowEventMove, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        TaskProtocolMTG *task = item(c.moveTo);
        // The cases share one chart, so each pass demands an untouched completion and reads the
        // start anew.
        ASSERT_EQ(task->completedValue(), 0.0f);
        const std::string start = iso(task->startDate());
        // Each pass begins on T's bar in completion mode, so a type left over from there would
        // show up at the press off the bar.
        typeAt(onT);
        QTest::keyPress(view.get(), Qt::Key_Alt, Qt::NoModifier);
        ASSERT_EQ(tracking->eventType(), kRowEventCompletion);
        const QPointF p = aboveBar(c.moveTo);
        typeAt(p, Qt::AltModifier);
        Qt::KeyboardModifiers keys = Qt::AltModifier;
        if (c.letGoBeforePress) {
            QTest::keyRelease(view.get(), Qt::Key_Alt, Qt::AltModifier);
            keys = Qt::NoModifier;
        }
        QTest::mousePress(viewport(), Qt::LeftButton, keys, at(p));
        EXPECT_EQ(tracking->eventType(), c.pressKind);
        const QPointF to(p.x() + 70.0, p.y());
        dragTo(QPointF(p.x() + 1.0, p.y()), keys);
        dragTo(to, keys);
        release(to, keys);
        // With the key held through the drag it goes up here, or the next pass would begin with
        // Alt still down.
        if (!c.letGoBeforePress)
            QTest::keyRelease(view.get(), Qt::Key_Alt, Qt::AltModifier);
        EXPECT_EQ(iso(task->startDate()) != start, c.moves);
        EXPECT_EQ(task->completedValue(), 0.0f);
    }
}

TEST_F(MouseTrackingTest, BackwardPlanningResizesTheStart)
{
    backward(localDate(2026, 3, 27, 17, 0));
    item(QStringLiteral("T"))->endDate(localDate(2026, 1, 6, 17, 0));
    redraw();
    const QRectF t = bar(QStringLiteral("T"));
    // The free end is now the left one: 3 points inside it resizes, while 3 points inside the
    // right end, the resizing place in the forward plan, moves the bar.
    EXPECT_EQ(typeAt(QPointF(t.left() + 3.0, midY(QStringLiteral("T")))), kRowEventResizeLeft);
    EXPECT_EQ(typeAt(QPointF(t.right() - 3.0, midY(QStringLiteral("T")))), kRowEventMove);
}

TEST_F(MouseTrackingTest, PressInTheEdgeMarginDoesNothing)
{
    // A's bar begins at the visible area's left edge.
    view->setContentOffset(QPointF(bar(QStringLiteral("A")).x(), 0.0));
    // Were the scroll cut short, the press 1 point into the bar would lie further from the visible
    // edge and miss the margin under test.
    ASSERT_EQ(view->documentVisibleRect().left(), bar(QStringLiteral("A")).x());
    const QPointF p(bar(QStringLiteral("A")).x() + 1.0, midY(QStringLiteral("A")));
    const size_t before = undoSteps();
    drag(p, {QPointF(p.x() + 60.0, p.y())});
    // Not even the selection that a press on a bar otherwise reports is made.
    EXPECT_TRUE(selections.isEmpty());
    EXPECT_EQ(undoSteps(), before);
    EXPECT_EQ(iso(item(QStringLiteral("A"))->startDate()), iso(localDate(2026, 1, 5, 8, 0)));
}

TEST_F(MouseTrackingTest, EveryPressSelectsFirst)
{
    const QRectF t = bar(QStringLiteral("T"));
    press(QPointF(t.center().x(), midY(QStringLiteral("T"))));
    // Compared before the release, the list shows exactly one report, made by the press itself.
    EXPECT_EQ(selections, QList<qint64>{kDragBegin});
    release(QPointF(t.center().x(), midY(QStringLiteral("T"))));
}

TEST_F(MouseTrackingTest, VerticalJitterAfterTheFirstEventEditsNothing)
{
    const QRectF t = bar(QStringLiteral("T"));
    // 2 points inside the right edge takes hold of the free end, so any horizontal change would
    // alter the duration; the drags below change only y.
    const QPointF p(t.right() - 2.0, midY(QStringLiteral("T")));
    const double duration = item(QStringLiteral("T"))->duration();
    press(p);
    dragTo(p + QPointF(0.0, 3.0));
    dragTo(p + QPointF(0.0, 6.0));
    release(p + QPointF(0.0, 6.0));
    EXPECT_EQ(item(QStringLiteral("T"))->duration(), duration);
    EXPECT_FALSE(undo->hasBuffer());
}

TEST_F(MouseTrackingTest, AutomaticScrollUsesOneTimer)
{
    const QRectF visible = view->documentVisibleRect();
    const double origin = view->contentOffset().x();
    const QPointF p(bar(QStringLiteral("T")).right() - 2.0, midY(QStringLiteral("T")));
    // 20 points from the right edge is near enough to scroll. The loop below shifts x by 0 or 1,
    // so successive events differ in place.
    const QPointF edge(visible.right() - 20.0, p.y());
    press(p);
    dragTo(p + QPointF(1.0, 0.0));
    // Many drag events near the edge within one period arm one step, not one each.
    for (int i = 0; i < 6; ++i)
        dragTo(edge + QPointF(i % 2, 0.0));
    // The first step: one of 45 points, not one per drag event.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->contentOffset().x() != origin; }, 2000));
    // Six timers, or one restarted as six steps, would have gone beyond a single 45.
    EXPECT_EQ(view->contentOffset().x(), origin + 45.0);
    // The pointer stays put near the edge: the chain goes on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->contentOffset().x() != origin + 45.0; }, 2000));
    EXPECT_EQ(view->contentOffset().x(), origin + 90.0);
    release(edge);
    EXPECT_FALSE(tracking->isScrollTimerActive());
    const double released = view->contentOffset().x();
    // Gives a step that outlived the release time to show itself as a changed offset.
    QTest::qWait(400);
    EXPECT_EQ(view->contentOffset().x(), released);
}

TEST_F(MouseTrackingTest, LeavingTheRowKeepsTheDrag)
{
    const QRectF t = bar(QStringLiteral("T"));
    const QPointF p(t.x() + 20.0, midY(QStringLiteral("T")));
    press(p);
    dragTo(p + QPointF(1.0, 0.0));
    dragTo(QPointF(p.x() + 86.0, midY(QStringLiteral("x"))));
    release(QPointF(p.x() + 86.0, midY(QStringLiteral("x"))));
    // Nine working hours on from Tuesday 08:00: eight take up Tuesday's working day and the ninth
    // ends on Wednesday at 09:00. The change of row adds nothing to the move.
    EXPECT_EQ(iso(item(QStringLiteral("T"))->startDate()), iso(localDate(2026, 1, 7, 9, 0)));
    EXPECT_EQ(tracking->eventType(), kRowEventNone);
    EXPECT_EQ(viewport()->cursor().shape(), Qt::ArrowCursor);
}

} // namespace
} // namespace charttest

namespace charttest {
namespace {

TEST_F(MouseTrackingTest, ScrollStepIsWholeOrNotTaken)
{
    // The largest offset at which the viewport still lies within the scene.
    const double maxX = view->sceneRect().width() - view->viewport()->width();
    // A step is 45 points: 300 goes to 255 or 345. At 30 a step left would pass 0, so the offset
    // stays at 30 instead of stopping at 0, and at maxX there is no room to the right.
    const struct
    {
        const char *edge;
        double offset;
        bool left;
        double expected;
    } cases[] = {
        {"left, room", 300.0, true, 255.0},
        {"left, less than a step", 30.0, true, 30.0},
        {"right, room", 300.0, false, 345.0},
        {"right, at the end", maxX, false, maxX},
    };
    for (const auto &c : cases) {
        view->setContentOffset(QPointF(c.offset, 0.0));
        const QRectF visible = view->documentVisibleRect();
        // Called directly with a point 10 points inside the edge, so one call is one step and no
        // timer takes part.
        tracking->scrollingGanttViewDuringPinchWithEndTouch(
            QPointF(c.left ? visible.left() + 10.0 : visible.right() - 10.0, visible.center().y()));
        EXPECT_EQ(view->contentOffset().x(), c.expected) << c.edge;
    }
}

} // namespace
} // namespace charttest
