/*
 * Drives the strip at the top of a real shell window and checks which bar it installs, which items
 * are enabled and what a press does. Every test starts from the small plan that SetUp builds,
 * changes the selection through the same notification and controller calls the chart uses, and
 * then reads the strip or its manager. A task selection refreshes the strip after a delay, so
 * tests either wait for the manager's refreshed signal or deliberately leave refreshes pending.
 * Item state and widget state are read separately, because a button also depends on its menu
 * command.
 */
#include "testsupport/TestSupport.h"
#include "../ShellFixture.h"

#include "app/window/MainViewController.h"
#include "app/touchstrip/TQTouchBar.h"
#include "app/touchstrip/TouchBarItemCompletion.h"
#include "app/touchstrip/TouchBarItemTaskColor.h"
#include "app/touchstrip/TouchBarItems.h"
#include "app/touchstrip/TouchBarManager.h"
#include "app/touchstrip/TouchStrip.h"
#include "app/touchstrip/TouchStripCustomizeDialog.h"
#include "app/menus/WindowCommands.h"
#include "editing/ProjectOrganizer.h"
#include "editing/UndoRedoManager.h"
#include "inspectors/BaselineSheet.h"
#include "model/Project.h"
#include "platform/NotificationCenter.h"
#include "print/ReportsWindowController.h"
#include "model/Group.h"
#include "model/MileStone.h"
#include "model/Task.h"

#include <QAction>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace shelltest;

namespace {

using C = WindowCommands;

// A window on the plan a, b, c, milestone m, group g holding x, shown with its strip.
class TouchStripTest : public ShellTest
{
protected:
    struct Window
    {
        MainWindowController *controller = nullptr;
        VLDocument *document = nullptr;
        // Task identifiers within this window's own document, 0 until openPlan fills them in. They
        // are not unique across documents, so look them up through the project of the same Window.
        qint64 a = 0, b = 0, c = 0, m = 0, g = 0, x = 0;
        Project *project() const { return document->project(); }
        TouchBarManager *manager() const { return controller->touchBarManager(); }
        TouchStrip *strip() const { return controller->touchStrip(); }
    };

    void SetUp() override
    {
        ShellTest::SetUp();
        w = openPlan();
    }

    // Empties an untitled document and rebuilds it in a fixed outline order, which gives positions
    // a 0, b 1, c 2, m 3, g 4, x 5. The expected moves in the tests depend on this order. It can
    // be called again for a second window beside w.
    Window openPlan()
    {
        Window win;
        win.controller = openUntitled();
        EXPECT_NE(win.controller, nullptr);
        win.document = win.controller->document();
        Project *project = win.project();
        testsupport::removeAllTasks(project);
        // Adds a task after the given one and returns its identifier, so passing the previous
        // result on keeps the outline in order. The first call passes -1 because the emptied
        // project has no task to follow.
        auto add = [project](int kind, qint64 after, const char *title) {
            const qint64 id = project->addNewTask(kind, after);
            project->taskFromID(id)->title(QString::fromLatin1(title));
            return id;
        };
        win.a = add(kTaskKind, -1, "a");
        win.b = add(kTaskKind, win.a, "b");
        win.c = add(kTaskKind, win.b, "c");
        win.m = add(kMileStoneKind, win.c, "m");
        win.g = add(kGroupKind, win.m, "g");
        win.x = add(kTaskKind, win.g, "x");
        // Adding x after g places it in the outline but does not make it a child; setting the
        // father does. Without this, g would be an empty group and x a top-level task.
        project->taskFromID(win.x)->father(win.g);
        win.controller->window()->show();
        // Posted once the tree is complete, with the document as sender, so that the chart loads
        // the finished plan. The short wait below lets the event loop run before a test begins.
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("ReloadAllInGanttView"), QVariant(),
                                                             win.document);
        QTest::qWait(20);
        return win;
    }

    // The selection as the chart hands it over, then the strip's delayed refresh.
    static void select(const Window &win, const QList<qint64> &ids)
    {
        // Selecting through the notification makes the chart report the selection to the window by
        // itself, in addition to the direct call below. One select therefore schedules two
        // refreshes.
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("SelectTask"), QVariant::fromValue(ids),
                                                             win.document);
        win.project()->generateBlocks(ids);
        win.controller->selectionRowsWasChanged(ids, nullptr);
        // Brings the menu actions up to date with the new selection at once, so a test may read an
        // action's enabled state without waiting for the strip.
        win.controller->commands()->invalidate();
        win.controller->commands()->validate();
    }
    // Polls in steps of 10 ms, up to 300 times, so it gives up after about three seconds. The
    // condition is evaluated once more at the end, which means a change during the last wait still
    // counts.
    static bool waitUntil(const std::function<bool()> &condition)
    {
        for (int i = 0; i < 300 && !condition(); ++i)
            QTest::qWait(10);
        return condition();
    }
    // Selects, then waits for the refresh a task selection schedules.
    static void selectAndSettle(const Window &win, const QList<qint64> &ids)
    {
        // The spy has to exist before the selection is made, or an early refresh would go
        // uncounted.
        QSignalSpy refreshed(win.manager(), &TouchBarManager::refreshed);
        select(win, ids);
        // An empty selection is not made to wait for the signal, since the scheduled refresh
        // belongs to task selections; the short wait below is all it gets.
        if (!ids.isEmpty()) {
            EXPECT_TRUE(waitUntil([&] { return refreshed.count() > 0; }));
        }
        // The wait above ends at the first refresh, so this gives the second one of the pair time
        // to arrive.
        QTest::qWait(10);
    }
    // Unlike the static overload taking a Window, this one waits for the refresh. Use the static
    // one where a refresh must still be pending afterwards.
    void select(const QList<qint64> &ids) { selectAndSettle(w, ids); }

    // Gives null when the shown item is not a command item, such as a slider or a segment item, so
    // check the result before using it.
    TouchBarCommandItem *button(const QString &identifier) const
    {
        return qobject_cast<TouchBarCommandItem *>(w.strip()->shownItem(identifier));
    }

    Window w;
};

// Which bar each selection installs, what it shows, and which moves and collapses it offers.
TEST_F(TouchStripTest, EachSelectionInstallsItsBarWithItsMoveAndCollapseStates)
{
    // One selection and the strip expected for it. The cases run in one window without a reset, so
    // each also checks the change from the bar before it.
    struct Case
    {
        const char *name;
        QList<qint64> selection;
        const char *bar;
        // up, down, left, right, as the strip offers them
        std::array<bool, 4> moves;
        // expand, collapse of the selected groups
        std::array<bool, 2> collapse;
    };
    // The number of identifiers picks the bar: one gives 2_1, or 2_3 for a group, and two give
    // 2_2, even when 9999 names no task. Moves of separate blocks add up: m allows up, down and
    // right, x allows up and left, so together they offer all four. With g and x the child lies
    // inside the group's block, so left is not offered although x alone would have it.
    const Case cases[] = {
        {"first top-level task", {w.a}, "com.velmora.touchbar2_1", {false, true, false, false}, {false, false}},
        {"milestone is no group", {w.m}, "com.velmora.touchbar2_1", {true, true, false, true}, {false, false}},
        {"last child, last in the outline", {w.x}, "com.velmora.touchbar2_1", {true, false, true, false}, {false, false}},
        {"expanded group", {w.g}, "com.velmora.touchbar2_3", {true, false, false, true}, {false, true}},
        {"group with its child: the group counts", {w.g, w.x}, "com.velmora.touchbar2_2", {true, false, false, true},
         {false, true}},
        {"positions 3 and 5: two blocks", {w.m, w.x}, "com.velmora.touchbar2_2", {true, true, true, true},
         {false, false}},
        {"unknown identifier", {9999}, "com.velmora.touchbar2_1", {false, false, false, false}, {false, false}},
    };
    for (const Case &test : cases) {
        select(test.selection);
        TQTouchBar *bar = w.strip()->touchBar();
        ASSERT_NE(bar, nullptr) << test.name;
        EXPECT_EQ(bar->customizationIdentifier(), QString::fromLatin1(test.bar)) << test.name;
        // With no arrangement stored, the strip shows exactly the bar's defaults, in their order.
        EXPECT_EQ(w.strip()->shownItemIdentifiers(), bar->defaultItemIdentifiers()) << test.name;
        const QString moves[] = {"touchBarItemMoveUp", "touchBarItemMoveDown", "touchBarItemMoveLeft",
                                 "touchBarItemMoveRight"};
        for (int i = 0; i < 4; ++i) {
            TouchBarCommandItem *move = button(moves[i]);
            ASSERT_NE(move, nullptr) << test.name << " " << moves[i].toStdString();
            // The first check reads the strip's own rule, the second the widget the user presses.
            // They agree here because the menu commands allow the same moves.
            EXPECT_EQ(move->isItemEnabled(), test.moves[size_t(i)]) << test.name << " " << moves[i].toStdString();
            EXPECT_EQ(move->view()->isEnabled(), test.moves[size_t(i)]) << test.name << " " << moves[i].toStdString();
        }
        // Taken from the manager rather than the strip, because bar 2_1 does not show this item by
        // default.
        TouchBarSegmentItem *segments = w.manager()->touchBarItemCollapse();
        EXPECT_EQ(segments->isEnabledForSegment(0), test.collapse[0]) << test.name;
        EXPECT_EQ(segments->isEnabledForSegment(1), test.collapse[1]) << test.name;
    }
}

TEST_F(TouchStripTest, TheEmptySelectionShowsBarOneWithTheCollapseAllState)
{
    // Starting from a task selection makes the empty one a real change, from bar 2_1 back to bar
    // 1.
    select({w.a});
    select({});
    TouchBarManager *manager = w.manager();
    ASSERT_EQ(w.strip()->touchBar(), manager->touchBar1());
    EXPECT_EQ(w.strip()->shownItemIdentifiers(),
              QStringList({"touchBarItemAddTask", "touchBarItemAddMilestone", "touchBarItemAddGroup",
                           "touchBarItemCollapseExpandAll", "touchBarItemSetBaseline", "touchBarItemReports",
                           "touchBarItemInfo"}));
    TouchBarSegmentItem *all = manager->touchBarItemCollapseAll();
    // Every group expanded: only collapsing is offered; pressing it turns the offer round.
    EXPECT_FALSE(all->isEnabledForSegment(0));
    EXPECT_TRUE(all->isEnabledForSegment(1));
    // The click goes through the real segment button, so the path from widget to item to model is
    // covered, not just the item's state.
    auto *view = qobject_cast<TouchStripSegments *>(all->view());
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(view->segment(1), Qt::LeftButton);
    // The cast holds because openPlan created g with kGroupKind.
    EXPECT_TRUE(static_cast<Group *>(w.project()->taskFromID(w.g))->collapsedInUI());
    EXPECT_TRUE(all->isEnabledForSegment(0));
    EXPECT_FALSE(all->isEnabledForSegment(1));
    EXPECT_TRUE(view->segment(0)->isEnabled());
    EXPECT_FALSE(view->segment(1)->isEnabled());

    // Expanding the selected groups with nothing selected changes nothing, yet the press shows.
    TouchBarSegmentItem *selected = manager->touchBarItemCollapse();
    // Called on the item directly, since bar 1 does not show it. The model stays as it was, with g
    // collapsed, yet the segments flip to expand off and collapse on.
    selected->segmentAction(0);
    EXPECT_TRUE(static_cast<Group *>(w.project()->taskFromID(w.g))->collapsedInUI());
    EXPECT_FALSE(selected->isEnabledForSegment(0));
    EXPECT_TRUE(selected->isEnabledForSegment(1));

    // A collapse made elsewhere (the menu) reaches the strip.
    w.controller->commands()->action(C::ExpandAll)->trigger();
    EXPECT_FALSE(static_cast<Group *>(w.project()->taskFromID(w.g))->collapsedInUI());
    // Read straight after the trigger with no event loop in between, so the strip has to follow
    // the menu synchronously.
    EXPECT_FALSE(all->isEnabledForSegment(0));
    EXPECT_TRUE(all->isEnabledForSegment(1));
}

// With no group left there is nothing to expand or collapse, so both segments are off, where a
// plan with one expanded group gives off and on.
TEST_F(TouchStripTest, AProjectWithoutGroupsOffersNeitherCollapseAllSegment)
{
    w.project()->removeTask(w.x);
    w.project()->removeTask(w.g);
    // Selecting a task and clearing it again makes the strip judge the collapse-all segments anew
    // after the removals.
    select({w.a});
    select({});
    EXPECT_FALSE(w.manager()->touchBarItemCollapseAll()->isEnabledForSegment(0));
    EXPECT_FALSE(w.manager()->touchBarItemCollapseAll()->isEnabledForSegment(1));
}

// A strip button and its menu item run one action.
TEST_F(TouchStripTest, EachButtonRunsTheCommandOfItsMenuItem)
{
    // The selection, action and check are functions so that they are evaluated at their case's
    // turn, after the earlier cases have changed the plan.
    struct Case
    {
        const char *identifier;
        std::function<QList<qint64>()> selection;
        std::function<QAction *()> action;
        std::function<bool()> done;
    };
    auto command = [this](C::Command which) { return [this, which] { return w.controller->commands()->action(which); }; };
    // Finds a task by title, so titles in the plan must stay unique. The result is -1 when no task
    // has the title.
    auto position = [this](const char *title) {
        for (const auto &[id, task] : w.project()->allTasks()) {
            if (task->title() == QLatin1String(title))
                return task->currentPosition();
        }
        return qint64(-1);
    };
    // A top-level task gives -1, so a missing task needs a different answer, -2. The ungroup case
    // relies on this: fatherOf("g") == -2 means that the group itself is gone.
    auto fatherOf = [this](const char *title) {
        for (const auto &[id, task] : w.project()->allTasks()) {
            if (task->title() == QLatin1String(title))
                return task->father();
        }
        return qint64(-2);
    };
    // Counted once before the loop. Nothing is undone between cases, so the three adding cases
    // expect one, two and three tasks more than this.
    const size_t tasks = w.project()->allTasks().size();
    // The order matters. Move down and move right are each followed by their opposite on the same
    // task, which restores the plan, and grouping a and b leaves g intact for the ungroup case.
    const Case cases[] = {
        {"touchBarItemAddTask", [] { return QList<qint64>{}; }, command(C::AddTask),
         [&] { return w.project()->allTasks().size() == tasks + 1; }},
        {"touchBarItemAddMilestone", [] { return QList<qint64>{}; }, command(C::AddMilestone),
         [&] { return w.project()->allTasks().size() == tasks + 2; }},
        {"touchBarItemAddGroup", [] { return QList<qint64>{}; }, command(C::AddGroup),
         [&] { return w.project()->allTasks().size() == tasks + 3; }},
        {"touchBarItemMoveDown", [&] { return QList<qint64>{w.a}; }, command(C::MoveDown),
         [&] { return position("a") > position("b"); }},
        {"touchBarItemMoveUp", [&] { return QList<qint64>{w.a}; }, command(C::MoveUp),
         [&] { return position("a") < position("b"); }},
        {"touchBarItemMoveRight", [&] { return QList<qint64>{w.c}; }, command(C::MoveRight),
         [&] { return fatherOf("c") != -1; }},
        {"touchBarItemMoveLeft", [&] { return QList<qint64>{w.c}; }, command(C::MoveLeft),
         [&] { return fatherOf("c") == -1; }},
        {"touchBarItemGroupe", [&] { return QList<qint64>{w.a, w.b}; }, command(C::Group),
         [&] { return fatherOf("a") != -1 && fatherOf("a") == fatherOf("b"); }},
        {"touchBarItemUngroupe", [&] { return QList<qint64>{w.g}; }, command(C::Ungroup),
         [&] { return fatherOf("g") == -2; }},
        {"touchBarItemSetBaseline", [] { return QList<qint64>{}; }, command(C::SetBaseline),
         [&] { return w.controller->window()->findChild<NewBaselineWindowController *>() != nullptr; }},
        {"touchBarItemReports", [] { return QList<qint64>{}; }, [&] { return w.controller->reportsAction(); },
         [&] { return w.controller->reportsWindowController() != nullptr; }},
        {"touchBarItemInfo", [] { return QList<qint64>{}; }, command(C::Inspectors),
         [&] { return !w.controller->splitViewController()->isInspectorCollapsed(); }},
    };
    // The inspectors must start collapsed, or the info case would find them open before its button
    // was pressed, and the press would close them.
    w.controller->splitViewController()->setInspectorCollapsed(true);
    for (const Case &test : cases) {
        const QString identifier = QString::fromLatin1(test.identifier);
        select(test.selection());
        TouchBarCommandItem *item = button(identifier);
        ASSERT_NE(item, nullptr) << test.identifier;
        auto *view = qobject_cast<QToolButton *>(item->view());
        ASSERT_NE(view, nullptr) << test.identifier;
        ASSERT_TRUE(view->isEnabled()) << test.identifier;
        // The spy watches the menu's action while the click goes to the strip's button, so a count
        // of 1 proves that both share it and that it ran once.
        QSignalSpy triggered(test.action(), &QAction::triggered);
        const size_t steps = w.document->undoManager()->undoArr().size();
        QTest::mouseClick(view, Qt::LeftButton);
        // Lets whatever the command queued run before its result is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(triggered.count(), 1) << test.identifier;
        EXPECT_TRUE(test.done()) << test.identifier;
        // Model commands take one step each, like their menu items.
        const bool model = !identifier.contains("Baseline") && !identifier.contains("Reports") &&
                           !identifier.contains("Info");
        // Baseline, reports and info open or show something without changing the plan here, so the
        // undo list keeps its length; the other nine commands add one entry.
        EXPECT_EQ(w.document->undoManager()->undoArr().size(), steps + (model ? 1 : 0)) << test.identifier;
        // Dismisses the baseline sheet so that the reports and info cases run without it.
        if (auto *sheet = w.controller->window()->findChild<NewBaselineWindowController *>())
            sheet->reject();
    }
}

// Where the menu item is off, the strip's button is off too, whatever the strip's own rule says.
TEST_F(TouchStripTest, AButtonIsOffWhereItsCommandIsOff)
{
    // Two plain tasks install bar 2_2, which shows the ungroup button. Neither is a group, so the
    // menu command is off while the strip's own rule still says on.
    select({w.a, w.b});
    TouchBarCommandItem *ungroup = button("touchBarItemUngroupe");
    ASSERT_NE(ungroup, nullptr);
    EXPECT_TRUE(ungroup->isItemEnabled());
    EXPECT_FALSE(w.controller->commands()->action(C::Ungroup)->isEnabled());
    EXPECT_FALSE(ungroup->view()->isEnabled());
    // In the network diagram no move is offered.
    select({w.m});
    w.controller->setViewMode(1);
    // The commands judge the new view mode when validated; the selection itself has not changed,
    // so no refresh would do it.
    w.controller->commands()->validate();
    // For m the strip's rule still allows moving up, as it does in the chart, so it is the command
    // that turns the button off.
    EXPECT_TRUE(button("touchBarItemMoveUp")->isItemEnabled());
    EXPECT_FALSE(button("touchBarItemMoveUp")->view()->isEnabled());
}

// Each window's strip follows its own document's selection, whichever window is in front.
TEST_F(TouchStripTest, TwoWindowsKeepTheirOwnStrips)
{
    Window other = openPlan();
    ASSERT_NE(other.controller, w.controller);
    // The same identifiers name different tasks in the two documents.
    ASSERT_EQ(other.a, w.a);
    static_cast<Task *>(w.project()->taskFromID(w.a))->completed(30.0f);
    w.project()->taskFromID(w.a)->setColorValue(QColor(0xD0, 0x40, 0x40));
    static_cast<Task *>(other.project()->taskFromID(other.a))->completed(70.0f);
    other.project()->taskFromID(other.a)->setColorValue(QColor(0x40, 0x40, 0xD0));

    QSignalSpy refreshedHere(w.manager(), &TouchBarManager::refreshed);
    QSignalSpy refreshedThere(other.manager(), &TouchBarManager::refreshed);
    // Neither call waits, so refreshes of both windows are pending together when the other window
    // is brought to the front.
    select(w, {w.a});
    select(other, {other.a, other.b});
    other.controller->window()->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return refreshedHere.count() > 0 && refreshedThere.count() > 0; }));

    EXPECT_EQ(w.strip()->touchBar(), w.manager()->touchBar2_1());
    EXPECT_EQ(other.strip()->touchBar(), other.manager()->touchBar2_2());
    EXPECT_DOUBLE_EQ(w.manager()->touchBarItemCompletion()->value(), 30.0);
    // Two tasks are selected here but only a was given a completion, and the slider shows its 70.
    EXPECT_DOUBLE_EQ(other.manager()->touchBarItemCompletion()->value(), 70.0);
    EXPECT_EQ(w.manager()->touchBarItemTaskColor()->selectedColor(), QColor(0xD0, 0x40, 0x40));
    EXPECT_EQ(other.manager()->touchBarItemTaskColor()->selectedColor(), QColor(0x40, 0x40, 0xD0));
    // One strip's items are not the other's.
    EXPECT_NE(w.strip()->shownItem("touchBarItemAddTask"), other.strip()->shownItem("touchBarItemAddTask"));
}

TEST_F(TouchStripTest, AWindowClosedDuringAPendingRefreshIsLeftAlone)
{
    Window other = openPlan();
    selectAndSettle(other, {other.b});
    const double otherValue = other.manager()->touchBarItemCompletion()->value();
    // Changed in the model without a new selection. A stray refresh of this strip would pick up
    // 55, so an unchanged slider shows that none took place.
    static_cast<Task *>(other.project()->taskFromID(other.b))->completed(55.0f);

    // A QPointer turns null when the manager is destroyed, which lets the test check for that
    // without touching a dead object.
    QPointer<TouchBarManager> manager = w.manager();
    QSignalSpy refreshed(manager.data(), &TouchBarManager::refreshed);
    // Leaves the refresh pending, so that the window closes before it can run.
    select(w, {w.a, w.b});
    w.controller->window()->close();
    // Gives the pending refresh time to fire if it is going to, and the deletions are then flushed
    // before the manager is checked. Nothing goes through w after this.
    QTest::qWait(300);
    flushDeletes();
    EXPECT_EQ(refreshed.count(), 0);
    EXPECT_TRUE(manager.isNull());
    // The other window's strip was not refreshed from the closed one's selection.
    EXPECT_DOUBLE_EQ(other.manager()->touchBarItemCompletion()->value(), otherValue);
}

TEST_F(TouchStripTest, PendingRefreshesEachKeepTheirSelection)
{
    static_cast<Task *>(w.project()->taskFromID(w.a))->completed(10.0f);
    static_cast<Task *>(w.project()->taskFromID(w.b))->completed(20.0f);
    QSignalSpy refreshed(w.manager(), &TouchBarManager::refreshed);
    select(w, {w.a});
    // Selected while the refreshes for a are still pending. Two selections of two refreshes each
    // make the four awaited below; merging them would leave the count short.
    select(w, {w.b});
    // Each selection reaches the window twice: from the chart and from the test.
    EXPECT_TRUE(waitUntil([&] { return refreshed.count() >= 4; }));
    // The refreshes for a show 10 and those for b come after them, so the slider ends at 20.
    EXPECT_DOUBLE_EQ(w.manager()->touchBarItemCompletion()->value(), 20.0);
}

// The arrangement chosen in the dialog is kept per bar and comes back in the next window.
TEST_F(TouchStripTest, TheCustomizedArrangementIsKeptAndRestored)
{
    select({w.a});
    TQTouchBar *bar = w.manager()->touchBar2_1();
    ASSERT_EQ(w.strip()->touchBar(), bar);
    w.controller->commands()->action(C::CustomizeTouchBar)->trigger();
    // Triggering the command returns with the dialog still open, as a child of the window, so the
    // test can work on it.
    auto *dialog = w.controller->window()->findChild<TouchStripCustomizeDialog *>();
    ASSERT_NE(dialog, nullptr);
    QListWidget *list = dialog->list();
    // Offered: the defaults ticked first, then the rest unticked; the character picker never.
    ASSERT_EQ(list->count(), bar->customizationAllowedItemIdentifiers().size());
    EXPECT_EQ(dialog->chosenIdentifiers(), bar->defaultItemIdentifiers());
    // Untick Add Task, bring Bar Color in and move it to the front.
    list->item(0)->setCheckState(Qt::Unchecked);
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->data(Qt::UserRole).toString() == "touchBarItemTaskColor") {
            list->item(row)->setCheckState(Qt::Checked);
            list->setCurrentRow(row);
        }
    }
    // The loop ends because the current row travels with the item that moveCurrent shifts, one
    // place up per call.
    while (list->currentRow() > 0)
        dialog->moveCurrent(-1);
    dialog->accept();
    // Seven defaults less Add Task plus the color item make seven again. The untouched defaults
    // keep their relative order.
    const QStringList chosen = {"touchBarItemTaskColor", "touchBarItemMoveUp", "touchBarItemMoveDown",
                                "touchBarItemMoveLeft", "touchBarItemMoveRight", "touchBarItemAssigments",
                                "touchBarItemComplition"};
    EXPECT_EQ(w.strip()->shownItemIdentifiers(), chosen);
    // Other bars keep their defaults.
    EXPECT_FALSE(w.manager()->touchBar2_2()->isCustomized());

    // This window has its own manager and bars, so the arrangement can reach it only by way of
    // what was stored.
    Window other = openPlan();
    selectAndSettle(other, {other.a});
    EXPECT_EQ(other.strip()->shownItemIdentifiers(), chosen);

    other.controller->commands()->action(C::CustomizeTouchBar)->trigger();
    auto *again = other.controller->window()->findChild<TouchStripCustomizeDialog *>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->chosenIdentifiers(), chosen);
    again->restoreDefaults();
    again->accept();
    // This bar belongs to the first window, while the defaults were restored in the second
    // window's dialog, so the state is shared between windows.
    EXPECT_FALSE(bar->isCustomized());
    EXPECT_EQ(other.strip()->shownItemIdentifiers(), bar->defaultItemIdentifiers());
    // The first window, still open, follows.
    EXPECT_EQ(w.strip()->shownItemIdentifiers(), bar->defaultItemIdentifiers());
}

TEST_F(TouchStripTest, AnArrangementNamingUnofferedItemsShowsOnlyOfferedOnes)
{
    // Stored under the bar's customization identifier. Of the four entries one is unknown, one is
    // not offered by bar 1 and one is a repeat, which leaves a single reports button.
    UserDefaults::standardUserDefaults().setObject(
        QStringList{"touchBarItemReports", "somethingElse", "touchBarItemComplition", "touchBarItemReports"},
        QStringLiteral("com.velmora.touchbar1"));
    // Leaving bar 1 and returning to it makes the strip build its items from the stored
    // arrangement.
    select({w.a});
    select({});
    EXPECT_EQ(w.strip()->shownItemIdentifiers(), QStringList{"touchBarItemReports"});
}

TEST_F(TouchStripTest, TheViewMenuShowsAndHidesTheStrip)
{
    QAction *toggle = w.controller->commands()->action(C::ShowTouchBar);
    // The check mark is brought up to date by validate, so it is called before each reading.
    w.controller->commands()->validate();
    EXPECT_TRUE(toggle->isChecked());
    toggle->trigger();
    // isHidden reports the strip's own setting, whereas isVisible would also depend on the window
    // around it.
    EXPECT_TRUE(w.strip()->isHidden());
    w.controller->commands()->validate();
    EXPECT_FALSE(toggle->isChecked());
    toggle->trigger();
    EXPECT_FALSE(w.strip()->isHidden());
}

// The manager's model without a strip: the six bars and what each offers.
TEST_F(TouchStripTest, TheSixBarsOfferTheirItems)
{
    TouchBarManager *manager = w.manager();
    struct Case
    {
        TQTouchBar *bar;
        const char *identifier;
        qsizetype defaults;
        qsizetype offered;
    };
    // Bars 1 and 4 offer nothing beyond their defaults, while 2_1 shows 7 of 16, so customizing it
    // can bring in nine more. Changing a bar's items means changing its counts here.
    const Case cases[] = {
        {manager->touchBar1(), "com.velmora.touchbar1", 7, 7},
        {manager->touchBar2_1(), "com.velmora.touchbar2_1", 7, 16},
        {manager->touchBar2_2(), "com.velmora.touchbar2_2", 9, 14},
        {manager->touchBar2_3(), "com.velmora.touchbar2_3", 7, 13},
        {manager->touchBar3(), "com.velmora.touchbar3", 5, 12},
        {manager->touchBar4(), "com.velmora.touchbar4", 1, 1},
    };
    for (const Case &test : cases) {
        EXPECT_EQ(test.bar->customizationIdentifier(), QString::fromLatin1(test.identifier));
        EXPECT_EQ(test.bar->defaultItemIdentifiers().size(), test.defaults) << test.identifier;
        EXPECT_EQ(test.bar->customizationAllowedItemIdentifiers().size(), test.offered) << test.identifier;
        for (const QString &item : test.bar->defaultItemIdentifiers())
            EXPECT_TRUE(test.bar->customizationAllowedItemIdentifiers().contains(item)) << test.identifier;
    }
    EXPECT_FALSE(manager->touchBar2_2()->customizationAllowedItemIdentifiers().contains("touchBarItemAssigments"));
    EXPECT_FALSE(manager->touchBar2_3()->customizationAllowedItemIdentifiers().contains("touchBarItemGroupe"));
    // Every item is one instance, except the inspectors button, made anew on each request.
    TQTouchBar *bar = manager->touchBar1();
    // Instances are shared between the bars of one manager, so an item's state carries over when
    // the strip changes bars.
    EXPECT_EQ(manager->makeItemForIdentifier(bar, "touchBarItemAddTask"),
              manager->makeItemForIdentifier(manager->touchBar3(), "touchBarItemAddTask"));
    TouchBarItem *info = manager->makeItemForIdentifier(bar, "touchBarItemInfo");
    EXPECT_NE(manager->makeItemForIdentifier(bar, "touchBarItemInfo"), info);
    // An identifier the manager does not build gives null, so callers have to allow for that.
    EXPECT_EQ(manager->makeItemForIdentifier(bar, TouchBarManager::kCharacterPickerIdentifier), nullptr);
    EXPECT_EQ(manager->makeItemForIdentifier(bar, "unknown"), nullptr);
}

} // namespace

namespace {

TEST_F(TouchStripTest, TheCompletionKeysMoveTheSlider)
{
    static_cast<Task *>(w.project()->taskFromID(w.a))->completed(40.0f);
    select({w.a});
    ASSERT_DOUBLE_EQ(w.manager()->touchBarItemCompletion()->value(), 40.0);
    // A disabled QAction ignores trigger(), so the action must be judged for the current selection
    // first.
    w.controller->commands()->validate();
    w.controller->increaseCompletionAction()->trigger();
    EXPECT_DOUBLE_EQ(w.manager()->touchBarItemCompletion()->value(), 50.0);
    select({w.m});
    w.controller->commands()->validate();
    w.controller->increaseCompletionAction()->trigger();
    // One press takes a task up by ten, from 40 to 50, but takes the milestone straight to 100.
    EXPECT_DOUBLE_EQ(w.manager()->touchBarItemCompletion()->value(), 100.0);
}

} // namespace

namespace {

// A new window's strip judges the collapse-all segments once the chart is there, without a click.
TEST_F(TouchStripTest, AFreshWindowOffersCollapseAll)
{
    // No selection is made in this window, so the state has to come from opening the plan alone.
    // The extra wait gives the chart time to load.
    Window fresh = openPlan();
    QTest::qWait(50);
    ASSERT_EQ(fresh.strip()->touchBar(), fresh.manager()->touchBar1());
    // Group g starts expanded, so expanding is off and collapsing is on, as after clearing a
    // selection.
    EXPECT_FALSE(fresh.manager()->touchBarItemCollapseAll()->isEnabledForSegment(0));
    EXPECT_TRUE(fresh.manager()->touchBarItemCollapseAll()->isEnabledForSegment(1));
}

} // namespace
