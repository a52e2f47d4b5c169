#pragma once

#include <QColor>

class QBoxLayout;
class QDialog;
class QPainter;
class QPushButton;
class QRectF;
class QWidget;
class VLDocument;

// What both calendar sheets share.
namespace CalendarSheets {

// The user's first weekday, 1 Sunday .. 7 Saturday.
int firstWeekday();
// The document's window, on which its sheets open; null when it has none.
QWidget *documentWindow(VLDocument *document);
// A palette colour by name.
QColor color(const char *name);
// The rounded panel the editors lie on.
void paintPanel(QPainter &painter, const QRectF &rect);
// Cancel and OK under `content`, right-aligned, in the sheet's own layout; OK is the default button.
void layOutSheet(QDialog *sheet, QWidget *content, QPushButton **ok, QPushButton **cancel);

} // namespace CalendarSheets
