#include "EditingFixture.h"

#include "editing/SelectionFacts.h"
#include "model/Relation.h"

namespace editingtest {
namespace {

class SelectionFactsTest : public EditingTest
{
};

// Left and Right look at the selected items without a selected ancestor: an item under a selected
// group moves with it and counts for nothing of its own; repeated and unknown identifiers count once
// or not at all.
TEST_F(SelectionFactsTest, SideMovesLookAtTheSelectionWithoutItemsUnderASelectedGroup)
{
    const struct
    {
        const char *name;
        QStringList selection;
        bool left;
        bool right;
    } cases[] = {
        {"first child", {"y"}, true, false},
        {"second child", {"z"}, true, true},
        {"first top-level item", {"A"}, false, false},
        {"a group and a child of its child", {"G", "z"}, false, true},
        {"a child of a child before its top group", {"y", "G"}, false, true},
        {"a group and its first child", {"H", "y"}, true, true},
        {"the same child twice", {"x", "x"}, true, false},
        {"an unknown identifier beside the first item", {"A", "nothing"}, false, false},
        {"everything, scrambled", {"z", "T", "x", "G", "y", "A", "H"}, false, true},
    };
    build(QStringLiteral("A,G{x,H{y,z}},T"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        select(c.selection);
        const SelectionFacts facts = SelectionFacts::compute(document.get());
        EXPECT_EQ(facts.count, c.selection.size());
        EXPECT_EQ(facts.moveLeft, c.left);
        EXPECT_EQ(facts.moveRight, c.right);
    }
}

// A person is held by all, some or none of the selected tasks; a relation between two selected items
// is found whichever comes first in the selection.
TEST_F(SelectionFactsTest, AssignmentsAndRelationsOfTheSelection)
{
    build(QStringLiteral("A,G{x,y},T"));
    const qint64 worker = project->addResource();
    task(id(QStringLiteral("x")))->addResourceWithID(worker);
    task(id(QStringLiteral("T")))->addResourceWithID(worker);
    ASSERT_NE(Relation::createDefaultFrom(id(QStringLiteral("A")), id(QStringLiteral("T")), document.get()), nullptr);
    const struct
    {
        const char *name;
        QStringList selection;
        int state;
        bool relationInside;
    } cases[] = {
        {"all hold the person", {"x", "T", "x"}, 2, false},
        {"some hold the person", {"T", "y"}, 1, false},
        {"none holds the person", {"A", "y"}, 0, false},
        {"both ends of a relation", {"T", "A"}, 1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        select(c.selection);
        const SelectionFacts facts = SelectionFacts::compute(document.get());
        EXPECT_EQ(facts.assignmentState.value(worker, -1), c.state);
        EXPECT_EQ(facts.relationInsideSelection, c.relationInside);
    }
}

} // namespace
} // namespace editingtest
