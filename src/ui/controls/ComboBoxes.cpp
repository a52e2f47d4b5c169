/*
 * Paints a combo box as one flat field and hands its open list the owner's item delegate. Every
 * repaint runs through paintEvent, which first tries to install the delegate while the pop-up flag
 * is set, then has ComboBoxCell draw field, arrow and text. An editable box leaves its text to the
 * line edit, whose look is adjusted at each show and at palette or enabled changes.
 */
#include "ui/controls/ComboBoxes.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>

#include "appearance/AppFonts.h"
#include "ui/controls/AppImages.h"
#include "ui/controls/ControlGeometry.h"
#include "ui/controls/ControlPainting.h"

namespace {

using namespace ControlGeometry;
using ControlPainting::namedColor;

// The platform's text rectangle starts this far inside the field, and it draws text this far below the
// top of a title rectangle: the cell's raise of the title rectangle makes up for the latter.
constexpr qreal kBaseTitleInsetX = 4.0;
constexpr qreal kPlatformTextTop = 3.0;

} // namespace

QColor ComboBoxCell::textColor()
{
    return namedColor("ControlViewType1FontColor");
}

QFont ComboBoxCell::font()
{
    return AppFonts::SFProTextLight13();
}

// comboFieldRect adds the same width back, so a control 100 wide gives a frame of 84 and a field
// of 100 again.
QRectF ComboBoxCell::frameInControl(const QRectF &controlRect)
{
    return QRectF(controlRect.x(), controlRect.y(), controlRect.width() - kComboFieldExtraWidth, controlRect.height());
}

QRectF ComboBoxCell::baseTitleRect(const QRectF &bounds)
{
    return QRectF(bounds.x() + kBaseTitleInsetX, bounds.y(), bounds.width() - 2 * kBaseTitleInsetX, bounds.height());
}

QRectF ComboBoxCell::titleRectForBounds(const QRectF &bounds, qreal textHeight)
{
    return comboTitleRect(bounds, baseTitleRect(bounds), textHeight);
}

void ComboBoxCell::drawInteriorWithFrame(QPainter &painter, const QRectF &frame, bool enabled, const QString &text,
                                         const QFont &font)
{
    ControlPainting::drawFlatBox(painter, comboFieldRect(frame), kBoxCornerRadius,
                                 namedColor("ControlViewType1FillColor"),
                                 namedColor(enabled ? "ControlViewType1BorderColor" : "ControlViewType1BorderDisableColor"),
                                 kHairline);
    const QPixmap arrow = AppImages::image(QStringLiteral("dropdown_down"));
    if (!arrow.isNull()) {
        const QSizeF size = arrow.deviceIndependentSize();
        // The target is in device-independent units and the source in pixels, so a 20-pixel arrow
        // at ratio 2 is drawn 10 wide.
        painter.drawPixmap(QRectF(comboArrowOrigin(frame, size), size), arrow, QRectF(arrow.rect()));
    }
    if (text.isEmpty())
        return;
    const QFontMetricsF metrics(font);
    // The raise in the title rectangle and kPlatformTextTop cancel out: with height 22 and text
    // height 16 the title starts at 0 and the line at 3, which is centred.
    const QRectF title = titleRectForBounds(frame, metrics.height());
    painter.save();
    painter.setFont(font);
    painter.setPen(textColor());
    const QRectF line(title.x(), title.y() + kPlatformTextTop, title.width(), metrics.height());
    painter.drawText(line, Qt::AlignLeft | Qt::AlignTop,
                     metrics.elidedText(text, Qt::ElideRight, line.width()));
    painter.restore();
}

LMComboBox::LMComboBox(QWidget *parent) : QComboBox(parent)
{
    setFont(ComboBoxCell::font());
    setMinimumHeight(22);
}

QWidget *LMComboBox::comboBoxPopUpWindow() const
{
    if (!m_isPopUpOpen)
        return nullptr;
    QWidget *list = view();
    return list ? list->window() : nullptr;
}

void LMComboBox::setTableViewDelegate()
{
    if (!comboBoxPopUpWindow() || !m_tableViewDelegate)
        return;
    QAbstractItemView *table = view();
    // This runs at every paint while the list is open; without the test, each one would reset the
    // view and lose its selection and scroll position.
    if (table->itemDelegate() == m_tableViewDelegate)
        return;
    table->setItemDelegate(m_tableViewDelegate);
    table->reset();
}

void LMComboBox::showPopup()
{
    emit popupAboutToShow();
    // Set before the base call, so that a paint during the opening already finds the list open;
    // the update below requests the paint that installs the delegate.
    m_isPopUpOpen = true;
    QComboBox::showPopup();
    update();
}

void LMComboBox::hidePopup()
{
    QComboBox::hidePopup();
    m_isPopUpOpen = false;
}

QString LMComboBox::comboBoxCompletedString(const QString &)
{
    return QString();
}

void LMComboBox::paintEvent(QPaintEvent *)
{
    if (m_isPopUpOpen)
        setTableViewDelegate();
    QPainter painter(this);
    const QRectF frame = ComboBoxCell::frameInControl(QRectF(rect()));
    ComboBoxCell::drawInteriorWithFrame(painter, frame, isEnabled(), isEditable() ? QString() : currentText(), font());
}

void LMComboBox::changeEvent(QEvent *event)
{
    QComboBox::changeEvent(event);
    // The base class has handled the event by now, so the editor's colours are put back last.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange)
        adjustEditor();
}

void LMComboBox::showEvent(QShowEvent *event)
{
    adjustEditor();
    QComboBox::showEvent(event);
}

void LMComboBox::adjustEditor()
{
    QLineEdit *editor = lineEdit();
    if (!editor)
        return;
    // QComboBox gives an editable box a completer of its own, and the editor may be created long
    // after construction, hence the removal here and not in the constructor.
    editor->setCompleter(nullptr);
    editor->setFrame(false);
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    // Setting a role without a group covers the disabled group too, which keeps the text colour
    // the same in both states.
    palette.setColor(QPalette::Text, ComboBoxCell::textColor());
    if (palette != editor->palette())
        editor->setPalette(palette);
}
