/*
 * Checks the organizer's edits on a whole selection: linking and unlinking tasks, and assigning,
 * removing and clearing resources. A test builds a small outline from a text such as "A,B,C", sets
 * the selected ids, runs one edit, then looks at the project, the undo steps, the change count and
 * the posted notifications. The rule running through them is that an edit which changes something
 * adds one undo step, and one which changes nothing adds none, whatever it returns. Selections are
 * set again before many edits, because an edit may rewrite them.
 */
#include "EditingFixture.h"

#include "model/Staff.h"

namespace editingtest {
namespace {

class BulkEditsTest : public EditingTest
{
protected:
    // Gives the links as sorted titles such as "A->B", so expectations depend neither on ids nor
    // on the order in which relations are stored. Both ends of a relation must still be in the
    // project, since the tasks found are used without a null check.
    QStringList relations() const
    {
        QStringList result;
        for (const auto &[rid, relation] : project->allRelations())
            result << project->taskFromID(relation->from())->title() + QStringLiteral("->")
                          + project->taskFromID(relation->to())->title();
        result.sort();
        return result;
    }
    // The edits are expected to leave both blocking flags lowered when they return, including
    // edits that found nothing to do. A flag left up would carry over into whatever is done next
    // on the project.
    void expectFlagsDown() const
    {
        EXPECT_FALSE(project->blockOperation());
        EXPECT_FALSE(project->blockCalculatingCriticalPath());
    }
};

TEST_F(BulkEditsTest, ConnectChainsTheSelectionInOutlineOrder)
{
    build(QStringLiteral("A,B,C"));
    NotificationRecorder posts(document.get(), {QStringLiteral("ChangeRelationsCount"), QStringLiteral("PConnectTasks")});
    // Out of order and with A twice: the edit must sort by outline position and drop the repeat,
    // giving A, B, C and so the two links A->B and B->C.
    organizer->setSelectedTaskID(idsOf({"C", "A", "B", "A"}));
    ASSERT_TRUE(organizer->connectSelectedTasksWithConnectType(kFinishToStart));
    EXPECT_EQ(relations(), (QStringList{"A->B", "B->C"}));
    EXPECT_EQ(organizer->selectedTaskID(), idsOf({"A", "B", "C"}));
    EXPECT_EQ(project->lastTaskEditedID(), id("C"));
    // Two links are made, yet each notification is posted once, and in this order.
    EXPECT_EQ(posts.posts, (QStringList{"ChangeRelationsCount", "PConnectTasks"}));
    // Both links share one undo step, which is why a single undo below removes the two of them.
    EXPECT_EQ(undo->undoArr().size(), 1u);
    EXPECT_EQ(document->changeCount(), 1);
    expectFlagsDown();
    doUndo();
    EXPECT_TRUE(relations().isEmpty());
    doRedo();
    EXPECT_EQ(relations(), (QStringList{"A->B", "B->C"}));
}

TEST_F(BulkEditsTest, ConnectThatChangesNothingLeavesNoStep)
{
    build(QStringLiteral("A,B"));
    organizer->setSelectedTaskID(idsOf({"A"}));
    // One selected id is too few to link, and the edit refuses with false.
    EXPECT_FALSE(organizer->connectSelectedTasksWithConnectType(kFinishToStart));
    // The same task twice: nothing to link, but the edit runs and lifts its flags.
    organizer->setSelectedTaskID(idsOf({"A", "A"}));
    // Two entries pass the check on the number selected even though they name one task, so the
    // result is true while no step is added. The return value does not tell whether anything
    // changed.
    EXPECT_TRUE(organizer->connectSelectedTasksWithConnectType(kFinishToStart));
    expectFlagsDown();
    EXPECT_TRUE(undo->undoArr().empty());
    EXPECT_EQ(document->changeCount(), 0);
    // A second identical connect finds the relation there already.
    organizer->setSelectedTaskID(idsOf({"A", "B"}));
    ASSERT_TRUE(organizer->connectSelectedTasksWithConnectType(kFinishToStart));
    ASSERT_EQ(undo->undoArr().size(), 1u);
    organizer->setSelectedTaskID(idsOf({"A", "B"}));
    ASSERT_TRUE(organizer->connectSelectedTasksWithConnectType(kFinishToStart));
    // Still the one step and the one change from the first connect.
    EXPECT_EQ(undo->undoArr().size(), 1u);
    EXPECT_EQ(document->changeCount(), 1);
}

// The selection only decides whether the edit may run; the direction comes from the arguments.
// With C selected before A, the link still goes from A to C.
TEST_F(BulkEditsTest, ConnectFromToNeedsTwoSelected)
{
    build(QStringLiteral("A,B,C"));
    organizer->setSelectedTaskID(idsOf({"A"}));
    EXPECT_FALSE(organizer->connectFrom(id("A"), id("C"), kStartToStart));
    organizer->setSelectedTaskID(idsOf({"C", "A"}));
    EXPECT_TRUE(organizer->connectFrom(id("A"), id("C"), kStartToStart));
    EXPECT_EQ(relations(), QStringList{"A->C"});
    EXPECT_EQ(project->lastTaskEditedID(), id("C"));
    expectFlagsDown();
}

TEST_F(BulkEditsTest, DisconnectRemovesOnlyRelationsBetweenSelected)
{
    build(QStringLiteral("A,B,C,D"));
    // These links are made directly and not through the organizer, so the number of steps is taken
    // after them and the checks count from there.
    Relation::createDefaultFrom(id("A"), id("B"), kFinishToStart, document.get());
    Relation::createDefaultFrom(id("B"), id("D"), kFinishToStart, document.get());
    Relation::createDefaultFrom(id("D"), id("C"), kFinishToStart, document.get());
    const size_t steps = undo->undoArr().size();
    organizer->setSelectedTaskID(idsOf({"A", "B", "C"}));
    ASSERT_TRUE(organizer->disconnectTasks());
    // Only A->B has both ends in the selection. B->D and D->C each touch D, which is not selected,
    // and stay.
    EXPECT_EQ(relations(), (QStringList{"B->D", "D->C"}));
    EXPECT_EQ(undo->undoArr().size(), steps + 1);
    expectFlagsDown();
    // Nothing between the selected tasks any more: no step.
    ASSERT_TRUE(organizer->disconnectTasks());
    EXPECT_EQ(undo->undoArr().size(), steps + 1);
    expectFlagsDown();
    doUndo();
    EXPECT_EQ(relations(), (QStringList{"A->B", "B->D", "D->C"}));
}

TEST_F(BulkEditsTest, AssignAndUnassignOneResource)
{
    build(QStringLiteral("A,B,C"));
    const qint64 worker = project->addResource();
    // The id is taken while C still exists, because it is needed afterwards as a selected id that
    // no longer has a task.
    const qint64 gone = id("C");
    project->removeTask(gone);
    NotificationRecorder posts(document.get(), {QStringLiteral("PAssignmentsChange")});
    organizer->setSelectedTaskID({id("B"), gone, id("A")});
    EXPECT_TRUE(organizer->selectAssignments(worker));
    // The removed task's id is dropped from the selection, and the rest is put in outline order.
    EXPECT_EQ(organizer->selectedTaskID(), idsOf({"A", "B"}));
    EXPECT_TRUE(project->taskFromID(id("A"))->resources().contains(worker));
    EXPECT_TRUE(project->taskFromID(id("B"))->resources().contains(worker));
    // An assignment is held on both sides, by the task and by the resource, and the two must
    // agree.
    EXPECT_EQ(project->resourceFromID(worker)->tasks().size(), 2);
    EXPECT_EQ(posts.posts, QStringList{"PAssignmentsChange"});
    EXPECT_EQ(undo->undoArr().size(), 1u);
    // Assigning again changes nothing.
    EXPECT_TRUE(organizer->selectAssignments(worker));
    EXPECT_EQ(undo->undoArr().size(), 1u);
    organizer->setSelectedTaskID(idsOf({"B"}));
    EXPECT_TRUE(organizer->deleteAssignments(worker));
    EXPECT_FALSE(project->taskFromID(id("B"))->resources().contains(worker));
    EXPECT_EQ(undo->undoArr().size(), 2u);
    organizer->setSelectedTaskID({});
    // An empty selection still returns true here and adds no step, whereas clearAssignments
    // returns false for it.
    EXPECT_TRUE(organizer->selectAssignments(worker));
    EXPECT_EQ(undo->undoArr().size(), 2u);
}

TEST_F(BulkEditsTest, ClearAssignments)
{
    build(QStringLiteral("A,B,C"));
    const qint64 worker = project->addResource();
    const qint64 helper = project->addResource();
    NotificationRecorder posts(document.get(), {QStringLiteral("PAssignmentsChange")});
    // Nothing to clear: no step, no unsaved change, no announcement.
    organizer->setSelectedTaskID({});
    EXPECT_FALSE(organizer->clearAssignments());
    organizer->setSelectedTaskID(idsOf({"A", "B"}));
    EXPECT_FALSE(organizer->clearAssignments());
    EXPECT_TRUE(undo->undoArr().empty());
    EXPECT_EQ(document->changeCount(), 0);
    EXPECT_TRUE(posts.posts.isEmpty());

    // Assigning straight on the tasks adds no undo step and posts nothing, so the single step and
    // single post checked below belong to the clearing alone.
    project->taskFromID(id("A"))->addResourceWithID(worker);
    project->taskFromID(id("A"))->addResourceWithID(helper);
    project->taskFromID(id("C"))->addResourceWithID(worker);
    EXPECT_TRUE(organizer->clearAssignments());
    EXPECT_TRUE(project->taskFromID(id("A"))->resources().isEmpty());
    // C holds the same worker but is not selected, so it keeps the assignment.
    EXPECT_TRUE(project->taskFromID(id("C"))->resources().contains(worker));
    EXPECT_EQ(posts.posts, QStringList{"PAssignmentsChange"});
    ASSERT_EQ(undo->undoArr().size(), 1u);
    doUndo();
    // Undo must bring back both resources on the task and also the task in the worker's own list.
    EXPECT_EQ(project->taskFromID(id("A"))->resources().size(), 2);
    EXPECT_TRUE(project->resourceFromID(worker)->tasks().contains(id("A")));
}

// An assignment edit on a group reaches the tasks of its inner groups too; what it did to them is
// what makes it an undo step and an unsaved change.
TEST_F(BulkEditsTest, AssignmentEditsThroughNestedGroupsAreUndoSteps)
{
    enum Edit { Assign, Remove, Clear };
    struct Case
    {
        const char *what;
        QStringList assignedFirst; // tasks that hold the resource before the edit
        QString selected;
        Edit edit;
        QStringList assignedAfter;
        // Whether the edit should add an undo step and mark the document as edited; false for the
        // cases where the inner tasks already are as the edit would leave them.
        bool step;
    };
    const Case cases[] = {
        {"assign to a group holding a group and a task", {}, "O", Assign, {"x", "y", "z"}, true},
        {"assign to a group holding only a group", {}, "W", Assign, {"q"}, true},
        {"assign where every inner task has it", {"x", "y", "z"}, "O", Assign, {"x", "y", "z"}, false},
        {"remove from a group holding only a group", {"q"}, "W", Remove, {}, true},
        {"remove from a group whose inner tasks lack it", {"z"}, "W", Remove, {"z"}, false},
        {"clear a group holding only a group", {"q"}, "W", Clear, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case runs the fixture's set-up and tear-down itself, since isDocumentEdited() and
        // the undo step of one case would otherwise spill into the next.
        SetUp();
        // Braces hold a group's children: O contains the group G with x and y, and the task z; W
        // contains only V, which contains q.
        build(QStringLiteral("O{G{x,y},z},W{V{q}}"));
        const qint64 worker = project->addResource();
        for (const QString &name : c.assignedFirst)
            project->taskFromID(id(name))->addResourceWithID(worker);
        const std::size_t steps = undo->undoArr().size();
        organizer->setSelectedTaskID(idsOf({c.selected}));

        if (c.edit == Assign)
            organizer->selectAssignments(worker);
        else if (c.edit == Remove)
            organizer->deleteAssignments(worker);
        else
            organizer->clearAssignments();

        // Collected in the fixed order x, y, z, q, which is the order the expected lists are
        // written in.
        QStringList assigned;
        for (const char *name : {"x", "y", "z", "q"}) {
            if (project->taskFromID(id(QLatin1String(name)))->resources().contains(worker))
                assigned << QLatin1String(name);
        }
        EXPECT_EQ(assigned, c.assignedAfter);
        EXPECT_EQ(undo->undoArr().size(), steps + (c.step ? 1 : 0));
        EXPECT_EQ(document->isDocumentEdited(), c.step);
        if (c.step) {
            // Undo takes back this edit, not the one before.
            doUndo();
            for (const char *name : {"x", "y", "z", "q"}) {
                EXPECT_EQ(project->taskFromID(id(QLatin1String(name)))->resources().contains(worker),
                          c.assignedFirst.contains(QLatin1String(name)))
                    << name;
            }
        }
        TearDown();
    }
}

// An organizer without a document must get through each call without touching a project. The
// results differ by method: connecting, disconnecting and clearing return false, while assigning,
// undo and redo return true.
TEST_F(BulkEditsTest, WithoutDocumentNothingHappens)
{
    ProjectOrganizer alone;
    alone.setSelectedTaskID({1, 2});
    EXPECT_FALSE(alone.connectSelectedTasksWithConnectType(0));
    EXPECT_FALSE(alone.disconnectTasks());
    EXPECT_TRUE(alone.selectAssignments(0));
    EXPECT_FALSE(alone.clearAssignments());
    EXPECT_TRUE(alone.undo());
    EXPECT_TRUE(alone.redo());
}

} // namespace
} // namespace editingtest
