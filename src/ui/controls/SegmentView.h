#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>

// One segment's content.
class TQSegmentViewItem
{
public:
    explicit TQSegmentViewItem(const QString &title = QString()) : title(title) {}

    QString title;
    QPixmap image;              // while not selected
    QPixmap selectImage;        // while selected
    QPixmap disableImage;       // replaces image while the control is disabled
    QPixmap disableSelectImage; // replaces selectImage while the control is disabled
};

// The single-choice segmented control: equal segments with a title and an optional image, one of them
// selected. The user chooses on release, over the segment last tracked; the owner hears of it through
// the select block. Setting the index from code is silent. No keyboard handling of its own; a disabled
// control takes no mouse input.
class TQSegmentView : public QWidget
{
    Q_OBJECT
public:
    using SelectBlock = std::function<void(int index)>;

    explicit TQSegmentView(QWidget *parent = nullptr);

    // Equal segments over the current width; the selected index stays.
    void setItems(const QList<TQSegmentViewItem> &items);
    const QList<TQSegmentViewItem> &items() const { return m_items; }
    qreal itemWidth() const { return m_itemWidth; }

    void setSelectedIndex(int index);
    int selectedIndex() const { return m_selectedIndex; }
    void setSegmentType(int type);
    int segmentType() const { return m_segmentType; }
    void setResizing(bool resizing);
    bool resizing() const { return m_resizing; }
    void setTitleFont(const QFont &font) { m_titleFont = font; }
    QFont titleFont() const { return m_titleFont; }
    void setSelectBlock(SelectBlock block) { m_selectBlock = std::move(block); }
    void setBackgroundStyle(int) {}

    // Overrides; an invalid colour gives the palette default back.
    void setFillColor(const QColor &color) { m_fillColor = color; }
    void setBorderColor(const QColor &color) { m_borderColor = color; }
    void setFontColor(const QColor &color) { m_fontColor = color; }
    void setFontSelectColor(const QColor &color) { m_fontSelectColor = color; }
    QColor fillColor() const;
    QColor borderColor() const;
    QColor fontColor() const;
    QColor fontSelectColor() const;
    qreal borderWidth() const;

    // Every segment as wide as the widest content, within the parent's width less 50.
    void sizeToFit();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int trackedIndex(const QPointF &point) const;
    void drawTitleAndImage(QPainter &painter, int index);

    QList<TQSegmentViewItem> m_items;
    qreal m_itemWidth = 0;
    int m_enteredItem = -1;
    int m_selectedIndex = 0;
    int m_segmentType = 0;
    bool m_resizing = false;
    QFont m_titleFont;
    QColor m_fillColor, m_borderColor, m_fontColor, m_fontSelectColor;
    SelectBlock m_selectBlock;
    QPointer<QWidget> m_watchedParent;
};
