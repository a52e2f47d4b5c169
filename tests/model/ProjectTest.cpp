/*
 * Exercises a project and its tasks: outline order, identifiers and positions, relations, groups,
 * stored contents, the drawing lock and the limits on task values. Tests on the SchedulingTest
 * fixture start from a project that already holds task 0, change it through the project or the
 * task, then read back positions, dates and WBS codes. Where the announcements matter, a
 * NotificationRecorder is created after the preparation, so its list holds just what the tested
 * step posts. The ordering tests instead sort loose tasks that were never added to the project.
 */
#include "scheduling/SchedulingFixture.h"

#include "model/DataContainer.h"
#include "model/ResourceProtocolGSME.h"

using namespace schedtest;

namespace {

// Tasks whose only meaningful field is the one an ordering reads.
std::unique_ptr<Task> taskWithWBS(VLDocument *document, qint64 id, const QString &code)
{
    // The task stays outside any project and the caller owns it; the sort is handed plain
    // pointers.
    auto task = std::make_unique<Task>(document);
    task->setUniqueID(id);
    task->setWBSStringValue(code);
    return task;
}

} // namespace

TEST(TaskOrderings, WBSCodesCompareCaseInsensitivelyWithNumbersByValue)
{
    // Codes are compared part by part. Numbers go by value, so 9 is before 10 and 02 equals 2; a
    // code that ends first comes first, so "1" is before "1.1"; letters ignore case. The result is
    // exactly -1, 0 or 1, not just a sign.
    const struct
    {
        const char *left;
        const char *right;
        int expected;
    } kCases[] = {
        {"1.9", "1.10", -1}, {"1.10", "1.9", 1}, {"9", "10", -1},   {"1.2", "1.2", 0},
        {"", "1", -1},       {"A.1", "a.1", 0},  {"2", "10.1", -1}, {"1.02", "1.2", 0},
        {"1", "1.1", -1},    {"3.2.10", "3.2.9", 1},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(std::string(c.left) + " vs " + c.right);
        EXPECT_EQ(Project::compareWBS(QString::fromLatin1(c.left), QString::fromLatin1(c.right)), c.expected);
    }
}

TEST(TaskOrderings, WBSOrderIsStableAndNatural)
{
    VLDocument document;
    Project project(&document);
    // This vector owns the tasks while the list holds raw pointers to them. Growing the vector
    // moves the unique_ptrs but not the tasks, so the pointers stay valid.
    std::vector<std::unique_ptr<Task>> tasks;
    QList<TaskProtocolMTG *> items;
    const char *codes[] = {"1", "1.10", "1.2", "10", "2", "b", "B", ""};
    for (qint64 i = 0; i < 8; ++i) {
        tasks.push_back(taskWithWBS(&document, i, QString::fromLatin1(codes[i])));
        items.append(tasks.back().get());
    }
    QStringList sorted;
    for (const TaskProtocolMTG *task : project.tasksSortedByWBS(items))
        sorted << QStringLiteral("%1:%2").arg(task->uniqueID()).arg(task->WBSString());
    // The empty code comes first and letters follow numbers. "b" and "B" compare equal and
    // therefore keep their input order, 5 before 6.
    EXPECT_EQ(sorted, QStringList({"7:", "0:1", "2:1.2", "1:1.10", "4:2", "3:10", "5:b", "6:B"}));
}

// Codes of numbers and codes of any other form sorted together: the order compareWBS gives, equal
// codes in their input order.
TEST(TaskOrderings, WBSOrderOfMixedCodesIsTheOrderOfTheirComparison)
{
    VLDocument document;
    Project project(&document);
    // The mix covers empty parts, trailing dots, leading zeros and letters among digits. The
    // 20-digit numbers exceed a signed 64-bit integer, and the one made of nines exceeds an
    // unsigned one too, so ordering by value cannot rest on such integers.
    const char *codes[] = {"1.10",  "1.9",  "1..2", "1.02", "1.2",   "1.2.", "1.A", "1.a",  ".1",  "",
                           "2",     "10",   "1.2",  "01.2", "1.2.0", "3.b2", "b",   "1.2x", "9.9", "1",
                           "0001",  "1.2.3", "12345678901234567890.1", "12345678901234567891", "99999999999999999999"};
    std::vector<std::unique_ptr<Task>> tasks;
    QList<TaskProtocolMTG *> items;
    for (const char *code : codes) {
        tasks.push_back(taskWithWBS(&document, qint64(tasks.size()), QString::fromLatin1(code)));
        items.append(tasks.back().get());
    }
    QList<TaskProtocolMTG *> expected = items;
    // The expected order is built from compareWBS with a stable sort, so the project's own sort
    // has to agree with the pairwise comparison, ties included.
    std::stable_sort(expected.begin(), expected.end(), [](const TaskProtocolMTG *l, const TaskProtocolMTG *r) {
        return Project::compareWBS(l->WBSString(), r->WBSString()) < 0;
    });
    // The identifier is written beside the code because equal codes would otherwise hide a swap.
    const auto named = [](const QList<TaskProtocolMTG *> &list) {
        QStringList out;
        for (const TaskProtocolMTG *task : list)
            out << QStringLiteral("%1:%2").arg(task->uniqueID()).arg(task->WBSString());
        return out;
    };
    EXPECT_EQ(named(project.tasksSortedByWBS(items)), named(expected));
    // Reversed input: equal codes keep the new input order.
    std::reverse(items.begin(), items.end());
    expected = items;
    std::stable_sort(expected.begin(), expected.end(), [](const TaskProtocolMTG *l, const TaskProtocolMTG *r) {
        return Project::compareWBS(l->WBSString(), r->WBSString()) < 0;
    });
    EXPECT_EQ(named(project.tasksSortedByWBS(items)), named(expected));
}

TEST_F(SchedulingTest, PositionAndDateOrderingsDropUnknownIdentifiers)
{
    const qint64 b = addTask();
    const qint64 c = addTask();
    // The positions give the order c, 0, b, which differs from the order of the identifiers, so
    // sorting by identifier could not pass.
    task(c)->currentPosition(0);
    task(0)->currentPosition(1);
    task(b)->currentPosition(2);
    EXPECT_EQ(project->taskIDsSortedByPosition({b, 99, 0, c}), QList<qint64>({c, 0, b}));
    EXPECT_EQ(project->reversedTaskIDsSortedByPosition({0, c, b}), QList<qint64>({b, 0, c}));
    // Equal end dates keep their input order.
    EXPECT_EQ(project->taskIDsSortedByEndDate({b, 0, c}), QList<qint64>({b, 0, c}));
    // Three hours make task 0 end before the other two, which still end together and keep their
    // input order b, c.
    task(0)->duration(3 * 3600.0);
    EXPECT_EQ(project->taskIDsSortedByEndDate({b, 0, c}), QList<qint64>({0, b, c}));
}

TEST_F(SchedulingTest, DefaultTaskNamesTakeTheFirstFreeNumber)
{
    // Counter 1, one task titled "Task 1".
    EXPECT_EQ(project->newTaskName(QStringLiteral("Task")), QStringLiteral("Task 2"));
    const qint64 b = addTask();
    EXPECT_EQ(task(b)->title(), QStringLiteral("Task 2"));
    addTask();
    EXPECT_EQ(project->newTaskName(QStringLiteral("Task")), QStringLiteral("Task 4"));
    task(0)->setTitle(QStringLiteral("task 1")); // compared exactly
    // The lowest free number wins: 2 and 3 are still taken, yet 1 is found, because the title
    // "task 1" differs in case and does not block it.
    EXPECT_EQ(project->newTaskName(QStringLiteral("Task")), QStringLiteral("Task 1"));
    task(0)->setTitle(QString()); // an empty title blocks nothing
    EXPECT_EQ(project->newTaskName(QStringLiteral("Task")), QStringLiteral("Task 1"));
}

TEST_F(SchedulingTest, AddingAndRemovingKeepPositionsAndNumbersWithoutGaps)
{
    const qint64 b = addTask();
    const qint64 c = addTask();
    // The second argument is the identifier of the task to insert after. The tasks behind it move
    // down by one, b from 1 to 2 and c from 2 to 3.
    const qint64 d = project->addNewTask(kTaskKind, 0); // after the first
    EXPECT_EQ(task(d)->currentPosition(), 1);
    EXPECT_EQ(task(b)->currentPosition(), 2);
    EXPECT_EQ(task(c)->currentPosition(), 3);
    // In a flat list the code is the position plus one, so c at position 3 reads "4" and goes back
    // to "3" once d is removed.
    EXPECT_EQ(task(c)->WBSString(), QStringLiteral("4"));
    project->removeTask(d);
    EXPECT_FALSE(project->taskFromID(d));
    EXPECT_EQ(task(b)->currentPosition(), 1);
    EXPECT_EQ(task(c)->currentPosition(), 2);
    EXPECT_EQ(task(c)->WBSString(), QStringLiteral("3"));
    // Identifiers are never handed out twice.
    project->removeTask(c);
    // Identifiers 0 to 3 have been handed out. 2 and 3 are free again by now, but the next one is
    // still 4.
    EXPECT_EQ(addTask(), 4);
}

TEST_F(SchedulingTest, DeletingATaskTakesItsRelationsAlong)
{
    const qint64 b = addTask();
    const qint64 c = addTask();
    ASSERT_TRUE(Relation::createDefaultFrom(0, b, document.get()));
    ASSERT_TRUE(Relation::createDefaultFrom(b, c, document.get()));
    project->removeTask(b);
    EXPECT_TRUE(project->allRelations().empty());
    EXPECT_TRUE(project->relations().isEmpty());
    // Both neighbours must forget the relations too, or they would keep referring to ones that no
    // longer exist.
    EXPECT_TRUE(task(0)->relations().isEmpty());
    EXPECT_TRUE(task(c)->relations().isEmpty());
    // With its predecessor gone, c is scheduled again and returns to the project's start.
    EXPECT_EQ(task(c)->startDate(), localDate(2026, 1, 5, 9, 0));
}

// After a collapsed group the new task follows the group's whole branch; after an expanded one it
// becomes the group's first child.
TEST_F(SchedulingTest, TaskAddedAfterACollapsedGroupFollowsItsBranch)
{
    auto owned = std::make_unique<FakeGroup>(document.get(), project->takeTaskID(), 1);
    // Taken before the move below empties the owner. The group object itself stays at its address
    // once the project owns it.
    FakeGroup *group = owned.get();
    project->addTask(std::move(owned));
    const qint64 child1 = addTask();
    const qint64 child2 = addTask();
    const qint64 after = addTask();
    task(child1)->setFatherValue(group->uniqueID());
    task(child2)->setFatherValue(group->uniqueID());
    // The layout is now task 0, the group at 1, its children at 2 and 3, and this task at 4.
    ASSERT_EQ(task(after)->currentPosition(), 4);

    group->collapsed = true;
    // The group is collapsed, so the task goes behind the last child at 3, not directly behind the
    // group at 1. It stays outside the group, with -1 meaning no parent.
    const qint64 added = project->addNewTask(kTaskKind, group->uniqueID());
    EXPECT_EQ(task(added)->currentPosition(), 4);
    EXPECT_EQ(task(added)->father(), -1);
    EXPECT_EQ(task(child2)->currentPosition(), 3);
    EXPECT_EQ(task(after)->currentPosition(), 5);

    group->collapsed = false;
    // Expanded, the same call puts the task at position 2, ahead of the existing children, with
    // the group as its parent.
    const qint64 inside = project->addNewTask(kTaskKind, group->uniqueID());
    EXPECT_EQ(task(inside)->currentPosition(), 2);
    EXPECT_EQ(task(inside)->father(), group->uniqueID());
}

TEST_F(SchedulingTest, LoopingParentChainEnds)
{
    auto first = std::make_unique<FakeGroup>(document.get(), project->takeTaskID(), 1);
    auto second = std::make_unique<FakeGroup>(document.get(), project->takeTaskID(), 2);
    const qint64 g1 = first->uniqueID();
    const qint64 g2 = second->uniqueID();
    // Each group names the other as its parent, so a walk upwards has no natural end.
    first->setFatherValue(g2);
    second->setFatherValue(g1);
    project->addTask(std::move(first));
    project->addTask(std::move(second));
    task(0)->setFatherValue(g1);
    // The walk stops at the first group it meets again: g1, g2, and not g1 a second time.
    EXPECT_EQ(task(0)->levelSortedFathers(), QList<qint64>({g1, g2}));
    EXPECT_EQ(task(0)->fathers(), QSet<qint64>({g1, g2}));
    // A new duration and a switch of direction both reschedule around the loop. Reaching the end
    // of the test is the result; a walk without a stop would hang here.
    task(0)->duration(2 * 28800.0);
    project->direction(kDirectionBackward);
    SUCCEED();
}

TEST(StoredProjects, CountersNeverHandOutAnIdentifierInUse)
{
    // The clock stays fixed for the whole life of the document: the inner block destroys it before
    // the real clock is given back.
    setDateClockForTesting(localDate(2026, 1, 5, 8, 0));
    {
        VLDocument document;
        ProjectContents contents;
        contents.taskCurID = 2; // stale: task 5 exists
        contents.relationCurID = 0;
        contents.startDate = localDate(2026, 1, 5, 9, 0);
        contents.endDate = localDate(2026, 1, 5, 18, 0);
        for (qint64 id : {0, 5}) {
            auto task = std::make_unique<Task>(&document);
            task->setUniqueID(id);
            task->currentPosition(id == 0 ? 0 : 1);
            task->setStartDateValue(contents.startDate);
            task->setEndDateValue(contents.endDate);
            contents.tasks.push_back(std::move(task));
        }
        contents.relations.push_back(std::make_unique<Relation>(3, 0, 5, kFinishToStart, 0.0, &document));
        VLCalendarPtr calendar = VLCalendar::initWithDefaults(&document);
        calendar->setUniqueID(8);
        contents.calendars.push_back(calendar);
        contents.calendarUID = 8;
        contents.calendarCurID = 1;
        // Moving the contents hands over the tasks, relations and calendars; the document keeps
        // this project, so the test must not delete it.
        Project *project = Project::initWithContents(std::move(contents), &document);
        ASSERT_EQ(document.project(), project);
        // Each counter is raised to one past the highest identifier in use: task 5 gives 6,
        // relation 3 gives 4, calendar 8 gives 9. The stored values 2, 0 and 1 would have led to
        // duplicates.
        EXPECT_EQ(project->taskCurID(), 6);
        EXPECT_EQ(project->relationCurID(), 4);
        EXPECT_EQ(project->calendarCurID(), 9);
        EXPECT_EQ(project->calendarUID(), 8);
        EXPECT_EQ(project->addNewTask(kTaskKind, -1), 6);

        // A counter ahead of the identifiers stays where it is.
        ProjectContents ahead;
        ahead.taskCurID = 40;
        // The document already has a project and does not take this one, so it belongs to the
        // test, which deletes it while the document still exists.
        Project *baseline = Project::initWithContents(std::move(ahead), &document);
        EXPECT_NE(document.project(), baseline); // the document keeps its project
        EXPECT_EQ(baseline->taskCurID(), 40);
        delete baseline;
    }
    setDateClockForTesting(std::nullopt);
}

// An operation that takes the drawing lock inside another one's must not release the outer lock.
TEST_F(SchedulingTest, DrawingLockNests)
{
    NotificationRecorder recorder(document.get(), {QStringLiteral("RefreshLockAllDrawNotifications")});
    project->lockDrawing();
    // Changing the direction takes and releases the lock itself. Inside the outer lock neither
    // step posts anything, so the list still holds the single "true"; the outermost release posts
    // "false".
    project->direction(kDirectionBackward);
    EXPECT_EQ(recorder.posts, QStringList{QStringLiteral("RefreshLockAllDrawNotifications:true")});
    project->unlockDrawing();
    EXPECT_EQ(recorder.posts, QStringList({QStringLiteral("RefreshLockAllDrawNotifications:true"),
                                           QStringLiteral("RefreshLockAllDrawNotifications:false")}));
    EXPECT_FALSE(project->isDrawingLocked());
}

TEST_F(SchedulingTest, BaselineMarksItsOwnDocumentEdited)
{
    VLDocument other;
    // A second document with a project of its own shows whether the edit mark goes to the
    // baseline's document or to some other one.
    Project::initWithDefaultsAndTitle(QStringLiteral("Other"), &other);
    const int before = document->changeCount();
    project->setBase(std::make_unique<Project>(document.get()));
    EXPECT_EQ(document->changeCount(), before + 1);
    EXPECT_EQ(other.changeCount(), 0);
    EXPECT_TRUE(project->base());
}

TEST_F(SchedulingTest, StartDateInBackwardPlanningChangesNothing)
{
    project->direction(kDirectionBackward);
    const OptionalDate start = project->startDate();
    // Created after the switch to backward planning, so that posts made by the switch do not
    // count. The start setter must then leave both the undo snapshot and the drawing lock
    // untouched.
    NotificationRecorder recorder(document.get(), {QStringLiteral("UndoManagerAddChanges"),
                                                   QStringLiteral("RefreshLockAllDrawNotifications")});
    project->startDate(localDate(2026, 2, 2, 9, 0));
    EXPECT_TRUE(recorder.posts.isEmpty());
    EXPECT_EQ(project->startDate(), start);
}

TEST_F(SchedulingTest, ProjectCompletionWeighsTaskEfforts)
{
    const qint64 b = addTask();
    task(0)->setEffortValue(10 * 3600.0);
    task(0)->setEffortDoneValue(10 * 3600.0);
    task(b)->setEffortValue(30 * 3600.0);
    task(b)->setEffortDoneValue(20 * 3600.0);
    // Done effort over total effort: (10 + 20) / (10 + 30) hours is 75%. A plain mean of the two
    // tasks' 100% and 66.7% would give about 83%.
    EXPECT_DOUBLE_EQ(project->completed(), 75.0);
    EXPECT_EQ(project->completedStringValue(), QStringLiteral("75%"));
    // 0.12 of 40 hours is 0.3%. A project that has been started shows "<1%" where rounding would
    // say "0%".
    task(b)->setEffortDoneValue(30 * 3600.0 * 0.004);
    task(0)->setEffortDoneValue(0);
    EXPECT_EQ(project->completedStringValue(), QStringLiteral("<1%"));
}

TEST_F(SchedulingTest, StepChangesStayInsideTheirLimits)
{
    Task *t = task(0);
    // One step takes off 28800 seconds and stops at 60: 28000 would go below zero and gives 60,
    // 36000 gives 7200, and 28861 gives 61, just above the limit.
    const struct
    {
        double effort;
        double expected;
    } kEffort[] = {{28000, 60}, {36000, 7200}, {28861, 61}};
    for (const auto &c : kEffort) {
        t->effort(c.effort);
        t->minusEffort(0);
        EXPECT_EQ(t->effort(), c.expected);
    }
    t->effort(36000);
    t->completed(95);
    // 95 + 10 stops at 100, and 7 - 10 below stops at 0.
    t->addCompletion(10);
    EXPECT_FLOAT_EQ(t->completed(), 100.0f);
    t->completed(7);
    t->minusCompletion(10);
    EXPECT_FLOAT_EQ(t->completed(), 0.0f);
    t->taskCost(999999998.0);
    t->addTaskCost(5);
    // 999999998 + 5 would pass the ceiling, so the cost stays at 999999999.99.
    EXPECT_DOUBLE_EQ(t->taskCost(), 999999999.99);
    t->duration(28800);
    // The amount passed does not set the step here: even with -3600 the task grows by one 8-hour
    // day, from 28800 to 57600.
    t->addDuration(-3600);
    EXPECT_EQ(t->duration(), 2 * 28800.0);
    // Durations are held between 60 seconds and 72000000, which is 2500 days of 8 hours.
    t->duration(30);
    EXPECT_EQ(t->duration(), 60.0);
    t->duration(1e9);
    EXPECT_EQ(t->duration(), 72000000.0);
}

TEST_F(SchedulingTest, TaskTextsFollowTheCompletion)
{
    // The text rounds to a whole percent, with "<1%" for a started task below that. The status
    // goes by the actual value, so 99.5 reads "100%" but is still in progress.
    const struct
    {
        double percent;
        const char *text;
        const char *status;
    } kCases[] = {
        {0.0, "0%", "Not started"},   {0.4, "<1%", "In progress"},  {1.0, "1%", "In progress"},
        {37.5, "38%", "In progress"}, {99.4, "99%", "In progress"}, {99.5, "100%", "In progress"},
        {100.0, "100%", "Completed"},
    };
    Task *t = task(0);
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.percent);
        t->setEffortDoneValue(t->effort() * c.percent / 100.0);
        EXPECT_EQ(t->completedStringValue(), QString::fromLatin1(c.text));
        EXPECT_EQ(t->status(), QString::fromLatin1(c.status));
    }
}

TEST_F(SchedulingTest, CopyBufferWritesTitlesInOutlineOrder)
{
    const qint64 b = addTask();
    const qint64 c = addTask();
    task(0)->setTitle(QStringLiteral("Design"));
    task(b)->setTitle(QStringLiteral("Build"));
    task(c)->setTitle(QString());
    DataContainer *shared = document->dataContainer();
    // The text follows the outline rather than the order passed in, and a repeated identifier
    // gives one line.
    EXPECT_EQ(shared->copyTextForTaskIDs({b, 0, 0}), QStringLiteral("Design\nBuild"));
    EXPECT_EQ(shared->copyTextForTaskIDs({c}), QString());
    // An empty title adds no line, and neither does an identifier the project does not hold, such
    // as c + 100.
    EXPECT_EQ(shared->copyTextForTaskIDs({c, c + 100, c}), QString());
    shared->setTasksIDsForCopy({b, 0, 0});
    // The stored list keeps order and repeats as given; sorting and dropping repeats happen when
    // the text is built.
    EXPECT_EQ(shared->tasksIDsForCopy(), QList<qint64>({b, 0, 0}));
    EXPECT_EQ(shared->projectDateFormatter(), shared->projectDateFormatter());
}

TEST_F(SchedulingTest, MovingIntoALaterGroupMovesTheStart)
{
    auto owned = std::make_unique<FakeGroup>(document.get(), project->takeTaskID(), 1);
    FakeGroup *group = owned.get();
    // The group starts two days after task 0, so joining it has to push the task to the group's
    // start.
    group->setStartDateValue(localDate(2026, 1, 7, 9, 0));
    group->setEndDateValue(localDate(2026, 1, 9, 18, 0));
    project->addTask(std::move(owned));
    NotificationRecorder recorder(document.get(), {QStringLiteral("RefreshLockAllDrawNotifications"),
                                                   QStringLiteral("ChangeTask")});
    task(0)->father(group->uniqueID());
    EXPECT_EQ(task(0)->father(), group->uniqueID());
    EXPECT_EQ(task(0)->startDate(), localDate(2026, 1, 7, 9, 0));
    // Checked first because the lines below index into the list. The posts between the lock's
    // opening and closing are left open, but "ChangeTask" has to come after the release.
    ASSERT_GE(recorder.posts.size(), 3);
    EXPECT_EQ(recorder.posts.first(), QStringLiteral("RefreshLockAllDrawNotifications:true"));
    EXPECT_EQ(recorder.posts.at(recorder.posts.size() - 2), QStringLiteral("RefreshLockAllDrawNotifications:false"));
    EXPECT_EQ(recorder.posts.last(), QStringLiteral("ChangeTask:0"));

    recorder.posts.clear();
    task(0)->father(group->uniqueID()); // the same parent: nothing at all
    EXPECT_TRUE(recorder.posts.isEmpty());
    const qint64 b = addTask();
    task(b)->father(0); // a plain task is no parent
    EXPECT_EQ(task(b)->father(), -1);
}

TEST_F(SchedulingTest, ReloadingAnUnchangedViewPostsNothing)
{
    NotificationRecorder recorder(document.get(), {QStringLiteral("ReloadAllRowsInGanttView")});
    project->reloadTasks();
    EXPECT_TRUE(recorder.posts.isEmpty());
    std::vector<std::unique_ptr<TaskProtocolMTG>> imported;
    for (int i = 0; i < 3; ++i) {
        imported.push_back(Task::initWithDefaultsAndTitle(QStringLiteral("I%1").arg(i), -1, -1, document.get()));
        imported.back()->currentPosition(i + 1); // the importer places what it reads
    }
    project->addTasksObjects(std::move(imported));
    EXPECT_EQ(project->tasks().size(), 4);
    // The three imported tasks take identifiers 1 to 3 and sit at positions 1 to 3, so the last
    // one is numbered "4".
    EXPECT_EQ(task(3)->WBSString(), QStringLiteral("4"));
}

TEST_F(SchedulingTest, ChildlessGroupBecomesATaskUnderItsIdentifier)
{
    auto owned = std::make_unique<FakeGroup>(document.get(), project->takeTaskID(), 1);
    // Read before the move, after which the owner is empty. The identifier is also what finds the
    // task again once the conversion has replaced the object.
    const qint64 g = owned->uniqueID();
    owned->setTitle(QStringLiteral("Phase"));
    owned->setStartDateValue(localDate(2026, 1, 7, 9, 0));
    owned->setEndDateValue(localDate(2026, 1, 9, 18, 0));
    project->addTask(std::move(owned));
    ASSERT_TRUE(Relation::createDefaultFrom(0, g, document.get()));
    NotificationRecorder recorder(document.get(), {QStringLiteral("RedrawRowExceptRelations"),
                                                   QStringLiteral("IsTransformTask")});
    project->transformTask(g, kTaskKind);
    // Fetched anew because the conversion puts a different object under the same identifier.
    // Title, position and the relation to task 0 have to carry over to it.
    Task *converted = task(g);
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->title(), QStringLiteral("Phase"));
    EXPECT_EQ(converted->currentPosition(), 1);
    EXPECT_EQ(converted->relations().size(), 1);
    // The group's span from 7 to 9 January is not taken over; the new task has one working day and
    // keeps just the group's start.
    EXPECT_EQ(converted->duration(), 28800.0);
    EXPECT_EQ(converted->startDate(), localDate(2026, 1, 7, 9, 0)); // the group's start
    EXPECT_TRUE(brokenRelationBounds(project).isEmpty());
    EXPECT_EQ(project->tasks().value(g), converted);
    EXPECT_EQ(recorder.posts, QStringList({QStringLiteral("RedrawRowExceptRelations:%1").arg(g),
                                           QStringLiteral("IsTransformTask:%1").arg(g)}));
    recorder.posts.clear();
    project->transformTask(g, kTaskKind); // already a task: nothing
    EXPECT_TRUE(recorder.posts.isEmpty());
    // The same pointer shows that the task was left in place, not replaced by an equal one.
    EXPECT_EQ(task(g), converted);
}

// Lookup by identifier answers what the project holds through every way in and out: added, copied,
// converted, released and put back, removed, and identifiers far beyond the others.
TEST_F(SchedulingTest, LookupsFollowEveryWayATaskComesAndGoes)
{
    // Walks the tasks the project holds and asks for each by identifier. Identifiers that must
    // find nothing are outside its reach, so they are checked separately at the end.
    auto agrees = [this](const char *step) {
        SCOPED_TRACE(step);
        for (const auto &[id, held] : project->allTasks())
            EXPECT_EQ(project->taskFromID(id), held.get()) << id;
    };
    const qint64 b = addTask();
    const qint64 c = addTask();
    agrees("added");
    auto far = Task::initWithDefaultsAndTitle(QStringLiteral("Far"), -1, -1, document.get());
    // One identifier far above the others leaves a wide gap, which the lookup must cope with. It
    // also pushes the counter on, so the next task gets 1000001.
    far->setUniqueID(1'000'000);
    project->addTask(std::move(far));
    const qint64 afterFar = addTask();
    EXPECT_EQ(afterFar, 1'000'001);
    agrees("far identifiers");
    const QList<qint64> copies = project->copyTasks({b}, c, true);
    ASSERT_EQ(copies.size(), 1);
    agrees("copied");
    project->transformTask(c, kMileStoneKind);
    ASSERT_TRUE(project->taskFromID(c));
    EXPECT_TRUE(project->taskFromID(c)->isMileStone());
    agrees("converted");
    // Releasing hands ownership to the caller without destroying the task. The lookup answers null
    // until it is put back, and then gives the same object at the same address.
    std::unique_ptr<TaskProtocolMTG> released = project->releaseTaskObject(b);
    TaskProtocolMTG *raw = released.get();
    EXPECT_EQ(project->taskFromID(b), nullptr);
    project->addTask(std::move(released));
    EXPECT_EQ(project->taskFromID(b), raw);
    project->removeTask(copies.first());
    project->removeTask(1'000'000);
    agrees("removed");
    // Besides the two removed tasks, this asks for 999999, an unused identifier inside the gap,
    // and for -1, the value that stands for no parent.
    for (qint64 gone : {copies.first(), qint64(1'000'000), qint64(999'999), qint64(-1)})
        EXPECT_EQ(project->taskFromID(gone), nullptr) << gone;
}
