/*
 * Finds the shell's images by name and builds the application icon. image() prefers a picture from
 * the resources and otherwise searches kGlyphs, whose entry tells drawn() which glyph to paint and
 * in which of two palette colours. Nothing is cached here, so a drawn icon takes the colours in
 * force at the time of the call.
 */
#include "app/ShellImages.h"

#include "ui/controls/AppColors.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>

// The shell's resources live in a static library: they are registered by hand, once.
static void registerShellResources()
{
    // The static's initialiser runs on the first call only. The function stands outside the
    // namespaces because Q_INIT_RESOURCE can't be used inside one.
    static const bool registered = [] {
        Q_INIT_RESOURCE(app);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace shellimages {
namespace {

// Side of an icon in logical units; the coordinates in drawGlyph are laid out on this 20 by 20
// grid.
constexpr int kIconSize = 20;

enum class Glyph { Project, View, Resources, Task, Notes, Default };

// Links a lookup name to its glyph and state, so both forms of a tab icon share one drawing and
// differ only in colour.
struct GlyphName
{
    const char *name;
    Glyph glyph;
    bool active;
};

// Inspector tab icons: unselected ("_inactive") and selected ("_active") forms of each glyph.
constexpr GlyphName kGlyphs[] = {
    {"inspector_project_inactive", Glyph::Project, false},
    {"inspector_project_active", Glyph::Project, true},
    {"inspector_view_inactive", Glyph::View, false},
    {"inspector_view_active", Glyph::View, true},
    {"inspector_resources_inactive", Glyph::Resources, false},
    {"inspector_resources_active", Glyph::Resources, true},
    {"inspector_task_inactive", Glyph::Task, false},
    {"inspector_task_active", Glyph::Task, true},
    {"inspector_notes_inactive", Glyph::Notes, false},
    {"inspector_notes_active", Glyph::Notes, true},
    {"tabBarItem_DEFAULT", Glyph::Default, false},
    {"tabBarItemSelect_DEFAULT", Glyph::Default, true},
};

// Outlines use the pen the caller has set; no brush is set, so the shapes stay hollow.
void drawGlyph(QPainter &painter, Glyph glyph)
{
    switch (glyph) {
    case Glyph::Project: // a folder
        painter.drawRoundedRect(QRectF(2.5, 5.5, 15, 11), 1.5, 1.5);
        painter.drawLine(QPointF(2.5, 8.5), QPointF(17.5, 8.5));
        painter.drawLine(QPointF(3.5, 5.5), QPointF(5.5, 3.5));
        painter.drawLine(QPointF(5.5, 3.5), QPointF(8.5, 3.5));
        painter.drawLine(QPointF(8.5, 3.5), QPointF(10.5, 5.5));
        break;
    case Glyph::View: // a chart with three bars
        painter.drawRect(QRectF(2.5, 3.5, 15, 13));
        painter.drawLine(QPointF(5, 7.5), QPointF(10, 7.5));
        painter.drawLine(QPointF(8, 10.5), QPointF(14, 10.5));
        painter.drawLine(QPointF(11, 13.5), QPointF(15, 13.5));
        break;
    case Glyph::Resources: // a person
        painter.drawEllipse(QPointF(10, 6.5), 3, 3);
        // Qt counts angles in sixteenths of a degree, so 180 * 16 is a half circle. It is the
        // upper half of the rectangle, from y 11.5 down to 16, and forms the shoulders.
        painter.drawArc(QRectF(4.5, 11.5, 11, 9), 0, 180 * 16);
        break;
    case Glyph::Task: // a bar with its completion
        painter.drawRoundedRect(QRectF(2.5, 6.5, 15, 7), 2, 2);
        // Filled with the pen's colour, as there is no brush. It runs from x 3 to 10 in a bar from
        // 2.5 to 17.5, so about half looks done.
        painter.fillRect(QRectF(3, 7, 7, 6), painter.pen().color());
        break;
    case Glyph::Notes: // a page with lines
        painter.drawRect(QRectF(4.5, 2.5, 11, 15));
        for (double y : {6.5, 9.5, 12.5})
            painter.drawLine(QPointF(6.5, y), QPointF(13.5, y));
        break;
    case Glyph::Default:
        painter.drawEllipse(QPointF(10, 10), 6, 6);
        break;
    }
}

QPixmap drawn(Glyph glyph, bool active)
{
    // 40 by 40 pixels at a ratio of 2 show as 20 by 20 units, sharp on dense screens. The ratio is
    // set before the painter starts so that it draws in logical units.
    QPixmap pixmap(kIconSize * 2, kIconSize * 2);
    pixmap.setDevicePixelRatio(2.0);
    // A new pixmap's contents are undefined until filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const VLColor colour = AppColors::color(active ? QStringLiteral("InspectorBarHeaderSelectFontColor")
                                                   : QStringLiteral("InspectorBarHeaderFontColor"));
    painter.setPen(QPen(colour.toQColor(), 1.2));
    drawGlyph(painter, glyph);
    return pixmap;
}

} // namespace

QPixmap image(const QString &name)
{
    const QString resource = QStringLiteral(":/images/%1.png").arg(name);
    // A picture in the resources wins over a drawn glyph of the same name.
    if (QFile::exists(resource))
        return QPixmap(resource);
    for (const GlyphName &entry : kGlyphs) {
        if (name == QLatin1String(entry.name))
            return drawn(entry.glyph, entry.active);
    }
    return {};
}

QIcon applicationIcon()
{
    // Must come before the loop, since the icon paths don't resolve until the resources are
    // registered.
    registerShellResources();
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/app/icons/velmora-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace shellimages
