/*
 * Checks two things through plans built from short outline strings: the organizer's tree of nodes
 * and the project's filter codes. A filter is set on the project first, and the tree follows only
 * after the organizer is refreshed, so the tree tests call the two in that order. Results are
 * flattened to comma-separated titles, so one string comparison covers both membership and order.
 * The filter tests share a plan with fixed assignments and completions, and read the filtered
 * identifiers straight from the project without going through the tree.
 */
#include "EditingFixture.h"

#include "model/Staff.h"
#include "platform/NotificationCenter.h"

#include <functional>

namespace editingtest {
namespace {

// The tree as text: each root and child list in order, depth checked against the parent.
QString describe(const QList<BranchTreeProject *> &nodes, qint64 depth, const BranchTreeProject *parent)
{
    QStringList parts;
    for (const BranchTreeProject *node : nodes) {
        QString part = node->task()->title();
        // A wrong level or parent adds "!" to the title, so a misplaced node fails the comparison
        // with a literal tree even when the order is right.
        if (node->level() != depth || node->parent() != parent)
            part += QStringLiteral("!");
        // A group prints its braces even when no child is visible, which gives "H{}"; its node
        // must therefore hold a child list, empty or not.
        if (node->group()) {
            EXPECT_EQ(node->children()->size(), node->childrenObjects()->size());
            for (qsizetype i = 0; i < node->children()->size(); ++i)
                EXPECT_EQ(node->children()->at(i)->task(), node->childrenObjects()->at(i));
            part += QLatin1Char('{') + describe(*node->children(), depth + 1, node) + QLatin1Char('}');
        } else {
            // A node that is no group has no child list at all, which is different from an empty
            // one.
            EXPECT_FALSE(node->children().has_value());
        }
        parts << part;
    }
    return parts.join(QLatin1Char(','));
}

class TreeTest : public EditingTest
{
protected:
    QString tree() const { return describe(organizer->objectsTree(), 0, nullptr); }
};

TEST_F(TreeTest, EmptyProjectGivesEmptyTree)
{
    build(QString());
    EXPECT_TRUE(organizer->firstLevelTasks().isEmpty());
    EXPECT_TRUE(organizer->objectsTree().isEmpty());
    EXPECT_TRUE(organizer->objectsTreeDictionary().isEmpty());
}

TEST_F(TreeTest, MirrorsOutlineAndHidesFilteredGroups)
{
    build(QStringLiteral("A,G{x,H{y,m1}},T"));
    EXPECT_EQ(tree(), QStringLiteral("A,G{x,H{y,m1}},T"));
    // The dictionary counts nodes at every depth, groups included: A, G, x, H, y, m1 and T make 7.
    EXPECT_EQ(organizer->objectsTreeDictionary().size(), 7);
    // Tasks only: both groups go, their tasks stand at the first level.
    project->filter(9);
    organizer->refreshTreeTasks();
    EXPECT_EQ(tree(), QStringLiteral("A,x,y,T"));
    // In the full outline y stands at level 2, under G and H; with both hidden its level must be
    // recomputed, not just its place in the list.
    EXPECT_EQ(organizer->nodeForTask(id("y"))->level(), 0);
    // Groups only: each group lists only its visible children.
    project->filter(11);
    organizer->refreshTreeTasks();
    EXPECT_EQ(tree(), QStringLiteral("G{H{}}"));
}

TEST_F(TreeTest, InsertsNewNodesInPlace)
{
    build(QStringLiteral("A,G{x,y},T"));
    BranchTreeProject *group = organizer->nodeForTask(id("G"));
    // The project gets the same position, -1, every time, so the place in the tree comes from
    // `after` and `parent` alone. An `after` of -1 means the front of the list inside a parent,
    // but the end of the first level when the parent is null.
    auto add = [&](const QString &name, qint64 after, BranchTreeProject *parent) {
        const qint64 newID = project->addNewTask(kTaskKind, -1);
        project->taskFromID(newID)->setTitle(name);
        organizer->addTaskToTree(project->taskFromID(newID), after, parent);
    };
    add(QStringLiteral("last"), id("y"), group);
    add(QStringLiteral("first"), -1, group);
    add(QStringLiteral("mid"), id("x"), group);
    add(QStringLiteral("end"), -1, nullptr);
    add(QStringLiteral("afterA"), id("A"), nullptr);
    EXPECT_EQ(tree(), QStringLiteral("A,afterA,G{first,x,mid,y,last},T,end"));
}

TEST_F(TreeTest, RemovingABranchDropsItsSubtree)
{
    build(QStringLiteral("A,G{x,H{y,z},w},T"));
    organizer->removeBranch(organizer->nodeForTask(id("H")));
    EXPECT_EQ(tree(), QStringLiteral("A,G{x,w},T"));
    // The lookup by identifier must forget the descendants too, not only the node that was passed
    // in.
    for (const char *gone : {"H", "y", "z"})
        EXPECT_EQ(organizer->nodeForTask(id(QString::fromLatin1(gone))), nullptr) << gone;
    organizer->removeBranch(organizer->nodeForTask(id("A")));
    EXPECT_EQ(tree(), QStringLiteral("G{x,w},T"));
    // Passes by returning: a null branch, which nodeForTask gives for an item without a node, must
    // be accepted.
    organizer->removeBranch(nullptr);
}

// Undo and redo leave the tree on the present project's objects and on the items it shows, whether
// the step kept the objects or rebuilt them.
TEST_F(TreeTest, UndoAndRedoLeaveTheTreeOnTheShownItems)
{
    constexpr qint64 kInProgress = 7;
    struct Case
    {
        const char *name;
        qint64 filter;
        std::function<void()> edit;
    };
    const std::vector<Case> cases = {
        {"dates", 0, [this] { task(id("x"))->setDurationWithNumber(3 * 8 * 3600.0); }},
        {"completion under a filter by it", kInProgress, [this] { task(id("y"))->completed(50.0f); }},
        {"a new item", 0, [this] {
             // Adding an item needs this request ahead of it, so that the step holds the plan
             // without the item; the two edits above make none here.
             NotificationCenter::defaultCenter().postNotification(QStringLiteral("UndoManagerAddChanges"), QVariant(),
                                                                  document.get());
             project->addNewTask(kTaskKind, id("A"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        build(QStringLiteral("A,G{x,y,H{z}},B"));
        // Gives the completion filter an item in progress before the edit, so that case does not
        // start from an empty tree.
        task(id("x"))->completed(30.0f);
        project->filter(c.filter);
        organizer->refreshTreeTasks();
        const QString before = tree();
        c.edit();
        // The project's list has to take in the edit before the tree is refreshed from it, or
        // `edited` would describe the old selection of items.
        project->reloadTasks();
        organizer->refreshTreeTasks();
        const QString edited = tree();
        for (const bool undoing : {true, false}) {
            undoing ? doUndo() : doRedo();
            EXPECT_EQ(tree(), undoing ? before : edited);
            // Compares pointers, not titles: a node still holding an object from before a rebuild
            // would print the same text and pass the check above.
            for (auto it = organizer->objectsTreeDictionary().cbegin(); it != organizer->objectsTreeDictionary().cend(); ++it)
                EXPECT_EQ(it.value()->task(), project->taskFromID(it.key()));
            // Under a filter tasks() holds just the shown items, so this catches leftover nodes as
            // well as missing ones.
            EXPECT_EQ(organizer->objectsTreeDictionary().size(), project->tasks().size());
        }
    }
}

TEST_F(TreeTest, SelectionEnds)
{
    build(QStringLiteral("A,B,C"));
    // The ends follow the order of selection, not the outline: B is first although A stands before
    // it in the plan, and the repeated B does no harm.
    organizer->setSelectedTaskID(idsOf({"B", "A", "B", "C"}));
    EXPECT_EQ(organizer->firstSelectTask(), project->taskFromID(id("B")));
    EXPECT_EQ(organizer->lastSelectTask(), project->taskFromID(id("C")));
    project->removeTask(id("C"));
    // Once the last selected item is gone the answer is null and identifier 0; it does not fall
    // back to the item selected before it.
    EXPECT_EQ(organizer->lastSelectTask(), nullptr);
    EXPECT_EQ(organizer->lastSelectTaskID(), 0);
    organizer->setSelectedTaskID({});
    EXPECT_EQ(organizer->firstSelectTask(), nullptr);
    // An organizer with no project behind it must answer with null and empty lists, even when it
    // holds a selection.
    ProjectOrganizer alone;
    alone.setSelectedTaskID(idsOf({"A"}));
    EXPECT_EQ(alone.lastSelectTask(), nullptr);
    EXPECT_TRUE(alone.firstLevelTasks().isEmpty());
}

// --- filter ---------------------------------------------------------------------------------------

class FilterTest : public EditingTest
{
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        build(QStringLiteral("A,B,m1,G{x,H{y}},C"));
        worker = project->addResource();
        other = project->addResource();
        project->taskFromID(id("A"))->addResourceWithID(worker);
        project->taskFromID(id("y"))->addResourceWithID(worker);
        project->taskFromID(id("x"))->addResourceWithID(other);
        // B half done, C done; A, x, y not started.
        auto *b = task(id("B"));
        b->effortDone(b->effort() / 2);
        auto *c = task(id("C"));
        c->effortDone(c->effort());
    }
    // Leaves the filter set on the project; the next call replaces it, so the cases need no reset
    // between them.
    QString shown(qint64 code)
    {
        project->filter(code);
        QStringList names;
        for (qint64 i : project->filteredTaskIDs())
            names << project->taskFromID(i)->title();
        return names.join(QLatin1Char(','));
    }
    qint64 worker = -1;
    qint64 other = -1;
};

TEST_F(FilterTest, EachCode)
{
    const QString all = QStringLiteral("A,B,m1,G,x,H,y,C");
    struct Case
    {
        qint64 code;
        QString expected;
    };
    // Codes from 100000000 up carry a resource identifier in the remainder, so an unknown one (77)
    // matches nothing, while 199999999 picks the items without a resource. Codes with no filter of
    // their own, such as 5, 13 and -3, show everything rather than nothing.
    const Case cases[] = {
        {0, all},
        {100000000 + worker, QStringLiteral("A,y")},
        {100000000 + other, QStringLiteral("x")},
        {100000000 + 77, QString()},
        {1, QString()},
        // G's direct tasks carry a resource (x); H's only child does too, so no group is unassigned.
        {199999999, QStringLiteral("B,m1,C")},
        {299999999, all},
        {99999999, all},
        {6, QStringLiteral("A,m1,G,x,H,y")},
        {7, QStringLiteral("B")},
        {8, QStringLiteral("C")},
        {600000042, QStringLiteral("A,m1,G,x,H,y")},
        {9, QStringLiteral("A,B,x,y,C")},
        {10, QStringLiteral("m1")},
        {11, QStringLiteral("G,H")},
        {5, all},
        // "Assigned": every item with a resource, the complement of "Unassigned".
        {12, QStringLiteral("A,G,x,H,y")},
        {13, all},
        {-3, all},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shown(c.code), c.expected) << c.code;
}

TEST_F(FilterTest, GroupsComeAlongWhenAsked)
{
    // With this on, a match brings its whole chain of groups: y brings H and G. The milestone m1
    // stands at the first level, so it brings none.
    project->setIncludeGroupToFilter(true);
    EXPECT_EQ(shown(100000000 + worker), QStringLiteral("A,G,H,y"));
    EXPECT_EQ(shown(10), QStringLiteral("m1"));
}

TEST_F(FilterTest, UndoKeepsTheFilterInForce)
{
    project->filter(9);
    organizer->setSelectedTaskID(idsOf({"A", "B"}));
    ASSERT_TRUE(organizer->connectSelectedTasksWithConnectType(kFinishToStart));
    doUndo();
    EXPECT_EQ(project->filter(), 9);
    // Filter 9 leaves A, B, x, y and C, hence 5; a filter lost in the undo would give all 8 items.
    EXPECT_EQ(project->tasks().size(), 5);
    EXPECT_TRUE(project->allRelations().empty());
}

} // namespace
} // namespace editingtest
