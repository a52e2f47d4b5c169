/*
 * Pictures the main window on a new document and, separately, the inspector tab bar with the task
 * tab chosen. The tab bar is built without a controller or a document.
 */
#include "Gallery.h"

#include "app/window/MainWindowController.h"
#include "app/window/VLTabBarController.h"
#include "document/VLDocument.h"

#include <gtest/gtest.h>

// The empty document window: outline and chart places, the inspector panel on the project tab.
TEST(ShellGallery, EmptyDocumentWindow)
{
    // Held by the test and not by the callback, because the controller is given a plain pointer
    // and the window is used after the callback returns.
    std::unique_ptr<VLDocument> document = VLDocument::initWithType(VLDocument::nativeTypeName());
    gallery::shoot(
        QStringLiteral("shell-window"),
        [&document] {
            auto *controller = new MainWindowController();
            controller->setDocument(document.get());
            return controller->window();
        },
        QSize(1100, 700));
}

TEST(ShellGallery, InspectorTabBarOnTheTaskTab)
{
    gallery::shoot(
        QStringLiteral("shell-tabbar"),
        [] {
            auto *bar = new VLTabBarController();
            bar->selectItem(VLTabBarController::TaskTab);
            return bar;
        },
        QSize(300, 200));
}
