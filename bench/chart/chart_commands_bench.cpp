// The chart's selection and editing commands on a plan of 10,000 tasks: selecting every task, one
// selection change mirrored to the outline and the inspectors, and deleting 1,000 selected tasks
// with its undo step.
// Run: TZ=Europe/Berlin QT_QPA_PLATFORM=offscreen ./build/bench/chart_commands_bench
#include <benchmark/benchmark.h>

#include "chart/axis/ChartAxis.h"
#include "chart/commands/ChartEditActions.h"
#include "chart/commands/ChartEditingCommands.h"
#include "chart/rows/RowOrganizer.h"
#include "document/VLDocument.h"
#include "editing/ProjectOrganizer.h"
#include "editing/UndoRedoManager.h"
#include "model/Project.h"
#include "platform/NotificationCenter.h"
#include "model/Task.h"
#include "scheduling/WeekScheduleEnvironment.h"
#include "table/GanttTableViewController.h"

#include <QGraphicsScene>

#include <memory>

namespace {

// A fixed date for the testing clock, so that the generated plan does not depend on the day of the
// run.
const Date kToday = Date(788947200.0);

// Linear axis that needs no chart view: 360 seconds to a pixel, hence 3600 / 360 = 10 pixels an
// hour. xForDate(), dateForX() and pixelsPerWorkingHour() all rest on that scale and have to
// change together.
class BenchAxis : public ChartAxis
{
public:
    explicit BenchAxis(Date origin) : m_origin(origin) {}
    double xForDate(Date date) const override { return date.timeIntervalSinceDate(m_origin) / 360.0; }
    // Positions off the canvas are pulled to its ends, so -50 gives the origin. The upper limit
    // repeats canvasWidth().
    Date dateForX(double x) const override { return m_origin.addingTimeInterval(std::clamp(x, 0.0, 200000.0) * 360.0); }
    double pixelsPerWorkingHour() const override { return 10.0; }
    double canvasWidth() const override { return 200000.0; }

private:
    Date m_origin;
};

// A document of `count` plain tasks with its rows, commands and the selection's listeners.
struct Chart
{
    // The order matters: the clock is set before anything is created, the tasks exist before the
    // rows are built from them, and the axis needs the project's start date. The row keeper comes
    // before the commands and actions that take a pointer to it.
    explicit Chart(int count)
    {
        setDateClockForTesting(kToday);
        document = std::make_unique<VLDocument>();
        document->setSchedulingEnvironment(std::make_unique<WeekScheduleEnvironment>());
        Project *project = Project::initWithDefaultsAndTitle(QStringLiteral("Generated"), document.get());
        fill(count);
        document->undoManager();
        axis = std::make_unique<BenchAxis>(*project->startDate());
        keeper = std::make_unique<RowOrganizer>(document.get(), &scene, axis.get());
        keeper->reBuildAllRows();
        keeper->drawAllRows();
        keeper->addNotifications();
        commands = std::make_unique<ChartEditingCommands>(document.get(), keeper.get());
        commands->addNotifications();
        // What the window does with a selection change: the inspectors read the selected tasks.
        commands->hooks().selectionRowsWasChanged = [this](const QList<qint64> &ids) {
            // Adds one for each identifier that still resolves to a task. The lookups are the
            // point, and the sum is handed to the benchmark so that they are not optimised away.
            qint64 found = 0;
            for (qint64 id : ids)
                found += document->project()->taskFromID(id) != nullptr;
            benchmark::DoNotOptimize(found);
        };
        actions = std::make_unique<ChartEditActions>(document.get(), keeper.get(), nullptr);
    }
    // Detaches the table while the document is still alive. The members are destroyed only after
    // this body has run.
    ~Chart()
    {
        if (table)
            document->setGanttTableViewController(nullptr);
    }
    // The outline beside the chart, so that a selection change is mirrored there too.
    void addTable()
    {
        table = std::make_unique<GanttTableViewController>(document.get());
        table->view()->resize(600, 900);
        table->reloadData();
    }
    // Adds all tasks with drawing locked, then brings the WBS strings, the tasks and the outline
    // tree up to date once for the whole plan instead of once per task.
    void fill(int count)
    {
        Project *project = document->project();
        project->lockDrawing();
        for (int i = 0; i < count; ++i) {
            auto task = Task::initWithDefaultsAndTitle(QStringLiteral("Task %1").arg(i), -1, -1, document.get());
            project->addTask(std::move(task));
        }
        project->unlockDrawing();
        project->formWBSStrings();
        project->reloadTasks();
        document->editingOrganizer()->refreshTreeTasks();
    }
    // Members are destroyed in reverse order, so the table, actions, commands and row keeper go
    // before the axis, document and scene they were given. Keep that order when adding one.
    QGraphicsScene scene;
    std::unique_ptr<VLDocument> document;
    std::unique_ptr<BenchAxis> axis;
    std::unique_ptr<RowOrganizer> keeper;
    std::unique_ptr<ChartEditingCommands> commands;
    std::unique_ptr<ChartEditActions> actions;
    std::unique_ptr<GanttTableViewController> table;
};

void BM_SelectAll(benchmark::State &state)
{
    Chart chart(int(state.range(0)));
    qsizetype selected = 0;
    for (auto _ : state) {
        chart.actions->selectAll();
        // Counting and deselecting are left out of the time. Deselecting here lets each iteration
        // start without the previous selection.
        state.PauseTiming();
        selected = chart.document->editingOrganizer()->selectedTaskID().size();
        chart.actions->deselectAll();
        state.ResumeTiming();
    }
    state.counters["selected"] = double(selected);
}
BENCHMARK(BM_SelectAll)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SelectionChangeMirrored(benchmark::State &state)
{
    Chart chart(int(state.range(0)));
    chart.addTable();
    // Taken once for the whole run, so the row objects have to outlive every selection change in
    // the loop.
    const QList<PGRow *> rows = chart.keeper->rows();
    qsizetype at = 0;
    for (auto _ : state) {
        chart.keeper->selectBodyView(rows.at(at), 1, Qt::ControlModifier);
        // Jumps about the plan instead of walking it: 0, 97, 194 and so on to 9991, then 88. With
        // 10,000 rows, 97 shares no divisor with the count, so every row is visited before one
        // repeats.
        at = (at + 97) % rows.size();
    }
}
BENCHMARK(BM_SelectionChangeMirrored)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_DeleteThousandSelected(benchmark::State &state)
{
    qint64 left = 0;
    qint64 steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Deleting uses the plan up, so each iteration builds a new one with the timer stopped.
        auto chart = std::make_unique<Chart>(int(state.range(0)));
        QList<qint64> ids = chart->document->project()->taskIDsSortedByPosition(chart->document->project()->tasks().keys());
        QList<qint64> victims;
        // Takes every tenth task in position order, which in a plan of 10,000 gives exactly 1,000
        // spread from index 0 to 9990. A smaller plan yields fewer.
        for (qsizetype i = 0; i < ids.size() && victims.size() < 1000; i += 10)
            victims.append(ids.at(i));
        chart->document->editingOrganizer()->setSelectedTaskID(victims);
        state.ResumeTiming();
        // The only timed statement. The deletion is asked for by notification, with this chart's
        // document as the sender.
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("GDeleteTask"), {}, chart->document.get());
        state.PauseTiming();
        left = qint64(chart->document->project()->allTasks().size());
        steps = qint64(chart->document->undoManager()->undoArr().size());
        // Torn down before the timer resumes, so destroying the plan is not counted.
        chart.reset();
        state.ResumeTiming();
    }
    state.counters["tasksLeft"] = double(left);
    state.counters["undoSteps"] = double(steps);
}
// The count is fixed at three because the untimed building of each plan would otherwise be
// repeated as often as the library chose.
BENCHMARK(BM_DeleteThousandSelected)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
