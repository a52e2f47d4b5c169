/*
 * Marks each key press as typing or stepping, so that the next proposed date is either held back
 * or let through. finish() then passes a held date to the callback once, when editing ends or the
 * owner asks for it.
 */
#include "inspectors/TypedDateHold.h"

#include "ui/controls/DatePicker.h"

#include <QKeyEvent>
#include <QLineEdit>

TypedDateHold::TypedDateHold(TFDatePicker *picker, std::function<void(Date)> place)
    : QObject(picker), m_place(std::move(place))
{
    // Keys reach the picker's line edit while it has the focus.
    picker->installEventFilter(this);
    if (QLineEdit *edit = picker->findChild<QLineEdit *>())
        edit->installEventFilter(this);
    connect(picker, &QAbstractSpinBox::editingFinished, this, &TypedDateHold::finish);
}

bool TypedDateHold::hold(Date proposed)
{
    if (!m_typing) {
        m_pending.reset();
        return false;
    }
    // One key press covers one proposal: a later proposal without a new key counts as picked and
    // drops the held date.
    m_typing = false;
    m_pending = proposed;
    return true;
}

void TypedDateHold::finish()
{
    m_typing = false;
    if (!m_pending)
        return;
    const Date date = *m_pending;
    // Cleared before the callback runs, so a finish() reached again from inside it finds nothing
    // to place.
    m_pending.reset();
    m_place(date);
}

bool TypedDateHold::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            m_typing = false;
            break;
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            m_typing = true;
            break;
        default:
            m_typing = !key->text().isEmpty() && key->text().front().isPrint();
        }
    }
    return QObject::eventFilter(watched, event);
}
