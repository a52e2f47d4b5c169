#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

class QWidget;

// The gallery renders finished views offscreen into build/gallery/<name>-light.png and <name>-dark.png,
// for people to look at; a render that comes out empty (null, or one flat colour) fails the test.
namespace gallery {

enum class Appearance { Light, Dark };

// Puts the application palette of the appearance in place; views judge dark from it.
void applyAppearance(Appearance appearance);

// Builds the widget with `make` under each appearance, lays it out at `size` (its size hint when
// empty), renders it and writes the file. The widget is deleted after each render.
void shoot(const QString &name, const std::function<QWidget *()> &make, QSize size = QSize());

// The same for a picture drawn some other way (a scene, a printed page).
void shootImage(const QString &name, const std::function<QImage()> &render);

// True when the image holds more than one colour.
bool hasContent(const QImage &image);

QString outputPath(const QString &name, Appearance appearance);

} // namespace gallery
