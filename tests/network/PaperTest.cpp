#include "NetworkFixture.h"

#include <QImage>
#include <QPainter>

namespace networktest {
namespace {

TEST_F(DiagramTest, PaperCoversEveryShownNodeWholeAndRendersInLightColours)
{
    build("A,B,C");
    link("A", "B");
    link("B", "C");
    rebuild();
    const QRectF paper = canvas->visiblePrintedRect();
    const QRectF last = node("C")->frame();
    // The last column and row are whole, with the grid's margin beyond them.
    EXPECT_EQ(paper.right(), last.right() + 20.0);
    EXPECT_EQ(paper.bottom(), last.bottom() + 20.0);
    EXPECT_TRUE(paper.contains(node("A")->frame()));

    // Two pages across: each shows a part of the diagram on the light background.
    const qreal width = paper.width() / 2.0 + 1.0;
    for (int page = 1; page <= 2; ++page) {
        const QRectF source =
            QRectF(paper.x() + (page - 1) * width, paper.y(), width, paper.height()).intersected(paper);
        QImage image(source.size().toSize(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        canvas->renderDiagram(&painter, QRectF(QPointF(0, 0), source.size()), source);
        painter.end();
        EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white)) << page;
        int inked = 0;
        for (int y = 0; y < image.height(); y += 2) {
            for (int x = 0; x < image.width(); x += 2)
                inked += image.pixelColor(x, y) != QColor(Qt::white) ? 1 : 0;
        }
        EXPECT_GT(inked, 100) << page;
    }
    EXPECT_FALSE(canvas->isPrinting());
    build("");
    rebuild();
    EXPECT_TRUE(canvas->visiblePrintedRect().isEmpty());
}

TEST_F(DiagramTest, LinesRunThroughTheGuttersOfTheGrid)
{
    build("A,B,C,G{x}");
    link("A", "B");
    link("A", "C");
    rebuild();
    NetworkDiagramConnectOrganizer *lines = canvas->connectOrganizer();
    ASSERT_EQ(lines->taskConnections.size(), 2);
    ASSERT_EQ(lines->taskGroupToChild.size(), 1);
    for (NetworkDiagramConnect *line : lines->taskConnections) {
        const QPainterPath path = line->path();
        const QRectF f = line->fromView->frame();
        const QRectF t = line->toView->frame();
        EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(f.right(), f.center().y()));
        EXPECT_EQ(QPointF(path.elementAt(1)), QPointF(f.right() + 20.0, f.center().y()));
        EXPECT_EQ(QPointF(path.elementAt(path.elementCount() - 1)), QPointF(t.left(), t.center().y()));
        if (line->toView->row() == line->fromView->row()) {
            // Same row: straight across at the common mid-height.
            EXPECT_EQ(path.boundingRect().height(), 0.0);
        } else {
            // A lower row: the horizontal leg runs 10 above its top, in the gutter before it.
            EXPECT_EQ(QPointF(path.elementAt(2)), QPointF(f.right() + 20.0, t.top() - 10.0));
            EXPECT_EQ(QPointF(path.elementAt(path.elementCount() - 2)), QPointF(t.left() - 20.0, t.center().y()));
        }
    }
    // A group line leaves 17 inside the slanted side and enters the child from the left.
    const NetworkDiagramConnect *child = lines->taskGroupToChild.first();
    EXPECT_EQ(child->path().elementAt(0).x, child->fromView->frame().right() - 17.0);
    // Selecting an end highlights the line.
    node("A")->setSelected(true);
    node("A")->selectionChanged();
    for (NetworkDiagramConnect *line : lines->taskConnections)
        EXPECT_TRUE(line->selected);
}

} // namespace
} // namespace networktest
