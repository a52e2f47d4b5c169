// The chart and the outline in the real document window, offscreen: rows level and one scroll
// position after every kind of rebuild, the column header level with the time scale, the selection
// reaching the window whichever pane is shown, and the first view of an opened plan.

#include "ShellFixture.h"

#include "app/MainViewController.h"
#include "app/PlaceholderPane.h"
#include "app/VLTabBarController.h"
#include "inspectors/TaskInspectorController.h"
#include "chart/ChartRowKeeper.h"
#include "chart/DrawingNetForProject.h"
#include "chart/GanttHeaderView.h"
#include "chart/GanttScrollViews.h"
#include "chart/GanttSplitViewController.h"
#include "chart/GantView.h"
#include "chart/PGRow.h"
#include "chart/ProjectViewController.h"
#include "chart/ResourceLoadView.h"
#include "editing/ProjectOrginizer.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "platform/NotificationCenter.h"
#include "scheduling/Group.h"
#include "scheduling/MileStone.h"
#include "scheduling/Task.h"
#include "table/GantTableModel.h"
#include "table/GantaTableViewController.h"
#include "testsupport/TestSupport.h"

#include <QHeaderView>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <functional>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>

using namespace shelltest;

namespace {

// What savedPlan builds. The summary task comes on top of `tasks`, so the default 40 makes 41
// tasks in the project.
struct PlanShape
{
    int tasks = 40;
    quint64 timeMode = kTimeModeMonth;
    bool milestoneFirst = false;
    // Adds one resource and shows it, which the test of the load rows and the strip beside them
    // depends on.
    bool withResource = false;
};

class ChartWindowTest : public ShellTest
{
protected:
    // A saved plan: a summary task holding the next five tasks, then one-day tasks one after another
    // (the first a milestone on the project start when asked), stored scrolled far to the right.
    QString savedPlan(const PlanShape &shape)
    {
        auto document = VLDocument::initWithType(VLDocument::nativeTypeName());
        Project *project = document->project();
        testsupport::removeAllTasks(project);
        const Date start = testsupport::localDate(2026, 3, 2, 8, 0);
        project->setStartDateValue(start);
        // The id is kept in the fixture because the collapse step needs it after the plan has been
        // saved and opened again.
        group = project->addTask(Group::initWithDefaultsAndTitle(QStringLiteral("Phase"), -1, -1, document.get()));
        for (int i = 0; i < shape.tasks; ++i) {
            const qint64 father = i < 5 ? group : -1;
            qint64 id = -1;
            if (i == 0 && shape.milestoneFirst) {
                id = project->addTask(MileStone::initWithDefaultsAndTitle(QStringLiteral("Kick-off"), -1, father,
                                                                          document.get()));
            } else {
                id = project->addTask(Task::initWithDefaultsAndTitle(QStringLiteral("Task %1").arg(i), -1, father,
                                                                     document.get()));
            }
            TaskProtocolMTG *task = project->taskFromID(id);
            task->father(father);
            // Start days repeat after 200 tasks, so task 200 begins on the same day as task 0 and
            // the 10,000-task plan stays about 200 days wide instead of growing by a day for each
            // task.
            const Date day = start.addingTimeInterval(86400.0 * (i % 200));
            task->setStartDateValue(day);
            // A milestone ends at the moment it starts; the other tasks run nine hours, from 08:00
            // to 17:00 on the first day.
            task->setEndDateValue(i == 0 && shape.milestoneFirst ? day : day.addingTimeInterval(9 * 3600.0));
        }
        project->formWBSStrings();
        project->reloadTasks();
        if (shape.withResource)
            project->setShowingResources({project->addResource()});
        ProjectSettings *settings = document->projectSetings();
        settings->setTimeMode(shape.timeMode);
        settings->setHorisontalScale(GantView::fixedScaleForTimeMode(shape.timeMode));
        // A position this far right makes the first-view test meaningful: simply restoring it
        // would leave the first task out of sight.
        settings->setPositon(QPointF(1.0e6, 0.0));
        // The name carries only the task count, so plans of equal size within one test share a
        // path: both 300-task plans are saved as plan-300.vpj, the second over the first.
        const QString package = path(QStringLiteral("plan-%1.vpj").arg(shape.tasks));
        EXPECT_TRUE(document->saveToURL(package));
        return package;
    }

    // Saves the plan and opens it through the application delegate, as the accessors below need.
    // Returns null when no window came up; callers must stop then, because those accessors use the
    // controller unchecked.
    MainWindowController *openPlan(const PlanShape &shape)
    {
        VLDocument *document = delegate->openDocument(savedPlan(shape));
        EXPECT_NE(document, nullptr);
        controller = document ? delegate->windowControllerForDocument(document) : nullptr;
        if (controller) {
            // A fixed size keeps the number of rows in view, and with it the scroll ranges,
            // independent of the window's default size.
            controller->window()->resize(1400, 800);
            settle();
        }
        return controller;
    }

    // Ends one plan so that a test can open the next. With no queued answer the fake panels reply
    // Cancel to the question about unsaved changes, so Discard is queued before closing. The
    // controller is cleared last, as the window and its document may be gone once the posted
    // events are flushed.
    void closeWindow()
    {
        panels->reviewAnswers = {ShellPanels::Review::Discard};
        window()->close();
        flushDeletes();
        controller = nullptr;
    }

    // Lets delayed work finish before a test looks at geometry. One event can post another or
    // start a short timer, so a single pass might stop halfway; five passes with a 5 ms wait each
    // follow such chains.
    static void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(5);
        }
    }

    // These accessors all go through the controller, so they may be used only between openPlan and
    // closeWindow.
    VLDocument *document() const { return controller->document(); }
    Project *project() const { return document()->project(); }
    GanttSplitViewController *split() const { return controller->ganttSplitViewController(); }
    ProjectViewController *pane() const { return split()->projectViewController(); }
    GantView *canvas() const { return pane()->gantView(); }
    ChartRowKeeper *keeper() const { return pane()->rowOrganizer(); }
    QTreeView *outline() const { return qobject_cast<QTreeView *>(split()->gantaTableViewController()->view()); }
    QWidget *window() const { return controller->window(); }
    // Sends a command the way the window's own parts do, with this document as the sender, and
    // returns only after the panes have had time to react.
    void post(const QString &name, const QVariant &object = {})
    {
        NotificationCenter::defaultCenter().postNotification(name, object, document());
        settle();
    }

    // Goes from scene to viewport to window coordinates, so that the result can be compared with
    // outlineTop. Only y is used; the x of 10 has no effect on it.
    int chartTop(const PGRow *row) const
    {
        return canvas()->viewport()->mapTo(window(), canvas()->mapFromScene(QPointF(10.0, row->frame().top()))).y();
    }
    // The same measure for the outline. INT_MIN stands for a task without a valid rectangle there,
    // such as one inside a collapsed parent.
    int outlineTop(qint64 taskID) const
    {
        auto *model = dynamic_cast<GantTableModel *>(outline()->model());
        const QRect rect = outline()->visualRect(model->indexForTask(taskID));
        if (!rect.isValid())
            return INT_MIN;
        return outline()->viewport()->mapTo(window(), rect.topLeft()).y();
    }

    // What is wrong with the two panes at the present scroll position: one position for both, rows
    // in view level with their outline rows, the last row reachable above the chart's scroll bar.
    QStringList unlevel() const
    {
        // Collects every mismatch as text, so a failed comparison with an empty list prints which
        // rows are off and by how much.
        QStringList wrong;
        const QScrollBar *chartBar = canvas()->verticalScrollBar();
        const QScrollBar *outlineBar = outline()->verticalScrollBar();
        if (chartBar->value() != outlineBar->value())
            wrong << QStringLiteral("chart at %1, outline at %2").arg(chartBar->value()).arg(outlineBar->value());
        // Equal values are not enough: with different ranges, one pane would stop before the other
        // near the end.
        if (chartBar->maximum() != outlineBar->maximum())
            wrong << QStringLiteral("chart reaches %1, outline %2").arg(chartBar->maximum()).arg(outlineBar->maximum());
        const QList<PGRow *> &rows = keeper()->visibleRows();
        // Differing counts alone are no fault, since rowCount() without a parent counts top-level
        // rows only, while the chart also lists the children of an open summary task. Only an
        // empty chart beside a filled outline is reported.
        if (rows.size() != outline()->model()->rowCount() && rows.isEmpty())
            wrong << QStringLiteral("no rows");
        // Rows are 30 high, so only those around the view are compared, which keeps the
        // 10,000-task plan quick. At scroll value 360 with a viewport 600 high, first is 360 / 30
        // - 1 = 11 and last is 11 + 20 + 2 = 33. Without rows, last is -1 and the loop does not
        // run.
        const int first = std::max(0, chartBar->value() / 30 - 1);
        const int last = std::min(int(rows.size()) - 1, first + outline()->viewport()->height() / 30 + 2);
        for (int i = first; i <= last; ++i) {
            const int outlineY = outlineTop(rows.at(i)->taskId());
            if (outlineY == INT_MIN)
                continue;
            if (chartTop(rows.at(i)) != outlineY)
                wrong << QStringLiteral("row %1: chart %2, outline %3").arg(i).arg(chartTop(rows.at(i))).arg(outlineY);
        }
        return wrong;
    }
    // Scrolls both to the end through the one scroll bar the window shows.
    void scrollToEnd()
    {
        // Only the chart's bar is set. The outline has to follow by the link between the panes,
        // which a later call of unlevel checks.
        QScrollBar *bar = canvas()->verticalScrollBar();
        bar->setValue(bar->maximum());
        settle();
    }
    // Compares the bottom of the last row with the bottom of the viewport, which leaves out the
    // horizontal scroll bar, so a row hidden behind that bar fails. Needs at least one visible
    // row, and makes sense only after scrollToEnd.
    bool lastRowFullyShown() const
    {
        const PGRow *row = keeper()->visibleRows().last();
        const int bottom = canvas()->viewport()->mapTo(window(), canvas()->mapFromScene(QPointF(10.0, row->frame().bottom()))).y();
        const int viewBottom = canvas()->viewport()->mapTo(window(), QPoint(0, canvas()->viewport()->height())).y();
        return bottom <= viewBottom;
    }
    // Gives fewer ids than asked for when the visible rows run out.
    QList<qint64> shownIDs(int from, int count) const
    {
        QList<qint64> ids;
        for (int i = from; i < from + count && i < keeper()->visibleRows().size(); ++i)
            ids.append(keeper()->visibleRows().at(i)->taskId());
        return ids;
    }

    MainWindowController *controller = nullptr;
    // The summary task of the plan saved last; -1 until there is one.
    qint64 group = -1;
};

TEST_F(ChartWindowTest, ChartAndOutlineStayLevelThroughEveryRebuild)
{
    const struct
    {
        const char *what;
        PlanShape shape;
    } plans[] = {
        {"300 tasks at day scale", {300, kTimeModeDay}},
        {"300 tasks at week scale", {300, kTimeModeWeek, false, true}},
        {"10,000 tasks", {10000, kTimeModeMonth}},
    };
    for (const auto &plan : plans) {
        SCOPED_TRACE(plan.what);
        ASSERT_NE(openPlan(plan.shape), nullptr);
        // The steps run in order on one window and build on each other: undo takes back the
        // delete, redo repeats it, and collapse works on what is left. The lambdas look up rows
        // and models when they run, not when the table is made.
        struct Step
        {
            const char *what;
            std::function<void()> act;
        };
        const Step steps[] = {
            {"open", [] {}},
            {"delete", [this] {
                 // Rows 10 to 25 lie below the summary task and its five children, so the group
                 // survives for the collapse step. The selection must be posted first, because the
                 // delete command names no tasks itself.
                 post(QStringLiteral("SelectTask"), QVariant::fromValue(shownIDs(10, 16)));
                 post(QStringLiteral("GDeleteTask"));
             }},
            {"undo", [this] { post(QStringLiteral("WillUndo")); }},
            {"redo", [this] { post(QStringLiteral("WillRedo")); }},
            {"collapse", [this] {
                 auto *model = dynamic_cast<GantTableModel *>(outline()->model());
                 // Collapsing through the outline's own view means the chart has to learn of it
                 // from there and drop the same rows.
                 outline()->collapse(model->indexForTask(group));
                 settle();
             }},
        };
        for (const Step &step : steps) {
            SCOPED_TRACE(step.what);
            // The scene height checked next is 30 per visible row plus 50, so 285 rows must give
            // 8600; a few rows are measured as if they filled the viewport.
            step.act();
            // A chart beside a taller outline would stop short of it.
            EXPECT_EQ(canvas()->sceneRect().height(), std::max(30.0 * keeper()->visibleRowCount(),
                                                               double(canvas()->viewport()->height())) + 50.0);
            EXPECT_EQ(unlevel(), QStringList());
            // The wheel over the chart moves both, and keeps moving them.
            canvas()->verticalScrollBar()->setValue(0);
            settle();
            for (int notch = 0; notch < 3; ++notch) {
                // An angle delta of -120 is one ordinary wheel notch downwards. The event goes to
                // the chart's viewport, so the outline can move only by following.
                QWheelEvent wheel(QPointF(200, 200), canvas()->viewport()->mapToGlobal(QPointF(200, 200)), QPoint(),
                                  QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(canvas()->viewport(), &wheel);
                settle();
            }
            // Three notches from the top must pass five rows of 30. If the outline pulled the
            // chart back to its old position after a notch, the value would stay short of this.
            EXPECT_GT(canvas()->verticalScrollBar()->value(), 150);
            EXPECT_EQ(unlevel(), QStringList());
            scrollToEnd();
            EXPECT_EQ(unlevel(), QStringList());
            EXPECT_TRUE(lastRowFullyShown());
        }
        // One vertical scroll bar for both panes.
        EXPECT_FALSE(outline()->verticalScrollBar()->isVisible());
        EXPECT_TRUE(canvas()->verticalScrollBar()->isVisible());
        // Must come before the next openPlan, which replaces the controller and may save to the
        // same path.
        closeWindow();
    }
}

TEST_F(ChartWindowTest, TheColumnHeaderIsLevelWithTheTimeScaleAndTheStripSitsUnderIt)
{
    // The last flag shows a resource; without it there would be no load rows for the strip to line
    // up with.
    ASSERT_NE(openPlan({60, kTimeModeWeek, false, true}), nullptr);
    const QWidget *timeScale = pane()->headerScrollView()->headerView();
    const QWidget *columns = outline()->header();
    const QWidget *loadRows = pane()->headerScrollView()->resourseView();
    const QWidget *strip = split()->tableResourcesView();
    // The widgets have different parents, so their tops can be compared only in window
    // coordinates.
    auto top = [this](const QWidget *widget) { return widget->mapTo(window(), QPoint(0, 0)).y(); };
    // Visibility is required first, since the place of a hidden widget would say nothing about the
    // layout.
    ASSERT_TRUE(loadRows->isVisible());
    ASSERT_TRUE(strip->isVisible());
    EXPECT_EQ(top(columns), top(timeScale));
    EXPECT_EQ(top(strip), top(loadRows));
    EXPECT_EQ(strip->height(), loadRows->height());
    EXPECT_EQ(unlevel(), QStringList());
}

TEST_F(ChartWindowTest, AClickOnABarReachesTheWindowWhicheverPaneIsShown)
{
    ASSERT_NE(openPlan({40, kTimeModeWeek}), nullptr);
    VLTabBarController *tabs = controller->masterViewController();
    // Starting on another tab makes the later check for the task tab prove that the click switched
    // it.
    tabs->selectItem(VLTabBarController::ProjectTab);
    // Row 0 is the summary task and rows 1 to 5 are its children, so row 8 is an ordinary
    // top-level task.
    const PGRow *row = keeper()->visibleRows().at(8);
    const QRectF bar = keeper()->barFrameForTask(row->taskId());
    // Brings the bar to 100 units from the left edge, since a click outside the viewport would not
    // reach it. The click point is worked out only after this has settled, because mapping from
    // the scene depends on the scroll position.
    canvas()->setContentOffset(QPointF(bar.x() - 100.0, 0.0));
    settle();
    const QPoint at = canvas()->mapFromScene(bar.center());
    QTest::mouseClick(canvas()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    settle();
    EXPECT_EQ(document()->projectOrginizer()->selectedTaskID(), QList<qint64>{row->taskId()});
    EXPECT_EQ(tabs->selectedTabNumber(), VLTabBarController::TaskTab);
    EXPECT_EQ(tabs->taskInspectorController()->taskID(), row->taskId());
    EXPECT_TRUE(controller->selectionCommandState().resources);

    // With the network diagram shown the chart follows nothing; the window still follows the selection.
    controller->setViewMode(1);
    settle();
    // The rest proves something only if the chart is really hidden.
    ASSERT_FALSE(pane()->isVisible());
    const qint64 other = keeper()->visibleRows().at(12)->taskId();
    // The selection is announced directly, as there is no visible bar to click. With two tasks the
    // inspector shows no single one, hence -1, and connecting becomes possible; with one task,
    // below, both turn round.
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("ChangedSelectedTask"),
                                                         QVariant::fromValue(QList<qint64>{row->taskId(), other}),
                                                         document());
    settle();
    EXPECT_EQ(tabs->taskInspectorController()->taskID(), -1);
    EXPECT_TRUE(controller->selectionCommandState().connect);
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("ChangedSelectedTask"),
                                                         QVariant::fromValue(QList<qint64>{other}), document());
    settle();
    EXPECT_EQ(tabs->taskInspectorController()->taskID(), other);
    EXPECT_FALSE(controller->selectionCommandState().connect);
}

TEST_F(ChartWindowTest, AnOpenedPlanShowsItsFirstTask)
{
    // Stored scrolled far away, at each scale: the first view starts just before the first task, a
    // milestone on the project start whole.
    for (quint64 mode : {quint64(kTimeModeDay), quint64(kTimeModeWeek), quint64(kTimeModeMonth)}) {
        SCOPED_TRACE(mode);
        // The milestone flag puts a bar without duration exactly on the project start, the spot
        // most easily cut off at the left edge.
        ASSERT_NE(openPlan({30, mode, true}), nullptr);
        const qint64 first = keeper()->visibleRows().at(1)->taskId();
        // Guards the choice of row 1, the first child under the summary task: were it not the
        // milestone, the limits below would be measured on the wrong bar.
        ASSERT_TRUE(dynamic_cast<MileStone *>(project()->taskFromID(first)));
        const QRectF bar = keeper()->barFrameForTask(first);
        const QRectF visible = canvas()->documentVisibleRect();
        // The view has to leave at least 12 units free before the bar, so starting exactly at its
        // left edge is not enough.
        EXPECT_GE(bar.left() - 12.0, visible.left());
        EXPECT_LE(bar.right(), visible.right());
        // Near the left edge: the plan fills the view rather than an empty stretch before it.
        EXPECT_LE(bar.left() - visible.left(), visible.width() / 4.0);
        closeWindow();
    }
}

} // namespace
