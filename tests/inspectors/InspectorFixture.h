#pragma once

#include "app/ShellFixture.h"
#include "app/window/VLTabBarController.h"
#include "document/VLDocument.h"
#include "editing/UndoRedoManager.h"
#include "model/Project.h"
#include "platform/NotificationCenter.h"

#include <QApplication>
#include <QTest>

namespace inspectortest {

// Records the names posted while it lives, in order.
class PostLog
{
public:
    explicit PostLog(const QStringList &names)
    {
        for (const QString &name : names)
            NotificationCenter::defaultCenter().addObserver(this, name, [this](const Notification &n) {
                posts << n.name;
                documents << n.document;
                objects << n.object;
            });
    }
    ~PostLog() { NotificationCenter::defaultCenter().removeObserver(this); }
    int count(const QString &name) const { return int(posts.count(name)); }

    QStringList posts;
    QList<VLDocument *> documents;
    QVariantList objects;
};

// A shown document window on an untitled project, its inspector panel on a chosen tab.
class InspectorTest : public shelltest::ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        controller = openUntitled();
        ASSERT_NE(controller, nullptr);
        document = controller->document();
        project = document->project();
        controller->window()->show();
        tabs = controller->masterViewController();
        ASSERT_NE(tabs, nullptr);
    }

    // Shows the tab, first hiding it when it is shown, so the pane appears anew.
    void showTab(VLTabBarController::Tab tab)
    {
        tabs->selectItem(tab == VLTabBarController::ProjectTab ? VLTabBarController::ViewTab
                                                               : VLTabBarController::ProjectTab);
        tabs->selectItem(tab);
        QCoreApplication::processEvents();
    }

    // An undo may rebuild the project: the fixture follows.
    void undo()
    {
        document->undoManager()->undo();
        project = document->project();
    }

    MainWindowController *controller = nullptr;
    VLDocument *document = nullptr;
    Project *project = nullptr;
    VLTabBarController *tabs = nullptr;
};

} // namespace inspectortest
