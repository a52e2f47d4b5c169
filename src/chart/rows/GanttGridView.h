#pragma once

#include <QColor>
#include <QGraphicsItem>
#include <QList>

#include <functional>
#include <optional>

class ArrowView;
class VLDocument;

// One stripe of the row grid: its fill, the selection over it and the borders of a selected block.
class GanttGridRowView
{
public:
    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF &frame) { m_frame = frame; }
    std::optional<QColor> color;
    std::optional<QColor> selectColor;
    bool drawTopBorder = false;
    bool drawBottomBorder = false;

    // `underneath`: the colour the canvas has where the stripe lies, if known.
    void paint(QPainter *painter, const QColor &border, const QColor &underneath = QColor()) const;

private:
    QRectF m_frame;
};

// The row grid behind the bars: zebra stripes for the visible rows, selection bands, and the arrow
// view of the connectors above the stripes. The stripes are records painted by this one item, only
// those in the exposed area: a scene item per row would make every paint walk all of them.
class GanttGridView : public QGraphicsItem
{
public:
    explicit GanttGridView(VLDocument *document = nullptr);
    ~GanttGridView() override;
    void setFrame(const QRectF &frame);
    QRectF frame() const { return m_frame; }
    ArrowView *pdfArrowsView() const { return m_arrows; }

    // Stripe count and colours after the rows changed; with no visible rows, no stripe is left.
    void updateStripes();
    // The row keeper's selection as bands with a border around each block of adjacent rows.
    void selectRows();

    const QList<GanttGridRowView *> &rows() const { return m_rows; }
    const QList<int> &selectedRowsIndex() const { return m_selectedRowsIndex; }

    QRectF boundingRect() const override { return m_frame; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    VLDocument *m_document = nullptr;
    ArrowView *m_arrows = nullptr;
    QRectF m_frame;
    QList<GanttGridRowView *> m_rows;
    QList<int> m_selectedRowsIndex;
};

// A thin vertical line at the end of every period of the axis, over the grid and the connectors.
class GanttPeriodLinesView : public QGraphicsItem
{
public:
    // The x of the period end lines from `left` to `right`, ends included, in order.
    using LinesSource = std::function<QList<double>(double left, double right)>;
    explicit GanttPeriodLinesView(LinesSource source);
    void setFrame(const QRectF &frame);
    QRectF boundingRect() const override { return m_frame; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    // The lines inside a redrawn area, ends included.
    QList<double> linesIn(const QRectF &area) const;

private:
    LinesSource m_source;
    QRectF m_frame;
};
