#include "CellsFixture.h"

using namespace cellstest;

// Predecessors of D, starting from a finish-to-start relation from B at lag 0; each case types a text
// and expects the predecessors after, the undo steps and whether the person is told something.
TEST_F(CellsTest, RelationTextIsReconciledWithTheModel)
{
    // "%B" stands for task B's number (and so on), filled in for each fresh outline.
    const struct
    {
        const char *what;
        QString typed;
        QString after; // as the column shows it
        size_t steps;
        bool message;
    } cases[] = {
        {"add", QStringLiteral("%B; %C"), QStringLiteral("%B; %C"), 1, false},
        {"add twice", QStringLiteral("%B; %C; %C"), QStringLiteral("%B; %C"), 1, false},
        {"retype", QStringLiteral("%BSS"), QStringLiteral("%BSS"), 1, false},
        {"new lag", QStringLiteral("%B+2d"), QStringLiteral("%B +2d"), 1, false},
        {"remove", QString(), QString(), 1, false},
        {"malformed piece", QStringLiteral("%B; ?5"), QStringLiteral("%B"), 0, true},
        {"only malformed", QStringLiteral("??"), QStringLiteral("%B"), 0, true},
        // Whatever does not read whole, or names a task that cannot be linked, changes nothing at
        // all: applied without it, the edit would remove the relation to B.
        {"comma for a semicolon", QStringLiteral("%B,%C"), QStringLiteral("%B"), 0, true},
        {"two numbers in one item", QStringLiteral("%C %B"), QStringLiteral("%B"), 0, true},
        {"lag without its sign", QStringLiteral("%CFF 2d"), QStringLiteral("%B"), 0, true},
        {"lag that is no duration", QStringLiteral("%C+zz"), QStringLiteral("%B"), 0, true},
        {"unknown task", QStringLiteral("999"), QStringLiteral("%B"), 0, true},
        {"own task", QStringLiteral("%B; %D"), QStringLiteral("%B"), 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        build(QStringLiteral("A,B,C,D"));
        auto fill = [this](QString text) {
            for (const char *name : {"B", "C", "D"})
                text.replace(QStringLiteral("%") + QLatin1String(name), QString::number(id(name)));
            return text;
        };
        ASSERT_TRUE(Relation::createDefaultFrom(id("B"), id("D"), kFinishToStart, 0.0, document.get()));
        const QString before = state();
        const size_t stepsBefore = steps();
        const TableCellEditor::Commit result = type(QStringLiteral("prerequisite"), QStringLiteral("D"), fill(c.typed));
        EXPECT_EQ(TaskHelper::prerequisitesStringWithTask(project->taskFromID(id("D"))), fill(c.after));
        EXPECT_EQ(steps() - stepsBefore, c.steps);
        EXPECT_EQ(!result.message.isEmpty(), c.message) << result.message.toStdString();
        EXPECT_FALSE(document->undoManager()->hasBuffer());
        if (c.steps == 1) {
            doUndo();
            EXPECT_EQ(state(), before);
        }
    }
}

TEST_F(CellsTest, ARefusedRelationIsReported)
{
    build(QStringLiteral("A,B,C,G{x}"));
    ASSERT_TRUE(Relation::createDefaultFrom(id("A"), id("B"), kFinishToStart, 0.0, document.get()));
    ASSERT_TRUE(Relation::createDefaultFrom(id("B"), id("C"), kFinishToStart, 3600.0, document.get()));
    // B before A would close a loop; the group cannot follow its own task. The relation B held before
    // stays: a refused entry changes nothing.
    const size_t stepsBefore = steps();
    const QString held = TaskHelper::dependenciesStringWithTask(project->taskFromID(id("B")));
    const TableCellEditor::Commit loop = type(QStringLiteral("dependents"), QStringLiteral("B"), QString::number(id("A")));
    EXPECT_FALSE(loop.changed);
    EXPECT_FALSE(loop.message.isEmpty());
    EXPECT_EQ(TaskHelper::dependenciesStringWithTask(project->taskFromID(id("B"))), held);
    const TableCellEditor::Commit group = type(QStringLiteral("prerequisite"), QStringLiteral("G"), QString::number(id("x")));
    EXPECT_FALSE(group.message.isEmpty());
    EXPECT_EQ(steps(), stepsBefore);
}

TEST_F(CellsTest, RemovingSeveralRelationsIsOneStep)
{
    build(QStringLiteral("A,B,C,D"));
    for (const char *from : {"A", "B", "C"})
        ASSERT_TRUE(Relation::createDefaultFrom(id(from), id("D"), kFinishToStart, 0.0, document.get()));
    const size_t stepsBefore = steps();
    const QString before = state();
    EXPECT_TRUE(type(QStringLiteral("prerequisite"), QStringLiteral("D"), QString()).changed);
    EXPECT_EQ(TaskHelper::prerequisitesStringWithTask(project->taskFromID(id("D"))), QString());
    EXPECT_EQ(steps() - stepsBefore, 1u);
    doUndo();
    EXPECT_EQ(state(), before);
}

TEST_F(CellsTest, SuccessorTextCreatesFromTheRowsTask)
{
    build(QStringLiteral("A,B"));
    EXPECT_TRUE(type(QStringLiteral("dependents"), QStringLiteral("A"), QString::number(id("B"))).changed);
    EXPECT_EQ(TaskHelper::prerequisitesStringWithTask(project->taskFromID(id("B"))), QString::number(id("A")));
    // Left as shown: nothing.
    const size_t stepsBefore = steps();
    EXPECT_FALSE(leaveAsShown(QStringLiteral("dependents"), QStringLiteral("A")).changed);
    EXPECT_EQ(steps(), stepsBefore);
}
