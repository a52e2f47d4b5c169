// The chart's editing commands: each request changes the model, takes one undo step, and one undo
// gives back the record as it was.

#include "../CommandsFixture.h"

#include <gtest/gtest.h>

namespace charttest {
namespace {

// Adds two helpers to the fixture: one text that holds all an undo must restore, and a fixed name
// for tasks whose titles the commands choose.
class ChartCommands : public CommandsTest
{
protected:
    // Outline, relations and dates: what an undo must give back exactly.
    QString state() const
    {
        QStringList dates;
        for (const auto &[tid, task] : project->allTasks())
            dates << QStringLiteral("%1@%2-%3").arg(task->title()).arg(task->startDate()->timeIntervalSinceReferenceDate())
                         .arg(task->endDate()->timeIntervalSinceReferenceDate());
        // Sorted, so that two states compare equal whatever order allTasks() is walked in.
        dates.sort();
        return outline() + QLatin1Char('|') + relationsText().join(QLatin1Char(',')) + QLatin1Char('|')
               + dates.join(QLatin1Char(','));
    }
    // Tasks the command made are called "new".
    void nameNewTasks()
    {
        // A task counts as new if the fixture's name table lacks its identifier. The title is
        // needed because outline and selection are compared by title.
        for (const auto &[tid, task] : project->allTasks()) {
            if (!ids.values().contains(tid))
                task->setTitle(QStringLiteral("new"));
        }
    }
};

// One request with its payload in object, the titles selected beforehand, and the outline,
// relations and selection expected after it. connectFirst links A to B before the request.
struct CommandCase
{
    const char *what;
    const char *request;
    QVariant object;
    QStringList selection;
    bool connectFirst;
    const char *outlineAfter;
    QStringList relationsAfter;
    QStringList selectionAfter;
};

TEST_F(ChartCommands, EachRequestChangesTheModelInOneStepThatUndoGivesBack)
{
    // After deleting C, the last task, the selection goes to y and not to G: the one before is
    // taken in row order, children included. In the case of neighbours B is listed before A, so
    // the order of selecting must not matter.
    const CommandCase cases[] = {
        {"add after the selection", "WillAddTask", 2, {"A"}, false, "A,new,B,G{x,y},C", {}, {"new"}},
        {"add a milestone at the end", "WillAddTask", 1, {}, false, "A,B,G{x,y},C,new", {}, {"new"}},
        {"delete selects the next", "GDeleteTask", {}, {"B"}, false, "A,G{x,y},C", {}, {"G"}},
        {"delete of the last selects the one before", "GDeleteTask", {}, {"C"}, false, "A,B,G{x,y}", {}, {"y"}},
        {"delete of neighbours selects a survivor", "GDeleteTask", {}, {"B", "A"}, false, "G{x,y},C", {}, {"G"}},
        {"group", "GroupTasks", {}, {"A", "B"}, false, "new{A,B},G{x,y},C", {}, {"new"}},
        {"ungroup", "UngroupTasks", {}, {"G"}, false, "A,B,x,y,C", {}, {}},
        {"connect", "WillConnectTasks", 0, {"A", "B"}, false, "A,B,G{x,y},C", {"A>B:0"}, {"A", "B"}},
        {"disconnect", "WillDisconnectTasks", {}, {"A", "B"}, true, "A,B,G{x,y},C", {}, {"A", "B"}},
    };
    for (const CommandCase &c : cases) {
        SCOPED_TRACE(c.what);
        // A new chart for each case keeps the earlier ones from affecting it.
        buildChart(QStringLiteral("A,B,G{x,y},C"));
        // The relation is made before the state and the step count are taken, so it belongs to
        // what the undo must restore and is not counted as the request's step.
        if (c.connectFirst) {
            connect(QStringLiteral("A"), QStringLiteral("B"));
            post(QStringLiteral("ReloadAllRowsInGanttView"));
        }
        selectTasks(c.selection);
        const QString before = state();
        const int steps = undoSteps();
        post(QString::fromLatin1(c.request), c.object);
        // Must come before the comparisons by title. The step count checked below shows that
        // renaming takes no undo step.
        nameNewTasks();
        EXPECT_EQ(outline(), QString::fromLatin1(c.outlineAfter));
        EXPECT_EQ(relationsText(), c.relationsAfter);
        EXPECT_EQ(selectedTitles(), c.selectionAfter);
        EXPECT_EQ(shownTitles().size(), qsizetype(project->tasks().size())) << "rows follow the model";
        EXPECT_EQ(undoSteps(), steps + 1);
        post(QStringLiteral("WillUndo"));
        EXPECT_EQ(state(), before);
        EXPECT_EQ(rowTitles().size(), qsizetype(project->tasks().size()));
    }
}

TEST_F(ChartCommands, RequestsOfAnotherDocumentOrOfNoneAreIgnored)
{
    buildChart(QStringLiteral("A,B"));
    selectTasks({QStringLiteral("A")});
    const QString before = outline();
    // The last argument names the document: first none, then one that is not the chart's. Both
    // requests would change the outline if they were obeyed.
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("WillAddTask"), 2, nullptr);
    VLDocument other;
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("GDeleteTask"), {}, &other);
    EXPECT_EQ(outline(), before);
    EXPECT_EQ(undoSteps(), 0);
}

TEST_F(ChartCommands, GroupAndPasteWithNothingToWorkOnTakeNoStepAndSelectNothing)
{
    buildChart(QStringLiteral("A,B"));
    // Made after the chart is built, so it records only what the two requests post.
    PostLog log({QStringLiteral("SelectTask"), QStringLiteral("ChangedSelectedTask")});
    post(QStringLiteral("GroupTasks"));
    PositionObject atEnd;
    // Position 3 is the end of the outline, where no target task is needed, hence the ID of -1.
    atEnd.position = 3;
    atEnd.ID = -1;
    post(QStringLiteral("MoveCopyInPosition"), atEnd.toVariant());
    EXPECT_EQ(undoSteps(), 0);
    EXPECT_EQ(outline(), QStringLiteral("A,B"));
    EXPECT_EQ(log.count(QStringLiteral("SelectTask")), 0);
}

TEST_F(ChartCommands, DeletingASelectedBranchSelectsATaskThatSurvives)
{
    // The group and its first child are selected; the task after the last selected one is the
    // group's other child, deleted with it.
    buildChart(QStringLiteral("A,G{x,y},C"));
    // The child is selected before its group, so the deletion also has to cope with a task that is
    // covered by a later one.
    selectTasks({QStringLiteral("x"), QStringLiteral("G")});
    post(QStringLiteral("GDeleteTask"));
    EXPECT_EQ(outline(), QStringLiteral("A,C"));
    // y goes with its group, so C is the next task left to select.
    EXPECT_EQ(selectedTitles(), QStringList{QStringLiteral("C")});
    EXPECT_EQ(rowTitles(), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    post(QStringLiteral("WillUndo"));
    EXPECT_EQ(outline(), QStringLiteral("A,G{x,y},C"));
}

TEST_F(ChartCommands, SelectionChangesReachTheWindow)
{
    buildChart(QStringLiteral("A,B"));
    QList<QList<qint64>> seen;
    commands->hooks().selectionRowsWasChanged = [&](const QList<qint64> &ids) { seen.append(ids); };
    selectTasks({QStringLiteral("B")});
    // Without a payload this request clears the selection, so the last list reported is empty.
    post(QStringLiteral("SelectTask"));
    // Guards first() and last(), which need a filled list. More than two reports are allowed; only
    // the first and the last are checked.
    ASSERT_GE(seen.size(), 2);
    EXPECT_EQ(seen.first(), QList<qint64>{id(QStringLiteral("B"))});
    EXPECT_TRUE(seen.last().isEmpty());
}

} // namespace
} // namespace charttest
