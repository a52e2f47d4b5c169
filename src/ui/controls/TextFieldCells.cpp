/*
 * Splits a text field in two: a QLineEdit that does the editing, and a cell that decides text
 * colour, font, inset and background. CellLineEdit owns the cell, describes its own condition to
 * it as a State, and before each paint copies the cell's answers into its palette and font. The
 * cell's background is painted first and the line edit's text over it, through a transparent base
 * colour. ContactSearchField adds room for the search icon and a placeholder of its own.
 */
#include "ui/controls/TextFieldCells.h"

#include <QFontMetricsF>
#include <QPainter>

#include "platform/Localized.h"
#include "appearance/AppFonts.h"
#include "ui/controls/AppImages.h"
#include "ui/controls/ControlGeometry.h"
#include "ui/controls/ControlPainting.h"

namespace {

using namespace ControlGeometry;
using ControlPainting::namedColor;

// The platform's search text starts after its magnifier; the cancel button takes the right end.
constexpr qreal kSearchIconLeft = 6.0;
constexpr qreal kSearchBaseTextLeft = 22.0;
constexpr qreal kSearchCancelWidth = 6.0;
// Lightness apart from the fill below which a placeholder no longer reads.
constexpr qreal kPlaceholderMinimumContrast = 0.25;

} // namespace

QColor TextFieldCellBase::textColor(const State &) const
{
    // An invalid colour means no wish: applyCell then leaves the palette's text colour alone.
    return QColor();
}

QRectF TextFieldCellBase::titleRectForBounds(const QRectF &, const QRectF &baseRect, qreal) const
{
    return baseRect;
}

void TextFieldCellBase::drawBackground(QPainter &, const QRectF &, const State &) const {}

QColor TQTextFieldCell::textColor(const State &state) const
{
    return namedColor(state.enabled ? "ControlViewType1FontColor" : "ControlViewType1FontDisableColor");
}

QFont TQTextFieldCell::font() const
{
    return AppFonts::SFProTextLight13();
}

QRectF TQTextFieldCell::titleRectForBounds(const QRectF &bounds, const QRectF &baseRect, qreal textHeight) const
{
    return textBoxTitleRect(bounds, baseRect, textHeight);
}

QColor TQTextFieldCell::borderColor(const State &state) const
{
    return namedColor(state.enabled ? "ControlViewType1BorderColor" : "ControlViewType1BorderDisableColor");
}

void TQTextFieldCell::drawBackground(QPainter &painter, const QRectF &frame, const State &state) const
{
    // This drops the border as well as the fill.
    if (!state.drawsBackground)
        return;
    ControlPainting::drawFlatBox(painter, frame, kBoxCornerRadius, namedColor("ControlViewType1FillColor"),
                                 borderColor(state), kHairline);
}

QColor TextFieldCell::textColor(const State &state) const
{
    // A read-only field takes the disabled colour even while enabled; TQTextFieldCell looks at the
    // enabled state alone.
    return namedColor(state.enabled && state.editable ? "ControlViewType1FontColor"
                                                      : "ControlViewType1FontDisableColor");
}

QRectF VLTextFieldCell::titleRectForBounds(const QRectF &bounds, const QRectF &baseRect, qreal textHeight) const
{
    return textCentringTitleRect(bounds, baseRect, textHeight);
}

void ContactSearchFieldCell::start()
{
    // Everything is looked up once and stored. The text colour is therefore the same for every
    // state, as textColor returns the stored one.
    m_searchImageName = QStringLiteral("Icon - Search");
    m_font = AppFonts::SFProTextLight12();
    m_textColor = namedColor("ControlViewType1FontColor");
    m_placeholder = TQLocalized::string(QStringLiteral("Search"));
    m_placeholderFont = AppFonts::SFProTextLight13();
    m_placeholderColor = QColor::fromRgbF(225 / 255.0f, 225 / 255.0f, 225 / 255.0f, 0.7f);
}

QColor ContactSearchFieldCell::textColor(const State &) const
{
    return m_textColor;
}

QColor ContactSearchFieldCell::shownPlaceholderColor(const QColor &fill) const
{
    const qreal alpha = m_placeholderColor.alphaF();
    const qreal fillLightness = fill.lightnessF();
    // The lightness the eye gets once the translucent placeholder lies on the fill. The colour
    // from start() has lightness 0.88 and alpha 0.7: on white that gives 0.62 + 0.3 = 0.92, only
    // 0.08 from the fill, so the disabled font colour is used instead. On a fill of 0.2 it gives
    // 0.68, which is 0.48 away, and the colour stays.
    const qreal shown = m_placeholderColor.lightnessF() * alpha + fillLightness * (1 - alpha);
    if (qAbs(shown - fillLightness) >= kPlaceholderMinimumContrast)
        return m_placeholderColor;
    return namedColor("ControlViewType1FontDisableColor");
}

// The state is ignored: the box looks the same enabled or disabled, and is drawn even when the
// field's background is turned off.
void ContactSearchFieldCell::drawBackground(QPainter &painter, const QRectF &frame, const State &) const
{
    const QPainterPath outline = ControlPainting::roundedRectPath(frame, ControlPainting::AllCorners,
                                                                  kBoxCornerRadius, kBoxCornerRadius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(outline, namedColor("ControlViewType1FillColor"));
    ControlPainting::strokeInside(painter, outline, namedColor("ControlViewType1BorderColor"), 1.0);
    const QPixmap icon = AppImages::image(m_searchImageName);
    // Without the image the box is still drawn, just with no magnifier. With it, a 14 high icon in
    // a 22 high field starts 4 from the top.
    if (!icon.isNull()) {
        const QSizeF size = icon.deviceIndependentSize();
        painter.drawPixmap(QRectF(frame.x() + kSearchIconLeft, frame.y() + (frame.height() - size.height()) / 2,
                                  size.width(), size.height()),
                           icon, QRectF(icon.rect()));
    }
    painter.restore();
}

QRectF ContactSearchFieldCell::searchTextRectForBounds(const QRectF &baseRect) const
{
    return searchTextRect(baseRect);
}

CellLineEdit::CellLineEdit(std::unique_ptr<TextFieldCellBase> cell, QWidget *parent)
    : QLineEdit(parent), m_cell(std::move(cell))
{
    // The cell draws the box, so the line edit's own frame has to go.
    setFrame(false);
    setMinimumHeight(22);
    applyCell();
    applyTextInset();
}

CellLineEdit::~CellLineEdit() = default;

void CellLineEdit::setCell(std::unique_ptr<TextFieldCellBase> cell)
{
    // The previous cell is destroyed here; pointers to it must not be kept across this call. The
    // new cell's colours, font and inset then have to be applied again.
    m_cell = std::move(cell);
    applyCell();
    applyTextInset();
    update();
}

void CellLineEdit::applyTextInset()
{
    const int inset = m_cell ? m_cell->textInset() : 0;
    const QMargins margins = textMargins();
    // Only the sides belong to the cell; the top and bottom margins are kept as they were. Without
    // a cell the side inset is 0.
    setTextMargins(inset, margins.top(), inset, margins.bottom());
}

void CellLineEdit::setDrawsBackground(bool draws)
{
    m_drawsBackground = draws;
    update();
}

TextFieldCellBase::State CellLineEdit::cellState() const
{
    // The order has to match the fields of State: enabled, editable, draws background.
    return {isEnabled(), !isReadOnly(), m_drawsBackground};
}

void CellLineEdit::applyCell()
{
    if (!m_cell)
        return;
    const TextFieldCellBase::State state = cellState();
    QPalette palette = this->palette();
    // The line edit would otherwise fill its area over the background that the cell has just
    // drawn.
    palette.setColor(QPalette::Base, Qt::transparent);
    const QColor text = m_cell->textColor(state);
    if (text.isValid()) {
        // The cell has already chosen the colour for the state, so it goes into all three groups
        // and the palette does not choose again.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setColor(group, QPalette::Text, text);
    }
    // Setting an equal palette or font changes nothing, so painting may call this every time.
    if (palette != this->palette())
        setPalette(palette);
    if (m_cell->hasOwnFont() && font() != m_cell->font())
        setFont(m_cell->font());
}

void CellLineEdit::paintEvent(QPaintEvent *event)
{
    // Done at each paint, so a change of the enabled or read-only state or of the named colours
    // shows without a handler for each.
    applyCell();
    if (m_cell) {
        // The block ends this painter before QLineEdit opens its own; a widget takes only one
        // active painter at a time.
        QPainter painter(this);
        m_cell->drawBackground(painter, QRectF(rect()), cellState());
    }
    QLineEdit::paintEvent(event);
}

ContactSearchField::ContactSearchField(QWidget *parent)
    : CellLineEdit(std::make_unique<ContactSearchFieldCell>(), parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_MacShowFocusRect, false);
}

ContactSearchFieldCell *ContactSearchField::searchCell() const
{
    // Holds only while the cell is the one made in the constructor; setCell must not give this
    // field another kind.
    return static_cast<ContactSearchFieldCell *>(cell());
}

QRectF ContactSearchField::searchTextRect() const
{
    // The area between magnifier and cancel button. At a width of 200 it starts at 22, is 172 wide
    // and ends at 194; the cell then adjusts it.
    const QRectF base(kSearchBaseTextLeft, 0, width() - kSearchBaseTextLeft - kSearchCancelWidth, height());
    return searchCell()->searchTextRectForBounds(base);
}

void ContactSearchField::resizeEvent(QResizeEvent *event)
{
    CellLineEdit::resizeEvent(event);
    const QRectF text = searchTextRect();
    // Replaces the margins set by applyTextInset, so typed text and placeholder start from the
    // same rectangle. The right margin is what remains beyond the text, never below 0.
    setTextMargins(qRound(text.x()), qRound(text.y()), qMax(0, width() - qRound(text.right())), 0);
}

void ContactSearchField::paintEvent(QPaintEvent *event)
{
    CellLineEdit::paintEvent(event);
    // The placeholder is painted after the base class, so it lies over the cell's background, and
    // goes away with the first character.
    if (!text().isEmpty())
        return;
    ContactSearchFieldCell *searchFieldCell = searchCell();
    QPainter painter(this);
    painter.setFont(searchFieldCell->placeholderFont());
    painter.setPen(searchFieldCell->shownPlaceholderColor(namedColor("ControlViewType1FillColor")));
    const QRectF area = searchTextRect();
    // Starting 2 further in and 2 narrower leaves the right end where it was.
    painter.drawText(QRectF(area.x() + 2, 0, area.width() - 2, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     searchFieldCell->placeholderString());
}
