/*
 * Exercises undo and redo by asking for snapshots through notifications, editing the plan and
 * comparing it after stepping back and forth. A snapshot is taken before the edit, so undo returns
 * to the state it holds, and redo returns to the state that was current when undo ran. A snapshot
 * can also wait in a buffer, to be moved to the list as a step or dropped. The later tests cover
 * what has to stay consistent around a restored plan: selection, filter, assignments, loads,
 * costs, group tallies, the tree and the settings. Tasks and resources are looked up again by id
 * after an undo, because a restore may rebuild the objects.
 */
#include "EditingFixture.h"
#include "scheduling/KeptValuesCheck.h"

#include "model/Staff.h"
#include "model/TMTimePeriodCollection.h"

namespace editingtest {
namespace {

class UndoRedoTest : public EditingTest
{
protected:
    // The base set-up has to run first, since build works on the fixture's document and project.
    // Tests that need another plan call build again.
    void SetUp() override
    {
        EditingTest::SetUp();
        build(QStringLiteral("A,B,C"));
    }
    // The last argument decides which document the request is for; left null, it is the fixture's
    // own document. The object carries a value where the notification needs one, such as true or
    // false for the refresh lock.
    void post(const QString &name, const QVariant &object = {}, VLDocument *to = nullptr)
    {
        NotificationCenter::defaultCenter().postNotification(name, object, to ? to : document.get());
    }
    void rename(const QString &name, const QString &title)
    {
        project->taskFromID(id(name))->setTitle(title);
    }
    void assignToAAndC(qint64 resource)
    {
        for (const char *name : {"A", "C"})
            project->taskFromID(id(QLatin1String(name)))->addResourceWithID(resource);
    }
    // One undo step that lengthens A to three days, and adds a task (which has undo rebuild the plan).
    void lengthenA(bool addTask)
    {
        // The snapshot comes before both edits, so a single undo takes back the new duration and
        // the added task together.
        post(QStringLiteral("UndoManagerAddChanges"));
        // 3 * 8 * 3600 is 86400 seconds, three working days of eight hours, not one calendar day.
        task(id(QStringLiteral("A")))->setDurationWithNumber(3 * 8 * 3600.0);
        if (addTask)
            project->addNewTask(kTaskKind, -1);
    }
};

// While a buffer is pending, requests to add changes record nothing, so the three posts leave the
// list empty. Moving the buffer then makes one step and raises the change count to 1. Undo brings
// back the title A because the buffer was filled before the rename, not when it was moved.
TEST_F(UndoRedoTest, BufferedChangeIsOneStep)
{
    post(QStringLiteral("UndoManagerAddProjectToBuffer"));
    rename(QStringLiteral("A"), QStringLiteral("A1"));
    for (int i = 0; i < 3; ++i)
        post(QStringLiteral("UndoManagerAddChanges"));
    EXPECT_TRUE(undo->undoArr().empty());
    post(QStringLiteral("UndoManagerMoveBufferProjectToList"));
    EXPECT_EQ(undo->undoArr().size(), 1u);
    EXPECT_FALSE(undo->hasBuffer());
    EXPECT_EQ(document->changeCount(), 1);
    doUndo();
    EXPECT_EQ(outline(), QStringLiteral("A,B,C"));
}

TEST_F(UndoRedoTest, CleanedBufferRecordsNothingAndKeepsRedo)
{
    post(QStringLiteral("UndoManagerAddChanges"));
    rename(QStringLiteral("A"), QStringLiteral("A1"));
    doUndo();
    // One redo entry has to exist here, or the checks that it is kept by a cleaned buffer and lost
    // by a move would prove nothing.
    ASSERT_EQ(undo->redoArr().size(), 1u);
    post(QStringLiteral("UndoManagerAddProjectToBuffer"));
    post(QStringLiteral("UndoManagerCleanBuffer"));
    EXPECT_TRUE(undo->undoArr().empty());
    EXPECT_EQ(undo->redoArr().size(), 1u);
    // Moving without a pending buffer records nothing but empties the redo list.
    post(QStringLiteral("UndoManagerMoveBufferProjectToList"));
    EXPECT_TRUE(undo->undoArr().empty());
    EXPECT_TRUE(undo->redoArr().empty());
}

// The second request overwrites the pending snapshot. By then A is already called A1, so undo
// takes back the renaming of B but not that of A, and with one step recorded nothing is left to
// undo.
TEST_F(UndoRedoTest, SecondBufferReplacesTheFirst)
{
    post(QStringLiteral("UndoManagerAddProjectToBuffer"));
    rename(QStringLiteral("A"), QStringLiteral("A1"));
    post(QStringLiteral("UndoManagerAddProjectToBuffer"));
    rename(QStringLiteral("B"), QStringLiteral("B1"));
    post(QStringLiteral("UndoManagerMoveBufferProjectToList"));
    doUndo();
    EXPECT_EQ(outline(), QStringLiteral("A1,B,C"));
    EXPECT_FALSE(undo->undoButtonEnabled());
    EXPECT_TRUE(undo->redoButtonEnabled());
}

// Under the lock, snapshot requests, buffering and undo have no effect, and the undo button stays
// as it was. The step recorded before the lock is still there, so the undo after unlocking
// restores the title A.
TEST_F(UndoRedoTest, LockIgnoresSnapshotsUndoAndButtons)
{
    post(QStringLiteral("UndoManagerAddChanges"));
    rename(QStringLiteral("A"), QStringLiteral("A1"));
    ASSERT_TRUE(undo->undoButtonEnabled());
    post(QStringLiteral("RefreshLockAllDrawNotifications"), true);
    post(QStringLiteral("UndoManagerAddChanges"));
    post(QStringLiteral("UndoManagerAddProjectToBuffer"));
    doUndo();
    EXPECT_EQ(undo->undoArr().size(), 1u);
    EXPECT_FALSE(undo->hasBuffer());
    EXPECT_EQ(outline(), QStringLiteral("A1,B,C"));
    EXPECT_TRUE(undo->undoButtonEnabled());
    post(QStringLiteral("RefreshLockAllDrawNotifications"), false);
    doUndo();
    EXPECT_EQ(outline(), QStringLiteral("A,B,C"));
}

// Cleaning is ignored under the lock as well, so a buffer filled earlier outlives it.
TEST_F(UndoRedoTest, BufferPendingBeforeLockStaysPending)
{
    post(QStringLiteral("UndoManagerAddProjectToBuffer"));
    post(QStringLiteral("RefreshLockAllDrawNotifications"), true);
    post(QStringLiteral("UndoManagerCleanBuffer"));
    post(QStringLiteral("RefreshLockAllDrawNotifications"), false);
    EXPECT_TRUE(undo->hasBuffer());
}

TEST_F(UndoRedoTest, OtherDocumentsRequestsAreIgnored)
{
    VLDocument other;
    other.setSchedulingEnvironment(std::make_unique<WeekScheduleEnvironment>());
    Project::initWithDefaultsAndTitle(QStringLiteral("Other"), &other);
    UndoRedoManager *otherUndo = other.undoManager();
    post(QStringLiteral("UndoManagerAddChanges"), {}, &other);
    // Posted without a document, the request reaches neither manager: the fixture's list stays
    // empty and the other document keeps the one step from the post above.
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("UndoManagerAddChanges"));
    EXPECT_TRUE(undo->undoArr().empty());
    EXPECT_EQ(otherUndo->undoArr().size(), 1u);
    EXPECT_EQ(document->changeCount(), 0);
    EXPECT_EQ(other.changeCount(), 1);
}

TEST_F(UndoRedoTest, UndoAnnouncesAndReselects)
{
    organizer->setSelectedTaskID(idsOf({"B"}));
    // The selection is recorded before the snapshot, so the step knows B as the task to go back
    // to.
    project->recordLastSelectedTask();
    post(QStringLiteral("UndoManagerAddChanges"));
    rename(QStringLiteral("B"), QStringLiteral("B1"));
    // The recorder starts after the snapshot and the rename, so its list begins with what the undo
    // posts.
    NotificationRecorder posts(document.get(), {QStringLiteral("SelectTask"), QStringLiteral("PDidUndo"),
                                                QStringLiteral("PDidRedo"), QStringLiteral("MoveRowToVisibleRect"),
                                                QStringLiteral("ReloadAllResourceView")});
    doUndo();
    EXPECT_EQ(posts.posts.size(), 4);
    // Reading with value() gives an empty string when the list is too short, so a missing post
    // fails the comparison instead of reading past the end.
    EXPECT_TRUE(posts.posts.value(1).startsWith(QStringLiteral("PDidUndo")));
    EXPECT_EQ(posts.posts.value(3), QStringLiteral("ReloadAllResourceView"));
    EXPECT_EQ(document->changeCount(), 0);
    doRedo();
    EXPECT_EQ(outline(), QStringLiteral("A,B1,C"));
    EXPECT_EQ(document->changeCount(), 1);
    EXPECT_TRUE(posts.posts.contains(QStringLiteral("ReloadAllResourceView")));
}

TEST_F(UndoRedoTest, StepWithoutChangedTaskPostsOnlyDidUndo)
{
    // With no last edited task in the snapshot there is nothing to reselect, so neither SelectTask
    // nor ReloadAllResourceView is posted.
    project->setLastTaskEditedID(std::nullopt);
    post(QStringLiteral("UndoManagerAddChanges"));
    NotificationRecorder posts(document.get(), {QStringLiteral("SelectTask"), QStringLiteral("PDidUndo"),
                                                QStringLiteral("ReloadAllResourceView")});
    doUndo();
    EXPECT_EQ(posts.posts, QStringList{QStringLiteral("PDidUndo")});
}

// Path, title, base and filter belong to the present project and are not taken back by an undo,
// although all four are set after the snapshot.
TEST_F(UndoRedoTest, PresentPathTitleBaseAndFilterSurvive)
{
    post(QStringLiteral("UndoManagerAddChanges"));
    rename(QStringLiteral("A"), QStringLiteral("A1"));
    project->setPath(QStringLiteral("/plans"));
    project->setTitle(QStringLiteral("Renamed"));
    auto base = std::make_unique<Project>(document.get());
    // The address is taken before the pointer is moved away, so that the check after the undo can
    // tell the same base object from an equal copy.
    Project *baseRaw = base.get();
    project->setBase(std::move(base));
    project->filter(10);
    doUndo();
    EXPECT_EQ(project->path(), QStringLiteral("/plans"));
    EXPECT_EQ(project->title(), QStringLiteral("Renamed"));
    EXPECT_EQ(project->base(), baseRaw);
    EXPECT_EQ(project->filter(), 10);
    // The filter is still in force on the restored plan: it hides all three tasks from tasks(),
    // while a lookup by id still finds A with its old title.
    EXPECT_TRUE(project->tasks().isEmpty());
    EXPECT_EQ(project->taskFromID(id("A"))->title(), QStringLiteral("A"));
}

TEST_F(UndoRedoTest, UndoingAResourceDeletionBringsBackItsAssignments)
{
    const qint64 worker = project->addResource();
    project->taskFromID(id("A"))->addResourceWithID(worker);
    project->taskFromID(id("C"))->addResourceWithID(worker);
    post(QStringLiteral("UndoManagerAddChanges"));
    project->removeResource(worker);
    ASSERT_FALSE(project->taskFromID(id("A"))->resources().contains(worker));
    doUndo();
    ASSERT_NE(project->resourceFromID(worker), nullptr);
    EXPECT_TRUE(project->taskFromID(id("A"))->resources().contains(worker));
    EXPECT_TRUE(project->taskFromID(id("C"))->resources().contains(worker));
    // An assignment is kept on both sides, so the resource has to list A and C again just as the
    // two tasks list the resource.
    EXPECT_EQ(project->resourceFromID(worker)->tasks(), (QSet<qint64>{id("A"), id("C")}));
    EXPECT_EQ(project->resourceFromID(worker)->project(), project);
}

// A step leaves the resources' loads out: undoing gives them back as the restored tasks make them,
// whether the present project stays (dates only) or is rebuilt (a task added as well).
TEST_F(UndoRedoTest, UndoGivesBackTheLoadOfAssignedResources)
{
    const struct
    {
        const char *name;
        bool addTask;
    } cases[] = {{"dates only", false}, {"a task added too", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        build(QStringLiteral("A,B,C"));
        const qint64 worker = project->addResource();
        assignToAAndC(worker);
        project->resourceFromID(worker)->reloadData();
        const TMTimePeriodCollection before = project->resourceFromID(worker)->periodsForVisualDiagram();
        ASSERT_FALSE(before.periods().isEmpty());
        lengthenA(c.addTask);
        project->resourceFromID(worker)->reloadData();
        // The longer A must really change the load; otherwise the comparison after the undo would
        // pass without anything being restored.
        ASSERT_FALSE(project->resourceFromID(worker)->periodsForVisualDiagram() == before);
        doUndo();
        ASSERT_NE(project->resourceFromID(worker), nullptr);
        // No reloadData call comes between the undo and this check, so the undo itself has to
        // leave the load up to date.
        EXPECT_TRUE(project->resourceFromID(worker)->periodsForVisualDiagram() == before);
        // In the second case the plan had four tasks before the undo; the added one must be gone
        // again.
        EXPECT_EQ(project->allTasks().size(), 3u);
    }
}

// A step leaves a person's total cost out as well: undo and redo give back the cost of the tasks as
// they come back, whether the present project stays (dates only) or is rebuilt (a task added too).
TEST_F(UndoRedoTest, UndoAndRedoGiveBackAPersonsTotalCost)
{
    const struct
    {
        const char *name;
        bool addTask;
    } cases[] = {{"dates only", false}, {"a task added too", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        build(QStringLiteral("A,B,C"));
        const qint64 worker = project->addResource();
        auto *staff = dynamic_cast<Staff *>(project->resourceFromID(worker));
        ASSERT_NE(staff, nullptr);
        staff->costPerHour(40.0);
        staff->costToUse(7.5);
        assignToAAndC(worker);
        const double before = project->resourceFromID(worker)->totalCost();
        // Two assignments at 7.5 per use make 15 before any hour is charged, so a higher total
        // shows that hourly cost is included too.
        ASSERT_GT(before, 7.5 * 2);
        lengthenA(c.addTask);
        const double after = project->resourceFromID(worker)->totalCost();
        ASSERT_NE(after, before);
        doUndo();
        ASSERT_NE(project->resourceFromID(worker), nullptr);
        EXPECT_EQ(project->resourceFromID(worker)->totalCost(), before);
        doRedo();
        ASSERT_NE(project->resourceFromID(worker), nullptr);
        // The later total is compared exactly, as the redone tasks have to yield the same figure
        // that was read before the undo.
        EXPECT_EQ(project->resourceFromID(worker)->totalCost(), after);
    }
}

// What groups and items keep from their children's assignments answers for the restored plan, whether
// undo keeps the present objects (dates only) or rebuilds them (an assignment changed too).
TEST_F(UndoRedoTest, KeptTalliesAndRatesFollowAnUndo)
{
    const struct
    {
        const char *name;
        bool reassign;
    } cases[] = {{"dates only", false}, {"an assignment changed too", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        build(QStringLiteral("A,G{x,y,z}"));
        const qint64 ann = project->addResource();
        const qint64 bob = project->addResource();
        // The relations tie x to A and y to x, so moving A can carry on into the children of G.
        ASSERT_TRUE(Relation::createDefaultFrom(id("A"), id("x"), document.get()));
        ASSERT_TRUE(Relation::createDefaultFrom(id("x"), id("y"), document.get()));
        project->taskFromID(id("x"))->addResourceWithID(ann);
        project->taskFromID(id("y"))->addResourceWithID(ann);
        project->taskFromID(id("y"))->addResourceWithID(bob);
        // The kept values are checked before the snapshot and again after the edit, so a stale one
        // found later comes from the undo.
        ASSERT_TRUE(staleKeptValues(project).isEmpty());
        post(QStringLiteral("UndoManagerAddChanges"));
        if (c.reassign)
            project->taskFromID(id("y"))->removeResourceWithID(ann);
        task(id("A"))->startDate(workDay(2, 9));
        ASSERT_TRUE(staleKeptValues(project).isEmpty());
        doUndo();
        const QStringList stale = staleKeptValues(project);
        EXPECT_TRUE(stale.isEmpty()) << stale.join(QStringLiteral("; ")).toStdString();
        // G counts its children's assignments: ann works on x and y, giving 2.0, and bob on y
        // alone, giving 1.0. In the second case ann was taken off y, so the undo has to bring her
        // count back up from 1.0.
        EXPECT_EQ(project->taskFromID(id("G"))->resources(), (QHash<qint64, double>{{ann, 2.0}, {bob, 1.0}}));
    }
}

TEST_F(UndoRedoTest, TreeFollowsTheRestoredProject)
{
    select({QStringLiteral("B")});
    // No snapshot is requested here; moving the tasks records its own step, which the undo below
    // takes back.
    project->moveTasksRight(organizer->selectedTaskID());
    ASSERT_EQ(outline(), QStringLiteral("A{B},C"));
    doUndo();
    ASSERT_EQ(organizer->objectsTree().size(), 3);
    // Each node must point to the very task object the project now holds for that id, not to one
    // left from before the undo.
    for (const BranchTreeProject *node : organizer->objectsTree())
        EXPECT_EQ(node->task(), project->taskFromID(node->task()->uniqueID()));
}

// The settings are part of a step: a setter that asks for a snapshot is undone and redone like a
// plan edit, saved chart position included, and the settings keep serving the rebuilt project.
TEST_F(UndoRedoTest, SettingsChangesAreUndoneAndRedone)
{
    struct Case
    {
        const char *name;
        std::function<quint64(const ProjectSettings &)> read;
        // Each change picks a value other than the present one, for example 4 becomes 3 and
        // anything else becomes 4, so before and after differ whatever the settings start with.
        std::function<void(ProjectSettings &)> change;
    };
    const std::vector<Case> cases{
        {"granuality", [](const ProjectSettings &s) { return s.granularity(); },
         [](ProjectSettings &s) { s.granularity(s.granularity() == 4 ? 3 : 4); }},
        {"colorTheme", [](const ProjectSettings &s) { return s.colorTheme(); },
         [](ProjectSettings &s) { s.colorTheme(s.colorTheme() == 5 ? 4 : 5); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const quint64 before = c.read(*document->projectSettings());
        document->projectSettings()->setPosition(QPointF(12, 34));
        // The cases share one plan and one undo list, so steps are counted relative to what
        // earlier cases left.
        const size_t steps = undo->undoArr().size();
        c.change(*document->projectSettings());
        ASSERT_EQ(undo->undoArr().size(), steps + 1);
        const quint64 after = c.read(*document->projectSettings());
        ASSERT_NE(after, before);
        // This second position must not become a step of its own, or the undo below would take
        // back the position alone. Undo gives the position held in the snapshot, (12, 34), and
        // redo the one current when undo ran, (56, 78).
        document->projectSettings()->setPosition(QPointF(56, 78));

        doUndo();
        EXPECT_EQ(c.read(*document->projectSettings()), before);
        EXPECT_EQ(document->projectSettings()->position(), QPointF(12, 34));
        EXPECT_EQ(document->projectSettings()->document(), document.get());
        // The project and the settings must share one calendar object after the restore, so the
        // pointers are compared.
        EXPECT_EQ(project->projectCalendar(), document->projectSettings()->calendar().get());
        doRedo();
        EXPECT_EQ(c.read(*document->projectSettings()), after);
        EXPECT_EQ(document->projectSettings()->position(), QPointF(56, 78));
        EXPECT_EQ(outline(), QStringLiteral("A,B,C"));
    }
}

} // namespace
} // namespace editingtest
