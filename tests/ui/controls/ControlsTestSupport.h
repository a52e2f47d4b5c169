#pragma once

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include <memory>

namespace controlstest {

// Puts a light or a dark application palette in place for one test and restores the old one after.
class AppearanceGuard
{
public:
    explicit AppearanceGuard(bool dark) : m_saved(QApplication::palette()) { apply(dark); }
    ~AppearanceGuard() { QApplication::setPalette(m_saved); }

    static void apply(bool dark)
    {
        QPalette palette = QApplication::palette();
        palette.setColor(QPalette::Window, dark ? QColor(0x32, 0x32, 0x32) : QColor(0xec, 0xec, 0xec));
        palette.setColor(QPalette::WindowText, dark ? QColor(0xe6, 0xe6, 0xe6) : Qt::black);
        palette.setColor(QPalette::ButtonText, dark ? QColor(0xe6, 0xe6, 0xe6) : Qt::black);
        QApplication::setPalette(palette);
    }

private:
    QPalette m_saved;
};

// Shows a top-level widget offscreen at a size and waits until it is exposed.
template <typename W>
std::unique_ptr<W> shown(std::unique_ptr<W> widget, QSize size)
{
    widget->resize(size);
    widget->show();
    QApplication::processEvents();
    return widget;
}

inline QImage render(QWidget &widget)
{
    return widget.grab().toImage();
}

// True when the picture holds more than one colour.
inline bool hasContent(const QImage &image)
{
    if (image.isNull())
        return false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

} // namespace controlstest
