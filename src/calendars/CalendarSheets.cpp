#include "calendars/CalendarSheets.h"

#include "app/MainWindowController.h"
#include "document/VLDocument.h"
#include "platform/DateLib.h"

namespace CalendarSheets {

int firstWeekday()
{
    // Qt counts Monday 1 .. Sunday 7.
    return int(DateLib::locale().firstDayOfWeek()) % 7 + 1;
}

QWidget *documentWindow(VLDocument *document)
{
    auto *controller = document ? dynamic_cast<MainWindowController *>(document->windowController()) : nullptr;
    return controller ? controller->window() : nullptr;
}

} // namespace CalendarSheets
