/*
 * Checks the popovers opened from the assigned and notes columns. A cell opens its popover over a
 * plain widget, and the test then gets the live controller from the cell class's static
 * openController(), which gives null when none is open. A click on a resource row changes the
 * model at once as one undo step, whereas a note is stored when its popover closes and only if its
 * text changed. Undo and redo replace the task objects, so an open popover has to close without
 * writing.
 */
#include "CellsFixture.h"

#include "table/cells/AssignedGanttTableCell.h"
#include "table/cells/NotesGanttTableCell.h"
#include "ui/controls/ExpandedView.h"
#include "ui/controls/PlainTextView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

using namespace cellstest;

namespace {
// The rectangle is an arbitrary cell position inside the view. Nothing is returned, so callers ask
// openController() whether a popover appeared.
void openCell(const TableCellEditor *cell, QWidget *view, VLDocument *document, qint64 taskID)
{
    cell->openPopover(view, QRect(10, 10, 80, 20), document, taskID);
}
} // namespace

// Adds three known resources and a visible anchor widget to the common fixture, and clears away
// popovers a test leaves open.
class PopoverCellsTest : public CellsTest
{
protected:
    void SetUp() override
    {
        CellsTest::SetUp();
        // Whatever resources the base fixture's project has are removed, so the popover's rows are
        // exactly the three added below.
        for (qint64 existing : project->resourcesOrder())
            project->removeResource(existing);
        // Added neither in alphabetical order nor in one letter case, so the row order shows how
        // the list sorts: "bob" goes in first and is listed last.
        for (const char *name : {"bob", "Zoe", "Anna"}) {
            const qint64 resource = project->addResource();
            project->resourceFromID(resource)->setTitleValue(QString::fromLatin1(name));
            resources.insert(QString::fromLatin1(name), resource);
        }
        view.resize(300, 200);
        view.show();
    }
    void TearDown() override
    {
        // Popovers are closed before the base TearDown, while the document they work on is still
        // there. The fixture's own two widgets are left alone.
        for (QWidget *popup : QApplication::topLevelWidgets()) {
            if (popup->isVisible() && popup != &view && popup != &parent)
                popup->close();
        }
        CellsTest::TearDown();
    }
    // Gives the row titles from top to bottom with "*" after a checked one, so one comparison
    // covers both order and check marks.
    QStringList rows(AssignedGanttTablePopoverController *popover) const
    {
        QStringList names;
        for (int i = 0; i < popover->tableViewResource()->count(); ++i)
            names << popover->tableViewResource()->item(i)->text() + (popover->isChecked(i) ? QStringLiteral("*") : QString());
        return names;
    }
    QHash<QString, qint64> resources;
    QWidget view;
};

// Each resource row ends in a hairline; the row itself draws no background.
TEST_F(PopoverCellsTest, ResourceRowsAreSeparatedByAHairline)
{
    openCell(cell(QStringLiteral("assigned")), &view, document.get(), id("A"));
    AssignedGanttTablePopoverController *popover = AssignedGanttTableCell::openController();
    ASSERT_TRUE(popover);
    QListWidget *list = popover->tableViewResource();
    // Lets pending layout and paint events run before the list is captured.
    QCoreApplication::processEvents();
    // The viewport is grabbed, not the whole list, because visualItemRect gives viewport
    // coordinates.
    const QImage image = list->viewport()->grab().toImage();
    for (int row = 0; row < list->count(); ++row) {
        const QRect rect = list->visualItemRect(list->item(row));
        // Both samples lie in the same pixel column near the right edge, one at mid-height and one
        // on the bottom line, so a difference between them means a separator was drawn.
        const QColor middle = image.pixelColor(rect.right() - 2, rect.center().y());
        EXPECT_NE(image.pixelColor(rect.right() - 2, rect.bottom()), middle) << row;
    }
}

TEST_F(PopoverCellsTest, ResourceClicksToggleAssignmentsOneStepEach)
{
    openCell(cell(QStringLiteral("assigned")), &view, document.get(), id("A"));
    AssignedGanttTablePopoverController *popover = AssignedGanttTableCell::openController();
    ASSERT_TRUE(popover);
    // Plain comparison: capitals first.
    EXPECT_EQ(rows(popover), (QStringList{"Anna", "Zoe", "bob"}));
    NotificationRecorder recorder(document.get(), {"GTVAssignedTask"});
    const QString before = state();
    // Row 1 is Zoe in the sorted list; the second click on it takes the assignment back as a step
    // of its own.
    popover->didClickedRow(1);
    EXPECT_EQ(rows(popover), (QStringList{"Anna", "Zoe*", "bob"}));
    EXPECT_TRUE(project->taskFromID(id("A"))->resources().contains(resources.value("Zoe")));
    // The state between the two clicks, which the first undo must bring back.
    const QString assigned = state();
    popover->didClickedRow(1);
    EXPECT_EQ(rows(popover), (QStringList{"Anna", "Zoe", "bob"}));
    EXPECT_EQ(steps(), 2u);
    EXPECT_EQ(recorder.posts.size(), 2);
    EXPECT_EQ(recorder.posts.front(), QStringLiteral("GTVAssignedTask:%1").arg(id("A")));
    doUndo();
    EXPECT_EQ(state(), assigned);
    doUndo();
    EXPECT_EQ(state(), before);
}

// The resource list selects nothing: Delete in it beeps and changes no assignment.
TEST_F(PopoverCellsTest, DeleteInTheResourceListBeepsAndChangesNothing)
{
    openCell(cell(QStringLiteral("assigned")), &view, document.get(), id("A"));
    AssignedGanttTablePopoverController *popover = AssignedGanttTableCell::openController();
    ASSERT_TRUE(popover);
    QListWidget *list = popover->tableViewResource();
    // The list must hold the focus for the Delete key to reach it when the popover opens.
    EXPECT_EQ(popover->focusWidget(), list);
    // Zoe is assigned first, so that a Delete that did act would have something to remove.
    popover->didClickedRow(1);
    const QString before = state();
    QTest::keyClick(list, Qt::Key_Delete);
    ExtendedTableDeleteKey *key = ExtendedTableDeleteKey::of(list);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->beeps(), 1);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(rows(popover), (QStringList{"Anna", "Zoe*", "bob"}));
}

TEST_F(PopoverCellsTest, GroupsOpenNoAssignmentPopoverMilestonesDo)
{
    // The group comes first, while no popover has been opened yet, so a null controller here means
    // that the call opened none.
    openCell(cell(QStringLiteral("assigned")), &view, document.get(), id("G"));
    EXPECT_FALSE(AssignedGanttTableCell::openController());
    openCell(cell(QStringLiteral("assigned")), &view, document.get(), id("m1"));
    EXPECT_TRUE(AssignedGanttTableCell::openController());
}

TEST_F(PopoverCellsTest, AnUndoWithAPopoverOpenClosesItAndTouchesNothing)
{
    // Set directly on the task, which records no step: the single step expected below is the
    // click's.
    project->taskFromID(id("A"))->setNotes(QStringLiteral("first"));
    openCell(cell(QStringLiteral("assigned")), &view, document.get(), id("A"));
    AssignedGanttTablePopoverController *assign = AssignedGanttTableCell::openController();
    ASSERT_TRUE(assign);
    assign->didClickedRow(0);
    const QString before = state();
    ASSERT_EQ(steps(), 1u);
    doUndo(); // the task object is replaced: the popover closes
    EXPECT_FALSE(AssignedGanttTableCell::openController());
    EXPECT_EQ(steps(), 0u);

    openCell(cell(QStringLiteral("notes")), &view, document.get(), id("B"));
    NotePopoverController *note = NotesGanttTableCell::openController();
    ASSERT_TRUE(note);
    // This text is still unsaved when the redo arrives. An ordinary close would store it as a new
    // step.
    note->noteTextView()->setPlainText(QStringLiteral("typed while an undo came"));
    doRedo();
    EXPECT_FALSE(NotesGanttTableCell::openController());
    EXPECT_EQ(state(), before); // the redo's state, no note stored on a replaced task
    EXPECT_EQ(steps(), 1u);
    // The redo used up the one entry, and the closing popover added nothing to the list.
    EXPECT_TRUE(document->undoManager()->redoArr().empty());
}

TEST_F(PopoverCellsTest, NotesAreStoredOnCloseOnlyWhenChanged)
{
    NotificationRecorder recorder(document.get(), {"GTVNotesTask", "RefreshSideInfoViews"});
    openCell(cell(QStringLiteral("notes")), &view, document.get(), id("G")); // groups too
    NotePopoverController *note = NotesGanttTableCell::openController();
    ASSERT_TRUE(note);
    EXPECT_EQ(note->noteTextView()->toPlainText(), QString());
    note->close();
    EXPECT_EQ(steps(), 0u); // unchanged: no step
    EXPECT_TRUE(recorder.posts.isEmpty());

    const QString before = state();
    openCell(cell(QStringLiteral("notes")), &view, document.get(), id("A"));
    // Fetched again, since the earlier pointer belongs to the popover that was just closed.
    note = NotesGanttTableCell::openController();
    ASSERT_TRUE(note);
    note->noteTextView()->setPlainText(QStringLiteral("Call the supplier"));
    EXPECT_EQ(project->taskFromID(id("A"))->notes(), QString()); // nothing stored while open
    note->close();
    EXPECT_EQ(project->taskFromID(id("A"))->notes(), QStringLiteral("Call the supplier"));
    EXPECT_EQ(steps(), 1u);
    // The recorder has run since before the group's popover, which posted nothing, so these two
    // posts belong to A's note and the side info refresh comes first.
    EXPECT_EQ(recorder.posts, (QStringList{QStringLiteral("RefreshSideInfoViews:%1").arg(id("A")),
                                           QStringLiteral("GTVNotesTask:%1").arg(id("A"))}));
    doUndo();
    EXPECT_EQ(state(), before);
}

// A paste from a clipboard that offers nothing does nothing in the note editor; one that offers text
// pastes it.
TEST_F(PopoverCellsTest, NotePasteFromAnEmptyClipboardDoesNothing)
{
    openCell(cell(QStringLiteral("notes")), &view, document.get(), id("A"));
    NotePopoverController *note = NotesGanttTableCell::openController();
    ASSERT_TRUE(note);
    auto *editor = dynamic_cast<VLPlainTextView *>(note->noteTextView());
    ASSERT_TRUE(editor);
    editor->setPlainText(QStringLiteral("kept"));
    // setPlainText leaves the cursor at the start; without this move the pasted text would land
    // before "kept".
    editor->moveCursor(QTextCursor::End);
    // A missing QMimeData counts as offering nothing, just like one without formats.
    EXPECT_FALSE(VLPlainTextView::offersSomething(nullptr));
    // The clipboard takes ownership of the object, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(new QMimeData);
    EXPECT_FALSE(VLPlainTextView::offersSomething(QGuiApplication::clipboard()->mimeData()));
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("kept"));
    QGuiApplication::clipboard()->setText(QStringLiteral(" and more"));
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("kept and more"));
    // The clipboard is shared by the whole application, so the pasted text is not left for later
    // tests.
    QGuiApplication::clipboard()->clear();
    note->close();
}
