#pragma once

#include <QFont>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>

#include "ui/controls/ControlGeometry.h"

// A segmented control in which any number of segments can be on: each click toggles the segment last
// tracked and tells the owner through the select or deselect block. Titles only; widths equal or shared
// out so that every title fits where the room allows. No keyboard handling of its own; a disabled
// control takes no mouse input.
class TQMultiSelectSegmentView : public QWidget
{
    Q_OBJECT
public:
    using Block = std::function<void(int index)>;

    explicit TQMultiSelectSegmentView(QWidget *parent = nullptr);

    // Lays the segments out over the current width; the selection stays.
    void setItems(const QStringList &items);
    const QStringList &items() const { return m_items; }
    const QList<ControlGeometry::SegmentViewItem> &sectionsWidth() const { return m_layout; }

    void selectSegment(int index);
    void deselectSegment(int index);
    bool selectedSegment(int index) const { return m_selectedItems.contains(index); }
    void setSelectedItems(const QSet<int> &items) { m_selectedItems = items; update(); }
    const QSet<int> &selectedItems() const { return m_selectedItems; }

    // Takes effect at the next setItems.
    void setIsEqualParts(bool equal) { m_isEqualParts = equal; }
    bool isEqualParts() const { return m_isEqualParts; }
    void setTitleFont(const QFont &font) { m_titleFont = font; }
    QFont titleFont() const { return m_titleFont; }
    void setSelectBlock(Block block) { m_selectBlock = std::move(block); }
    void setDeselectBlock(Block block) { m_deselectBlock = std::move(block); }
    void setBackgroundStyle(int) {}

    int enteredItem() const { return m_enteredItem; }
    QSize sizeHint() const override { return QSize(240, 24); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int trackedIndex(const QPointF &point) const;

    bool m_pressed = false;
    int m_enteredItem = -1;
    QList<ControlGeometry::SegmentViewItem> m_layout;
    bool m_isEqualParts = false;
    QStringList m_items;
    QSet<int> m_selectedItems;
    QFont m_titleFont;
    Block m_selectBlock;
    Block m_deselectBlock;
};
