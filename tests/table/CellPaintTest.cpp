#include "table/GanttTableDelegate.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

#include <optional>

#include <gtest/gtest.h>

namespace {

constexpr int kPadding = 5; // the cell's text inset on either side

QImage blank(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// What a cell shows: its text, elided to the room it has, as one line centred in the cell.
QImage expectedCell(const QString &text, const QFont &font, QSize size)
{
    QImage image = blank(size);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QRect area = QRect(QPoint(0, 0), size).adjusted(kPadding, 0, -kPadding, 0);
    const QString shown = painter.fontMetrics().elidedText(text, Qt::ElideRight, area.width());
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    return image;
}

} // namespace

// A drag repaints every cell in view on each move, so the delegate keeps the texts it laid out: the
// same text in another font, or in a cell too narrow for it, must still come out as a fresh layout would.
TEST(CellPaintTest, KeptLayoutsDrawAsAFreshLayoutWould)
{
    QStandardItemModel model(1, 1);
    GanttTableDelegate delegate;
    QFont bold = QFont();
    bold.setBold(true);
    const struct
    {
        const char *name;
        QString text;
        std::optional<QFont> font;
        int width;
    } cases[] = {
        {"a cell wide enough", QStringLiteral("Survey the new floor"), std::nullopt, 300},
        {"the same text again", QStringLiteral("Survey the new floor"), std::nullopt, 300},
        {"the same text in bold", QStringLiteral("Survey the new floor"), bold, 300},
        {"the same text, too narrow", QStringLiteral("Survey the new floor"), std::nullopt, 70},
        {"a date", QStringLiteral("Mo 14.12.26 08:00"), std::nullopt, 200},
    };
    for (const auto &each : cases) {
        QStandardItem *item = model.item(0, 0);
        if (!item) {
            item = new QStandardItem;
            model.setItem(0, 0, item);
        }
        item->setData(each.text, Qt::DisplayRole);
        item->setData(each.font ? QVariant(*each.font) : QVariant(), Qt::FontRole);
        item->setData(QColor(Qt::black), Qt::ForegroundRole);
        // Rows of either parity centre the line on a half pixel or a whole one.
        for (const int height : {29, 30}) {
            const QSize size(each.width, height);
            QImage drawn = blank(size);
            {
                QPainter painter(&drawn);
                QStyleOptionViewItem option;
                option.rect = QRect(QPoint(0, 0), size);
                delegate.paint(&painter, option, model.index(0, 0));
            }
            EXPECT_EQ(drawn, expectedCell(each.text, each.font.value_or(QFont()), size)) << each.name << ", " << height;
        }
    }
}
