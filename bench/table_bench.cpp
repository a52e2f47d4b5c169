// The task outline on a generated plan of 10,000 items: 500 groups of 19 tasks each.
// Run: TZ=Europe/Berlin ./build/bench/table_bench --benchmark_repetitions=5
//      --benchmark_report_aggregates_only=true
// Targets: the reload after a full rebuild under 50 ms, scrolling a page under 8 ms, an edit followed by
// observation updating one row (the counters say how many rows changed and whether the model reset).
#include <benchmark/benchmark.h>

#include "document/VLDocument.h"
#include "editing/ProjectOrganizer.h"
#include "model/Project.h"
#include "platform/UserDefaults.h"
#include "model/Task.h"
#include "GeneratedChain.h"
#include "scheduling/WeekScheduleEnvironment.h"
#include "table/GanttTableModel.h"
#include "table/GanttTableViewController.h"

#include <QApplication>
#include <QPixmap>
#include <QScrollBar>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int kGroups = 500;
constexpr int kChildren = 19;

struct Plan
{
    QTemporaryDir settings;
    std::unique_ptr<VLDocument> document;
    std::unique_ptr<GanttTableViewController> table;
    std::vector<qint64> tasks;
};

Plan &sharedPlan()
{
    static Plan *plan = [] {
        auto *p = new Plan;
        UserDefaults::setStandardFileForTesting(p->settings.filePath(QStringLiteral("defaults.ini")));
        p->document = std::make_unique<VLDocument>();
        VLDocument *document = p->document.get();
        Project *project = benchplan::emptyGeneratedProject(document);
        project->lockDrawing();
        for (int g = 0; g < kGroups; ++g) {
            const qint64 group = project->addNewTask(kGroupKind, -1);
            for (int c = 0; c < kChildren; ++c) {
                const qint64 id = project->addTask(
                    Task::initWithDefaultsAndTitle(QStringLiteral("Task %1.%2").arg(g).arg(c), -1, -1, document));
                project->taskFromID(id)->father(group);
                p->tasks.push_back(id);
            }
        }
        project->unlockDrawing();
        project->formWBSStrings();
        project->reloadTasks();
        p->table = std::make_unique<GanttTableViewController>(document);
        p->table->view()->resize(900, 700);
        p->table->view()->show();
        QCoreApplication::processEvents();
        return p;
    }();
    return *plan;
}

// A full reload as after an undo: the tree is rebuilt, the model reset, the groups opened and the
// rows laid out and painted once.
void BM_ReloadAfterFullRebuild(benchmark::State &state)
{
    Plan &plan = sharedPlan();
    ProjectOrganizer *organizer = plan.document->editingOrganizer();
    for (auto _ : state) {
        state.PauseTiming();
        organizer->refreshTreeTasks();
        state.ResumeTiming();
        plan.table->reloadData();
        plan.table->view()->repaint();
    }
}
BENCHMARK(BM_ReloadAfterFullRebuild)->Unit(benchmark::kMillisecond);

void BM_ScrollOnePage(benchmark::State &state)
{
    Plan &plan = sharedPlan();
    auto *outline = plan.table->ganttOutlineView();
    QScrollBar *bar = outline->verticalScrollBar();
    int page = 0;
    for (auto _ : state) {
        const int top = (page++ * bar->pageStep()) % std::max(1, bar->maximum());
        bar->setValue(top);
        outline->viewport()->repaint();
    }
}
BENCHMARK(BM_ScrollOnePage)->Unit(benchmark::kMillisecond);

void BM_EditUpdatesItsRow(benchmark::State &state)
{
    Plan &plan = sharedPlan();
    auto *outline = plan.table->ganttOutlineView();
    outline->verticalScrollBar()->setValue(0);
    outline->viewport()->repaint(); // the rows in view are read, and observed
    GanttTableModel *model = plan.table->model();
    int rowsChanged = 0;
    int resets = 0;
    const auto changed = QObject::connect(model, &QAbstractItemModel::dataChanged,
                                          [&](const QModelIndex &first, const QModelIndex &last) {
                                              rowsChanged += last.row() - first.row() + 1;
                                          });
    const auto reset = QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    Project *project = plan.document->project();
    const qint64 id = plan.tasks[2];
    int i = 0;
    for (auto _ : state) {
        project->taskFromID(id)->setTitle(QString()); // no announcement
        project->taskFromID(id)->title(QStringLiteral("Edited %1").arg(i++));
    }
    QObject::disconnect(changed);
    QObject::disconnect(reset);
    state.counters["rows_per_edit"] = double(rowsChanged) / double(std::max<qint64>(1, state.iterations()));
    state.counters["resets"] = resets;
}
BENCHMARK(BM_EditUpdatesItsRow)->Unit(benchmark::kMicrosecond);

} // namespace
