#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

// Drawing steps shared by the custom controls.
namespace ControlPainting {

// A palette colour by its operation name, for drawing; resolved in the current appearance.
QColor namedColor(const char *name);

// Corners of roundedRectPath: minimum x and y is the top left in flipped views.
enum Corner : unsigned { MinXMinY = 1, MaxXMinY = 2, MinXMaxY = 4, MaxXMaxY = 8, AllCorners = 15 };

// A closed path around the rectangle whose named corners are rounded; the radii are halved to half the
// width when the rectangle is narrower than twice the horizontal radius.
QPainterPath roundedRectPath(const QRectF &rect, unsigned corners, qreal radiusX, qreal radiusY);

// The flat box of the controls: the rounded outline filled, then stroked so that only the inner half of
// the line shows (as a stroke clipped to its own outline would). An invalid colour skips its step.
void drawFlatBox(QPainter &painter, const QRectF &rect, qreal radius, const QColor &fill, const QColor &border,
                 qreal lineWidth);
// The inner-half stroke alone.
void strokeInside(QPainter &painter, const QPainterPath &outline, const QColor &color, qreal lineWidth);

// The opaque colour a fill of `top` leaves on pixels of the opaque colour `under`, exactly as the
// painter's own blending would leave it, when the painter draws into an image whose blending this
// knows; an invalid colour otherwise (paper, other formats), and then the caller blends as usual.
// Filling wide bands with the result writes the same pixels without blending each one.
QColor blendedOver(const QPainter &painter, const QColor &top, const QColor &under);

// The lines above and below a block of selected rows, `band` being one row of it: each one device
// pixel thick (no thinner than half a point on paper), inside the row, so that neither falls between
// pixels nor onto the next row.
void fillRowBorders(QPainter &painter, const QRectF &band, bool top, bool bottom, const QColor &color);

// A colour as the platform's pressed or disabled effect would show it.
QColor pressedVariant(const QColor &color);
QColor disabledVariant(const QColor &color);

} // namespace ControlPainting
