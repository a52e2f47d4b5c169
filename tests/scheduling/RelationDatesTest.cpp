/*
 * Checks where relations place tasks in working time. Two case tables drive the parameterised
 * tests: one task is pinned on Wednesday, a relation joins it to the other, and the free task must
 * stand exactly at the bound, whether planning runs forward or backward. The single tests then
 * change dates, durations and calendars, and check both the resulting dates and the notifications
 * a re-date sends. Expected times count working hours, so nights, the daily break and weekends
 * take up none of a lag or duration. Most tests open days at 09:00; those on the document's own
 * calendar open them at 08:00.
 */
#include "SchedulingFixture.h"

#include "worktime/CalendarDay.h"

using namespace schedtest;

namespace {

// One row of the tables below. A row gives the relation and the start it must lead to, so adding a
// case needs no new test code.
struct RelationCase
{
    // Becomes the test's name suffix, so it must be unique within its table and hold no spaces or
    // punctuation.
    const char *name;
    quint64 type;
    // Working hours, not clock hours; a negative value is a lead. Four hours before Wednesday
    // 18:00 is 14:00, and twelve hours before it is Tuesday 14:00.
    double lagHours;
    // Expected start of the dependent task: working day (0 = Monday 5 January) and hour.
    int day;
    // A whole local hour, as the tests pass zero minutes. Lags in the tables therefore have to
    // land on full hours.
    int hour;
};

// Relations take their lag in seconds, so the tables' hours are multiplied by this.
constexpr double kHour = 3600.0;

// Planning forward: the predecessor is pinned on Wednesday 09:00-18:00, the successor (8 working hours)
// starts where the relation lets it.
const RelationCase kForwardCases[] = {
    {"FinishToStart", kFinishToStart, 0, 3, 9},
    {"FinishToStartLag", kFinishToStart, 8, 4, 9},
    {"FinishToStartLead", kFinishToStart, -4, 2, 14},
    {"FinishToStartLeadPastStart", kFinishToStart, -12, 1, 14},
    {"FinishToFinish", kFinishToFinish, 0, 2, 9},
    {"FinishToFinishLag", kFinishToFinish, 2, 2, 11},
    {"FinishToFinishLead", kFinishToFinish, -4, 1, 14},
    {"StartToStart", kStartToStart, 0, 2, 9},
    {"StartToStartLag", kStartToStart, 8, 3, 9},
    {"StartToStartLead", kStartToStart, -2, 1, 16},
    {"StartToFinish", kStartToFinish, 0, 1, 9},
    {"StartToFinishLag", kStartToFinish, 2, 1, 11},
    {"StartToFinishLead", kStartToFinish, -8, 0, 9},
};

// Planning backward towards Friday 18:00: the successor is pinned on Wednesday 09:00-18:00, the
// predecessor starts as late as the relation lets it.
const RelationCase kBackwardCases[] = {
    {"FinishToStart", kFinishToStart, 0, 1, 9},
    {"FinishToStartLag", kFinishToStart, 8, 0, 9},
    {"FinishToStartLead", kFinishToStart, -4, 1, 14},
    {"FinishToFinish", kFinishToFinish, 0, 2, 9},
    {"FinishToFinishLag", kFinishToFinish, 2, 1, 16},
    {"FinishToFinishLead", kFinishToFinish, -2, 2, 11},
    {"StartToStart", kStartToStart, 0, 2, 9},
    {"StartToStartLag", kStartToStart, 8, 1, 9},
    {"StartToStartLead", kStartToStart, -2, 2, 11},
    {"StartToFinish", kStartToFinish, 0, 3, 9},
    {"StartToFinishLag", kStartToFinish, 2, 2, 16},
    {"StartToFinishLead", kStartToFinish, -8, 4, 9},
};

// Separate fixtures let each direction be instantiated with its own table.
class ForwardRelationDates : public SchedulingTest, public ::testing::WithParamInterface<RelationCase> {};
class BackwardRelationDates : public SchedulingTest, public ::testing::WithParamInterface<RelationCase> {};

} // namespace

// Example, FinishToFinishLag: the predecessor ends Wednesday 18:00, two working hours later is
// Thursday 11:00, and eight working hours ending there begin Wednesday 11:00, hence day 2, hour
// 11.
TEST_P(ForwardRelationDates, SuccessorStartsAtTheRelationBound)
{
    const RelationCase &c = GetParam();
    const qint64 b = addTask();
    pinOnDay(0, 2);
    ASSERT_TRUE(Relation::createDefaultFrom(0, b, c.type, c.lagHours * kHour, document.get()));
    const Task *successor = task(b);
    EXPECT_EQ(successor->startDate(), localDate(2026, 1, 5 + c.day, c.hour, 0))
        << successor->startDate()->toIsoString().toStdString();
    // A relation moves the successor without stretching or shortening it.
    EXPECT_EQ(successor->duration(), 8 * kHour);
    EXPECT_TRUE(brokenRelationBounds(project).isEmpty());
}

// Example, StartToFinishLag: the successor ends Wednesday 18:00 and the predecessor must start two
// working hours before that, at 16:00 on day 2.
TEST_P(BackwardRelationDates, PredecessorStartsAtTheRelationBound)
{
    const RelationCase &c = GetParam();
    const qint64 b = addTask();
    pinOnDay(b, 2);
    project->endDate(localDate(2026, 1, 9, 18, 0));
    project->direction(kDirectionBackward);
    // Before the relation exists, the predecessor already stands against the project's end. The
    // relation is added only after this holds, so the date checked below is measured from a known
    // position.
    ASSERT_EQ(task(0)->endDate(), localDate(2026, 1, 9, 18, 0));
    ASSERT_TRUE(Relation::createDefaultFrom(0, b, c.type, c.lagHours * kHour, document.get()));
    const Task *predecessor = task(0);
    EXPECT_EQ(predecessor->startDate(), localDate(2026, 1, 5 + c.day, c.hour, 0))
        << predecessor->startDate()->toIsoString().toStdString();
    EXPECT_TRUE(brokenRelationBounds(project).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Types, ForwardRelationDates, ::testing::ValuesIn(kForwardCases),
                         [](const auto &info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Types, BackwardRelationDates, ::testing::ValuesIn(kBackwardCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Pins the starting state that other tests build on: the first task has id 0, and the counters
// hold the next id to hand out, 1 for tasks and 0 for relations.
TEST_F(SchedulingTest, NewProjectHoldsOneTaskOfOneWorkingDay)
{
    ASSERT_EQ(project->allTasks().size(), 1u);
    const Task *first = task(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->title(), QStringLiteral("Task 1"));
    EXPECT_EQ(first->currentPosition(), 0);
    EXPECT_EQ(first->father(), -1);
    EXPECT_EQ(first->startDate(), localDate(2026, 1, 5, 9, 0));
    EXPECT_EQ(first->endDate(), localDate(2026, 1, 5, 18, 0));
    // Eight hours in seconds, although 09:00 to 18:00 spans nine: the break is not counted.
    EXPECT_EQ(first->duration(), 28800.0);
    EXPECT_EQ(first->WBSString(), QStringLiteral("1"));
    EXPECT_EQ(project->taskCurID(), 1);
    EXPECT_EQ(project->relationCurID(), 0);
    EXPECT_EQ(project->endDate(), localDate(2026, 1, 5, 18, 0));
}

TEST_F(SchedulingTest, MovingThePredecessorEarlierPullsTheSuccessorAlong)
{
    const qint64 b = addTask();
    ASSERT_TRUE(Relation::createDefaultFrom(0, b, document.get()));
    // Created after the relation, so that posts from making it are not recorded.
    NotificationRecorder recorder(document.get(), {QStringLiteral("ChangeRelation")});
    task(0)->startDate(localDate(2026, 1, 7, 9, 0));
    EXPECT_EQ(task(b)->startDate(), localDate(2026, 1, 8, 9, 0));
    // Both ends passed the change on; the arrow they share is announced once, after the pass.
    EXPECT_EQ(recorder.posts, QStringList({QStringLiteral("ChangeRelation:0")}));
    // Moving back shows that the successor follows its bound in both directions and is not merely
    // pushed later.
    task(0)->startDate(localDate(2026, 1, 5, 9, 0));
    EXPECT_EQ(task(b)->startDate(), localDate(2026, 1, 6, 9, 0));
}

// A pass through a chain names what it re-dated in one "ChangeTask" and one "ChangeRelation", in that
// order around "RedatePassEnded": observers are not called once per item while it runs.
TEST_F(SchedulingTest, APassNamesItsChangesInOnePostEach)
{
    const qint64 b = addTask();
    const qint64 c = addTask();
    const qint64 d = addTask();
    QList<qint64> relations;
    // Builds the chain 0, b, c, d and keeps the relation ids in creation order for the comparison
    // at the end.
    for (const auto &[from, to] : {std::pair{qint64(0), b}, {b, c}, {c, d}}) {
        const Relation *relation = Relation::createDefaultFrom(from, to, document.get());
        ASSERT_TRUE(relation);
        relations.append(relation->uniqueID());
    }
    QStringList posts;
    auto &center = NotificationCenter::defaultCenter();
    for (const QString &name : {QStringLiteral("ChangeTask"), QStringLiteral("RedatePassEnded"), QStringLiteral("ChangeRelation")}) {
        center.addObserver(this, name, [&posts, this](const Notification &n) {
            // The center is shared, so posts from other documents are left out.
            if (n.document != document.get())
                return;
            QStringList ids;
            for (const qint64 id : n.identifiers())
                ids.append(QString::number(id));
            // A post carrying a list of names is written with brackets, as "ChangeTask[1,2,3]";
            // any other gets a space and its id, which leaves a trailing space in "RedatePassEnded
            // " because it carries none.
            posts.append(n.name + (n.namesList() ? QStringLiteral("[") + ids.join(QLatin1Char(',')) + QStringLiteral("]")
                                                 : QLatin1Char(' ') + ids.join(QString())));
        });
    }
    task(0)->startDate(localDate(2026, 1, 7, 9, 0));
    // The observer holds a reference to the local list, so it must be gone before the test
    // returns.
    center.removeObserver(this);
    // The chain runs Wednesday, Thursday, Friday, and its last task crosses the weekend to Monday.
    EXPECT_EQ(task(d)->startDate(), localDate(2026, 1, 12, 9, 0));
    const auto number = [](qint64 id) { return QString::number(id); };
    // The moved task is announced by itself before and after the pass. The pass lists the tasks in
    // chain order but the relations from last to first, so a change in either order fails here.
    EXPECT_EQ(posts, (QStringList{QStringLiteral("ChangeTask 0"),
                                  QStringLiteral("ChangeTask[%1,%2,%3]").arg(number(b), number(c), number(d)),
                                  QStringLiteral("RedatePassEnded "),
                                  QStringLiteral("ChangeRelation[%1,%2,%3]")
                                      .arg(number(relations[2]), number(relations[1]), number(relations[0])),
                                  QStringLiteral("ChangeTask 0")}));
}

// No working time is left after Friday 20:00, and the end is counted from the snapped start, so
// the task still holds a full day.
TEST_F(SchedulingTest, StartOnANightSnapsToTheNextWorkingPiece)
{
    task(0)->startDate(localDate(2026, 1, 9, 20, 0)); // Friday evening
    EXPECT_EQ(task(0)->startDate(), localDate(2026, 1, 12, 9, 0));
    EXPECT_EQ(task(0)->endDate(), localDate(2026, 1, 12, 18, 0));
}

// If the shortened task kept its 09:00 start, it would finish before the predecessor does at
// 18:00. It has to move later, so a change of duration must apply the bound again.
TEST_F(SchedulingTest, ShorterSuccessorOfAFinishToFinishRelationKeepsItsBound)
{
    const qint64 b = addTask();
    ASSERT_TRUE(Relation::createDefaultFrom(0, b, kFinishToFinish, 0.0, document.get()));
    task(b)->duration(4 * kHour);
    // Finishing together: the four-hour successor starts at 14:00.
    EXPECT_EQ(task(b)->startDate(), localDate(2026, 1, 5, 14, 0));
    EXPECT_TRUE(brokenRelationBounds(project).isEmpty());
}

TEST_F(SchedulingTest, DateChangeEndsWithTwoChangeTaskPosts)
{
    NotificationRecorder recorder(document.get(), {QStringLiteral("ChangeTask")});
    task(0)->startDate(localDate(2026, 1, 6, 9, 0));
    EXPECT_EQ(recorder.posts, QStringList({QStringLiteral("ChangeTask:0"), QStringLiteral("ChangeTask:0")}));
    // Cleared so that the next check sees just the second call, which sets the date the task
    // already has and must post nothing.
    recorder.posts.clear();
    task(0)->startDate(localDate(2026, 1, 6, 9, 0));
    EXPECT_TRUE(recorder.posts.isEmpty());
}

namespace {
class DocumentCalendarTest : public SchedulingTest
{
protected:
    // Replaces the base set-up instead of adding to it.
    void SetUp() override { setUpWith(true); }
};
} // namespace

// The same rules on the document's own calendar and working-time lines.
TEST_F(DocumentCalendarTest, RelationsScheduleOnTheSettingsCalendar)
{
    // The project calendar, the two presets and the first person's own calendar.
    EXPECT_EQ(project->calendars().size(), 4u);
    // The next free calendar id, after the four calendars counted above.
    EXPECT_EQ(project->calendarCurID(), 4);
    EXPECT_EQ(project->resourcesOrder().size(), 1);
    EXPECT_EQ(task(0)->startDate(), localDate(2026, 1, 5, 8, 0));
    EXPECT_EQ(task(0)->endDate(), localDate(2026, 1, 5, 17, 0));
    const qint64 b = addTask();
    // The first task ends Monday 17:00; two working hours on from there is Tuesday 10:00. Doubling
    // its length below moves the bound one working day, to Wednesday 10:00.
    ASSERT_TRUE(Relation::createDefaultFrom(0, b, kFinishToStart, 2 * 3600.0, document.get()));
    EXPECT_EQ(task(b)->startDate(), localDate(2026, 1, 6, 10, 0));
    task(0)->duration(2 * 28800.0);
    EXPECT_EQ(task(b)->startDate(), localDate(2026, 1, 7, 10, 0));
    project->direction(kDirectionBackward);
    EXPECT_TRUE(brokenRelationBounds(project).isEmpty());
    // Planned backward, the last task of the chain ends with the project.
    EXPECT_EQ(task(b)->endDate(), project->endDate());
}

// The rest day falls on the Tuesday where b and c stand. b moves to Wednesday, and c goes with it
// through its start-to-start relation.
TEST_F(DocumentCalendarTest, CalendarEditRedatesEveryTask)
{
    const qint64 b = addTask();
    const qint64 c = addTask();
    ASSERT_TRUE(Relation::createDefaultFrom(0, b, document.get()));
    ASSERT_TRUE(Relation::createDefaultFrom(b, c, kStartToStart, 0.0, document.get()));
    ASSERT_EQ(task(b)->startDate(), localDate(2026, 1, 6, 8, 0));
    ProjectSettings *settings = document->projectSettings();
    settings->calendar()->addRestDay(CalendarDay{2026, 1, 6}); // Tuesday off
    // Adding the rest day edits the calendar object; this call reports the edit, and the new dates
    // are checked after it.
    settings->calendarWasChanged(settings->calendar().get());
    EXPECT_EQ(task(b)->startDate(), localDate(2026, 1, 7, 8, 0));
    EXPECT_EQ(task(c)->startDate(), localDate(2026, 1, 7, 8, 0));
    EXPECT_TRUE(brokenRelationBounds(project).isEmpty());
}
