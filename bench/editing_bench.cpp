// Editing and undo on a generated plan of 10,000 items: 500 groups of 19 tasks each, the tasks of a
// group chained finish-to-start, every task given one of ten people.
// Run: TZ=Europe/Berlin ./build/bench/editing_bench --benchmark_repetitions=5
//      --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include "document/VLDocument.h"
#include "editing/ProjectOrganizer.h"
#include "editing/UndoRedoManager.h"
#include "model/Project.h"
#include "model/ResourceProtocolGSME.h"
#include "platform/NotificationCenter.h"
#include "model/Relation.h"
#include "model/Task.h"
#include "scheduling/WeekScheduleEnvironment.h"

#include "document/ProjectSerializingFactory.h"
#include "platform/KeyedArchiver.h"

#include <malloc.h>

#include <memory>

namespace {

// Measures an edit with its snapshot, undo, redo, indenting, and the heap one snapshot takes. The
// plan is built once, on first use, and shared, so changes that are not undone stay in it for the
// benchmarks that follow. Each edit benchmark makes an UndoRedoManager before it edits and
// replaces it while the clock is paused. Tasks are kept as identifiers and looked up again, so no
// Task pointer is held across an undo.
constexpr int kGroups = 500;
// 500 groups and 500 * 19 = 9,500 tasks make the 10,000 items.
constexpr int kChildren = 19;

struct Plan
{
    std::unique_ptr<VLDocument> document;
    std::vector<qint64> tasks; // plain tasks in row order
};

Plan buildPlan()
{
    Plan plan;
    plan.document = std::make_unique<VLDocument>();
    plan.document->setSchedulingEnvironment(std::make_unique<WeekScheduleEnvironment>());
    VLDocument *document = plan.document.get();
    Project *project = Project::initWithDefaultsAndTitle(QStringLiteral("Generated"), document);
    for (const auto &[id, t] : project->allTasks())
        plan.tasks.push_back(id);
    // The new project is expected to hold a task already, as front() needs one. Identifiers are
    // collected first so that nothing is removed while allTasks() is being walked.
    project->removeTask(plan.tasks.front());
    plan.tasks.clear();
    std::vector<qint64> people;
    for (int i = 0; i < 10; ++i)
        people.push_back(project->addResource());
    project->lockDrawing();
    {
        // The inner braces end the batch before drawing is unlocked and the WBS strings are
        // formed.
        ResourceReloadBatch batch;
        for (int g = 0; g < kGroups; ++g) {
            const qint64 group = project->addNewTask(kGroupKind, -1);
            // -1 means no predecessor yet. Resetting it per group keeps each chain inside its
            // group: 18 relations each, 9,000 in all.
            qint64 previous = -1;
            for (int c = 0; c < kChildren; ++c) {
                const qint64 id = project->addTask(
                    Task::initWithDefaultsAndTitle(QStringLiteral("Task %1.%2").arg(g).arg(c), -1, -1, document));
                project->taskFromID(id)->father(group);
                // The first person shifts by one per group, which gives each of the ten people 950
                // tasks.
                project->taskFromID(id)->addResourceWithID(people[size_t((g + c) % 10)]);
                if (previous >= 0)
                    Relation::createDefaultFrom(previous, id, document);
                previous = id;
                // Groups are left out, so child c of group g sits at index g * 19 + c, which the
                // indent benchmark relies on.
                plan.tasks.push_back(id);
            }
        }
    }
    project->unlockDrawing();
    project->formWBSStrings();
    project->reloadTasks();
    return plan;
}

Plan &sharedPlan()
{
    static Plan plan = buildPlan();
    return plan;
}

void post(VLDocument *document, const char *name)
{
    NotificationCenter::defaultCenter().postNotification(QString::fromLatin1(name), QVariant(), document);
}

// A completion change, which asks for its own snapshot before it changes anything.
void BM_OneFieldEditWithSnapshot(benchmark::State &state)
{
    Plan &plan = sharedPlan();
    VLDocument *document = plan.document.get();
    auto manager = std::make_unique<UndoRedoManager>(QStringLiteral("Generated"), document);
    int i = 0;
    for (auto _ : state) {
        // Steps of 37 spread the edits over the groups: indexes 0, 37, 74 and so on up to 851 in
        // 24 passes.
        auto *task = dynamic_cast<Task *>(document->project()->taskFromID(plan.tasks[size_t(i * 37 % plan.tasks.size())]));
        task->completed(float(i % 90) + 1.0f);
        ++i;
        // Replacing the manager at eight entries bounds the memory its snapshots hold.
        if (manager->undoArr().size() >= 8) {
            state.PauseTiming();
            manager = std::make_unique<UndoRedoManager>(QStringLiteral("Generated"), document);
            state.ResumeTiming();
        }
    }
}

void BM_UndoThenRedo(benchmark::State &state)
{
    Plan &plan = sharedPlan();
    VLDocument *document = plan.document.get();
    const bool measureRedo = state.range(0) == 1;
    auto manager = std::make_unique<UndoRedoManager>(QStringLiteral("Generated"), document);
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Both lists count, since an undone entry can be waiting for redo.
        if (manager->undoArr().size() + manager->redoArr().size() >= 8)
            manager = std::make_unique<UndoRedoManager>(QStringLiteral("Generated"), document);
        // Posted before the title changes, because undo has to return to the state before the
        // edit.
        post(document, "UndoManagerAddChanges");
        document->project()->taskFromID(plan.tasks[size_t(i++ % plan.tasks.size())])->setTitle(QStringLiteral("Edited"));
        if (measureRedo) {
            // When redo is measured, the undo is only preparation and stays untimed.
            manager->undo();
            state.ResumeTiming();
            manager->redo();
        } else {
            state.ResumeTiming();
            manager->undo();
        }
    }
}

// Indents 100 selected tasks that are each the second child of their group, then (untimed) undoes it.
void BM_Indent100Selected(benchmark::State &state)
{
    Plan &plan = sharedPlan();
    VLDocument *document = plan.document.get();
    auto manager = std::make_unique<UndoRedoManager>(QStringLiteral("Generated"), document);
    // Every fifth group gives one task: g = 1 yields index 96, the second task of group 5, and g =
    // 99 yields 9,406, still below 9,500.
    QList<qint64> selection;
    for (int g = 0; g < 100; ++g)
        selection.append(plan.tasks[size_t(g * 5 * kChildren + 1)]);
    for (auto _ : state) {
        document->project()->moveTasksRight(selection);
        state.PauseTiming();
        // Undoing puts the outline back, so each pass indents the same tasks from the same depth.
        manager->undo();
        manager = std::make_unique<UndoRedoManager>(QStringLiteral("Generated"), document);
        state.ResumeTiming();
    }
}

// The memory one snapshot holds: heap in use grown over 10 snapshots, per snapshot; and the size of
// the same record archived, for comparison with the file.
void BM_SnapshotMemory(benchmark::State &state)
{
    Plan &plan = sharedPlan();
    VLDocument *document = plan.document.get();
    for (auto _ : state) {
        // All ten snapshots must stay alive until the second reading, or their memory would no
        // longer count as in use.
        std::vector<std::unique_ptr<ProjectSnapshot>> kept;
        const size_t before = mallinfo2().uordblks;
        for (int i = 0; i < 10; ++i)
            kept.push_back(ProjectSnapshot::take(document));
        const size_t after = mallinfo2().uordblks;
        state.counters["MiB_per_snapshot"] = double(after - before) / 10.0 / (1024.0 * 1024.0);
        const auto record = ProjectSerializingFactory::initWithProject(*document->project(), document);
        state.counters["MiB_archived"] = double(KeyedArchiver::archivedDataWithRootObject(*record).size()) / (1024.0 * 1024.0);
    }
}

} // namespace

BENCHMARK(BM_OneFieldEditWithSnapshot)->Unit(benchmark::kMillisecond)->Iterations(24);
// Argument 0 times undo, 1 times redo.
BENCHMARK(BM_UndoThenRedo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(12);
BENCHMARK(BM_Indent100Selected)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SnapshotMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
