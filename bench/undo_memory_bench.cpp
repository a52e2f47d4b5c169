// Heap an undo step holds, per kind of edit: the chain of one-day tasks of the edit benchmark
// (10,000 tasks), 11 people each assigned to every eleventh task, the critical path shown. Random
// edits of 18 kinds, each through the path the views take (the item's own step, the organizer's bulk
// edits, or a bulk edit's step around the change), with the document's undo keeper; the heap the
// history grows by is charged to the kind of the edit that grew it.
//  - StepMemory: MB per step, on average and per kind (MB_<kind>), over `edits` random edits; with
//    ahead 0 the first edit's step also makes every item's record.
//  - HistoryBudget: the same edits with the history's budget at 16 MB: the heap the history ends with.
// Run: TZ=Europe/Berlin ./build/bench/undo_memory_bench
#include <benchmark/benchmark.h>

#include "EditChain.h"
#include "editing/ProjectOrganizer.h"
#include "editing/UndoRedoManager.h"
#include "model/ResourceProtocolGSME.h"

#include <QColor>

#include <malloc.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <random>

namespace {

constexpr double kDay = benchplan::kEditDay;
constexpr int kTasks = 10000;
constexpr int kPeople = 11;

double heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks) + double(info.hblkhd);
}

struct Plan
{
    std::unique_ptr<VLDocument> document = std::make_unique<VLDocument>();
    std::vector<qint64> ids;
    std::vector<qint64> people;
    std::mt19937 random{2026};

    Plan()
    {
        VLDocument *doc = document.get();
        const benchplan::EditChain chain = benchplan::buildEditChain(doc, kTasks);
        ids = chain.ids;
        Project *project = chain.project;
        project->lockDrawing();
        for (int i = 0; i < kPeople; ++i)
            people.push_back(project->addResource());
        for (size_t i = 0; i < ids.size(); ++i)
            project->taskFromID(ids[i])->setAssignment(1.0, people[i % people.size()]);
        project->unlockDrawing();
        project->reDateAllTasks();
        project->calculatingCriticalPath(true);
        doc->editingOrganizer();
        doc->undoManager();
    }

    Project *project() const { return document->project(); }
    ProjectOrganizer *organizer() const { return document->editingOrganizer(); }
    qint64 anyTask() { return ids[std::uniform_int_distribution<size_t>(0, ids.size() - 1)(random)]; }
    Task *task(qint64 id) const { return dynamic_cast<Task *>(project()->taskFromID(id)); }
    qint64 anyPerson() { return people[std::uniform_int_distribution<size_t>(0, people.size() - 1)(random)]; }
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

    // A change without its own step, made as a bulk edit makes one.
    void inStep(const std::function<void()> &change)
    {
        UndoStep step(document.get());
        change();
        step.commit(true);
    }
    void select(std::initializer_list<qint64> tasks) { organizer()->setSelectedTaskID(QList<qint64>(tasks)); }
};

struct Kind
{
    const char *name;
    std::function<void(Plan &)> edit;
};

const std::vector<Kind> &kinds()
{
    static const std::vector<Kind> all = {
        {"title", [](Plan &p) { const qint64 t = p.anyTask(); p.inStep([&] { p.task(t)->title(QStringLiteral("Renamed %1").arg(p.below(1000))); }); }},
        {"notes", [](Plan &p) { const qint64 t = p.anyTask(); p.inStep([&] { p.task(t)->setNotes(QStringLiteral("Note %1").arg(p.below(1000))); p.task(t)->notesChanged(); }); }},
        {"priority", [](Plan &p) { const qint64 t = p.anyTask(); p.inStep([&] { p.task(t)->priority(p.below(1000)); }); }},
        {"completion", [](Plan &p) { p.task(p.anyTask())->completed(float(p.below(101))); }},
        {"duration", [](Plan &p) { p.task(p.anyTask())->setDurationWithNumber(kDay * (1 + p.below(3))); }},
        {"effort", [](Plan &p) { p.task(p.anyTask())->effort(kDay * (1 + p.below(3))); }},
        {"cost", [](Plan &p) { p.task(p.anyTask())->taskCost(double(p.below(5000))); }},
        {"color", [](Plan &p) { p.task(p.anyTask())->color(QColor::fromHsv(p.below(360), 200, 200)); }},
        {"fixedType", [](Plan &p) { Task *t = p.task(p.anyTask()); t->fixedTaskType(t->fixedTaskType() == 0 ? 1 : 0); }},
        {"connect", [](Plan &p) { const qint64 from = p.anyTask(); p.organizer()->connectFrom(from, p.anyTask(), kStartToStart); }},
        {"disconnect", [](Plan &p) { const size_t i = size_t(p.below(kTasks - 1)); p.select({p.ids[i], p.ids[i + 1]}); p.organizer()->disconnectTasks(); }},
        {"assign", [](Plan &p) { p.select({p.anyTask()}); p.organizer()->selectAssignments(p.anyPerson()); }},
        {"unassign", [](Plan &p) { const size_t i = size_t(p.below(kTasks)); p.select({p.ids[i]}); p.organizer()->deleteAssignments(p.people[i % p.people.size()]); }},
        {"units", [](Plan &p) { const size_t i = size_t(p.below(kTasks)); p.task(p.ids[i])->setAssignment(0.5 + p.below(3) * 0.25, p.people[i % p.people.size()]); }},
        {"lag", [](Plan &p) {
             const auto &relations = p.project()->allRelations();
             auto it = relations.begin();
             std::advance(it, p.below(int(std::min<size_t>(relations.size(), 500))));
             Relation *relation = it->second.get();
             p.inStep([&] { relation->connectionTimeBuffer(3600.0 * p.below(16)); });
         }},
        {"personName", [](Plan &p) { ResourceProtocolGSME *r = p.project()->resourceFromID(p.anyPerson()); p.inStep([&] { r->setTitle(QStringLiteral("Person %1").arg(p.below(1000))); }); }},
        {"addTask", [](Plan &p) { p.inStep([&] { p.ids.push_back(p.project()->addNewTask(kTaskKind, -1)); }); }},
        {"deleteTask", [](Plan &p) {
             const size_t i = size_t(kTasks + p.below(int(std::max<size_t>(p.ids.size(), kTasks + 1) - kTasks)));
             if (i >= p.ids.size())
                 return;
             const qint64 gone = p.ids[i];
             p.ids.erase(p.ids.begin() + qsizetype(i));
             p.inStep([&] { p.project()->removeTask(gone); });
         }},
    };
    return all;
}

void runEdits(benchmark::State &state, Plan &plan, int edits)
{
    std::map<std::string, std::pair<double, int>> perKind;
    UndoRedoManager *keeper = plan.document->undoManager();
    double total = 0.0;
    int steps = 0;
    malloc_trim(0);
    const double start = heapInUse();
    for (int i = 0; i < edits; ++i) {
        const Kind &kind = kinds()[size_t(plan.below(int(kinds().size())))];
        const size_t before = keeper->undoArr().size();
        const double heap = heapInUse();
        kind.edit(plan);
        if (keeper->undoArr().size() == before && !keeper->undoArr().empty() && before < size_t(edits))
            continue; // nothing changed: no step
        auto &[mb, count] = perKind[kind.name];
        mb += (heapInUse() - heap) / (1024.0 * 1024.0);
        ++count;
        ++steps;
    }
    total = (heapInUse() - start) / (1024.0 * 1024.0);
    state.counters["MB_per_step"] = steps ? total / steps : 0.0;
    state.counters["MB_history"] = total;
    state.counters["steps_kept"] = double(keeper->undoArr().size());
    for (const auto &[name, entry] : perKind)
        state.counters["MB_" + name] = entry.second ? entry.first / entry.second : 0.0;
}

void BM_StepMemory(benchmark::State &state)
{
    for (auto _ : state) {
        Plan plan;
        // Recorded ahead, as the window does once the plan is drawn, every item's record is made before
        // the edits; otherwise the first edit's step makes them all.
        if (state.range(1) != 0)
            plan.document->undoManager()->recordEveryItemAhead();
        runEdits(state, plan, int(state.range(0)));
    }
}
BENCHMARK(BM_StepMemory)->ArgsProduct({{400}, {1, 0}})->ArgNames({"edits", "ahead"})->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_HistoryBudget(benchmark::State &state)
{
    for (auto _ : state) {
        Plan plan;
        plan.document->undoManager()->setMemoryBudget(16 * 1024 * 1024);
        plan.document->undoManager()->recordEveryItemAhead();
        runEdits(state, plan, int(state.range(0)));
        state.counters["MB_held_by_steps"] = double(plan.document->undoManager()->heldBytes()) / (1024.0 * 1024.0);
    }
}
BENCHMARK(BM_HistoryBudget)->Arg(400)->ArgName("edits")->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
