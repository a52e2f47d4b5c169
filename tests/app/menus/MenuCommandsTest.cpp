/*
 * Drives the window's commands the way a user would, through menu actions, toolbar buttons, mouse
 * presses and keys, and checks what happens to the plan, the selection and the undo list. The
 * fixture builds a small fixed plan in an untitled document, and most tests then select tasks,
 * trigger an action, let events run and compare. Enabled states come from facts that
 * WindowCommands computes about the selection and caches, so several tests count those
 * computations to show when the cache is kept and when it is read anew. Undo puts a new Project
 * object into the document, so pointers into the old one must be fetched again afterwards, while
 * task identifiers stay usable.
 */
#include "testsupport/TestSupport.h"
#include "../ShellFixture.h"

#include "app/menus/GanttContextMenu.h"
#include "app/toolbar/MainToolBar.h"
#include "app/window/MainViewController.h"
#include "app/window/VLTabBarController.h"
#include "app/menus/WindowCommands.h"
#include "chart/rows/ChartRowKeeper.h"
#include "chart/pane/GanttView.h"
#include "chart/pane/GanttSplitViewController.h"
#include "chart/bars/PGRow.h"
#include "chart/pane/ProjectViewController.h"
#include "editing/ProjectOrganizer.h"
#include "editing/UndoRedoManager.h"
#include "model/DataContainer.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "platform/NotificationCenter.h"
#include "model/Group.h"
#include "model/MileStone.h"
#include "model/Relation.h"
#include "model/Task.h"
#include "table/GanttTableModel.h"
#include "table/cells/GanttTableCellEditors.h"
#include "table/GanttTableViewController.h"
#include "ui/controls/PastePositionMenu.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include "ui/controls/ButtonMenu.h"

using namespace shelltest;

namespace {

using C = WindowCommands;

// A window on the plan a, b, c, milestone m, group g holding x; a → b joined.
class MenuTest : public ShellTest
{
protected:
    // Builds the plan straight on the model, without commands, so a test begins with an empty undo
    // list. The order matters: tasks first, then the parent of x, then the relation, and only then
    // the window and the reload that draws them.
    void SetUp() override
    {
        ShellTest::SetUp();
        controller = openUntitled();
        ASSERT_NE(controller, nullptr);
        document = controller->document();
        project = document->project();
        // An untitled document may bring tasks of its own. Removing them fixes the count at six,
        // which the tests rely on when they expect seven tasks after an add.
        testsupport::removeAllTasks(project);
        // Each call passes the identifier of the one before as the place to insert after, which
        // gives the outline order a, b, c, m, g, x. The -1 is passed where there is no task to
        // follow.
        a = add(kTaskKind, -1, "a");
        b = add(kTaskKind, a, "b");
        c = add(kTaskKind, b, "c");
        m = add(kMileStoneKind, c, "m");
        g = add(kGroupKind, m, "g");
        x = add(kTaskKind, g, "x");
        // Being added after g does not by itself say that x belongs to it; this sets the parent,
        // so that g has a child to fold, ungroup and cut.
        project->taskFromID(x)->father(g);
        ASSERT_NE(Relation::createDefaultFrom(a, b, document), nullptr);
        controller->window()->show();
        // The edits above went past the commands, so the chart is told to reload, and the short
        // wait lets it lay out its rows before a test looks one up.
        post("ReloadAllInGanttView");
        QTest::qWait(20);
    }
    // Tests register observers under this fixture, with lambdas that capture their local variables
    // by reference. Those locals are gone once the test body ends, so the observers are removed
    // before the base class tears the rest down.
    void TearDown() override
    {
        NotificationCenter::defaultCenter().removeObserver(this);
        ShellTest::TearDown();
    }

    // Returns the new task's identifier, which callers keep instead of the pointer because it
    // still finds the task after an undo has replaced the project.
    qint64 add(int kind, qint64 after, const char *title)
    {
        const qint64 id = project->addNewTask(kind, after);
        project->taskFromID(id)->title(QString::fromLatin1(title));
        return id;
    }
    // Passes the fixture's document along with each notification, so that it counts as coming from
    // this window's document.
    void post(const char *name, const QVariant &object = QVariant())
    {
        NotificationCenter::defaultCenter().postNotification(QString::fromLatin1(name), object, document);
    }
    // Selects by announcing the selection, then calls the controller's own handler and rebuilds
    // the blocks for these tasks, so the state is complete when it returns. An empty list clears
    // the selection.
    void select(const QList<qint64> &ids)
    {
        post("SelectTask", QVariant::fromValue(ids));
        controller->selectionRowsWasChanged(ids, nullptr);
        // The document's project now: an undo puts a new one in place of the one the test began with.
        document->project()->generateBlocks(ids);
        // Dropping the cached facts first makes validate() compute them for this selection. Tests
        // that count computations therefore take their starting number after select(), not before.
        commands()->invalidate();
        commands()->validate();
    }
    WindowCommands *commands() const { return controller->commands(); }
    QAction *action(C::Command command) const { return commands()->action(command); }
    // Looks in the document's present project, not in the project member, so it is right after an
    // undo as well. The result is null for an identifier without a task and must not be kept
    // across an undo.
    TaskProtocolMTG *task(qint64 id) const { return document->project()->taskFromID(id); }
    // Finds a task by its title. The -1 for a title not found is itself a result: the ungroup case
    // expects it for g once the group is gone.
    qint64 idOf(const QString &title) const
    {
        for (const auto &[id, item] : document->project()->allTasks()) {
            if (item->title() == title)
                return id;
        }
        return -1;
    }
    size_t undoSteps() const { return document->undoManager()->undoArr().size(); }
    // The plan as titles in outline order, a group's children in braces, then the relations.
    QString describe() const
    {
        // Each task is written as its title, its kind number, an @ and its parent's title or top,
        // so x ends in "@g" and a in "@top". The joined pair adds "a>b", and direction and
        // granularity close the line. Dates, completion and folding are left out, so equal texts
        // say nothing about those.
        const Project *p = document->project();
        // The identifiers are gathered first because the sort takes a list. Sorting by outline
        // position makes a moved task change the text even when its parent stays the same.
        QList<qint64> ids;
        for (const auto &[id, item] : p->allTasks())
            ids.append(id);
        QStringList parts;
        for (TaskProtocolMTG *item : p->tasksSortedByWBS(ids))
            parts << QStringLiteral("%1%2@%3").arg(item->title()).arg(item->taskType()).arg(item->father() == -1
                                                                                        ? QStringLiteral("top")
                                                                                        : p->taskFromID(item->father())->title());
        for (const auto &[id, relation] : p->allRelations())
            parts << QStringLiteral("%1>%2").arg(p->taskFromID(relation->from())->title(), p->taskFromID(relation->to())->title());
        parts << QStringLiteral("dir%1 gran%2").arg(p->direction()).arg(document->projectSettings()->granularity());
        return parts.join(QLatin1Char(' '));
    }
    GanttView *chart() const { return controller->ganttSplitViewController()->projectViewController()->ganttView(); }
    OutlineViewHideableOutline *outline() const
    {
        return controller->ganttSplitViewController()->ganttTableViewController()->ganttOutlineView();
    }

    MainWindowController *controller = nullptr;
    VLDocument *document = nullptr;
    // Points at the project the document held when it was last assigned. After an undo it has to
    // be set again from document->project() before it is used.
    Project *project = nullptr;
    // Zero until SetUp fills them. They stay valid across undo and redo, unlike task pointers.
    qint64 a = 0, b = 0, c = 0, m = 0, g = 0, x = 0;
};

// Model edits take one undo step that restores the plan; view commands take none.
TEST_F(MenuTest, EveryCommandReachesTheModelWithItsUndoStep)
{
    // Selection and result are functions, not values, because they have to be evaluated inside the
    // loop: the result after the command has run, and both against whatever project the document
    // holds by then.
    struct Case
    {
        const char *name;
        C::Command command;
        std::function<QList<qint64>()> selection;
        std::function<bool()> changed;
        bool undoable;
    };
    // The plan has six tasks, so an add that worked leaves seven. The four view commands stand
    // last because their effects are not undone: the folded group and the changed scale would
    // otherwise carry over into the cases that edit the plan.
    const Case cases[] = {
        {"add task", C::AddTask, [&] { return QList<qint64>{c}; }, [&] { return project->allTasks().size() == 7; }, true},
        {"add milestone", C::AddMilestone, [&] { return QList<qint64>{c}; },
         [&] { return document->project()->allTasks().size() == 7; }, true},
        {"group", C::Group, [&] { return QList<qint64>{b, c}; },
         [&] { return task(idOf("b"))->father() != -1 && task(idOf("b"))->father() == task(idOf("c"))->father(); }, true},
        {"ungroup", C::Ungroup, [&] { return QList<qint64>{g}; }, [&] { return idOf("g") == -1; }, true},
        {"connect", C::ConnectFS, [&] { return QList<qint64>{b, c}; }, [&] { return describe().contains("b>c"); }, true},
        {"disconnect", C::Disconnect, [&] { return QList<qint64>{a, b}; }, [&] { return !describe().contains("a>b"); }, true},
        {"move down", C::MoveDown, [&] { return QList<qint64>{a}; },
         [&] { return task(idOf("a"))->currentPosition() > task(idOf("b"))->currentPosition(); }, true},
        {"move right", C::MoveRight, [&] { return QList<qint64>{c}; }, [&] { return task(idOf("c"))->father() != -1; }, true},
        {"backward", C::Backward, [&] { return QList<qint64>{}; }, [&] { return document->project()->direction() == 1; }, true},
        {"hourly", C::Hourly, [&] { return QList<qint64>{}; },
         [&] { return document->projectSettings()->granularity() == 1; }, true},
        {"network view", C::Network, [&] { return QList<qint64>{}; }, [&] { return controller->viewMode() == 1; }, false},
        {"zoom in", C::ZoomIn, [&] { return QList<qint64>{}; },
         [&] { return document->projectSettings()->horizontalScale() < ProjectSettings::kDefaultHorizontalScale; }, false},
        {"collapse", C::Collapse, [&] { return QList<qint64>{g}; },
         [&] { return static_cast<Group *>(task(g))->collapsedInUI(); }, false},
        {"task inspector", C::InspectorTask, [&] { return QList<qint64>{}; },
         [&] { return controller->masterViewController()->selectedTabNumber() == VLTabBarController::TaskTab; }, false},
    };
    for (const Case &test : cases) {
        // Puts each case back in the Gantt view with the inspector closed. The network case leaves
        // view mode 1 behind, in which grouping and moving are off.
        controller->setViewMode(0);
        controller->splitViewController()->setInspectorCollapsed(true);
        QCoreApplication::processEvents(); // the chart listens again once it is laid out
        select(test.selection());
        // Text and step count are taken after the selection and just before the trigger, so that
        // only the command itself can account for a difference.
        const QString before = describe();
        const size_t steps = undoSteps();
        ASSERT_TRUE(action(test.command)->isEnabled()) << test.name;
        action(test.command)->trigger();
        QCoreApplication::processEvents();
        EXPECT_TRUE(test.changed()) << test.name << ": " << describe().toStdString();
        // An edit must add exactly one step. Two would make the user press Undo twice for one
        // command, and none would leave the edit impossible to take back.
        EXPECT_EQ(undoSteps(), steps + (test.undoable ? 1 : 0)) << test.name;
        if (!test.undoable)
            continue;
        // Undo must be available with nothing selected. Selecting also recomputes the states, so
        // the check below does not read an old one.
        select({});
        ASSERT_TRUE(action(C::Undo)->isEnabled()) << test.name;
        action(C::Undo)->trigger();
        QCoreApplication::processEvents();
        // The undo has put another Project in place. The add task case reads this member through
        // its reference capture, so it must not be left on the old object.
        project = document->project();
        EXPECT_EQ(describe(), before) << test.name;
    }
}

// Runs Connect and Undo through their toolbar buttons and checks the same model and undo list that
// the menu commands change.
TEST_F(MenuTest, TheToolbarSharesTheCommandsAndTheSelectionRules)
{
    MainToolBar *bar = controller->toolBar();
    select({});
    EXPECT_FALSE(bar->button("Group create")->isEnabled());
    // The fixture's plan was made directly on the model, so there is no step to undo yet.
    EXPECT_FALSE(bar->button("Undo")->isEnabled());
    select({b, c});
    ASSERT_TRUE(bar->button("Connect")->isEnabled());
    const size_t steps = undoSteps();
    bar->button("Connect")->click(); // finish-to-start
    EXPECT_TRUE(describe().contains("b>c"));
    EXPECT_EQ(undoSteps(), steps + 1);
    // No events are processed after the click, so the states are brought up to date by hand before
    // the Undo button is read.
    commands()->validate();
    ASSERT_TRUE(bar->button("Undo")->isEnabled());
    bar->button("Undo")->click();
    project = document->project();
    EXPECT_FALSE(describe().contains("b>c"));
    // One button serves both directions: with a group selected, its text turns from grouping to
    // ungrouping.
    select({g});
    EXPECT_EQ(bar->button("Group create")->text(), QStringLiteral("Ungroup"));
    // The view switch takes no step.
    bar->button("Network diagram")->click();
    EXPECT_EQ(controller->viewMode(), 1u);
    // Connect added one step and Undo took it off again, so the count is back at its value before
    // Connect, and the view switch must leave it there.
    EXPECT_EQ(undoSteps(), steps);
}

// Add, Connect, Resources and Baseline carry their menus behind an arrow, shown only while the button is
// enabled: with nothing selected Connect and Resources show none.
TEST_F(MenuTest, TheToolbarsMenuButtonsShowTheirArrowOnlyWhileTheyCanBeUsed)
{
    MainToolBar *bar = controller->toolBar();
    // Pairs each button's key with the menu it must carry and tells whether it can be used with an
    // empty selection.
    const struct
    {
        const char *key;
        QMenu *menu;
        bool enabledWithoutSelection;
    } cases[] = {{"Add", bar->addMenu(), true},
                 {"Connect", bar->connectMenu(), false},
                 {"Resources", bar->assignmentsMenu(), false},
                 {"Baseline", bar->baselineMenu(), true}};
    // The selection of b and c comes second on purpose: it is still in place after the loop, and
    // the clicks below need Connect and Resources to be enabled.
    for (const QList<qint64> &selection : {QList<qint64>{}, QList<qint64>{b, c}}) {
        select(selection);
        for (const auto &test : cases) {
            // The toolbar hands out its buttons under a general type, so the cast also checks that
            // this key belongs to a button with a menu part.
            auto *button = qobject_cast<ButtonMenu *>(bar->button(QString::fromLatin1(test.key)));
            ASSERT_NE(button, nullptr) << test.key;
            EXPECT_EQ(button->buttonMenu(), test.menu) << test.key;
            // For Connect this gives false with nothing selected and true with b and c; for Add it
            // is true both times.
            const bool enabled = !selection.isEmpty() || test.enabledWithoutSelection;
            EXPECT_EQ(button->isEnabled(), enabled) << test.key;
            // A widget reports itself visible only when its window is shown too, which the fixture
            // has seen to. The arrow must come and go together with the enabled state.
            EXPECT_EQ(button->bottomButton()->isVisible(), enabled) << test.key;
        }
    }
    // The arrow pops the menu up; the body of Resources and Baseline pops it up too.
    auto *connectButton = qobject_cast<ButtonMenu *>(bar->button(QStringLiteral("Connect")));
    QTest::mouseClick(connectButton->bottomButton(), Qt::LeftButton);
    EXPECT_TRUE(bar->connectMenu()->isVisible());
    bar->connectMenu()->hide();
    bar->button(QStringLiteral("Resources"))->click();
    EXPECT_TRUE(bar->assignmentsMenu()->isVisible());
    bar->assignmentsMenu()->hide();
}

// Goes through typical selections and compares the enabled state of the editing commands with a
// table, then repeats a few checks in the network diagram.
TEST_F(MenuTest, ValidationFollowsTheSelection)
{
    struct Case
    {
        const char *name;
        QList<qint64> selection;
        // The flags in the table stand in this order, from group to decrease. Delete has no
        // column, since it depends only on whether anything is selected.
        bool group, ungroup, connect, disconnect, moveUp, moveDown, moveLeft, moveRight, increase, decrease;
    };
    // The position of a task decides its moves. Task a is first, so it cannot go up, and neither a
    // nor x has a sibling above it to move right under. Task x is inside g, so it alone can move
    // left. Decrease is off throughout because no task has any completion yet. The identifier 9999
    // finds no task but still counts as a selection, which leaves Group and Delete on.
    const Case cases[] = {
        {"none", {}, false, false, false, false, false, false, false, false, false, false},
        {"first task", {a}, true, false, false, false, false, true, false, false, true, false},
        {"milestone", {m}, true, false, false, false, true, true, false, true, true, false},
        {"group", {g}, false, true, false, false, true, false, false, true, true, false},
        {"child of a group", {x}, true, false, false, false, true, false, true, false, true, false},
        {"two joined", {a, b}, true, false, true, true, false, true, false, true, true, false},
        {"two unjoined", {b, c}, true, false, true, false, true, true, false, true, true, false},
        {"unknown identifier", {9999}, true, false, false, false, false, false, false, false, false, false},
    };
    for (const Case &test : cases) {
        select(test.selection);
        EXPECT_EQ(action(C::Group)->isEnabled(), test.group) << test.name;
        EXPECT_EQ(action(C::Ungroup)->isEnabled(), test.ungroup) << test.name;
        EXPECT_EQ(action(C::ConnectSS)->isEnabled(), test.connect) << test.name;
        EXPECT_EQ(action(C::Disconnect)->isEnabled(), test.disconnect) << test.name;
        EXPECT_EQ(action(C::MoveUp)->isEnabled(), test.moveUp) << test.name;
        EXPECT_EQ(action(C::MoveDown)->isEnabled(), test.moveDown) << test.name;
        EXPECT_EQ(action(C::MoveLeft)->isEnabled(), test.moveLeft) << test.name;
        EXPECT_EQ(action(C::MoveRight)->isEnabled(), test.moveRight) << test.name;
        EXPECT_EQ(controller->increaseCompletionAction()->isEnabled(), test.increase) << test.name;
        EXPECT_EQ(controller->decreaseCompletionAction()->isEnabled(), test.decrease) << test.name;
        // The unknown identifier is included here: a list that is not empty is enough for Delete.
        EXPECT_EQ(action(C::Delete)->isEnabled(), !test.selection.isEmpty()) << test.name;
    }
    // In the network diagram, grouping and moving are off.
    select({b, c});
    controller->setViewMode(1);
    // The selection is the same as before the switch, so the states are recomputed by hand for the
    // new view mode.
    commands()->validate();
    EXPECT_FALSE(action(C::Group)->isEnabled());
    EXPECT_FALSE(action(C::MoveUp)->isEnabled());
    EXPECT_TRUE(action(C::ConnectSS)->isEnabled());
    // The two view actions act as a pair whose check mark follows the view mode.
    EXPECT_TRUE(action(C::Network)->isChecked());
    EXPECT_FALSE(action(C::Gantt)->isChecked());
}

TEST_F(MenuTest, UndoAndRedoFollowTheirLists)
{
    select({a});
    EXPECT_FALSE(action(C::Undo)->isEnabled());
    EXPECT_FALSE(action(C::Redo)->isEnabled());
    // Changing the scheduling direction is an edit that needs no particular task, which makes it a
    // simple way to obtain one undo step.
    action(C::Backward)->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(action(C::Undo)->isEnabled());
    EXPECT_FALSE(action(C::Redo)->isEnabled());
    action(C::Undo)->trigger();
    QCoreApplication::processEvents();
    // Undoing the only step empties the undo list and fills the redo list, so the two actions swap
    // their states. Forward is checked again because the direction came back with the restored
    // plan.
    EXPECT_FALSE(action(C::Undo)->isEnabled());
    EXPECT_TRUE(action(C::Redo)->isEnabled());
    EXPECT_TRUE(action(C::Forward)->isChecked());
}

// A step that takes tasks away leaves none of them selected, so no command stays on for a task that is gone.
TEST_F(MenuTest, AStepThatTakesTasksAwayLeavesNoneOfThemSelected)
{
    // The commands of a case run one after another with no new selection in between, so what is
    // selected at the end is the work of the commands alone.
    struct Case
    {
        const char *name;
        QList<qint64> selection;
        QList<C::Command> commands;
    };
    // The first case removes, by undo, the task that was just added. In the second, c is deleted,
    // brought back by undo and deleted again by redo.
    const Case cases[] = {
        {"an add undone", {}, {C::AddTask, C::Undo}},
        {"a delete redone", {c}, {C::Delete, C::Undo, C::Redo}},
    };
    for (const Case &test : cases) {
        select(test.selection);
        for (C::Command command : test.commands) {
            // Also shows that each step leaves the next one available, for example that Redo is on
            // once the delete has been undone.
            ASSERT_TRUE(action(command)->isEnabled()) << test.name;
            action(command)->trigger();
            QCoreApplication::processEvents();
        }
        commands()->validate();
        const QList<qint64> selected = document->editingOrganizer()->selectedTaskID();
        // The selection may end up empty or on tasks that remain; both are accepted as long as
        // each identifier still finds a task. The lookup goes through task(), since undo and redo
        // have replaced the project.
        for (qint64 id : selected)
            EXPECT_NE(task(id), nullptr) << test.name << ": " << id << " is gone but still selected";
        // Delete and Group are expected to be off only when nothing is selected, because a
        // surviving selection may rightly keep them on.
        if (selected.isEmpty()) {
            EXPECT_FALSE(action(C::Delete)->isEnabled()) << test.name;
            EXPECT_FALSE(action(C::Group)->isEnabled()) << test.name;
        }
        project = document->project();
    }
}

TEST_F(MenuTest, WithoutADocumentTheDocumentCommandsAreOff)
{
    // A window controller that was never given a document, separate from the one the fixture
    // opened.
    MainWindowController bare;
    bare.commands()->validate();
    for (int command = 0; command < C::CommandCount; ++command) {
        // These act on the window or the application and are not checked here. Any other command
        // in the enumeration must be off, so a new one that works without a document has to be
        // added to this list.
        if (command == C::Minimize || command == C::Zoom || command == C::BringAllToFront ||
            command == C::HideApplication || command == C::ShowToolbar || command == C::CustomizeToolbar ||
            command == C::EnterFullScreen || command == C::About)
            continue;
        EXPECT_FALSE(bare.commands()->action(C::Command(command))->isEnabled()) << command;
    }
}

TEST_F(MenuTest, OpeningAMenuReadsTheFactsOnlyAfterAChange)
{
    select({a, b});
    // The facts were computed by select(), so this number is the starting point and the menus
    // below should find them ready.
    const int computed = commands()->factComputations();
    // The signal is emitted directly, which runs what a menu does before it opens without putting
    // a popup on the screen.
    for (const char *name : {"Edit", "Editor", "Project", "View"})
        emit commands()->menu(QString::fromLatin1(name))->aboutToShow();
    EXPECT_EQ(commands()->factComputations(), computed);
    // A changed task makes the cached facts out of date. The first menu to open computes them
    // again and the second uses that result, so two menus add one computation and not two.
    post("ChangeTask", a);
    emit commands()->menu(QStringLiteral("Editor"))->aboutToShow();
    emit commands()->menu(QStringLiteral("Edit"))->aboutToShow();
    EXPECT_EQ(commands()->factComputations(), computed + 1);
}

// A bar drag re-dates in steps inside one undo bracket: each step announces the tasks it moved and
// asks for an undo step the bracket swallows. None changes the outline, the selection or a kind, so
// the states follow without the whole facts read again until the bracket ends.
TEST_F(MenuTest, ADragReadsTheWholeFactsOnlyWhenItEnds)
{
    select({b});
    // Lets work still waiting from the selection finish, so that it is not counted as part of the
    // drag.
    QTest::qWait(5);
    const int computed = commands()->factComputations();
    // The test moves a but has b selected. The relation from a to b carries the change over, so
    // the selected task is re-dated without being touched directly.
    auto *lead = dynamic_cast<Task *>(task(a));
    const OptionalDate before = task(b)->startDate();
    // Opens the undo bracket. The notification that moves the buffered project to the list closes
    // it again, and the two must stay paired around the steps.
    post("UndoManagerAddProjectToBuffer");
    for (int step = 1; step <= 3; ++step) {
        // Each pass moves the start one day later, so a has moved by three days when the loop
        // ends. Waiting between passes gives the window the chance to react to each step
        // separately.
        lead->startDate(lead->startDate()->addingTimeInterval(24 * 3600.0));
        QTest::qWait(5);
    }
    // Makes sure the drag did reach b; otherwise an unchanged count would prove nothing.
    ASSERT_NE(task(b)->startDate(), before);
    EXPECT_EQ(commands()->factComputations(), computed);
    // The action must keep its state during the drag although the facts are not read again.
    EXPECT_TRUE(controller->increaseCompletionAction()->isEnabled());
    post("UndoManagerMoveBufferProjectToList");
    QTest::qWait(5);
    // The three steps together cost one computation, made when the bracket closes.
    EXPECT_EQ(commands()->factComputations(), computed + 1);
    // A completion set outside a bracket is read anew.
    dynamic_cast<Task *>(task(b))->completed(100.0f);
    QTest::qWait(5);
    // At 100 percent there is nothing left to add, and for the first time something to take away.
    EXPECT_FALSE(controller->increaseCompletionAction()->isEnabled());
    EXPECT_TRUE(controller->decreaseCompletionAction()->isEnabled());
}

// Select All and Deselect All change the selection, whose announcement has the window read the facts
// right away; nothing reads them a second time afterwards.
TEST_F(MenuTest, SelectingAllReadsTheFactsOnce)
{
    for (const C::Command command : {C::SelectAll, C::DeselectAll}) {
        // Starting from a alone makes both commands change something: one goes from one task to
        // all, the other from one to none.
        select({a});
        QTest::qWait(5);
        const int computed = commands()->factComputations();
        ASSERT_TRUE(action(command)->isEnabled()) << command;
        action(command)->trigger();
        QTest::qWait(5);
        EXPECT_EQ(commands()->factComputations(), computed + 1) << command;
        // Select All takes the group as well as its child, so all six tasks are expected, and
        // Deselect All leaves none. The cast gives both branches the same type.
        EXPECT_EQ(document->editingOrganizer()->selectedTaskID().size(),
                  command == C::SelectAll ? qsizetype(document->project()->allTasks().size()) : 0)
            << command;
    }
}

// A press on a bar that is selected already announces the same selection: the facts stay as they
// were read for it (a large plan's would be walked again on every drag). Another bar reads them anew.
TEST_F(MenuTest, APressOnTheSelectedBarReadsNoFactsAgain)
{
    // Gives the chart room, so that the bars can be hit at a position inside the viewport. The
    // wait lets the new layout settle before coordinates are taken from it.
    controller->window()->resize(1400, 700);
    QTest::qWait(20);
    // Presses and releases on the bar of the given task. The assertion inside returns only from
    // this lambda, so each use is followed by a check in the test body.
    auto click = [&](qint64 id) {
        const PGRow *row =
            controller->ganttSplitViewController()->projectViewController()->rowOrganizer()->rowForTaskID(id);
        ASSERT_NE(row, nullptr);
        const QRectF bar = row->taskViewObject()->frame();
        // The horizontal place comes from the bar and the vertical one from its row, both in scene
        // coordinates, which the view then converts to its own.
        const QPoint at = chart()->mapFromScene(QPointF(bar.center().x(), row->frame().center().y()));
        QWidget *target = chart()->viewport();
        // The viewport receives the mouse events of a scrolling view, so they are sent there. On
        // release the button is no longer among those held down, hence the empty set for the
        // second event.
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(target, &event);
        }
        QTest::qWait(5);
    };
    click(b);
    // Confirms that the first click landed on the bar; without it, two misses would also leave the
    // count unchanged.
    ASSERT_EQ(document->editingOrganizer()->selectedTaskID(), QList<qint64>{b});
    const int computed = commands()->factComputations();
    click(b);
    EXPECT_EQ(commands()->factComputations(), computed);
    click(g);
    ASSERT_EQ(document->editingOrganizer()->selectedTaskID(), QList<qint64>{g});
    // The second click on b added nothing, so the single extra computation belongs to the click on
    // g.
    EXPECT_EQ(commands()->factComputations(), computed + 1);
    EXPECT_TRUE(commands()->appliedFacts().lastIsGroup);
    EXPECT_TRUE(action(C::Ungroup)->isEnabled());
}

// Ctrl+Z after a bar drag restores the plan and selects the dragged task: the facts are read once,
// for the restored plan, and Redo is on.
TEST_F(MenuTest, UndoingADragReadsTheFactsOnce)
{
    controller->window()->resize(1400, 700);
    QTest::qWait(20);
    const PGRow *row =
        controller->ganttSplitViewController()->projectViewController()->rowOrganizer()->rowForTaskID(b);
    ASSERT_NE(row, nullptr);
    const QRectF bar = row->taskViewObject()->frame();
    const QPoint from = chart()->mapFromScene(QPointF(bar.center().x(), row->frame().center().y()));
    // The width of eight working hours at the present scale. At 5 pixels an hour this is 40, and
    // the drag below ends 80 pixels to the right of where it began.
    const int day = int(chart()->pixelsPerWorkingHour() * 8.0);
    QWidget *target = chart()->viewport();
    auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        // A move event names no button as its cause but still reports the left one as held, which
        // is what makes it a drag and not a hover.
        QMouseEvent event(type, at, target->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    const OptionalDate before = task(b)->startDate();
    // One whole drag: the press, two moves with the button held, and the release at the last
    // position.
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    mouse(QEvent::MouseMove, from + QPoint(day, 0), Qt::LeftButton);
    mouse(QEvent::MouseMove, from + QPoint(2 * day, 0), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, from + QPoint(2 * day, 0), Qt::NoButton);
    QTest::qWait(5);
    // The drag must have changed the date, or the undo below would have nothing to restore.
    ASSERT_NE(task(b)->startDate(), before);
    // Taken after the drag has settled, so that only the undo is measured.
    const int computed = commands()->factComputations();
    action(C::Undo)->trigger();
    QTest::qWait(5);
    // The task is looked up again here, in the project the undo has restored, and compared with
    // the date saved before the press.
    EXPECT_EQ(task(b)->startDate(), before);
    EXPECT_EQ(commands()->factComputations(), computed + 1);
    EXPECT_EQ(document->editingOrganizer()->selectedTaskID(), QList<qint64>{b});
    EXPECT_EQ(commands()->appliedFacts().count, 1);
    EXPECT_TRUE(action(C::Redo)->isEnabled());
}

// Folding the selected group with its triangle in the outline leaves the selection as it is; Expand
// All and Collapse All still follow the folding.
TEST_F(MenuTest, FoldingAGroupInTheOutlineUpdatesExpandAndCollapseAll)
{
    select({g});
    QTest::qWait(5);
    // The only group is open at first, so there is nothing to expand and something to collapse.
    ASSERT_FALSE(action(C::ExpandAll)->isEnabled());
    ASSERT_TRUE(action(C::CollapseAll)->isEnabled());
    // The top-level rows are a, b, c, m and g, counted from zero, so g is at 4. The next line
    // checks this, so a change to the fixture's plan shows up here and not as a missed click.
    const QModelIndex row = outline()->model()->index(4, 0);
    ASSERT_EQ(GanttTableModel::taskID(row), g);
    const QRect rect = outline()->visualRect(row);
    // The triangle lies in the indentation to the left of the item's rectangle. With a left edge
    // of 20 and an indentation of 20 the click goes to 10, the middle of that strip.
    const QPoint triangle(rect.left() - outline()->indentation() / 2, rect.center().y());
    QTest::mouseClick(outline()->viewport(), Qt::LeftButton, {}, triangle);
    QTest::qWait(5);
    ASSERT_TRUE(static_cast<Group *>(task(g))->collapsedInUI());
    EXPECT_EQ(document->editingOrganizer()->selectedTaskID(), QList<qint64>{g});
    // The fold brought no new selection, so these two states can only be right if folding itself
    // updates them.
    EXPECT_TRUE(action(C::ExpandAll)->isEnabled());
    EXPECT_FALSE(action(C::CollapseAll)->isEnabled());
}

TEST_F(MenuTest, DeleteBaselineNamesTheShownOne)
{
    auto baseline = std::make_unique<Project>(document);
    baseline->setTitle(QStringLiteral("Plan A"));
    // The project takes ownership of the baseline here, and the local pointer is empty afterwards.
    project->setBase(std::move(baseline));
    commands()->validate();
    EXPECT_TRUE(action(C::DeleteBaseline)->isEnabled());
    EXPECT_EQ(action(C::DeleteBaseline)->text(), QStringLiteral("Delete 'Plan A'"));
    action(C::DeleteBaseline)->trigger();
    // Deleting needs no confirmation in this test, and both the state and the text are read with
    // no validate() in between, so the command has to refresh them itself.
    EXPECT_EQ(project->base(), nullptr);
    EXPECT_FALSE(action(C::DeleteBaseline)->isEnabled());
    EXPECT_EQ(action(C::DeleteBaseline)->text(), QStringLiteral("Delete Baseline"));
}

TEST_F(MenuTest, ABaselineThatCannotBeReadKeepsTheShownOneAndSaysWhich)
{
    // The bytes are accepted as they are, without being read as a plan. The failure therefore
    // comes later, when the baseline is chosen from the menu.
    ASSERT_TRUE(document->addBaseline(QByteArray("not an archive"), QStringLiteral("Broken.vbin")));
    auto shown = std::make_unique<Project>(document);
    shown->setTitle(QStringLiteral("Before"));
    // Kept only to compare identities after ownership has passed to the project.
    Project *before = shown.get();
    project->setBase(std::move(shown));
    MainToolBar *bar = controller->toolBar();
    // The menu is brought up to date when it is about to show, so the signal is needed before its
    // entries are counted.
    emit bar->baselineMenu()->aboutToShow();
    ASSERT_EQ(bar->baselineMenu()->actions().size(), 2);
    // The second entry stands for the baseline stored above. Choosing it makes the document try to
    // read the bytes.
    bar->baselineMenu()->actions().at(1)->trigger();
    // The same object must still be shown: a failed read may not clear or replace the baseline
    // that was there.
    EXPECT_EQ(project->base(), before);
    // The alert is collected in the fixture's panels, so the test can read its text, which has to
    // name the baseline that failed.
    ASSERT_FALSE(panels->alerts.isEmpty());
    EXPECT_TRUE(panels->alerts.first().contains(QStringLiteral("Broken")));
}

TEST_F(MenuTest, AClosedWindowsToolbarIsNeverCalled)
{
    // A QPointer turns null when its object is deleted, so holding it does not depend on how long
    // the toolbar lives.
    QPointer<MainToolBar> bar = controller->toolBar();
    EXPECT_TRUE(bar->isObserving());
    controller->window()->close();
    // Observation must end with the close itself, while the toolbar still exists, and not only
    // when it is deleted. The pending deletions are carried out on the next line.
    EXPECT_FALSE(bar->isObserving());
    flushDeletes();
    // Posted after the close: a toolbar still registered would be called here.
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("PAssignmentsChange"), QVariant(), document);
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("PAssignmentsChange"), QVariant(), nullptr);
    // There is no value to compare. The test passes when both notifications, with and without a
    // document, are delivered without calling into the deleted toolbar.
    SUCCEED();
}

// The context menu, opened from the chart and from the outline.
TEST_F(MenuTest, TheContextMenuSelectsTheRowAndOffersWhatFits)
{
    controller->window()->show();
    struct Case
    {
        const char *name;
        // Points at the fixture's member, from which the identifier is read when the case runs.
        qint64 *task;
        bool cut, group, ungroup, expand, collapse, typeTask;
    };
    // A group can be ungrouped and, while open, collapsed, but it is not grouped again, and the
    // entry that makes it a plain task is off. For a task it is the other way round.
    const Case cases[] = {
        {"task", &a, true, true, false, false, false, true},
        {"group with a child", &g, true, false, true, false, true, false},
    };
    for (bool fromChart : {true, false}) {
        for (const Case &test : cases) {
            // Starts from an empty selection, so that a selected row afterwards can only come from
            // opening the menu.
            select({});
            QWidget *viewport = fromChart ? chart()->viewport() : outline()->viewport();
            QPoint at;
            if (fromChart) {
                const PGRow *row = controller->ganttSplitViewController()->projectViewController()->rowOrganizer()->rowForTaskID(*test.task);
                ASSERT_NE(row, nullptr) << test.name;
                at = chart()->mapFromScene(row->sceneBoundingRect().center() + QPointF(0, 0));
                // Only the height has to match the row. A fixed place near the left edge keeps the
                // point inside the viewport wherever the middle of a wide row falls.
                at.setX(10);
            } else {
                at = outline()->visualRect(
                    outline()->model()->index(0, 0)).center();
                // The outline's rows follow the plan: find the row of the task.
                for (int r = 0; r < outline()->model()->rowCount(); ++r) {
                    const QModelIndex index = outline()->model()->index(r, 0);
                    if (index.data().toString() == task(*test.task)->title())
                        at = outline()->visualRect(index).center();
                }
            }
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
            QCoreApplication::sendEvent(viewport, &event);
            GanttContextMenu *menu = controller->ganttContextMenu();
            EXPECT_TRUE(menu->isVisible()) << test.name;
            // The click must select exactly the row under it before the states below are decided,
            // since those follow the selection.
            EXPECT_EQ(document->editingOrganizer()->selectedTaskID(), QList<qint64>{*test.task})
                << test.name << (fromChart ? " chart" : " outline");
            EXPECT_EQ(menu->itemCut()->isEnabled(), test.cut) << test.name;
            EXPECT_EQ(action(C::Group)->isEnabled(), test.group) << test.name;
            EXPECT_EQ(action(C::Ungroup)->isEnabled(), test.ungroup) << test.name;
            EXPECT_EQ(menu->itemUncollapsed()->isEnabled(), test.expand) << test.name;
            EXPECT_EQ(menu->itemCollapsed()->isEnabled(), test.collapse) << test.name;
            EXPECT_EQ(menu->subMenuChangeTaskType()->actions().at(0)->isEnabled(), test.typeTask) << test.name;
            // Closed before the next case, so that the visibility check there refers to a menu
            // opened anew.
            menu->close();
        }
    }
}

TEST_F(MenuTest, CollapsedGroupActsOnTheSelectedGroup)
{
    GanttContextMenu *menu = controller->ganttContextMenu();
    select({g});
    // The menu is not shown here, so validate() is called by hand to set its entries for the
    // selection. It is needed again after the fold, when the two entries trade places.
    menu->validate();
    ASSERT_TRUE(menu->itemCollapsed()->isEnabled());
    menu->itemCollapsed()->trigger();
    EXPECT_TRUE(static_cast<Group *>(task(g))->collapsedInUI());
    menu->validate();
    EXPECT_TRUE(menu->itemUncollapsed()->isEnabled());
    EXPECT_FALSE(menu->itemCollapsed()->isEnabled());
}

TEST_F(MenuTest, CutAndCopyTakeNoStepAndChangeNoTask)
{
    GanttContextMenu *menu = controller->ganttContextMenu();
    select({g});
    const QString before = describe();
    const size_t steps = undoSteps();
    menu->validate();
    // Nothing has been cut or copied yet, so there is nothing to paste.
    EXPECT_FALSE(menu->itemPaste()->isEnabled());
    menu->itemCopy()->trigger();
    EXPECT_EQ(document->dataContainer()->tasksIDsForCopy(), QList<qint64>{g});
    menu->itemCut()->trigger();
    // Copy keeps the selected group alone, while cut lists the group together with its child x.
    // Cutting also empties the copy list, so that only one of the two is in force.
    EXPECT_EQ(document->dataContainer()->tasksIDsForMove(), (QSet<qint64>{g, x}));
    EXPECT_TRUE(document->dataContainer()->tasksIDsForCopy().isEmpty());
    // Cutting only marks the tasks. They stay in the plan, and no undo step is due for the
    // marking.
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(describe(), before);
    menu->validate();
    EXPECT_TRUE(menu->itemPaste()->isEnabled());
}

TEST_F(MenuTest, TheTypeSubmenuChangesTheKindAsOneStep)
{
    GanttContextMenu *menu = controller->ganttContextMenu();
    select({c});
    menu->validate();
    const QList<QAction *> kinds = menu->subMenuChangeTaskType()->actions(); // Task, Group, Milestone
    // The check mark shows the present kind, and choosing that kind again must not leave an undo
    // step that changes nothing.
    EXPECT_TRUE(kinds.at(0)->isChecked());
    const size_t steps = undoSteps();
    kinds.at(0)->trigger(); // already a task: nothing
    EXPECT_EQ(undoSteps(), steps);
    kinds.at(2)->trigger();
    // The task keeps its identifier through the change of kind, so c still finds it.
    EXPECT_EQ(task(c)->taskType(), int(kMileStoneKind));
    EXPECT_EQ(undoSteps(), steps + 1);
}

TEST_F(MenuTest, ThePasteSubmenuAsksWhereAndReselectsBeforeBeforeAndInside)
{
    GanttContextMenu *menu = controller->ganttContextMenu();
    select({a});
    menu->itemCopy()->trigger();
    // The target is given as a function, so the menu can ask for it when it needs it and not when
    // it is set up.
    menu->setPasteTarget([this] { return c; });
    menu->validate();
    ASSERT_NE(menu->itemPaste()->menu(), nullptr);

    // The position menu alone, on a document nobody carries out requests for.
    VLDocument quiet;
    // Captured by reference below and changed after the menu has been built, which is how the test
    // tells a late read from an early one.
    qint64 target = a;
    std::unique_ptr<QMenu> positions(makePastePositionMenu(&quiet, [&target] { return target; }, nullptr));
    QStringList posts;
    for (const char *name : {"SelectTask", "MoveCopyInPosition"}) {
        // Records the requests as short texts in the order they arrive, the paste ones as
        // position@identifier. The observers belong to this fixture and are removed in TearDown.
        NotificationCenter::defaultCenter().addObserver(this, QString::fromLatin1(name), [&posts](const Notification &n) {
            if (n.name == QStringLiteral("SelectTask"))
                posts << QStringLiteral("SelectTask:%1").arg(n.object.isNull() ? "null" : "ids");
            else
                posts << QStringLiteral("Paste:%1@%2")
                             .arg(n.object.toMap().value("position").toInt())
                             .arg(n.object.toMap().value("ID").toLongLong());
        });
    }
    // Read when chosen, not when the menu was made.
    target = c;
    const QString at = QString::number(c);
    struct Case
    {
        int index;
        const char *title;
        QStringList expected;
    };
    // The position numbers do not follow the order of the entries: Before sends 0, Inside sends 2
    // and After sends 1. Before and Inside first send a selection with no identifiers; After sends
    // the paste request alone.
    const Case cases[] = {
        {0, "Before", {"SelectTask:null", "Paste:0@" + at}},
        {1, "Inside", {"SelectTask:null", "Paste:2@" + at}},
        {2, "After", {"Paste:1@" + at}},
    };
    for (const Case &test : cases) {
        posts.clear();
        EXPECT_EQ(positions->actions().at(test.index)->text(), QString::fromLatin1(test.title));
        positions->actions().at(test.index)->trigger();
        // Comparing whole lists checks the order and the number of requests too, so a missing,
        // extra or late selection request fails.
        EXPECT_EQ(posts, test.expected) << test.title;
    }
    std::unique_ptr<QMenu> paste(makePasteMenu(&quiet, nullptr));
    posts.clear();
    paste->actions().at(0)->trigger();
    // The first entry of the general paste menu asks for no place: it sends position 3 with -1 in
    // the place of a task.
    EXPECT_EQ(posts, QStringList{"Paste:3@-1"});
}

// The window's Edit actions own Ctrl+Z, Ctrl+C and Delete: each key does its one thing once in the
// chart and in the outline, and a cell editor keeps its own.
TEST_F(MenuTest, EditKeysReachTheFocusedViewOnceAndSpareACellEditor)
{
    QWidget *window = controller->window();
    window->activateWindow();
    // Key presses and focus need an active window, so the test stops here if the platform does not
    // grant it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    int undos = 0, copies = 0, deletes = 0;
    auto &center = NotificationCenter::defaultCenter();
    // Counting notifications, not results, shows a key that is handled twice, even where the
    // second handling would change nothing more.
    center.addObserver(this, QStringLiteral("WillUndo"), [&](const Notification &) { ++undos; });
    center.addObserver(this, QStringLiteral("MoveCopyModeChanged"), [&](const Notification &) { ++copies; });
    center.addObserver(this, QStringLiteral("GDeleteTask"), [&](const Notification &) { ++deletes; });
    struct Case
    {
        const char *name;
        // A function, because the cell editor does not exist until the case opens it and the focus
        // widget is only known then.
        std::function<QWidget *()> focus;
        int expected;
        qint64 selected; // each case its own task: Delete takes it away
    };
    const Case cases[] = {
        {"chart", [&]() -> QWidget * { return chart(); }, 1, b},
        {"outline", [&]() -> QWidget * { return outline(); }, 1, a},
        {"cell editor", [&]() -> QWidget * {
             // Opens the editor for c in the first column. The editor takes the focus, so the
             // focus widget is the field that the keys should reach.
             installGanttTableCellEditors();
             outline()->edit(outline()->tableModel()->indexForTask(c, 0));
             return QApplication::focusWidget();
         }, 0, c},
    };
    for (const Case &test : cases) {
        select({test.selected});
        // Gives Ctrl+Z a step to take back while leaving the direction as it was, forward.
        action(C::Backward)->trigger(); // something to undo
        action(C::Forward)->trigger();
        QCoreApplication::processEvents();
        select({test.selected});
        QWidget *target = test.focus();
        ASSERT_NE(target, nullptr) << test.name;
        target->setFocus();
        QCoreApplication::processEvents();
        // Set to zero only after the preparations, so that just the three keys below are counted.
        undos = copies = deletes = 0;
        QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
        // The focus widget is asked for again before each key, because the key before it may have
        // moved the focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        EXPECT_EQ(undos, test.expected) << test.name;
        EXPECT_EQ(copies, test.expected) << test.name;
        EXPECT_EQ(deletes, test.expected) << test.name;
        // In the editor the keys belong to the text, so typing and erasing a character must not
        // reach the command that deletes the task.
        if (test.expected == 0) {
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("xy"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
            EXPECT_EQ(deletes, 0) << "Backspace while typing";
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCoreApplication::processEvents();
    }
}

TEST_F(MenuTest, TheCompletionKeysFireOnceWithTheEditorMenuBuilt)
{
    QWidget *window = controller->window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    select({a});
    chart()->setFocus();
    QTest::keyClick(chart(), Qt::Key_Equal, Qt::AltModifier);
    // One press adds ten percent. A key handled twice would give 20 here, and the opposite key
    // must lead back to exactly zero.
    EXPECT_FLOAT_EQ(static_cast<Task *>(task(a))->completed(), 10.0f);
    QTest::keyClick(chart(), Qt::Key_Minus, Qt::AltModifier);
    EXPECT_FLOAT_EQ(static_cast<Task *>(task(a))->completed(), 0.0f);
    // The menu's items are the same two actions, showing their keys.
    QMenu *completed = commands()->menu(QStringLiteral("Editor"))->findChild<QMenu *>(QStringLiteral("Completed"));
    ASSERT_NE(completed, nullptr);
    // Compares the action objects themselves. Qt treats one key held by two separate actions as
    // ambiguous and triggers neither, so the menu has to show the window's own actions and not
    // copies with the same key.
    EXPECT_EQ(completed->actions(),
              (QList<QAction *>{controller->increaseCompletionAction(), controller->decreaseCompletionAction()}));
    EXPECT_EQ(controller->increaseCompletionAction()->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Equal));
    EXPECT_EQ(controller->decreaseCompletionAction()->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Minus));
}

// A resource held by all selected tasks is checked, by some is mixed; groups count only as holders,
// and identifiers without a task are skipped.
TEST_F(MenuTest, AssignedResourceShowsHowTheSelectionHoldsEachResource)
{
    // The resource starts out with a, b and x, which leaves c as the task without it.
    const qint64 r = project->addResource();
    static_cast<Task *>(task(a))->addResourceWithID(r);
    static_cast<Task *>(task(b))->addResourceWithID(r);
    static_cast<Task *>(task(x))->addResourceWithID(r);
    QMenu *assigned = commands()->menu(QStringLiteral("Editor"))->findChild<QMenu *>(QStringLiteral("Assigned Resource"));
    ASSERT_NE(assigned, nullptr);
    QStringList posts;
    for (const char *name : {"WillSelectAssignments", "WillDeleteAssignments"}) {
        NotificationCenter::defaultCenter().addObserver(this, QString::fromLatin1(name), [&posts](const Notification &n) {
            posts << n.name;
        });
    }
    struct Case
    {
        const char *name;
        QList<qint64> selection;
        // Checked and mixed are never both set: the first stands for a resource held throughout
        // the selection, the second for one held in part.
        bool enabled, checked, mixed;
        // The notification that choosing the entry should send, or null when the entry is disabled
        // and is not triggered.
        const char *choice;
    };
    // Choosing a fully held resource asks to take it away, while a partly held or missing one is
    // asked for. With a and c selected only a holds it, so the entry is mixed and the request is
    // to assign.
    const Case cases[] = {
        {"nothing selected", {}, false, false, false, nullptr},
        {"all hold it", {a, b}, true, true, false, "WillDeleteAssignments"},
        {"a missing identifier is skipped", {a, 9999, b}, true, true, false, "WillDeleteAssignments"},
        {"some hold it", {a, c}, true, false, true, "WillSelectAssignments"},
        {"none holds it", {c}, true, false, false, "WillSelectAssignments"},
        // g's only child x holds it: the group holds it too, whether or not x is selected with it.
        {"a group alone holds what its children hold", {g}, true, false, true, "WillSelectAssignments"},
        {"a group with all its children", {g, x}, true, false, true, "WillSelectAssignments"},
    };
    for (const Case &test : cases) {
        // The choice of the case before is carried out: a and b hold the resource again, c does not.
        for (qint64 holder : {a, b}) {
            if (!task(holder)->resources().contains(r))
                static_cast<Task *>(task(holder))->addResourceWithID(r);
        }
        if (task(c)->resources().contains(r))
            static_cast<Task *>(task(c))->removeResourceWithID(r);
        select(test.selection);
        // Brings the submenu up to date for the new selection, so the entry has to be looked up
        // after this signal.
        emit assigned->aboutToShow();
        QAction *item = nullptr;
        for (QAction *candidate : assigned->actions()) {
            // The entry is found by the resource's identifier, which does not depend on its title
            // or on the dash in front of it.
            if (candidate->property("resourceID").toLongLong() == r)
                item = candidate;
        }
        ASSERT_NE(item, nullptr) << test.name;
        EXPECT_EQ(item->isEnabled(), test.enabled) << test.name;
        EXPECT_EQ(item->isChecked(), test.checked) << test.name;
        // The partly held state is shown by a dash before the name, since the check mark can only
        // say yes or no.
        EXPECT_EQ(item->text().startsWith(QStringLiteral("– ")), test.mixed) << test.name;
        // Cleared just before the trigger, so that the first text recorded is the answer to this
        // choice. Reading it with value(0) gives an empty string if nothing was sent, which fails
        // the comparison without reading past the end.
        posts.clear();
        if (test.choice) {
            item->trigger();
            EXPECT_EQ(posts.value(0), QString::fromLatin1(test.choice)) << test.name;
        }
    }
}

} // namespace
