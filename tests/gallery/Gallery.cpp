/*
 * Draws a view once in light and once in dark, checks each picture for content and saves it as a
 * PNG. shoot is a thin layer over shootImage: it wraps the widget maker in a render function that
 * shows and grabs the widget. shootImage sets the palette before it calls the render function, so
 * a widget is built under the colours it is drawn in. That palette belongs to the whole
 * application, which is why the light one is put back at the end.
 */
#include "Gallery.h"

#include <QApplication>
#include <QDir>
#include <QPalette>
#include <QStyle>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace gallery {

namespace {

QPalette darkPalette()
{
    QPalette palette;
    const QColor window(0x32, 0x32, 0x32);
    const QColor base(0x1e, 0x1e, 0x1e);
    const QColor text(0xe6, 0xe6, 0xe6);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, QColor(0x2a, 0x2a, 0x2a));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0x3c, 0x3c, 0x3c));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, QColor(0x2f, 0x65, 0xca));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, window);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90));
    // setColor without a group fills all colour groups, so the greyed disabled colours have to
    // come after the general ones or they would be overwritten.
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    return palette;
}

const char *suffix(Appearance appearance)
{
    return appearance == Appearance::Dark ? "dark" : "light";
}

} // namespace

void applyAppearance(Appearance appearance)
{
    QApplication::setPalette(appearance == Appearance::Dark ? darkPalette()
                                                            : QApplication::style()->standardPalette());
}

QString outputPath(const QString &name, Appearance appearance)
{
    const QString dir = QStringLiteral(VELMORA_GALLERY_DIR);
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QLatin1Char('-') + QLatin1String(suffix(appearance)) +
           QStringLiteral(".png");
}

bool hasContent(const QImage &image)
{
    // A null image has no pixel to compare with, so it counts as empty before the first pixel is
    // read.
    if (image.isNull() || image.width() == 0 || image.height() == 0)
        return false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return true;
    // Each pixel equalled the top left one, so the picture is one flat colour.
    return false;
}

void shoot(const QString &name, const std::function<QWidget *()> &make, QSize size)
{
    shootImage(name, [&]() {
        std::unique_ptr<QWidget> widget(make());
        // The null image fails the content check in shootImage, so a maker that returns nothing
        // fails the test instead of crashing it.
        if (!widget)
            return QImage();
        widget->setAttribute(Qt::WA_DontShowOnScreen);
        // The default QSize() is invalid and selects the size hint, widened to at least 16 by 16
        // so that a widget without a hint still has an area to draw.
        widget->resize(size.isValid() ? size : widget->sizeHint().expandedTo(QSize(16, 16)));
        widget->show();
        QApplication::processEvents();
        return widget->grab().toImage();
    });
}

void shootImage(const QString &name, const std::function<QImage()> &render)
{
    for (Appearance appearance : {Appearance::Light, Appearance::Dark}) {
        applyAppearance(appearance);
        const QImage image = render();
        EXPECT_TRUE(hasContent(image)) << name.toStdString() << " rendered empty (" << suffix(appearance) << ")";
        // A null image has already failed above; skipping the save avoids a second failure for the
        // same cause.
        if (!image.isNull()) {
            EXPECT_TRUE(image.save(outputPath(name, appearance))) << outputPath(name, appearance).toStdString();
        }
    }
    applyAppearance(Appearance::Light);
}

} // namespace gallery
