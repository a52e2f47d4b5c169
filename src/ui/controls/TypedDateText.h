#pragma once

#include "platform/Date.h"

#include <QString>

// How every date field reads a date a person typed. The text is read whole, in the order of the
// field's display format (day, month and year as the locale writes them, then the time): numbers and
// month names separated by anything that is neither; a two-digit year is the one nearest the shown
// date's; a missing year is the shown date's; a missing time keeps the shown time of day, and a
// typed hour without minutes or seconds means them zero. An AM or PM (the locale's or English) anywhere
// in the text makes the hour one of a 12-hour clock, in any locale; without one, the hour is read on
// the 24-hour clock. A text that does not read whole as one existing date and time gives no date and
// the reason.
struct TypedDateReading
{
    OptionalDate date;
    QString refusal;
};

namespace TypedDateText {

// `format` is the field's display format; `shown` the date it showed before the person typed.
TypedDateReading read(const QString &typed, const QString &format, Date shown);

// Reads an edit of the field: `before` was its text, with `selectionStart` to `selectionEnd` selected
// (equal for a caret) when the typing began, and `after` is the text now. When what was typed there
// reads as a date by itself (it has more than one part), that is the date meant, whatever is left of
// the old text around it; otherwise the whole text is read.
TypedDateReading readEdit(const QString &before, int selectionStart, int selectionEnd, const QString &after,
                          const QString &format, Date shown);

} // namespace TypedDateText
