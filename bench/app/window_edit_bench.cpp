// The outline's and the Task inspector's edits through the real window, on the grouped plan of 10,000
// items (GroupedPlan.h: groups one deep, the critical path shown), saved and opened as a person opens it:
//  - OutlineDuration: "4h" typed into the third task's Duration cell and left with Return (the task has a
//    finish-to-start relation into a group);
//  - InspectorLag: that relation's lag typed as 0 in the Task inspector's successor row, left with Return.
// Each edit is timed from its Return until the window is idle again: nothing delivered for a while, so the
// deferred work and the repaints of the outline and the chart are in (the quiet stretch is left out).
// Edit > Undo then takes it back, timed the same way. Counters: ms_max and ms_median of the edits (the time
// reported is their mean), cpu_ms_max and cpu_ms_median (this thread's processor time to idle),
// undo_ms_max and undo_ms_median, painted (the share of edits after which the outline and the chart both
// painted). What no edit may cost more than is edit_kinds_bench's BM_GroupedRedate at the same size.
// Run: TZ=Europe/Berlin ./build/bench/window_edit_bench
// Profile the edits alone: mkfifo /tmp/ctl && VELMORA_BENCH_PERF_CTL=/tmp/ctl perf record -D -1
//      --control=fifo:/tmp/ctl -g ./build/bench/window_edit_bench --benchmark_filter=...
#include <benchmark/benchmark.h>

#include "../GroupedPlan.h"
#include "../SharedDelegate.h"
#include "ActivityWatch.h"

#include "app/menus/WindowCommands.h"
#include "app/startup/AppDelegate.h"
#include "app/startup/ShellPanels.h"
#include "app/window/MainWindowController.h"
#include "app/window/VLTabBarController.h"
#include "chart/pane/GanttSplitViewController.h"
#include "chart/pane/GanttView.h"
#include "chart/pane/ProjectViewController.h"
#include "inspectors/TaskInspectorController.h"
#include "inspectors/TaskRelationTable.h"
#include "table/GanttTableColumns.h"
#include "table/GanttTableModel.h"
#include "table/GanttTableViewController.h"
#include "table/OutlineViewHideableOutline.h"
#include "table/cells/GanttTableCellEditors.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

using benchplan::kPlanDay;

// Edited documents close without a question.
class DiscardingPanels : public ShellPanels
{
public:
    Review reviewChanges(QWidget *, const QString &) override { return Review::Discard; }
    void alert(QWidget *, const QString &message, const QString &information, const QString &) override
    {
        qWarning("alert: %s %s", qPrintable(message), qPrintable(information));
    }
};

AppDelegate &delegate()
{
    return benchapp::sharedDelegate([]() -> std::unique_ptr<ShellPanels> { return std::make_unique<DiscardingPanels>(); },
                                    [](AppDelegate &made) {
                                        made.applicationWillFinishLaunching();
                                        installGanttTableCellEditors(); // as the launch does
                                    });
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

constexpr qint64 kQuietNs = 25 * 1000000;


struct Measured
{
    double ms = -1.0; // to the end of the last delivery; below zero when the loop never went idle
    double cpuMs = 0.0;
    bool painted = false;
};

// Runs `input`, then the event loop until nothing has been delivered for the quiet stretch.
Measured untilIdle(const std::function<void()> &input, const QList<const QWidget *> &mustPaint = {},
                   qint64 limitMs = 3600 * 1000)
{
    QTimer poll;
    poll.setInterval(2);
    benchapp::ActivityWatch activity(&poll, benchapp::ActivityWatch::Paints::Recorded);
    const double cpu = threadCpuMs();
    input();
    activity.settle();
    poll.start();
    while (activity.now() - activity.last() < kQuietNs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        activity.settle();
        if (activity.now() > limitMs * 1000000)
            return {};
    }
    Measured measured;
    measured.ms = double(activity.last()) / 1e6;
    measured.cpuMs = threadCpuMs() - cpu;
    measured.painted = std::all_of(mustPaint.begin(), mustPaint.end(), [&](const QWidget *w) { return activity.painted(w); });
    return measured;
}

void settle()
{
    untilIdle([] {});
}

// The grouped plan built and saved as a package; empty when it could not be saved.
struct SavedPlan
{
    QString package;
    qint64 thirdTask = -1;
    qint64 thirdTaskRelation = -1;
};

const SavedPlan &savedPlan(int items)
{
    static QTemporaryDir dir;
    static std::map<int, SavedPlan> saved;
    auto found = saved.find(items);
    if (found != saved.end())
        return found->second;
    SavedPlan &made = saved[items];
    VLDocument document;
    const benchplan::GroupedPlan plan = benchplan::buildGroupedPlan(&document, items, 1);
    const QString package = dir.filePath(QStringLiteral("Grouped %1.vpj").arg(items));
    if (document.saveToURL(package)) {
        made.package = package;
        made.thirdTask = plan.thirdTask;
        made.thirdTaskRelation = plan.thirdTaskRelation;
    }
    return made;
}

// The plan's window, opened once per size and kept.
struct Window
{
    MainWindowController *controller = nullptr;
    SavedPlan plan;
    QString error;

    explicit Window(int items) : plan(savedPlan(items))
    {
        if (plan.package.isEmpty() || plan.thirdTaskRelation < 0) {
            error = QStringLiteral("the plan could not be saved");
            return;
        }
        VLDocument *opened = delegate().openDocument(plan.package);
        controller = opened ? delegate().windowControllerForDocument(opened) : nullptr;
        if (!controller) {
            error = QStringLiteral("the plan did not open");
            return;
        }
        QWidget *window = controller->window();
        window->resize(1600, 1000);
        window->show();
        window->activateWindow();
        // The Duration column shown, as its item in the column menu shows it.
        if (!outline()->isColumnShown(QStringLiteral("duration")))
            outline()->setColumnHidden(GanttTableColumns::indexOf(QStringLiteral("duration")), false);
        controller->masterViewController()->selectItem(VLTabBarController::TaskTab);
        settle();
        settle(); // the work set aside for idle time runs in a few passes
    }

    VLDocument *document() const { return controller->document(); }
    Project *project() const { return document()->project(); }
    OutlineViewHideableOutline *outline() const
    {
        return controller->ganttSplitViewController()->ganttTableViewController()->ganttOutlineView();
    }
    GanttView *chart() const { return controller->ganttSplitViewController()->projectViewController()->ganttView(); }
    TaskInspectorController *inspector() const { return controller->masterViewController()->taskInspectorController(); }
    QList<const QWidget *> views() const { return {outline()->viewport(), chart()->viewport()}; }

    // The third task chosen with a click on its row, as a person picks it for the inspector.
    void clickThirdTask()
    {
        const QModelIndex index = outline()->tableModel()->indexForTask(plan.thirdTask, 0);
        outline()->scrollTo(index);
        const QRect rect = outline()->visualRect(index);
        QTest::mouseClick(outline()->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 40, rect.center().y()));
        settle();
    }
    Measured undo()
    {
        controller->commands()->validate();
        QAction *action = controller->commands()->action(WindowCommands::Undo);
        return untilIdle([&] { action->trigger(); }, views());
    }
};

Window *window(benchmark::State &state, int items)
{
    static std::map<int, Window *> kept;
    Window *&own = kept[items];
    if (!own)
        own = new Window(items); // kept to the end of the process: its plan outlives the benchmarks
    if (!own->error.isEmpty()) {
        state.SkipWithError(qPrintable(own->error));
        return nullptr;
    }
    return own;
}

// With VELMORA_BENCH_PERF_CTL naming the control fifo of `perf record -D -1 --control=fifo:...`, the
// profile holds the edits alone.
void perfControl(const char *command)
{
    QFile control(qEnvironmentVariable("VELMORA_BENCH_PERF_CTL"));
    if (!control.fileName().isEmpty() && control.open(QIODevice::WriteOnly))
        control.write(command);
}

struct Figures
{
    std::vector<double> ms, cpuMs, undoMs;
    int painted = 0;
    static void put(benchmark::State &state, const char *name, std::vector<double> values)
    {
        if (values.empty())
            return;
        std::sort(values.begin(), values.end());
        state.counters[std::string(name) + "_max"] = values.back();
        state.counters[std::string(name) + "_median"] = values[values.size() / 2];
    }
    void report(benchmark::State &state) const
    {
        put(state, "ms", ms);
        put(state, "cpu_ms", cpuMs);
        put(state, "undo_ms", undoMs);
        state.counters["painted"] = ms.empty() ? 0.0 : double(painted) / double(ms.size());
    }
};

// Runs `edit` and its undo each iteration; `landed` and `undone` tell whether the model changed and came
// back. False (with the error set) when either did not, or the loop never went idle.
bool editAndUndo(benchmark::State &state, Window &own, Figures &figures, const std::function<Measured()> &edit,
                 const std::function<bool()> &landed, const std::function<bool()> &undone)
{
    perfControl("enable\n");
    const Measured made = edit();
    perfControl("disable\n");
    if (made.ms < 0) {
        state.SkipWithError("the window never went idle after the edit");
        return false;
    }
    if (!landed()) {
        state.SkipWithError("the edit did not land in the plan");
        return false;
    }
    state.SetIterationTime(made.ms / 1000.0);
    figures.ms.push_back(made.ms);
    figures.cpuMs.push_back(made.cpuMs);
    figures.painted += made.painted ? 1 : 0;
    state.PauseTiming();
    const Measured back = own.undo();
    if (back.ms < 0 || !undone()) {
        state.SkipWithError("the undo did not take the edit back");
        return false;
    }
    figures.undoMs.push_back(back.ms);
    state.ResumeTiming();
    return true;
}

void BM_OutlineDuration(benchmark::State &state)
{
    Window *own = window(state, int(state.range(0)));
    if (!own)
        return;
    const qint64 id = own->plan.thirdTask;
    const auto duration = [&] { return dynamic_cast<Task *>(own->project()->taskFromID(id))->duration(); };
    const double before = duration();
    OutlineViewHideableOutline *outline = own->outline();
    Figures figures;
    for (auto _ : state) {
        state.PauseTiming();
        const QModelIndex index = outline->tableModel()->indexForTask(id, GanttTableColumns::indexOf(QStringLiteral("duration")));
        outline->scrollTo(index);
        outline->setCurrentIndex(index);
        outline->edit(index);
        auto *line = qobject_cast<QLineEdit *>(outline->indexWidget(index));
        if (!line) {
            state.SkipWithError("the Duration cell opened no line to type into");
            return;
        }
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
        QTest::keyClicks(line, QStringLiteral("4h"));
        state.ResumeTiming();
        const auto edit = [&] { return untilIdle([&] { QTest::keyClick(line, Qt::Key_Return); }, own->views()); };
        if (!editAndUndo(state, *own, figures, edit, [&] { return duration() == 4 * 3600.0; },
                         [&] { return duration() == before; }))
            return;
    }
    figures.report(state);
    state.counters["items"] = double(own->project()->allTasks().size());
}

void BM_InspectorLag(benchmark::State &state)
{
    Window *own = window(state, int(state.range(0)));
    if (!own)
        return;
    const qint64 id = own->plan.thirdTaskRelation;
    const auto lag = [&] {
        const Relation *relation = own->project()->relationFromID(id);
        return relation ? relation->connectionTimeBuffer() : -1.0;
    };
    const double before = lag();
    if (before == 0.0) {
        state.SkipWithError("the relation has no lag to set to 0");
        return;
    }
    own->clickThirdTask();
    Figures figures;
    for (auto _ : state) {
        state.PauseTiming();
        // An undo may rebuild the rows: the row is found anew.
        TaskRelationRow *row = nullptr;
        if (own->inspector()->taskID() == own->plan.thirdTask) {
            for (TaskRelationRow *each : own->inspector()->tableDependents()->rows())
                row = each->relationID() == id ? each : row;
        }
        if (!row || !row->isVisible()) {
            state.SkipWithError("the inspector shows no row of the relation");
            return;
        }
        QLineEdit *field = row->lagField();
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, QStringLiteral("0"));
        state.ResumeTiming();
        const auto edit = [&] { return untilIdle([&] { QTest::keyClick(field, Qt::Key_Return); }, own->views()); };
        if (!editAndUndo(state, *own, figures, edit, [&] { return lag() == 0.0; }, [&] { return lag() == before; }))
            return;
    }
    figures.report(state);
}

} // namespace

BENCHMARK(BM_OutlineDuration)->Arg(10000)->ArgName("items")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_InspectorLag)->Arg(10000)->ArgName("items")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
