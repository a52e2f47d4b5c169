// Linking groups, their members and outside tasks: what a planner may link, what would make an item
// follow itself, and that every refusal says why.
#include "EditingFixture.h"

using namespace editingtest;

namespace {

// Cases are written with task names, and linked() checks each answer against the project's own
// relations, so a returned true with nothing made fails.
class GroupLinksTest : public EditingTest
{
protected:
    // The document's own working time, not the stand-in week.
    void SetUp() override
    {
        // EditingTest::SetUp is bypassed because it would run OutlineTest::SetUp instead of
        // setUpWith(true). The organizer and undo pointers it would fetch must therefore be
        // fetched here, or they stay null.
        setUpWith(true);
        organizer = document->editingOrganizer();
        undo = document->undoManager();
    }

    // Direction counts and the relation's type does not: with only A>B made, A to B is linked and
    // B to A is not.
    bool linked(const QString &from, const QString &to) const
    {
        for (const auto &[relationID, relation] : project->allRelations()) {
            if (relation->from() == id(from) && relation->to() == id(to))
                return true;
        }
        return false;
    }
};

} // namespace

TEST_F(GroupLinksTest, GroupsMembersAndOutsideTasksLinkUnlessItWouldLoop)
{
    struct Case
    {
        const char *what;
        QStringList existing; // "A>B": a finish-to-start relation made first
        QString from;
        QString to;
        bool accepted;
    };
    // A link to a group counts for what it holds, so direction across groups decides. With C>A
    // made, P2 to P1 is accepted because it runs the same way, while P1 to P2 is refused since A
    // in P1 already waits for C in P2. A relation inside one group, such as A>B, blocks neither.
    // The last row needs two levels: G precedes X and K lies in H inside G, so X to K would make X
    // wait for itself.
    const Case cases[] = {
        {"phase to phase, relations inside both", {"A>B", "C>D"}, "P1", "P2", true},
        {"phase to phase, no relations inside", {}, "P1", "P2", true},
        {"phase to phase, a relation across them the same way", {"B>C"}, "P1", "P2", true},
        {"phase back to a phase a member of it precedes", {"C>A"}, "P2", "P1", true},
        {"group with relations to an outside task", {"A>B"}, "P1", "X", true},
        {"outside task to a group with relations", {"A>B"}, "X", "P1", true},
        {"member to an outside task", {"A>B"}, "B", "X", true},
        {"member to a member of another group", {"A>B"}, "B", "C", true},
        {"nested group to an outside task", {"K>L"}, "H", "X", true},
        {"group to its own member", {}, "P1", "A", false},
        {"member to its group", {}, "A", "P1", false},
        {"deep member to its outer group", {}, "K", "G", false},
        {"outer group to its deep member", {}, "G", "K", false},
        {"reverse of an existing relation", {"A>B"}, "B", "A", false},
        {"phase back to the phase it follows", {"P1>P2"}, "P2", "P1", false},
        {"member of the later phase back to the earlier one", {"P1>P2"}, "C", "P1", false},
        {"later phase into a member of the earlier one", {"P1>P2"}, "P2", "A", false},
        {"phase to phase against a relation across them", {"C>A"}, "P1", "P2", false},
        {"outside task after a group, back into its member", {"P1>X"}, "X", "A", false},
        {"outside task after a member, back to its group", {"A>X"}, "X", "P1", false},
        {"member back to an outside task that precedes its group", {"X>P1"}, "B", "X", false},
        {"through the outline of a nested group", {"G>X"}, "X", "K", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Built again for each case, so no task or identifier of the case before is used.
        build(QStringLiteral("P1{A,B},P2{C,D},X,G{H{K,L}}"));
        for (const QString &relation : c.existing) {
            const QStringList ends = relation.split(QLatin1Char('>'));
            // A starting relation that cannot be made ends the whole test, as the case would then
            // check another situation.
            ASSERT_TRUE(Relation::createDefaultFrom(id(ends[0]), id(ends[1]), document.get())) << relation.toStdString();
        }
        // Counted once the starting relations are in place, so that only the link under test can
        // change the two sizes.
        const std::size_t stepsBefore = undo->undoArr().size();
        const std::size_t relationsBefore = project->allRelations().size();
        organizer->setSelectedTaskID(idsOf({c.from, c.to}));

        EXPECT_EQ(organizer->connectFrom(id(c.from), id(c.to), kFinishToStart), c.accepted);
        EXPECT_EQ(linked(c.from, c.to), c.accepted);
        EXPECT_EQ(organizer->connectRefusal().isEmpty(), c.accepted) << organizer->connectRefusal().toStdString();
        // An accepted link exists by now, so this also requires that asking again for the same
        // pair and type gives no reason to refuse.
        EXPECT_EQ(Relation::refusalReasonFrom(id(c.from), id(c.to), kFinishToStart, document.get()).isEmpty(),
                  c.accepted);
        EXPECT_EQ(undo->undoArr().size(), stepsBefore + (c.accepted ? 1 : 0));
        EXPECT_EQ(project->allRelations().size(), relationsBefore + (c.accepted ? 1 : 0));
        EXPECT_TRUE(brokenRelationBounds(project).isEmpty()) << brokenRelationBounds(project).join("; ").toStdString();
    }
}

TEST_F(GroupLinksTest, ConnectingTheSelectionSaysWhyALinkWasLeftOut)
{
    build(QStringLiteral("P1{A,B},P2{C,D}"));
    ASSERT_TRUE(Relation::createDefaultFrom(id("A"), id("B"), document.get()));
    organizer->setSelectedTaskID(idsOf({"P1", "P2"}));
    EXPECT_TRUE(organizer->connectSelectedTasksWithConnectType(kFinishToStart));
    EXPECT_TRUE(linked("P1", "P2"));
    EXPECT_TRUE(organizer->connectRefusal().isEmpty());
    // The reverse closes a loop: nothing is made, and the answer and the reason say so.
    organizer->setSelectedTaskID(idsOf({"P2", "P1"}));
    // Taken after the accepted link, whose own step must not count against the refusal.
    const std::size_t steps = undo->undoArr().size();
    EXPECT_FALSE(organizer->connectFrom(id("P2"), id("P1"), kFinishToStart));
    EXPECT_FALSE(linked("P2", "P1"));
    EXPECT_TRUE(organizer->connectRefusal().contains(QStringLiteral("loop"))) << organizer->connectRefusal().toStdString();
    EXPECT_EQ(undo->undoArr().size(), steps);
    // A group and its own member, in outline order.
    organizer->setSelectedTaskID(idsOf({"P1", "A"}));
    EXPECT_FALSE(organizer->connectSelectedTasksWithConnectType(kFinishToStart));
    // No relation joins P1 and A here; the refusal comes from A lying inside P1, and its reason
    // must say that.
    EXPECT_TRUE(organizer->connectRefusal().contains(QStringLiteral("contains"))) << organizer->connectRefusal().toStdString();
}

// Moving an end of an existing relation onto a group follows the same rule as making one.
TEST_F(GroupLinksTest, MovingARelationEndOntoAGroupWithLinkedMembers)
{
    struct Case
    {
        const char *what;
        bool movePredecessor;
        QString newEnd;
        bool accepted;
    };
    // In row order, X>P2 becomes P1>P2, P1>X becomes P1>P2, and X>P2 would become C>P2, which is
    // refused because P2 contains C.
    const Case cases[] = {
        {"predecessor becomes the earlier phase", true, "P1", true},
        {"successor becomes the later phase", false, "P2", true},
        {"predecessor becomes the later phase's own member", true, "C", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        build(QStringLiteral("P1{A,B},P2{C,D},X"));
        ASSERT_TRUE(Relation::createDefaultFrom(id("A"), id("B"), document.get()));
        ASSERT_TRUE(Relation::createDefaultFrom(id("C"), id("D"), document.get()));
        // The end that will move starts on X, outside both groups, so the relation can be made
        // before the move is tried.
        Relation *moving = c.movePredecessor ? Relation::createDefaultFrom(id("X"), id("P2"), document.get())
                                             : Relation::createDefaultFrom(id("P1"), id("X"), document.get());
        ASSERT_TRUE(moving);
        const bool moved = c.movePredecessor ? moving->from(id(c.newEnd)) : moving->to(id(c.newEnd));
        EXPECT_EQ(moved, c.accepted);
        // The end that stays is P2 when the predecessor moves and P1 when the successor does. A
        // refused move must not leave the new pair linked.
        EXPECT_EQ(linked(c.movePredecessor ? c.newEnd : "P1", c.movePredecessor ? "P2" : c.newEnd), c.accepted);
    }
}
