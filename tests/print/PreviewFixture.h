#pragma once

#include "app/window/MainWindowController.h"
#include "print/PrintPreview.h"

#include <QAction>
#include <QCoreApplication>

namespace printtest {

// File > Print Preview in the window, the preview at a screen's size and drawn once, as shown.
inline PrintPreviewDialog *openPreview(MainWindowController *window)
{
    window->printPreviewAction()->trigger();
    auto *preview = window->window()->findChild<PrintPreviewDialog *>();
    if (preview) {
        preview->resize(1000, 700);
        QCoreApplication::processEvents();
        preview->pages()->viewport()->grab();
    }
    return preview;
}

} // namespace printtest
