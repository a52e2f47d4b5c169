#include "CriticalPathFixture.h"

using namespace cptest;

namespace {

class CriticalPathPass : public CriticalPathTest {};

// ---- late finish of a predecessor, one relation of each type ---------------------------------------

struct LateFinishCase
{
    const char *name;
    quint64 type;
    double lagHours;
    int day;  // expected late finish: working day (0 = Monday 5 January) ...
    int hour; // ... and hour
    double slackHours;
};

// A is placed on Monday, B on Thursday; B ends last, so the project ends Thursday 18:00.
const LateFinishCase kLateFinishCases[] = {
    {"FinishToStart", kFinishToStart, 0, 3, 9, 16},
    {"FinishToStartLag", kFinishToStart, 4, 2, 14, 12},
    {"FinishToStartLead", kFinishToStart, -4, 3, 13, 20},
    // The bound falls before A's own end: A's end stands, and A is critical.
    {"FinishToStartBoundBeforeOwnEnd", kFinishToStart, 40, 0, 18, 0},
    {"FinishToFinish", kFinishToFinish, 0, 3, 18, 24},
    {"FinishToFinishLag", kFinishToFinish, 2, 3, 16, 22},
    {"FinishToFinishLead", kFinishToFinish, -2, 4, 11, 26},
    // A start-to-finish bound at or after the branch end gives the project end.
    {"StartToFinish", kStartToFinish, 0, 3, 18, 24},
    {"StartToFinishLag", kStartToFinish, 16, 3, 9, 16},
    {"StartToStart", kStartToStart, 0, 3, 18, 24},
    {"StartToStartLag", kStartToStart, 8, 3, 9, 16},
    // A start-to-start bound after the branch end gives the project end.
    {"StartToStartLead", kStartToStart, -4, 3, 18, 24},
};

class LateFinishByRelation : public CriticalPathTest, public ::testing::WithParamInterface<LateFinishCase> {};

} // namespace

TEST_P(LateFinishByRelation, PredecessorLateFinishFollowsTheRelation)
{
    const LateFinishCase &c = GetParam();
    const qint64 a = addPlacedTask(0, 0);
    const qint64 b = addPlacedTask(3, 3);
    const qint64 relation = link(a, b, c.type, c.lagHours * kHour);
    paths->setEnabled(true);

    EXPECT_EQ(item(b)->lateFinishDate(), localDate(2026, 1, 8, 18, 0));
    EXPECT_EQ(item(b)->startDateTimeReserve(), 0);
    EXPECT_EQ(item(a)->lateFinishDate(), localDate(2026, 1, 5 + c.day, c.hour, 0))
        << item(a)->lateFinishDate()->toIsoString().toStdString();
    EXPECT_EQ(item(a)->startDateTimeReserve(), qint64(c.slackHours * kHour));
    EXPECT_EQ(item(a)->isCriticalPath(), c.slackHours == 0);
    EXPECT_EQ(project->relationFromID(relation)->isCriticalPath(), c.slackHours == 0);
    EXPECT_EQ(item(a)->branchFinishUniqueID(), b);
}

INSTANTIATE_TEST_SUITE_P(Types, LateFinishByRelation, ::testing::ValuesIn(kLateFinishCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- a small network worked out by hand ----------------------------------------------------------

namespace {

// A (2 days) precedes B (3 days) and C (1 day); C precedes D (1 day) with 4 hours of lag; B and D
// precede E (1 day); F (1 day) stands alone. Planned forward, E starts Monday 12 January and the
// project ends there. Values are working hours from the first working moment of Monday 5 January, the
// same on the stand-in calendar and on the document's own, which both work eight hours a weekday.
struct NetworkRow
{
    const char *task;
    double earlyStart;
    double lateStart;
    double slack;
};

const NetworkRow kNetwork[] = {
    {"A", 0, 0, 0},   // critical
    {"B", 16, 16, 0}, // critical: 3 days before E
    {"C", 16, 20, 4}, // C, lag and D fit 4 hours before E
    {"D", 28, 32, 4},
    {"E", 40, 40, 0}, // critical: ends last
    {"F", 0, 40, 40}, // free until E's last day
};

class HandWorkedNetwork : public CriticalPathTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override { setUpCriticalPath(GetParam()); }
    void build()
    {
        for (double days : {2.0, 3.0, 1.0, 1.0, 1.0, 1.0})
            ids.append(addTaskOfDays(days));
        ASSERT_TRUE(Relation::createDefaultFrom(ids[0], ids[1], document.get()));
        ASSERT_TRUE(Relation::createDefaultFrom(ids[0], ids[2], document.get()));
        ASSERT_TRUE(Relation::createDefaultFrom(ids[2], ids[3], kFinishToStart, 4 * kHour, document.get()));
        ASSERT_TRUE(Relation::createDefaultFrom(ids[1], ids[4], document.get()));
        ASSERT_TRUE(Relation::createDefaultFrom(ids[3], ids[4], document.get()));
    }
    void expectTable()
    {
        for (size_t i = 0; i < std::size(kNetwork); ++i) {
            const NetworkRow &row = kNetwork[i];
            const TaskProtocolMTG *t = item(ids[qsizetype(i)]);
            EXPECT_EQ(hoursIn(t->earlyStartDate()), row.earlyStart) << row.task;
            EXPECT_EQ(hoursIn(t->lateStartDate()), row.lateStart) << row.task;
            EXPECT_EQ(t->startDateTimeReserve(), qint64(row.slack * kHour)) << row.task;
            EXPECT_EQ(t->isCriticalPath(), row.slack == 0) << row.task;
        }
        // A relation is critical when both its tasks are.
        QStringList critical;
        for (const auto &[id, relation] : project->allRelations()) {
            if (relation->isCriticalPath())
                critical << QStringLiteral("%1-%2").arg(relation->from()).arg(relation->to());
        }
        critical.sort();
        EXPECT_EQ(critical, (QStringList{QStringLiteral("%1-%2").arg(ids[0]).arg(ids[1]),
                                         QStringLiteral("%1-%2").arg(ids[1]).arg(ids[4])}));
    }
    QList<qint64> ids;
};

} // namespace

TEST_P(HandWorkedNetwork, ForwardPlanningGivesLateDatesAndSlack)
{
    build();
    paths->setEnabled(true);
    ASSERT_EQ(hoursIn(item(ids[4])->startDate()), 40);
    ASSERT_EQ(hoursIn(project->endDate()), 48);
    expectTable();
    // Every branch ends on E, except F's own.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(item(ids[i])->branchFinishUniqueID(), ids[4]) << i;
    EXPECT_EQ(item(ids[5])->branchFinishUniqueID(), ids[5]);
}

TEST_P(HandWorkedNetwork, BackwardPlanningGivesEarlyDatesAndTheSameSlack)
{
    build();
    paths->setEnabled(true);
    project->direction(kDirectionBackward); // towards the same end; re-dates and runs the backward pass
    ASSERT_TRUE(brokenRelationBounds(project).isEmpty()) << brokenRelationBounds(project).join(u'\n').toStdString();
    ASSERT_EQ(item(ids[0])->startDate(), origin);
    expectTable();
    // Every branch starts on A, except F's own.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(item(ids[i])->branchStartUniqueID(), ids[0]) << i;
    EXPECT_EQ(item(ids[5])->branchStartUniqueID(), ids[5]);
}

INSTANTIATE_TEST_SUITE_P(Calendars, HandWorkedNetwork, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "DocumentCalendar" : "StandInCalendar"; });

// ---- groups ------------------------------------------------------------------------------------------

// G (Monday-Tuesday) holds A (Monday) and B (Tuesday), neither with relations of its own, and precedes
// S (Thursday): the children are bounded by the group's successor.
TEST_F(CriticalPathPass, ChildrenWithoutRelationsTakeTheGroupsSuccessorAsBound)
{
    const qint64 g = addGroup(0, 1);
    const qint64 a = addPlacedTask(0, 0);
    const qint64 b = addPlacedTask(1, 1);
    const qint64 s = addPlacedTask(3, 3);
    putUnder(a, g);
    putUnder(b, g);
    link(g, s);
    paths->setEnabled(true);

    const struct
    {
        qint64 id;
        Date lateFinish;
        Date lateStart;
        double slackHours;
    } expected[] = {
        {s, localDate(2026, 1, 8, 18, 0), localDate(2026, 1, 8, 9, 0), 0},
        {a, localDate(2026, 1, 8, 9, 0), localDate(2026, 1, 7, 9, 0), 16},
        {b, localDate(2026, 1, 8, 9, 0), localDate(2026, 1, 7, 9, 0), 8},
        {g, localDate(2026, 1, 8, 9, 0), localDate(2026, 1, 7, 9, 0), 16}, // late start of its earliest child
    };
    for (const auto &row : expected) {
        EXPECT_EQ(item(row.id)->lateFinishDate(), row.lateFinish) << row.id;
        EXPECT_EQ(item(row.id)->lateStartDate(), row.lateStart) << row.id;
        EXPECT_EQ(item(row.id)->startDateTimeReserve(), qint64(row.slackHours * kHour)) << row.id;
    }
    EXPECT_EQ(item(g)->branchFinishUniqueID(), s);
}

// A group without relations takes the late finish and branch end of its latest-ending child.
TEST_F(CriticalPathPass, GroupWithoutRelationsFollowsItsLatestChild)
{
    const qint64 g = addGroup(0, 2);
    const qint64 a = addPlacedTask(0, 0);
    const qint64 b = addPlacedTask(1, 2);
    const qint64 after = addPlacedTask(4, 4);
    putUnder(a, g);
    putUnder(b, g);
    link(a, b);
    paths->setEnabled(true);
    // Project end Friday 18:00; B is bounded by it, A by B.
    EXPECT_EQ(item(b)->lateFinishDate(), localDate(2026, 1, 9, 18, 0));
    EXPECT_EQ(item(a)->lateFinishDate(), localDate(2026, 1, 8, 9, 0));
    EXPECT_EQ(item(g)->lateFinishDate(), item(b)->lateFinishDate());
    EXPECT_EQ(item(g)->lateStartDate(), item(a)->lateStartDate());
    EXPECT_EQ(item(g)->branchFinishUniqueID(), b);
    EXPECT_TRUE(item(after)->isCriticalPath());
}

// ---- loops, blocking, switching ---------------------------------------------------------------------

TEST_F(CriticalPathPass, LoopIsVisitedLastAndStillGetsDatesInBothDirections)
{
    const qint64 a = addPlacedTask(0, 0);
    const qint64 b = addPlacedTask(1, 1);
    const qint64 c = addPlacedTask(2, 2);
    link(a, b);
    link(b, a);
    paths->setEnabled(true);
    EXPECT_EQ(ids(paths->tasksForwardDirection()), (QList<qint64>{c, a, b}));
    for (qint64 id : {a, b, c}) {
        EXPECT_TRUE(item(id)->lateFinishDate().has_value()) << id;
        EXPECT_TRUE(item(id)->lateStartDate().has_value()) << id;
    }
    paths->criticalPathDirectionBackward(true);
    EXPECT_EQ(ids(paths->tasksBackwardDirection()), (QList<qint64>{c, a, b}));
    for (qint64 id : {a, b, c})
        EXPECT_TRUE(item(id)->lateStartDate().has_value()) << id;
}

TEST_F(CriticalPathPass, BlockFlagHoldsThePassOffAndOnePassFollowsWhenLifted)
{
    const qint64 a = addTaskOfDays(1);
    const qint64 b = addTaskOfDays(1);
    paths->setEnabled(true);
    ASSERT_EQ(rows.redraws, 1);
    ASSERT_EQ(item(a)->startDateTimeReserve(), 0); // both on Monday

    project->setBlockCalculatingCriticalPath(true);
    ASSERT_TRUE(Relation::createDefaultFrom(a, b, document.get())); // structure edit
    task(a)->duration(2 * kDay);                                      // date edit
    EXPECT_EQ(rows.redraws, 1);
    EXPECT_EQ(ids(paths->tasksForwardDirection()), (QList<qint64>{a, b}));
    EXPECT_EQ(item(b)->lateStartDate(), localDate(2026, 1, 5, 9, 0)); // last run's value

    project->setBlockCalculatingCriticalPath(false);
    project->calculatingCriticalPath(true);
    EXPECT_EQ(rows.redraws, 2);
    EXPECT_EQ(ids(paths->tasksForwardDirection()), (QList<qint64>{b, a}));
    EXPECT_EQ(item(b)->lateStartDate(), localDate(2026, 1, 7, 9, 0));
    EXPECT_TRUE(item(a)->isCriticalPath());
    EXPECT_TRUE(item(b)->isCriticalPath());
}

TEST_F(CriticalPathPass, SwitchedOffNothingIsComputedAndLastValuesStay)
{
    const qint64 a = addTaskOfDays(1);
    const qint64 b = addTaskOfDays(2);
    project->calculatingCriticalPath(true);
    EXPECT_FALSE(item(a)->lateFinishDate().has_value()); // never enabled
    EXPECT_EQ(rows.redraws, 0);

    paths->setEnabled(true);
    const qint64 slack = item(a)->startDateTimeReserve();
    EXPECT_EQ(slack, qint64(kDay));
    paths->setEnabled(false);
    EXPECT_EQ(rows.redraws, 2); // the rows drop the colouring
    task(b)->duration(4 * kDay);
    EXPECT_EQ(item(a)->startDateTimeReserve(), slack);
    EXPECT_EQ(rows.redraws, 2);
}

// The cached order names items by identifier: one deleted without a new order is passed over, and the
// pass reads nothing of it.
TEST_F(CriticalPathPass, CachedOrderPassesOverADeletedItem)
{
    const qint64 a = addTaskOfDays(1);
    const qint64 b = addTaskOfDays(2);
    ASSERT_TRUE(Relation::createDefaultFrom(a, b, document.get()));
    paths->setEnabled(true);
    ASSERT_EQ(ids(paths->tasksForwardDirection()), (QList<qint64>{b, a}));
    project->removeTask(b);
    project->calculatingCriticalPath(false);
    EXPECT_EQ(ids(paths->tasksForwardDirection()), (QList<qint64>{a}));
    EXPECT_EQ(item(a)->lateFinishDate(), project->endDate());
    EXPECT_TRUE(item(a)->isCriticalPath());
}

// A pass on the cached order reads the relations as they are now, whatever structure edit came since:
// each edit here keeps the cached order a valid one, so the pass must give what a pass on new orders
// gives. B's late finish tells: D (three days) bounds it earlier than C (one day).
TEST_F(CriticalPathPass, CachedOrderPassReadsTheRelationsOfEveryStructureEdit)
{
    struct Plan
    {
        qint64 a, b, c, d, bc;
    };
    struct Case
    {
        const char *name;
        std::function<void(Plan &)> prepare; // before the first pass
        std::function<void(Plan &)> edit;
    };
    const auto nothing = [](Plan &) {};
    const std::vector<Case> cases = {
        {"relation added", nothing, [this](Plan &p) { link(p.b, p.d); }},
        {"relation end moved", nothing,
         [this](Plan &p) { ASSERT_TRUE(project->relationFromID(p.bc)->to(p.d)); }},
        {"relation removed", [this](Plan &p) { link(p.b, p.d); },
         [this](Plan &p) { project->removeRelation(p.bc); }},
        {"successor converted", [this](Plan &p) { link(p.b, p.d); },
         [this](Plan &p) { project->transformTask(p.d, kMileStoneKind); }},
    };
    paths->setEnabled(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Plan plan{};
        plan.a = addTaskOfDays(1);
        plan.b = addTaskOfDays(1);
        plan.c = addTaskOfDays(1);
        plan.d = addTaskOfDays(3);
        link(plan.a, plan.b);
        plan.bc = link(plan.b, plan.c);
        c.prepare(plan);
        project->calculatingCriticalPath(true);
        c.edit(plan);
        project->calculatingCriticalPath(false);
        std::vector<OptionalDate> cached;
        for (qint64 id : {plan.a, plan.b, plan.c, plan.d})
            cached.push_back(item(id)->lateFinishDate());
        CriticalPaths fresh(document.get()); // orders and tables of its own
        fresh.criticalPathDirectionForward(true);
        std::vector<OptionalDate> rebuilt;
        for (qint64 id : {plan.a, plan.b, plan.c, plan.d})
            rebuilt.push_back(item(id)->lateFinishDate());
        EXPECT_EQ(cached, rebuilt);
    }
}

// The edit the table and the inspector make re-dates the chain and then makes one pass, with the
// successors' late dates following the new length.
TEST_F(CriticalPathPass, DurationEditMakesOnePassOverTheRedatedChain)
{
    const qint64 a = addTaskOfDays(1);
    const qint64 b = addTaskOfDays(1);
    const qint64 c = addTaskOfDays(1);
    ASSERT_TRUE(Relation::createDefaultFrom(a, b, document.get()));
    ASSERT_TRUE(Relation::createDefaultFrom(b, c, document.get()));
    paths->setEnabled(true);
    const int before = rows.redraws;
    task(a)->setDurationWithNumber(2 * kDay);
    EXPECT_EQ(rows.redraws, before + 1);
    EXPECT_DOUBLE_EQ(hoursIn(item(c)->startDate()), 24.0);
    EXPECT_EQ(item(c)->lateStartDate(), item(c)->startDate());
    EXPECT_EQ(item(b)->startDateTimeReserve(), 0);
    EXPECT_TRUE(item(a)->isCriticalPath());
}
