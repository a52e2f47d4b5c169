/*
 * Passes changes in a document's window on to its touch strip: completion, colour, assignments and
 * the start of a title edit. Each window controller method asks for the manager, the first three
 * then for the item concerned, and a null at either step ends the call quietly.
 */
#include "app/touchstrip/TouchStripRefresh.h"

#include "app/window/MainWindowController.h"
#include "app/touchstrip/TouchBarItemAssignments.h"
#include "app/touchstrip/TouchBarItemCompletion.h"
#include "app/touchstrip/TouchBarItemTaskColor.h"
#include "app/touchstrip/TouchBarManager.h"
#include "document/VLDocument.h"

#include <QPointer>
#include <QTimer>

namespace {
constexpr int kTitleRefreshDelayMs = 100;
}

namespace touchstrip {

TouchBarManager *managerOf(const VLDocument *document)
{
    // The cast gives null when the document has no window controller or one of another class, and
    // the caller then gets null too.
    auto *controller = document ? dynamic_cast<MainWindowController *>(document->windowController()) : nullptr;
    return controller ? controller->touchBarManager() : nullptr;
}

} // namespace touchstrip

void MainWindowController::touchStripCompletionChanged(double percent)
{
    if (TouchBarManager *manager = touchBarManager())
        if (TouchBarItemCompletion *item = manager->touchBarItemCompletion())
            item->setValue(percent);
}

void MainWindowController::touchStripColorChanged(const QColor &color)
{
    if (TouchBarManager *manager = touchBarManager())
        if (TouchBarItemTaskColor *item = manager->touchBarItemTaskColor())
            item->setSelectedColor(color);
}

void MainWindowController::touchStripAssignmentsChanged()
{
    if (TouchBarManager *manager = touchBarManager()) {
        if (TouchBarItemAssignments *item = manager->touchBarItemAssignments()) {
            item->loadData();
            item->selectedAssignments();
        }
    }
}

void MainWindowController::touchStripTitleEditStarted()
{
    // The delayed call uses the manager without a check of its own, so a null one has to stop
    // here.
    TouchBarManager *manager = touchBarManager();
    if (!manager)
        return;
    // The manager is the timer's context: a window closed in the meantime takes the refresh with it.
    QTimer::singleShot(kTitleRefreshDelayMs, manager, [manager] { manager->stateTouchBar3FromTasks({}); });
}

