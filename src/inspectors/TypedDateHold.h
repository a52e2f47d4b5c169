#pragma once

#include "platform/Date.h"

#include <QObject>

#include <functional>
#include <optional>

class TFDatePicker;

// Tells the dates a person types into a date picker, section by section, from those picked in its
// calendar or stepped with the arrows: "20" on the way to "20.01.27" is no date to place. A typed
// date is held until the edit ends (Return or leaving the field) and then handed on once; a picked or
// stepped one is handed on at once, as the outline's date cell does.
class TypedDateHold : public QObject
{
public:
    TypedDateHold(TFDatePicker *picker, std::function<void(Date)> place);

    // From the picker's delegate: true when the proposal was typed and is held for the end of the edit.
    bool hold(Date proposed);
    bool isHolding() const { return m_pending.has_value(); }
    // Hands on a held date now (the shown item changes); nothing when none is held.
    void finish();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(Date)> m_place;
    std::optional<Date> m_pending;
    bool m_typing = false;
};
