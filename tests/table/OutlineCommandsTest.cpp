/*
 * Drives the outline table through key presses, mouse events and its command object, then checks
 * what follows in the selection, the rows shown, the posted notifications and the undo stack. Each
 * test first builds a project from a short text such as "A,G{x,y},T", where braces hold a group's
 * children, then makes the table on it and finds tasks by title through id() and row(). The
 * selection lives both in the organizer and in the view's selection model, so the selection tests
 * compare the two. Changes from outside the table reach it as notifications with the document as
 * sender, and tests turn the event loop where the answer may come late.
 */
#include "TableFixture.h"

#include "model/DataContainer.h"
#include "platform/NotificationCenter.h"
#include "model/Group.h"
#include "table/GanttTableColumns.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

namespace tabletest {

namespace {
// Sends the key straight to the given widget, so the result doesn't depend on where the focus is.
// The key comes in as a plain int because the step table below stores it that way, hence the cast.
void press(QWidget *widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(widget, Qt::Key(key), modifiers);
}
} // namespace

TEST_F(TableTest, ArrowKeysWalkTheShownRows)
{
    build(QStringLiteral("A,G{x,y},T"));
    makeTable();
    select({"A"});
    struct Step
    {
        int key;
        const char *selected;
    };
    // The steps run as one walk, each starting from the selection the step before left. Up on the
    // first row keeps A and the second Down on T keeps T: the walk stops at both ends and doesn't
    // wrap round.
    const Step open[] = {{Qt::Key_Up, "A"}, {Qt::Key_Down, "G"}, {Qt::Key_Down, "x"}, {Qt::Key_Down, "y"},
                         {Qt::Key_Down, "T"}, {Qt::Key_Down, "T"}, {Qt::Key_Up, "y"}};
    for (const Step &step : open) {
        press(outline(), step.key);
        EXPECT_EQ(selectedNames(), QStringList{QString::fromLatin1(step.selected)});
    }
    // With the group collapsed its children are passed over both ways; from a hidden child, Up goes
    // to the group's row.
    outline()->collapse(row("G"));
    // Collapsing in the view must also reach the group object, which keeps the folded state.
    EXPECT_TRUE(group(id("G"))->collapsedInUI());
    // The rows are now A, G, T, so Up from T has to land on G and not on y, the task just before T
    // in the project.
    select({"T"});
    press(outline(), Qt::Key_Up);
    EXPECT_EQ(selectedNames(), QStringList{"G"});
    press(outline(), Qt::Key_Down);
    EXPECT_EQ(selectedNames(), QStringList{"T"});
    EXPECT_EQ(outline()->moveUpTaskID(id("y")), id("G"));
}

TEST_F(TableTest, ReturnAsksForANewTaskAndDeleteForTheDeletion)
{
    build(QStringLiteral("A,B"));
    makeTable();
    select({"B"});
    NotificationRecorder recorder(document.get(), {"WillAddTask", "GDeleteTask", "WillUndo", "SelectTask"});
    press(outline(), Qt::Key_Return);
    outline()->commands().deleteSelection();
    // Nothing to undo yet: the command is disabled.
    EXPECT_FALSE(outline()->commands().isEnabled(OutlineEditCommands::Undo));
    // The comparison is exact, so it also proves what was not posted: the recorder listens for
    // WillUndo and SelectTask as well, and neither may turn up here.
    EXPECT_EQ(recorder.posts, (QStringList{"WillAddTask:2", "GDeleteTask"}));
}

TEST_F(TableTest, SelectAllTakesEveryTaskAlsoThoseNotShown)
{
    build(QStringLiteral("A,G{x,y},T"));
    makeTable();
    select({"x"});
    outline()->commands().cut(); // x is held for a move and leaves the outline
    EXPECT_FALSE(row("x").isValid());
    outline()->commands().selectAll();
    // x has no row after the cut but is still in the project, and it is selected with the rest:
    // selectAll goes by the tasks, not by the rows.
    EXPECT_EQ(selectedNames(), (QStringList{"A", "G", "x", "y", "T"}));
    outline()->commands().deselectAll();
    EXPECT_TRUE(organizer->selectedTaskID().isEmpty());
}

TEST_F(TableTest, CutHoldsTheBranchWithoutAnUndoStep)
{
    build(QStringLiteral("A,G{x,y},T"));
    makeTable();
    select({"G"});
    // Taken before the cut and compared afterwards, so steps already on the stack make no
    // difference to the check.
    const size_t steps = undo->undoArr().size();
    EXPECT_FALSE(outline()->commands().isEnabled(OutlineEditCommands::Paste));
    outline()->commands().cut();
    EXPECT_EQ(shownRows(), (QStringList{"A", "T"}));
    // Only G was selected, yet its children are held too. Tasks held for a move and tasks held for
    // a copy are separate sets, and a cut must leave the second one empty.
    EXPECT_EQ(document->dataContainer()->tasksIDsForMove(), (QSet<qint64>{id("G"), id("x"), id("y")}));
    EXPECT_TRUE(document->dataContainer()->tasksIDsForCopy().isEmpty());
    EXPECT_EQ(undo->undoArr().size(), steps);
    EXPECT_TRUE(outline()->commands().isEnabled(OutlineEditCommands::Paste));
    // The qualified name picks the base fixture's outline(), which writes the project out as text;
    // the plain outline() used elsewhere here is the table view.
    EXPECT_EQ(EditingTest::outline(), QStringLiteral("A,G{x,y},T")); // still in the project
}

TEST_F(TableTest, PasteIsDisabledOnceTheCopiedTasksAreGone)
{
    build(QStringLiteral("A,B"));
    makeTable();
    select({"B"});
    outline()->commands().copy();
    EXPECT_TRUE(outline()->commands().isEnabled(OutlineEditCommands::Paste));
    // Nothing is announced or reloaded between the removal and the next check, so isEnabled has to
    // look at whether the copied tasks still exist at the moment it is asked.
    project->removeTask(id("B"));
    EXPECT_FALSE(outline()->commands().isEnabled(OutlineEditCommands::Paste));
}

TEST_F(TableTest, CommandsActOnTheOutlinesOwnDocument)
{
    build(QStringLiteral("A"));
    makeTable();
    // A second document with no table of its own. It is there to catch a command that posts for
    // some other document than the one its outline shows.
    VLDocument other;
    NotificationRecorder mine(document.get(), {"WillRedo", "GDeleteTask"});
    NotificationRecorder theirs(&other, {"WillRedo", "GDeleteTask"});
    select({"A"});
    outline()->commands().deleteSelection();
    outline()->commands().redo();
    EXPECT_EQ(mine.posts, (QStringList{"GDeleteTask", "WillRedo"}));
    EXPECT_TRUE(theirs.posts.isEmpty());
}

TEST_F(TableTest, SelectionStaysLevelWithTheChart)
{
    build(QStringLiteral("A,G{x,y},T"));
    makeTable();
    // The clicks below are aimed with visualRect, so the view gets a chance to lay out its rows
    // first.
    QCoreApplication::processEvents();
    auto selectedRows = [&] {
        QStringList names;
        for (const QModelIndex &index : outline()->selectionModel()->selectedRows())
            names << model()->task(index)->title();
        // The selection model promises no order for its rows, so the names are sorted. Capitals
        // sort before small letters, which is why T stands before x and y in the expected lists.
        names.sort();
        return names;
    };
    // The chart changes the selection and announces it.
    organizer->setSelectedTaskID({id("x"), id("T")});
    // The ids are set before the post, so that whoever is told already reads the new selection.
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("ChangedSelectedTask"), QVariant(), document.get());
    EXPECT_EQ(selectedRows(), (QStringList{"T", "x"}));

    // A click in the table selects through the organizer, Ctrl adds, Shift extends from the anchor.
    NotificationRecorder recorder(document.get(), {"ChangedSelectedTask"});
    QTest::mouseClick(outline()->viewport(), Qt::LeftButton, Qt::NoModifier, outline()->visualRect(row("A")).center());
    EXPECT_EQ(selectedNames(), QStringList{"A"});
    QTest::mouseClick(outline()->viewport(), Qt::LeftButton, Qt::ControlModifier, outline()->visualRect(row("y")).center());
    EXPECT_EQ(selectedNames(), (QStringList{"A", "y"}));
    // The Ctrl click moved the anchor to y, so Shift takes the rows from y to T and drops A, which
    // lies outside that range.
    QTest::mouseClick(outline()->viewport(), Qt::LeftButton, Qt::ShiftModifier, outline()->visualRect(row("T")).center());
    EXPECT_EQ(selectedNames(), (QStringList{"y", "T"}));
    EXPECT_EQ(selectedRows(), (QStringList{"T", "y"}));
    // Three clicks, three posts: the table must not announce a selection again when its own change
    // comes back to it as a notification.
    EXPECT_EQ(recorder.posts.size(), 3);
    // A click below the last row clears it everywhere.
    QTest::mouseClick(outline()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, outline()->viewport()->height() - 3));
    EXPECT_TRUE(organizer->selectedTaskID().isEmpty());
    EXPECT_TRUE(selectedRows().isEmpty());
}

TEST_F(TableTest, UndoWhileACellIsEditedClosesTheEditorSafely)
{
    TableCellEditors::registerEditor(QStringLiteral("title"), [] { return std::make_unique<LineTitleEditor>(); });
    build(QStringLiteral("A,B"));
    makeTable();
    // Posted before the title changes, so that the undo manager takes the change up as a step; the
    // assertion below makes sure there is exactly one to undo.
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("UndoManagerAddChanges"), QVariant(), document.get());
    item(id("B"))->title(QStringLiteral("Bee")); // one undo step
    ASSERT_EQ(undo->undoArr().size(), 1u);
    outline()->edit(row("A"));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget() ? QApplication::focusWidget() : nullptr);
    ASSERT_TRUE(outline()->isEditing());
    (void)editor;
    doUndo(); // every task object is new now
    QCoreApplication::processEvents();
    EXPECT_FALSE(outline()->isEditing());
    EXPECT_EQ(model()->data(row("B")).toString(), QStringLiteral("B"));
    // A's editor was open when the undo came, but nothing was typed, so closing it must leave the
    // title alone.
    EXPECT_EQ(model()->data(row("A")).toString(), QStringLiteral("A"));
    // The rows follow the new objects.
    item(id("A"))->title(QStringLiteral("Again"));
    EXPECT_EQ(model()->data(row("A")).toString(), QStringLiteral("Again"));
}

// Qt's item views by default answer Tab in an editor by moving to the next cell and opening an
// editor there, Backtab likewise backwards. The outline must do neither, or the selection would
// wander off with the editor.
TEST_F(TableTest, TabEndsACellEditOnItsRowAndTheSelectionStaysThere)
{
    TableCellEditors::registerEditor(QStringLiteral("title"), [] { return std::make_unique<LineTitleEditor>(); });
    // B is the middle row, so there is a neighbour to move to by mistake in both directions.
    build(QStringLiteral("A,B,C"));
    makeTable();
    QCoreApplication::processEvents();
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "Backtab");
        QTest::mouseClick(outline()->viewport(), Qt::LeftButton, Qt::NoModifier, outline()->visualRect(row("B")).center());
        ASSERT_EQ(selectedNames(), QStringList{"B"});
        outline()->edit(row("B"));
        ASSERT_TRUE(outline()->isEditing());
        // Item views make their cell editors children of the viewport, which is why the search
        // starts there.
        auto *editor = outline()->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, key);
        QCoreApplication::processEvents();
        // The edit ends where it was made: no editor opens on a neighbour, and the outline's current row,
        // its selection and the organizer's (which the chart and the inspector show) all stay on B.
        EXPECT_FALSE(outline()->isEditing());
        EXPECT_EQ(outline()->currentIndex().row(), row("B").row());
        EXPECT_EQ(selectedNames(), QStringList{"B"});
        QStringList rows;
        for (const QModelIndex &index : outline()->selectionModel()->selectedRows())
            rows << model()->task(index)->title();
        EXPECT_EQ(rows, QStringList{"B"});
    }
}

TEST_F(TableTest, NewTaskRowStartsItsTitleEditOnlyWhileItExists)
{
    TableCellEditors::registerEditor(QStringLiteral("title"), [] { return std::make_unique<LineTitleEditor>(); });
    build(QStringLiteral("A,G{x}"));
    makeTable();
    // Stands in for the part of the program that reports a new task. The table starts the title
    // edit some time after this post, not during it, so each case below has to let time pass.
    auto announce = [&](qint64 taskID) {
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("PDidNewTask"), taskID, document.get());
    };
    const qint64 added = project->addNewTask(kTaskKind, -1);
    project->reloadTasks();
    announce(added);
    // Polls for up to two seconds and goes on as soon as the editor is open.
    EXPECT_TRUE(QTest::qWaitFor([&] { return outline()->isEditing(); }, 2000));
    EXPECT_TRUE(model()->indexForTask(added).isValid());
    controller->reloadData(); // a reload closes the editor
    ASSERT_FALSE(outline()->isEditing());

    // Gone before the delayed edit: nothing is edited, nothing breaks.
    const qint64 second = project->addNewTask(kTaskKind, -1);
    project->reloadTasks();
    announce(second);
    // Removed after the announcement but before the event loop turns, so the edit is still pending
    // when its task disappears.
    project->removeTask(second);
    organizer->refreshTreeTasks();
    controller->reloadData();
    QTest::qWait(30);
    QCoreApplication::processEvents(); // the delayed edit is due by now, however late the wait ended
    EXPECT_FALSE(outline()->isEditing());

    // Inside a collapsed group a new task has no row to edit.
    outline()->collapse(row("G"));
    // Passing x puts the new task beside it inside the collapsed G, which the assertion on its
    // father confirms.
    const qint64 inside = project->addNewTask(kTaskKind, id("x"));
    ASSERT_EQ(item(inside)->father(), id("G"));
    project->reloadTasks();
    announce(inside);
    QTest::qWait(30);
    QCoreApplication::processEvents();
    EXPECT_FALSE(outline()->isEditing());
}

} // namespace tabletest

namespace tabletest {

TEST_F(TableTest, HeaderClickAndRightClickChangeTheSelection)
{
    build(QStringLiteral("A,B"));
    makeTable();
    QCoreApplication::processEvents();
    select({"A", "B"});
    // A click on a column header clears the selection.
    QHeaderView *header = outline()->header();
    // The middle of the section keeps the click away from the dividers at its edges, where a press
    // would begin a resize instead.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(0) + header->sectionSize(0) / 2, header->height() / 2));
    EXPECT_TRUE(organizer->selectedTaskID().isEmpty());
    // A right click makes its row the selection.
    const QPoint onB = outline()->visualRect(row("B")).center();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, onB, outline()->viewport()->mapToGlobal(onB));
    // The menu event is sent without a mouse press before it, so the selection has to change in
    // the handling of the menu event itself.
    QCoreApplication::sendEvent(outline()->viewport(), &menu);
    EXPECT_EQ(selectedNames(), QStringList{"B"});
}

TEST_F(TableTest, PasteWithoutATargetAsksForTheEnd)
{
    build(QStringLiteral("A,B"));
    makeTable();
    NotificationRecorder recorder(document.get(), {"MoveCopyInPosition"});
    EXPECT_FALSE(outline()->commands().isEnabled(OutlineEditCommands::Paste)); // nothing held
    select({"A"});
    outline()->commands().copy();
    // Clearing the selection takes away the paste's target but not the copied tasks, so the paste
    // still has something to ask for.
    select({});
    outline()->commands().paste(outline()->lastTappedTaskID(), outline(), QPoint());
    ASSERT_EQ(recorder.posts.size(), 1);
    const QVariantMap where = [&] {
        QVariantMap last;
        NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("MoveCopyInPosition"),
                                                        [&](const Notification &n) { last = n.object.toMap(); });
        outline()->commands().pasteAt(3, -1);
        // The observer writes to a local of this lambda by reference, so it has to be gone before
        // the lambda returns.
        NotificationCenter::defaultCenter().removeObserver(this);
        return last;
    }();
    EXPECT_EQ(where.value(QStringLiteral("position")).toInt(), 3);
    EXPECT_EQ(where.value(QStringLiteral("ID")).toLongLong(), -1);
}

TEST_F(TableTest, RemovingATaskTakesOutItsRowAndBranch)
{
    build(QStringLiteral("A,G{x,y},T"));
    makeTable();
    controller->removeTask(id("G"));
    EXPECT_EQ(shownRows(), (QStringList{"A", "T"}));
    // Only G's id was passed; its child must lose its organizer node as well as its row.
    EXPECT_EQ(organizer->nodeForTask(id("x")), nullptr);
    controller->removeTask(12345); // no such task: nothing happens
    EXPECT_EQ(shownRows(), (QStringList{"A", "T"}));
}

} // namespace tabletest

namespace tabletest {

TEST_F(TableTest, AHiddenPaneHasNoRows)
{
    build(QStringLiteral("A,G{x}"));
    makeTable();
    // Switching access off empties the model at once, and switching it on brings the rows back
    // without a separate reload.
    controller->setAccessReload(false);
    EXPECT_EQ(model()->rowCount(), 0);
    EXPECT_FALSE(row("A").isValid());
    controller->setAccessReload(true);
    EXPECT_EQ(shownRows(), (QStringList{"A", "G", "x"}));
}

} // namespace tabletest
