/*
 * Renders the inspector tabs of a document window, the new baseline sheet and the popover of a
 * resource load bar. samplePlan supplies the document for each test, and shootTab does the shared
 * work for the tabs: it opens a window, selects the tab, runs an optional action and grabs only
 * the tab bar controller. The document is made outside the render function and serves both
 * appearances, while the windows and panes are made anew for each.
 */
#include "Gallery.h"

#include "app/window/MainWindowController.h"
#include "app/window/VLTabBarController.h"
#include "chart/pane/GanttScrollViews.h"
#include "chart/pane/ProjectViewController.h"
#include "chart/load/ResourceLoadView.h"
#include "chart/load/ResourceRow.h"
#include "document/PackageRecords.h"
#include "document/VLDocument.h"
#include "inspectors/BaselineSheet.h"
#include "inspectors/ProjectInspectorController.h"
#include "model/Project.h"
#include "model/ResourceProtocolGSME.h"
#include "model/Task.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A plan of three tasks, two of them on one worker, a material, and one saved baseline.
std::unique_ptr<VLDocument> samplePlan()
{
    std::unique_ptr<VLDocument> document = VLDocument::initWithType(VLDocument::nativeTypeName());
    Project *project = document->project();
    const qint64 first = project->addNewTask(kTaskKind, -1);
    const qint64 second = project->addNewTask(kTaskKind, first);
    project->addNewTask(kTaskKind, second);
    const qint64 worker = project->addResource();
    const qint64 cement = project->addResource();
    // Both resources come from the same addResource call; this turns the second into a material
    // and leaves the first as the worker.
    project->transformResource(cement, ResourceProtocolGSME::kMaterialResource);
    for (qint64 id : {first, second})
        if (auto *task = dynamic_cast<Task *>(project->taskFromID(id)))
            task->addResourceWithID(worker);
    project->setShowingResources({worker});
    // The baseline is taken last, so the saved data includes the tasks, both resources and the
    // assignments.
    document->addBaseline(PackageRecords::projectData(*project, document.get()), QStringLiteral("Kick-off.vbin"));
    return document;
}

// The inspector panel of a real document window on one tab, after `act` did what it does there.
void shootTab(const QString &name, VLTabBarController::Tab tab,
              const std::function<void(VLTabBarController *)> &act = {})
{
    // One document serves both renders, so an edit that act leaves in it during the light render
    // is already there when the dark one starts.
    std::unique_ptr<VLDocument> document = samplePlan();
    gallery::shootImage(name, [&document, tab, &act] {
        // The window owns its controller.
        auto *controller = new MainWindowController();
        controller->setDocument(document.get());
        QWidget *window = controller->window();
        window->setAttribute(Qt::WA_DontShowOnScreen);
        window->resize(1100, 760);
        window->show();
        VLTabBarController *tabs = controller->masterViewController();
        // Another tab is selected first, so that choosing the wanted one is a real change even if
        // the window opened on it. The project tab is reached by way of the view tab, and the
        // others by way of the project tab.
        tabs->selectItem(tab == VLTabBarController::ProjectTab ? VLTabBarController::ViewTab
                                                               : VLTabBarController::ProjectTab);
        tabs->selectItem(tab);
        QApplication::processEvents();
        // A tab without an action passes an empty function, and calling that would throw.
        if (act) {
            act(tabs);
            QApplication::processEvents();
        }
        const QImage image = tabs->grab().toImage();
        // The image is a finished copy by now, and shootImage knows nothing of the window, so it
        // is deleted here once for each appearance.
        delete window;
        return image;
    });
}

} // namespace

TEST(InspectorsGallery, ProjectInspector)
{
    shootTab(QStringLiteral("inspector-project"), VLTabBarController::ProjectTab);
}

// Hours of a day typed with their unit, then Tab: the field shows the hours the plan now keeps.
TEST(InspectorsGallery, ProjectInspectorAfterHoursOfADayAreTyped)
{
    shootTab(QStringLiteral("inspector-project-hours-typed"), VLTabBarController::ProjectTab,
             [](VLTabBarController *tabs) {
                 QLineEdit *field = tabs->projectInspectorController()->textFieldECDay();
                 field->setFocus();
                 // With the old text selected, the first key typed replaces it instead of adding
                 // to it.
                 field->selectAll();
                 QTest::keyClicks(field, QStringLiteral("7.5h"));
                 // Tab moves the focus on, and a line edit finishes its editing when it loses
                 // focus.
                 QTest::keyClick(field, Qt::Key_Tab);
             });
}

TEST(InspectorsGallery, ViewInspector)
{
    shootTab(QStringLiteral("inspector-view"), VLTabBarController::ViewTab);
}

TEST(InspectorsGallery, ResourceInspector)
{
    shootTab(QStringLiteral("inspector-resource"), VLTabBarController::ResourceTab);
}

TEST(InspectorsGallery, NewBaselineSheet)
{
    std::unique_ptr<VLDocument> document = samplePlan();
    gallery::shoot(QStringLiteral("baseline-sheet"),
                   [&document] { return new NewBaselineWindowController(document.get()); });
}

TEST(InspectorsGallery, ResourceLoadPopover)
{
    std::unique_ptr<VLDocument> document = samplePlan();
    gallery::shootImage(QStringLiteral("resource-load-popover"), [&document] {
        ProjectViewController pane(document.get());
        pane.setAttribute(Qt::WA_DontShowOnScreen);
        pane.resize(900, 500);
        pane.show();
        QApplication::processEvents();
        RSRowsOrganizer *keeper = pane.headerScrollView()->resourceView()->rowOrganizer();
        // Without a row or a bar there is nothing to open a popover on. The null image then fails
        // the content check, where first() on an empty list would be invalid.
        if (keeper->rows().isEmpty() || keeper->rows().first()->periodViewArray().isEmpty())
            return QImage();
        ResourcePeriodView *bar = keeper->rows().first()->periodViewArray().first();
        // The popover is opened before its controller is asked for, and a missing controller ends
        // in the same failed check.
        bar->setPopoverFromPoint(QPoint(200, 40), &pane);
        ResourceAssignmentInfoController *info = bar->resourceAssignmentInfoController();
        if (!info)
            return QImage();
        QApplication::processEvents();
        const QImage image = info->grab().toImage();
        info->close();
        // processEvents leaves deferred deletions queued here, so they are delivered by hand.
        // Objects given to deleteLater then go while the pane and the document still exist.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return image;
    });
}
