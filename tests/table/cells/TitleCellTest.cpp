/*
 * Drives the title cell's editor, first on its own and then inside a real outline, and checks the
 * stored title, the notifications posted and the number of undo steps left behind. Keys that add
 * or delete a task only lead to a notification; CommandStandIn listens for it and answers in the
 * same document. The outline tests need a fixed order: makeTable(), then setCurrentIndex() and
 * edit(), and only then does indexWidget() give the line edit.
 */
#include "CellsFixture.h"

#include <QAbstractItemDelegate>

using namespace cellstest;

namespace {

// A stand-in for the chart's command controller: adds and deletes tasks the way it does, each change
// after its own snapshot request.
struct CommandStandIn
{
    // The notification centre is shared, so each handler first drops what was posted for another
    // document.
    CommandStandIn(VLDocument *document, Project **project) : document(document), project(project)
    {
        NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("WillAddTask"), [this](const Notification &n) {
            if (n.document != this->document)
                return;
            // The snapshot request must come before the task is added, or undo would have no state
            // without the new task to return to.
            NotificationCenter::defaultCenter().postNotification(QStringLiteral("UndoManagerAddChanges"), {}, this->document);
            added = (*this->project)->addNewTask(kTaskKind, -1);
        });
        NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("GDeleteTask"), [this](const Notification &n) {
            if (n.document != this->document)
                return;
            // Only counts the request and leaves the task in place, so a test can still look the
            // task up afterwards.
            NotificationCenter::defaultCenter().postNotification(QStringLiteral("UndoManagerAddChanges"), {}, this->document);
            ++deletes;
        });
    }
    // The handlers capture `this`, so they have to leave the shared centre before the object goes.
    ~CommandStandIn() { NotificationCenter::defaultCenter().removeObserver(this); }
    VLDocument *document;
    // Points at the fixture's own pointer, so a handler uses whichever project is current when the
    // notification arrives.
    Project **project;
    qint64 added = -1;
    int deletes = 0;
};

} // namespace

TEST_F(CellsTest, TitleTypedTextsCommitAsOneStepOrNothing)
{
    const struct
    {
        QString typed;
        QString after;
        size_t steps;
    } cases[] = {
        {QStringLiteral("Design"), QStringLiteral("Design"), 1},
        {QStringLiteral("A"), QStringLiteral("A"), 0},  // unchanged
        {QString(), QStringLiteral("A"), 0},            // emptied: the old title stays
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const QString before = state();
        // The title notification is expected exactly once in each case, also where the text is
        // unchanged or refused.
        NotificationRecorder recorder(document.get(), {"GTVTitleTask"});
        // Steps are compared as a difference because all cases run on the same document.
        const size_t stepsBefore = steps();
        const TableCellEditor::Commit result = type(QStringLiteral("title"), QStringLiteral("A"), c.typed);
        EXPECT_EQ(project->taskFromID(id("A"))->title(), c.after);
        EXPECT_EQ(steps() - stepsBefore, c.steps);
        EXPECT_EQ(result.changed, c.steps == 1);
        EXPECT_EQ(recorder.posts, QStringList{QStringLiteral("GTVTitleTask:%1").arg(id("A"))});
        // Undoing the rename also puts back "A", the title the two later cases start from.
        if (c.steps == 1) {
            doUndo();
            EXPECT_EQ(state(), before);
        }
    }
}

TEST_F(CellsTest, TitleRefusesMoreThanTwoHundredCharactersAsAWhole)
{
    std::unique_ptr<QWidget> widget(cell(QStringLiteral("title"))->createEditor(&parent, document.get(), id("A")));
    auto *line = static_cast<QLineEdit *>(widget.get());
    line->setText(QString(195, QLatin1Char('a')));
    // 195 + 10 would make 205, over the limit of 200; the 5 characters inserted next land exactly
    // on it and are accepted, after which a single key is refused.
    line->insert(QString(10, QLatin1Char('b')));
    EXPECT_EQ(line->text().size(), 195); // the paste is refused whole, not cut
    line->insert(QString(5, QLatin1Char('b')));
    EXPECT_EQ(line->text().size(), 200);
    QTest::keyClick(line, Qt::Key_C);
    EXPECT_EQ(line->text().size(), 200);
}

TEST_F(CellsTest, ReturnInATitleRenamesAndAddsATaskAsTwoSteps)
{
    CommandStandIn commands(document.get(), &project);
    makeTable();
    const QString before = state();
    const QModelIndex index = row(QStringLiteral("A"));
    outline()->setCurrentIndex(index);
    outline()->edit(index);
    auto *line = qobject_cast<QLineEdit *>(outline()->indexWidget(index));
    ASSERT_TRUE(line);
    line->setText(QStringLiteral("Plan"));
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(project->taskFromID(id("A"))->title(), QStringLiteral("Plan"));
    EXPECT_GE(commands.added, 0);
    // One step for the rename and one for the added task; the two undos below take them back in
    // reverse order.
    ASSERT_EQ(steps(), 2u);
    doUndo(); // the new task goes
    EXPECT_FALSE(project->taskFromID(commands.added));
    EXPECT_EQ(project->taskFromID(id("A"))->title(), QStringLiteral("Plan"));
    doUndo(); // then the rename
    EXPECT_EQ(state(), before);
}

TEST_F(CellsTest, BackspaceInAnEmptiedTitleAsksForADeleteWithItsOwnStep)
{
    CommandStandIn commands(document.get(), &project);
    makeTable();
    const QModelIndex index = row(QStringLiteral("B"));
    outline()->setCurrentIndex(index);
    outline()->edit(index);
    auto *line = qobject_cast<QLineEdit *>(outline()->indexWidget(index));
    ASSERT_TRUE(line);
    line->clear();
    // The field is already empty, so Backspace has nothing to erase and becomes a request to
    // delete the task.
    QTest::keyClick(line, Qt::Key_Backspace);
    EXPECT_EQ(commands.deletes, 1);
    EXPECT_EQ(steps(), 1u); // the delete's own snapshot, not swallowed by an open title buffer
    EXPECT_FALSE(document->undoManager()->hasBuffer());
    // The emptied text was not stored as a title on the way to the delete.
    EXPECT_EQ(project->taskFromID(id("B"))->title(), QStringLiteral("B"));
}

TEST_F(CellsTest, UpAndDownMoveTheTitleEditorToTheNeighbour)
{
    makeTable();
    NotificationRecorder recorder(document.get(), {"SelectTask"});
    const QModelIndex index = row(QStringLiteral("A"));
    outline()->setCurrentIndex(index);
    outline()->edit(index);
    auto *line = qobject_cast<QLineEdit *>(outline()->indexWidget(index));
    ASSERT_TRUE(line);
    line->setText(QStringLiteral("First"));
    line->setCursorPosition(2);
    QTest::keyClick(line, Qt::Key_Up); // first row: nothing
    EXPECT_TRUE(recorder.posts.isEmpty());
    QTest::keyClick(line, Qt::Key_Down);
    EXPECT_EQ(project->taskFromID(id("A"))->title(), QStringLiteral("First"));
    // Only Down selected a task; Up on the first row posted nothing.
    EXPECT_EQ(recorder.posts.size(), 1);
    auto *next = qobject_cast<QLineEdit *>(outline()->indexWidget(row(QStringLiteral("B"))));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->text(), QStringLiteral("B"));
    // The cursor stood at 2 in "First", but "B" has one character, so it lands at 1.
    EXPECT_EQ(next->cursorPosition(), 1); // as far as the neighbour's title reaches
    // The step is the rename of A, committed by leaving it; opening the editor on B adds none.
    EXPECT_EQ(steps(), 1u);
}

TEST_F(CellsTest, EscapeKeepsTheTypedTitleAndHandsTheKeyboardToTheChart)
{
    // Has to be a widget to receive focus and a GanttViewInterface to be accepted by
    // setGanttView().
    struct ChartStandIn : QWidget, GanttViewInterface
    {
    };
    makeTable();
    ChartStandIn chart;
    chart.setParent(outline()); // in the same window, as beside the outline
    chart.setFocusPolicy(Qt::StrongFocus);
    // A hidden widget cannot hold the focus, and hasFocus() also needs the active window set
    // below.
    chart.show();
    document->setGanttView(&chart);
    QApplication::setActiveWindow(outline());
    const QModelIndex index = row(QStringLiteral("A"));
    outline()->setCurrentIndex(index);
    outline()->edit(index);
    auto *line = qobject_cast<QLineEdit *>(outline()->indexWidget(index));
    ASSERT_TRUE(line);
    line->setText(QStringLiteral("Kept"));
    QTest::keyClick(line, Qt::Key_Escape);
    EXPECT_EQ(project->taskFromID(id("A"))->title(), QStringLiteral("Kept"));
    EXPECT_EQ(steps(), 1u);
    // Focus may arrive only once events are processed, so this polls instead of checking once.
    QTRY_VERIFY(chart.hasFocus());
    // The chart lives on this test's stack while the document belongs to the fixture, so the
    // pointer is cleared before the chart is destroyed.
    document->setGanttView(nullptr);
}
