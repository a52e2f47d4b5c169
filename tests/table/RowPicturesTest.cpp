#include "TableFixture.h"

#include "model/DataContainer.h"
#include "table/GanttTableColumns.h"

#include <QApplication>
#include <QHoverEvent>
#include <QPalette>
#include <QStyle>

#include <cmath>

namespace tabletest {
namespace {

QImage solid(const QColor &color)
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// The outline's pictures: the note cell's mark and the group triangles. The document's pictures are
// swapped for plain colours, so that what the outline draws shows where it came from.
class RowPicturesTest : public TableTest
{
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        build(QStringLiteral("A,B,G{x}"));
        item(id("A"))->setNotes(QStringLiteral("first line\nsecond"));
        DataContainer *pictures = document->dataContainer();
        pictures->noteImageForImageViewBeforeTask = solid(kNote);
        pictures->collapseArrowForGroupImage = solid(kFolded);
        pictures->unCollapseArrowForGroupImage = solid(kUnfolded);
        makeTable();
        QCoreApplication::processEvents();
    }
    // How many pixels of the colour the area of the viewport shows.
    int count(const QRect &area, const QColor &color) const
    {
        const QImage image = outline()->viewport()->grab().toImage();
        int found = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                found += image.pixelColor(x, y).rgb() == color.rgb() ? 1 : 0;
        return found;
    }
    QRect noteCell(const QString &name) const
    {
        return outline()->visualRect(row(name, GanttTableColumns::indexOf(QStringLiteral("notes"))));
    }
    // The indent left of a group's title, where its triangle goes.
    QRect branch(const QString &name) const
    {
        const QRect title = outline()->visualRect(row(name, outline()->treePosition() < 0 ? 0 : outline()->treePosition()));
        const int left = outline()->columnViewportPosition(std::max(0, outline()->treePosition()));
        return QRect(left, title.top(), std::max(1, title.left() - left), title.height());
    }
    void hover(const QPoint &at, QEvent::Type type = QEvent::HoverMove)
    {
        QHoverEvent event(type, at, outline()->viewport()->mapToGlobal(at), QPoint(-1, -1));
        QCoreApplication::sendEvent(outline()->viewport(), &event);
    }

    static constexpr QColor kNote{20, 90, 220};
    static constexpr QColor kFolded{220, 30, 30};
    static constexpr QColor kUnfolded{30, 180, 40};
};

TEST_F(RowPicturesTest, TheNoteCellShowsItsPictureForNotesAndUnderThePointer)
{
    // No text in the cell: the note's picture marks it.
    EXPECT_TRUE(model()->data(row("A", GanttTableColumns::indexOf(QStringLiteral("notes")))).toString().isEmpty());
    EXPECT_TRUE(model()->data(row("A", GanttTableColumns::indexOf(QStringLiteral("notes"))), GanttTableModel::HasNotesRole).toBool());
    // The first row is the current one, with the keys: its mark does not tint the picture.
    ASSERT_TRUE(outline()->hasFocus());
    ASSERT_EQ(outline()->currentIndex().row(), 0);
    EXPECT_GT(count(noteCell("A"), kNote), 20);
    EXPECT_EQ(count(noteCell("B"), kNote), 0);

    // Over a cell without notes the picture shows as a hint; elsewhere and once the pointer leaves, not.
    hover(noteCell("B").center(), QEvent::HoverEnter);
    EXPECT_GT(count(noteCell("B"), kNote), 20);
    hover(outline()->visualRect(row("B")).center());
    EXPECT_EQ(count(noteCell("B"), kNote), 0);
    hover(noteCell("B").center());
    hover(QPoint(-1, -1), QEvent::HoverLeave);
    EXPECT_EQ(count(noteCell("B"), kNote), 0);

    // Notes written elsewhere show at once; notes taken away take the picture with them.
    item(id("B"))->setNotes(QStringLiteral("call the supplier"));
    item(id("A"))->setNotes(QString());
    QCoreApplication::processEvents();
    EXPECT_GT(count(noteCell("B"), kNote), 20);
    EXPECT_EQ(count(noteCell("A"), kNote), 0);
}

TEST_F(RowPicturesTest, GroupsShowTheirFoldedAndUnfoldedPictures)
{
    EXPECT_GT(count(branch("G"), kUnfolded), 20);
    EXPECT_EQ(count(branch("G"), kFolded), 0);
    EXPECT_EQ(count(branch("A"), kFolded) + count(branch("A"), kUnfolded), 0);
    outline()->collapse(row("G"));
    QCoreApplication::processEvents();
    EXPECT_GT(count(branch("G"), kFolded), 20);
    EXPECT_EQ(count(branch("G"), kUnfolded), 0);
    // In a title column too narrow for the triangle and some of the title, the triangle goes.
    outline()->setColumnWidth(std::max(0, outline()->treePosition()), branch("G").width() + 5);
    QCoreApplication::processEvents();
    EXPECT_EQ(count(branch("G"), kFolded), 0);
}

// Contrast of two colours as the eye sees it: 1 for the same, 21 for black on white.
double contrast(const QColor &a, const QColor &b)
{
    auto luminance = [](const QColor &c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The shipped triangles stand out from the rows they sit on, on the light rows and on the dark ones.
class GroupTrianglesTest : public TableTest
{
protected:
    void TearDown() override
    {
        QApplication::setPalette(QApplication::style()->standardPalette());
        TableTest::TearDown();
    }
    QRect branch(const QString &name) const
    {
        const int tree = std::max(0, outline()->treePosition());
        const QRect title = outline()->visualRect(row(name, tree));
        const int left = outline()->columnViewportPosition(tree);
        return QRect(left, title.top(), std::max(1, title.left() - left), title.height());
    }
};

TEST_F(GroupTrianglesTest, TrianglesAreReadableInBothAppearances)
{
    QPalette dark = QApplication::style()->standardPalette();
    dark.setColor(QPalette::Window, QColor(0x32, 0x32, 0x32));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    const struct
    {
        const char *appearance;
        QPalette palette;
    } cases[] = {{"light", QApplication::style()->standardPalette()}, {"dark", dark}};
    build(QStringLiteral("A,G{x},F{y}"));
    makeTable();
    outline()->collapse(row("F"));
    for (const auto &c : cases) {
        QApplication::setPalette(c.palette);
        QCoreApplication::processEvents();
        const QImage image = outline()->viewport()->grab().toImage();
        for (const char *group : {"G", "F"}) {
            SCOPED_TRACE(std::string(c.appearance) + " " + group);
            const QRect area = branch(QString::fromLatin1(group));
            ASSERT_FALSE(area.isEmpty());
            // The row's own colour at the indent's left edge, the triangle's where it differs most.
            const QColor ground = image.pixelColor(area.left() + 1, area.top() + 1);
            double best = 1.0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    best = std::max(best, contrast(image.pixelColor(x, y), ground));
            EXPECT_GE(best, 4.5);
        }
    }
}

} // namespace
} // namespace tabletest
