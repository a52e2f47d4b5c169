#pragma once

#include <QHash>
#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QRandomGenerator>
#include <QWidget>

#include <functional>
#include <limits>
#include <memory>

#include "appearance/VLColor.h"

class DFColorWell;
class InfoPopover;

// Supplies the rows of a colour well's grid. A row without a colour answers an absent colour.
class DFColorWellDelegate
{
public:
    virtual ~DFColorWellDelegate() = default;
    virtual int numberOfRowsInColorWell(DFColorWell *well) = 0;
    virtual VLColor colorWell(DFColorWell *well, int row) = 0;
    virtual VLColor colorBorderWell(DFColorWell *well, int row) = 0;
};

// The stand-in until the owner installs itself: one row, and no colours.
class DFColorGridViewDefaultDelegate : public DFColorWellDelegate
{
public:
    int numberOfRowsInColorWell(DFColorWell *) override { return 1; }
    VLColor colorWell(DFColorWell *, int row) override { return colorMatrix.value(rowKey(row)); }
    VLColor colorBorderWell(DFColorWell *, int row) override { return colorBorderMatrix.value(rowKey(row)); }
    static QString rowKey(int row) { return QStringLiteral("(%1)").arg(row); }

    QHash<QString, VLColor> colorMatrix;
    QHash<QString, VLColor> colorBorderMatrix;
};

// A single column of colour cells; a press and a release over the same cell picks its colour for the
// well. The marker shows beside the remembered row while the pointer is over the pressed cell.
class DFColorGridView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int NotFound = std::numeric_limits<int>::max();

    explicit DFColorGridView(QWidget *parent = nullptr);

    void setColorWell(DFColorWell *well) { m_colorWell = well; }
    DFColorWell *colorWell() const { return m_colorWell; }

    int mouseDownInRowIndex() const { return m_mouseDownInRowIndex; }
    bool shouldDrawSelectorRing() const { return m_shouldDrawSelectorRing; }
    // Cell frame of a row in widget coordinates.
    QRectF cellRect(int row) const;
    QSize sizeHint() const override;
    // Draws one cell: rounded swatch, the sample completion bar (the cell's width over
    // `lengthDivisor`), and the border.
    static void drawColorSwatchWithFrame(QPainter &painter, const QRectF &frame, const VLColor &color,
                                         const VLColor &borderColor, bool shouldDrawBorder, int lengthDivisor = 1);
    // The width of a row's sample completion bar in this showing.
    qreal sampleLength(int row) const;
    // Starts the sample lengths' sequence anew from `seed`, for a picture that comes out the same
    // each time; the lengths of the next showing follow from it.
    void seedSampleLengths(quint32 seed) { m_sampleLengths.seed(seed); }
    // The remembered row follows the well's colour (the last matching row wins).
    void preselect();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int rowCount() const;
    VLColor rowColor(int row) const;
    int rowAt(const QPointF &point) const;
    void drawSampleLengths();

    QPointer<DFColorWell> m_colorWell;
    bool m_shouldDrawSelectorRing = false;
    bool m_mouseDraggedOutsideMouseDownCell = false;
    int m_mouseDownInRowIndex = NotFound;
    // New lengths at each showing, held while shown: a repaint of part of the grid (under a tooltip,
    // for the marker) must not draw part of a bar at another length.
    QRandomGenerator m_sampleLengths{QRandomGenerator::global()->generate()};
    QList<int> m_sampleDivisors;
};

// A rounded swatch of one colour; a click opens the grid of the delegate's colours in a popover, a pick
// becomes the well's colour and is reported to the target's action. Every accepted colour is reported,
// a programmatic one too: owners clear the target while they show their model's colour.
class DFColorWell : public QWidget
{
    Q_OBJECT
public:
    using Action = std::function<void(DFColorWell *)>;

    explicit DFColorWell(QWidget *parent = nullptr);
    ~DFColorWell() override;

    VLColor color() const { return m_color; }
    // An absent colour is ignored.
    void setColor(const VLColor &color);

    void setDelegate(DFColorWellDelegate *delegate) { m_delegate = delegate; }
    DFColorWellDelegate *delegate() const { return m_delegate ? m_delegate : m_defaultDelegate.get(); }

    // The target is watched: a target that goes away clears itself.
    void setTarget(QObject *target, Action action);
    void clearTarget() { m_target = nullptr; }
    QObject *target() const { return m_target; }

    DFColorGridView *colorGridView() const { return m_colorGridView; }
    InfoPopover *popover() const { return m_popover; }
    bool isPopoverShown() const;

    QSize sizeHint() const override { return QSize(44, 22); }

signals:
    void colorChanged(const VLColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void openGrid();

    bool m_pressed = false;
    VLColor m_color;
    DFColorWellDelegate *m_delegate = nullptr;
    std::unique_ptr<DFColorGridViewDefaultDelegate> m_defaultDelegate;
    QPainterPath m_controlColorSwatchPath;
    QPainterPath m_controlOuterBorderPath;
    QPointer<DFColorGridView> m_colorGridView;
    QPointer<InfoPopover> m_popover;
    QPointer<QObject> m_target;
    Action m_action;
};
