// The chart and the outline in the real document window, offscreen: rows level and one scroll
// position after every kind of rebuild, the column header level with the time scale, the selection
// reaching the window whichever pane is shown, and the first view of an opened plan.

#include "../ShellFixture.h"

#include "app/window/MainViewController.h"
#include "app/window/PlaceholderPane.h"
#include "app/window/VLTabBarController.h"
#include "app/menus/GanttContextMenu.h"
#include "app/menus/WindowCommands.h"
#include "chart/connectors/ConnectionOrganizer.h"
#include "chart/axis/Period.h"
#include "chart/load/ResourceLoadView.h"
#include "chart/load/ResourceRow.h"
#include "model/PrintSettings.h"
#include "table/OutlineViewHideableOutline.h"
#include "inspectors/TaskInspectorController.h"
#include "chart/rows/ChartRowKeeper.h"
#include "chart/axis/DrawingNetForProject.h"
#include "chart/axis/GanttHeaderView.h"
#include "chart/pane/GanttScrollViews.h"
#include "chart/pane/GanttSplitViewController.h"
#include "chart/pane/GanttView.h"
#include "chart/bars/PGRow.h"
#include "chart/pane/ProjectViewController.h"
#include "chart/load/ResourceLoadView.h"
#include "editing/ProjectOrganizer.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "platform/NotificationCenter.h"
#include "model/Group.h"
#include "model/MileStone.h"
#include "model/Relation.h"
#include "model/Task.h"
#include "table/GanttTableColumns.h"
#include "table/GanttTableModel.h"
#include "table/GanttTableViewController.h"
#include "testsupport/LargePlanXml.h"
#include "testsupport/TestSupport.h"
#include "testsupport/ZoneAndLocale.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <functional>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>

using namespace shelltest;

namespace {

// Builds small and large plans in code, saves them as packages, opens them in a document window
// and compares where the chart and the outline put the same task. A PlanShape describes the plan;
// savedPlan() writes it, and openPlan() opens it and sets the controller that the fixture's
// accessors go through. Tests then act by notice, menu command, scroll bar or mouse, let the event
// loop settle, and measure in window coordinates, so that widgets with different parents can be
// compared. Checks such as unlevel() return a list of mismatches, empty when the panes agree. A
// test that opens several plans in turn calls closeWindow() before the next one.
struct PlanShape
{
    // Counts the tasks besides the summary task, so the default plan has 41 rows when expanded.
    // Tests fill this struct by position, as in {300, kTimeModeWeek, false, true}, which asks for
    // a resource; inserting or reordering fields would silently change such plans.
    int tasks = 40;
    quint64 timeMode = kTimeModeMonth;
    // Turns task 0 into a milestone instead of adding one, so the row count stays the same. It
    // lies inside the summary task, on row 1.
    bool milestoneFirst = false;
    bool withResource = false;
    bool chained = false; // each task after the summary task's the successor of the one before
    // The task's index is appended, giving "Task 0", "Task 1" and so on; the milestone and the
    // summary task have titles of their own.
    QString titlePrefix = QStringLiteral("Task ");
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
        // Starts from an empty task list so that row positions are known to the tests: row 0 is
        // the summary task and row i + 1 is task i while it is expanded.
        testsupport::removeAllTasks(project);
        const Date start = testsupport::localDate(2026, 3, 2, 8, 0);
        project->setStartDateValue(start);
        // The id is kept in the fixture because the folding tests look the summary task up by it
        // after the plan has been opened from disk.
        group = project->addTask(Group::initWithDefaultsAndTitle(QStringLiteral("Phase"), -1, -1, document.get()));
        QList<qint64> made;
        for (int i = 0; i < shape.tasks; ++i) {
            // Tasks 0 to 4 go into the summary task and the rest stay at top level. Folding
            // therefore removes exactly five rows, a number that
            // FoldingFromAnyPlaceShowsInBothViews relies on.
            const qint64 father = i < 5 ? group : -1;
            qint64 id = -1;
            if (i == 0 && shape.milestoneFirst) {
                id = project->addTask(MileStone::initWithDefaultsAndTitle(QStringLiteral("Kick-off"), -1, father,
                                                                          document.get()));
            } else {
                id = project->addTask(Task::initWithDefaultsAndTitle(shape.titlePrefix + QString::number(i), -1, father,
                                                                     document.get()));
            }
            TaskProtocolMTG *task = project->taskFromID(id);
            task->father(father);
            // Starts repeat after 200 days, so the plan of 10,000 tasks grows in rows but not in
            // time: task 200 starts on the same day as task 0. The step is 86,400 seconds, not a
            // calendar day, so the local hour shifts by one past a clock change.
            const Date day = start.addingTimeInterval(86400.0 * (i % 200));
            task->setStartDateValue(day);
            // A milestone ends when it starts; other tasks last nine hours, from 08:00 to 17:00 on
            // the first day.
            task->setEndDateValue(i == 0 && shape.milestoneFirst ? day : day.addingTimeInterval(9 * 3600.0));
            made.append(id);
        }
        // The chain begins with task 5, the first one outside the summary task, linked to task 6.
        // Tasks 0 to 4 stay unlinked, which leaves them free for the test that connects rows 1 and
        // 2. The flag sits in the loop condition, so an unchained plan skips the loop.
        for (int i = 6; shape.chained && i < made.size(); ++i)
            Relation::createDefaultFrom(made.at(i - 1), made.at(i), 0, document.get());
        // Runs once parents, dates and relations are set, because the numbering depends on the
        // finished tree.
        project->formWBSStrings();
        project->reloadTasks();
        if (shape.withResource)
            project->setShowingResources({project->addResource()});
        ProjectSettings *settings = document->projectSettings();
        settings->setTimeMode(shape.timeMode);
        // The scale is set to the one belonging to the chosen mode, so that the stored pair agree
        // when the plan is opened.
        settings->setHorizontalScale(GanttView::fixedScaleForTimeMode(shape.timeMode));
        // Far beyond the plan's tasks, so a window that simply restored the stored position would
        // show none of them; AnOpenedPlanShowsItsFirstTask depends on this.
        settings->setPosition(QPointF(1.0e6, 0.0));
        // The name carries just the task count, so two plans of equal size in one test share a
        // path, such as the day and week plans of 300 tasks. The earlier window is closed before
        // the second is saved.
        const QString package = path(QStringLiteral("plan-%1.vpj").arg(shape.tasks));
        // EXPECT and not ASSERT, because a fatal GoogleTest assertion can be used only in a
        // function returning void. For the same reason openPlan() reports failure through its null
        // result, which callers assert on.
        EXPECT_TRUE(document->saveToURL(package));
        return package;
    }

    MainWindowController *openPlan(const PlanShape &shape)
    {
        VLDocument *document = delegate->openDocument(savedPlan(shape));
        EXPECT_NE(document, nullptr);
        // Assigned in either case, so that a failed open leaves null here and not the controller
        // of an earlier plan.
        controller = document ? delegate->windowControllerForDocument(document) : nullptr;
        if (controller) {
            // A fixed size makes the number of rows in view and the widths of the panes comparable
            // from run to run; the settle lets the resize reach both panes before anything is
            // measured.
            controller->window()->resize(1400, 800);
            settle();
        }
        return controller;
    }

    void closeWindow()
    {
        // The answer has to be in place before close(), since a plan with changes asks about them
        // there. Discard lets the window go without saving.
        panels->reviewAnswers = {ShellPanels::Review::Discard};
        window()->close();
        // Objects due for deferred deletion go now, before the next plan opens, and the pointer is
        // cleared so that no accessor can reach the closed window.
        flushDeletes();
        controller = nullptr;
    }

    // Called between an act and the measurement after it. Qt delivers layout requests, posted
    // events and timers through the event loop, so geometry read sooner could still be the old
    // one.
    static void settle() { testsupport::settle(5, 5); }

    // These accessors look everything up again at each call and do not check for null, so they may
    // be used only between a successful openPlan() and closeWindow(), or once a test has set the
    // controller itself.
    VLDocument *document() const { return controller->document(); }
    Project *project() const { return document()->project(); }
    GanttSplitViewController *split() const { return controller->ganttSplitViewController(); }
    ProjectViewController *pane() const { return split()->projectViewController(); }
    GanttView *canvas() const { return pane()->ganttView(); }
    ChartRowKeeper *keeper() const { return pane()->rowOrganizer(); }
    QTreeView *outline() const { return qobject_cast<QTreeView *>(split()->ganttTableViewController()->view()); }
    QWidget *window() const { return controller->window(); }
    void post(const QString &name, const QVariant &object = {})
    {
        // The document goes along as the third argument, so the notice is addressed to this
        // window's plan. Settling here means that callers can measure straight after post().
        NotificationCenter::defaultCenter().postNotification(name, object, document());
        settle();
    }

    int chartTop(const PGRow *row) const
    {
        // Goes from scene to viewport to window, which takes the scroll position and the header
        // above the chart into account. The x of 10 has no effect on the result, as only y is
        // returned.
        return canvas()->viewport()->mapTo(window(), canvas()->mapFromScene(QPointF(10.0, row->frame().top()))).y();
    }
    int outlineTop(qint64 taskID) const
    {
        // Gives the row's top in the same window coordinates as chartTop(), so the two can be
        // compared directly. A task without a place in the tree, for instance one under a
        // collapsed parent, has an invalid rectangle and yields INT_MIN, which callers must treat
        // as "not shown" and not as a position.
        auto *model = dynamic_cast<GanttTableModel *>(outline()->model());
        const QRect rect = outline()->visualRect(model->indexForTask(taskID));
        if (!rect.isValid())
            return INT_MIN;
        return outline()->viewport()->mapTo(window(), rect.topLeft()).y();
    }

    // What is wrong with the two panes at the present scroll position: one position for both, rows
    // in view level with their outline rows, the last row reachable above the chart's scroll bar.
    QStringList unlevel() const
    {
        // Mismatches are gathered as text rather than asserted one by one, so a failed comparison
        // with an empty list prints them together, with both positions.
        QStringList wrong;
        const QScrollBar *chartBar = canvas()->verticalScrollBar();
        const QScrollBar *outlineBar = outline()->verticalScrollBar();
        if (chartBar->value() != outlineBar->value())
            wrong << QStringLiteral("chart at %1, outline at %2").arg(chartBar->value()).arg(outlineBar->value());
        if (chartBar->maximum() != outlineBar->maximum())
            wrong << QStringLiteral("chart reaches %1, outline %2").arg(chartBar->maximum()).arg(outlineBar->maximum());
        const QList<PGRow *> &rows = keeper()->visibleRows();
        // Differing counts alone are no fault: rowCount() without a parent counts top-level rows,
        // 36 for the default plan, while the expanded chart has 41. Only a chart with no rows
        // beside an outline that has some is reported.
        if (rows.size() != outline()->model()->rowCount() && rows.isEmpty())
            wrong << QStringLiteral("no rows");
        // Rows are 30 pixels high. At a scroll value of 2700 the check starts at row 89, one above
        // the top row, and with a 600 pixel viewport it ends at row 111. Limiting it to the view
        // keeps the plan of 10,000 tasks quick to check. With no rows, last is -1 and the loop
        // does not run.
        const int first = std::max(0, chartBar->value() / 30 - 1);
        const int last = std::min(int(rows.size()) - 1, first + outline()->viewport()->height() / 30 + 2);
        for (int i = first; i <= last; ++i) {
            const int outlineY = outlineTop(rows.at(i)->taskId());
            // Without a place in the outline there is nothing to compare the chart row with.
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
        // Moves the chart's bar alone; the outline has to follow by itself, which is what
        // unlevel() checks afterwards.
        QScrollBar *bar = canvas()->verticalScrollBar();
        bar->setValue(bar->maximum());
        settle();
    }
    bool lastRowFullyShown() const
    {
        // Meaningful after scrollToEnd(), and only for a plan with rows, since last() needs a
        // non-empty list. A bottom edge that just touches the viewport's lower edge counts as
        // shown.
        const PGRow *row = keeper()->visibleRows().last();
        const int bottom = canvas()->viewport()->mapTo(window(), canvas()->mapFromScene(QPointF(10.0, row->frame().bottom()))).y();
        const int viewBottom = canvas()->viewport()->mapTo(window(), QPoint(0, canvas()->viewport()->height())).y();
        return bottom <= viewBottom;
    }
    QList<qint64> shownIDs(int from, int count) const
    {
        // Row positions are turned into ids, which stay usable after a rebuild replaces the rows.
        // A range past the end is cut short: 16 rows from position 10 are rows 10 to 25, or fewer
        // in a shorter plan.
        QList<qint64> ids;
        for (int i = from; i < from + count && i < keeper()->visibleRows().size(); ++i)
            ids.append(keeper()->visibleRows().at(i)->taskId());
        return ids;
    }

    MainWindowController *controller = nullptr;
    // Set by savedPlan() and replaced by the next plan; it stays -1 in a test that opens a file of
    // its own.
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
    // Each plan gets a new window, and the steps run on it in order without going back to the
    // start, so a step sees what the ones before it left.
    for (const auto &plan : plans) {
        SCOPED_TRACE(plan.what);
        ASSERT_NE(openPlan(plan.shape), nullptr);
        struct Step
        {
            const char *what;
            std::function<void()> act;
        };
        // The order matters: undo needs the deletion, redo needs the undo, and the collapse acts
        // on the plan with the deletion redone. For 300 tasks that is 301 rows, 285 without rows
        // 10 to 25, 301 again, 285 again, and 280 once the five child rows are folded away. The
        // deleted rows lie outside the summary task. The empty first step checks the plan as
        // opened.
        const Step steps[] = {
            {"open", [] {}},
            {"delete", [this] {
                 post(QStringLiteral("SelectTask"), QVariant::fromValue(shownIDs(10, 16)));
                 post(QStringLiteral("GDeleteTask"));
             }},
            {"undo", [this] { post(QStringLiteral("WillUndo")); }},
            {"redo", [this] { post(QStringLiteral("WillRedo")); }},
            {"collapse", [this] {
                 auto *model = dynamic_cast<GanttTableModel *>(outline()->model());
                 outline()->collapse(model->indexForTask(group));
                 settle();
             }},
        };
        for (const Step &step : steps) {
            SCOPED_TRACE(step.what);
            step.act();
            // A chart beside a taller outline would stop short of it.
            EXPECT_EQ(canvas()->sceneRect().height(), std::max(30.0 * keeper()->visibleRowCount(),
                                                               double(canvas()->viewport()->height())) + 50.0);
            // Checked at the position the step left, before the test scrolls, so a jump of one
            // pane during the rebuild shows up here.
            EXPECT_EQ(unlevel(), QStringList());
            // The wheel over the chart moves both, and keeps moving them.
            canvas()->verticalScrollBar()->setValue(0);
            settle();
            // In Qt, 120 units are one wheel notch and a negative value scrolls down. Three
            // notches, settled one by one, must bring the chart more than 150 pixels down, so a
            // chart that moves once and is then pulled back to the outline's old position fails.
            for (int notch = 0; notch < 3; ++notch) {
                QWheelEvent wheel(QPointF(200, 200), canvas()->viewport()->mapToGlobal(QPointF(200, 200)), QPoint(),
                                  QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(canvas()->viewport(), &wheel);
                settle();
            }
            EXPECT_GT(canvas()->verticalScrollBar()->value(), 150);
            EXPECT_EQ(unlevel(), QStringList());
            // The end is where differing ranges show: if one pane could scroll less far than the
            // other, the last rows would not be level or could not be reached.
            scrollToEnd();
            EXPECT_EQ(unlevel(), QStringList());
            EXPECT_TRUE(lastRowFullyShown());
        }
        // One vertical scroll bar for both panes.
        EXPECT_FALSE(outline()->verticalScrollBar()->isVisible());
        EXPECT_TRUE(canvas()->verticalScrollBar()->isVisible());
        // Closes the plan before openPlan() overwrites the controller with the next one.
        closeWindow();
    }
}

// A summary task with a note that starts where the imported plan's time scale starts: its labels and
// note mark stay on the canvas, where scrolling to the scale's start shows them whole, and every bar
// stays at its dates.
TEST_F(ChartWindowTest, LabelsOfATaskAtTheStartOfTheTimeScaleStayOnTheCanvas)
{
    // The phase heading the plan and its first task start on the plan's first day; both carry a note.
    QByteArray plan = largeplan::mspdiPlan(6);
    // The closing tag is part of the match, so "Task 2" does not also hit a title such as "Task
    // 20". The note is inserted directly after the name, inside the same task element.
    for (const char *name : {"<Name>Phase 1</Name>", "<Name>Task 2</Name>"})
        plan.replace(name, QByteArray(name) + "<Notes>Starts with the plan</Notes>");
    const QString file = path(QStringLiteral("Noted.xml"));
    QFile xml(file);
    ASSERT_TRUE(xml.open(QIODevice::WriteOnly));
    ASSERT_EQ(xml.write(plan), plan.size());
    // Closing flushes the file, so the import reads the full text.
    xml.close();
    delegate->openDocument(file);
    ASSERT_FALSE(delegate->windowControllers().isEmpty());
    // This test imports a file instead of using openPlan(), so it sets the controller itself; the
    // fixture's accessors need it.
    controller = delegate->windowControllers().last();
    window()->resize(1400, 800);
    settle();
    canvas()->setContentOffset(QPointF(0.0, 0.0));
    settle();
    // grab() renders the viewport at once, so whatever the rows do while being painted has
    // happened before their labels are measured.
    canvas()->viewport()->grab();
    settle();
    // Guards the test's own setup: if the replacement above matched nothing, the plan would carry
    // no notes and the label checks would pass without testing note marks.
    bool noted = false;
    for (const PGRow *row : keeper()->visibleRows()) {
        const TaskProtocolMTG *task = row->task();
        ASSERT_NE(task, nullptr);
        SCOPED_TRACE(task->title().toStdString());
        noted = noted || !task->notes().isEmpty();
        // The scene's left edge is at 0, where scrolling to the start ends; a label body with a
        // negative left could not be scrolled fully into view.
        EXPECT_GE(row->clearInfoBodyView().left(), 0.0);
        // Only tasks of this kind with a start date are measured. Moving a bar to make room for
        // its label would break the one-pixel match with its date.
        if (task->taskType() == kTaskKind && task->startDate()) {
            EXPECT_NEAR(keeper()->barFrameForTask(task->uniqueID()).left(), canvas()->xForDate(*task->startDate()), 1.0);
        }
    }
    EXPECT_TRUE(noted);
}

TEST_F(ChartWindowTest, TheColumnHeaderIsLevelWithTheTimeScaleAndTheStripSitsUnderIt)
{
    // The last argument adds a resource that is shown, which is needed for the load rows and the
    // strip beside them to be visible.
    ASSERT_NE(openPlan({60, kTimeModeWeek, false, true}), nullptr);
    const QWidget *timeScale = pane()->headerScrollView()->headerView();
    const QWidget *columns = outline()->header();
    const QWidget *loadRows = pane()->headerScrollView()->resourceView();
    const QWidget *strip = split()->tableResourcesView();
    // Maps a widget's origin into the window, because the compared widgets sit in different panes
    // and their own y values have different parents.
    auto top = [this](const QWidget *widget) { return widget->mapTo(window(), QPoint(0, 0)).y(); };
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
    // Starts on another tab, so that finding the task tab selected later proves that the click
    // switched to it.
    tabs->selectItem(VLTabBarController::ProjectTab);
    const PGRow *row = keeper()->visibleRows().at(8);
    const QRectF bar = keeper()->barFrameForTask(row->taskId());
    // Places the bar 100 pixels from the left edge so that the click lands inside the viewport.
    // The click point is mapped after this scroll, since mapFromScene() depends on the scroll
    // position.
    canvas()->setContentOffset(QPointF(bar.x() - 100.0, 0.0));
    settle();
    const QPoint at = canvas()->mapFromScene(bar.center());
    QTest::mouseClick(canvas()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    settle();
    EXPECT_EQ(document()->editingOrganizer()->selectedTaskID(), QList<qint64>{row->taskId()});
    EXPECT_EQ(tabs->selectedTabNumber(), VLTabBarController::TaskTab);
    EXPECT_EQ(tabs->taskInspectorController()->taskID(), row->taskId());
    EXPECT_TRUE(controller->selectionCommandState().resources);

    // With the network diagram shown the chart follows nothing; the window still follows the selection.
    controller->setViewMode(1);
    settle();
    // Makes sure the chart really is hidden; otherwise the checks below could pass through the
    // chart's own handling of the selection.
    ASSERT_FALSE(pane()->isVisible());
    const qint64 other = keeper()->visibleRows().at(12)->taskId();
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("ChangedSelectedTask"),
                                                         QVariant::fromValue(QList<qint64>{row->taskId(), other}),
                                                         document());
    settle();
    // With two tasks selected the inspector has no single task and reports -1, while connecting
    // becomes possible. The single selection that follows must reverse both.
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
        ASSERT_NE(openPlan({30, mode, true}), nullptr);
        // Row 0 is the summary task, so the milestone, being its first child, is on row 1. The
        // cast on the next line confirms that the right row was picked.
        const qint64 first = keeper()->visibleRows().at(1)->taskId();
        ASSERT_TRUE(dynamic_cast<MileStone *>(project()->taskFromID(first)));
        const QRectF bar = keeper()->barFrameForTask(first);
        const QRectF visible = canvas()->documentVisibleRect();
        // Together with the last check this sets a window for the bar's left edge: at least 12 and
        // at most a quarter of the view's width from the view's left. In a view 800 wide that is
        // 12 to 200.
        EXPECT_GE(bar.left() - 12.0, visible.left());
        EXPECT_LE(bar.right(), visible.right());
        // Near the left edge: the plan fills the view rather than an empty stretch before it.
        EXPECT_LE(bar.left() - visible.left(), visible.width() / 4.0);
        closeWindow();
    }
}

// Where the axis disagrees with the settings or the rows: its mode, a period's place, the period
// under a bar.
QStringList axisOutOfStep(GanttView *canvas, ChartRowKeeper *keeper, const Project *project, const ProjectSettings *settings)
{
    QStringList wrong;
    // An axis that was not laid out yet holds no value, which compares unequal to any mode and so
    // counts as a mismatch; the text then shows 99.
    if (canvas->lastLayoutTimeMode() != std::optional<quint64>(settings->timeMode()))
        wrong << QStringLiteral("axis laid out in mode %1, settings say %2")
                     .arg(canvas->lastLayoutTimeMode().value_or(99)).arg(settings->timeMode());
    // The first twelve rows are enough to notice an axis left in another scale; mid() simply
    // returns fewer for a short plan. Summary tasks and tasks without a start are passed over.
    for (const PGRow *row : keeper->visibleRows().mid(0, 12)) {
        const TaskProtocolMTG *task = project->taskFromID(row->taskId());
        if (!task || !task->startDate() || task->isGroup())
            continue;
        const Period *period = canvas->periodFromDate(*task->startDate());
        const QRectF bar = keeper->barFrameForTask(row->taskId());
        if (!period) {
            wrong << QStringLiteral("no period under %1").arg(task->title());
            continue;
        }
        // Checks the period against the date conversion, then the bar against the period. Each
        // alone could agree with a stale axis. A period at 200 that is 70 wide accepts bars
        // starting from 199 to 271, a pixel of tolerance at both ends.
        if (std::abs(period->X - canvas->xForDate(period->startDate())) > 1.0)
            wrong << QStringLiteral("period at %1, its start at %2").arg(period->X).arg(canvas->xForDate(period->startDate()));
        if (bar.left() < period->X - 1.0 || bar.left() > period->X + period->widthOfPeriodInPixels + 1.0)
            wrong << QStringLiteral("%1 drawn at %2, outside its period %3..%4")
                         .arg(task->title()).arg(bar.left()).arg(period->X).arg(period->X + period->widthOfPeriodInPixels);
    }
    return wrong;
}

TEST_F(ChartWindowTest, UndoLeavesTheZoomAndPrintSettingsAsTheyAreAndTheAxisWithTheRows)
{
    // Opens at day scale so that the later zoom to week is a real change of mode, which an undo
    // that restored old settings would visibly take back.
    ASSERT_NE(openPlan({40, kTimeModeDay}), nullptr);
    ProjectSettings *settings = document()->projectSettings();
    // An edit, then what records no step: a zoom from the header's menu and the print scale.
    const qint64 deleted = shownIDs(8, 1).first();
    post(QStringLiteral("SelectTask"), QVariant::fromValue(QList<qint64>{deleted}));
    post(QStringLiteral("GDeleteTask"));
    // Confirms the deletion before the zoom, so that the undo below has a step to take back.
    ASSERT_EQ(project()->taskFromID(deleted), nullptr);
    post(QStringLiteral("GanttViewSettingTimeMode"), QVariant(qint64(kTimeModeWeek)));
    ASSERT_EQ(settings->timeMode(), quint64(kTimeModeWeek));
    settings->printSettings()->setNsScalingFactor(0.1);
    // Read after the zoom, so the steps are compared with the week scale and not with the one the
    // plan was opened at.
    const float weekScale = settings->horizontalScale();
    const struct
    {
        const char *what;
        const char *notice;
        bool taskShown;
    } steps[] = {{"undo", "WillUndo", true}, {"redo", "WillRedo", false}};
    // Undo brings the deleted task back and redo removes it again; that shows the steps took
    // effect, so the unchanged settings are not just the result of nothing happening.
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        post(QString::fromLatin1(step.notice));
        // Fetched again after each step instead of keeping a pointer across the undo, which may
        // replace what the document holds.
        settings = document()->projectSettings();
        EXPECT_EQ(project()->taskFromID(deleted) != nullptr, step.taskShown);
        EXPECT_EQ(settings->timeMode(), quint64(kTimeModeWeek));
        EXPECT_EQ(settings->horizontalScale(), weekScale);
        EXPECT_DOUBLE_EQ(settings->printSettings()->nsScalingFactor(), 0.1);
        EXPECT_EQ(axisOutOfStep(canvas(), keeper(), project(), settings), QStringList());
        EXPECT_EQ(unlevel(), QStringList());
    }
}

// Folding a summary task shows in the chart and the outline alike, whichever of them, the Editor
// menu or the context menu it was started in.
TEST_F(ChartWindowTest, FoldingFromAnyPlaceShowsInBothViews)
{
    ASSERT_NE(openPlan({40, kTimeModeWeek}), nullptr);
    auto *model = dynamic_cast<GanttTableModel *>(outline()->model());
    // The two menus act on the selection and not on a task passed to them, so the summary task is
    // selected before each use.
    const auto select = [this] { post(QStringLiteral("SelectTask"), QVariant::fromValue(QList<qint64>{group})); };
    const struct
    {
        // The flag tells a path which way to go. The chart's triangle ignores it because a click
        // there toggles; it gives the right result only while collapsing and expanding alternate.
        const char *what;
        std::function<void(bool)> fold;
    } paths[] = {
        {"the chart's triangle", [this](bool) { keeper()->groupCollapsingButtonClicked(keeper()->rowForTaskID(group)); }},
        {"the Editor menu", [&](bool collapse) {
             select();
             controller->commands()->action(collapse ? WindowCommands::Collapse : WindowCommands::Expand)->trigger();
         }},
        {"the context menu", [&](bool collapse) {
             select();
             GanttContextMenu *menu = controller->ganttContextMenu();
             // Brings the menu items up to date with the selection just made before one is
             // triggered.
             menu->validate();
             (collapse ? menu->itemCollapsed() : menu->itemUncollapsed())->trigger();
         }},
        {"the outline", [&](bool collapse) {
             if (collapse)
                 outline()->collapse(model->indexForTask(group));
             else
                 outline()->expand(model->indexForTask(group));
         }},
    };
    for (const auto &path : paths) {
        // Collapse comes first and expand second, so each path finds the plan expanded and leaves
        // it so for the next.
        for (const bool collapse : {true, false}) {
            SCOPED_TRACE(std::string(path.what) + (collapse ? " collapses" : " expands"));
            path.fold(collapse);
            settle();
            EXPECT_EQ(static_cast<Group *>(project()->taskFromID(group))->collapsedInUI(), collapse);
            EXPECT_EQ(outline()->isExpanded(model->indexForTask(group)), !collapse);
            EXPECT_EQ(keeper()->rowForTaskID(group)->groupCollapsed(), collapse);
            // The outline's rowCount() counts the 36 top-level rows whether folded or not. The
            // chart counts what is shown, so it must have 36 rows collapsed and 41 expanded.
            EXPECT_EQ(keeper()->visibleRowCount(), model->rowCount() + (collapse ? 0 : 5));
            EXPECT_EQ(unlevel(), QStringList());
        }
    }
}

// Rows a collapse brings up into view show their move-to-task buttons at once.
TEST_F(ChartWindowTest, RowsBroughtIntoViewByACollapseShowTheirMoveButtons)
{
    PlanShape shape{60, kTimeModeDay};
    ASSERT_NE(openPlan(shape), nullptr);
    // Scrolled to the plan's start: the bars of the later rows lie right of the view.
    canvas()->setContentOffset(QPointF(0.0, 0.0));
    settle();
    // Taken before the collapse and used afterwards to pick the rows in view. The collapse lifts
    // later rows by five rows, 150 pixels, so some of the rows found inside this area were below
    // it before.
    const QRectF visible = canvas()->documentVisibleRect();
    auto *model = dynamic_cast<GanttTableModel *>(outline()->model());
    outline()->collapse(model->indexForTask(group));
    settle();
    int checked = 0;
    for (const PGRow *row : keeper()->visibleRows()) {
        // Only rows lying fully inside the view vertically are tested; one cut off at an edge is
        // skipped.
        if (row->frame().bottom() > visible.bottom() || row->frame().top() < visible.top())
            continue;
        const QRectF bar = keeper()->barFrameForTask(row->taskId());
        // A bar that is in view or begins within 200 of its right edge is left out, so the test
        // rests on bars clearly out of sight to the right.
        if (bar.left() <= visible.right() + 200.0)
            continue;
        ++checked;
        EXPECT_TRUE(row->labelsBuilt()) << row->task()->title().toStdString();
        EXPECT_TRUE(row->moveToTaskButtonShown()) << row->task()->title().toStdString();
    }
    // Without this the test would pass if no row met the conditions above.
    EXPECT_GT(checked, 0);
}

// Load rows shown in an open window move the outline's rows down with the chart's.
TEST_F(ChartWindowTest, ShowingLoadRowsKeepsTheOutlineLevelWithTheChart)
{
    ASSERT_NE(openPlan({40, kTimeModeWeek}), nullptr);
    // A level start, so that a mismatch found later comes from showing the load rows.
    ASSERT_EQ(unlevel(), QStringList());
    const qint64 person = project()->addResource();
    project()->setShowingResources({person});
    // Changing the list in the project is followed by this notice, which is what asks the views to
    // rebuild their load rows.
    post(QStringLiteral("ReloadAllResourceView"));
    ASSERT_GT(pane()->headerScrollView()->resourceView()->areaHeight(), 0);
    // The outline's rows begin where its header ends. If the header grew without the viewport
    // moving down, it would cover the first rows.
    EXPECT_EQ(outline()->header()->height(), outline()->viewport()->mapTo(outline(), QPoint(0, 0)).y());
    EXPECT_EQ(unlevel(), QStringList());
    // Also checks the way back, where the taller header has to shrink again.
    project()->setShowingResources({});
    post(QStringLiteral("ReloadAllResourceView"));
    EXPECT_EQ(unlevel(), QStringList());
}

// The inspector panel hidden while the network diagram is shown: back on the chart, the time scale
// and the load rows span the chart's width again, before and after a scroll.
TEST_F(ChartWindowTest, TheTimeScaleAndLoadRowsSpanTheChartAfterThePanelWasHiddenElsewhere)
{
    ASSERT_NE(openPlan({40, kTimeModeWeek, false, true}), nullptr);
    window()->show();
    settle();
    GanttHeaderScrollView *header = pane()->headerScrollView();
    // Measures against the chart's viewport, not the whole view, so the vertical scroll bar's
    // width is left out. The casts give the list one element type, which the braces need.
    auto wrong = [&] {
        QStringList found;
        const int width = canvas()->viewport()->width();
        for (const QWidget *widget : {static_cast<const QWidget *>(header), static_cast<const QWidget *>(header->headerView()),
                                      static_cast<const QWidget *>(header->resourceView())}) {
            if (widget->width() != width)
                found << QStringLiteral("%1 is %2 wide, the chart %3").arg(QString::fromLatin1(widget->metaObject()->className()))
                             .arg(widget->width()).arg(width);
        }
        return found;
    };
    ASSERT_EQ(wrong(), QStringList());
    // Kept to prove later that hiding the panel widened the chart; with an unchanged width the
    // test would show nothing.
    const int before = canvas()->viewport()->width();
    controller->commands()->action(WindowCommands::Network)->trigger();
    settle();
    // The panel is toggled while the chart is hidden, so the header and the load rows have to
    // catch up with the new width when the chart returns.
    controller->commands()->action(WindowCommands::Inspectors)->trigger();
    settle();
    controller->commands()->action(WindowCommands::Gantt)->trigger();
    settle();
    ASSERT_GT(canvas()->viewport()->width(), before);
    EXPECT_EQ(wrong(), QStringList());
    // A sideways scroll lays the time scale out anew; widths that were right just after the switch
    // must survive it.
    canvas()->setContentOffset(canvas()->contentOffset() + QPointF(300.0, 0.0));
    settle();
    EXPECT_EQ(wrong(), QStringList());
}

// Connectors a collapse or an expansion moves up or down hang in the band of their new place, so
// that the chart paints them there.
TEST_F(ChartWindowTest, ConnectorsMovedByFoldingArePaintedWhereTheyMoved)
{
    PlanShape shape{300, kTimeModeMonth};
    // Links the tasks from number 5 on in a row, so that connectors are found all along the chart,
    // across the borders between bands.
    shape.chained = true;
    ASSERT_NE(openPlan(shape), nullptr);
    auto *model = dynamic_cast<GanttTableModel *>(outline()->model());
    // Lists connectors whose shape reaches outside the item they hang in. Hidden connectors and
    // shapes without a parent are skipped. Both rectangles are taken in scene coordinates, so a
    // band that was moved is judged at its present place.
    const auto misfiled = [this] {
        QStringList wrong;
        for (const auto &arrow : canvas()->connectionOrganizer()->relationsToArrowOrganizers()) {
            const QGraphicsPathItem *item = arrow->isShown() ? arrow->shapeLayer() : nullptr;
            const QGraphicsItem *band = item ? item->parentItem() : nullptr;
            if (band && !band->sceneBoundingRect().contains(item->sceneBoundingRect()))
                wrong << QStringLiteral("connector %1 outside its band").arg(arrow->relationID());
        }
        return wrong;
    };
    // In view where one band of rows gives way to the next (every hundred rows or so).
    canvas()->verticalScrollBar()->setValue(2700);
    // At 30 pixels a row, 2700 puts row 90 at the top, so the change of band near row 100 is in
    // view. Folding shifts rows by five, which takes rows such as 100 to 104 across it.
    settle();
    ASSERT_EQ(misfiled(), QStringList());
    for (const bool collapse : {true, false}) {
        SCOPED_TRACE(collapse ? "collapsed" : "expanded");
        if (collapse)
            outline()->collapse(model->indexForTask(group));
        else
            outline()->expand(model->indexForTask(group));
        settle();
        EXPECT_EQ(misfiled(), QStringList());
    }
}

// On a first start the title column opens as wide as its titles need, within the outline's width.
TEST_F(ChartWindowTest, TheTitleColumnOpensWideEnoughForItsTitles)
{
    PlanShape shape{30, kTimeModeWeek};
    // Long titles, so that the column's default width is unlikely to fit them by chance.
    shape.titlePrefix = QStringLiteral("Second review of the relations ");
    ASSERT_NE(openPlan(shape), nullptr);
    auto *tree = static_cast<OutlineViewHideableOutline *>(outline());
    const QHeaderView *header = tree->header();
    const int title = GanttTableColumns::indexOf(GanttTableColumns::kTitle);
    int others = 0;
    // Adds up the visible columns other than the title; what remains of the viewport is the room
    // the title column may take.
    for (int logical = 0; logical < header->count(); ++logical)
        others += logical == title || header->isSectionHidden(logical) ? 0 : header->sectionSize(logical);
    const int room = tree->viewport()->width() - others;
    // The column must be as wide as its contents or, if they do not fit, as the room left. With
    // 300 left, contents of 260 allow 260 to 300. The default section size serves as the upper
    // bound when the other columns leave less than that.
    EXPECT_GE(header->sectionSize(title), std::min(tree->contentWidth(title, true), room));
    EXPECT_LE(header->sectionSize(title), std::max(room, header->defaultSectionSize()));
    for (const QString &narrow : {QStringLiteral("uniqueID"), QStringLiteral("WBSNumber")})
        EXPECT_GT(header->sectionSize(title), header->sectionSize(GanttTableColumns::indexOf(narrow))) << narrow.toStdString();
}

// The connector keeper handles each relation notice once, also after the chart was switched away
// and back: connect, undo, redo and disconnect in the window.
TEST_F(ChartWindowTest, TheConnectorKeeperHearsEachRelationNoticeOnce)
{
    PlanShape shape{20, kTimeModeWeek};
    shape.chained = true;
    ASSERT_NE(openPlan(shape), nullptr);
    // Counts the notices actually sent for this document, to compare with the keeper's own count.
    // Its address also identifies the observer, which is why it is removed before the variable
    // goes out of scope.
    int posted = 0;
    const QString relationNotices[] = {QStringLiteral("ChangeRelation"), QStringLiteral("RemoveRelation")};
    for (const QString &name : relationNotices) {
        NotificationCenter::defaultCenter().addObserver(&posted, name, [&](const Notification &n) {
            posted += n.isForDocument(document()) ? 1 : 0;
        });
    }
    const auto command = [this](WindowCommands::Command which) {
        QAction *action = controller->commands()->action(which);
        // Refreshes which commands are enabled for the present selection and undo state. The
        // assertion then makes sure that the trigger is not lost on a disabled action.
        controller->commands()->validate();
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        settle();
    };
    // Rows 1 and 2 are tasks 0 and 1 inside the summary task; the chain starts later, so they are
    // not linked yet and connecting them is a real change.
    const QList<qint64> ids = shownIDs(1, 2);
    // Chart, diagram, chart again: the commands run in both chart rounds. If returning to the
    // chart registered the keeper a second time, its count in the last round would be twice the
    // number posted.
    for (const int mode : {0, 1, 0}) {
        SCOPED_TRACE(mode == 1 ? "after the diagram" : "chart");
        controller->setViewMode(mode);
        settle();
        if (mode != 0)
            continue;
        const qint64 before = canvas()->connectionOrganizer()->relationNotices();
        posted = 0;
        post(QStringLiteral("SelectTask"), QVariant::fromValue(ids));
        command(WindowCommands::ConnectFS);
        command(WindowCommands::Undo);
        command(WindowCommands::Redo);
        // Selected again so that Disconnect does not depend on the selection that undo and redo
        // leave behind.
        post(QStringLiteral("SelectTask"), QVariant::fromValue(ids));
        command(WindowCommands::Disconnect);
        // Rules out an agreement of zero with zero.
        ASSERT_GT(posted, 0);
        EXPECT_EQ(canvas()->connectionOrganizer()->relationNotices() - before, posted);
    }
    NotificationCenter::defaultCenter().removeObserver(static_cast<const void *>(&posted));
}


// The load rows shown are kept in the package: hiding one from its load popover marks the window
// unsaved, so closing asks, and a save keeps the change.
TEST_F(ChartWindowTest, HidingALoadFromItsPopoverIsAnUnsavedChange)
{
    PlanShape shape;
    shape.tasks = 8;
    shape.timeMode = kTimeModeWeek;
    shape.withResource = true;
    ASSERT_NE(openPlan(shape), nullptr);
    // Falls back to -1 when no resource is shown, which the next assertion catches.
    const qint64 person = project()->showingResources().value(0, -1);
    ASSERT_GE(person, 0);
    // Row 1 is the first task in the summary task. Assigning the resource to it gives the load row
    // a piece with tasks, which can then be clicked.
    dynamic_cast<Task *>(project()->taskFromID(keeper()->visibleRows().at(1)->taskId()))->addResourceWithID(person);
    post(QStringLiteral("ReloadAllResourceView"));
    // Saving and clearing the change count give an unmodified window, so the mark found later can
    // come only from hiding the load.
    ASSERT_TRUE(document()->saveToURL(document()->fileURL()));
    document()->updateChangeCount(VLDocument::kChangeCleared);
    settle();
    ASSERT_FALSE(window()->isWindowModified());

    ResourceScrollView *loads = pane()->headerScrollView()->resourceView();
    ASSERT_EQ(loads->rowOrganizer()->rows().size(), 1);
    ResourcePeriodView *bar = nullptr;
    // Looks for a piece of the load row that has tasks; pieces without a period or tasks are
    // passed over. If several qualify, the last is used.
    for (ResourcePeriodView *candidate : loads->rowOrganizer()->rows().first()->periodViewArray())
        if (candidate->timePeriod() && !candidate->timePeriod()->tasksIDs().isEmpty())
            bar = candidate;
    ASSERT_NE(bar, nullptr);
    // Scrolls the piece to about 100 pixels from the left edge, but not to before the start of the
    // chart, so that the click below falls inside the viewport.
    canvas()->setContentOffset(QPointF(std::max(0.0, bar->scenePos().x() - 100.0), 0.0));
    settle();
    const QPoint at = loads->mapFromScene(bar->sceneBoundingRect().center());
    ASSERT_TRUE(loads->viewport()->rect().contains(at));
    QTest::mouseClick(loads->viewport(), Qt::LeftButton, {}, at);
    ResourceAssignmentInfoController *info = bar->resourceAssignmentInfoController();
    ASSERT_NE(info, nullptr);
    QTest::mouseClick(info->viewHideResource(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(project()->showingResources().contains(person));
    EXPECT_TRUE(document()->isDocumentEdited());
    EXPECT_TRUE(window()->isWindowModified());

    // Cancel keeps the window open, so the number of names reviewed shows that closing asked
    // exactly once. closeWindow() then replaces the answer with Discard and really closes it.
    panels->reviewAnswers = {ShellPanels::Review::Cancel};
    window()->close();
    EXPECT_EQ(panels->reviewedNames.size(), 1);
    closeWindow();
}

// The load popover writes the piece's start and end in one fixed pattern, day first, in the zone the
// dates are read in, whatever the locale's own date forms are.
TEST_F(ChartWindowTest, TheLoadPopoverWritesItsDatesInOneFixedPattern)
{
    // Held for the whole test, because the plan's dates are built in local time: 08:00 must mean
    // Berlin time when the plan is saved. Each case below sets its own zone and locale on top.
    const testsupport::ZoneAndLocale berlin("Europe/Berlin", QLocale::c());
    PlanShape shape;
    shape.tasks = 8;
    shape.timeMode = kTimeModeWeek;
    shape.withResource = true;
    ASSERT_NE(openPlan(shape), nullptr);
    const qint64 person = project()->showingResources().value(0, -1);
    ASSERT_GE(person, 0);
    // The first task in the summary task: 2 March 2026, 8:00 to 17:00 in Berlin.
    dynamic_cast<Task *>(project()->taskFromID(keeper()->visibleRows().at(1)->taskId()))->addResourceWithID(person);
    post(QStringLiteral("ReloadAllResourceView"));
    settle();

    // The same instants read in two zones. On 2 March Berlin is one hour ahead of UTC and Kolkata
    // five and a half, so 08:00 becomes 12:30 and 17:00 becomes 21:30. The text must depend on the
    // zone alone, which is why each zone appears with more than one locale.
    const struct
    {
        const char *zone;
        const char *locale;
        const char *dates;
    } cases[] = {
        {"Europe/Berlin", "C", "02.03.26 08:00 - 02.03.26 17:00"},
        {"Europe/Berlin", "en_US", "02.03.26 08:00 - 02.03.26 17:00"},
        {"Europe/Berlin", "de_DE", "02.03.26 08:00 - 02.03.26 17:00"},
        {"Asia/Kolkata", "de_DE", "02.03.26 12:30 - 02.03.26 21:30"},
        {"Asia/Kolkata", "en_US", "02.03.26 12:30 - 02.03.26 21:30"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.locale);
        const testsupport::ZoneAndLocale zone(c.zone, QLocale(QString::fromLatin1(c.locale)));
        // Looked up again for each case, along with the piece and its position, instead of keeping
        // pointers from the case before.
        ResourceScrollView *loads = pane()->headerScrollView()->resourceView();
        ASSERT_EQ(loads->rowOrganizer()->rows().size(), 1);
        ResourcePeriodView *bar = nullptr;
        for (ResourcePeriodView *candidate : loads->rowOrganizer()->rows().first()->periodViewArray())
            if (candidate->timePeriod() && !candidate->timePeriod()->tasksIDs().isEmpty())
                bar = candidate;
        ASSERT_NE(bar, nullptr);
        canvas()->setContentOffset(QPointF(std::max(0.0, bar->scenePos().x() - 100.0), 0.0));
        settle();
        const QPoint at = loads->mapFromScene(bar->sceneBoundingRect().center());
        ASSERT_TRUE(loads->viewport()->rect().contains(at));
        QTest::mouseClick(loads->viewport(), Qt::LeftButton, {}, at);
        ResourceAssignmentInfoController *info = bar->resourceAssignmentInfoController();
        ASSERT_NE(info, nullptr);
        // Makes sure there is a third line before it is read; the dates stand there.
        ASSERT_GE(info->lines().size(), 3);
        EXPECT_EQ(info->lines().at(2).toStdString(), c.dates);
        // Closes the popover and carries out its deferred deletion, so the next case opens a new
        // one whose dates are written under that case's zone and locale.
        info->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    closeWindow();
}

} // namespace
