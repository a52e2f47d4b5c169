#pragma once

#include <QColor>
#include <QFont>
#include <QLineEdit>
#include <QRectF>

#include <memory>

class QPainter;

// The look of a text field: text colour and font by state, where the text goes, and the background
// drawn behind it. A field holds one cell and paints with it.
class TextFieldCellBase
{
public:
    struct State
    {
        bool enabled = true;
        bool editable = true;
        bool drawsBackground = true;
    };

    virtual ~TextFieldCellBase() = default;
    // Invalid: the field's own palette colour stays.
    virtual QColor textColor(const State &state) const;
    // Empty family: the field's own font stays.
    virtual QFont font() const { return QFont(QString()); }
    virtual bool hasOwnFont() const { return false; }
    virtual QRectF titleRectForBounds(const QRectF &bounds, const QRectF &baseRect, qreal textHeight) const;
    virtual void drawBackground(QPainter &painter, const QRectF &frame, const State &state) const;
    // Room kept between the field's left and right edges and its text, besides the line edit's own.
    virtual int textInset() const { return 0; }
};

// A rounded box with a hairline border, only while the field draws its background; disabled text and
// border follow the enabled state.
class TQTextFieldCell : public TextFieldCellBase
{
public:
    QColor textColor(const State &state) const override;
    QFont font() const override;
    bool hasOwnFont() const override { return true; }
    QRectF titleRectForBounds(const QRectF &bounds, const QRectF &baseRect, qreal textHeight) const override;
    void drawBackground(QPainter &painter, const QRectF &frame, const State &state) const override;
    virtual QColor borderColor(const State &state) const;
    // The platform keeps a bordered field's text clear of its border; without a frame of its own the
    // line edit would set it against the rounded border.
    int textInset() const override { return 4; }
};

// As TQTextFieldCell, but the text also shows disabled while the field is not editable; the border
// follows only the enabled state.
class TextFieldCell : public TQTextFieldCell
{
public:
    QColor textColor(const State &state) const override;
};

// Only centres the text vertically; keeps its colours on a selected row.
class VLTextFieldCell : public TextFieldCellBase
{
public:
    QRectF titleRectForBounds(const QRectF &bounds, const QRectF &baseRect, qreal textHeight) const override;
    void setBackgroundStyle(int) {}
};

// The rounded search field with its own magnifier, placeholder and text inset.
class ContactSearchFieldCell : public TextFieldCellBase
{
public:
    ContactSearchFieldCell() { start(); }

    QColor textColor(const State &state) const override;
    QFont font() const override { return m_font; }
    bool hasOwnFont() const override { return true; }
    void drawBackground(QPainter &painter, const QRectF &frame, const State &state) const override;

    QRectF searchTextRectForBounds(const QRectF &baseRect) const;
    QString searchButtonImageName() const { return m_searchImageName; }
    QString placeholderString() const { return m_placeholder; }
    QFont placeholderFont() const { return m_placeholderFont; }
    QColor placeholderColor() const { return m_placeholderColor; }
    // The placeholder colour as shown on the given fill: the set colour where it stands out, the
    // disabled text colour where the set colour would all but vanish (a light fill).
    QColor shownPlaceholderColor(const QColor &fill) const;

private:
    void start();

    QFont m_font;
    QColor m_textColor;
    QString m_searchImageName;
    QString m_placeholder;
    QFont m_placeholderFont;
    QColor m_placeholderColor;
};

// A line edit drawn by a cell.
class CellLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CellLineEdit(std::unique_ptr<TextFieldCellBase> cell, QWidget *parent = nullptr);
    ~CellLineEdit() override;

    TextFieldCellBase *cell() const { return m_cell.get(); }
    void setCell(std::unique_ptr<TextFieldCellBase> cell);

    void setDrawsBackground(bool draws);
    bool drawsBackground() const { return m_drawsBackground; }
    TextFieldCellBase::State cellState() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    // Colours and font of the cell, applied before the text is drawn.
    void applyCell();
    void applyTextInset();

private:
    std::unique_ptr<TextFieldCellBase> m_cell;
    bool m_drawsBackground = true;
};

// The contacts search field.
class ContactSearchField : public CellLineEdit
{
    Q_OBJECT
public:
    explicit ContactSearchField(QWidget *parent = nullptr);
    ContactSearchFieldCell *searchCell() const;
    // Where the text goes in the field's bounds.
    QRectF searchTextRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};
