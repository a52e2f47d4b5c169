/*
 * Shows the strip for four selections: nothing, one task, two tasks and a group. Each case gets
 * its own StripShot, which builds the plan, opens a window on it, applies the selection and hands
 * gallery::shoot the strip taken off that window. The StripShot has to outlive the call to shoot,
 * as it owns the document and the window the strip came from.
 */
#include "testsupport/TestSupport.h"
#include "Gallery.h"

#include "app/window/MainWindowController.h"
#include "app/touchstrip/TouchStrip.h"
#include "document/VLDocument.h"
#include "model/Project.h"
#include "model/TaskProtocol.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// The strip of a window on a small plan (a, b, group g holding x) with the selection given.
struct StripShot
{
    std::unique_ptr<VLDocument> document;
    std::vector<std::unique_ptr<QWidget>> windows;

    QWidget *make(const QList<int> &picks)
    {
        // The plan is built at the first call and kept, so a second call adds a window on the same
        // plan.
        if (!document) {
            document = VLDocument::initWithType(VLDocument::nativeTypeName());
            Project *project = document->project();
            testsupport::removeAllTasks(project);
            const qint64 a = project->addNewTask(kTaskKind, -1);
            const qint64 b = project->addNewTask(kTaskKind, a);
            const qint64 g = project->addNewTask(kGroupKind, b);
            const qint64 x = project->addNewTask(kTaskKind, g);
            project->taskFromID(x)->father(g);
            // The picks are indexes into this list: {0, 1} selects a and b, {2} the group g.
            ids = {a, b, g, x};
        }
        auto *controller = new MainWindowController();
        controller->setDocument(document.get());
        windows.emplace_back(controller->window());
        controller->window()->resize(900, 600);
        controller->window()->show();
        QList<qint64> selection;
        for (int pick : picks)
            selection.append(ids.at(pick));
        // As a click in the chart does: the move blocks first, then the window.
        document->project()->generateBlocks(selection);
        controller->selectionRowsWasChanged(selection, nullptr);
        QTest::qWait(150);
        TouchStrip *strip = controller->touchStrip();
        // Taking a tool bar off its window hides it, hence setVisible below. Without a parent, the
        // strip is no longer deleted with the window.
        controller->window()->removeToolBar(strip);
        strip->setParent(nullptr);
        strip->setVisible(true);
        return strip;
    }
    ~StripShot()
    {
        // Each window lets go of the document before it is deleted; the document itself goes last.
        for (auto &window : windows) {
            if (auto *main = qobject_cast<MainWindow *>(window.get()))
                main->windowController()->setDocument(nullptr);
        }
        windows.clear();
    }

    QList<qint64> ids;
};

} // namespace

TEST(TouchStripBarsGallery, EachBar)
{
    struct Case
    {
        const char *name;
        QList<int> selection;
    };
    const Case cases[] = {
        {"touchstrip-bar1", {}},
        {"touchstrip-bar2_1", {0}},
        {"touchstrip-bar2_2", {0, 1}},
        {"touchstrip-bar2_3", {2}},
    };
    for (const Case &test : cases) {
        StripShot shot;
        gallery::shoot(QString::fromLatin1(test.name), [&] { return shot.make(test.selection); }, QSize(900, 44));
    }
}
