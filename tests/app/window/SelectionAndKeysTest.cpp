/*
 * Drives a real window's controller through its selection entry point and through key events, then
 * reads back the command state, the inspector tab, the tasks' completion and the posted
 * notifications. The fixture builds one small plan whose ids the tests use as selections, and
 * counts completion posts in a shared counter that is compared before and after a key. A selection
 * has to be set before a key is sent, since the keys act on what the controller last heard was
 * selected. The last test leaves the keys and checks how deleting the shown baseline affects the
 * project, the document's list and the redraw posts.
 */
#include "../ShellFixture.h"

#include "app/window/MainViewController.h"
#include "network/NetworkDiagramView.h"
#include "app/window/PlaceholderPane.h"
#include "app/window/VLTabBarController.h"
#include "inspectors/TaskInspectorController.h"
#include "editing/ProjectOrganizer.h"
#include "model/Project.h"
#include "platform/NotificationCenter.h"
#include "model/MileStone.h"
#include "model/Relation.h"
#include "model/Task.h"
#include "model/TaskProtocol.h"

#include <QTest>

using namespace shelltest;

namespace {

// A window on a project of tasks a, b, c, a milestone m and a group g holding task x; a → b joined.
class SelectionTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        controller = openUntitled();
        ASSERT_NE(controller, nullptr);
        document = controller->document();
        project = document->project();
        // taskIDs() returns a list of its own, so removing tasks here does not disturb the
        // container being walked.
        for (qint64 existing : taskIDs())
            project->removeTask(existing);
        // Each new id is handed to the next call as the place to insert after, so the order of
        // these lines fixes the order of the rows; -1 stands where there is no earlier task.
        a = project->addNewTask(kTaskKind, -1);
        b = project->addNewTask(kTaskKind, a);
        c = project->addNewTask(kTaskKind, b);
        m = project->addNewTask(kMileStoneKind, c);
        g = project->addNewTask(kGroupKind, m);
        x = project->addNewTask(kTaskKind, g);
        // Being added after g does not by itself make x a child in this setup; the parent is set
        // explicitly, which gives the group a child for its completion to follow.
        project->taskFromID(x)->father(g);
        ASSERT_NE(Relation::createDefaultFrom(a, b, document), nullptr);
        // Both observers raise the same counter, so a key press that posts each name once adds 2.
        NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("TTCompletion"),
                                                        [this](const Notification &) { ++completionPosts; });
        NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("GTVCompleteTask"),
                                                        [this](const Notification &) { ++completionPosts; });
    }
    void TearDown() override
    {
        // The observers' lambdas hold this fixture's pointer, so they are taken off before the
        // base class tears the window down and before the fixture is destroyed.
        NotificationCenter::defaultCenter().removeObserver(this);
        ShellTest::TearDown();
    }

    QList<qint64> taskIDs() const
    {
        QList<qint64> ids;
        for (const auto &[id, task] : project->allTasks())
            ids.append(id);
        return ids;
    }
    float completion(qint64 id) const
    {
        // An id the project does not hold would give nothing to read here, so callers pass ids
        // made in SetUp.
        TaskProtocolMTG *task = project->taskFromID(id);
        if (auto *plain = dynamic_cast<Task *>(task))
            return plain->completed();
        return task->completedValue();
    }
    // Through the kinds' own setters, so a task's effort done follows.
    void setCompletion(qint64 id, float value)
    {
        // A group matches neither cast and is left unchanged without any failure, so this helper
        // suits tasks and milestones.
        TaskProtocolMTG *task = project->taskFromID(id);
        if (auto *plain = dynamic_cast<Task *>(task))
            plain->completed(value);
        else if (auto *milestone = dynamic_cast<MileStone *>(task))
            milestone->completed(value);
    }
    // Keys are sent to a widget inside the window because the tests depend on the event being
    // recognised as this window's own.
    QWidget *someViewInTheWindow() const { return controller->viewsDiagramViewController()->outlineView(); }

    MainWindowController *controller = nullptr;
    VLDocument *document = nullptr;
    Project *project = nullptr;
    qint64 a = 0, b = 0, c = 0, m = 0, g = 0, x = 0;
    // Runs on through the whole test and is never reset, so tests either compare with a value
    // taken earlier or expect 0 from SetUp onwards.
    int completionPosts = 0;
};

TEST_F(SelectionTest, TheSelectionSetsTheCommandsItEnables)
{
    constexpr qint64 kUnknown = 9999;
    struct Case
    {
        const char *name;
        QList<qint64> selection;
        bool group, resources, connect, disconnect;
        const char *groupTitle;
    };
    // Disconnect depends on neighbours in the selection's order, in either direction. With a
    // joined to b, {b, a} enables it, but {a, c, b} does not, as its pairs are a-c and c-b. An
    // unknown id still takes its place: {9999, a, b} keeps the pair a-b, while {a, 9999, b}
    // separates it.
    const Case cases[] = {
        {"none", {}, false, false, false, false, "Group create"},
        {"one task", {a}, true, true, false, false, "Group create"},
        {"one milestone", {m}, true, true, false, false, "Group create"},
        {"one group", {g}, true, false, false, false, "Ungroup"},
        {"an identifier the project does not hold", {kUnknown}, true, true, false, false, "Group create"},
        {"two joined", {a, b}, true, true, true, true, "Group create"},
        {"joined the other way round", {b, a}, true, true, true, true, "Group create"},
        {"two not joined", {b, c}, true, true, true, false, "Group create"},
        {"only first and third joined", {a, c, b}, true, true, true, false, "Group create"},
        {"an unknown neighbour is skipped", {kUnknown, a, b}, true, true, true, true, "Group create"},
        {"unknown between joined tasks", {a, kUnknown, b}, true, true, true, false, "Group create"},
    };
    for (const Case &test : cases) {
        controller->selectionRowsWasChanged(test.selection, nullptr);
        const SelectionCommandState &state = controller->selectionCommandState();
        EXPECT_EQ(document->editingOrganizer()->selectedTaskID(), test.selection) << test.name;
        EXPECT_EQ(state.group, test.group) << test.name;
        EXPECT_EQ(state.resources, test.resources) << test.name;
        EXPECT_EQ(state.connect, test.connect) << test.name;
        EXPECT_EQ(state.disconnect, test.disconnect) << test.name;
        EXPECT_EQ(state.disconnectImage,
                  test.disconnect ? QStringLiteral("Disconnect_active") : QStringLiteral("Disconnect_inactive"))
            << test.name;
        EXPECT_EQ(state.groupTitle, QString::fromLatin1(test.groupTitle)) << test.name;
        // One side is a QString, so this compares the text and not the two pointers.
        EXPECT_EQ(state.groupImage, test.groupTitle == QStringLiteral("Ungroup") ? "Ungroup" : "Group") << test.name;
    }
}

TEST_F(SelectionTest, WithTheNetworkDiagramGroupIsOffForEverySelection)
{
    // Passed as the sender of the selection. The same kinds of selection with a null sender enable
    // the group command in the test above, so the sender alone makes the difference.
    QObject *diagram = controller->viewsDiagramViewController()->networkDiagramViewController();
    for (const QList<qint64> &selection : {QList<qint64>{a}, QList<qint64>{g}, QList<qint64>{a, b}}) {
        controller->selectionRowsWasChanged(selection, diagram);
        EXPECT_FALSE(controller->selectionCommandState().group);
    }
}

TEST_F(SelectionTest, OneSelectedTaskSwitchesToTheTaskTabOnlyWhenItIsANewTask)
{
    VLTabBarController *tabs = controller->masterViewController();
    TaskInspectorController *inspector = tabs->taskInspectorController();
    controller->selectionRowsWasChanged({a}, nullptr);
    EXPECT_EQ(tabs->selectedTabNumber(), VLTabBarController::TaskTab);
    EXPECT_EQ(inspector->taskID(), a);

    // The tab is changed by hand so that repeating the same selection can show that it does not
    // pull the user back to the task tab.
    tabs->selectItem(VLTabBarController::ProjectTab);
    controller->selectionRowsWasChanged({a}, nullptr);
    EXPECT_EQ(tabs->selectedTabNumber(), VLTabBarController::ProjectTab);

    controller->selectionRowsWasChanged({b}, nullptr);
    EXPECT_EQ(tabs->selectedTabNumber(), VLTabBarController::TaskTab);
    EXPECT_EQ(inspector->taskID(), b);

    controller->selectionRowsWasChanged({a, b}, nullptr);
    // With two tasks selected the inspector holds no task, which it reports as -1.
    EXPECT_EQ(inspector->taskID(), -1);
}

TEST_F(SelectionTest, TheCompletionKeysStepTheLastSelectedTask)
{
    // The cases below run in order without a reset, so each starts from the value the last one
    // left: a goes 50, 60, 50, 60, 50, and m goes 40, 100, 0. Reordering them changes the expected
    // numbers.
    setCompletion(a, 50.0f);
    setCompletion(m, 40.0f);
    struct Case
    {
        const char *name;
        qint64 *task;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        float expected;
    };
    // Where the layout types "=" or "-" with Shift, the key arrives with Shift and no shortcut matches it.
    const Case cases[] = {
        {"task up", &a, Qt::Key_Equal, Qt::AltModifier, 60.0f},
        {"task down", &a, Qt::Key_Minus, Qt::AltModifier, 50.0f},
        {"task up, = typed with Shift", &a, Qt::Key_Equal, Qt::AltModifier | Qt::ShiftModifier, 60.0f},
        {"task down, - typed with Shift", &a, Qt::Key_Minus, Qt::AltModifier | Qt::ShiftModifier, 50.0f},
        {"milestone up goes to 100", &m, Qt::Key_Equal, Qt::AltModifier, 100.0f},
        {"milestone down goes to 0", &m, Qt::Key_Minus, Qt::AltModifier, 0.0f},
    };
    for (const Case &test : cases) {
        controller->selectionRowsWasChanged({*test.task}, nullptr);
        const int postsBefore = completionPosts;
        QTest::keyClick(someViewInTheWindow(), test.key, test.modifiers);
        EXPECT_FLOAT_EQ(completion(*test.task), test.expected) << test.name;
        // One post under each of the two observed names. A milestone that jumps to its end value
        // announces itself just as a task's step does.
        EXPECT_EQ(completionPosts, postsBefore + 2) << test.name;
    }
    // A group's completion follows its children: the keys leave it, but still announce.
    const float groupCompletion = completion(g);
    controller->selectionRowsWasChanged({g}, nullptr);
    QTest::keyClick(someViewInTheWindow(), Qt::Key_Equal, Qt::AltModifier);
    EXPECT_FLOAT_EQ(completion(g), groupCompletion);
}

TEST_F(SelectionTest, OtherModifiersAndOtherWindowsPassTheKeyOn)
{
    setCompletion(a, 50.0f);
    controller->selectionRowsWasChanged({a}, nullptr);
    // Alt with Shift is missing on purpose, as the test above expects that pair to work; adding
    // Control to it must stop it.
    const Qt::KeyboardModifiers others[] = {Qt::AltModifier | Qt::ControlModifier,
                                            Qt::AltModifier | Qt::ShiftModifier | Qt::ControlModifier,
                                            Qt::AltModifier | Qt::KeypadModifier, Qt::ShiftModifier, Qt::NoModifier};
    for (Qt::KeyboardModifiers modifiers : others)
        QTest::keyClick(someViewInTheWindow(), Qt::Key_Equal, modifiers);
    // A separate top-level widget, so even the right key combination must not reach the selected
    // task of the other window.
    QWidget elsewhere;
    QTest::keyClick(&elsewhere, Qt::Key_Equal, Qt::AltModifier);
    EXPECT_FLOAT_EQ(completion(a), 50.0f);
    // The count covers setCompletion as well, so this also relies on the setter itself posting
    // neither name.
    EXPECT_EQ(completionPosts, 0);
}

TEST_F(SelectionTest, WithNothingSelectedTheKeysPostNothing)
{
    controller->selectionRowsWasChanged({}, nullptr);
    QTest::keyClick(someViewInTheWindow(), Qt::Key_Equal, Qt::AltModifier);
    QTest::keyClick(someViewInTheWindow(), Qt::Key_Minus, Qt::AltModifier);
    // A stale identifier is no task either.
    controller->selectionRowsWasChanged({9999}, nullptr);
    QTest::keyClick(someViewInTheWindow(), Qt::Key_Equal, Qt::AltModifier);
    EXPECT_EQ(completionPosts, 0);
}

TEST_F(SelectionTest, TheKeysAreTwoActionsOtherCommandsCanShare)
{
    setCompletion(a, 50.0f);
    controller->selectionRowsWasChanged({a}, nullptr);
    // Triggered directly with no key event, so the step is shown to belong to the action: 50 up to
    // 60, then twice down to 40.
    controller->increaseCompletionAction()->trigger();
    EXPECT_FLOAT_EQ(completion(a), 60.0f);
    controller->decreaseCompletionAction()->trigger();
    controller->decreaseCompletionAction()->trigger();
    EXPECT_FLOAT_EQ(completion(a), 40.0f);
}

TEST_F(SelectionTest, AfterCloseTheKeysNoLongerReachTheDocument)
{
    setCompletion(a, 50.0f);
    controller->selectionRowsWasChanged({a}, nullptr);
    // Called directly, so the controller and its views still exist afterwards and can be sent a
    // key; what must be gone is the link between them and the document.
    controller->windowWillClose();
    QTest::keyClick(someViewInTheWindow(), Qt::Key_Equal, Qt::AltModifier);
    EXPECT_FLOAT_EQ(completion(a), 50.0f);
    EXPECT_EQ(document->windowController(), nullptr);
}

// ---- baselines ----

TEST_F(SelectionTest, DeletingTheShownBaselineRemovesItsFileAndRedraws)
{
    // Its address also serves as the observer's identity, which keeps these registrations apart
    // from the fixture's own.
    QStringList posts;
    for (const char *name : {"ReloadAllRowsInGanttView", "PBaselineChange"})
        NotificationCenter::defaultCenter().addObserver(
            &posts, QString::fromLatin1(name), [&posts](const Notification &n) { posts << n.name; });

    // Nothing shown: nothing to delete, nothing posted.
    controller->projectDeleteActualBaseline();
    EXPECT_TRUE(posts.isEmpty());

    ASSERT_TRUE(document->addBaseline(QByteArray("record"), QStringLiteral("First.vbin")));
    ASSERT_TRUE(document->addBaseline(QByteArray("record"), QStringLiteral("Second.vbin")));
    auto baseline = std::make_unique<Project>(document);
    // The title ties the shown baseline to the stored "First.vbin"; after the delete, the list is
    // expected to hold just "Second", given without its extension.
    baseline->setTitle(QStringLiteral("First"));
    project->setBase(std::move(baseline));
    controller->projectDeleteActualBaseline();
    EXPECT_EQ(project->base(), nullptr);
    EXPECT_EQ(document->baselines(false), QStringList{QStringLiteral("Second")});
    // Compares the order as well as the names, and leaves no room for extra posts of either name
    // from adding the files or setting the base.
    EXPECT_EQ(posts, (QStringList{"ReloadAllRowsInGanttView", "PBaselineChange"}));
    // The lambdas hold a reference to the local list, so they must be gone before it goes out of
    // scope.
    NotificationCenter::defaultCenter().removeObserver(&posts);
}

} // namespace
