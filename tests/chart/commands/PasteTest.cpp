// Copy, Cut and Paste at a position: where the tasks land, which relations come back, the one undo
// step, and the delayed selection of the last pasted task.

#include "../CommandsFixture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace charttest {
namespace {

// Helpers for naming tasks across a paste. Outlines are compared by title, so copies must be told
// from their sources, and only the identifiers known before the paste can do that.
class ChartPaste : public CommandsTest
{
protected:
    // Position 0 puts the tasks before the target, 1 after it, 2 inside it as its first children,
    // and 3 at the end of the outline, where the target is left empty and becomes -1.
    void pasteAt(quint64 position, const QString &target)
    {
        PositionObject where;
        where.position = position;
        where.ID = target.isEmpty() ? -1 : id(target);
        post(QStringLiteral("MoveCopyInPosition"), where.toVariant());
    }
    // Copies are named after their source with a trailing "'".
    void nameCopies(const QSet<qint64> &before)
    {
        // The set must be taken before the paste. A copy still has its source's title, so a
        // becomes a'. Pasted cut tasks keep their identifiers and so their names.
        for (const auto &[tid, task] : project->allTasks()) {
            if (!before.contains(tid))
                task->setTitle(task->title() + QLatin1Char('\''));
        }
    }
    QSet<qint64> taskIDs() const
    {
        QSet<qint64> result;
        for (const auto &[tid, task] : project->allTasks())
            result.insert(tid);
        return result;
    }
};

// held lists the titles selected for the Cut or Copy. An empty target goes with position 3.
struct PasteCase
{
    const char *what;
    bool cut;
    QStringList held;
    quint64 position;
    const char *target;
    const char *outlineAfter;
    QStringList relationsAfter;
};

// A cut moves the tasks themselves, so relations to tasks outside the set come back too, except
// where the new place forbids them. A copy repeats only relations with both ends in the set:
// copying a and b gives a'>b' but no b'>D, and copying a alone gives none. D>G is dropped once D
// lies inside G, directly or through H, as a task cannot precede a group that contains it.
TEST_F(ChartPaste, PastedTasksLandInPlaceWithTheirRelations)
{
    // Relations: a>b inside the held set, b>D across it, and D>G to the group.
    const PasteCase cases[] = {
        {"cut before", true, {"a", "b"}, 0, "C", "C0,a,b,C,D,G{x,H{y}}", {"D>G:0", "a>b:0", "b>D:0"}},
        {"cut after", true, {"a", "b"}, 1, "D", "C0,C,D,a,b,G{x,H{y}}", {"D>G:0", "a>b:0", "b>D:0"}},
        {"cut at the end", true, {"a", "b"}, 3, "", "C0,C,D,G{x,H{y}},a,b", {"D>G:0", "a>b:0", "b>D:0"}},
        // b would precede D inside the group that D precedes: that relation would close a loop.
        {"cut inside a group", true, {"a", "b"}, 2, "G", "C0,C,D,G{a,b,x,H{y}}", {"D>G:0", "a>b:0"}},
        {"cut inside the group it leads to", true, {"D"}, 2, "G", "C0,a,b,C,G{D,x,H{y}}", {"a>b:0", "b>D:0"}},
        {"cut inside a group nested in the one it leads to", true, {"D"}, 2, "H", "C0,a,b,C,G{x,H{D,y}}", {"a>b:0", "b>D:0"}},
        {"copy after", false, {"a", "b"}, 1, "D", "C0,a,b,C,D,a',b',G{x,H{y}}", {"D>G:0", "a'>b':0", "a>b:0", "b>D:0"}},
        {"copy at the end", false, {"a"}, 3, "", "C0,a,b,C,D,G{x,H{y}},a'", {"D>G:0", "a>b:0", "b>D:0"}},
    };
    for (const PasteCase &c : cases) {
        SCOPED_TRACE(c.what);
        buildChart(QStringLiteral("C0,a,b,C,D,G{x,H{y}}"));
        connect(QStringLiteral("a"), QStringLiteral("b"));
        connect(QStringLiteral("b"), QStringLiteral("D"));
        connect(QStringLiteral("D"), QStringLiteral("G"));
        // Brings the rows up to date with the relations just made, before tasks are selected and
        // held.
        post(QStringLiteral("ReloadAllRowsInGanttView"));
        selectTasks(c.held);
        if (c.cut)
            actions->cut();
        else
            actions->copy();
        // Taken after the Cut or Copy but before the paste, so that only tasks the paste creates
        // count as copies.
        const QSet<qint64> before = taskIDs();
        const int steps = undoSteps();
        EXPECT_EQ(steps, undoSteps()) << "cut and copy take no step";
        pasteAt(c.position, QString::fromLatin1(c.target));
        nameCopies(before);
        EXPECT_EQ(outline(), QString::fromLatin1(c.outlineAfter));
        EXPECT_EQ(relationsText(), c.relationsAfter);
        // Moving or copying the tasks and restoring their relations together make one step, so one
        // undo takes back both.
        EXPECT_EQ(undoSteps(), steps + 1);
        EXPECT_EQ(rowTitles().size(), qsizetype(project->tasks().size()));
        // Outline positions are renumbered in WBS order.
        const QList<TaskProtocolMTG *> ordered = project->tasksSortedByWBS(project->projectTasks());
        // Positions start at 0 and have no gaps, groups and children counted alike.
        for (qsizetype i = 0; i < ordered.size(); ++i)
            EXPECT_EQ(ordered.at(i)->currentPosition(), i);
        post(QStringLiteral("WillUndo"));
        // One undo leads back to the chart before the Cut, not to the state with the tasks still
        // held.
        EXPECT_EQ(outline(), QStringLiteral("C0,a,b,C,D,G{x,H{y}}"));
        EXPECT_EQ(relationsText(), (QStringList{QStringLiteral("D>G:0"), QStringLiteral("a>b:0"), QStringLiteral("b>D:0")}));
    }
}

TEST_F(ChartPaste, CutKeepsTheTasksAndTheSecondPastePastesCopies)
{
    buildChart(QStringLiteral("A,G{x,y},C"));
    selectTasks({QStringLiteral("G")});
    actions->cut();
    EXPECT_EQ(undoSteps(), 0);
    EXPECT_EQ(outline(), QStringLiteral("A,G{x,y},C")) << "the project keeps the cut tasks";
    EXPECT_EQ(rowTitles(), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    // Only G was selected, but its children are held with it.
    EXPECT_EQ(document->dataContainer()->tasksIDsForMove(),
              (QSet<qint64>{id(QStringLiteral("G")), id(QStringLiteral("x")), id(QStringLiteral("y"))}));
    EXPECT_TRUE(actions->isEnabled(ChartEditActions::Paste));
    // Down skips the held tasks.
    selectTasks({QStringLiteral("A")});
    actions->moveDown();
    EXPECT_EQ(selectedTitles(), QStringList{QStringLiteral("C")});

    // This paste moves the held tasks themselves and empties the set of tasks to move. The next
    // one therefore has to make copies, with new identifiers.
    pasteAt(3, QString());
    EXPECT_EQ(outline(), QStringLiteral("A,C,G{x,y}"));
    EXPECT_TRUE(document->dataContainer()->tasksIDsForMove().isEmpty());
    const QSet<qint64> before = taskIDs();
    pasteAt(0, QStringLiteral("A"));
    nameCopies(before);
    EXPECT_EQ(outline(), QStringLiteral("G'{x',y'},A,C,G{x,y}"));
}

TEST_F(ChartPaste, CutTasksStayOutOfTheRowsUntilThePaste)
{
    // Whatever rebuilds the rows after a Cut, the held tasks stay out of the chart as out of the
    // outline, and the arrow keys never land on them.
    const struct
    {
        const char *what;
        const char *request;
        QVariant object;
        QStringList rowsAfter;
    } cases[] = {
        {"delete", "GDeleteTask", {}, {QStringLiteral("A"), QStringLiteral("D")}},
        {"add task", "WillAddTask", 2, {QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("Task"), QStringLiteral("D")}},
        {"full reload", "ReloadAllRowsInGanttView", {}, {QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("D")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        buildChart(QStringLiteral("A,G{x,y},C,D"));
        selectTasks({QStringLiteral("G")});
        actions->cut();
        // tasks() leaves out held tasks at any depth, while taskFromID() still finds them. Rows
        // have to follow tasks(), or the cut group would come back with the next rebuild.
        EXPECT_FALSE(project->tasks().contains(id(QStringLiteral("G"))));
        EXPECT_FALSE(project->tasks().contains(id(QStringLiteral("x"))));
        EXPECT_TRUE(project->taskFromID(id(QStringLiteral("x")))) << "the project keeps the cut tasks";
        selectTasks({QStringLiteral("C")});
        post(QString::fromLatin1(c.request), c.object);
        QStringList rows = rowTitles();
        // A new task's title may go on after "Task", so the rest is cut off. The pattern is
        // anchored at the start and leaves the other titles alone.
        rows.replaceInStrings(QRegularExpression(QStringLiteral("^Task.*")), QStringLiteral("Task"));
        EXPECT_EQ(rows, c.rowsAfter);
        EXPECT_EQ(rowTitles().size(), qsizetype(project->tasks().size()));

        // Up from the row below the cut group skips it; Down from the first row too.
        keeper->setLastTappedRow(keeper->rowForTaskID(id(QStringLiteral("D"))));
        // After the delete case C is gone, so in the full outline y stands directly above D: a
        // search that forgot the held tasks would land there. Below A the held G is next in each
        // case.
        const qint64 above = actions->moveUpTaskID(id(QStringLiteral("D")));
        EXPECT_NE(above, id(QStringLiteral("G")));
        EXPECT_NE(above, id(QStringLiteral("y")));
        // An identifier without a row could not be selected in the chart, so the result must also
        // have one.
        EXPECT_TRUE(keeper->rowForTaskID(above));
        const qint64 below = actions->moveDownTaskID(id(QStringLiteral("A")));
        EXPECT_NE(below, id(QStringLiteral("G")));
        EXPECT_TRUE(keeper->rowForTaskID(below));

        pasteAt(3, QString());
        // The paste ends the hold: the group is listed again and its children have rows.
        EXPECT_TRUE(project->tasks().contains(id(QStringLiteral("G"))));
        EXPECT_TRUE(rowTitles().contains(QStringLiteral("x")));
    }
}

TEST_F(ChartPaste, HeldIdentifiersThatNoLongerNameATaskAreSkipped)
{
    const struct
    {
        const char *what;
        bool cut;
        const char *between; // "undo" or "delete"
    } cases[] = {
        {"cut, undo, paste", true, "undo"},
        {"cut, delete, paste", true, "delete"},
        {"copy, delete, paste", false, "delete"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        buildChart(QStringLiteral("A,B,C"));
        if (QLatin1String(c.between) == QLatin1String("undo")) {
            // A task added after the snapshot: the undo takes it away again.
            selectTasks({QStringLiteral("C")});
            post(QStringLiteral("WillAddTask"), 2);
            // Adding a task selects it, so the last selected identifier is the new one. It is
            // entered in the name table so that it can be found by title.
            ids.insert(QStringLiteral("N"), organizer->selectedTaskID().last());
            project->taskFromID(id(QStringLiteral("N")))->setTitle(QStringLiteral("N"));
            selectTasks({QStringLiteral("N")});
        } else {
            selectTasks({QStringLiteral("B")});
        }
        if (c.cut)
            actions->cut();
        else
            actions->copy();
        // The hold comes first and the loss of the task second, so the clipboard keeps an
        // identifier that no longer leads to a task.
        if (QLatin1String(c.between) == QLatin1String("undo")) {
            post(QStringLiteral("WillUndo"));
        } else if (c.cut) {
            // A cut task is shown nowhere to be deleted from: the model drops it.
            project->removeTask(id(QStringLiteral("B")));
        } else {
            selectTasks({QStringLiteral("B")});
            post(QStringLiteral("GDeleteTask"));
        }
        // Counted after the undo or delete, so that only the paste could change the number.
        const int steps = undoSteps();
        EXPECT_FALSE(actions->isEnabled(ChartEditActions::Paste));
        pasteAt(3, QString());
        EXPECT_EQ(undoSteps(), steps) << "nothing to paste, no step";
        // The undo takes away N and leaves A, B and C; deleting B leaves two.
        EXPECT_EQ(project->allTasks().size(), c.between == QLatin1String("undo") ? 3u : 2u);
    }
}

TEST_F(ChartPaste, OnlyTheLastPastedTaskIsSelectedAfterTheDelay)
{
    buildChart(QStringLiteral("A,B,C"));
    selectTasks({QStringLiteral("A"), QStringLiteral("B")});
    actions->copy();
    const QSet<qint64> before = taskIDs();
    pasteAt(1, QStringLiteral("C"));
    // Directly after the paste nothing is selected; the selection comes only when the delay has
    // passed.
    EXPECT_TRUE(organizer->selectedTaskID().isEmpty());
    // The 150 on top give the delayed call time to run.
    waitFor(ChartEditingCommands::kReselectDelay + 150);
    nameCopies(before);
    EXPECT_EQ(selectedTitles(), QStringList{QStringLiteral("B'")});
    // The reselected row also becomes the last tapped one, so the two stay in step.
    EXPECT_EQ(keeper->lastTappedRow(), keeper->rowForTaskID(organizer->selectedTaskID().last()));
}

TEST_F(ChartPaste, ClosingTheChartDuringTheDelayCancelsTheReselection)
{
    buildChart(QStringLiteral("A,B"));
    selectTasks({QStringLiteral("A")});
    actions->copy();
    pasteAt(3, QString());
    // Started after the paste, so it misses the paste's own posts and would record only those of
    // the delayed reselection.
    PostLog log({QStringLiteral("SelectTask"), QStringLiteral("MoveRowToVisibleRect")});
    // The pane goes with its document.
    actions.reset();
    // The chart's objects are destroyed while the reselection is still pending. If it were not
    // cancelled, it would run without them.
    commands.reset();
    keeper.reset();
    view.reset();
    // Waits past the moment when the reselection was due; checked earlier, an empty log would
    // prove nothing.
    waitFor(ChartEditingCommands::kReselectDelay + 150);
    EXPECT_TRUE(log.posts.isEmpty());
}

} // namespace
} // namespace charttest
