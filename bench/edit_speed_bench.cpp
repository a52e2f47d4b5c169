// The edit a person makes, on a chain of one-day tasks (8 h of work, no resources): a finish-to-start
// relation from each task to the next, and one from task i to task i + 3 when i is a multiple of 7;
// the document's own calendar (Monday to Friday, 08:00-12:00 and 13:00-17:00), the plan starting
// Monday 2024-01-01, the critical path shown. Sizes 1,000, 10,000 and 100,000 tasks.
//  - Edit: the first task's duration through `setDurationWithNumber`, with the document's organizer
//    and undo keeper, as the table and the inspector make it (snapshot, re-date, critical path), one
//    edit after the other.
//  - Undo, Redo: of that edit, through the organizer.
//  - StepMemory: heap one such undo step adds, and a history of 1,000 such edits.
//  - FullRedate: every item re-dated, then the critical-path pass, the bare computation an edit and
//    an undo are held against; CriticalPath: the critical-path pass alone.
//  - FirstEditAfterOpen: the first edit after opening the plan's package, with or without the idle
//    turns that follow an opening.
//  - FirstEdit: the first edit of a freshly built plan, with the first undo snapshot taken by the edit
//    itself (ahead 0) or ahead of it, as the window takes it once the plan is drawn (ahead 1).
//  - LengthEdit: a change of the first task's length by each of its causes, with one person assigned
//    to it (fixed effort): its duration, its effort, or the person's units on it (100 % or 50 %), at
//    10,000 and 50,000 tasks.
// Run: TZ=Europe/Berlin ./build/bench/edit_speed_bench --benchmark_repetitions=5
//      --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include "EditChain.h"
#include "editing/ProjectOrganizer.h"
#include "editing/UndoRedoManager.h"
#include "worktime/VLTimeLines.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTimeZone>

#include <malloc.h>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>

namespace {

constexpr double kDay = benchplan::kEditDay;

// Heap in use, large blocks (mapped on their own) included.
double heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks) + double(info.hblkhd);
}

struct EditPlan
{
    std::unique_ptr<VLDocument> document = std::make_unique<VLDocument>();
    Project *project = nullptr;
    qint64 firstTask = -1;
    qsizetype relations = 0;
    int edits = 0;

    explicit EditPlan(int taskCount)
    {
        VLDocument *doc = document.get();
        const benchplan::EditChain chain = benchplan::buildEditChain(doc, taskCount);
        project = chain.project;
        relations = chain.relations;
        firstTask = chain.ids.front();
        doc->editingOrganizer();
        doc->undoManager();
        // The first snapshot of a document holds every record; the edits measured follow it.
        edit();
        undo();
    }

    Task *first() const { return dynamic_cast<Task *>(project->taskFromID(firstTask)); }
    // Each edit really changes the duration, from one day to two or back: an edit that changed
    // nothing would leave no step, and the undo after it would undo an earlier edit or nothing.
    void edit()
    {
        ++edits;
        first()->setDurationWithNumber(first()->duration() == kDay ? 2 * kDay : kDay);
        project = document->project();
    }
    void undo()
    {
        document->editingOrganizer()->undo();
        project = document->project();
    }
    void redo()
    {
        document->editingOrganizer()->redo();
        project = document->project();
    }
};

// What changes the first task's length in LengthEdit.
enum LengthCause { kByDuration, kByEffort, kByUnits };

// The edit plan with one person on its first task.
struct LengthPlan : EditPlan
{
    qint64 person = -1;

    explicit LengthPlan(int taskCount) : EditPlan(taskCount)
    {
        person = project->addResource();
        first()->addResourceWithID(person);
    }
    void edit(LengthCause cause)
    {
        ++edits;
        Task *task = first();
        switch (cause) {
        case kByDuration: task->setDurationWithNumber(task->duration() == kDay ? 2 * kDay : kDay); break;
        case kByEffort: task->effort(task->effort() == kDay ? 2 * kDay : kDay); break;
        case kByUnits: task->setAssignment(task->resources().value(person) == 100.0 ? 50.0 : 100.0, person); break;
        }
        project = document->project();
    }
};

// The same chain, all but its first task in one group that a finish-to-finish relation from a task
// outside binds through its length: each change of a length below it settles the group again.
struct BoundGroupPlan : LengthPlan
{
    explicit BoundGroupPlan(int taskCount) : LengthPlan(taskCount)
    {
        QSet<qint64> inside;
        for (const auto &[id, item] : project->allTasks()) {
            if (id != firstTask)
                inside.insert(id);
        }
        const qint64 group = project->groupTasks(inside);
        project = document->project();
        Relation::createDefaultFrom(firstTask, group, kFinishToFinish, 2 * kDay, document.get());
        project->reDateAllTasks();
        edit(kByDuration);
        undo();
    }
};

std::map<int, std::unique_ptr<BoundGroupPlan>> &boundGroupPlans()
{
    static auto *built = new std::map<int, std::unique_ptr<BoundGroupPlan>>();
    return *built;
}

// Left to the end of the process: the plans outlive the application object.
std::map<int, std::unique_ptr<LengthPlan>> &lengthPlans()
{
    static auto *built = new std::map<int, std::unique_ptr<LengthPlan>>();
    return *built;
}

// Left to the end of the process: the plans outlive the application object.
std::map<int, std::unique_ptr<EditPlan>> &plans()
{
    static auto *built = new std::map<int, std::unique_ptr<EditPlan>>();
    return *built;
}

// Built once per size: building is not what is measured.
EditPlan &plan(int taskCount)
{
    std::unique_ptr<EditPlan> &entry = plans()[taskCount];
    if (!entry)
        entry = std::make_unique<EditPlan>(taskCount);
    return *entry;
}

void describe(benchmark::State &state, const EditPlan &p)
{
    state.counters["relations"] = double(p.relations);
    state.counters["endYear"] = double(p.project->endDate() ? p.project->endDate()->toQDateTime().date().year() : 0);
}

// Edits one after the other, as a person makes them; untimed, they are undone at the end.
void BM_Edit(benchmark::State &state)
{
    EditPlan &p = plan(int(state.range(0)));
    int made = 0;
    for (auto _ : state) {
        p.edit();
        ++made;
    }
    for (int i = 0; i < made; ++i)
        p.undo();
    describe(state, p);
}

// Length edits of one kind of plan, built once per size, undone untimed at the end.
template <class Plan>
void measureLengthEdits(benchmark::State &state, std::map<int, std::unique_ptr<Plan>> &built)
{
    std::unique_ptr<Plan> &entry = built[int(state.range(0))];
    if (!entry)
        entry = std::make_unique<Plan>(int(state.range(0)));
    Plan &p = *entry;
    int made = 0;
    for (auto _ : state) {
        p.edit(LengthCause(state.range(1)));
        ++made;
    }
    for (int i = 0; i < made; ++i)
        p.undo();
    describe(state, p);
}

void BM_LengthEdit(benchmark::State &state)
{
    measureLengthEdits(state, lengthPlans());
}

void BM_LengthEditUnderABoundGroup(benchmark::State &state)
{
    measureLengthEdits(state, boundGroupPlans());
}

void BM_Undo(benchmark::State &state)
{
    EditPlan &p = plan(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        p.edit();
        state.ResumeTiming();
        p.undo();
    }
}

void BM_Redo(benchmark::State &state)
{
    EditPlan &p = plan(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        p.edit();
        p.undo();
        state.ResumeTiming();
        p.redo();
        state.PauseTiming();
        p.undo();
        state.ResumeTiming();
    }
}

// The heap the history holds: the history of 1,000 edits is made when the first edits say it stays
// under 2 GiB, and extrapolated from them otherwise.
void BM_StepMemory(benchmark::State &state)
{
    EditPlan &p = plan(int(state.range(0)));
    constexpr int kFirst = 4;
    constexpr int kHistory = 1000;
    for (auto _ : state) {
        malloc_trim(0);
        const double before = heapInUse();
        for (int i = 0; i < kFirst; ++i)
            p.edit();
        const double perStep = (heapInUse() - before) / kFirst;
        int made = kFirst;
        if (perStep * kHistory < 2.0 * 1024 * 1024 * 1024) {
            for (; made < kHistory; ++made)
                p.edit();
        }
        const double history = (heapInUse() - before) / made * kHistory;
        // Over the whole history made: a few steps alone are within the noise of freed blocks.
        state.counters["MiB_per_step"] = history / kHistory / (1024.0 * 1024.0);
        state.counters["MiB_history_1000"] = history / (1024.0 * 1024.0);
        state.counters["edits_made"] = made;
    }
    // The plan goes with its history.
    plans().erase(int(state.range(0)));
}

void BM_FullRedate(benchmark::State &state)
{
    EditPlan &p = plan(int(state.range(0)));
    for (auto _ : state) {
        p.project->reDateAllTasks();
        p.project->calculatingCriticalPath(false);
    }
    describe(state, p);
}

void BM_CriticalPath(benchmark::State &state)
{
    EditPlan &p = plan(int(state.range(0)));
    for (auto _ : state)
        p.project->calculatingCriticalPath(true);
}

void BM_FirstEdit(benchmark::State &state)
{
    const int taskCount = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<VLDocument>();
        const benchplan::EditChain chain = benchplan::buildEditChain(document.get(), taskCount);
        document->editingOrganizer();
        UndoRedoManager *keeper = document->undoManager();
        if (state.range(1) != 0)
            keeper->recordEveryItemAhead();
        auto *first = dynamic_cast<Task *>(chain.project->taskFromID(chain.ids.front()));
        state.ResumeTiming();
        first->setDurationWithNumber(2 * kDay);
        state.PauseTiming();
        if (keeper->undoArr().size() != 1)
            state.SkipWithError("the first edit left no undo step");
        document.reset();
        state.ResumeTiming();
    }
}

// The first edit after opening the plan from its package, the first undo snapshot taken ahead as the
// window takes it; with the event loop's idle turns run before it (idle 1) or not (idle 0): in those
// turns the working-time lines grow past the plan's end, which the first re-date otherwise does.
void BM_FirstEditAfterOpen(benchmark::State &state)
{
    const int taskCount = int(state.range(0));
    static std::map<int, std::unique_ptr<QTemporaryDir>> folders;
    std::unique_ptr<QTemporaryDir> &folder = folders[taskCount];
    if (!folder) {
        folder = std::make_unique<QTemporaryDir>();
        VLDocument source;
        benchplan::buildEditChain(&source, taskCount);
        if (!source.saveToURL(folder->filePath(QStringLiteral("Chain.vpj")))) {
            state.SkipWithError("the plan could not be saved");
            return;
        }
    }
    const QString package = folder->filePath(QStringLiteral("Chain.vpj"));
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<VLDocument>();
        QString error;
        if (!document->readFromURL(package, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        document->editingOrganizer();
        UndoRedoManager *keeper = document->undoManager();
        keeper->recordEveryItemAhead();
        if (state.range(1) != 0) {
            for (int turn = 0; turn < 1000; ++turn)
                QCoreApplication::processEvents();
        }
        Project *project = document->project();
        qint64 firstID = std::numeric_limits<qint64>::max();
        for (const auto &[id, task] : project->allTasks())
            firstID = std::min(firstID, id);
        auto *first = dynamic_cast<Task *>(project->taskFromID(firstID));
        const qsizetype daysBefore = project->timeLines()->generalTimeLines().size();
        state.ResumeTiming();
        first->setDurationWithNumber(2 * kDay);
        state.PauseTiming();
        if (keeper->undoArr().size() != 1)
            state.SkipWithError("the first edit left no undo step");
        // Working days the edit itself had to build.
        state.counters["days_grown"] =
            double(document->project()->timeLines()->generalTimeLines().size() - daysBefore);
        document.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_FirstEditAfterOpen)->ArgsProduct({{10000}, {0, 1}})->ArgNames({"tasks", "idle"})->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FirstEdit)->ArgsProduct({{10000}, {0, 1}})->ArgNames({"tasks", "ahead"})->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CriticalPath)->Arg(10000)->Arg(100000)->ArgName("tasks")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Edit)->Arg(1000)->Arg(10000)->Arg(100000)->ArgName("tasks")->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_LengthEdit)->ArgsProduct({{10000, 50000}, {kByDuration, kByEffort, kByUnits}})->ArgNames({"tasks", "cause"})->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_LengthEditUnderABoundGroup)->ArgsProduct({{10000}, {kByDuration, kByUnits}})->ArgNames({"tasks", "cause"})->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Undo)->Arg(1000)->Arg(10000)->Arg(100000)->ArgName("tasks")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Redo)->Arg(1000)->Arg(10000)->Arg(100000)->ArgName("tasks")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FullRedate)->Arg(1000)->Arg(10000)->Arg(100000)->ArgName("tasks")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StepMemory)->Arg(1000)->Arg(10000)->Arg(100000)->ArgName("tasks")->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);
