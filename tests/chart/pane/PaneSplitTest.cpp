/*
 * Checks that the outline table and the chart, shown side by side in a splitter, stay level row by
 * row and act as one list. The fixture fills a project, hands its document to a
 * GanttSplitViewController and puts both sides into an off-screen window. The tests scroll, move
 * the split, hide the resource or fold the summary task on one side, call settle(), and then
 * measure both sides. Row positions are compared in window coordinates, the one system the two
 * views share.
 */
#include "../ChartFixture.h"
#include "testsupport/TestSupport.h"

#include "chart/rows/ChartRowKeeper.h"
#include "chart/connectors/ConnectionOrganizer.h"
#include "chart/pane/GanttScrollViews.h"
#include "chart/pane/GanttSplitViewController.h"
#include "chart/bars/PGRow.h"
#include "chart/pane/ProjectViewController.h"
#include "chart/load/ResourceLoadView.h"
#include "platform/NotificationCenter.h"
#include "model/Group.h"
#include "model/Relation.h"
#include "model/Task.h"
#include "table/GanttTableModel.h"

#include <QGraphicsPathItem>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

using namespace charttest;

namespace {

// The Gantt split in a window: a summary task with 5 tasks, then 45 more tasks, and one shown
// resource unless a test hides it.
class PaneSplitTest : public ChartTest
{
protected:
    void SetUp() override
    {
        ChartTest::SetUp();
        auto made = Group::initWithDefaultsAndTitle(QStringLiteral("Phase"), -1, -1, document.get());
        group = project->addTask(std::move(made));
        for (int i = 0; i < 50; ++i) {
            // Tasks 0 to 4 get the summary task as parent; tasks 5 to 49 get -1, which leaves them
            // at the top level.
            auto task = Task::initWithDefaultsAndTitle(QStringLiteral("Task %1").arg(i), -1, i < 5 ? group : -1,
                                                       document.get());
            const qint64 id = project->addTask(std::move(task));
            project->taskFromID(id)->father(i < 5 ? group : -1);
        }
        project->formWBSStrings();
        project->reloadTasks();
        // One shown resource gives the load rows the 35 pixels that several tests count on.
        project->setShowingResources({project->addResource()});

        // The window is laid out and gets its show events as usual, but does not appear on the
        // screen.
        window.setAttribute(Qt::WA_DontShowOnScreen);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        split = new QSplitter(&window);
        layout->addWidget(split);
        controller = new GanttSplitViewController(document.get(), &window);
        split->addWidget(controller->outlineSide());
        split->addWidget(controller->projectViewController());
        controller->installInto(split);
        window.resize(1000, 600);
        window.show();
        // The tests read geometry straight away, so the first layout has to be through before
        // SetUp returns.
        settle();
    }
    void TearDown() override
    {
        window.hide();
        // The splitter owns the widgets added to it, so deleting it removes both sides as well. A
        // deleted child also leaves its parent's list, so the window does not delete it a second
        // time. Both deletes come before the base teardown.
        delete split;
        delete controller;
        ChartTest::TearDown();
    }
    static void settle() { testsupport::settle(4); }
    ProjectViewController *pane() const { return controller->projectViewController(); }
    GanttView *canvas() const { return pane()->ganttView(); }
    QTreeView *outline() const { return qobject_cast<QTreeView *>(controller->ganttTableViewController()->view()); }
    // The window y of the top of a task's chart row and of its outline row.
    int chartTop(qint64 taskID) const
    {
        // The row is used without a null check, so the task must have a chart row. The x of 10 is
        // arbitrary, as only the y of the mapped point is returned.
        const PGRow *row = pane()->rowOrganizer()->rowForTaskID(taskID);
        return canvas()->viewport()->mapTo(&window, canvas()->mapFromScene(QPointF(10.0, row->frame().top()))).y();
    }
    int outlineTop(qint64 taskID) const
    {
        auto *model = dynamic_cast<GanttTableModel *>(outline()->model());
        // visualRect() is relative to the viewport and moves with the scrolling. A task inside a
        // folded parent has an empty rect there, so the result means something for unfolded tasks
        // only.
        const QRect rect = outline()->visualRect(model->indexForTask(taskID));
        return outline()->viewport()->mapTo(&window, rect.topLeft()).y();
    }
    QList<qint64> order() const
    {
        // The list is a snapshot: after a fold or a filter it has to be asked for again.
        QList<qint64> ids;
        for (const PGRow *row : pane()->rowOrganizer()->visibleRows())
            ids.append(row->taskId());
        return ids;
    }

    QWidget window;
    QSplitter *split = nullptr;
    GanttSplitViewController *controller = nullptr;
    qint64 group = -1;
};

TEST_F(PaneSplitTest, OutlineAndChartRowsStayLevelWhileScrolling)
{
    ASSERT_TRUE(pane()->isOpen());
    const QList<qint64> ids = order();
    // The checks below index up to 20 and scroll by 300, so the plan must be much taller than the
    // window.
    ASSERT_GT(ids.size(), 40);
    // The strip beside the load rows is as high as they are.
    EXPECT_EQ(controller->tableResourcesView()->height(), 35);
    EXPECT_EQ(canvas()->topContentInset(), 35);

    struct Step
    {
        const char *what;
        std::function<void()> act;
    };
    // The steps build on each other: each starts from the scroll position the one before left. The
    // first does nothing and so checks the state after SetUp.
    const Step steps[] = {
        {"at the top", [] {}},
        {"chart scrolled", [this] { canvas()->verticalScrollBar()->setValue(300); }},
        {"outline scrolled", [this] { outline()->verticalScrollBar()->setValue(120); }},
        {"chart to its end", [this] { canvas()->verticalScrollBar()->setValue(canvas()->verticalScrollBar()->maximum()); }},
    };
    for (const Step &step : steps) {
        step.act();
        settle();
        EXPECT_EQ(canvas()->verticalScrollBar()->value(), outline()->verticalScrollBar()->value()) << step.what;
        // An early row, a middle one and the last: if the two sides differed by one pixel in row
        // height, row 20 would already be 20 pixels off.
        for (qint64 id : {ids.at(6), ids.at(20), ids.last()})
            EXPECT_EQ(chartTop(id), outlineTop(id)) << step.what << " task " << id;
    }
}

TEST_F(PaneSplitTest, SplitMovesKeepThePaneLaidOut)
{
    for (int position : {250, 600, 400}) {
        // With the window at 1000 pixels, the chart side is asked for 750, then 400, then 600.
        split->setSizes({position, window.width() - position});
        settle();
        EXPECT_EQ(canvas()->geometry(), pane()->rect()) << position;
        // The header is measured against the viewport, not the whole canvas, because a vertical
        // scroll bar takes its width from the viewport.
        EXPECT_EQ(pane()->headerScrollView()->width(), canvas()->viewport()->width()) << position;
        // 34 pixels of time scale plus 35 of load rows for the one resource.
        EXPECT_EQ(pane()->headerScrollView()->height(), 34 + 35) << position;
    }
}

TEST_F(PaneSplitTest, HidingTheLastResourceDropsTheStrip)
{
    RSRowsOrganizer *keeper = pane()->headerScrollView()->resourceView()->rowOrganizer();
    // SetUp showed a single resource, so first() is also the last one left.
    keeper->removeResourceWithID(project->showingResources().first());
    settle();
    EXPECT_FALSE(controller->tableResourcesView()->isVisible());
    EXPECT_EQ(canvas()->topContentInset(), 0);
    // Both sides must give up the same 35 pixels; if only one did, the tops would differ by that
    // much.
    EXPECT_EQ(chartTop(order().at(3)), outlineTop(order().at(3)));
}

TEST_F(PaneSplitTest, CollapseInTheOutlineReachesTheChart)
{
    const int before = pane()->rowOrganizer()->visibleRowCount();
    auto *model = dynamic_cast<GanttTableModel *>(outline()->model());
    outline()->collapse(model->indexForTask(group));
    settle();
    // The five children lose their rows while the summary row itself stays.
    EXPECT_EQ(pane()->rowOrganizer()->visibleRowCount(), before - 5);
    // order() is read anew, so the row after the group is now the first task outside it, which has
    // moved up by five rows.
    const qint64 after = order().at(order().indexOf(group) + 1);
    EXPECT_EQ(chartTop(after), outlineTop(after));

    outline()->expand(model->indexForTask(group));
    settle();
    EXPECT_EQ(pane()->rowOrganizer()->visibleRowCount(), before);
}

TEST_F(PaneSplitTest, ACollapsedGroupDrawsItsChildrenConnectorsFromItsRow)
{
    // Children 0 and 1 of the summary task, 10 outside it: 0 > 1 lies inside, 1 > 10 leaves it.
    QList<qint64> children, others;
    for (qint64 id : order()) {
        if (id != group)
            (project->taskFromID(id)->father() == group ? children : others).append(id);
    }
    ASSERT_GE(children.size(), 2);
    const qint64 inner = children.at(0), child = children.at(1), outside = others.at(6);
    const Relation *inside = Relation::createDefaultFrom(inner, child, document.get());
    const Relation *leaving = Relation::createDefaultFrom(child, outside, document.get());
    ASSERT_TRUE(inside);
    ASSERT_TRUE(leaving);
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("ReloadAllRowsInGanttView"), QVariant(),
                                                         document.get());
    settle();
    ConnectionOrganizer *connectors = canvas()->connectionOrganizer();
    // value() gives a null pointer for a relation without a connector, so the result is tested
    // before use wherever the connector may be absent.
    auto connector = [&](const Relation *relation) { return connectors->relationsToArrowOrganizers().value(relation->uniqueID()); };
    ASSERT_TRUE(connector(inside) && connector(inside)->isShown());

    ChartRowKeeper *keeper = pane()->rowOrganizer();
    auto *model = dynamic_cast<GanttTableModel *>(outline()->model());
    const struct
    {
        const char *what;
        std::function<void(bool)> collapse;
    } ways[] = {
        {"the summary row's arrow", [&](bool) { keeper->groupCollapsingButtonClicked(keeper->rowForTaskID(group)); }},
        {"the outline", [&](bool fold) {
             if (fold)
                 outline()->collapse(model->indexForTask(group));
             else
                 outline()->expand(model->indexForTask(group));
         }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.what);
        way.collapse(true);
        settle();
        ASSERT_TRUE(keeper->rowForTaskID(child)->isHiddenRow());
        const QRectF groupRow = keeper->rowForTaskID(group)->frame();
        EXPECT_FALSE(connector(inside) && connector(inside)->isShown()) << "both ends on the summary line";
        ASSERT_TRUE(connector(leaving));
        EXPECT_TRUE(connector(leaving)->isShown());
        // points[0] is where the connector starts and points[3] where it ends. Rows are 30 high,
        // so the tolerance of 15 below keeps the end within the target's row.
        const ArrowRoute &route = connector(leaving)->arrowRoute();
        EXPECT_DOUBLE_EQ(route.points[0].y(), groupRow.center().y());
        // It ends at the task outside, wherever the rows below moved.
        EXPECT_NEAR(route.points[3].y(), keeper->rowForTaskID(outside)->frame().center().y(), 15.0);
        // Nothing is left below the summary row where the hidden rows were.
        for (const auto &arrow : connectors->relationsToArrowOrganizers()) {
            if (!arrow->isShown())
                continue;
            const QRectF bounds = arrow->shapeLayer()->path().boundingRect();
            EXPECT_GE(bounds.top(), groupRow.top() - 1.0) << arrow->relationID();
        }
        // The canvas follows the rows that are left.
        EXPECT_EQ(canvas()->sceneRect().height(),
                  std::max(30.0 * keeper->visibleRowCount(), double(canvas()->viewport()->height())) + 50.0);

        // Unfolding gives the child its own row again, so the inner connector returns and the
        // leaving one starts from the child's middle, no longer from the summary row's.
        way.collapse(false);
        settle();
        EXPECT_TRUE(connector(inside)->isShown());
        EXPECT_DOUBLE_EQ(connector(leaving)->arrowRoute().points[0].y(),
                         keeper->rowForTaskID(child)->frame().center().y());
    }
}

} // namespace
