/*
 * Shared helpers for sheets: the week's start, the parent window, palette colours as QColor, the
 * panel's painting and the button row.
 */
#include "calendars/CalendarSheets.h"

#include "document/VLDocument.h"
#include "platform/DateLib.h"
#include "platform/Localized.h"
#include "appearance/AppColors.h"
#include "appearance/AppFonts.h"
#include "ui/WindowServices.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace CalendarSheets {

// Sunday 7 becomes 1, Monday 1 becomes 2 and Saturday 6 becomes 7.
int firstWeekday()
{
    // Qt counts Monday 1 .. Sunday 7.
    return int(DateLib::locale().firstDayOfWeek()) % 7 + 1;
}

QWidget *documentWindow(VLDocument *document)
{
    WindowServices *window = WindowServices::of(document);
    return window ? window->windowWidget() : nullptr;
}

QColor color(const char *name)
{
    // An unknown name gives an absent colour and so an invalid QColor.
    return AppColors::color(QString::fromLatin1(name)).toQColor();
}

void paintPanel(QPainter &painter, const QRectF &rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The inset of half a unit keeps the 1-wide border, which is centred on the path, inside the
    // rectangle.
    path.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.fillPath(path, color("WorkHoursFillColor"));
    painter.setPen(QPen(color("WorkHoursBorder"), 1));
    painter.drawPath(path);
    painter.restore();
}

void layOutSheet(QDialog *sheet, QWidget *content, QPushButton **ok, QPushButton **cancel)
{
    *cancel = new QPushButton(TQLocalized::string(QStringLiteral("Cancel")), sheet);
    *ok = new QPushButton(TQLocalized::string(QStringLiteral("OK")), sheet);
    for (QPushButton *button : {*cancel, *ok})
        button->setFont(AppFonts::SFProTextLight12());
    (*ok)->setDefault(true);
    // Made without a parent; addLayout() below hands it to the sheet's layout, which then owns it.
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(*cancel);
    buttons->addWidget(*ok);
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(20, 20, 20, 16);
    // Stretch 1 gives the content the spare height when the sheet grows.
    layout->addWidget(content, 1);
    layout->addLayout(buttons);
}

} // namespace CalendarSheets
