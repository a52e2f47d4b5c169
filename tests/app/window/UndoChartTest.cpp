// Undo and redo in the real window: whatever the step gave back (dates, a title, a colour, a
// relation, an assignment, a place in the outline), every row and connector of the chart and every
// outline cell shows the restored plan, exactly as a chart and outline rebuilt from scratch show it.
#include "testsupport/TestSupport.h"
#include "../ShellFixture.h"

#include "app/menus/WindowCommands.h"
#include "chart/rows/ChartRowKeeper.h"
#include "chart/connectors/ConnectionOrganizer.h"
#include "chart/pane/GanttView.h"
#include "chart/pane/GanttSplitViewController.h"
#include "chart/bars/PGRow.h"
#include "chart/pane/ProjectViewController.h"
#include "chart/pane/GanttScrollViews.h"
#include "chart/load/ResourceLoadView.h"
#include "editing/ProjectOrganizer.h"
#include "editing/UndoRedoManager.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "platform/NotificationCenter.h"
#include "model/Relation.h"
#include "model/Task.h"
#include "table/GanttTableViewController.h"
#include "table/OutlineViewHideableOutline.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <functional>

using namespace shelltest;

namespace {

// A window on the plan: group g holding x and y, then a, b, c, d; a → b → c and x → y joined,
// person r assigned to a.
class UndoChartTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        controller = openUntitled();
        ASSERT_NE(controller, nullptr);
        document = controller->document();
        Project *project = document->project();
        testsupport::removeAllTasks(project);
        g = add(kGroupKind, -1, "g");
        x = add(kTaskKind, g, "x");
        y = add(kTaskKind, x, "y");
        for (qint64 child : {x, y})
            task(child)->father(g);
        a = add(kTaskKind, y, "a");
        b = add(kTaskKind, a, "b");
        c = add(kTaskKind, b, "c");
        d = add(kTaskKind, c, "d");
        ASSERT_NE(Relation::createDefaultFrom(a, b, document), nullptr);
        ASSERT_NE(Relation::createDefaultFrom(b, c, document), nullptr);
        ASSERT_NE(Relation::createDefaultFrom(x, y, document), nullptr);
        r = project->addResource();
        project->setShowingResources({r});
        dynamic_cast<Task *>(task(a))->addResourceWithID(r);
        // Titles left of the bars, people right of them.
        document->projectSettings()->setLeftLabelInfo(1);
        document->projectSettings()->setRightLabelInfo(2);
        controller->window()->resize(1400, 700);
        controller->window()->show();
        post("ReloadAllInGanttView");
        settle();
    }

public:
    // The cases' edits reach these.
    qint64 add(int kind, qint64 after, const char *title)
    {
        const qint64 id = document->project()->addNewTask(kind, after);
        task(id)->title(QString::fromLatin1(title));
        return id;
    }
    TaskProtocolMTG *task(qint64 id) const { return document->project()->taskFromID(id); }
    void post(const char *name, const QVariant &object = QVariant())
    {
        NotificationCenter::defaultCenter().postNotification(QString::fromLatin1(name), object, document);
    }
    static void settle() { testsupport::settle(4, 5); }
    size_t undoSteps() const { return document->undoManager()->undoArr().size(); }
    GanttView *chart() const { return controller->ganttSplitViewController()->projectViewController()->ganttView(); }
    ChartRowKeeper *keeper() const { return controller->ganttSplitViewController()->projectViewController()->rowOrganizer(); }
    OutlineViewHideableOutline *outline() const
    {
        return controller->ganttSplitViewController()->ganttTableViewController()->ganttOutlineView();
    }
    // The chart without a selection (an undo selects the task it gave back).
    QImage picture()
    {
        post("SelectTask", QVariant::fromValue(QList<qint64>{}));
        settle();
        return chart()->viewport()->grab().toImage();
    }
    // The same window after the chart rebuilt every row and connector.
    QImage rebuiltPicture()
    {
        post("ReloadAllRowsInGanttView");
        return picture();
    }
    QImage outlinePicture()
    {
        settle();
        return outline()->viewport()->grab().toImage();
    }
    // The outline read again from scratch.
    QImage reloadedOutlinePicture()
    {
        controller->ganttSplitViewController()->ganttTableViewController()->reloadData();
        return outlinePicture();
    }
    // The people's load rows under the time scale.
    QImage loadsPicture()
    {
        settle();
        ResourceScrollView *loads =
            controller->ganttSplitViewController()->projectViewController()->headerScrollView()->resourceView();
        return loads->viewport()->grab().toImage();
    }
    QList<qint64> shownConnectors() const
    {
        QList<qint64> ids;
        const auto &arrows = chart()->connectionOrganizer()->relationsToArrowOrganizers();
        for (auto it = arrows.cbegin(); it != arrows.cend(); ++it) {
            if ((*it)->isShown())
                ids.append(it.key());
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
    {
        QWidget *target = chart()->viewport();
        QMouseEvent event(type, at, target->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    // A bar held and moved two days later, then let go.
    void dragBar(qint64 taskID)
    {
        const PGRow *row = keeper()->rowForTaskID(taskID);
        ASSERT_NE(row, nullptr);
        const QRectF bar = row->taskViewObject()->frame();
        const QPoint from = chart()->mapFromScene(QPointF(bar.center().x(), row->frame().center().y()));
        const double day = chart()->pixelsPerWorkingHour() * 8.0;
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int i = 1; i <= 4; ++i)
            mouse(QEvent::MouseMove, from + QPoint(int(day * i / 2.0), 0), Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, from + QPoint(int(day * 2.0), 0), Qt::NoButton);
    }
    void key(Qt::KeyboardModifiers modifiers)
    {
        QTest::keyClick(outline(), Qt::Key_Z, modifiers);
        settle();
    }

    MainWindowController *controller = nullptr;
    VLDocument *document = nullptr;
    qint64 g = 0, x = 0, y = 0, a = 0, b = 0, c = 0, d = 0, r = 0;
};

TEST_F(UndoChartTest, EveryRowAndConnectorShowsTheRestoredPlan)
{
    const struct
    {
        const char *what;
        std::function<void(UndoChartTest &)> edit;
    } cases[] = {
        {"a bar dragged, its successors following", [](UndoChartTest &t) { t.dragBar(t.a); }},
        {"a rename",
         [](UndoChartTest &t) {
             t.post("UndoManagerAddChanges");
             t.task(t.c)->title(QStringLiteral("A much longer title than before"));
         }},
        {"a colour", [](UndoChartTest &t) { t.task(t.b)->color(QColor(200, 30, 30)); }},
        {"a relation added", [](UndoChartTest &t) { Relation::createDefaultFrom(t.c, t.d, t.document); }},
        {"a relation removed",
         [](UndoChartTest &t) {
             t.post("UndoManagerAddChanges");
             t.document->project()->removeRelationBetweenTask(t.b, t.c);
         }},
        {"an assignment",
         [](UndoChartTest &t) {
             t.post("UndoManagerAddChanges");
             dynamic_cast<Task *>(t.task(t.d))->addResourceWithID(t.r);
         }},
        {"a task moved up the outline",
         [](UndoChartTest &t) {
             t.post("SelectTask", QVariant::fromValue(QList<qint64>{t.c}));
             t.controller->commands()->validate();
             t.controller->commands()->action(WindowCommands::MoveUp)->trigger();
         }},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.what);
        const size_t steps = undoSteps();
        const QImage before = picture();
        const QList<qint64> connectorsBefore = shownConnectors();
        test.edit(*this);
        settle();
        ASSERT_EQ(undoSteps(), steps + 1);
        const QImage edited = picture();
        const QList<qint64> connectorsEdited = shownConnectors();
        ASSERT_NE(edited, before) << "the edit shows in the chart";

        key(Qt::ControlModifier);
        ASSERT_EQ(undoSteps(), steps);
        const QImage undone = picture();
        EXPECT_EQ(shownConnectors(), connectorsBefore);
        EXPECT_TRUE(outlinePicture() == reloadedOutlinePicture()) << "undo left outline cells as the edit had them";
        EXPECT_TRUE(undone == rebuiltPicture()) << "undo left rows or connectors as the edit had them";
        EXPECT_TRUE(undone == before) << "the chart is not back where it was";

        key(Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_EQ(undoSteps(), steps + 1);
        const QImage redone = picture();
        EXPECT_EQ(shownConnectors(), connectorsEdited);
        EXPECT_TRUE(outlinePicture() == reloadedOutlinePicture()) << "redo left outline cells as the undo had them";
        EXPECT_TRUE(redone == rebuiltPicture()) << "redo left rows or connectors as the undo had them";

        // Back to the plan the next case starts from.
        key(Qt::ControlModifier);
        ASSERT_EQ(undoSteps(), steps);
    }
}

// The person's load row shows the load of the plan an undo or redo gave back, after the load was
// shown once: the same as before the drag, and as the row worked out again from scratch.
TEST_F(UndoChartTest, ThePersonsLoadRowShowsTheRestoredPlan)
{
    dynamic_cast<Task *>(task(c))->addResourceWithID(r);
    post("ReloadAllResourceView");
    const QImage before = loadsPicture();
    const auto reloaded = [this] {
        post("ReloadAllResourceView");
        return loadsPicture();
    };
    ASSERT_TRUE(before == reloaded());
    dragBar(a);
    settle();
    const QImage edited = loadsPicture();
    ASSERT_NE(edited, before) << "the drag moved the load";

    key(Qt::ControlModifier);
    const QImage undone = loadsPicture();
    EXPECT_TRUE(undone == before) << "the load row is not back where it was";
    EXPECT_TRUE(undone == reloaded());

    key(Qt::ControlModifier | Qt::ShiftModifier);
    const QImage redone = loadsPicture();
    EXPECT_TRUE(redone == edited) << "the load row does not show the redone drag";
    EXPECT_TRUE(redone == reloaded());
}

} // namespace
