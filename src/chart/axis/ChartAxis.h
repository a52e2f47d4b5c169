#pragma once

#include "platform/Date.h"

// The chart's horizontal axis as the rows and connectors see it: x is working time laid out at the
// current zoom, non-working time takes no width. The canvas implements it; tests use a simple one.
class ChartAxis
{
public:
    virtual ~ChartAxis() = default;

    // x of an instant on the canvas, and the instant at an x (clamped to the axis' ends).
    virtual double xForDate(Date date) const = 0;
    virtual Date dateForX(double x) const = 0;
    // Pixels per working hour at the current zoom.
    virtual double pixelsPerWorkingHour() const = 0;
    // Width of the whole axis in pixels.
    virtual double canvasWidth() const = 0;
};
