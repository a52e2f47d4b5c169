#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// Images the shell looks up by name. A name the application's image resources hold comes from there;
// the toolbar's, the touch strip's and the inspector tabs' pictures are otherwise drawn here, in the
// palette's colours of the current appearance, sharp at any device pixel ratio. An unknown name gives
// an empty pixmap.
namespace shellimages {

// The side of a drawn picture, in device-independent pixels.
constexpr int kPictureSize = 20;

// At the application's device pixel ratio.
QPixmap image(const QString &name);
QPixmap image(const QString &name, qreal devicePixelRatio);

// The picture at 1x and 2x, with its disabled form in the palette's disabled colour; `onName`, when
// given, is the picture of the checked state. A null icon for an unknown name.
QIcon icon(const QString &name, const QString &onName = QString());

// The application icon, at every size the resources hold.
QIcon applicationIcon();

} // namespace shellimages
