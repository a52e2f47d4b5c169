// The application's delegate a benchmark program shares among its cases.
#pragma once

#include "app/startup/AppDelegate.h"
#include "app/startup/ShellPanels.h"
#include "app/window/MainWindowController.h"

#include <QCoreApplication>
#include <QList>
#include <QWidget>

#include <memory>

namespace benchapp {

// Made at first use with the panels given, and prepared as the launch would (if asked); its windows
// closed and it gone before the application object.
inline AppDelegate &sharedDelegate(std::unique_ptr<ShellPanels> (*panels)(), void (*prepare)(AppDelegate &) = nullptr)
{
    static AppDelegate *shared = [&] {
        auto *made = new AppDelegate;
        made->setQuitsWhenLastWindowCloses(false);
        made->setPanels(panels());
        if (prepare)
            prepare(*made);
        qAddPostRoutine([] {
            AppDelegate *own = AppDelegate::shared();
            if (!own)
                return;
            for (MainWindowController *controller : QList<MainWindowController *>(own->windowControllers()))
                controller->window()->close();
            QCoreApplication::sendPostedEvents();
            delete own;
        });
        return made;
    }();
    return *shared;
}

} // namespace benchapp
