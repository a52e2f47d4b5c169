#include "ui/controls/ControlPainting.h"

#include <QPainter>

#include "ui/controls/AppColors.h"

namespace ControlPainting {

QColor namedColor(const char *name)
{
    return AppColors::color(QLatin1String(name)).toQColor();
}

QPainterPath roundedRectPath(const QRectF &rect, unsigned corners, qreal radiusX, qreal radiusY)
{
    qreal rx = radiusX;
    qreal ry = radiusY;
    if (rect.width() < 2 * rx) {
        rx = rect.width() / 2;
        ry = rect.width() / 2;
    }
    const qreal left = rect.left();
    const qreal right = rect.right();
    const qreal top = rect.top();
    const qreal bottom = rect.bottom();
    QPainterPath path;
    if (corners & MinXMinY) {
        path.moveTo(left, top + ry);
        path.arcTo(QRectF(left, top, 2 * rx, 2 * ry), 180, -90);
    } else {
        path.moveTo(left, top);
    }
    if (corners & MaxXMinY) {
        path.lineTo(right - rx, top);
        path.arcTo(QRectF(right - 2 * rx, top, 2 * rx, 2 * ry), 90, -90);
    } else {
        path.lineTo(right, top);
    }
    if (corners & MaxXMaxY) {
        path.lineTo(right, bottom - ry);
        path.arcTo(QRectF(right - 2 * rx, bottom - 2 * ry, 2 * rx, 2 * ry), 0, -90);
    } else {
        path.lineTo(right, bottom);
    }
    if (corners & MinXMaxY) {
        path.lineTo(left + rx, bottom);
        path.arcTo(QRectF(left, bottom - 2 * ry, 2 * rx, 2 * ry), 270, -90);
    } else {
        path.lineTo(left, bottom);
    }
    path.closeSubpath();
    return path;
}

void strokeInside(QPainter &painter, const QPainterPath &outline, const QColor &color, qreal lineWidth)
{
    if (!color.isValid() || lineWidth <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(outline, Qt::IntersectClip);
    QPen pen(color, lineWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    painter.restore();
}

void drawFlatBox(QPainter &painter, const QRectF &rect, qreal radius, const QColor &fill, const QColor &border,
                 qreal lineWidth)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(rect, radius, radius);
    if (fill.isValid())
        painter.fillPath(outline, fill);
    if (border.isValid() && lineWidth > 0) {
        // The inner half of a line of this width: a line half as wide just inside the edge, never thinner
        // than one device pixel, so the hairline stays visible on a screen of ordinary density.
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        const qreal width = qMax(lineWidth / 2, 1.0 / ratio);
        const qreal inset = width / 2;
        QPainterPath inner;
        inner.addRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
        painter.setPen(QPen(border, width));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(inner);
    }
    painter.restore();
}

QColor pressedVariant(const QColor &color)
{
    return color.darker(120);
}

QColor disabledVariant(const QColor &color)
{
    QColor result = color;
    result.setAlphaF(color.alphaF() * 0.5);
    return result;
}

} // namespace ControlPainting
