// Each kind of edit a person makes on plans of related groups (see GroupedPlan.h), through the model
// as the table and the inspectors make it, held against one whole re-date and one critical-path pass
// of the same plan (Redate), and one that moves every item (RedateMovingAll).
//  - RelatedGroups: the first task's duration, one day more and back, on groups of ten tasks each
//    finish-to-finish related to the next, at 25 and 1,000 groups.
//  - GroupedEdit: on the grouped plan at 10,000 and 100,000 items, with its groups one or three deep,
//    each kind of edit on a task in turn (the third task first, then tasks spread over the plan):
//    duration, effort, a person's units, a person added or released, a person's productivity, a
//    relation's lag, a relation added or removed, an indent or an outdent. Each is made and then
//    made undone by the opposite edit, untimed.
// Every edit is timed on its own, in processor time of the thread: the counters give the largest and
// the median time (ms_max, ms_median) beside the mean Google Benchmark reports.
// Run: TZ=Europe/Berlin ./build/bench/edit_kinds_bench
#include <benchmark/benchmark.h>

#include "GroupedPlan.h"
#include "model/ResourceProtocolGSME.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <memory>

namespace {

using benchplan::kPlanDay;

enum EditKind {
    kDuration,
    kEffort,
    kUnits,
    kPeople,
    kProductivity,
    kLag,
    kRelationAdded,
    kRelationRemoved,
    kIndent,
    kOutdent,
    kKinds
};

struct Timings
{
    std::vector<double> ms;
    void report(benchmark::State &state)
    {
        if (ms.empty())
            return;
        std::sort(ms.begin(), ms.end());
        state.counters["ms_max"] = ms.back();
        state.counters["ms_median"] = ms[ms.size() / 2];
    }
};

// The edit's processor time on this thread, in ms: on a machine busy with other work the wall clock
// measures the others too.
double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1.0e6;
}

template <class Edit>
double timed(benchmark::State &state, Edit &&edit)
{
    const double start = threadMilliseconds();
    edit();
    const double ms = threadMilliseconds() - start;
    state.SetIterationTime(ms / 1000.0);
    return ms;
}

struct Plan
{
    std::unique_ptr<VLDocument> document = std::make_unique<VLDocument>();
    benchplan::GroupedPlan plan;
    std::vector<qint64> targets;
    Project *project() const { return document->project(); }
    Task *task(qint64 id) const { return dynamic_cast<Task *>(project()->taskFromID(id)); }
};

// Left to the end of the process: the plans outlive the application object.
std::map<std::pair<int, int>, std::unique_ptr<Plan>> &groupedPlans()
{
    static auto *built = new std::map<std::pair<int, int>, std::unique_ptr<Plan>>();
    return *built;
}

Plan &groupedPlan(int items, int depth)
{
    std::unique_ptr<Plan> &entry = groupedPlans()[{items, depth}];
    if (!entry) {
        entry = std::make_unique<Plan>();
        entry->plan = benchplan::buildGroupedPlan(entry->document.get(), items, depth);
        // The third task, then tasks spread over the plan, among the first tenth where the changes
        // reach most.
        const std::vector<qint64> &tasks = entry->plan.tasks;
        entry->targets.push_back(entry->plan.thirdTask);
        for (int k = 1; k < 16; ++k)
            entry->targets.push_back(tasks[size_t(k) * tasks.size() / 160]);
    }
    return *entry;
}

// A task of the plan among the targets with a person on it, near the target.
qint64 staffedNear(const Plan &p, qint64 target)
{
    const auto &tasks = p.plan.tasks;
    auto at = std::find(tasks.begin(), tasks.end(), target);
    for (auto it = at; it != tasks.end(); ++it) {
        if (!p.task(*it)->resources().isEmpty())
            return *it;
    }
    return -1;
}

// A relation out of the target with a lag to change.
Relation *relationOutOf(const Plan &p, qint64 target)
{
    for (qint64 id : p.task(target)->relations()) {
        Relation *relation = p.project()->relationFromID(id);
        if (relation && relation->from() == target)
            return relation;
    }
    return nullptr;
}

// One edit of the kind on the target and the edit that undoes it; answers the time of the first.
double editAndBack(benchmark::State &state, Plan &p, EditKind kind, qint64 target)
{
    Project *project = p.project();
    Task *task = p.task(target);
    switch (kind) {
    case kDuration: {
        const double old = task->duration();
        const double ms = timed(state, [&] { task->setDurationWithNumber(old + kPlanDay); });
        task->setDurationWithNumber(old);
        return ms;
    }
    case kEffort: {
        const double old = task->effort();
        const double ms = timed(state, [&] { task->effort(old + kPlanDay); });
        task->effort(old);
        return ms;
    }
    case kUnits: {
        const qint64 staffed = staffedNear(p, target);
        if (staffed < 0)
            return -1;
        Task *other = p.task(staffed);
        const qint64 person = other->resources().keys().front();
        const double old = other->resources().value(person);
        const double ms = timed(state, [&] { other->setAssignment(old / 2, person); });
        other->setAssignment(old, person);
        return ms;
    }
    case kPeople: {
        const qint64 person = p.plan.people.front();
        const bool had = task->resources().contains(person);
        const double ms = timed(state, [&] {
            if (had)
                task->removeResourceWithID(person);
            else
                task->addResourceWithID(person);
        });
        if (had)
            task->addResourceWithID(person);
        else
            task->removeResourceWithID(person);
        return ms;
    }
    case kProductivity: {
        const qint64 staffed = staffedNear(p, target);
        if (staffed < 0)
            return -1;
        auto *person = dynamic_cast<ResourceProtocolGSE *>(project->resourceFromID(p.task(staffed)->resources().keys().front()));
        if (!person)
            return -1;
        const double old = person->productivity();
        const double ms = timed(state, [&] { person->productivity(old * 1.25); });
        person->productivity(old);
        return ms;
    }
    case kLag: {
        Relation *relation = relationOutOf(p, target);
        if (!relation)
            return -1;
        const double old = relation->connectionTimeBuffer();
        const double ms = timed(state, [&] { relation->setConnectionTimeBufferWithNumber(old == 0.0 ? kPlanDay : 0.0); });
        relation->setConnectionTimeBufferWithNumber(old);
        return ms;
    }
    case kRelationAdded:
    case kRelationRemoved: {
        // From the target to the task twenty places on.
        const auto &tasks = p.plan.tasks;
        const auto at = std::find(tasks.begin(), tasks.end(), target);
        if (tasks.end() - at <= 20)
            return -1;
        const qint64 to = *(at + 20);
        if (Relation::isSuchRelationExistFrom(task, p.task(to), kFinishToStart))
            return -1;
        double ms = 0;
        Relation *made = nullptr;
        const double addMs = timed(state, [&] { made = Relation::createDefaultFrom(target, to, kFinishToStart, p.document.get()); });
        if (!made)
            return -1;
        const qint64 id = made->uniqueID();
        const double removeMs = timed(state, [&] { project->removeRelation(id); });
        ms = kind == kRelationAdded ? addMs : removeMs;
        state.SetIterationTime(ms / 1000.0);
        return ms;
    }
    case kIndent:
    case kOutdent: {
        const double indentMs = timed(state, [&] { project->moveTasksRight({target}); });
        const double outdentMs = timed(state, [&] { project->moveTasksLeft({target}); });
        const double ms = kind == kIndent ? indentMs : outdentMs;
        state.SetIterationTime(ms / 1000.0);
        return ms;
    }
    case kKinds: break;
    }
    return -1;
}

void BM_GroupedEdit(benchmark::State &state)
{
    Plan &p = groupedPlan(int(state.range(0)), int(state.range(1)));
    const auto kind = EditKind(state.range(2));
    Timings timings;
    size_t next = 0;
    for (auto _ : state) {
        const double ms = editAndBack(state, p, kind, p.targets[next++ % p.targets.size()]);
        if (ms >= 0)
            timings.ms.push_back(ms);
        else
            state.SetIterationTime(0.0);
    }
    timings.report(state);
    state.counters["edits"] = double(timings.ms.size());
}

// One whole re-date and one critical-path pass: what no edit may cost more than.
void BM_GroupedRedate(benchmark::State &state)
{
    Plan &p = groupedPlan(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        timed(state, [&] {
            p.project()->reDateAllTasks();
            p.project()->calculatingCriticalPath(true);
        });
    }
    state.counters["items"] = double(p.project()->allTasks().size());
    state.counters["relations"] = double(p.project()->allRelations().size());
}

// The same, with the project's start a day later and back in turn, so that the re-date moves every
// item as an edit near the start of the plan moves what it reaches: an edit that moves nearly
// everything is held against this one too.
void BM_GroupedRedateMovingAll(benchmark::State &state)
{
    Plan &p = groupedPlan(int(state.range(0)), int(state.range(1)));
    Project *project = p.project();
    const Date start = *project->startDate();
    bool later = false;
    for (auto _ : state) {
        later = !later;
        timed(state, [&] {
            project->startDate(later ? start.addingTimeInterval(24 * 3600.0) : start);
            project->calculatingCriticalPath(true);
        });
    }
    if (later)
        project->startDate(start);
}

std::map<int, std::unique_ptr<Plan>> &relatedGroupPlans()
{
    static auto *built = new std::map<int, std::unique_ptr<Plan>>();
    return *built;
}

Plan &relatedGroups(int groups)
{
    std::unique_ptr<Plan> &entry = relatedGroupPlans()[groups];
    if (!entry) {
        entry = std::make_unique<Plan>();
        entry->plan = benchplan::buildRelatedGroups(entry->document.get(), groups);
    }
    return *entry;
}

void BM_RelatedGroups(benchmark::State &state)
{
    Plan &p = relatedGroups(int(state.range(0)));
    Timings timings;
    for (auto _ : state)
        timings.ms.push_back(editAndBack(state, p, kDuration, p.plan.tasks.front()));
    timings.report(state);
}

void BM_RelatedGroupsRedate(benchmark::State &state)
{
    Plan &p = relatedGroups(int(state.range(0)));
    for (auto _ : state) {
        timed(state, [&] {
            p.project()->reDateAllTasks();
            p.project()->calculatingCriticalPath(true);
        });
    }
}

void groupedKinds(benchmark::internal::Benchmark *bench)
{
    for (int items : {10000, 100000}) {
        for (int depth : {1, 3}) {
            for (int kind = 0; kind < kKinds; ++kind)
                bench->Args({items, depth, kind});
        }
    }
}

} // namespace

BENCHMARK(BM_RelatedGroupsRedate)->Arg(25)->Arg(1000)->ArgName("groups")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RelatedGroups)->Arg(25)->Arg(1000)->ArgName("groups")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GroupedRedate)->ArgsProduct({{10000, 100000}, {1, 3}})->ArgNames({"items", "depth"})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GroupedRedateMovingAll)->ArgsProduct({{10000, 100000}, {1, 3}})->ArgNames({"items", "depth"})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
// Kinds: 0 duration, 1 effort, 2 units, 3 people, 4 productivity, 5 lag, 6 relation added,
// 7 relation removed, 8 indent, 9 outdent.
BENCHMARK(BM_GroupedEdit)->Apply(groupedKinds)->ArgNames({"items", "depth", "kind"})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
