/*
 * Moves tasks up, down, in and out of groups and compares the resulting outline, as text, with the
 * expected one. A case goes through build(), then select(), which also generates the blocks to
 * move, then the move itself, and outline() reads the result back. Undo and redo replace the
 * project object, so they go through doUndo() and doRedo(), which fetch the new pointer. Further
 * tests check how a selection is split into blocks, which selected items count as its top level,
 * and that an indent leaves dates that a full re-date confirms.
 */
#include "EditingFixture.h"

namespace editingtest {
namespace {

enum class Move { Up, Down, Right, Left };

// Both outlines must be spelled just as outline() prints them, since they are compared as text.
// The name becomes part of the test's name, so it must be unique and hold no spaces.
struct MoveCase
{
    const char *name;
    const char *start;
    QStringList selection;
    Move move;
    const char *expected; // the start again when nothing may move
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class OutlineMovesTest : public EditingTest, public ::testing::WithParamInterface<MoveCase>
{
};

// Up and Down take no selection: they rely on the blocks generated beforehand, so calling this
// without select() would not move the given tasks. Right and Left use the identifiers passed in.
void run(Project *project, const QList<qint64> &selection, Move move)
{
    switch (move) {
    case Move::Up:
        project->moveTasksUp();
        break;
    case Move::Down:
        project->moveTasksDown();
        break;
    case Move::Right:
        project->moveTasksRight(selection);
        break;
    case Move::Left:
        project->moveTasksLeft(selection);
        break;
    }
}

// Each move that changes the outline is one undo step, and undoing it gives the outline back; a move
// that cannot move leaves no step and no unsaved change.
TEST_P(OutlineMovesTest, MovesAndUndoes)
{
    const MoveCase &c = GetParam();
    build(QString::fromLatin1(c.start));
    // Shows that the text survives building and printing, so a later difference comes from the
    // move.
    ASSERT_EQ(outline(), QString::fromLatin1(c.start));
    select(c.selection);
    const int changesBefore = document->changeCount();
    run(project, organizer->selectedTaskID(), c.move);
    EXPECT_EQ(outline(), QString::fromLatin1(c.expected));
    EXPECT_TRUE(brokenOutline(project).isEmpty()) << brokenOutline(project).join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(undo->hasBuffer());
    const bool changed = QString::fromLatin1(c.start) != QString::fromLatin1(c.expected);
    // The undo list is compared with a plain 1 or 0, which relies on build() leaving no steps
    // there; the change count is compared with its value before the move.
    EXPECT_EQ(undo->undoArr().size(), changed ? 1u : 0u);
    EXPECT_EQ(document->changeCount(), changesBefore + (changed ? 1 : 0));
    if (!changed)
        return;
    doUndo();
    EXPECT_EQ(outline(), QString::fromLatin1(c.start));
    EXPECT_TRUE(brokenOutline(project).isEmpty());
    doRedo();
    EXPECT_EQ(outline(), QString::fromLatin1(c.expected));
}

// Up and Down go through group borders one row at a time: T below G{x,y} first becomes G's last
// child. Blocks that do not touch move separately, so B and D in A,B,C,D give B,A,D,C. Indenting B
// and C together puts both under A, not C under B, and with A and B both selected nothing moves,
// as A has no sibling above it to go under.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, OutlineMovesTest,
    ::testing::Values(
        MoveCase{"UpSwapsWithSibling", "A,B,C", {"B"}, Move::Up, "B,A,C"},
        MoveCase{"DownSwapsWithSibling", "A,B,C", {"B"}, Move::Down, "A,C,B"},
        MoveCase{"UpJoinsGroupAbove", "G{x,y},T", {"T"}, Move::Up, "G{x,y,T}"},
        MoveCase{"UpLeavesGroupAsFirstChild", "G{x,y}", {"x"}, Move::Up, "x,G{y}"},
        MoveCase{"DownEntersGroup", "A,G{x,y}", {"A"}, Move::Down, "G{A,x,y}"},
        MoveCase{"DownLeavesGroupAsLastChild", "G{x,y},T", {"y"}, Move::Down, "G{x},y,T"},
        MoveCase{"DownOfGroupEndingOutline", "A,G{x,H{z}}", {"G"}, Move::Down, "A,G{x,H{z}}"},
        MoveCase{"UpOfFirstRow", "A,B", {"A"}, Move::Up, "A,B"},
        MoveCase{"TwoBlocksUp", "A,B,C,D", {"B", "D"}, Move::Up, "B,A,D,C"},
        MoveCase{"IndentMakesGroup", "A,B,C", {"B"}, Move::Right, "A{B},C"},
        MoveCase{"IndentTwoIntoSameParent", "A,B,C", {"B", "C"}, Move::Right, "A{B,C}"},
        MoveCase{"IndentFirstRow", "A,B", {"A"}, Move::Right, "A,B"},
        MoveCase{"IndentAfterSelectedSiblings", "A,B", {"A", "B"}, Move::Right, "A,B"},
        MoveCase{"OutdentMiddleChild", "G{x,y,z}", {"y"}, Move::Left, "G{x,z},y"},
        MoveCase{"OutdentTopLevel", "A,B", {"A"}, Move::Left, "A,B"}),
    [](const ::testing::TestParamInfo<MoveCase> &info) { return std::string(info.param.name); });

TEST_F(EditingTest, SecondMoveUpWorksOnTheSameBlock)
{
    build(QStringLiteral("G{x,y},T"));
    select({QStringLiteral("T")});
    project->moveTasksUp();
    ASSERT_EQ(outline(), QStringLiteral("G{x,y,T}"));
    // The blocks are generated again from the same selection, now that T sits inside G; the next
    // move then passes y.
    project->generateBlocks(organizer->selectedTaskID());
    project->moveTasksUp();
    EXPECT_EQ(outline(), QStringLiteral("G{x,T,y}"));
    EXPECT_EQ(undo->undoArr().size(), 2u);
    doUndo();
    doUndo();
    EXPECT_EQ(outline(), QStringLiteral("G{x,y},T"));
}

TEST_F(EditingTest, BlocksAndUpperLevels)
{
    build(QStringLiteral("A,B,G{x,y},D"));
    // A and B are neighbours under one parent and form one block; G lies between B and D, so D
    // stands alone.
    EXPECT_EQ(project->blocksSelectTasks(idsOf({"A", "B", "x", "D"})),
              (QList<QList<qint64>>{idsOf({"A", "B"}), idsOf({"x"}), idsOf({"D"})}));
    EXPECT_TRUE(project->blocksSelectTasks({}).isEmpty());
    // Selection order and the repeated A do not matter: blocks come in row order, each task once.
    project->generateBlocks(idsOf({"D", "A", "B", "A"}));
    EXPECT_EQ(document->dataContainer()->blocksMoveTaskIDs(),
              (QList<QList<qint64>>{idsOf({"A", "B"}), idsOf({"D"})}));
    // x drops out under the selected G, and G stays before A because the selection's order is
    // kept, not the row order.
    EXPECT_EQ(project->getUpperLevelsTasks(idsOf({"x", "G", "A"})), idsOf({"G", "A"}));
}

// A task leaves the selection's top level when any ancestor is selected, however deep and in
// whatever order; the others keep their order, repeats included.
TEST_F(EditingTest, UpperLevelsSkipEveryDescendantOfASelectedTask)
{
    build(QStringLiteral("A,G{x,H{y,z}},T"));
    // In the first row y goes although its parent H is not selected, because G above H is. In the
    // third no ancestor is selected, so all four entries stay, T twice.
    const struct
    {
        QStringList selection;
        QStringList upper;
    } cases[] = {
        {{"y", "x", "G", "y"}, {"G"}},
        {{"z", "H", "A", "y"}, {"H", "A"}},
        {{"T", "y", "T", "z"}, {"T", "y", "T", "z"}},
        {{"y", "H", "G"}, {"G"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.selection.join(QLatin1Char(',')).toStdString());
        EXPECT_EQ(project->getUpperLevelsTasks(idsOf(c.selection)), idsOf(c.upper));
    }
}

// Parent changes inside a move keep the scheduling order until the move ends: the dates the move
// leaves are the ones a full re-date gives, and every relation still runs forward in the order.
TEST_F(EditingTest, IndentKeepsTheScheduleConsistent)
{
    build(QStringLiteral("A,B,C,D,E,F"));
    const QStringList names{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                            QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F")};
    for (int i = 0; i < names.size(); ++i)
        task(id(names[i]))->duration(3600.0 * (4 + 3 * i));
    // Two chains, A>B>C and D>E>F, joined by C>F. B>C and E>F will lead out of the new groups once
    // B and E are indented.
    for (const auto &[from, to] : {std::pair{"A", "B"}, {"B", "C"}, {"D", "E"}, {"E", "F"}, {"C", "F"}})
        ASSERT_NE(Relation::createDefaultFrom(id(QString::fromLatin1(from)), id(QString::fromLatin1(to)),
                                              document.get()),
                  nullptr);
    // Two separate tasks get new parents in one move, so the second change happens while the first
    // is still part of an unfinished move.
    select({QStringLiteral("B"), QStringLiteral("E")});
    project->moveTasksRight(organizer->selectedTaskID());
    ASSERT_EQ(outline(), QStringLiteral("A{B},C,D{E},F"));

    auto dates = [&] {
        QStringList all;
        for (const QString &name : names) {
            const TaskProtocolMTG *t = project->taskFromID(id(name));
            all << QStringLiteral("%1 %2 %3").arg(name).arg(t->startDate()->timeIntervalSinceReferenceDate())
                       .arg(t->endDate()->timeIntervalSinceReferenceDate());
        }
        return all;
    };
    // A further pass builds the order afresh where the move left it stale.
    task(id(QStringLiteral("C")))->duration(3600.0 * 30);
    for (const auto &[rid, relation] : project->allRelations()) {
        // Ranks must differ, but dates may touch: a successor can start at the moment its
        // predecessor ends.
        EXPECT_LT(project->taskFromID(relation->from())->scheduleRank(),
                  project->taskFromID(relation->to())->scheduleRank());
        EXPECT_LE(*project->taskFromID(relation->from())->endDate(), *project->taskFromID(relation->to())->startDate());
    }
    // Taken after the longer C has pushed its successors, so the full re-date is compared with the
    // result of the step-by-step edits.
    const QStringList afterEdits = dates();
    project->reDateAllTasks();
    EXPECT_EQ(dates(), afterEdits);
}

} // namespace
} // namespace editingtest
