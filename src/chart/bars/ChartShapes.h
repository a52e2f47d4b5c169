#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

// The outlines the chart's bars are drawn with. Coordinates are flipped (y grows downward), so the
// minimum y of a rectangle is its top edge. Every rounded corner is a cubic curve, not an arc, so that
// bars keep the same outline wherever they are drawn (screen, image, PDF).
namespace MYBezierPath {

// Corner mask bits of `bezierPathWithRoundedRect`.
enum Corner : unsigned {
    kTopLeft = 1,
    kTopRight = 2,
    kBottomLeft = 4,
    kBottomRight = 8,
    kAllCorners = 15,
};

// A rectangle with the corners of `mask` rounded by `radii` (horizontal in width, vertical in height).
// A rectangle narrower than twice the horizontal radius rounds both ways by half its width.
QPainterPath bezierPathWithRoundedRect(const QRectF &rect, unsigned mask, QSizeF radii);

// Milestone shapes: mode 0 the full diamond, 1 its upper half, any other its lower half.
QPainterPath getPathForMilestoneMode(unsigned mode, const QRectF &rect);

// A summary bar: `isOpen` true a plain bar, false a bar with a downward leg at each end.
QPainterPath getPathForGroup(const QRectF &rect, bool isOpen);

// Leg width of an expanded summary bar of width `width`.
double groupLegWidth(double width);

} // namespace MYBezierPath
