#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// Images the shell looks up by name. A name the application's image resources hold comes from there;
// the inspector tab icons and the tab defaults are otherwise drawn here, in the palette's tab colours
// of the current appearance. An unknown name gives an empty pixmap.
namespace shellimages {

QPixmap image(const QString &name);

// The application icon, at every size the resources hold.
QIcon applicationIcon();

} // namespace shellimages
