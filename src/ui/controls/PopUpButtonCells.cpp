/*
 * Paints combo boxes in the program's own flat look. One cell draws a box with up and down arrows
 * and may carry its own colours; the other draws only the box, through static functions.
 * PopUpButton picks one of them by its kind in paintEvent, then draws the current text itself in
 * the space left over. Both cells share the box drawing and the title formula, which differs only
 * in the raise passed in.
 */
#include "ui/controls/PopUpButtonCells.h"

#include <QFontMetricsF>
#include <QPainter>

#include "appearance/AppFonts.h"
#include "ui/controls/AppImages.h"
#include "ui/controls/ControlGeometry.h"
#include "ui/controls/ControlPainting.h"

namespace {

using namespace ControlGeometry;
using ControlPainting::namedColor;

constexpr qreal kTitleInsetX = 8.0;
// The platform draws a title this far below the top of its frame; Qt draws at the top.
constexpr qreal kPlatformTitleTop = 2.0;

void drawBox(QPainter &painter, const QRectF &frame, const QColor &fill, const QColor &border)
{
    ControlPainting::drawFlatBox(painter, frame, kBoxCornerRadius, fill, border, kHairline);
}

} // namespace

QColor PopUpButtonCell::fillColor() const
{
    return m_fillColor.isValid() ? m_fillColor : namedColor("ControlViewType1FillColor");
}

QColor PopUpButtonCell::borderColor(bool enabled) const
{
    // A border colour set on the cell serves both states, so such a cell's border does not change
    // when disabled.
    if (m_borderColor.isValid())
        return m_borderColor;
    return namedColor(enabled ? "ControlViewType1BorderColor" : "ControlViewType1BorderDisableColor");
}

QString PopUpButtonCell::upImageName(bool enabled)
{
    return enabled ? QStringLiteral("dropdown_up") : QStringLiteral("dropdown_up_inactive");
}

QString PopUpButtonCell::downImageName(bool enabled)
{
    return enabled ? QStringLiteral("dropdown_down") : QStringLiteral("dropdown_down_inactive");
}

void PopUpButtonCell::drawBezelWithFrame(QPainter &painter, const QRectF &frame, bool enabled) const
{
    drawBox(painter, frame, fillColor(), borderColor(enabled));
    const QPixmap up = AppImages::image(upImageName(enabled));
    const QPixmap down = AppImages::image(downImageName(enabled));
    // The widths are in logical units: an image 32 pixels wide with a pixel ratio of 2 counts as
    // 16. A missing image counts as 0 wide and is skipped below.
    const PopUpArrows arrows =
        popUpArrowRects(frame, up.deviceIndependentSize().width(), down.deviceIndependentSize().width());
    // Saving the painter keeps the smoothing hint from reaching what the caller draws next.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The source rectangle is in the image's own pixels, so the whole image is scaled into its
    // place whatever its pixel ratio.
    if (!up.isNull())
        painter.drawPixmap(arrows.up, up, QRectF(up.rect()));
    if (!down.isNull())
        painter.drawPixmap(arrows.down, down, QRectF(down.rect()));
    painter.restore();
}

qreal PopUpButtonCell::titleY(qreal controlHeight, qreal titleHeight)
{
    return popUpTitleY(controlHeight, titleHeight, kPopUpTitleRaise);
}

QColor TQPopUpButtonCell::borderColor(bool enabled)
{
    return namedColor(enabled ? "ControlViewType1BorderColor" : "ControlViewType1BorderDisableColor");
}

void TQPopUpButtonCell::drawBezelWithFrame(QPainter &painter, const QRectF &frame, bool enabled)
{
    drawBox(painter, frame, namedColor("ControlViewType1FillColor"), borderColor(enabled));
}

qreal TQPopUpButtonCell::titleY(qreal controlHeight, qreal titleHeight)
{
    return popUpTitleY(controlHeight, titleHeight, kTQPopUpTitleRaise);
}

PopUpButton::PopUpButton(CellKind kind, QWidget *parent) : QComboBox(parent), m_kind(kind)
{
    setFont(AppFonts::SFProTextLight13());
    setMinimumHeight(22);
}

// QComboBox's own painting is not called, so everything visible of the closed button is drawn
// here; the base class still supplies the text and the list.
void PopUpButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF frame(rect());
    const QFontMetricsF metrics(font());
    qreal titleTop = 0;
    // The right limit of the title. Without arrows, a button 100 wide gives 100 - 8 = 92, and the
    // title gets 92 - 8 = 84.
    qreal right = frame.width() - kTitleInsetX;
    if (m_kind == CellKind::Arrows) {
        m_cell.drawBezelWithFrame(painter, frame, isEnabled());
        titleTop = PopUpButtonCell::titleY(height(), metrics.height());
        // Room is kept for the arrows by the enabled image in either state, so the title is not
        // cut differently when the button is disabled.
        right -= AppImages::size(PopUpButtonCell::upImageName(true)).width() + kPopUpArrowRightInset;
    } else {
        TQPopUpButtonCell::drawBezelWithFrame(painter, frame, isEnabled());
        titleTop = TQPopUpButtonCell::titleY(height(), metrics.height()) + 1;
    }
    painter.setFont(font());
    painter.setPen(namedColor(isEnabled() ? "ControlViewType1FontColor" : "ControlViewType1FontDisableColor"));
    // titleTop is the top of a platform title frame, so the constant moves the text down to where
    // the platform would draw it.
    const QRectF title(kTitleInsetX, titleTop + kPlatformTitleTop, right - kTitleInsetX, metrics.height());
    painter.drawText(title, Qt::AlignLeft | Qt::AlignTop,
                     metrics.elidedText(currentText(), Qt::ElideRight, title.width()));
}
