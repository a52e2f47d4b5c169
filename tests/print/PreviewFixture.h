#pragma once

#include "app/window/MainWindowController.h"
#include "print/PrintPreview.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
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

// Closes every dialog a test left open (previews, print dialogs), so its window can go.
inline void closeDialogs()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QDialog *>(widget))
            dialog->close();
    }
}

} // namespace printtest
