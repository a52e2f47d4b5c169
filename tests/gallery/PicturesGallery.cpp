#include "Gallery.h"

#include "app/startup/ShellImages.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

// The toolbar's and the touch strip's pictures side by side, at 1x and magnified from 2x, on the
// window colour of the appearance: to judge that they read as one family.
TEST(PicturesGallery, ToolbarAndStripPictures)
{
    static const char *const kNames[] = {
        "toolbar_add", "Group", "Ungroup", "toolbar_connect", "Disconnect_active", "Disconnect_inactive",
        "toolbar_undo", "toolbar_redo", "tb_gantt", "tb_gantt_selected", "tb_network", "tb_network_selected",
        "toolbar_resources", "toolbar_set_baseline", "toolbar_baseline", "toolbar_critical_path",
        "toolbar_critical_path_on", "toolbar_inspectors", "toolbar_inspectors_on", "tb_add_task",
        "tb_add_milestone", "tb_add_group", "tb_group", "tb_ungroup", "tb_move_up", "tb_move_down",
        "tb_move_left", "tb_move_right", "tb_set_baseline", "tb_reports", "tb_inspectors", "tb_expand",
        "tb_collapse", "tb_colorbar", "tb_assignment",
    };
    gallery::shootImage(QStringLiteral("shell-pictures"), [] {
        constexpr int kColumns = 12;
        constexpr int kCell = 48;
        const int count = int(std::size(kNames));
        const int rows = (count + kColumns - 1) / kColumns;
        // Each row twice: the 1x pictures, then the 2x ones shown at twice the size.
        QImage sheet(kColumns * kCell, rows * kCell * 2, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(QApplication::palette().color(QPalette::Window));
        QPainter painter(&sheet);
        for (int i = 0; i < count; ++i) {
            const QString name = QString::fromLatin1(kNames[i]);
            const int x = (i % kColumns) * kCell;
            const int y = (i / kColumns) * kCell * 2;
            const QPixmap one = shellimages::image(name, 1.0);
            painter.drawPixmap(x + (kCell - 20) / 2, y + (kCell - 20) / 2, one);
            QPixmap two = shellimages::image(name, 2.0);
            two.setDevicePixelRatio(1.0);
            painter.drawPixmap(x + (kCell - 40) / 2, y + kCell + (kCell - 40) / 2, two);
        }
        return sheet;
    });
}
