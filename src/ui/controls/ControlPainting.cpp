/*
 * Draws the boxes, outlines, row borders and colour variants that the controls are made of. Each
 * function works on the painter and geometry its caller passes in, and those that change the
 * painter's pen, brush, hints or clip restore them afterwards. The one thing kept between calls is
 * a small table of blended colours. An invalid colour is a signal: the box and stroke steps skip
 * it, and the blending function returns it when the caller must blend as usual.
 */
#include "ui/controls/ControlPainting.h"

#include <QHash>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "appearance/AppColors.h"

namespace ControlPainting {

QColor namedColor(const char *name)
{
    return AppColors::color(QLatin1String(name)).toQColor();
}

void fillRowBorders(QPainter &painter, const QRectF &band, bool top, bool bottom, const QColor &color)
{
    // The height of one device pixel in painter units: 1 at scale 1, 0.5 at scale 2, while the
    // 0.25 of scale 4 is raised to 0.5. The absolute value covers a flipped painter, and a scale
    // of zero is never divided by.
    const double scale = std::abs(painter.deviceTransform().m22());
    const double line = scale > 0.0 ? std::max(0.5, 1.0 / scale) : 0.5;
    if (top)
        painter.fillRect(QRectF(band.left(), band.top(), band.width(), line), color);
    if (bottom)
        painter.fillRect(QRectF(band.left(), band.bottom() - line, band.width(), line), color);
}

QPainterPath roundedRectPath(const QRectF &rect, unsigned corners, qreal radiusX, qreal radiusY)
{
    qreal rx = radiusX;
    qreal ry = radiusY;
    // With a width of 10 and a horizontal radius of 8, both radii become 5 and neighbouring arcs
    // meet in the middle.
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
        // Qt measures arc angles counter-clockwise from three o'clock, so each sweep of -90 turns
        // clockwise: this one runs from 180, on the left edge, to 90, on the top edge.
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
    // The pen is centred on the path, so the clip hides its outer half: a width of 2 shows 1.
    // Intersecting keeps any clip the caller has set.
    painter.setClipPath(outline, Qt::IntersectClip);
    QPen pen(color, lineWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    painter.restore();
}

QColor blendedOver(const QPainter &painter, const QColor &top, const QColor &under)
{
    if (!top.isValid() || !under.isValid() || under.alpha() != 255)
        return {};
    const QPaintEngine *engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || painter.opacity() != 1.0
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return {};
    const QPaintDevice *device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return {};
    // Both formats blend a solid colour the same way; a pixel of the one answers for the other.
    const QImage::Format format = static_cast<const QImage *>(device)->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)
        return {};
    if (top.alpha() == 255)
        return top;
    // A handful of pairs (stripes, selections) in a session: each is blended once, by the painter,
    // keyed by the precision the painter takes colours in.
    static QHash<QPair<quint64, quint64>, QRgb> blended;
    const QPair<quint64, quint64> key(quint64(top.rgba64()), quint64(under.rgba64()));
    if (const auto it = blended.constFind(key); it != blended.cend())
        return QColor::fromRgb(*it);
    // The pixel under it is laid down by a painter too, as the canvas' own is.
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    {
        // The opaque fill covers the undefined contents of the new image, and the inner scope ends
        // the painter before the pixel is read.
        QPainter blend(&pixel);
        blend.fillRect(QRect(0, 0, 1, 1), under);
        blend.fillRect(QRect(0, 0, 1, 1), top);
    }
    const QRgb result = pixel.pixel(0, 0);
    // Past 64 pairs the result is the same, but it is blended anew on each call.
    if (blended.size() < 64)
        blended.insert(key, result);
    return QColor::fromRgb(result);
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
        // A line width of 1 gives 1 at a pixel ratio of 1 and 0.5 at a ratio of 2. Moving the path
        // in by half of that keeps the whole line inside the box.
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
    // Scales the alpha the colour already has: 0.8 becomes 0.4.
    result.setAlphaF(color.alphaF() * 0.5);
    return result;
}

} // namespace ControlPainting
