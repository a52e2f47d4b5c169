// An edit costs about what a whole re-date and one critical-path pass of the same plan cost, counted in
// items placed, critical-path passes and chart redraws, and leaves every item where a re-date puts it.
#include "CriticalPathFixture.h"

#include "model/ResourceProtocolGSME.h"
#include "worktime/VLTimeLines.h"

#include <functional>
#include <map>

using namespace cptest;

namespace {

struct Dates
{
    OptionalDate start;
    OptionalDate end;
    bool operator==(const Dates &) const = default;
};

class EditWork : public CriticalPathTest
{
protected:
    std::map<qint64, Dates> datesOfAll() const
    {
        std::map<qint64, Dates> dates;
        for (const auto &[id, t] : project->allTasks())
            dates[id] = {t->startDate(), t->endDate()};
        return dates;
    }

    // Ten tasks of one to three days in a row under a new group; answers the group and its tasks.
    std::pair<qint64, std::vector<qint64>> groupOfTen(int seed)
    {
        std::vector<qint64> tasks;
        for (int k = 0; k < 10; ++k) {
            tasks.push_back(addTaskOfDays(1 + (seed + k) % 3));
            if (k > 0)
                Relation::createDefaultFrom(tasks[size_t(k - 1)], tasks.back(), document.get());
        }
        const qint64 group = project->groupTasks(QSet<qint64>(tasks.begin(), tasks.end()));
        return {group, tasks};
    }

    // Makes the edit and answers the work it did beside that of a whole re-date after it; the plan
    // must then stand where the re-date puts it. `redates`: how many re-dates' placements the edit may
    // make beside one per item; `orders`: how many orders of the whole plan it may work out.
    void expectBoundedLikeARedate(const std::function<void()> &edit, const char *name, quint64 redates = 2,
                                  quint64 orders = 2)
    {
        const Project::WorkDone before = project->workDone();
        const int redrawsBefore = rows.redraws;
        // The items an edit moves are told in a few lists, not one notice each.
        int changeNotices = 0;
        NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("ChangeTask"), [&](const Notification &n) {
            if (n.document == document.get())
                ++changeNotices;
        });
        edit();
        NotificationCenter::defaultCenter().removeObserver(this);
        EXPECT_LE(changeNotices, 4) << name;
        const Project::WorkDone afterEdit = project->workDone();
        const int editRedraws = rows.redraws - redrawsBefore;
        const std::map<qint64, Dates> edited = datesOfAll();
        project->reDateAllTasks();
        project->calculatingCriticalPath(false);
        const Project::WorkDone afterRedate = project->workDone();
        EXPECT_EQ(edited, datesOfAll()) << name;
        const quint64 redatePlacements = afterRedate.placements - afterEdit.placements;
        const quint64 items = project->allTasks().size();
        EXPECT_LE(afterEdit.placements - before.placements, redates * redatePlacements + items) << name;
        EXPECT_LE(afterEdit.criticalPathPasses - before.criticalPathPasses, 2u) << name;
        EXPECT_LE(afterEdit.orders - before.orders, orders) << name;
        // Where the order is known, a move looks for the loops it closes only around what it moved.
        EXPECT_EQ(afterEdit.wholeLoopSearches, before.wholeLoopSearches) << name;
        EXPECT_LE(editRedraws, 2) << name;
    }
};

} // namespace

// Groups in a row, each finish-to-finish related to the next: a change of the first task's length
// reaches every group through its length, each once, not each anew for every group before it.
TEST_F(EditWork, RelatedGroupsSettleOnceEach)
{
    paths->setEnabled(true);
    std::vector<qint64> groups;
    std::vector<qint64> firsts;
    for (int g = 0; g < 10; ++g) {
        const auto [group, tasks] = groupOfTen(g);
        groups.push_back(group);
        firsts.push_back(tasks.front());
    }
    for (size_t g = 1; g < groups.size(); ++g)
        Relation::createDefaultFrom(groups[g - 1], groups[g], kFinishToFinish, document.get());
    project->reDateAllTasks();
    Task *first = task(firsts.front());
    expectBoundedLikeARedate([&] { first->setDurationWithNumber(first->duration() + kDay); }, "longer");
    expectBoundedLikeARedate([&] { first->setDurationWithNumber(first->duration() - kDay); }, "shorter");
    expectBoundedLikeARedate([&] { first->effort(first->effort() + 2 * kDay); }, "effort");
}

// A relation into a group moves the group's children: the critical path and the chart follow once per
// edit, not once per child moved.
TEST_F(EditWork, ARelationIntoAGroupRunsTheCriticalPathOncePerEdit)
{
    paths->setEnabled(true);
    const auto [firstGroup, firstTasks] = groupOfTen(0);
    const auto [secondGroup, secondTasks] = groupOfTen(1);
    const auto [thirdGroup, thirdTasks] = groupOfTen(2);
    Relation *into = Relation::createDefaultFrom(firstTasks[2], secondGroup, kFinishToStart, 3 * kDay, document.get());
    ASSERT_NE(into, nullptr);
    Relation::createDefaultFrom(secondTasks[4], thirdTasks[6], kStartToStart, kDay, document.get());
    Relation::createDefaultFrom(secondGroup, thirdGroup, kFinishToFinish, -kDay, document.get());
    project->reDateAllTasks();
    Task *third = task(firstTasks[2]);
    const qint64 intoID = into->uniqueID();
    auto lag = [&](double value) { project->relationFromID(intoID)->setConnectionTimeBufferWithNumber(value); };
    struct Case
    {
        const char *name;
        std::function<void()> edit;
    };
    const Case cases[] = {
        {"lag to 0", [&] { lag(0.0); }},
        {"lag to 5 days", [&] { lag(5 * kDay); }},
        {"duration to 4h", [&] { third->setDurationWithNumber(4 * kHour); }},
        {"duration to 3 days", [&] { third->setDurationWithNumber(3 * kDay); }},
        {"relation added", [&] { Relation::createDefaultFrom(firstTasks[9], secondTasks[0], kFinishToStart, 2 * kDay, document.get()); }},
        {"effort", [&] { third->effort(6 * kDay); }},
    };
    for (const Case &c : cases)
        expectBoundedLikeARedate(c.edit, c.name);
}

// A person on a task of each group in a row of groups related finish to finish: a new productivity or
// new units give each of their tasks a new length, and what those reach is re-dated once, not once per
// task.
TEST_F(EditWork, APersonsNewRateReDatesWhatTheirTasksReachOnce)
{
    paths->setEnabled(true);
    std::vector<qint64> groups;
    std::vector<qint64> staffed;
    for (int g = 0; g < 8; ++g) {
        const auto [group, tasks] = groupOfTen(g);
        groups.push_back(group);
        staffed.push_back(tasks[size_t(g % 10)]);
    }
    for (size_t g = 1; g < groups.size(); ++g)
        Relation::createDefaultFrom(groups[g - 1], groups[g], kFinishToFinish, document.get());
    const qint64 personID = project->addResource();
    for (qint64 id : staffed)
        task(id)->addResourceWithID(personID);
    project->reDateAllTasks();
    auto *person = dynamic_cast<ResourceProtocolGSE *>(project->resourceFromID(personID));
    ASSERT_NE(person, nullptr);
    expectBoundedLikeARedate([&] { person->productivity(150.0); }, "productivity up");
    expectBoundedLikeARedate([&] { person->productivity(50.0); }, "productivity down");
    expectBoundedLikeARedate([&] { person->unit(50.0); }, "units");
}

// Outline edits in a row of groups related finish to finish: the group a task becomes, the groups it
// leaves and enters and all that follows are re-dated in one walk, not once by each step of the edit,
// and in one order of the plan, worked out once the outline has its new numbers.
TEST_F(EditWork, OutlineEditsReDateWhatTheyReachOnce)
{
    paths->setEnabled(true);
    std::vector<qint64> groups;
    std::vector<std::vector<qint64>> tasks;
    for (int g = 0; g < 8; ++g) {
        auto [group, members] = groupOfTen(g);
        groups.push_back(group);
        tasks.push_back(members);
    }
    for (size_t g = 1; g < groups.size(); ++g)
        Relation::createDefaultFrom(groups[g - 1], groups[g], kFinishToFinish, document.get());
    Relation *between = Relation::createDefaultFrom(tasks[2][9], tasks[5][0], kStartToStart, kDay, document.get());
    ASSERT_NE(between, nullptr);
    const qint64 betweenID = between->uniqueID();
    project->reDateAllTasks();
    struct Case
    {
        const char *name;
        std::function<void()> edit;
    };
    const Case cases[] = {
        {"indent under a task", [&] { project->moveTasksRight({tasks[1][3]}); }},
        {"outdent back", [&] { project->moveTasksLeft({tasks[1][3]}); }},
        {"last task outdented out of its group", [&] { project->moveTasksLeft({tasks[3][9]}); }},
        {"group indented under the group before it", [&] { project->moveTasksRight({groups[4]}); }},
        {"relation removed", [&] { project->removeRelation(betweenID); }},
    };
    for (const Case &c : cases)
        expectBoundedLikeARedate(c.edit, c.name, 1, 1);
}

// A person on every fourth task of a chain: a new productivity or new units give each of those tasks
// a new length, and the chain is re-dated once, not once from each of them.
TEST_F(EditWork, APersonsNewRateReDatesAChainOnce)
{
    paths->setEnabled(true);
    const qint64 personID = project->addResource();
    qint64 previous = -1;
    for (int k = 0; k < 60; ++k) {
        const qint64 id = addTaskOfDays(1 + k % 3);
        if (previous >= 0)
            Relation::createDefaultFrom(previous, id, document.get());
        if (k % 4 == 0)
            task(id)->addResourceWithID(personID);
        previous = id;
    }
    project->reDateAllTasks();
    auto *person = dynamic_cast<ResourceProtocolGSE *>(project->resourceFromID(personID));
    ASSERT_NE(person, nullptr);
    expectBoundedLikeARedate([&] { person->productivity(150.0); }, "productivity up", 1);
    expectBoundedLikeARedate([&] { person->productivity(50.0); }, "productivity down", 1);
    expectBoundedLikeARedate([&] { person->unit(50.0); }, "units", 1);
}

namespace {
// On the document's own working-time lines, which build an effort line per set of rates.
class EditWorkOnTheDocumentsLines : public EditWork
{
protected:
    void SetUp() override { setUpCriticalPath(true); }
};
} // namespace

// A person on one, two, three or four tasks of each group: every group tallies them differently. A new
// productivity or new units give the tasks one new line at the new rate; the groups above them, whose
// spans and lags are working time on the project's hours, build none of their own.
TEST_F(EditWorkOnTheDocumentsLines, APersonsNewRateBuildsNoLineForTheGroupsAboveTheirTasks)
{
    paths->setEnabled(true);
    const qint64 personID = project->addResource();
    std::vector<qint64> groups;
    for (int g = 0; g < 8; ++g) {
        const auto [group, tasks] = groupOfTen(g);
        for (int k = 0; k <= g % 4; ++k)
            task(tasks[size_t(2 * k + g % 2)])->addResourceWithID(personID);
        groups.push_back(group);
    }
    for (size_t g = 1; g < groups.size(); ++g)
        Relation::createDefaultFrom(groups[g - 1], groups[g], g % 2 ? kFinishToFinish : kFinishToStart, -kDay,
                                    document.get());
    project->reDateAllTasks();
    auto *person = dynamic_cast<ResourceProtocolGSE *>(project->resourceFromID(personID));
    ASSERT_NE(person, nullptr);
    struct Case
    {
        const char *name;
        std::function<void()> edit;
    };
    const Case cases[] = {
        {"productivity up", [&] { person->productivity(150.0); }},
        {"productivity down", [&] { person->productivity(75.0); }},
        {"units", [&] { person->unit(50.0); }},
    };
    for (const Case &c : cases) {
        const quint64 linesBefore = project->timeLines()->linesBuilt();
        expectBoundedLikeARedate(c.edit, c.name, 1);
        EXPECT_LE(project->timeLines()->linesBuilt() - linesBefore, 1u) << c.name;
    }
}
