/*
 * Checks which relations may exist and what a refused one leaves behind. Relations are created,
 * retyped, re-ended and removed through the model, and a change that would close a loop, repeat a
 * relation or tie a group to its own content must be turned down. The tests compare counters,
 * relation sets and undo notifications around such attempts, since a refusal must use up no id and
 * store no undo step. Loops are also sought through parent groups and along a very long chain.
 */
#include "SchedulingFixture.h"

using namespace schedtest;

namespace {

// A snapshot of what creating a relation touches, taken before and after an attempt and compared
// as a whole.
struct Counters
{
    // The next relation id; a refused attempt must not consume one.
    qint64 relationCurID;
    size_t relationCount;
    IdentifierSet relationsOfA;
    IdentifierSet relationsOfB;
    // Compares member by member, so a field added here joins the check without further code.
    bool operator==(const Counters &) const = default;
};

// Reads tasks 0 and 1 by fixed id, so both must exist before it is called.
Counters countersOf(const Project *project)
{
    return {project->relationCurID(), project->allRelations().size(), project->taskFromID(0)->relations(),
            project->taskFromID(1)->relations()};
}

} // namespace

// Each refusal leaves the counter, the relation table and both tasks as they were, and takes no
// undo snapshot.
TEST_F(SchedulingTest, RefusedRelationsChangeNothing)
{
    const qint64 b = addTask();
    // The case table and countersOf name the second task by the literal id 1.
    ASSERT_EQ(b, 1);
    Relation *first = Relation::createDefaultFrom(0, b, kFinishToStart, 0.0, document.get());
    ASSERT_TRUE(first);

    const struct
    {
        const char *what;
        qint64 from;
        qint64 to;
        quint64 type;
        // A duplicate is answered with the relation already there, whereas the other refusals
        // return null. Callers therefore can't take a non-null result as proof that something was
        // created.
        bool answersExisting;
    } kCases[] = {
        {"self", 0, 0, kFinishToStart, false},
        {"loop", 1, 0, kFinishToStart, false},
        {"loop of another type", 1, 0, kStartToStart, false},
        {"duplicate", 0, 1, kFinishToStart, true},
        {"missing task", 0, 42, kFinishToStart, false},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.what);
        const Counters before = countersOf(project);
        // A fresh recorder for each case, so one case's posts can't be counted against the next.
        NotificationRecorder recorder(document.get(), {QStringLiteral("UndoManagerAddChanges")});
        Relation *result = Relation::createDefaultFrom(c.from, c.to, c.type, 0.0, document.get());
        EXPECT_EQ(result, c.answersExisting ? first : nullptr);
        EXPECT_TRUE(countersOf(project) == before);
        EXPECT_TRUE(recorder.posts.isEmpty());
    }
    // Another type between the same tasks in the same direction is accepted.
    EXPECT_TRUE(Relation::createDefaultFrom(0, b, kStartToStart, 0.0, document.get()));
    // The first relation took id 0 and this one id 1; the five refusals in between took none.
    EXPECT_EQ(project->relationCurID(), 2);
}

TEST_F(SchedulingTest, RelationIntoAGroupThatHoldsThePredecessorIsRefused)
{
    auto group = std::make_unique<FakeGroup>(document.get(), project->takeTaskID(), 1);
    // Read before the group is moved into the project, because the local pointer is empty
    // afterwards.
    const qint64 groupID = group->uniqueID();
    project->addTask(std::move(group));
    // The task now lies in the group, which rules out a relation between them in either direction.
    task(0)->setFatherValue(groupID);
    const qint64 before = project->relationCurID();
    EXPECT_FALSE(Relation::createDefaultFrom(0, groupID, document.get()));
    EXPECT_FALSE(Relation::createDefaultFrom(groupID, 0, document.get()));
    EXPECT_EQ(project->relationCurID(), before);
}

// A true answer means the relation would close a loop. Asking must neither add a trial relation to
// the project nor leave search marks on the tasks.
TEST_F(SchedulingTest, LoopCheckLeavesNoTrace)
{
    const qint64 b = addTask();
    ASSERT_TRUE(Relation::createDefaultFrom(0, b, document.get()));
    EXPECT_TRUE(Relation::checkLoopFrom(b, 0, kFinishToStart, document.get()));
    // Runs the same way as the existing relation, so a second type closes no loop.
    EXPECT_FALSE(Relation::checkLoopFrom(0, b, kStartToStart, document.get()));
    EXPECT_EQ(project->allRelations().size(), 1u);
    EXPECT_EQ(project->relations().size(), 1);
    EXPECT_TRUE(task(0)->checkLoopRelations().isEmpty());
    EXPECT_TRUE(task(b)->checkLoopRelations().isEmpty());
}

TEST_F(SchedulingTest, LoopSearchFollowsTheParentGroupsRelations)
{
    // P lies in group G; G -> Y exists; Y -> P would close a loop.
    auto group = std::make_unique<FakeGroup>(document.get(), project->takeTaskID(), 2);
    const qint64 g = group->uniqueID();
    project->addTask(std::move(group));
    const qint64 y = addTask();
    task(0)->setFatherValue(g);
    ASSERT_TRUE(Relation::createDefaultFrom(g, y, document.get()));
    // The search reaches Y again by going from P up to its group G and along G's relation. P has
    // no relation of its own, so looking at P alone would find nothing.
    EXPECT_TRUE(Relation::checkLoopFrom(y, 0, kFinishToStart, document.get()));
}

// Closing the chain from its last task to its first makes the search cover 20,000 relations. A
// search that recursed once per task would go equally deep on the call stack.
TEST_F(SchedulingTest, LongChainLoopCheckDoesNotExhaustTheStack)
{
    project->lockDrawing();
    qint64 previous = 0;
    for (int i = 0; i < 20000; ++i) {
        const qint64 next = appendTask(QStringLiteral("Step %1").arg(i));
        ASSERT_TRUE(Relation::createDefaultFrom(previous, next, document.get()));
        previous = next;
    }
    project->unlockDrawing();
    EXPECT_TRUE(Relation::checkLoopFrom(previous, 0, kFinishToStart, document.get()));
}

// Retyping a relation into the type of a second relation between the same tasks would leave two equal
// relations: refused like the creation of a duplicate.
TEST_F(SchedulingTest, RetypingIntoAnExistingRelationIsRefused)
{
    const qint64 b = addTask();
    Relation *finishStart = Relation::createDefaultFrom(0, b, kFinishToStart, 0.0, document.get());
    Relation *startStart = Relation::createDefaultFrom(0, b, kStartToStart, 0.0, document.get());
    ASSERT_TRUE(finishStart && startStart);
    NotificationRecorder recorder(document.get(), {QStringLiteral("UndoManagerAddChanges")});
    // With an argument typeOfRelation sets the type, without one it reads it. The refused change
    // keeps the old type and posts no undo snapshot, while the free type further down is taken and
    // posts exactly one.
    startStart->typeOfRelation(kFinishToStart);
    EXPECT_EQ(startStart->typeOfRelation(), kStartToStart);
    EXPECT_TRUE(recorder.posts.isEmpty());
    startStart->typeOfRelation(kFinishToFinish);
    EXPECT_EQ(startStart->typeOfRelation(), kFinishToFinish);
    EXPECT_EQ(recorder.posts.size(), 1);
}

TEST_F(SchedulingTest, RemovingARelationFreesTheSuccessor)
{
    const qint64 b = addTask();
    Relation *relation = Relation::createDefaultFrom(0, b, document.get());
    ASSERT_TRUE(relation);
    // Kept aside for the checks after the removal, when the project no longer finds the relation.
    const qint64 id = relation->uniqueID();
    ASSERT_EQ(task(b)->startDate(), localDate(2026, 1, 6, 9, 0));
    NotificationRecorder recorder(document.get(), {QStringLiteral("RemoveRelation")});
    project->removeRelation(id);
    EXPECT_EQ(recorder.posts, QStringList{QStringLiteral("RemoveRelation:%1").arg(id)});
    EXPECT_FALSE(project->relationFromID(id));
    EXPECT_TRUE(task(0)->relations().isEmpty());
    EXPECT_TRUE(task(b)->relations().isEmpty());
    // With no bound left, b returns from Tuesday to the project's first working day.
    EXPECT_EQ(task(b)->startDate(), localDate(2026, 1, 5, 9, 0));
}

TEST_F(SchedulingTest, EndChangeThatClosesALoopIsUndone)
{
    const qint64 b = addTask();
    const qint64 c = addTask();
    ASSERT_TRUE(Relation::createDefaultFrom(0, b, document.get()));
    Relation *second = Relation::createDefaultFrom(b, c, document.get());
    ASSERT_TRUE(second);
    // The third name is listened for so that its absence shows: the undo state is buffered, then
    // discarded, and never moved to the undo list.
    NotificationRecorder recorder(document.get(), {QStringLiteral("UndoManagerAddProjectToBuffer"),
                                                   QStringLiteral("UndoManagerCleanBuffer"),
                                                   QStringLiteral("UndoManagerMoveBufferProjectToList")});
    // With 0 leading to b, turning b's relation back to 0 would close a loop, so the old end
    // stays.
    EXPECT_FALSE(second->to(0));
    EXPECT_EQ(second->to(), c);
    EXPECT_EQ(recorder.posts,
              QStringList({QStringLiteral("UndoManagerAddProjectToBuffer"), QStringLiteral("UndoManagerCleanBuffer")}));
    // Accepted, as 0 to c beside 0 to b forms no loop.
    EXPECT_TRUE(second->from(0));
    EXPECT_EQ(second->from(), 0);
}

// Answers true for the joined pair in both directions, the existing one included, and false when
// one end is -1, which is no task's id.
TEST_F(SchedulingTest, MoveCheckAnswersForRelationsBetweenTheTwoTasks)
{
    const qint64 b = addTask();
    Relation *relation = Relation::createDefaultFrom(0, b, document.get());
    ASSERT_TRUE(relation);
    EXPECT_TRUE(relation->checkForLoopAddNewRelationFrom(0, b));
    EXPECT_TRUE(relation->checkForLoopAddNewRelationFrom(b, 0));
    EXPECT_FALSE(relation->checkForLoopAddNewRelationFrom(0, -1));
}
