/*
 * Shows a colour in a small well and lets the user pick another from a grid in a popover. A click
 * on the well opens the grid, which asks the well's delegate for the number of rows and their
 * colours. Pressing and releasing on the same row hands that colour back to the well, which stores
 * it, tells its listeners and hides the popover. The grid is created once and reused, while each
 * opening gets a new popover, so the grid has to be detached before an old popover goes. Showing
 * and hiding the grid both bring its marker back in line with the well's colour.
 */
#include "ui/controls/ColorWell.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "appearance/AppColors.h"
#include "ui/controls/AppImages.h"
#include "ui/controls/ControlGeometry.h"
#include "ui/controls/ControlPainting.h"
#include "ui/controls/InfoPopover.h"

using namespace ControlGeometry;
using ControlPainting::namedColor;

DFColorGridView::DFColorGridView(QWidget *parent) : QWidget(parent)
{
    // Move events then arrive only while a button is held, so mouseMoveEvent() sees drags and not
    // plain hovering.
    setMouseTracking(false);
}

// Asked anew each time, so the delegate may change its rows. A missing well or delegate and a
// negative answer all count as no rows.
int DFColorGridView::rowCount() const
{
    if (!m_colorWell || !m_colorWell->delegate())
        return 0;
    return qMax(0, m_colorWell->delegate()->numberOfRowsInColorWell(m_colorWell));
}

VLColor DFColorGridView::rowColor(int row) const
{
    if (!m_colorWell || !m_colorWell->delegate() || row < 0 || row >= rowCount())
        return VLColor();
    return m_colorWell->delegate()->colorWell(m_colorWell, row);
}

// Painting, hit testing and the sample lengths all take their geometry from here, so a cell is
// clicked where it is drawn.
QRectF DFColorGridView::cellRect(int row) const
{
    return gridRectInWidget(colorGridCellFrame(row, height()), height());
}

QSize DFColorGridView::sizeHint() const
{
    return colorGridIntrinsicSize(rowCount()).toSize();
}

int DFColorGridView::rowAt(const QPointF &point) const
{
    for (int row = 0; row < rowCount(); ++row)
        if (cellRect(row).contains(point))
            return row;
    return NotFound;
}

void DFColorGridView::drawColorSwatchWithFrame(QPainter &painter, const QRectF &frame, const VLColor &color,
                                               const VLColor &borderColor, bool shouldDrawBorder, int lengthDivisor)
{
    QPainterPath outline;
    outline.addRoundedRect(frame, kGridCellCornerRadius, kGridCellCornerRadius);
    // The part in the completion colour starts at the left: a frame 120 wide with divisor 3 gets
    // 40. Divisor 1 covers the full width, and values below 1 are raised to 1 to avoid dividing by
    // zero.
    const QRectF completion(frame.x(), frame.y(), frame.width() / std::max(1, lengthDivisor), frame.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(outline, color.toQColor());
    painter.fillRect(completion, AppColors::completeColorFrom(color).toQColor());
    if (shouldDrawBorder) {
        painter.setPen(QPen(borderColor.toQColor(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline);
    }
    painter.restore();
}

void DFColorGridView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    for (int row = 0; row < rowCount(); ++row) {
        const VLColor color = rowColor(row);
        // A row without a valid colour is left blank but keeps its place.
        if (!color.isValid())
            continue;
        drawColorSwatchWithFrame(painter, cellRect(row), color, AppColors::borderColorFrom(color), true,
                                 m_sampleDivisors.value(row, 1));
    }
    // The marker needs a chosen row that still has a colour; it disappears while a drag is outside
    // the pressed cell.
    if (m_shouldDrawSelectorRing && m_mouseDownInRowIndex != NotFound && rowColor(m_mouseDownInRowIndex).isValid()) {
        const QPixmap marker = AppImages::image(QStringLiteral("select"));
        const QRectF cell = cellRect(m_mouseDownInRowIndex);
        const QSizeF size = marker.deviceIndependentSize();
        painter.drawPixmap(QRectF(cell.right() + kGridMarkerGap, cell.y() + (cell.height() - size.height()) / 2,
                                  size.width(), size.height()),
                           marker, QRectF(marker.rect()));
    }
}

// Moves the marker to the row that has the well's colour. The loop runs to the end, so with
// duplicates the last match wins; without a match the earlier selection stays.
void DFColorGridView::preselect()
{
    if (!m_colorWell)
        return;
    const VLColor wellColor = m_colorWell->color();
    for (int row = 0; row < rowCount(); ++row) {
        if (rowColor(row).isValid() && rowColor(row) == wellColor) {
            m_mouseDownInRowIndex = row;
            m_shouldDrawSelectorRing = true;
        }
    }
    update();
}

qreal DFColorGridView::sampleLength(int row) const
{
    return cellRect(row).width() / std::max(1, m_sampleDivisors.value(row, 1));
}

// Picks a divisor per row and keeps it, so the lengths hold still across repaints and change only
// when the grid is shown again. A drawn 0 becomes 1.
void DFColorGridView::drawSampleLengths()
{
    m_sampleDivisors.clear();
    for (int row = 0; row < rowCount(); ++row)
        m_sampleDivisors.append(std::max(1, int(m_sampleLengths.bounded(kGridSampleDivisors))));
    update();
}

void DFColorGridView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    drawSampleLengths();
    preselect();
}

void DFColorGridView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A drag given up halfway may have moved or hidden the marker; this restores it if the well's
    // colour is among the rows.
    preselect();
}

void DFColorGridView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int row = rowAt(event->position());
    // A press between or beside the rows leaves the present selection alone.
    if (row == NotFound)
        return;
    m_mouseDownInRowIndex = row;
    m_shouldDrawSelectorRing = true;
    m_mouseDraggedOutsideMouseDownCell = false;
    update();
}

void DFColorGridView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_mouseDownInRowIndex == NotFound)
        return;
    if (cellRect(m_mouseDownInRowIndex).contains(event->position())) {
        const bool wasOutside = m_mouseDraggedOutsideMouseDownCell;
        m_mouseDraggedOutsideMouseDownCell = false;
        m_shouldDrawSelectorRing = true;
        // Coming back into the cell needs one repaint to show the marker again; moves within it
        // need none.
        if (wasOutside)
            update();
    } else {
        m_mouseDraggedOutsideMouseDownCell = true;
        m_shouldDrawSelectorRing = false;
        update();
    }
}

void DFColorGridView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int released = rowAt(event->position());
    // Like a button, a row counts only if the release falls on the row that was pressed, so
    // dragging away cancels the choice.
    if (released == NotFound || released != m_mouseDownInRowIndex || !m_colorWell)
        return;
    const VLColor color = rowColor(released);
    if (color.isValid())
        m_colorWell->setColor(color);
}

DFColorWell::DFColorWell(QWidget *parent)
    : QWidget(parent), m_defaultDelegate(std::make_unique<DFColorGridViewDefaultDelegate>())
{
    setToolTip(QStringLiteral("Click to choose a colour."));
    setColor(AppColors::color(QStringLiteral("ControlViewType1FillColor")));
}

DFColorWell::~DFColorWell()
{
    // Hiding the grid asks for the well's colours: the grid must not reach a well on its way out.
    if (m_colorGridView)
        m_colorGridView->setColorWell(nullptr);
    // A grid still inside the popover would be deleted along with it as its child. Detaching it
    // first leaves each of the two deletes below with an object of its own, or with null, which
    // delete ignores.
    if (m_popover && m_colorGridView)
        m_colorGridView->setParent(nullptr);
    delete m_popover;
    delete m_colorGridView;
}

void DFColorWell::setTarget(QObject *target, Action action)
{
    m_target = target;
    m_action = std::move(action);
}

bool DFColorWell::isPopoverShown() const
{
    return m_popover && m_popover->isVisible();
}

// The one way a colour enters the well. Invalid colours are ignored, but setting the same colour
// again still notifies.
void DFColorWell::setColor(const VLColor &color)
{
    if (!color.isValid())
        return;
    // Stored before the signal, the action and the hiding: listeners read the new colour, and the
    // grid's hideEvent() matches its marker against it.
    m_color = color;
    update();
    emit colorChanged(color);
    if (m_target && m_action)
        m_action(this);
    if (isPopoverShown())
        m_popover->hide();
}

void DFColorWell::paintEvent(QPaintEvent *)
{
    // The paths are built on first use and kept until resizeEvent() empties them, since they
    // depend only on the widget's size.
    if (m_controlColorSwatchPath.isEmpty())
        m_controlColorSwatchPath.addRoundedRect(wellStrokingRect(QSizeF(size())), kWellCornerRadius, kWellCornerRadius);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isEnabled()) {
        // Black goes underneath so that a translucent colour blends with it and not with whatever
        // lies behind the widget.
        painter.fillPath(m_controlColorSwatchPath, Qt::black);
        painter.fillPath(m_controlColorSwatchPath, m_color.toQColor());
    } else {
        painter.fillPath(m_controlColorSwatchPath, namedColor("ControlViewType1FillColor"));
    }
    if (m_controlOuterBorderPath.isEmpty())
        m_controlOuterBorderPath = m_controlColorSwatchPath;
    QColor border = namedColor(isEnabled() ? "ControlViewType1BorderColor" : "ControlViewType1BorderDisableColor");
    if (!isEnabled())
        border.setAlphaF(border.alphaF() * 0.5f);
    // At least one device pixel, so that the hairline shows on an ordinary screen.
    painter.setPen(QPen(border, qMax(kWellStrokeWidth, 1.0 / devicePixelRatioF())));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(m_controlOuterBorderPath);
}

void DFColorWell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_controlColorSwatchPath = QPainterPath();
    m_controlOuterBorderPath = QPainterPath();
}

void DFColorWell::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

void DFColorWell::mousePressEvent(QMouseEvent *event)
{
    // A press with another button clears the flag, so a later left release alone does not open the
    // grid.
    m_pressed = event->button() == Qt::LeftButton;
}

void DFColorWell::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a click that began here: the press that closed the popover is not handed on to the well.
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    const QPointF point = event->position();
    // A press that began in the well may end just to its right.
    const QRectF swatch(0, 0, width(), height());
    // A square as wide as the well is high: for a well of 44 by 24 it spans x 44 to 68. The
    // release still arrives here because Qt keeps sending mouse events to the widget that was
    // pressed.
    const QRectF beside(width(), 0, height(), height());
    if (swatch.contains(point) || beside.contains(point))
        openGrid();
}

void DFColorWell::openGrid()
{
    if (!m_colorGridView) {
        // Created without a parent; it moves into a popover further down and is deleted by the
        // well's destructor.
        m_colorGridView = new DFColorGridView;
        m_colorGridView->setColorWell(this);
    }
    if (isPopoverShown()) {
        m_popover->hide();
        return;
    }
    if (m_popover) {
        // The grid is taken out first so that it outlives the old popover, which goes later, from
        // the event loop, when none of its own code can still be running.
        m_colorGridView->setParent(nullptr);
        m_popover->deleteLater();
    }
    m_popover = new InfoPopover(this);
    m_popover->setAttribute(Qt::WA_NoMouseReplay);
    // Measured at each opening, because the delegate's row count may differ from last time.
    m_colorGridView->setFixedSize(m_colorGridView->sizeHint());
    m_popover->setContentWidget(m_colorGridView);
    // Changing a widget's parent hides it, so the reused grid must be shown explicitly.
    m_colorGridView->show();
    m_popover->showRelativeToRect(rect(), this, InfoPopover::Edge::MaxY);
}
