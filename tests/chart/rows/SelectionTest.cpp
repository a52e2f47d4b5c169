// Selecting rows: by request, by plain, Ctrl and Shift clicks, by the arrow keys, and into
// collapsed groups.

#include "../CommandsFixture.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <limits>

namespace charttest {
namespace {

// Clicks go straight to the keeper as calls, without mouse events, so the modifiers are passed as
// an argument.
class ChartSelection : public CommandsTest
{
protected:
    void click(const QString &name, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        keeper->selectBodyView(row(name), 1, modifiers);
    }
};

TEST_F(ChartSelection, ClicksSelectToggleAndExtend)
{
    // The selection is listed in the order the tasks were added, while the positions are ascending
    // row indexes. C and then A with Ctrl therefore gives the titles C, A but the positions 0, 2.
    // A Shift-click ranges from the last row clicked without Shift and leaves that anchor in
    // place: after B and Shift-E, Shift-A gives A, B. The range runs from top to bottom even when
    // the anchor is its lower end.
    const struct
    {
        const char *what;
        QList<std::pair<const char *, Qt::KeyboardModifiers>> clicks;
        QStringList selection;
        QList<qint64> positions;
    } cases[] = {
        {"plain click replaces", {{"A", Qt::NoModifier}, {"C", Qt::ControlModifier}, {"B", Qt::NoModifier}}, {"B"}, {1}},
        {"ctrl adds at the end", {{"C", Qt::NoModifier}, {"A", Qt::ControlModifier}}, {"C", "A"}, {0, 2}},
        {"ctrl on a selected row removes it", {{"C", Qt::NoModifier}, {"A", Qt::ControlModifier}, {"C", Qt::ControlModifier}}, {"A"}, {0}},
        {"ctrl and shift together is ctrl", {{"A", Qt::NoModifier}, {"C", Qt::ControlModifier | Qt::ShiftModifier}}, {"A", "C"}, {0, 2}},
        {"shift selects the range, far end last", {{"B", Qt::NoModifier}, {"E", Qt::ShiftModifier}}, {"B", "C", "D", "E"}, {1, 2, 3, 4}},
        {"a second shift replaces the range", {{"B", Qt::NoModifier}, {"E", Qt::ShiftModifier}, {"A", Qt::ShiftModifier}}, {"A", "B"}, {0, 1}},
        {"shift after ctrl adds the range to the toggled rows", {{"F", Qt::NoModifier}, {"B", Qt::ControlModifier}, {"D", Qt::ShiftModifier}}, {"F", "B", "C", "D"}, {1, 2, 3, 5}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new chart for each case keeps the selection and the anchor of the case before out of
        // it.
        buildChart(QStringLiteral("A,B,C,D,E,F"));
        // The log starts after the chart is built, so it counts only what the clicks post.
        PostLog log({QStringLiteral("ChangedSelectedTask")});
        for (const auto &[name, modifiers] : c.clicks)
            click(QString::fromLatin1(name), modifiers);
        EXPECT_EQ(selectedTitles(), c.selection);
        EXPECT_EQ(keeper->selectedRowsIndex(), c.positions);
        // Each click posts once, also one that only removes a row, and the last post carries the
        // whole selection in its order.
        EXPECT_EQ(log.count(QStringLiteral("ChangedSelectedTask")), c.clicks.size());
        EXPECT_EQ(log.last(QStringLiteral("ChangedSelectedTask")).value<QList<qint64>>(), organizer->selectedTaskID());
    }
}

TEST_F(ChartSelection, RequestsSetClearAndSelectEverything)
{
    buildChart(QStringLiteral("A,G{x,y},C"));
    selectTasks({QStringLiteral("C")});
    // A request sets both remembered rows, so a later Shift-click has an anchor even if nothing
    // was clicked. C has index 4 because A, G, x and y come before it.
    EXPECT_EQ(keeper->lastSelectedRow(), row(QStringLiteral("C")));
    EXPECT_EQ(keeper->lastTappedRow(), row(QStringLiteral("C")));
    EXPECT_EQ(keeper->selectedRowsIndex(), QList<qint64>{4});

    actions->selectAll();
    EXPECT_EQ(organizer->selectedTaskID().size(), 5);
    // Selecting everything leaves the anchor on the first row and the last tapped row at the end,
    // which is what the Shift-click below builds on.
    EXPECT_EQ(keeper->lastSelectedRow(), keeper->rows().first());
    EXPECT_EQ(keeper->lastTappedRow(), keeper->rows().last());
    EXPECT_EQ(keeper->lastSelectedRowsID().size(), 5);
    // A Shift-click then withdraws everything and ranges from the first row.
    click(QStringLiteral("x"), Qt::ShiftModifier);
    // The range runs from A to x, so y and C drop out although they were selected before.
    EXPECT_EQ(selectedTitles(), (QStringList{QStringLiteral("A"), QStringLiteral("G"), QStringLiteral("x")}));

    actions->deselectAll();
    EXPECT_TRUE(organizer->selectedTaskID().isEmpty());
    EXPECT_TRUE(keeper->selectedRowsIndex().isEmpty());
    EXPECT_EQ(keeper->lastSelectedRow(), nullptr);

    // No row belongs to the identifier -1. The selection still keeps it, there is no last selected
    // row, and its index is reported as the largest qint64, so an index must be checked before it
    // is used to reach a row.
    post(QStringLiteral("SelectTask"), QVariant::fromValue(QList<qint64>{-1}));
    EXPECT_EQ(organizer->selectedTaskID(), QList<qint64>{-1});
    EXPECT_EQ(keeper->lastSelectedRow(), nullptr);
    EXPECT_EQ(keeper->selectedRowsIndex(), QList<qint64>{std::numeric_limits<qint64>::max()});
}

TEST_F(ChartSelection, ATaskInACollapsedGroupIsSelectedWithoutExpanding)
{
    buildChart(QStringLiteral("A,G{x,y},C"));
    setCollapsed(QStringLiteral("G"), true);
    // This makes sure that y really is hidden; otherwise the checks below would pass for an
    // ordinary shown row.
    ASSERT_TRUE(hidden(QStringLiteral("y")));
    PostLog log({QStringLiteral("ChangedSelectedTask")});
    selectTasks({QStringLiteral("y")});
    EXPECT_EQ(selectedTitles(), QStringList{QStringLiteral("y")});
    EXPECT_TRUE(hidden(QStringLiteral("y"))) << "the collapse state stays";
    EXPECT_TRUE(group(id(QStringLiteral("G")))->collapsedInUI());
    // A hidden task still has its row, so it can be remembered as the anchor.
    EXPECT_EQ(keeper->lastSelectedRow(), row(QStringLiteral("y")));
    EXPECT_EQ(keeper->lastTappedRow(), row(QStringLiteral("y")));
    // The hidden row is given the largest qint64 here because it has no shown position.
    EXPECT_EQ(keeper->selectedRowsIndex(), QList<qint64>{std::numeric_limits<qint64>::max()});
    EXPECT_EQ(log.count(QStringLiteral("ChangedSelectedTask")), 1);
    // Shift from there ranges over the hidden rows in outline order.
    click(QStringLiteral("C"), Qt::ShiftModifier);
    // In outline order C follows y directly, so the range holds just these two; x lies before the
    // anchor.
    EXPECT_EQ(selectedTitles(), (QStringList{QStringLiteral("y"), QStringLiteral("C")}));
}

TEST_F(ChartSelection, ArrowKeysWalkTheShownRows)
{
    // A null collapsed means that no group is closed. In the last case H is not collapsed itself,
    // but it is hidden with x and y inside G, so G is the last shown row and there is nowhere to
    // go down.
    const struct
    {
        const char *what;
        const char *outline;
        const char *collapsed;
        const char *from;
        bool down;
        const char *expected; // null: nothing is posted
    } cases[] = {
        {"down to the next", "A,B,C", nullptr, "A", true, "B"},
        {"up to the previous", "A,B,C", nullptr, "B", false, "A"},
        {"up from the first", "A,B,C", nullptr, "A", false, nullptr},
        {"down from the last", "A,B,C", nullptr, "C", true, nullptr},
        {"down over a collapsed group", "A,G{x,y},C", "G", "G", true, "C"},
        {"up over a collapsed group", "A,G{x,y},C", "G", "C", false, "G"},
        {"down into a collapsed last group", "A,G{x,y}", "G", "A", true, "G"},
        {"down from a collapsed last group", "A,G{x,y}", "G", "G", true, nullptr},
        {"down from the last row with a hidden nested tail", "A,G{H{x,y}}", "G", "G", true, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        buildChart(QString::fromLatin1(c.outline));
        if (c.collapsed)
            setCollapsed(QString::fromLatin1(c.collapsed), true);
        selectTasks({QString::fromLatin1(c.from)});
        // The log is opened after the starting row is selected, so a count of 0 speaks for the
        // move alone.
        PostLog log({QStringLiteral("SelectTask")});
        if (c.down)
            actions->moveDown();
        else
            actions->moveUp();
        // A move with no shown row ahead posts nothing and does not wrap round: the starting row
        // stays selected.
        if (!c.expected) {
            EXPECT_EQ(log.count(QStringLiteral("SelectTask")), 0);
            EXPECT_EQ(selectedTitles(), QStringList{QString::fromLatin1(c.from)});
        } else {
            EXPECT_EQ(selectedTitles(), QStringList{QString::fromLatin1(c.expected)});
        }
    }
}

TEST_F(ChartSelection, ArrowKeysReachTheCanvasAndEditKeysAreTheWindows)
{
    buildChart(QStringLiteral("A,B,C"));
    selectTasks({QStringLiteral("A")});
    EXPECT_EQ(actions->action(ChartEditActions::MoveDown)->shortcut(), QKeySequence(Qt::Key_Down));
    // A second holder of the Edit keys would make them ambiguous beside the window's Edit menu.
    EXPECT_TRUE(actions->action(ChartEditActions::Copy)->shortcut().isEmpty());
    // A widget answers the shortcuts of the actions added to it, so Copy is kept off the canvas
    // while MoveDown must be on it.
    EXPECT_FALSE(view->actions().contains(actions->action(ChartEditActions::Copy)));
    EXPECT_TRUE(view->actions().contains(actions->action(ChartEditActions::MoveDown)));
    // trigger() runs the action without a key event, which checks that it is wired to the move.
    actions->action(ChartEditActions::MoveDown)->trigger();
    EXPECT_EQ(selectedTitles(), QStringList{QStringLiteral("B")});
}

} // namespace
} // namespace charttest

namespace charttest {
namespace {

TEST_F(ChartSelection, EditActionsFollowTheSelectionTheBuffersAndTheUndoList)
{
    buildChart(QStringLiteral("A,B,C"));
    EXPECT_FALSE(actions->action(ChartEditActions::Delete)->isEnabled());
    EXPECT_FALSE(actions->action(ChartEditActions::Paste)->isEnabled());
    // Copy is enabled even with nothing selected, unlike Delete.
    EXPECT_TRUE(actions->action(ChartEditActions::Copy)->isEnabled());
    selectTasks({QStringLiteral("B")});
    EXPECT_TRUE(actions->action(ChartEditActions::Delete)->isEnabled());
    EXPECT_TRUE(actions->action(ChartEditActions::DeselectAll)->isEnabled());
    actions->copy();
    // Paste depends on what was copied, not only on the selection: it comes on here and goes off
    // again once B, the copied task, is deleted.
    EXPECT_TRUE(actions->action(ChartEditActions::Paste)->isEnabled());
    actions->action(ChartEditActions::Delete)->trigger();
    EXPECT_EQ(outline(), QStringLiteral("A,C"));
    EXPECT_TRUE(actions->action(ChartEditActions::Undo)->isEnabled());
    EXPECT_FALSE(actions->action(ChartEditActions::Paste)->isEnabled()) << "the copied task is gone";
    actions->action(ChartEditActions::Undo)->trigger();
    // Undo can leave the document with another project object, so the fixture's pointer is fetched
    // again before the outline is read.
    project = document->project();
    EXPECT_EQ(outline(), QStringLiteral("A,B,C"));
    EXPECT_TRUE(actions->action(ChartEditActions::Redo)->isEnabled());
}

TEST_F(ChartSelection, AStepThatReachesTheListSilentlyIsUndoableByItsShortcut)
{
    buildChart(QStringLiteral("A,B"));
    // Undo has to start out disabled, or the last check would prove nothing.
    ASSERT_FALSE(actions->action(ChartEditActions::Undo)->isEnabled());
    // A bar drag: the buffered step reaches the undo list after the last change it announced.
    post(QStringLiteral("UndoManagerAddProjectToBuffer"));
    // The edit has to fall between the two posts: the first puts the project into the buffer
    // before the change, the second moves that buffered step to the undo list.
    item(id("A"))->title(QStringLiteral("Moved"));
    post(QStringLiteral("UndoManagerMoveBufferProjectToList"));
    ASSERT_FALSE(document->undoManager()->undoArr().empty());
    // Before the shortcut is matched, the canvas is asked whether it overrides it.
    QKeyEvent overrideEvent(QEvent::ShortcutOverride, Qt::Key_Z, Qt::ControlModifier);
    // Qt does not match the shortcut of a disabled action, so Undo has to be enabled during this
    // event, before the matching. sendEvent() returns after delivery, so the state can be checked
    // at once.
    QApplication::sendEvent(view.get(), &overrideEvent);
    EXPECT_TRUE(actions->action(ChartEditActions::Undo)->isEnabled());
}

} // namespace
} // namespace charttest
