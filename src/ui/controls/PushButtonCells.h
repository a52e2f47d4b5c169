#pragma once

#include <QColor>
#include <QPushButton>

// Push buttons with the flat look of the other controls. Each paints itself; the title and image go
// where the cell's rules put them.

// Title coloured by state: the select colour while on (or mixed) or pressed, the plain one otherwise.
class TQButtonSelectColor : public QPushButton
{
    Q_OBJECT
public:
    explicit TQButtonSelectColor(const QString &title = QString(), QWidget *parent = nullptr);

    // Filled with the palette default at the first read when nothing was set.
    QColor textColor();
    void setTextColor(const QColor &color) { m_textColor = color; update(); }
    QColor selectTextColor();
    void setSelectTextColor(const QColor &color) { m_selectTextColor = color; update(); }

    // The colour the title is drawn in now.
    QColor currentTitleColor();

protected:
    void paintEvent(QPaintEvent *event) override;
    // The background of the button; the platform's bevel here.
    virtual void drawBox(QPainter &painter);
    // How far the title moves down.
    virtual qreal titleDrop() const { return 0; }

private:
    QColor m_textColor;
    QColor m_selectTextColor;
};

// Filled box in the type-2 colours, thin border, title 1 point lower; title colours as above.
class ButtonCell : public TQButtonSelectColor
{
    Q_OBJECT
public:
    using TQButtonSelectColor::TQButtonSelectColor;

protected:
    void drawBox(QPainter &painter) override;
    qreal titleDrop() const override;
};

// Filled box with a white veil while pressed, thin border, title 1 point lower in the platform's colour;
// an image, when set, stands left of the title and the two are centred together.
class ButtonCell2 : public QPushButton
{
    Q_OBJECT
public:
    explicit ButtonCell2(const QString &title = QString(), QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    // A pair of pictures for the subclasses: `active` while enabled, `inactive` while disabled, each
    // drawn anew in a new appearance.
    void setPictures(const QString &active, const QString &inactive);

private:
    void takePicture();
    QString m_activePicture;
    QString m_inactivePicture;
};

// A cleared box with a thin border; image and title centred as one group, 5 points apart.
class AlignmentImageButtonCell : public QPushButton
{
    Q_OBJECT
public:
    explicit AlignmentImageButtonCell(const QString &title = QString(), QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

namespace PushButtonPainting {
// The type-2 box of the push buttons; `fill` invalid leaves the area as it is.
void drawTypeTwoBox(QPainter &painter, const QRectF &frame, bool enabled, const QColor &fill);
}
