#pragma once

#include <QColor>
#include <QComboBox>

class QPainter;

// Flat pop-up button box with settable fill and border colours and its own pair of up and down arrows.
class PopUpButtonCell
{
public:
    // The stored colour, or the default for the state (not stored).
    QColor fillColor() const;
    QColor borderColor(bool enabled) const;
    // An invalid colour restores the default.
    void setFillColor(const QColor &color) { m_fillColor = color; }
    void setBorderColor(const QColor &color) { m_borderColor = color; }

    static QString upImageName(bool enabled);
    static QString downImageName(bool enabled);

    void drawBezelWithFrame(QPainter &painter, const QRectF &frame, bool enabled) const;
    static qreal titleY(qreal controlHeight, qreal titleHeight);

private:
    QColor m_fillColor;
    QColor m_borderColor;
};

// Flat box in the fixed type-1 colours, no arrows of its own.
class TQPopUpButtonCell
{
public:
    static QColor borderColor(bool enabled);
    static void drawBezelWithFrame(QPainter &painter, const QRectF &frame, bool enabled);
    static qreal titleY(qreal controlHeight, qreal titleHeight);
};

// A pop-up button: the platform's menu, items and selection, drawn by one of the two cells.
class PopUpButton : public QComboBox
{
    Q_OBJECT
public:
    enum class CellKind { Arrows, Plain };

    explicit PopUpButton(CellKind kind = CellKind::Arrows, QWidget *parent = nullptr);

    CellKind cellKind() const { return m_kind; }
    // The arrows cell (for its colours); null for the plain cell.
    PopUpButtonCell *popUpButtonCell() { return m_kind == CellKind::Arrows ? &m_cell : nullptr; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CellKind m_kind;
    PopUpButtonCell m_cell;
};
