#pragma once

#include <QCheckBox>
#include <QColor>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

#include <memory>

// Check box drawn with the application's images, which follow the enabled state; 5 points wider than
// the platform's.
class CustomCheckButtonCell : public QCheckBox
{
    Q_OBJECT
public:
    explicit CustomCheckButtonCell(const QString &title = QString(), QWidget *parent = nullptr);

    // Names of the unchecked and checked images for a state.
    static QString imageName(bool enabled);
    static QString alternateImageName(bool enabled);
    QString currentImageName() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    // The title's top for a title of this height.
    virtual qreal titleY(qreal titleHeight) const;
};

// A check box whose title is centred vertically with the cell's 3-point raise.
class CheckButtonCell : public CustomCheckButtonCell
{
    Q_OBJECT
public:
    using CustomCheckButtonCell::CustomCheckButtonCell;

protected:
    qreal titleY(qreal titleHeight) const override;
};

// Radio button drawn with the application's images; title 5 points further right.
class RadioButtonCell : public QRadioButton
{
    Q_OBJECT
public:
    explicit RadioButtonCell(const QString &title = QString(), QWidget *parent = nullptr);

    static QString imageName(bool enabled);
    static QString alternateImageName(bool enabled);
    QString currentImageName() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
};

// A check box whose image stands to the right of its title, both centred as one group.
class ChButtonCell : public QCheckBox
{
    Q_OBJECT
public:
    explicit ChButtonCell(const QString &title = QString(), QWidget *parent = nullptr);

    // The image shown in the mixed state.
    void setMixedImage(const QPixmap &image) { m_mixedImage = image; update(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    QPixmap m_mixedImage;
};

// The drawing of a bordered service button, with its own fill and border colours.
class ServiceButtonCell
{
public:
    // Filled with the palette's service-button entries at the first read when nothing was set.
    QColor backgroundColor();
    void setBackgroundColor(const QColor &color) { m_backgroundColor = color; }
    QColor borderColor();
    void setBorderColor(const QColor &color) { m_borderColor = color; }

    void drawWithFrame(QPainter &painter, const QRectF &frame, bool enabled, bool highlighted);

private:
    QColor m_backgroundColor;
    QColor m_borderColor;
};

class ServiceButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ServiceButton(const QString &title = QString(), QWidget *parent = nullptr);
    ~ServiceButton() override;

    // Null makes it a plain button.
    void setCell(std::unique_ptr<ServiceButtonCell> cell);
    ServiceButtonCell *cell() const { return m_cell.get(); }

    // Stored in the button, handed on to a service cell, and shown at once.
    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBorderColor(const QColor &color);
    QColor borderColor() const { return m_borderColor; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::unique_ptr<ServiceButtonCell> m_cell;
    QColor m_backgroundColor;
    QColor m_borderColor;
};

// The cell of a group row: a title and a line; a selected row never restyles it.
class HeaderCell : public QWidget
{
    Q_OBJECT
public:
    explicit HeaderCell(QWidget *parent = nullptr);
    QLabel *labelTitle() const { return m_labelTitle; }
    QWidget *line() const { return m_line; }
    void setBackgroundStyle(int) {}

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_labelTitle;
    QWidget *m_line;
};

// A segmented control that keeps one look whatever the row around it.
class ResourceSegmentController : public QTabBar
{
    Q_OBJECT
public:
    explicit ResourceSegmentController(QWidget *parent = nullptr);
    void setSelectedSegment(int index) { setCurrentIndex(index); }
    int selectedSegment() const { return currentIndex(); }
    void setBackgroundStyle(int) {}
};

class ResourceSegmentedCell
{
public:
    // Every segment draws raised (the platform's value 2).
    static constexpr int kRaisedBackgroundStyle = 2;
    static int interiorBackgroundStyleForSegment(int) { return kRaisedBackgroundStyle; }
};
