/*
 * Drives the inspector's View tab through its widgets and checks what arrives in the project, in
 * the document's settings and in the recorded posts. ViewInspectorTest builds a small known plan
 * and opens the tab; BaselineChoiceTest extends that set-up with one readable and one unreadable
 * baseline. Pop-up choices go through choose(), and a PostLog created before the action counts the
 * announcements it causes. Where a test stores a filter or adds baselines behind the pane's back,
 * it shows the tab again before it reads the controls.
 */
#include "InspectorFixture.h"

#include "app/menus/WindowCommands.h"
#include "document/PackageRecords.h"
#include "editing/UndoRedoManager.h"
#include "editing/TaskFilterCodes.h"
#include "inspectors/ViewInspectorController.h"
#include "model/ProjectSettings.h"
#include "model/ResourceProtocolGSME.h"
#include "model/CriticalPaths.h"
#include "model/Task.h"
#include "ui/controls/PopUpButtonCells.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>

using namespace inspectortest;

namespace {

// A plan of three tasks: one with resource 0, one with a second resource, one with none.
class ViewInspectorTest : public InspectorTest
{
protected:
    void SetUp() override
    {
        InspectorTest::SetUp();
        // ids() returns a copied list, so removeTask can shrink the project's container while this
        // loop runs. Walking allTasks() itself would change the container under its own iterator.
        for (const auto &[id, task] : QList<std::pair<qint64, TaskProtocolMTG *>>(ids()))
            project->removeTask(id);
        withZero = project->addNewTask(kTaskKind, -1);
        withOther = project->addNewTask(kTaskKind, withZero);
        withNone = project->addNewTask(kTaskKind, withOther);
        // Id 0 is an ordinary resource here, and the filter tests depend on telling it apart from
        // "any resource" and "no resource". It is added when the project lacks it, and the
        // assertion stops the set-up if the new resource got another id.
        if (!project->resourceFromID(0))
            project->addResource();
        ASSERT_NE(project->resourceFromID(0), nullptr);
        other = project->addResource();
        assign(withZero, 0);
        assign(withOther, other);
        showTab(VLTabBarController::ViewTab);
        pane = tabs->viewInspectorController();
        ASSERT_TRUE(pane->isVisible());
    }

    QList<std::pair<qint64, TaskProtocolMTG *>> ids() const
    {
        QList<std::pair<qint64, TaskProtocolMTG *>> all;
        for (const auto &[id, task] : project->allTasks())
            all.append({id, task.get()});
        return all;
    }

    // Returns void because ASSERT_NE leaves the function with a bare return. The cast gives null
    // when the id does not belong to a plain Task.
    void assign(qint64 taskID, qint64 resourceID)
    {
        auto *task = dynamic_cast<Task *>(project->taskFromID(taskID));
        ASSERT_NE(task, nullptr);
        task->addResourceWithID(resourceID);
    }

    // Chooses an item as a person does: the pop-up's activation of that index.
    static void choose(PopUpButton *button, int index)
    {
        // A Qt combo box does not emit activated when its index is set by code, so the signal is
        // emitted by hand after the index is in place.
        button->setCurrentIndex(index);
        emit button->activated(index);
    }

    // Sorted, so the tests depend on which tasks pass the filter and not on the order the project
    // returns them in. Expected lists must therefore be written in ascending id order.
    QList<qint64> shown() const
    {
        QList<qint64> result = project->filteredTaskIDs();
        std::sort(result.begin(), result.end());
        return result;
    }

    ViewInspectorController *pane = nullptr;
    qint64 withZero = -1, withOther = -1, withNone = -1, other = -1;
};

TEST_F(ViewInspectorTest, FilterChoicesReachTheProject)
{
    PostLog log({QStringLiteral("VTFilter")});
    struct Case
    {
        const char *name;
        int kind;
        // -2 stands for the last item, whose index depends on how many resources the pop-up lists.
        int value; // -1: only the kind is chosen
        qint64 code;
    };
    const Case cases[] = {
        {"by resource", ViewInspectorController::ByResource, -1, taskfilter::kAssigned},
        {"resource 0", ViewInspectorController::ByResource, 1, taskfilter::resourceCode(0)},
        {"unassigned", ViewInspectorController::ByResource, -2, taskfilter::kUnassigned},
        {"completed", ViewInspectorController::ByStatus, 2, taskfilter::kCompleted},
        {"milestones", ViewInspectorController::ByType, 1, taskfilter::kMileStones},
        {"no filter", ViewInspectorController::NoFilter, -1, taskfilter::kNone},
    };
    // Running total over all cases, since the log is not cleared between them: one post for the
    // kind and one more for a value. The expected totals are 1, 3, 5, 7, 9 and 10. The second case
    // chooses ByResource while it is already current, and that repeat must post as well.
    int posts = 0;
    for (const Case &test : cases) {
        choose(pane->popUpButtonFilterBy(), test.kind);
        ++posts;
        if (test.value != -1) {
            // The count is read only after the kind was chosen, because the items of this pop-up
            // depend on the kind.
            const int value = test.value == -2 ? pane->popUpButtonFilter()->count() - 1 : test.value;
            choose(pane->popUpButtonFilter(), value);
            ++posts;
        }
        EXPECT_EQ(project->filter(), test.code) << test.name;
        EXPECT_EQ(log.count(QStringLiteral("VTFilter")), posts) << test.name;
    }
    // The last case chose NoFilter, which must leave the value pop-up disabled with a single item.
    EXPECT_FALSE(pane->popUpButtonFilter()->isEnabled());
    EXPECT_EQ(pane->popUpButtonFilter()->count(), 1);
}

// "Assigned" selects every task with a resource; resource 0 only its own, also from a stored code.
TEST_F(ViewInspectorTest, AssignedIsNotResourceZero)
{
    // Choosing the kind alone sets the "assigned" code, so both tasks with a resource pass. Item 1
    // then narrows the filter to resource 0.
    choose(pane->popUpButtonFilterBy(), ViewInspectorController::ByResource);
    EXPECT_EQ(shown(), (QList<qint64>{withZero, withOther}));
    choose(pane->popUpButtonFilter(), 1);
    EXPECT_EQ(shown(), QList<qint64>{withZero});

    // The opposite direction: each code is written straight to the project, and the pane must find
    // the matching items when the tab is shown again. resourceKeys() runs parallel to the pop-up,
    // so the key at the current index has to equal the stored code.
    for (qint64 stored : {taskfilter::resourceCode(0), taskfilter::kAssigned, taskfilter::resourceCode(other)}) {
        project->filter(stored);
        showTab(VLTabBarController::ViewTab);
        EXPECT_EQ(pane->popUpButtonFilterBy()->currentIndex(), ViewInspectorController::ByResource) << stored;
        EXPECT_EQ(pane->resourceKeys().value(pane->popUpButtonFilter()->currentIndex()), stored) << stored;
    }
}

// A resource item keeps the code it was built with when the order changes while the pane shows.
TEST_F(ViewInspectorTest, AResourceItemKeepsItsResourceAfterTheOrderChanges)
{
    choose(pane->popUpButtonFilterBy(), ViewInspectorController::ByResource);
    const int otherItem = int(pane->resourceKeys().indexOf(taskfilter::resourceCode(other)));
    // Excludes -1, the result for a key that was not found, as well as the first item.
    ASSERT_GT(otherItem, 0);
    project->resourcesOrder().move(project->resourcesOrder().indexOf(other), 0);
    // otherItem still holds the index from before the move. An index resolved against the new
    // order would select a different resource.
    choose(pane->popUpButtonFilter(), otherItem);
    EXPECT_EQ(project->filter(), taskfilter::resourceCode(other));
}

// Both label choices are stored as the index of the item, but the prefix is not: item 2 is stored
// as 3.
TEST_F(ViewInspectorTest, LabelsPrefixAndCriticalPathReachTheSettings)
{
    ProjectSettings *settings = document->projectSettings();
    choose(pane->popUpButtonLeftLabel(), 8);
    choose(pane->popUpButtonRightLabel(), 3);
    choose(pane->popUpButtonTaskPrefix(), 2);
    EXPECT_EQ(settings->leftLabelInfo(), 8u);
    EXPECT_EQ(settings->rightLabelInfo(), 3u);
    EXPECT_EQ(settings->leftLabelPrefix(), 3u);

    // The clicks are checked against the state found here, so the test does not depend on the
    // initial setting. The second click must restore it.
    const bool before = settings->criticalPath()->enabled();
    QTest::mouseClick(pane->checkBoxShowCriticalPath(), Qt::LeftButton);
    EXPECT_NE(document->projectSettings()->criticalPath()->enabled(), before);
    EXPECT_EQ(pane->checkBoxShowCriticalPath()->isChecked(), !before);
    QTest::mouseClick(pane->checkBoxShowCriticalPath(), Qt::LeftButton);
    EXPECT_EQ(document->projectSettings()->criticalPath()->enabled(), before);

    // The network diagram disables the filter and label controls, but not the check box.
    controller->setViewMode(1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(pane->popUpButtonFilterBy()->isEnabled());
    EXPECT_FALSE(pane->popUpButtonLeftLabel()->isEnabled());
    EXPECT_TRUE(pane->checkBoxShowCriticalPath()->isEnabled());
    controller->setViewMode(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(pane->popUpButtonFilterBy()->isEnabled());
}

// The check box shows the critical path's own state, whoever switches it: the toolbar, an undo, the
// box itself; a click asks for what the box then shows.
TEST_F(ViewInspectorTest, TheCriticalPathBoxFollowsThePathWhoeverSwitchesIt)
{
    QCheckBox *box = pane->checkBoxShowCriticalPath();
    // Goes through the document on each call, so the answer stays current even if the settings
    // object is replaced in between.
    auto enabled = [this] { return document->projectSettings()->criticalPath()->enabled(); };
    ASSERT_FALSE(enabled());
    ASSERT_FALSE(box->isChecked());
    QAction *toolbar = controller->commands()->action(WindowCommands::CriticalPath);
    toolbar->trigger();
    // Lets queued events run, so a refresh that is not immediate has reached the box before it is
    // read.
    QCoreApplication::processEvents();
    ASSERT_TRUE(enabled());
    EXPECT_TRUE(box->isChecked());

    // A click on the box now switches the path off.
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_FALSE(enabled());
    EXPECT_FALSE(box->isChecked());

    toolbar->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(enabled());
    EXPECT_TRUE(box->isChecked());
    // Undo needs a recorded step, so this part is skipped when the stack is empty. The box is
    // compared with the path's own state instead of a fixed value, which holds whichever step the
    // undo reverts.
    if (!document->undoManager()->undoArr().empty()) {
        undo();
        showTab(VLTabBarController::ViewTab);
        EXPECT_EQ(box->isChecked(), enabled());
    }
}

class BaselineChoiceTest : public ViewInspectorTest
{
protected:
    void SetUp() override
    {
        ViewInspectorTest::SetUp();
        ASSERT_TRUE(document->addBaseline(PackageRecords::projectData(*project, document), QStringLiteral("Good.vbin")));
        ASSERT_TRUE(document->addBaseline(QByteArray("not a record"), QStringLiteral("Damaged.vbin")));
        // Shown again because the baselines were added after the base set-up had opened the tab.
        // The pop-up lists them without the file extension.
        showTab(VLTabBarController::ViewTab);
    }
    // Looks the index up by title, so tests do not rely on the order of the baselines; findText
    // gives -1 for an absent title.
    int item(const char *name) const { return pane->popUpButtonBaseline()->findText(QString::fromLatin1(name)); }
};

TEST_F(BaselineChoiceTest, AReadableBaselineIsShownAndAnnounced)
{
    PostLog log({QStringLiteral("BaselineSelect"), QStringLiteral("ReloadAllRowsInGanttView")});
    choose(pane->popUpButtonBaseline(), item("Good"));
    ASSERT_NE(project->base(), nullptr);
    EXPECT_EQ(project->base()->title(), QStringLiteral("Good"));
    EXPECT_EQ(log.count(QStringLiteral("BaselineSelect")), 1);
    // The post carries the index of the chosen item, not the title.
    EXPECT_EQ(log.objects.last(), QVariant(item("Good")));

    // "None" clears it; "None" again posts nothing.
    log.posts.clear();
    choose(pane->popUpButtonBaseline(), 0);
    EXPECT_EQ(project->base(), nullptr);
    // The order is part of the check: the reload request comes before the selection is announced.
    EXPECT_EQ(log.posts, (QStringList{"ReloadAllRowsInGanttView", "BaselineSelect"}));
    log.posts.clear();
    choose(pane->popUpButtonBaseline(), 0);
    EXPECT_TRUE(log.posts.isEmpty());
}

TEST_F(BaselineChoiceTest, AnUnreadableBaselineSaysWhyAndAnnouncesNothing)
{
    PostLog log({QStringLiteral("BaselineSelect"), QStringLiteral("VTBaselineSelect")});
    choose(pane->popUpButtonBaseline(), item("Damaged"));
    EXPECT_EQ(project->base(), nullptr);
    EXPECT_TRUE(log.posts.isEmpty());
    // Two alerts are expected, and the second must name the baseline.
    ASSERT_EQ(panels->alerts.size(), 2);
    EXPECT_TRUE(panels->alerts.at(1).contains(QStringLiteral("Damaged"))) << panels->alerts.at(1).toStdString();
    // choose() had moved the pop-up to the damaged item, so index 0 proves that the pane set it
    // back to "None".
    EXPECT_EQ(pane->popUpButtonBaseline()->currentIndex(), 0);
}

TEST_F(BaselineChoiceTest, DeletingABaselineAsksFirst)
{
    choose(pane->popUpButtonBaseline(), item("Good"));
    // Makes the panels decline, so the click must ask once and leave both the stored baseline and
    // the selected one alone. The confirmations add up over the test, which is why the window's
    // command brings the count to 2.
    panels->confirmAnswer = false;
    QTest::mouseClick(pane->buttonDeleteBaseline(), Qt::LeftButton);
    EXPECT_EQ(panels->confirmations.size(), 1);
    EXPECT_TRUE(document->baselines(false).contains(QStringLiteral("Good")));
    ASSERT_NE(project->base(), nullptr);

    // The window's command asks too.
    controller->projectDeleteActualBaseline();
    EXPECT_EQ(panels->confirmations.size(), 2);
    EXPECT_NE(project->base(), nullptr);

    panels->confirmAnswer = true;
    QTest::mouseClick(pane->buttonDeleteBaseline(), Qt::LeftButton);
    EXPECT_FALSE(document->baselines(false).contains(QStringLiteral("Good")));
    EXPECT_EQ(project->base(), nullptr);
    // After a confirmed deletion the title is gone from the pop-up too, and the selection falls
    // back to item 0.
    EXPECT_EQ(pane->popUpButtonBaseline()->findText(QStringLiteral("Good")), -1);
    EXPECT_EQ(pane->popUpButtonBaseline()->currentIndex(), 0);
}

} // namespace
