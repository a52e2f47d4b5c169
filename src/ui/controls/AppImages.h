#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// The named images of the controls ("dropdown_down", "popover_unfold", "checkbox_11", ...), drawn in code
// in the current appearance's colours. An unknown name gives a null pixmap, which callers skip.
class AppImages
{
public:
    static QPixmap image(const QString &name);
    // The natural size of a named image; empty for an unknown name.
    static QSize size(const QString &name);
};
