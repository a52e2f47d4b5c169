// A task inside a group follows its predecessor earlier as well as later, through the real window:
// the duration typed into the outline's cell moves it, its bar shows the move, and undo and redo take
// it back and forth.
#include "../ShellFixture.h"
#include "OutlineTyping.h"

#include "chart/bars/PGRow.h"
#include "chart/pane/GanttSplitViewController.h"
#include "chart/pane/GanttView.h"
#include "chart/pane/ProjectViewController.h"
#include "chart/rows/ChartRowKeeper.h"
#include "model/Project.h"
#include "model/Relation.h"
#include "model/Task.h"
#include "platform/NotificationCenter.h"
#include "table/GanttTableColumns.h"
#include "table/GanttTableModel.h"
#include "table/GanttTableViewController.h"
#include "table/OutlineViewHideableOutline.h"
#include "table/cells/GanttTableCellEditors.h"
#include "testsupport/TestSupport.h"

#include <QTest>

using namespace shelltest;

namespace {

// A window on A, C and group G holding B; A precedes B and C.
class GroupedTaskWindowTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        installGanttTableCellEditors(); // as the application does at launch
        controller = openUntitled();
        ASSERT_NE(controller, nullptr);
        document = controller->document();
        Project *project = document->project();
        testsupport::removeAllTasks(project);
        a = add(kTaskKind, -1, "A");
        c = add(kTaskKind, a, "C");
        g = add(kGroupKind, c, "G");
        b = add(kTaskKind, g, "B");
        ASSERT_EQ(project->taskFromID(b)->father(), g);
        ASSERT_NE(Relation::createDefaultFrom(a, b, document), nullptr);
        ASSERT_NE(Relation::createDefaultFrom(a, c, document), nullptr);
        controller->window()->resize(1400, 700);
        controller->window()->show();
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("ReloadAllInGanttView"), QVariant(), document);
        settle();
    }

    qint64 add(int kind, qint64 after, const char *title)
    {
        const qint64 id = document->project()->addNewTask(kind, after);
        item(id)->title(QString::fromLatin1(title));
        return id;
    }
    TaskProtocolMTG *item(qint64 id) const { return document->project()->taskFromID(id); }
    static void settle() { testsupport::settle(4, 5); }
    OutlineViewHideableOutline *outline() const
    {
        return controller->ganttSplitViewController()->ganttTableViewController()->ganttOutlineView();
    }
    ChartRowKeeper *keeper() const { return controller->ganttSplitViewController()->projectViewController()->rowOrganizer(); }

    // Types the text into A's duration cell and ends the edit with Return, as a person does.
    void typeDurationOfA(const QString &text)
    {
        const QModelIndex index = outline()->tableModel()->indexForTask(a, GanttTableColumns::indexOf(QStringLiteral("duration")));
        ASSERT_TRUE(index.isValid());
        ASSERT_TRUE(typeIntoCell(outline(), index, text));
        settle();
    }
    // The left edge of the task's bar in the chart.
    double barLeft(qint64 id) const
    {
        const PGRow *row = keeper()->rowForTaskID(id);
        return row && row->taskViewObject() ? row->taskViewObject()->frame().left() : -1.0;
    }
    // B starts where C does, right after A, and its group and bar go with it.
    void expectBFollowsA(const char *when)
    {
        SCOPED_TRACE(when);
        const OptionalDate start = item(c)->startDate();
        ASSERT_TRUE(start);
        EXPECT_GE(*start, *item(a)->endDate());
        EXPECT_EQ(item(b)->startDate(), start);
        EXPECT_EQ(item(g)->startDate(), start);
        EXPECT_EQ(item(g)->endDate(), item(b)->endDate());
        EXPECT_EQ(barLeft(b), barLeft(c));
        EXPECT_GT(barLeft(b), barLeft(a));
    }
    void key(Qt::KeyboardModifiers modifiers)
    {
        QTest::keyClick(outline(), Qt::Key_Z, modifiers);
        settle();
    }

    MainWindowController *controller = nullptr;
    VLDocument *document = nullptr;
    qint64 a = 0, b = 0, c = 0, g = 0;
};

} // namespace

TEST_F(GroupedTaskWindowTest, ATaskInAGroupMovesEarlierWithItsShortenedPredecessor)
{
    typeDurationOfA(QStringLiteral("2d"));
    expectBFollowsA("A lengthened");
    const OptionalDate later = item(b)->startDate();

    typeDurationOfA(QStringLiteral("1d"));
    expectBFollowsA("A shortened");
    ASSERT_TRUE(later);
    EXPECT_LT(*item(b)->startDate(), *later);
    const OptionalDate earlier = item(b)->startDate();

    key(Qt::ControlModifier);
    expectBFollowsA("undone");
    EXPECT_EQ(item(b)->startDate(), later);
    key(Qt::ControlModifier | Qt::ShiftModifier);
    expectBFollowsA("redone");
    EXPECT_EQ(item(b)->startDate(), earlier);
}
