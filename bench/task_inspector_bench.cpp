// The task inspector on a generated plan of 10,000 items: a chain of tasks with their relations, a
// group of 19 tasks every 500 items, and a person on every tenth task.
// Run: TZ=Europe/Berlin ./build/bench/task_inspector_bench --benchmark_repetitions=5
//      --benchmark_report_aggregates_only=true
// Target: showing the inspector for a new selection under 5 ms.
#include <benchmark/benchmark.h>

#include "GeneratedChain.h"

#include "document/VLDocument.h"
#include "inspectors/TaskInspectorController.h"
#include "model/Project.h"
#include "platform/UserDefaults.h"
#include "model/Task.h"
#include "scheduling/WeekScheduleEnvironment.h"

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int kItems = 10000;

struct Plan
{
    QTemporaryDir settings;
    std::unique_ptr<VLDocument> document;
    std::unique_ptr<TaskInspectorController> inspector;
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
        p->tasks = benchplan::extendChain(project, document, kItems);
        const qint64 person = project->addResource();
        for (size_t i = 0; i < p->tasks.size(); i += 10)
            project->taskFromID(p->tasks[i])->addResourceWithID(person);
        project->unlockDrawing();
        project->formWBSStrings();
        project->reloadTasks();
        p->inspector = std::make_unique<TaskInspectorController>();
        p->inspector->setDetachedDocument(document);
        p->inspector->resize(300, 900);
        p->inspector->show();
        QCoreApplication::processEvents();
        return p;
    }();
    return *plan;
}

// A new single selection: every field, the dates, the relation rows and the assignment rows.
void BM_ShowNewSelection(benchmark::State &state)
{
    Plan &plan = sharedPlan();
    size_t next = 1;
    for (auto _ : state) {
        plan.inspector->setTaskID(plan.tasks[next]);
        state.PauseTiming();
        // The rows of the previous task go when the event loop turns, as in the window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        next = (next * 7919 + 13) % plan.tasks.size();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowNewSelection)->Unit(benchmark::kMillisecond);

} // namespace
