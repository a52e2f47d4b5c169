#include "chart/connectors/ArrowOrganizer.h"

#include <QGraphicsPathItem>
#include <QPainterPathStroker>
#include <QPen>

#include <gtest/gtest.h>

// The keeper's points on a 30-point row at y 34: the start on the middle line, 15 points deep.
TEST(ConnectorRouting, BendsByStartTypeDirectionAndPosition)
{
    const QRectF row(0.0, 34.0, 500.0, 30.0);
    const QPointF s(100.0, 49.0);
    const struct
    {
        const char *name;
        quint64 startType;
        QPointF end;
        quint64 direction;
        quint64 position;
        QPointF p1;
        QPointF p2;
    } cases[] = {
        {"finish, down, far right", 1, {116, 100}, 1, 2, {115, 61}, {116, 61}},
        {"finish, down, beside", 1, {110, 100}, 1, 1, {110, 59}, {110, 64}},
        {"finish, down, beside near the lane bends 3 higher", 1, {114, 100}, 1, 1, {114, 60}, {114, 64}},
        {"finish, down, right below", 1, {100, 100}, 1, 0, {100, 61}, {100, 61}},
        {"finish, down, left", 1, {60, 100}, 1, 0, {100, 61}, {60, 61}},
        {"finish, up, far right", 1, {120, 10}, 0, 2, {115, 37}, {120, 37}},
        {"finish, up, beside", 1, {110, 10}, 0, 1, {110, 39}, {110, 31}},
        {"finish, up, beside near the top bends 3 lower", 1, {114, 10}, 0, 1, {114, 38}, {114, 31}},
        {"finish, up, left", 1, {80, 10}, 0, 0, {100, 37}, {80, 37}},
        {"start, down, far left", 0, {80, 100}, 1, 0, {85, 61}, {80, 61}},
        {"start, down, beside", 0, {95, 100}, 1, 1, {95, 54}, {95, 67}},
        {"start, down, right below", 0, {100, 100}, 1, 1, {100, 49}, {100, 67}},
        {"start, down, right", 0, {130, 100}, 1, 2, {100, 61}, {130, 61}},
        {"start, up, far left", 0, {80, 10}, 0, 0, {85, 37}, {80, 37}},
        {"start, up, beside", 0, {95, 10}, 0, 1, {95, 44}, {95, 31}},
        {"start, up, right", 0, {130, 10}, 0, 2, {100, 37}, {130, 37}},
        {"level counts as up", 1, {130, 49}, 0, 2, {115, 37}, {130, 37}},
    };
    for (const auto &c : cases) {
        const ArrowRoute route = ArrowOrganizer::route(s, c.end, c.startType, row, 30.0);
        EXPECT_EQ(route.verticalDirection, c.direction) << c.name;
        EXPECT_EQ(route.rangePosition, c.position) << c.name;
        EXPECT_EQ(route.points[0], s) << c.name;
        EXPECT_EQ(route.points[1], c.p1) << c.name;
        EXPECT_EQ(route.points[2], c.p2) << c.name;
        // The tip stops 1 % of the row height short, on the side the line comes from.
        const double pull = c.end.y() > s.y() ? -0.3 : 0.3;
        EXPECT_DOUBLE_EQ(route.points[3].x(), c.end.x()) << c.name;
        EXPECT_NEAR(route.points[3].y(), c.end.y() + (c.end.y() == s.y() ? -0.3 : pull), 1e-9) << c.name;
    }
}

TEST(ConnectorRouting, TheHeadIsAnOpenChevronPointingAlongTheLine)
{
    const QRectF row(0.0, 34.0, 500.0, 30.0);
    for (const auto &[end, armsY] : {std::pair{QPointF(150, 100), -2.5}, std::pair{QPointF(150, 10), 2.5}}) {
        const ArrowRoute route = ArrowOrganizer::route(QPointF(100, 49), end, 1, row, 30.0);
        const QPainterPath path = ArrowOrganizer::pathFor(route, 30.0);
        // Three segments, then the head: a move to one arm, a line to the tip and one to the other arm.
        ASSERT_EQ(path.elementCount(), 7);
        const QPointF tip = route.points[3];
        EXPECT_TRUE(path.elementAt(4).isMoveTo());
        EXPECT_EQ(QPointF(path.elementAt(4)), QPointF(tip.x() - 2.5, tip.y() + armsY));
        EXPECT_EQ(QPointF(path.elementAt(5)), tip);
        EXPECT_EQ(QPointF(path.elementAt(6)), QPointF(tip.x() + 2.5, tip.y() + armsY));
    }
}

// The item's cheap bounds must still hold everything its pen paints, or a scroll leaves pieces of
// connectors behind: thin and critical widths, every bend, and the chevron's sharp mitred tip.
TEST(ConnectorRouting, ItemBoundsHoldTheStrokedConnector)
{
    const QRectF row(0.0, 34.0, 500.0, 30.0);
    const QPointF ends[] = {{116, 100}, {110, 100}, {60, 100}, {120, 10}, {80, 10}, {100, 100}, {130, 49}};
    for (const double width : {0.5, 1.0, 2.0}) {
        for (const quint64 startType : {0u, 1u}) {
            for (const QPointF &end : ends) {
                ArrowOrganizer arrow(nullptr);
                arrow.setArrowToView(nullptr, QPointF(100, 49), end, startType, row, 1, width, Qt::black);
                const QGraphicsPathItem *item = arrow.shapeLayer();
                ASSERT_NE(item, nullptr);
                QPainterPathStroker stroker(item->pen());
                const QRectF painted = stroker.createStroke(item->path()).boundingRect();
                EXPECT_TRUE(item->boundingRect().contains(painted))
                    << "width " << width << ", start type " << startType << ", end " << end.x() << "," << end.y();
            }
        }
    }
}
