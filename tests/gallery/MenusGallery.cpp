/*
 * Pictures the menus, the main toolbar and the toolbar's customizing dialog. Each picture builds
 * an OpenWindow inside its own callback, so the plan, the controller and the window last just as
 * long as that picture takes. Menus are drawn without being popped up, while the toolbar needs its
 * window shown briefly so that it is laid out.
 */
#include "Gallery.h"

#include "app/menus/GanttContextMenu.h"
#include "app/toolbar/MainToolBar.h"
#include "app/window/MainWindowController.h"
#include "app/menus/WindowCommands.h"
#include "document/VLDocument.h"
#include "editing/ProjectOrganizer.h"
#include "model/Project.h"

#include <QCoreApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace {

// A window on a new plan with its first task selected, so the menus show their usual states.
struct OpenWindow
{
    std::unique_ptr<VLDocument> document = VLDocument::initWithType(VLDocument::nativeTypeName());
    MainWindowController *controller = nullptr;

    OpenWindow()
    {
        controller = new MainWindowController();
        controller->setDocument(document.get());
        QList<qint64> ids;
        for (const auto &[id, task] : document->project()->allTasks())
            ids.append(id);
        // The ids were gathered in the order of allTasks(), so they are sorted by position before
        // the first is taken. With no tasks, nothing is selected.
        ids = document->project()->taskIDsSortedByPosition(ids);
        if (!ids.isEmpty())
            controller->selectionRowsWasChanged({ids.first()}, nullptr);
        // Comes after the selection, so that command states worked out here can depend on the
        // selected task.
        controller->commands()->validate();
    }
    ~OpenWindow()
    {
        // The controller lets go of the document before its window is deleted. The document member
        // is destroyed after this body ends, so it outlasts both steps.
        controller->setDocument(nullptr);
        delete controller->window();
    }
};

QImage renderMenu(QMenu *menu)
{
    // Nothing pops the menu up here, so the signal Qt sends before showing a menu is emitted by
    // hand. Connected slots can then update the actions before the size is measured.
    emit menu->aboutToShow();
    menu->ensurePolished();
    menu->resize(menu->sizeHint());
    return menu->grab().toImage();
}

} // namespace

TEST(MenusGallery, EveryMenuOpened)
{
    for (const char *name : {"Application", "Edit", "View", "Project", "Editor", "Inspectors", "Window"}) {
        gallery::shootImage(QStringLiteral("menu-%1").arg(QString::fromLatin1(name).toLower()), [name] {
            OpenWindow open;
            return renderMenu(open.controller->commands()->menu(QString::fromLatin1(name)));
        });
    }
    gallery::shootImage(QStringLiteral("menu-context"), [] {
        OpenWindow open;
        return renderMenu(open.controller->ganttContextMenu());
    });
}

TEST(MenusGallery, Toolbar)
{
    gallery::shootImage(QStringLiteral("main-toolbar"), [] {
        OpenWindow open;
        QWidget *window = open.controller->window();
        window->resize(1100, 600);
        window->show();
        // Delivers pending show and layout events, so the toolbar has its geometry before it is
        // grabbed.
        QCoreApplication::processEvents();
        const QImage image = open.controller->toolBar()->grab().toImage();
        window->hide();
        return image;
    });
    gallery::shootImage(QStringLiteral("customize-toolbar"), [] {
        OpenWindow open;
        open.controller->toolBar()->customize();
        // Relies on customize() returning while the dialog is open, since the dialog is looked up
        // by its object name straight afterwards.
        auto *dialog = open.controller->window()->findChild<QDialog *>(QStringLiteral("CustomizeToolbar"));
        dialog->adjustSize();
        const QImage image = dialog->grab().toImage();
        dialog->close();
        return image;
    });
}
