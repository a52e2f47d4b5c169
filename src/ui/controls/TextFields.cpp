#include "ui/controls/TextFields.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QValidator>

namespace {

// Asks the field's delegate about each change: the change is what differs between the last accepted
// text and the proposed one (common head and tail left out).
class ChangeValidator : public QValidator
{
public:
    explicit ChangeValidator(ValidationTextField *field) : QValidator(field), m_field(field) {}

    State validate(QString &input, int &) const override
    {
        return m_field->shouldAccept(input) ? Acceptable : Invalid;
    }

private:
    ValidationTextField *m_field;
};

// Fields whose delegate may take clicks do not take the focus on a press by themselves (that happens
// before the field sees the press); they take it only when the click is theirs.
void takeClickFocus(QLineEdit *field)
{
    if (field->isEnabled() && !field->hasFocus())
        field->setFocus(Qt::MouseFocusReason);
}

} // namespace

bool ValidationTextFieldDelegate::textFieldShouldChangeTextInRange(ValidationTextField *, int, int, const QString &)
{
    return true;
}

ValidationTextField::ValidationTextField(QWidget *parent)
    : ValidationTextField(std::make_unique<TQTextFieldCell>(), parent)
{
}

ValidationTextField::ValidationTextField(std::unique_ptr<TextFieldCellBase> cell, QWidget *parent)
    : CellLineEdit(std::move(cell), parent)
{
    install();
}

void ValidationTextField::install()
{
    setValidator(new ChangeValidator(this));
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) { m_acceptedText = text; });
}

void ValidationTextField::setStringValue(const QString &text)
{
    m_settingFromCode = true;
    setText(text);
    m_acceptedText = text;
    m_settingFromCode = false;
}

bool ValidationTextField::shouldAccept(const QString &proposed)
{
    if (m_settingFromCode || !m_vtfDelegate || proposed == m_acceptedText)
        return true;
    const QString &old = m_acceptedText;
    const qsizetype shorter = qMin(old.size(), proposed.size());
    qsizetype head = 0;
    while (head < shorter && old.at(head) == proposed.at(head))
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head && old.at(old.size() - 1 - tail) == proposed.at(proposed.size() - 1 - tail))
        ++tail;
    const int location = int(head);
    const int length = int(old.size() - head - tail);
    const QString replacement = proposed.mid(head, proposed.size() - head - tail);
    return m_vtfDelegate->textFieldShouldChangeTextInRange(this, location, length, replacement);
}

VLTextField::VLTextField(QWidget *parent) : ValidationTextField(std::make_unique<VLTextFieldCell>(), parent)
{
    setFocusPolicy(Qt::TabFocus);
}

void VLTextField::mousePressEvent(QMouseEvent *event)
{
    if (m_vlDelegate && m_vlDelegate->respondsToTextFieldClick()) {
        m_vlDelegate->textFieldClick(this);
        event->accept();
        return;
    }
    takeClickFocus(this);
    ValidationTextField::mousePressEvent(event);
}


void VLTextField::keyReleaseEvent(QKeyEvent *event)
{
    // Qt marks no ordinary arrow key as a keypad key, so the key alone decides.
    if (m_vlDelegate && !event->isAutoRepeat()) {
        if (event->key() == Qt::Key_Down)
            m_vlDelegate->textFieldPressKeyDown(this);
        else if (event->key() == Qt::Key_Up)
            m_vlDelegate->textFieldPressKeyUp(this);
    }
    ValidationTextField::keyReleaseEvent(event);
}

TextFieldClicked::TextFieldClicked(QWidget *parent) : CellLineEdit(std::make_unique<TQTextFieldCell>(), parent)
{
    setFocusPolicy(Qt::TabFocus);
}

void TextFieldClicked::mousePressEvent(QMouseEvent *event)
{
    if (m_tfcDelegate && m_tfcDelegate->respondsToTextFieldClick()) {
        m_tfcDelegate->textFieldClick(this);
        event->accept();
        return;
    }
    takeClickFocus(this);
    CellLineEdit::mousePressEvent(event);
}

