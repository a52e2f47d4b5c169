#include "OutlineFixture.h"

#include "model/CriticalPaths.h"

using namespace schedtest;

namespace {

constexpr double kWorkDay = 8 * 3600.0;

// Groups and milestones of the outline under the critical path.
class CriticalPathOutline : public OutlineTest
{
protected:
    void SetUp() override
    {
        OutlineTest::SetUp();
        project->removeTask(0);
        paths = document->projectSettings()->criticalPath();
    }
    qsizetype at(const QList<TaskProtocolMTG *> &order, qint64 id) const
    {
        return Project::taskIDsWithTaskObjects(order).indexOf(id);
    }
    std::shared_ptr<CriticalPaths> paths;
};

} // namespace

// G holds A (two days) and B (one day) and precedes S. Children come before their group in both
// orders; forward the group's successor comes before them, backward after the group.
TEST_F(CriticalPathOutline, GroupWithSuccessorOrdersAndSlack)
{
    const qint64 g = addGroup();
    const qint64 a = addInto(g);
    const qint64 b = addInto(g);
    task(a)->duration(2 * kWorkDay);
    const qint64 s = addTask();
    ASSERT_TRUE(Relation::createDefaultFrom(g, s, document.get()));
    ASSERT_EQ(item(g)->endDate(), workDay(1, 18));
    ASSERT_EQ(item(s)->startDate(), workDay(2, 9));

    const QList<TaskProtocolMTG *> forward = paths->tasksSortByRelationsSuccessors(paths->allTasksObjects());
    EXPECT_LT(at(forward, s), at(forward, a));
    EXPECT_LT(at(forward, s), at(forward, b));
    EXPECT_LT(at(forward, a), at(forward, g));
    EXPECT_LT(at(forward, b), at(forward, g));
    const QList<TaskProtocolMTG *> backward = paths->tasksSortByRelationsPrerequisite(paths->allTasksObjects());
    EXPECT_LT(at(backward, a), at(backward, g));
    EXPECT_LT(at(backward, b), at(backward, g));
    EXPECT_LT(at(backward, g), at(backward, s));

    paths->setEnabled(true);
    const struct
    {
        const char *name;
        qint64 id;
        Date lateStart;
        qint64 slack;
    } expected[] = {
        {"S", s, workDay(2, 9), 0},
        {"A", a, workDay(0, 9), 0},
        {"B", b, workDay(1, 9), qint64(kWorkDay)}, // bounded by S through its group
        {"G", g, workDay(0, 9), 0},                // late start of its earliest child
    };
    for (const auto &row : expected) {
        EXPECT_EQ(item(row.id)->lateStartDate(), row.lateStart) << row.name << " " << iso(item(row.id)->lateStartDate());
        EXPECT_EQ(item(row.id)->startDateTimeReserve(), row.slack) << row.name;
    }
    EXPECT_EQ(item(g)->lateFinishDate(), workDay(2, 9));
    EXPECT_TRUE(project->relationFromID(*item(g)->relations().begin())->isCriticalPath());
}

// A -> M -> B with a milestone M: its late start is its late finish planning forward, and its early
// finish its early start planning backward; the whole chain is critical in both directions.
TEST_F(CriticalPathOutline, MilestoneTakesOneDateInEitherPass)
{
    const qint64 a = addTask();
    const qint64 m = addMilestone();
    const qint64 b = addTask();
    ASSERT_TRUE(Relation::createDefaultFrom(a, m, document.get()));
    ASSERT_TRUE(Relation::createDefaultFrom(m, b, document.get()));
    paths->setEnabled(true);
    EXPECT_EQ(item(m)->lateStartDate(), item(m)->lateFinishDate());
    EXPECT_EQ(item(m)->lateFinishDate(), item(b)->lateStartDate());
    for (qint64 id : {a, m, b})
        EXPECT_TRUE(item(id)->isCriticalPath()) << id << " slack " << item(id)->startDateTimeReserve();

    backward(workDay(1, 18));
    ASSERT_TRUE(brokenRelationBounds(project).isEmpty());
    EXPECT_EQ(item(m)->earlyFinishDate(), item(m)->earlyStartDate());
    for (qint64 id : {a, m, b})
        EXPECT_TRUE(item(id)->isCriticalPath()) << id << " slack " << item(id)->startDateTimeReserve();
}
