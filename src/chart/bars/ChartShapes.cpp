/*
 * Traces closed outlines for bars, milestones and summary bars from a rectangle, sharing no state
 * between calls. Each shape runs clockwise on screen: a straight edge stops short of a rounded
 * corner and a cubic curve carries on from there. A curve starts at the path's current point, so
 * changing one step also bends its neighbour.
 */
#include "chart/bars/ChartShapes.h"

namespace MYBezierPath {

namespace {
// A rounded vertex: both control points on the sharp vertex.
void curveAround(QPainterPath &path, QPointF vertex, QPointF end)
{
    // The curve passes inside the vertex; its middle is 1/8 start, 6/8 vertex and 1/8 end. From
    // (0, 4) round (0, 0) to (4, 0) it goes through (0.5, 0.5).
    path.cubicTo(vertex, vertex, end);
}
} // namespace

QPainterPath bezierPathWithRoundedRect(const QRectF &rect, unsigned mask, QSizeF radii)
{
    const double x = rect.x(), y = rect.y(), maxX = rect.right(), maxY = rect.bottom();
    double rw = radii.width(), rh = radii.height();
    // Only the width is tested, for both radii: a thin bar rounds into a capsule whatever its height.
    if (rect.width() < 2.0 * rw) {
        // A width of 6 with radii of 5 gives 3 for both, so two rounded corners on one side meet
        // in the middle.
        rw = rect.width() / 2.0;
        rh = rw;
    }
    QPainterPath path;
    // With a rounded top left corner the path starts past it, and the last curve below has to end
    // on this same point.
    path.moveTo((mask & kTopLeft) ? QPointF(x + rw, y) : QPointF(x, y));
    if (mask & kTopRight) {
        path.lineTo(maxX - rw, y);
        path.cubicTo(QPointF(maxX, y), QPointF(maxX, y + rh), QPointF(maxX, y + rh));
    } else {
        path.lineTo(maxX, y);
    }
    if (mask & kBottomRight) {
        path.lineTo(maxX, maxY - rh);
        path.cubicTo(QPointF(maxX, maxY), QPointF(maxX - rw, maxY), QPointF(maxX - rw, maxY));
    } else {
        path.lineTo(maxX, maxY);
    }
    if (mask & kBottomLeft) {
        path.lineTo(x + rw, maxY);
        path.cubicTo(QPointF(x, maxY), QPointF(x, maxY - rh), QPointF(x, maxY - rh));
    } else {
        path.lineTo(x, maxY);
    }
    if (mask & kTopLeft) {
        path.lineTo(x, y + rh);
        path.cubicTo(QPointF(x, y), QPointF(x + rw, y), QPointF(x + rw, y));
    } else {
        path.lineTo(x, y);
    }
    path.closeSubpath();
    return path;
}

QPainterPath getPathForMilestoneMode(unsigned mode, const QRectF &rect)
{
    const double x = rect.x(), y = rect.y(), maxX = rect.right(), maxY = rect.bottom();
    const double cx = x + rect.width() / 2.0, cy = y + rect.height() / 2.0;
    constexpr double o = 4.0;
    QPainterPath path;
    if (mode == 0) {
        // In a 20 by 20 rectangle at the origin this runs from (6, 4) round (10, 0) to (14, 4),
        // then straight to (16, 6).
        path.moveTo(cx - o, y + o);
        curveAround(path, {cx, y}, {cx + o, y + o});
        path.lineTo(maxX - o, cy - o);
        curveAround(path, {maxX, cy}, {maxX - o, cy + o});
        path.lineTo(cx + o, maxY - o);
        curveAround(path, {cx, maxY}, {cx - o, maxY - o});
        path.lineTo(x + o, cy + o);
        curveAround(path, {x, cy}, {x + o, cy - o});
    } else if (mode == 1) {
        // The half shapes fill the whole height of `rect`, so it has to be the bounds of the half,
        // not of the full diamond.
        path.moveTo(cx - o, y + o);
        curveAround(path, {cx, y}, {cx + o, y + o});
        path.lineTo(maxX - o, maxY - o);
        curveAround(path, {maxX, maxY}, {maxX - o, maxY});
        path.lineTo(x + o, maxY);
        curveAround(path, {x, maxY}, {x + o, maxY - o});
    } else {
        path.moveTo(maxX - o, y);
        curveAround(path, {maxX, y}, {maxX - o, y + o});
        path.lineTo(cx + o, maxY - o);
        curveAround(path, {cx, maxY}, {cx - o, maxY - o});
        path.lineTo(x + o, y + o);
        curveAround(path, {x, y}, {x + o, y});
    }
    // Closing draws the last edge: the upper left slope in mode 0, the left slope in mode 1, the
    // top edge otherwise.
    path.closeSubpath();
    return path;
}

double groupLegWidth(double width)
{
    // Two legs and a gap of 1 share a narrow bar: a width of 9 gives 4. From 15 up the leg stays
    // 7; below 3 the floor of 1 holds.
    double leg = width - 1.0 < 14.0 ? (width - 1.0) / 2.0 : 7.0;
    return leg < 1.0 ? 1.0 : leg;
}

QPainterPath getPathForGroup(const QRectF &rect, bool isOpen)
{
    const double x = rect.x(), y = rect.y(), maxX = rect.right(), maxY = rect.bottom();
    QPainterPath path;
    if (isOpen) {
        path.moveTo(x + 2, maxY);
        curveAround(path, {x, maxY}, {x, maxY - 2});
        path.lineTo(x, y + 4);
        curveAround(path, {x, y}, {x + 4, y});
        path.lineTo(maxX - 4, y);
        curveAround(path, {maxX, y}, {maxX, y + 4});
        path.lineTo(maxX, maxY - 2);
        curveAround(path, {maxX, maxY}, {maxX - 2, maxY});
        path.closeSubpath();
        return path;
    }
    const double leg = groupLegWidth(rect.width());
    // The underside between the legs, drawn by the closing edge. A height of 10 puts it 4 below
    // the top.
    const double middle = maxY - rect.height() / 2.0 - 1.0;
    // Both control points on the end make a straight segment, so this bevels a corner instead of
    // rounding it.
    const auto cut = [&path](QPointF end) { path.cubicTo(end, end, end); };
    path.moveTo(x + leg, middle);
    path.lineTo(x + leg, maxY - 1.5);
    curveAround(path, {x + leg - 1.5, maxY}, {x + leg - 3, maxY});
    path.lineTo(x + 1.5, maxY);
    cut({x, maxY - 1.5});
    path.lineTo(x, y + 4);
    curveAround(path, {x, y}, {x + 4, y});
    path.lineTo(maxX - 4, y);
    curveAround(path, {maxX, y}, {maxX, y + 4});
    path.lineTo(maxX, maxY - 1.5);
    cut({maxX - 1.5, maxY});
    path.lineTo(maxX - leg + 1.5, maxY);
    curveAround(path, {maxX - leg + 1.5, maxY}, {maxX - leg, maxY - 1.5});
    path.lineTo(maxX - leg, middle);
    path.closeSubpath();
    return path;
}

} // namespace MYBezierPath
