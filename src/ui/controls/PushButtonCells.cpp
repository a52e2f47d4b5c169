/*
 * Paints the flat push buttons in their own paint events: each draws a box first and then the
 * title, with any image, over it. TQButtonSelectColor leaves the box and the title's drop to
 * virtual methods, so ButtonCell changes just those two and keeps the title colours chosen by
 * state. ButtonCell2 and AlignmentImageButtonCell lay out image and title as one group themselves.
 * The type-2 box comes from drawTypeTwoBox for all but the plain TQButtonSelectColor, which takes
 * the style's bevel.
 */
#include "ui/controls/PushButtonCells.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QIcon>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

#include "appearance/AppFonts.h"
#include "ui/controls/AppImages.h"
#include "ui/controls/ControlGeometry.h"
#include "ui/controls/ControlPainting.h"

namespace {

using namespace ControlGeometry;
using ControlPainting::namedColor;

// Button titles use the regular face, as the platform's buttons do: the light face falls back to a far
// thinner one on many machines, and a thin grey title reads as disabled.
QFont buttonTitleFont()
{
    return AppFonts::SFProTextRegular13();
}

// Draws one elided line in the middle of the area. The drop moves the area without resizing it, so
// it never changes where the title is cut; save and restore keep the font and pen from reaching
// later drawing.
void drawCentredTitle(QPainter &painter, const QRectF &area, const QString &text, const QColor &color,
                      const QFont &font, qreal drop)
{
    if (text.isEmpty())
        return;
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    const QFontMetricsF metrics(font);
    painter.drawText(area.translated(0, drop), Qt::AlignCenter,
                     metrics.elidedText(text, Qt::ElideRight, area.width()));
    painter.restore();
}

} // namespace

void PushButtonPainting::drawTypeTwoBox(QPainter &painter, const QRectF &frame, bool enabled, const QColor &fill)
{
    ControlPainting::drawFlatBox(painter, frame, kBoxCornerRadius, fill,
                                 namedColor(enabled ? "ControlViewType2BorderColor" : "ControlViewType2BorderDisableColor"),
                                 kHairline);
}

TQButtonSelectColor::TQButtonSelectColor(const QString &title, QWidget *parent) : QPushButton(title, parent)
{
    // A start value only: painting reads font(), so a font set later by the owner takes effect.
    setFont(buttonTitleFont());
}

QColor TQButtonSelectColor::textColor()
{
    // The default is stored at the first read, which is why the getter is not const. Setting an
    // invalid colour empties the store, and the next read looks the default up again.
    if (!m_textColor.isValid())
        m_textColor = namedColor("ControlViewType2FontColor");
    return m_textColor;
}

QColor TQButtonSelectColor::selectTextColor()
{
    if (!m_selectTextColor.isValid())
        m_selectTextColor = namedColor("ControlViewType2FontSelectColor");
    return m_selectTextColor;
}

QColor TQButtonSelectColor::currentTitleColor()
{
    return (isChecked() || isDown()) ? selectTextColor() : textColor();
}

void TQButtonSelectColor::drawBox(QPainter &painter)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    // The bevel element leaves out the label; the full push button element would draw the title a
    // second time under ours.
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
}

void TQButtonSelectColor::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A virtual call, so a ButtonCell gets its filled box here. It has to come before the title,
    // which the fill would otherwise cover.
    drawBox(painter);
    // The platform dims the title of a disabled button, whatever colour the title carries.
    const QColor title = isEnabled() ? currentTitleColor() : ControlPainting::disabledVariant(currentTitleColor());
    drawCentredTitle(painter, QRectF(rect()), text(), title, font(), titleDrop());
}

void ButtonCell::drawBox(QPainter &painter)
{
    PushButtonPainting::drawTypeTwoBox(painter, QRectF(rect()), isEnabled(), namedColor("ControlViewType2FillColor"));
}

qreal ButtonCell::titleDrop() const
{
    return kButtonTitleDrop;
}

ButtonCell2::ButtonCell2(const QString &title, QWidget *parent) : QPushButton(title, parent)
{
    setFont(buttonTitleFont());
}

void ButtonCell2::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF frame(rect());
    PushButtonPainting::drawTypeTwoBox(painter, frame, isEnabled(), namedColor("ControlViewType2FillColor"));
    // The veil goes on after the box and before the title, so it lightens fill and border but not
    // the text. It repeats the box's corner radius to stay within the rounded outline.
    if (isDown()) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath outline;
        outline.addRoundedRect(frame, kBoxCornerRadius, kBoxCornerRadius);
        painter.fillPath(outline, QColor::fromRgbF(1, 1, 1, kButtonHighlightAlpha));
        painter.restore();
    }
    // An enabled button reads the Active group even in an inactive window, so its title does not
    // change as windows come and go.
    const QColor title = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    // The icon is asked for in its normal mode even while disabled; the disabled look comes from
    // the other picture of the pair, put in by takePicture. The pixel ratio gives a dense pixmap,
    // so the layout below uses its device-independent size.
    const QPixmap image = icon().isNull() ? QPixmap() : icon().pixmap(iconSize(), devicePixelRatio());
    if (image.isNull()) {
        drawCentredTitle(painter, frame, text(), title, font(), kButtonTitleDrop);
        return;
    }
    // The image left of the title, the two centred as one group.
    const QSizeF imageSize = image.deviceIndependentSize();
    const QFontMetricsF metrics(font());
    // Without a title there is no gap either, which leaves a lone image exactly centred.
    const qreal gap = text().isEmpty() ? 0 : kButtonImageTitleGap;
    // The 8 is 4 points kept free at each end, the same 4 that bounds `left` below. In a frame 100
    // wide with a 16 wide image and a gap g, a long title gets 76 - g; the group is then 92 wide
    // and starts at 4.
    const qreal titleWidth = std::min(metrics.horizontalAdvance(text()), frame.width() - imageSize.width() - gap - 8);
    const qreal left = std::max(4.0, (frame.width() - (imageSize.width() + gap + titleWidth)) / 2);
    painter.drawPixmap(QRectF(QPointF(left, (frame.height() - imageSize.height()) / 2), imageSize), image,
                       QRectF(image.rect()));
    // The title width is negative when the image alone overfills a narrow button, hence the bound
    // at 0. The extra point keeps rounding from cutting a title that just fits.
    const QRectF titleArea(left + imageSize.width() + gap, 0, std::max(0.0, titleWidth) + 1, frame.height());
    painter.setFont(font());
    painter.setPen(title);
    painter.drawText(titleArea.translated(0, kButtonTitleDrop), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(text(), Qt::ElideRight, titleArea.width()));
}

void ButtonCell2::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    // Enabling or disabling swaps the picture; a palette change loads the same one again so that
    // it follows the new appearance. Setting an icon raises neither event, so this does not call
    // itself again.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange)
        takePicture();
}

void ButtonCell2::setPictures(const QString &active, const QString &inactive)
{
    m_activePicture = active;
    m_inactivePicture = inactive;
    takePicture();
}

void ButtonCell2::takePicture()
{
    const QString &name = isEnabled() ? m_activePicture : m_inactivePicture;
    // No name leaves the icon alone, so an icon set directly on a button without a picture pair
    // survives these changes.
    if (name.isEmpty())
        return;
    setIcon(QIcon(AppImages::image(name)));
    // sizeHint reserves this width and paintEvent requests the pixmap at this size, so it has to
    // follow the picture.
    setIconSize(AppImages::size(name));
}

QSize ButtonCell2::sizeHint() const
{
    // Room for the image, the gap and the title, with the box's margins.
    const QFontMetrics metrics(font());
    const int imageWidth = icon().isNull() ? 0 : iconSize().width() + int(kButtonImageTitleGap);
    // The 20 more than covers the 8 that paintEvent keeps free at the ends. Without an image,
    // titles up to 40 wide share the least width of 60.
    return QSize(std::max(60, imageWidth + metrics.horizontalAdvance(text()) + 20),
                 std::max(24, metrics.height() + 8));
}

AlignmentImageButtonCell::AlignmentImageButtonCell(const QString &title, QWidget *parent) : QPushButton(title, parent)
{
    setFont(buttonTitleFont());
}

void AlignmentImageButtonCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    PushButtonPainting::drawTypeTwoBox(painter, QRectF(rect()), isEnabled(), QColor());
    const QFontMetricsF metrics(font());
    // Here the icon itself supplies the disabled look through its mode; there is no second picture
    // as in ButtonCell2.
    const QPixmap image = icon().pixmap(iconSize(), isEnabled() ? QIcon::Normal : QIcon::Disabled);
    const qreal imageWidth = image.isNull() ? 0 : image.deviceIndependentSize().width();
    const qreal titleWidth = metrics.horizontalAdvance(text());
    // Only the x positions of the two frames are used. The vertical places are worked out below
    // from the widget's height and the two drops.
    const ImageTitleFrames frames = alignmentImageButtonFrames(width(), titleWidth, imageWidth, QRectF(rect()));
    if (!image.isNull()) {
        const QSizeF size = image.deviceIndependentSize();
        painter.drawPixmap(QRectF(frames.image.x(), (height() - size.height()) / 2 + kAlignmentImageDrop - 1,
                                  size.width(), size.height()),
                           image, QRectF(image.rect()));
    }
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    // The title is drawn whole, not elided, in a box of its measured width plus a point for
    // rounding.
    const QRectF title(frames.title.x(), 0, titleWidth + 1, height());
    painter.drawText(title.translated(0, kAlignmentTitleDrop - 1), Qt::AlignLeft | Qt::AlignVCenter, text());
}
