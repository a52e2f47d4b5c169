#include "ui/controls/DatePicker.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QPainter>
#include <QToolButton>

#include "platform/DateLib.h"
#include "platform/DateTexts.h"
#include "appearance/AppFonts.h"
#include "ui/controls/AppImages.h"
#include "ui/controls/ControlGeometry.h"
#include "ui/controls/ControlPainting.h"
#include "ui/controls/TypedDateText.h"
#include "platform/Localized.h"

namespace {

using namespace ControlGeometry;
using ControlPainting::namedColor;

// The edit holds the wall-clock fields of the date library's zone as if they were UTC, so that the
// system zone plays no part and a daylight-saving change is resolved by the library alone.
QDateTime wallClock(Date date)
{
    const DateComponents c = DateLib::components(date);
    return QDateTime(QDate(c.year, c.month, c.day), QTime(c.hour, c.minute, c.second), Qt::UTC);
}

Date fromWallClock(const QDateTime &fields)
{
    DateComponents c;
    c.year = fields.date().year();
    c.month = fields.date().month();
    c.day = fields.date().day();
    c.hour = fields.time().hour();
    c.minute = fields.time().minute();
    c.second = fields.time().second();
    return DateLib::dateFromComponents(c);
}

QString formatForElements(unsigned elements)
{
    const QLocale locale = DateLib::locale();
    if (showsFullDate(elements))
        return DateTexts::dateTimePattern(locale, showsTime(elements));
    QStringList parts;
    if (elements & YearMonthDatePickerElementFlag)
        parts << QStringLiteral("MM.yyyy");
    // The time as nodes and reports show it, in minutes, even where seconds were asked for.
    if (showsTime(elements))
        parts << DateTexts::timeOfDayPattern(locale);
    return parts.join(QLatin1Char(' '));
}

// Keys that change the text, as opposed to those that step, move between fields or end the edit.
bool changesText(const QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut))
        return true;
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return true;
    default:
        return !event->text().isEmpty() && event->text().front().isPrint();
    }
}

bool endsOrSteps(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

} // namespace

QColor DatePickerCell::textColor(bool enabled)
{
    return namedColor(enabled ? "ControlViewType1FontColor" : "ControlViewType2FontDisableColor");
}

QFont DatePickerCell::font()
{
    return AppFonts::SFProTextLight13();
}

void DatePickerCell::drawWithFrame(QPainter &painter, const QRectF &frame, bool enabled)
{
    ControlPainting::drawFlatBox(painter, frame, kBoxCornerRadius, namedColor("ControlViewType1FillColor"),
                                 namedColor(enabled ? "ControlViewType1BorderColor" : "ControlViewType1BorderDisableColor"),
                                 kHairline);
}

TFDatePicker::TFDatePicker(QWidget *parent) : QDateTimeEdit(parent), m_showPopoverButton(new QToolButton(this))
{
    setTimeSpec(Qt::UTC);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setFrame(false);
    setFont(DatePickerCell::font());
    setMinimumHeight(22);
    applyFormat();

    m_showPopoverButton->setIcon(QIcon(AppImages::image(QStringLiteral("icon_set_date_active"))));
    m_showPopoverButton->setIconSize(kDateButtonSize.toSize());
    m_showPopoverButton->setAutoRaise(true);
    m_showPopoverButton->setFocusPolicy(Qt::NoFocus);
    m_showPopoverButton->setCursor(Qt::ArrowCursor);
    m_showPopoverButton->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
    connect(m_showPopoverButton, &QToolButton::clicked, this, [this] { performClick(m_showPopoverButton); });
    lineEdit()->setTextMargins(2, 0, int(kDateButtonSize.width() + kDateButtonRightInset), 0);

    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime &fields) {
        // Return and leaving the field announce the shown date again: no proposal then.
        if (!m_showing && !m_typing && !(fromWallClock(fields) == m_dateValue))
            proposeDateValue(fromWallClock(fields));
    });
    m_dateValue = DateLib::startOfDay(Date::now());
    showDateValue();
    applyColours();
}

TFDatePicker::~TFDatePicker() = default;

void TFDatePicker::setDateValue(Date date)
{
    m_dateValue = date;
    if (m_typing) {
        m_typing = false;
        lineEdit()->blockSignals(false);
    }
    showDateValue();
}

void TFDatePicker::showDateValue()
{
    m_showing = true;
    setDateTime(wallClock(m_dateValue));
    m_showing = false;
}

void TFDatePicker::setDatePickerElements(unsigned elements)
{
    m_elements = elements;
    applyFormat();
    showDateValue();
}

void TFDatePicker::applyFormat()
{
    // The inspector sets the elements with every value it shows (a drag shows one per mouse move), and
    // a new format takes the field apart: only a changed one is set. The field writes month names and
    // AM and PM in the locale its dates are read in.
    const QLocale wanted = DateLib::locale();
    const QString format = formatForElements(m_elements);
    if (format == displayFormat() && locale() == wanted)
        return;
    m_showing = true;
    setLocale(wanted);
    setDisplayFormat(format);
    m_showing = false;
}

void TFDatePicker::proposeDateValue(Date date)
{
    double interval = 0;
    if (m_delegate)
        m_delegate->datePickerCellValidateProposedDateValue(this, date, interval);
    const bool replaced = !(date == fromWallClock(dateTime()));
    m_dateValue = date;
    if (replaced)
        showDateValue();
}

void TFDatePicker::datePickerCellValidateProposedDateValue(GraphicalDatePicker *, Date &proposed, double &)
{
    // A pick reaches the field only through its owner; without one the field stays as it is.
    if (!m_delegate)
        return;
    proposeDateValue(proposed);
    showDateValue();
}

void TFDatePicker::performClick(QWidget *sender)
{
    if (!m_datePickerViewController)
        m_datePickerViewController = std::make_unique<TFDatePickerPopoverController>();
    if (!isEnabled())
        return;
    // A date being typed is the field's date: read first, so that the calendar opens on its month.
    finishTyping();
    QWidget *anchor = sender ? sender : m_showPopoverButton;
    GraphicalDatePicker *picker = m_datePickerViewController->datePicker();
    picker->setDelegate(nullptr);
    picker->setDateValue(m_dateValue);
    picker->setDatePickerElements(m_elements);
    picker->setDelegate(this);
    m_datePickerViewController->showDatePickerRelativeToRect(anchor->rect(), anchor, [](Date) {});
}

// ---- typing ----

void TFDatePicker::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_typing) {
        cancelTyping();
        event->accept();
        return;
    }
    if (m_typing && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter))
        finishTyping();
    if (!isReadOnly() && (changesText(event) || (m_typing && !endsOrSteps(event)))) {
        // The text is edited as in a plain text field: the sections neither move on by themselves nor
        // swallow a digit typed inside them.
        startTyping();
        QAbstractSpinBox::keyPressEvent(event);
        return;
    }
    QDateTimeEdit::keyPressEvent(event);
}

void TFDatePicker::startTyping()
{
    if (m_typing)
        return;
    QLineEdit *edit = lineEdit();
    m_textBefore = edit->text();
    m_selectionStart = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    m_selectionEnd = edit->hasSelectedText() ? edit->selectionEnd() : edit->cursorPosition();
    m_lastRefusal.clear();
    m_typing = true;
    // The spin box would read each keystroke into its sections and move the caret between them.
    edit->blockSignals(true);
}

void TFDatePicker::cancelTyping()
{
    if (!m_typing)
        return;
    m_typing = false;
    lineEdit()->blockSignals(false);
    showDateValue();
}

bool TFDatePicker::finishTyping()
{
    if (!m_typing)
        return false;
    const QString typed = lineEdit()->text();
    m_typing = false;
    lineEdit()->blockSignals(false);
    TypedDateReading reading =
        TypedDateText::readEdit(m_textBefore, m_selectionStart, m_selectionEnd, typed, displayFormat(), m_dateValue);
    if (reading.date) {
        const QDateTime fields = wallClock(*reading.date);
        if (fields < minimumDateTime() || maximumDateTime() < fields) {
            const QLocale locale = DateLib::locale();
            reading.refusal = TQLocalized::string(QStringLiteral("%1 cannot be set here; dates from %2 to %3 can be set"))
                                  .arg(locale.toString(fields.date(), QLocale::ShortFormat),
                                       locale.toString(minimumDate(), QLocale::ShortFormat),
                                       locale.toString(maximumDate(), QLocale::ShortFormat));
            reading.date.reset();
        }
    }
    if (!reading.date) {
        m_lastRefusal = reading.refusal;
        showDateValue();
        emit typedDateRefused(m_lastRefusal);
        return false;
    }
    m_proposingTyped = true;
    proposeDateValue(*reading.date);
    m_proposingTyped = false;
    showDateValue();
    return true;
}

void TFDatePicker::focusOutEvent(QFocusEvent *event)
{
    finishTyping();
    QDateTimeEdit::focusOutEvent(event);
}

QValidator::State TFDatePicker::validate(QString &input, int &pos) const
{
    // While typed, the text is read only when the edit ends.
    if (m_typing)
        return QValidator::Intermediate;
    return QDateTimeEdit::validate(input, pos);
}

void TFDatePicker::fixup(QString &input) const
{
    if (!m_typing)
        QDateTimeEdit::fixup(input);
}

void TFDatePicker::stepBy(int steps)
{
    // A step starts from what was typed.
    finishTyping();
    QDateTimeEdit::stepBy(steps);
}

void TFDatePicker::setUsesDatePickerCell(bool uses)
{
    m_usesCell = uses;
    applyColours();
    update();
}

QColor TFDatePicker::currentTextColor() const
{
    if (m_usesCell)
        return DatePickerCell::textColor(isEnabled());
    return namedColor(isEnabled() ? "ControlViewType1FontColor" : "ControlViewType1FontDisableColor");
}

void TFDatePicker::applyColours()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Text, currentTextColor());
    if (palette != this->palette())
        setPalette(palette);
}

int TFDatePicker::fittedWidth() const
{
    const int content = QFontMetrics(font()).horizontalAdvance(text()) + 8;
    return content + (m_showPopoverButton->isHidden() ? 0 : int(kDateFieldButtonExtraWidth));
}

void TFDatePicker::sizeToFit()
{
    resize(fittedWidth(), height());
}

void TFDatePicker::paintEvent(QPaintEvent *event)
{
    applyColours();
    if (m_usesCell) {
        QPainter painter(this);
        DatePickerCell::drawWithFrame(painter, QRectF(rect()), isEnabled());
    }
    QDateTimeEdit::paintEvent(event);
}

void TFDatePicker::resizeEvent(QResizeEvent *event)
{
    QDateTimeEdit::resizeEvent(event);
    placeButton();
}

void TFDatePicker::placeButton()
{
    m_showPopoverButton->setGeometry(dateButtonFrame(QSizeF(size())).toRect());
    m_showPopoverButton->raise();
}

void TFDatePicker::changeEvent(QEvent *event)
{
    QDateTimeEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange) {
        m_showPopoverButton->setEnabled(isEnabled());
        applyColours();
    }
}

void TFDatePicker::showDateWithin(OptionalDate date, Date earliest, Date latest)
{
    if (date && *date < earliest)
        earliest = *date;
    if (date && latest < *date)
        latest = *date;
    const DateComponents low = DateLib::components(earliest);
    const DateComponents high = DateLib::components(latest);
    setDateTimeRange(QDateTime(QDate(low.year, low.month, low.day), QTime(0, 0), Qt::UTC),
                     QDateTime(QDate(high.year, high.month, high.day), QTime(23, 59, 59), Qt::UTC));
    if (date)
        setDateValue(*date);
}
