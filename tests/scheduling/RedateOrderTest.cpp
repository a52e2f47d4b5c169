#include "CriticalPathFixture.h"

using namespace cptest;

namespace {

class RedateOrder : public CriticalPathTest {};

} // namespace

// The whole-plan re-date keeps its order between runs; a structure edit that puts B before A must
// reach it, or A is placed from B's old dates. X grows by hand (no propagation), so one re-date moves
// B after X and A after B.
TEST_F(RedateOrder, KeptOrderFollowsRelationEditsMadeSinceTheLastRun)
{
    struct Plan
    {
        qint64 x, a, b, c, e, other;
    };
    const std::vector<std::pair<const char *, std::function<void(Plan &)>>> edits = {
        {"relation added", [this](Plan &p) { link(p.b, p.a); }},
        {"relation ends moved",
         [this](Plan &p) {
             Relation *relation = project->relationFromID(p.other);
             ASSERT_TRUE(relation->from(p.b));
             ASSERT_TRUE(relation->to(p.a));
             // The items list the relation they now join.
             for (qint64 end : {p.b, p.a}) {
                 auto ids = item(end)->relations();
                 ids.insert(p.other);
                 item(end)->setRelations(ids);
             }
         }},
    };
    for (const auto &[name, edit] : edits) {
        SCOPED_TRACE(name);
        Plan plan{};
        plan.x = addTaskOfDays(1);
        plan.a = addTaskOfDays(1);
        plan.b = addTaskOfDays(1);
        plan.c = addTaskOfDays(1);
        plan.e = addTaskOfDays(1);
        link(plan.x, plan.b);
        plan.other = link(plan.c, plan.e); // leaves A before B in the kept order
        project->reDateAllTasks();
        edit(plan);
        task(plan.x)->setDurationValue(3 * kDay);
        task(plan.x)->setEffortValue(3 * kDay);
        project->reDateAllTasks();
        EXPECT_DOUBLE_EQ(hoursIn(item(plan.x)->endDate()) - hoursIn(item(plan.x)->startDate()), 24.0);
        EXPECT_GE(*item(plan.b)->startDate(), *item(plan.x)->endDate());
        EXPECT_GE(*item(plan.a)->startDate(), *item(plan.b)->endDate());
    }
}
