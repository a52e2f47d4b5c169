#pragma once

class QWidget;
class VLDocument;

// What both calendar sheets share.
namespace CalendarSheets {

// The user's first weekday, 1 Sunday .. 7 Saturday.
int firstWeekday();
// The document's window, on which its sheets open; null when it has none.
QWidget *documentWindow(VLDocument *document);

} // namespace CalendarSheets
