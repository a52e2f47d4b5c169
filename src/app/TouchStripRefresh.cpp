/*
 * Carries changes made outside the strip to its items through the window's TouchBarManager. A
 * missing manager or item makes a call do nothing, so callers need not know whether a strip
 * exists. Completion and colour are handed over at once, while the start of a title edit is
 * followed up by a timer.
 */
#include "app/TouchStripRefresh.h"

#include "app/MainWindowController.h"
#include "app/TouchBarItemAssigments.h"
#include "app/TouchBarItemComplition.h"
#include "app/TouchBarItemTaskColor.h"
#include "app/TouchBarManager.h"
#include "document/VLDocument.h"

#include <QPointer>
#include <QTimer>

namespace {
constexpr int kTitleRefreshDelayMs = 100;
}

namespace touchstrip {

// Null for a null document, and also when its window controller is absent or of another type.
TouchBarManager *managerOf(const VLDocument *document)
{
    auto *controller = document ? dynamic_cast<MainWindowController *>(document->windowController()) : nullptr;
    return controller ? controller->touchBarManager() : nullptr;
}

} // namespace touchstrip

// Goes through setValue, which holds back the slider's change handler, so the task is not edited a
// second time.
void MainWindowController::touchStripCompletionChanged(double percent)
{
    if (TouchBarManager *manager = touchBarManager())
        if (TouchBarItemComplition *item = manager->touchBarItemComplition())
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
        if (TouchBarItemAssigments *item = manager->touchBarItemAssigments()) {
            item->loadData();
            item->selectedAssigments();
        }
    }
}

// Each call queues its own refresh; calls in quick succession are not merged.
void MainWindowController::touchStripTitleEditStarted()
{
    TouchBarManager *manager = touchBarManager();
    if (!manager)
        return;
    // The manager is the timer's context: a window closed in the meantime takes the refresh with it.
    QTimer::singleShot(kTitleRefreshDelayMs, manager, [manager] { manager->stateTouchBar3FromTasks({}); });
}

