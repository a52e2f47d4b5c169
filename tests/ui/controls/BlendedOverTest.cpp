#include <gtest/gtest.h>

#include "appearance/AppColors.h"
#include "ui/controls/ControlPainting.h"

#include <QImage>
#include <QPainter>
#include <QPicture>

namespace {

// A band of `top` over `under`, painted the usual way or in the one colour blendedOver answers.
QImage band(QImage::Format format, const QColor &top, const QColor &under, bool once)
{
    QImage image(12, 6, format);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, 12, 6), under);
    const QRectF area(0.0, 1.0, 11.5, 3.0);
    if (once) {
        const QColor opaque = ControlPainting::blendedOver(painter, top, under);
        EXPECT_TRUE(opaque.isValid());
        EXPECT_EQ(opaque.alpha(), 255);
        painter.fillRect(area, opaque);
    } else {
        painter.fillRect(area, top);
    }
    return image;
}

} // namespace

// The canvas' stripes and the outline's rows take the blended colour in one fill: it must leave
// every pixel as blending would, for the palette's tints and for colours of full precision.
TEST(BlendedOver, OneFillLeavesThePixelsBlendingWould)
{
    struct Case
    {
        const char *name;
        QColor top;
        QColor under;
    };
    const QColor white = AppColors::color(QStringLiteral("GanttFillColor"), AppColors::Appearance::Light).toQColor();
    const QColor dark = AppColors::color(QStringLiteral("GanttFillColor"), AppColors::Appearance::Dark).toQColor();
    auto named = [](const char *name, AppColors::Appearance appearance) {
        return AppColors::color(QLatin1String(name), appearance).toQColor();
    };
    const Case cases[] = {
        {"zebra, light", named("GanttZebraColor", AppColors::Appearance::Light), white},
        {"zebra, dark", named("GanttZebraColor", AppColors::Appearance::Dark), dark},
        {"selection, light", named("GanttSelectRowColor", AppColors::Appearance::Light), white},
        {"selection, dark", named("GanttSelectRowColor", AppColors::Appearance::Dark), dark},
        {"16-bit channels", QColor::fromRgbF(0.1234f, 0.5678f, 0.9012f, 0.333f), QColor::fromRgbF(0.7071f, 0.3333f, 0.05f)},
        {"nearly clear", QColor(200, 10, 90, 1), QColor(3, 250, 128)},
        {"opaque", QColor(20, 40, 60), QColor(255, 255, 255)},
    };
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(int(format));
            EXPECT_EQ(band(format, c.top, c.under, true), band(format, c.top, c.under, false));
        }
    }
}

// Where the painter's blending is not the raster's (paper, a recording, another pixel format) or the
// colour under is not opaque, the caller is told to blend.
TEST(BlendedOver, AnswersNothingWhereItCannotKnowThePixels)
{
    const QColor tint(100, 150, 200, 80);
    {
        QPicture picture;
        QPainter painter(&picture);
        EXPECT_FALSE(ControlPainting::blendedOver(painter, tint, Qt::white).isValid());
    }
    {
        QImage image(4, 4, QImage::Format_RGB16);
        QPainter painter(&image);
        EXPECT_FALSE(ControlPainting::blendedOver(painter, tint, Qt::white).isValid());
    }
    {
        QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        EXPECT_FALSE(ControlPainting::blendedOver(painter, tint, QColor(255, 255, 255, 128)).isValid());
        painter.setOpacity(0.5);
        EXPECT_FALSE(ControlPainting::blendedOver(painter, tint, Qt::white).isValid());
    }
}
