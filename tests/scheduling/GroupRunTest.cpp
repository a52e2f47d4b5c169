#include "OutlineFixture.h"

#include "model/Staff.h"

#include <map>
#include <random>

using namespace schedtest;

namespace {

constexpr double kHour = 3600.0;

// One plan, built the same way from a seed: top-level groups of tasks in a chain with cross links of
// every type and lag, a milestone among them, a nested group, a group with a predecessor of its own,
// and people on some of the tasks.
struct Plan
{
    std::unique_ptr<VLDocument> document;
    Project *project = nullptr;
    std::vector<qint64> tasks;
};

Plan buildPlan(unsigned seed, bool documentCalendar)
{
    std::mt19937 random(seed);
    auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    Plan plan;
    plan.document = std::make_unique<VLDocument>();
    if (!documentCalendar)
        plan.document->setSchedulingEnvironment(std::make_unique<WeekScheduleEnvironment>());
    plan.project = Project::initWithDefaultsAndTitle(QStringLiteral("Plan"), plan.document.get());
    Project *project = plan.project;
    VLDocument *document = plan.document.get();

    std::vector<qint64> people;
    for (int i = 0; i < 3; ++i) {
        auto *person = dynamic_cast<Staff *>(project->resourceFromID(project->addResource()));
        person->costPerHour(10.0 * (i + 1));
        people.push_back(person->uniqueID());
    }
    std::vector<qint64> groups;
    plan.tasks.push_back(0);
    for (int g = 0; g < 6; ++g) {
        const qint64 group = project->addNewTask(kGroupKind, -1);
        groups.push_back(group);
        // A new child comes first: the last one made leads.
        std::vector<qint64> children;
        for (int c = 0; c < 6; ++c)
            children.insert(children.begin(), project->addNewTask(c == 3 && g == 1 ? kMileStoneKind : kTaskKind, group));
        if (g == 2) {
            const qint64 inner = project->addNewTask(kGroupKind, group);
            for (int c = 0; c < 3; ++c)
                plan.tasks.push_back(project->addNewTask(kTaskKind, inner));
        }
        for (qint64 child : children) {
            if (project->taskFromID(child)->taskType() == kTaskKind)
                plan.tasks.push_back(child);
        }
    }
    for (size_t i = 1; i < plan.tasks.size(); ++i)
        Relation::createDefaultFrom(plan.tasks[i - 1], plan.tasks[i], document);
    for (int i = 0; i < 12; ++i) {
        const int a = pick(0, int(plan.tasks.size()) - 2);
        const int b = pick(a + 1, int(plan.tasks.size()) - 1);
        Relation::createDefaultFrom(plan.tasks[size_t(a)], plan.tasks[size_t(b)], quint64(pick(0, 3)),
                                    pick(-8, 16) * kHour, document);
    }
    Relation::createDefaultFrom(plan.tasks[3], groups[4], document);
    for (qint64 id : plan.tasks) {
        if (pick(0, 2) == 0)
            dynamic_cast<Task *>(project->taskFromID(id))->addResourceWithID(people[size_t(pick(0, 2))]);
        if (pick(0, 3) == 0)
            dynamic_cast<Task *>(project->taskFromID(id))->duration(pick(2, 24) * kHour);
    }
    return plan;
}

// Every item's dates and totals, exactly as they stand.
std::map<qint64, std::vector<double>> stateOf(const Project *project)
{
    std::map<qint64, std::vector<double>> state;
    auto seconds = [](OptionalDate date) { return date ? date->timeIntervalSinceReferenceDate() : -1.0; };
    for (const auto &[id, item] : project->allTasks())
        state[id] = {seconds(item->startDate()), seconds(item->endDate()), item->duration(), item->effort(),
                     item->taskCost(), item->resourcesCost(), double(item->completedValue())};
    return state;
}

class GroupRunTest : public ::testing::TestWithParam<std::tuple<unsigned, bool>>
{
protected:
    void SetUp() override { setDateClockForTesting(localDate(2026, 1, 5, 8, 0)); }
    void TearDown() override { setDateClockForTesting(std::nullopt); }
};

} // namespace

// A group re-dated once per run of its children ends every edit where a group re-dated after each
// child would: the same plan built twice, one of them with runs not held, takes the same edits.
TEST_P(GroupRunTest, HeldRunsGiveThePlanOfAReloadPerChild)
{
    const auto [seed, documentCalendar] = GetParam();
    Plan held = buildPlan(seed, documentCalendar);
    Plan eager = buildPlan(seed, documentCalendar);
    eager.project->setGroupRunsHeld(false);
    ASSERT_EQ(stateOf(held.project), stateOf(eager.project));

    NotificationRecorder heldPosts(held.document.get(), {QStringLiteral("ChangeTask")});
    NotificationRecorder eagerPosts(eager.document.get(), {QStringLiteral("ChangeTask")});
    std::mt19937 random(seed * 31 + 7);
    auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const Date base = localDate(2026, 1, 5, 9, 0);
    for (int step = 0; step < 120; ++step) {
        const int kind = pick(0, 5);
        const size_t which = size_t(pick(0, int(held.tasks.size()) - 1));
        const int hours = pick(0, 30 * 24);
        const int lag = pick(-8, 16);
        for (Plan *plan : {&held, &eager}) {
            auto *item = dynamic_cast<Task *>(plan->project->taskFromID(plan->tasks[which]));
            switch (kind) {
            case 0:
            case 1: item->startDate(base.addingTimeInterval(hours * kHour)); break;
            case 2: item->duration((1 + hours % 40) * kHour); break;
            case 3:
                if (!plan->project->allRelations().empty()) {
                    auto it = plan->project->allRelations().begin();
                    std::advance(it, long(which % plan->project->allRelations().size()));
                    it->second->connectionTimeBuffer(lag * kHour);
                }
                break;
            case 4: plan->project->startDate(base.addingTimeInterval((hours % (5 * 24)) * kHour)); break;
            default: item->endDate(base.addingTimeInterval(hours * kHour)); break;
            }
        }
        ASSERT_EQ(stateOf(held.project), stateOf(eager.project)) << "after step " << step << " (edit " << kind << ")";
    }
    // The runs were held: the groups announced their new dates less often.
    EXPECT_LT(heldPosts.posts.size(), eagerPosts.posts.size());
}

INSTANTIATE_TEST_SUITE_P(Seeds, GroupRunTest, ::testing::Combine(::testing::Values(3u, 77u, 2026u), ::testing::Bool()),
                         [](const auto &info) {
                             return std::to_string(std::get<0>(info.param))
                                    + (std::get<1>(info.param) ? "DocumentCalendar" : "StandInCalendar");
                         });

// In one pass the group's first child moves later while its second is pulled earlier, below where it
// stood: the span the first gives the group does not bound the second, which takes its own bound.
TEST(GroupRun, AChildMovingEarlierIsBoundByTheSpanItsSiblingsLeft)
{
    setDateClockForTesting(localDate(2026, 1, 5, 8, 0));
    for (const bool heldRuns : {true, false}) {
        SCOPED_TRACE(heldRuns ? "held" : "reloaded per child");
        auto document = std::make_unique<VLDocument>();
        document->setSchedulingEnvironment(std::make_unique<WeekScheduleEnvironment>());
        Project *project = Project::initWithDefaultsAndTitle(QStringLiteral("Plan"), document.get());
        project->setGroupRunsHeld(heldRuns);
        const qint64 lead = 0;
        const qint64 group = project->addNewTask(kGroupKind, -1);
        const qint64 second = project->addNewTask(kTaskKind, group);
        const qint64 first = project->addNewTask(kTaskKind, group);
        ASSERT_TRUE(Relation::createDefaultFrom(lead, first, kFinishToStart, 0.0, document.get()));
        ASSERT_TRUE(Relation::createDefaultFrom(lead, second, kStartToStart, 0.0, document.get()));
        // The second child stands late, as a stored file may have left it.
        auto *late = dynamic_cast<Task *>(project->taskFromID(second));
        late->setStartDateValue(workDay(6, 9));
        late->setEndDateValue(workDay(6, 18));

        dynamic_cast<Task *>(project->taskFromID(lead))->startDate(workDay(3, 9));
        EXPECT_EQ(iso(project->taskFromID(first)->startDate()), iso(workDay(4, 9)));
        EXPECT_EQ(iso(project->taskFromID(second)->startDate()), iso(workDay(3, 9)));
        EXPECT_EQ(iso(project->taskFromID(group)->startDate()), iso(workDay(3, 9)));
    }
    setDateClockForTesting(std::nullopt);
}
