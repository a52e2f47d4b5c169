#include "OutlineFixture.h"

#include "model/Staff.h"

using namespace schedtest;

namespace {

// Plans on the document's own calendar (08-12, 13-17), built from an empty outline.
class WholeRedatePlacement : public OutlineTest
{
protected:
    void SetUp() override
    {
        setUpWith(true);
        testsupport::removeAllTasks(project);
    }
    // A task of `hours` as the first child of `group` (appended at the top level without one).
    qint64 taskOf(double hours, qint64 group = -1)
    {
        const qint64 id = project->addNewTask(kTaskKind, group);
        task(id)->duration(hours * kOneHour);
        return id;
    }
    std::string local(OptionalDate date) const
    {
        return date ? date->toQDateTime().toLocalTime().toString(QStringLiteral("ddd yyyy-MM-dd HH:mm:ss")).toStdString()
                    : std::string("none");
    }
    std::string span(qint64 id) const { return local(item(id)->startDate()) + " - " + local(item(id)->endDate()); }
    std::string dumpAll() const
    {
        std::string out;
        std::vector<qint64> ids;
        for (const auto &[id, t] : project->allTasks())
            ids.push_back(id);
        std::sort(ids.begin(), ids.end());
        for (qint64 id : ids)
            out += std::to_string(id) + " " + item(id)->title().toStdString() + ": " + span(id) + " dur "
                   + std::to_string(item(id)->duration() / kOneHour) + "\n";
        return out;
    }
};

} // namespace

// Backward, a group held through its length by a start-to-start relation out of it, whose milestone
// is held by a task two groups further down: every item stands as late as the relations allow, after
// the direction turns and after a re-date alike. Placing the nested groups as one piece before the
// milestone they depend on measured the group too short and held it there.
TEST_F(WholeRedatePlacement, BackwardAGroupHeldThroughItsLengthStandsAtItsLatest)
{
    project->startDate(localDate(2027, 8, 12, 8, 0));
    const qint64 g0 = addGroup();
    const qint64 m4 = addInto(g0, kMileStoneKind);
    const qint64 g1 = addInto(g0, kGroupKind);
    const qint64 g2 = addInto(g1, kGroupKind);
    const qint64 t3 = taskOf(8, g2);
    const qint64 g5 = addGroup();
    const qint64 g6 = addInto(g5, kGroupKind);
    const qint64 g7 = addInto(g6, kGroupKind);
    const qint64 t8 = taskOf(8, g7);
    ASSERT_TRUE(Relation::createDefaultFrom(t3, m4, kStartToStart, 9.75 * kOneHour, document.get()));
    ASSERT_TRUE(Relation::createDefaultFrom(g0, t8, kStartToStart, 17 * kOneHour, document.get()));
    ASSERT_EQ(local(project->endDate()), "Tue 2027-08-17 09:00:00");
    project->direction(kDirectionBackward);
    for (const char *when : {"direction turned", "re-dated"}) {
        SCOPED_TRACE(when);
        EXPECT_EQ(span(t8), "Mon 2027-08-16 09:00:00 - Tue 2027-08-17 09:00:00");
        EXPECT_EQ(span(t3), "Thu 2027-08-12 08:00:00 - Thu 2027-08-12 17:00:00") << dumpAll();
        EXPECT_EQ(span(m4), "Fri 2027-08-13 09:45:00 - Fri 2027-08-13 09:45:00");
        EXPECT_EQ(span(g0), "Thu 2027-08-12 08:00:00 - Fri 2027-08-13 09:45:00");
        EXPECT_EQ(span(g1), span(t3));
        EXPECT_EQ(span(g2), span(t3));
        EXPECT_EQ(span(g6), span(t8));
        EXPECT_TRUE(brokenRelationBounds(project).isEmpty()) << brokenRelationBounds(project).join('\n').toStdString();
        project->reDateAllTasks();
    }
}

// Backward, groups an indent made: G1 { G2 { T3 }, M4 } with T3 -SS+9.75h-> M4, then G1 -SS+23h-> T5.
// The edit leaves G1 at the latest start the relation allows, and a re-date leaves it there.
TEST_F(WholeRedatePlacement, BackwardAGroupMadeByAnIndentStaysAtItsLatestAfterARedate)
{
    project->startDate(localDate(2027, 8, 12, 8, 0));
    std::vector<qint64> t;
    for (double hours : {8.0, 8.0, 8.0, 8.0, 0.0, 8.0})
        t.push_back(hours > 0 ? taskOf(hours) : addMilestone());
    ASSERT_TRUE(Relation::createDefaultFrom(t[3], t[4], kStartToStart, 9.75 * kOneHour, document.get()));
    project->direction(kDirectionBackward);
    project->moveTasksRight({t[2], t[3], t[4]});
    project->moveTasksRight({t[3]});
    ASSERT_TRUE(item(t[1])->isGroup());
    ASSERT_TRUE(item(t[2])->isGroup());
    ASSERT_EQ(item(t[3])->father(), t[2]);
    ASSERT_EQ(item(t[4])->father(), t[1]);
    project->reDateAllTasks();
    ASSERT_TRUE(Relation::createDefaultFrom(t[1], t[5], kStartToStart, 23 * kOneHour, document.get()));
    for (const char *when : {"edited", "re-dated"}) {
        SCOPED_TRACE(when);
        EXPECT_EQ(span(t[5]), "Thu 2027-08-12 09:45:00 - Fri 2027-08-13 09:45:00");
        EXPECT_EQ(span(t[1]), "Mon 2027-08-09 10:45:00 - Tue 2027-08-10 13:30:00") << dumpAll();
        EXPECT_EQ(span(t[3]), "Mon 2027-08-09 10:45:00 - Tue 2027-08-10 10:45:00");
        EXPECT_EQ(span(t[4]), "Tue 2027-08-10 13:30:00 - Tue 2027-08-10 13:30:00");
        EXPECT_TRUE(brokenRelationBounds(project).isEmpty()) << brokenRelationBounds(project).join('\n').toStdString();
        project->reDateAllTasks();
    }
}

// Forward, relations made one by one into nested groups, the last between two of their items: the
// group held through its length by a finish-to-finish relation lets its items start as early as it can
// still end with its predecessor, where a re-date puts them, not where the predecessor ends.
TEST_F(WholeRedatePlacement, ForwardRelationsMadeOneByOneLeaveWhatARedateGives)
{
    project->startDate(localDate(2027, 1, 22, 8, 0));
    const qint64 a = taskOf(8);
    const qint64 b = taskOf(25.75);
    const qint64 g2 = addGroup();
    const qint64 g3 = addInto(g2, kGroupKind);
    const qint64 m = addInto(g3, kMileStoneKind);
    const qint64 t = taskOf(8, g3);
    ASSERT_TRUE(Relation::createDefaultFrom(b, g2, kFinishToFinish, 0, document.get()));
    ASSERT_TRUE(Relation::createDefaultFrom(a, g3, kStartToFinish, 0, document.get()));
    ASSERT_TRUE(Relation::createDefaultFrom(t, m, kFinishToStart, 0, document.get()));
    EXPECT_EQ(span(b), "Fri 2027-01-22 08:00:00 - Wed 2027-01-27 09:45:00");
    EXPECT_EQ(span(t), "Tue 2027-01-26 09:45:00 - Wed 2027-01-27 09:45:00");
    EXPECT_EQ(span(m), "Wed 2027-01-27 09:45:00 - Wed 2027-01-27 09:45:00");
    EXPECT_EQ(span(g2), span(t));
    const std::string edited = dumpAll();
    project->reDateAllTasks();
    EXPECT_EQ(edited, dumpAll());
}

// A person at 150 % units and 50 % productivity on the only task of a group: the group's length is
// its span's, to the second, and a milestone finish-to-finish after it stands at its end, after every
// edit and every re-date.
TEST_F(WholeRedatePlacement, AGroupsLengthAtFractionalRatesIsItsSpan)
{
    const qint64 g0 = addGroup();
    const qint64 t1 = taskOf(8, g0);
    const qint64 m4 = addMilestone();
    auto *person = dynamic_cast<Staff *>(project->resourceFromID(project->addResource()));
    person->unit(150);
    person->productivity(50);
    task(t1)->addResourceWithID(person->uniqueID());
    task(t1)->setAssignment(150, person->uniqueID());
    task(t1)->effort(12.45 * kOneHour);
    ASSERT_TRUE(Relation::createDefaultFrom(g0, m4, kFinishToFinish, 0, document.get()));
    for (const char *when : {"edited", "re-dated"}) {
        SCOPED_TRACE(when);
        EXPECT_EQ(span(t1), "Mon 2026-01-05 08:00:00 - Wed 2026-01-07 08:36:00");
        EXPECT_EQ(span(g0), span(t1));
        EXPECT_DOUBLE_EQ(item(g0)->duration(), 16.6 * kOneHour);
        EXPECT_EQ(span(m4), "Wed 2026-01-07 08:36:00 - Wed 2026-01-07 08:36:00");
        EXPECT_TRUE(brokenRelationBounds(project).isEmpty()) << brokenRelationBounds(project).join('\n').toStdString();
        project->reDateAllTasks();
    }
}

// A person at 50 % units and 125 % productivity ends the only task of a group inside a second: a
// finish-to-start and a finish-to-finish successor of the group start and end at that end, not at the
// whole second before it, after the edit and after a re-date.
TEST_F(WholeRedatePlacement, SuccessorsOfAFinishAtFractionalRatesDoNotPrecedeIt)
{
    const qint64 g = addGroup();
    const qint64 t = taskOf(8, g);
    const qint64 s = taskOf(8);
    const qint64 m = addMilestone();
    auto *person = dynamic_cast<Staff *>(project->resourceFromID(project->addResource()));
    person->unit(50);
    person->productivity(125);
    task(t)->addResourceWithID(person->uniqueID());
    task(t)->setAssignment(50, person->uniqueID());
    ASSERT_TRUE(Relation::createDefaultFrom(g, s, kFinishToStart, 0, document.get()));
    ASSERT_TRUE(Relation::createDefaultFrom(g, m, kFinishToFinish, 0, document.get()));
    task(t)->effort(11.13 * kOneHour);
    for (const char *when : {"edited", "re-dated"}) {
        SCOPED_TRACE(when);
        EXPECT_EQ(span(g), span(t));
        EXPECT_EQ(item(s)->startDate()->timeIntervalSinceDate(*item(g)->endDate()), 0.0);
        EXPECT_EQ(item(m)->endDate()->timeIntervalSinceDate(*item(g)->endDate()), 0.0);
        EXPECT_TRUE(brokenRelationBounds(project).isEmpty()) << brokenRelationBounds(project).join('\n').toStdString();
        project->reDateAllTasks();
    }
}

// Backward, a group whose only task a person at 50 % units and 125 % productivity starts inside a
// second: its finish-to-start predecessor, a group, ends no later than that start, and within the
// second before it, for each of the efforts.
TEST_F(WholeRedatePlacement, BackwardAPredecessorEndsNoLaterThanAStartAtFractionalRates)
{
    const qint64 before = addGroup();
    taskOf(3, before);
    const qint64 g = addGroup();
    const qint64 t = taskOf(8, g);
    auto *person = dynamic_cast<Staff *>(project->resourceFromID(project->addResource()));
    person->unit(50);
    person->productivity(125);
    task(t)->addResourceWithID(person->uniqueID());
    task(t)->setAssignment(50, person->uniqueID());
    ASSERT_TRUE(Relation::createDefaultFrom(before, g, kFinishToStart, 0, document.get()));
    project->direction(kDirectionBackward);
    for (double effort : {11.13, 3.37, 7.77}) {
        SCOPED_TRACE(effort);
        task(t)->effort(effort * kOneHour);
        project->reDateAllTasks();
        const double gap = item(g)->startDate()->timeIntervalSinceDate(*item(before)->endDate());
        EXPECT_GE(gap, 0.0) << span(before) << " / " << span(g);
        EXPECT_LT(gap, 1.0) << span(before) << " / " << span(g);
        EXPECT_TRUE(brokenRelationBounds(project).isEmpty()) << brokenRelationBounds(project).join('\n').toStdString();
    }
}
