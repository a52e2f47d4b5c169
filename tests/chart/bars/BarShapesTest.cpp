/*
 * Checks bar shapes on two levels: free functions that return a path for a rectangle, and view
 * objects that hold a frame and build their paths from it. Paths are judged by end points, curve
 * count and control-point bounds, so most cases draw nothing. With the task and milestone views
 * the order is setFrame, then drawTask with a BarState, then reading or painting the result. Two
 * tests render into a QImage, because colours and the place of a picture show only in pixels.
 */
#include "chart/bars/BarViews.h"
#include "chart/bars/ChartShapes.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

using namespace MYBezierPath;

// Lists the points where segments end, in drawing order. Qt stores a cubic as three elements: a
// CurveToElement with the first control point, then two data elements, the second being the end
// point, hence i + 2. Data elements match neither branch, so control points stay out.
QList<QPointF> endPoints(const QPainterPath &path)
{
    QList<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.type == QPainterPath::MoveToElement || e.type == QPainterPath::LineToElement)
            points << QPointF(e.x, e.y);
        else if (e.type == QPainterPath::CurveToElement)
            points << QPointF(path.elementAt(i + 2).x, path.elementAt(i + 2).y);
    }
    return points;
}

// Counts a cubic once, since only the first of its three elements has the type CurveToElement.
int curveCount(const QPainterPath &path)
{
    int count = 0;
    for (int i = 0; i < path.elementCount(); ++i)
        count += path.elementAt(i).type == QPainterPath::CurveToElement ? 1 : 0;
    return count;
}

TEST(ChartShapes, NarrowRectangleRoundsByHalfItsWidthBothWays)
{
    // A radius of 4 does not fit twice into a width of 6, so 3 is used, down the sides as well:
    // the corners end at y = 3 and y = 40 - 3 = 37.
    const QPainterPath path = bezierPathWithRoundedRect(QRectF(0, 0, 6, 40), kAllCorners, QSizeF(4, 4));
    const QList<QPointF> points = endPoints(path);
    EXPECT_EQ(points.first(), QPointF(3, 0));
    EXPECT_TRUE(points.contains(QPointF(6, 3)));
    EXPECT_TRUE(points.contains(QPointF(6, 37)));
}

TEST(ChartShapes, CornerMaskChoosesTheRoundedCorners)
{
    struct Case { unsigned mask; int curves; QPointF start; };
    // The path starts on the top edge just after the top left corner: at x = 4 if that corner is
    // rounded, at the corner itself if not.
    const Case cases[] = {{0, 0, {0, 0}}, {kTopLeft | kTopRight, 2, {4, 0}}, {kBottomLeft | kBottomRight, 2, {0, 0}},
                          {kAllCorners, 4, {4, 0}}};
    for (const Case &c : cases) {
        const QPainterPath path = bezierPathWithRoundedRect(QRectF(0, 0, 40, 20), c.mask, QSizeF(4, 4));
        EXPECT_EQ(curveCount(path), c.curves) << c.mask;
        EXPECT_EQ(endPoints(path).first(), c.start) << c.mask;
    }
    // Top corners only: the bottom edge is straight to its corners.
    const QList<QPointF> top = endPoints(bezierPathWithRoundedRect(QRectF(0, 0, 40, 20), 3, QSizeF(4, 4)));
    EXPECT_TRUE(top.contains(QPointF(40, 20)));
    EXPECT_TRUE(top.contains(QPointF(0, 20)));
}

TEST(ChartShapes, DiamondPassesThroughItsRoundedVertices)
{
    // Each vertex is rounded from 4 points inside it: the top one, at (10, 0), is replaced by a
    // curve from (6, 4) to (14, 4).
    const QList<QPointF> points = endPoints(getPathForMilestoneMode(0, QRectF(0, 0, 20, 20)));
    for (QPointF p : {QPointF(6, 4), QPointF(14, 4), QPointF(16, 6), QPointF(16, 14), QPointF(14, 16), QPointF(6, 16),
                      QPointF(4, 14), QPointF(4, 6)})
        EXPECT_TRUE(points.contains(p)) << p.x() << "," << p.y();
    // The control points count here, so the bounds still reach all four sides of the rectangle.
    const QRectF bounds = getPathForMilestoneMode(0, QRectF(0, 0, 20, 20)).controlPointRect();
    EXPECT_EQ(bounds, QRectF(0, 0, 20, 20));
}

TEST(ChartShapes, MilestoneHalvesAndOtherModes)
{
    const QRectF rect(0, 0, 20, 10);
    // Mode 5 draws the same path as mode 2.
    EXPECT_EQ(getPathForMilestoneMode(5, rect), getPathForMilestoneMode(2, rect));
    // The upper half sits on the bottom edge, the lower half hangs from the top edge.
    EXPECT_EQ(getPathForMilestoneMode(1, rect).controlPointRect(), rect);
    EXPECT_TRUE(endPoints(getPathForMilestoneMode(1, rect)).contains(QPointF(4, 10)));
    EXPECT_TRUE(endPoints(getPathForMilestoneMode(2, rect)).contains(QPointF(16, 0)));
}

TEST(ChartShapes, SummaryBarLegs)
{
    // Legs stop growing at 7. Widths 10 and 15 leave one point between the legs (10 - 2 * 4.5, 15
    // - 2 * 7); at width 2 they meet.
    struct Case { double width; double leg; };
    for (const Case c : {Case{10, 4.5}, Case{2, 1}, Case{40, 7}, Case{15, 7}})
        EXPECT_DOUBLE_EQ(groupLegWidth(c.width), c.leg) << c.width;
    // Expanded: the body ends one point above the middle, legs run to the bottom.
    const QList<QPointF> open = endPoints(getPathForGroup(QRectF(0, 0, 40, 20), false));
    // x is the leg width for 40, y is 20 / 2 - 1; the right leg starts at 40 - 7 = 33.
    EXPECT_EQ(open.first(), QPointF(7, 9));
    EXPECT_TRUE(open.contains(QPointF(33, 9)));
    // Collapsed: a plain bar, top corners 4, bottom corners 2.
    const QList<QPointF> plain = endPoints(getPathForGroup(QRectF(0, 0, 40, 20), true));
    EXPECT_EQ(plain.first(), QPointF(2, 20));
    EXPECT_TRUE(plain.contains(QPointF(4, 0)));
    EXPECT_TRUE(plain.contains(QPointF(38, 20)));
    // Nine fits one start point, four edges and four corners, with no legs.
    EXPECT_EQ(plain.size(), 9);
}

TEST(BarViews, CompletionIsALeftShareOfTheFullBounds)
{
    TaskView view;
    // The frame starts at (10, 6), yet the paths expected below start at 0: they are in the view's
    // own coordinates.
    view.setFrame(QRectF(10, 6, 100, 18));
    struct Case { float completed; bool critical; double width; };
    for (const Case c : {Case{0, false, 0}, Case{50, false, 50}, Case{100, true, 100}}) {
        BarState state;
        state.completed = c.completed;
        state.critical = c.critical;
        // No painter is needed to get the paths; drawTask leaves them in the view.
        view.drawTask(nullptr, state);
        EXPECT_DOUBLE_EQ(view.completePath().width(), c.width);
        EXPECT_EQ(view.completePath().isEmpty(), c.completed == 0.0f);
        // A critical bar's shape is inset by half a point; its completion still uses the full bounds.
        EXPECT_EQ(view.mainPath().controlPointRect(),
                  c.critical ? QRectF(0.5, 0.5, 99, 17) : QRectF(0, 0, 100, 18));
    }
}

TEST(BarViews, HalfCompletedMilestoneFillsTheLeftHalfOfTheDiamond)
{
    MileStoneView view;
    view.setFrame(QRectF(0, 0, 40, 40));
    BarState state;
    state.completed = 50;
    view.drawTask(nullptr, state);
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    view.paint(&painter);
    // Painting is ended before any pixel is read.
    painter.end();
    // Inside the diamond, left of the middle: the completion colour; right of it: the fill colour.
    EXPECT_NE(image.pixelColor(14, 20), image.pixelColor(26, 20));
    // The completion rectangle covers this corner too, but it lies outside the diamond and stays
    // white, so the fill is confined to the shape.
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::white));
    EXPECT_EQ(view.completePath(), QRectF(0, 0, 20, 40));
}

TEST(BarViews, HandlesSitOutsideTheBarAndFollowIt)
{
    TaskView view;
    view.setFrame(QRectF(100, 6, 80, 18));
    const QSizeF size = view.leftConnectView().imageSize();
    // The handles share the coordinates of the bar's frame: 180 is 100 + 80, and 15 is 6 + 18 / 2.
    EXPECT_DOUBLE_EQ(view.leftConnectView().frame.right(), 100);
    EXPECT_DOUBLE_EQ(view.rightConnectView().frame.left(), 180);
    EXPECT_DOUBLE_EQ(view.leftConnectView().frame.center().y(), 15);
    EXPECT_EQ(view.leftConnectView().frame.size(), size);
    view.setFrame(QRectF(200, 6, 80, 18));
    EXPECT_DOUBLE_EQ(view.leftConnectView().frame.right(), 200);
    // The mouse exactly at half the width shows the right handle; false hides both.
    view.showConnectView(true, 40.0);
    // The position counts from the bar's left end, not from the chart's: 40 is half of the width
    // 80, though the bar starts at 200.
    EXPECT_TRUE(view.leftConnectView().hidden);
    EXPECT_FALSE(view.rightConnectView().hidden);
    view.showConnectView(true, 39.9);
    EXPECT_FALSE(view.leftConnectView().hidden);
    view.showConnectView(false);
    EXPECT_TRUE(view.leftConnectView().hidden);
    EXPECT_TRUE(view.rightConnectView().hidden);
}

// The handles are the shipped pictures, not the fallback dot: two different images of their own size,
// drawn centred in the handle's frame.
TEST(BarViews, HandlesShowTheShippedPictures)
{
    TaskView view;
    view.setFrame(QRectF(40, 6, 80, 18));
    const QImage *left = view.leftConnectView().imageConnect;
    const QImage *right = view.rightConnectView().imageConnect;
    // The pointers are dereferenced below, so the test must stop here if one is null.
    ASSERT_TRUE(left && right);
    ASSERT_FALSE(left->isNull());
    ASSERT_FALSE(right->isNull());
    EXPECT_EQ(*left, QImage(QStringLiteral(":/images/icon_diagram_connect_left")));
    EXPECT_EQ(*right, QImage(QStringLiteral(":/images/icon_diagram_connect_right")));
    EXPECT_NE(*left, *right);
    EXPECT_EQ(view.leftConnectView().imageSize(), QSizeF(left->size()));

    view.showConnectView(true, 10.0);
    QImage canvas(160, 30, QImage::Format_ARGB32);
    // On a transparent canvas each pixel with some alpha was painted by the handle.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    view.leftConnectView().paint(&painter);
    painter.end();
    // Rounds outward, so a pixel only partly covered by a fractional edge still counts as inside.
    const QRect handle = view.leftConnectView().frame.toAlignedRect();
    int painted = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (qAlpha(canvas.pixel(x, y)) != 0) {
                EXPECT_TRUE(handle.contains(x, y)) << x << "," << y;
                ++painted;
            }
    // Without this the loop would also pass if nothing had been painted.
    EXPECT_GT(painted, 0);
    // The picture, not the black dot the handle falls back to.
    EXPECT_NE(canvas.pixelColor(handle.center()).rgb(), QColor(Qt::black).rgb());
}

TEST(BarViews, BaselineBarTypes)
{
    BaseObjectView base;
    base.frame = QRectF(0, 16, 40, 10);
    base.type = 0;
    // The path ignores the frame's y of 16, and is inset by half a point on each side: 40 - 1 and
    // 10 - 1.
    EXPECT_EQ(base.path().controlPointRect(), QRectF(0.5, 0.5, 39, 9));
    base.type = 2;
    EXPECT_FALSE(base.path().isEmpty());
    base.type = 1;
    EXPECT_TRUE(base.path().isEmpty());
}

} // namespace
