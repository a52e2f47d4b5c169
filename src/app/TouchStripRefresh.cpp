#include "app/TouchStripRefresh.h"

#include "app/MainWindowController.h"
#include "app/TouchBarItemAssigments.h"
#include "app/TouchBarItemComplition.h"
#include "app/TouchBarItemTaskColor.h"
#include "app/TouchBarManager.h"
#include "document/VLDocument.h"

#include <QPointer>
#include <QTimer>

namespace touchstrip {

namespace {
constexpr int kTitleRefreshDelayMs = 100;
}

TouchBarManager *managerOf(const VLDocument *document)
{
    auto *controller = document ? dynamic_cast<MainWindowController *>(document->windowController()) : nullptr;
    return controller ? controller->touchBarManager() : nullptr;
}

void completionChanged(const VLDocument *document, double percent)
{
    if (TouchBarManager *manager = managerOf(document))
        if (TouchBarItemComplition *item = manager->touchBarItemComplition())
            item->setValue(percent);
}

void colorChanged(const VLDocument *document, const QColor &color)
{
    if (TouchBarManager *manager = managerOf(document))
        if (TouchBarItemTaskColor *item = manager->touchBarItemTaskColor())
            item->setSelectedColor(color);
}

void assignmentsChanged(const VLDocument *document)
{
    if (TouchBarManager *manager = managerOf(document)) {
        if (TouchBarItemAssigments *item = manager->touchBarItemAssigments()) {
            item->loadData();
            item->selectedAssigments();
        }
    }
}

void titleEditStarted(const VLDocument *document)
{
    TouchBarManager *manager = managerOf(document);
    if (!manager)
        return;
    // The manager is the timer's context: a window closed in the meantime takes the refresh with it.
    QTimer::singleShot(kTitleRefreshDelayMs, manager, [manager] { manager->stateTouchBar3FromTasks({}); });
}

} // namespace touchstrip
