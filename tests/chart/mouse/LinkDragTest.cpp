/*
 * Tests drawing a link between two tasks by dragging from a connect handle at one bar's end to
 * another task's bar. The handle grabbed and the half of the target dropped on together decide the
 * relation type, and a refused drop must leave the relations and the connect posts as they were. A
 * band is shown during the drag and is gone after the release, so tests that inspect it stop
 * before the button goes up. The last test calls the row lookup and arrival point functions
 * directly, without mouse events.
 */
#include "../MouseFixture.h"

#include "chart/connectors/ArrowOrganizer.h"
#include "model/Task.h"

namespace charttest {
namespace {

// A on Tuesday 6 January; B to E on Thursday 8 January; summary G with child x on Friday.
class LinkDragTest : public MouseTest
{
protected:
    void SetUp() override
    {
        MouseTest::SetUp();
        makeChart(QStringLiteral("A,B,C,D,E,G{x}"), [this] {
            item(QStringLiteral("A"))->startDate(localDate(2026, 1, 6, 8, 0));
            for (const char *name : {"B", "C", "D", "E"})
                item(QString::fromLatin1(name))->startDate(localDate(2026, 1, 8, 8, 0));
            item(QStringLiteral("x"))->startDate(localDate(2026, 1, 9, 8, 0));
        });
    }
    // The handles lie outside the bar, so the grab point is the middle of the image, half its
    // width beyond the edge.
    QPointF handle(const QString &name, bool left) const
    {
        const QRectF b = bar(name);
        const TaskViewProtocol *barView = row(name)->taskViewObject();
        return left ? QPointF(b.left() - barView->leftConnectView().imageSize().width() / 2.0, midY(name))
                    : QPointF(b.right() + barView->rightConnectView().imageSize().width() / 2.0, midY(name));
    }
    // A point over the target's bar, a quarter from its left (side 0) or right end (side 1).
    QPointF half(const QString &name, int side) const
    {
        const QRectF b = bar(name);
        return QPointF(std::round(side == 0 ? b.left() + b.width() / 4.0 : b.right() - b.width() / 4.0), midY(name));
    }
    // Moves to the target's height halfway along before reaching the target. The redraw afterwards
    // lets the next handle and half calls read bars that match the changed chart.
    void linkDrag(QPointF from, QPointF to)
    {
        drag(from, {QPointF((from.x() + to.x()) / 2.0, to.y()), to});
        redraw();
    }
    const Relation *relationBetween(const QString &from, const QString &to) const
    {
        for (const Relation *r : relations())
            if (r->from() == id(from) && r->to() == id(to))
                return r;
        return nullptr;
    }
};

TEST_F(LinkDragTest, HandleAndTargetHalfChooseTheType)
{
    // The right handle gives 0 or 1 and the left one 3 or 2, the second of each pair for a drop on
    // the right half. For the summary G the right half still gives 0 and 3.
    const struct
    {
        const char *target;
        bool leftHandle;
        int side;
        quint64 type;
    } cases[] = {
        {"B", false, 0, 0}, // finish-to-start
        {"C", false, 1, 1}, // finish-to-finish
        {"D", true, 0, 3},  // start-to-start
        {"E", true, 1, 2},  // start-to-finish
        {"G", false, 1, 0}, // a summary task is reached at its start
        {"G", true, 1, 3},
    };
    for (const auto &c : cases) {
        const QString target = QString::fromLatin1(c.target);
        SCOPED_TRACE(c.target);
        // G is linked twice, and a second drag onto a linked pair would make no new relation, so
        // the earlier one is removed first.
        if (const Relation *old = relationBetween(QStringLiteral("A"), target))
            project->removeRelation(old->uniqueID());
        const int postsBefore = connectPosts;
        linkDrag(handle(QStringLiteral("A"), c.leftHandle), half(target, c.side));
        const Relation *made = relationBetween(QStringLiteral("A"), target);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->typeOfRelation(), c.type);
        EXPECT_EQ(connectPosts, postsBefore + 1);
        EXPECT_EQ(tracking->linkDragging()->bandDrawer(), nullptr);
        EXPECT_FALSE(tracking->isScrollTimerActive());
    }
}

TEST_F(LinkDragTest, DuplicateGivesTheExistingRelation)
{
    linkDrag(handle(QStringLiteral("A"), false), half(QStringLiteral("B"), 0));
    const qsizetype count = relations().size();
    linkDrag(handle(QStringLiteral("A"), false), half(QStringLiteral("B"), 0));
    EXPECT_EQ(relations().size(), count);
    // The repeated drag adds no relation, yet it posts again, which makes two posts for one link.
    EXPECT_EQ(connectPosts, 2);
}

TEST_F(LinkDragTest, RefusedOrEmptyDropsMakeNothing)
{
    linkDrag(handle(QStringLiteral("A"), false), half(QStringLiteral("B"), 0));
    // Taken with the A to B link in place, which the reverse drag below needs to close a loop.
    const qsizetype count = relations().size();
    const int posts = connectPosts;
    // Back from B to A closes a loop; onto the dragged row itself; below the last row.
    linkDrag(handle(QStringLiteral("B"), false), half(QStringLiteral("A"), 0));
    linkDrag(handle(QStringLiteral("C"), false), half(QStringLiteral("C"), 1));
    linkDrag(handle(QStringLiteral("C"), false), QPointF(half(QStringLiteral("C"), 1).x(), 280.0));
    // A summary task and its own child are never linked.
    linkDrag(handle(QStringLiteral("x"), false), half(QStringLiteral("G"), 0));
    EXPECT_EQ(relations().size(), count);
    EXPECT_EQ(connectPosts, posts);
}

TEST_F(LinkDragTest, FullRedrawDuringTheDragKeepsTheBand)
{
    const QPointF from = handle(QStringLiteral("A"), false);
    const QPointF to = half(QStringLiteral("B"), 0);
    press(from);
    dragTo(from + QPointF(1.0, 0.0));
    dragTo(QPointF(to.x(), to.y() - 10.0));
    ASSERT_NE(tracking->linkDragging()->bandDrawer(), nullptr);
    // Rows and connectors built anew under the drag.
    redraw();
    // Clearing the arrows must not take the band with them, since it belongs to the drag in
    // progress.
    view->connectionOrganizer()->removeAllArrows();
    view->connectionOrganizer()->reDrawAllArrowsConnections();
    dragTo(to);
    ASSERT_NE(tracking->linkDragging()->bandDrawer(), nullptr);
    EXPECT_TRUE(tracking->linkDragging()->bandDrawer()->isShown());
    release(to);
    EXPECT_EQ(tracking->linkDragging()->bandDrawer(), nullptr);
    EXPECT_NE(relationBetween(QStringLiteral("A"), QStringLiteral("B")), nullptr);
    EXPECT_FALSE(tracking->isScrollTimerActive());
}

TEST_F(LinkDragTest, BandEndsOnTheTargetsNearEdge)
{
    const QPointF from = handle(QStringLiteral("A"), false);
    press(from);
    dragTo(from + QPointF(1.0, 0.0));
    const QPointF to = half(QStringLiteral("C"), 0);
    dragTo(to);
    const ArrowOrganizer *band = tracking->linkDragging()->bandDrawer();
    ASSERT_NE(band, nullptr);
    const QRectF target = bar(QStringLiteral("C"));
    // A row below the start: the upper edge, a small inset into the start side.
    EXPECT_NEAR(band->arrowRoute().points[3].y(), target.top(), 1.0);
    // Drops below the last row, which ends the drag without making a link.
    release(QPointF(to.x(), 280.0));
}

TEST_F(LinkDragTest, TargetRowAndArrivalPoints)
{
    const double boundary = row(QStringLiteral("A"))->frame().bottom();
    // A y exactly on the boundary belongs to the upper row. With A passed as the second argument
    // the result is null and does not fall through to the row below.
    EXPECT_EQ(LinkDragging::findRowToWhichConnectionIsDone(keeper.get(), nullptr, QPointF(200.0, boundary)),
              row(QStringLiteral("A")));
    EXPECT_EQ(LinkDragging::findRowToWhichConnectionIsDone(keeper.get(), row(QStringLiteral("A")),
                                                           QPointF(200.0, boundary)),
              nullptr);
    // At 10 points an hour the 1.2 hour bar is about 12 wide, so an inset of 15 would put the
    // point outside it; there the inset shrinks to 1.5.
    const struct
    {
        double hours;
        double inset;
    } cases[] = {{10.0, 15.0}, {1.2, 1.5}};
    for (const auto &c : cases) {
        dynamic_cast<Task *>(item(QStringLiteral("B")))->duration(c.hours * 3600.0);
        redraw();
        const QRectF b = bar(QStringLiteral("B"));
        const PGRow *target = row(QStringLiteral("B"));
        EXPECT_NEAR(LinkDragging::getPointToIncomingConnectionType(target, 0, 24.0).x(), b.left() + c.inset, 1e-6);
        EXPECT_NEAR(LinkDragging::getPointToIncomingConnectionType(target, 3, 24.0).x(), b.right() - c.inset, 1e-6);
        EXPECT_NEAR(LinkDragging::getPointToIncomingConnectionType(target, 2, 24.0).y(),
                    target->frame().top() + 0.8 * target->frame().height(), 1e-6);
    }
}

} // namespace
} // namespace charttest
