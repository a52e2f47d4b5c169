/*
 * Paints the application's own check boxes, radio buttons, bordered buttons and group headers in
 * place of the platform's look. The Qt base classes keep the state and the click handling; the
 * overrides here choose an image name from that state, fetch the pixmap and place the title beside
 * it. Size hints are computed from the same font and image sizes that painting uses, so a change
 * to one side needs the other. The service button differs in handing its frame to a replaceable
 * cell object that holds the colours, and it falls back to ordinary painting without one.
 */
#include "ui/controls/ButtonCells.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyleOptionButton>

#include "appearance/AppFonts.h"
#include "ui/controls/AppImages.h"
#include "ui/controls/ControlGeometry.h"
#include "ui/controls/ControlPainting.h"

namespace {

using namespace ControlGeometry;
using ControlPainting::namedColor;

constexpr qreal kImageTitleGap = 4.0;
// The platform draws a title this far below the top of its frame; Qt draws at the top.
constexpr qreal kPlatformTitleTop = 3.0;

QColor titleColor(const QWidget *widget)
{
    return namedColor(widget->isEnabled() ? "ControlViewType1FontColor" : "ControlViewType1FontDisableColor");
}

// Shared by the check box and the radio button. The image is centred vertically at the left edge
// and the title follows: with a 14-wide image it starts at 14 + 4 + titleX. A null image is
// skipped and counts as zero width, so the title moves left.
void drawImageAndTitle(QPainter &painter, const QWidget *widget, const QString &imageName, qreal titleX,
                       qreal titleTop, const QString &title)
{
    const QPixmap image = AppImages::image(imageName);
    const QSizeF size = image.deviceIndependentSize();
    // The target is in logical units and the source in pixels, so a 28 by 28 pixmap lands on 14 by
    // 14 units.
    if (!image.isNull())
        painter.drawPixmap(QRectF(0, (widget->height() - size.height()) / 2, size.width(), size.height()), image,
                           QRectF(image.rect()));
    painter.setFont(widget->font());
    painter.setPen(titleColor(widget));
    const QFontMetricsF metrics(widget->font());
    // The rectangle is as wide as the whole widget and so reaches past its right edge; a long
    // title is cut off there, not elided.
    painter.drawText(QRectF(size.width() + kImageTitleGap + titleX, titleTop, widget->width(), metrics.height()),
                     Qt::AlignLeft | Qt::AlignTop, title);
}

// Radio buttons use this too; their images have the same 14 by 14 size as "checkbox_11". The
// height is the taller of image and text plus 4: a font height of 15.6 rounds up to 16 and gives
// 20. Widths are rounded up so that the title is not cut by a fraction.
QSize checkSize(const QWidget *widget, const QString &title, qreal extraTitleShift)
{
    const QFontMetricsF metrics(widget->font());
    const QSize image = AppImages::size(QStringLiteral("checkbox_11"));
    const qreal width = image.width() + kImageTitleGap + extraTitleShift + metrics.horizontalAdvance(title);
    return QSize(qCeil(width + kCheckCellExtraWidth), qMax(image.height(), qCeil(metrics.height())) + 4);
}

} // namespace

CustomCheckButtonCell::CustomCheckButtonCell(const QString &title, QWidget *parent) : QCheckBox(title, parent)
{
    setFont(AppFonts::SFProTextLight13());
}

QString CustomCheckButtonCell::imageName(bool enabled)
{
    return enabled ? QStringLiteral("checkbox_11") : QStringLiteral("checkbox_inactive");
}

QString CustomCheckButtonCell::alternateImageName(bool enabled)
{
    return enabled ? QStringLiteral("checkbox_checked_11") : QStringLiteral("checkbox_checked_inactive");
}

QString CustomCheckButtonCell::currentImageName() const
{
    // A partially checked box falls on the checked side, since only Qt::Unchecked selects the
    // plain image.
    return checkState() == Qt::Unchecked ? imageName(isEnabled()) : alternateImageName(isEnabled());
}

QSize CustomCheckButtonCell::sizeHint() const
{
    return checkSize(this, text(), 0);
}

qreal CustomCheckButtonCell::titleY(qreal titleHeight) const
{
    return (height() - titleHeight) / 2;
}

// Painting stays in the base class; this override only moves the top of the title, through the
// virtual call in paintEvent().
qreal CheckButtonCell::titleY(qreal titleHeight) const
{
    return checkButtonTitleY(height(), titleHeight) + kPlatformTitleTop;
}

void CustomCheckButtonCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    drawImageAndTitle(painter, this, currentImageName(), 0, titleY(QFontMetricsF(font()).height()), text());
}

// The whole widget takes the click. The style's own hit area follows the platform's layout, which
// this painting does not use.
bool CustomCheckButtonCell::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

RadioButtonCell::RadioButtonCell(const QString &title, QWidget *parent) : QRadioButton(title, parent)
{
    setFont(AppFonts::SFProTextLight13());
}

QString RadioButtonCell::imageName(bool enabled)
{
    return enabled ? QStringLiteral("radiobutton_11") : QStringLiteral("radiobutton_inactive");
}

QString RadioButtonCell::alternateImageName(bool enabled)
{
    return enabled ? QStringLiteral("radiobutton_checked_11") : QStringLiteral("radiobutton_checked_inactive");
}

QString RadioButtonCell::currentImageName() const
{
    return isChecked() ? alternateImageName(isEnabled()) : imageName(isEnabled());
}

QSize RadioButtonCell::sizeHint() const
{
    return checkSize(this, text(), kRadioTitleShift);
}

void RadioButtonCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal titleHeight = QFontMetricsF(font()).height();
    drawImageAndTitle(painter, this, currentImageName(), kRadioTitleShift, (height() - titleHeight) / 2, text());
}

bool RadioButtonCell::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

ChButtonCell::ChButtonCell(const QString &title, QWidget *parent) : QCheckBox(title, parent)
{
    setFont(AppFonts::SFProTextLight13());
}

// Must allow for the same parts as paintEvent(): title, gap and image side by side. The width
// comes from the unchecked image, so the hint does not change with the state or with the mixed
// image.
QSize ChButtonCell::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const QSize image = AppImages::size(QStringLiteral("checkboxFalse"));
    return QSize(qCeil(metrics.horizontalAdvance(text()) + kChButtonGap + image.width() + 4),
                 qMax(image.height(), qCeil(metrics.height())) + 4);
}

void ChButtonCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Stays null in the mixed state until setMixedImage() has supplied a picture; then only the
    // title is drawn.
    QPixmap image;
    if (checkState() == Qt::Checked)
        image = AppImages::image(QStringLiteral("checkboxTrue"));
    else if (checkState() == Qt::Unchecked)
        image = AppImages::image(QStringLiteral("checkboxFalse"));
    else
        image = m_mixedImage;
    const QFontMetricsF metrics(font());
    const qreal titleWidth = metrics.horizontalAdvance(text());
    const qreal falseWidth = AppImages::size(QStringLiteral("checkboxFalse")).width();
    const qreal imageWidth = image.isNull() ? falseWidth : image.deviceIndependentSize().width();
    // Two layouts on purpose: the image is placed by its own width, the title by that of the
    // unchecked image. A mixed image of another width therefore does not make the title jump when
    // the state changes.
    const ChButtonLayout imageLayout = chButtonLayout(width(), titleWidth, imageWidth);
    const ChButtonLayout titleLayout = chButtonLayout(width(), titleWidth, falseWidth);
    if (!image.isNull()) {
        const QSizeF size = image.deviceIndependentSize();
        painter.drawPixmap(QRectF(imageLayout.imageX, (height() - size.height()) / 2, size.width(), size.height()),
                           image, QRectF(image.rect()));
    }
    // A negative title width from the layout is taken as no limit. The title then gets its full
    // width plus 1, which keeps elidedText() from shortening it over a rounding difference.
    const qreal available = titleLayout.titleWidth < 0 ? titleWidth + 1 : titleLayout.titleWidth;
    painter.setFont(font());
    painter.setPen(titleColor(this));
    painter.drawText(QRectF(titleLayout.titleX, 0, available, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(text(), Qt::ElideRight, available));
}

bool ChButtonCell::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

// Not const, because the first read stores the palette colour in the cell. From then on that
// colour stays until a setter replaces it; setting an invalid colour makes the next read look it
// up again. The border works the same way.
QColor ServiceButtonCell::backgroundColor()
{
    if (!m_backgroundColor.isValid())
        m_backgroundColor = namedColor("STBButtonFill");
    return m_backgroundColor;
}

QColor ServiceButtonCell::borderColor()
{
    if (!m_borderColor.isValid())
        m_borderColor = namedColor("STBButtonBorder");
    return m_borderColor;
}

// Paints in layers: fill, then border, then the pressed shade over both. The painter's state is
// saved and restored, so the caller's pen, font and hints survive.
void ServiceButtonCell::drawWithFrame(QPainter &painter, const QRectF &frame, bool enabled, bool highlighted)
{
    QPainterPath outline;
    outline.addRoundedRect(frame, kBoxCornerRadius, kBoxCornerRadius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = backgroundColor();
    const QColor border = borderColor();
    painter.fillPath(outline, enabled ? fill : ControlPainting::disabledVariant(fill));
    // The stroke must follow the fill, which covers the same outline and would hide it.
    ControlPainting::strokeInside(painter, outline, enabled ? border : ControlPainting::disabledVariant(border), 1.0);
    if (highlighted)
        painter.fillPath(outline, ControlPainting::pressedVariant(fill));
    painter.restore();
}

ServiceButton::ServiceButton(const QString &title, QWidget *parent)
    : QPushButton(title, parent), m_cell(std::make_unique<ServiceButtonCell>())
{
    setFont(AppFonts::SFProTextLight13());
}

ServiceButton::~ServiceButton() = default;

// Takes ownership and destroys the previous cell, so a pointer obtained earlier from cell() is no
// longer valid. Colours stored in the button are not copied into the new cell; the colour setters
// reach the cell present when they are called.
void ServiceButton::setCell(std::unique_ptr<ServiceButtonCell> cell)
{
    m_cell = std::move(cell);
    update();
}

void ServiceButton::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    if (m_cell)
        m_cell->setBackgroundColor(color);
    update();
}

void ServiceButton::setBorderColor(const QColor &color)
{
    m_borderColor = color;
    if (m_cell)
        m_cell->setBorderColor(color);
    update();
}

void ServiceButton::paintEvent(QPaintEvent *event)
{
    // Without a cell the platform paints the button, and the stored colours have no effect.
    if (!m_cell) {
        QPushButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // The cell covers the full rectangle, so the title has to be drawn after it.
    m_cell->drawWithFrame(painter, QRectF(rect()), isEnabled(), isDown());
    painter.setFont(font());
    painter.setPen(namedColor(isEnabled() ? "STBTitle" : "ControlViewType1FontDisableColor"));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

HeaderCell::HeaderCell(QWidget *parent) : QWidget(parent), m_labelTitle(new QLabel(this)), m_line(new QWidget(this))
{
    m_labelTitle->setFont(AppFonts::SFProTextMedium12());
    m_line->setFixedHeight(1);
}

void HeaderCell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // For 200 by 20 the label gets (6, 0, 188, 18) and the line sits at y 19, which leaves one
    // free row between them.
    m_labelTitle->setGeometry(6, 0, width() - 12, height() - 2);
    m_line->setGeometry(0, height() - 1, width(), 1);
}

void HeaderCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The separator is painted here by the parent; the line widget only supplies the place and
    // lets the colour show through.
    painter.fillRect(m_line->geometry(), namedColor("TableSeparatorColor"));
}

ResourceSegmentController::ResourceSegmentController(QWidget *parent) : QTabBar(parent)
{
    // Leaves out the base line a tab bar draws under its tabs; together with expanding tabs that
    // fill the width, the bar reads as segments.
    setDrawBase(false);
    setExpanding(true);
    setFont(AppFonts::SFProTextLight13());
}
