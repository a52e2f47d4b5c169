// Indent, outdent and relations through groups on the document's own calendar: after each edit every
// item stands where a whole re-date then puts it, and no loop through a group is let in.
#include "OutlineFixture.h"

#include "model/ProjectSettings.h"
#include "model/Staff.h"
#include "worktime/VLCalendar.h"

#include <cmath>
#include <algorithm>
#include <functional>
#include <random>
#include <tuple>
#include <vector>

using namespace schedtest;

namespace {

// Monday 1 March 2027 at `hour`, `days` calendar days on.
Date march(int days, int hour, int minute = 0)
{
    return localDate(2027, 3, 1 + days, hour, minute);
}

class StructureEdit : public OutlineTest
{
protected:
    void SetUp() override { setUpWith(true); }
    Task *length(qint64 id, double hours)
    {
        Task *t = task(id);
        t->duration(hours * kOneHour);
        return t;
    }
    // Four groups of two to four items, some of them loose tasks and groups within groups, of one to
    // three days, with relations of every type between random items; answers them in the order made.
    std::vector<qint64> randomGroupedPlan(std::mt19937 &random)
    {
        project->startDate(march(0, 8));
        testsupport::removeAllTasks(project);
        std::vector<qint64> items;
        for (int g = 0; g < 4; ++g) {
            if (random() % 3 == 0)
                items.push_back(addTask());
            const qint64 group = addGroup();
            items.push_back(group);
            const int members = 2 + int(random() % 3);
            for (int k = 0; k < members; ++k) {
                if (k == 0 && random() % 2 == 0) {
                    const qint64 inner = addInto(group, kGroupKind);
                    items.push_back(inner);
                    items.push_back(addInto(inner));
                } else {
                    items.push_back(addInto(group));
                }
            }
        }
        for (qint64 id : items) {
            if (!item(id)->isGroup())
                length(id, 8.0 * double(1 + random() % 3));
        }
        for (size_t r = 0; r < items.size() * 3 / 2; ++r)
            addRandomRelation(random, items);
        return items;
    }
    Relation *addRandomRelation(std::mt19937 &random, const std::vector<qint64> &items)
    {
        const quint64 types[] = {kFinishToStart, kFinishToFinish, kStartToFinish, kStartToStart};
        const size_t from = random() % items.size();
        const size_t to = random() % items.size();
        const quint64 type = types[random() % 4];
        return from == to ? nullptr : Relation::createDefaultFrom(items[from], items[to], type, document.get());
    }
    // The edit's placement equals a whole re-date's, and every relation holds.
    void expectARedateMovesNothing()
    {
        const std::string edited = placement(project);
        EXPECT_TRUE(brokenRelationBounds(project).isEmpty()) << brokenRelationBounds(project).join('\n').toStdString();
        project->reDateAllTasks();
        EXPECT_EQ(edited, placement(project));
    }
};

struct OutdentCase
{
    const char *name;
    quint64 type;
    double lagHours;
    bool nested; // G1{G2{T}} with the relation into G1, G2 outdented; else G{T, U}, T outdented
};

class OutdentFromAHeldGroup : public StructureEdit, public ::testing::WithParamInterface<OutdentCase>
{
};

} // namespace

// What held the group no longer holds what leaves it: the outdented item goes back to the project's
// start, as a re-date puts it, and a group left empty keeps no span but stands where its relations put it.
TEST_P(OutdentFromAHeldGroup, GoesWhereARedatePutsIt)
{
    const OutdentCase &c = GetParam();
    project->startDate(march(0, 8));
    const qint64 a = 0;
    length(a, 8);
    const qint64 outer = addGroup();
    qint64 moved = -1;
    qint64 t = -1;
    if (c.nested) {
        moved = addInto(outer, kGroupKind);
        t = addInto(moved);
        length(t, 8);
    } else {
        t = addInto(outer);
        length(t, 8);
        length(project->addNewTask(kTaskKind, t), 8);
        moved = t;
    }
    ASSERT_TRUE(Relation::createDefaultFrom(a, outer, c.type, c.lagHours * kOneHour, document.get()));
    project->reDateAllTasks();
    ASSERT_NE(item(t)->startDate(), march(0, 8));

    project->moveTasksLeft({moved});
    ASSERT_EQ(item(moved)->father(), -1);
    EXPECT_EQ(item(t)->startDate(), march(0, 8));
    EXPECT_EQ(item(moved)->startDate(), march(0, 8));
    if (c.nested) {
        // Nothing left inside: no length, at the earliest its relation allows (A's start and five hours).
        EXPECT_EQ(item(outer)->startDate(), march(0, 14));
        EXPECT_EQ(item(outer)->endDate(), march(0, 14));
    }
    expectARedateMovesNothing();
}

INSTANTIATE_TEST_SUITE_P(Cases, OutdentFromAHeldGroup,
                         ::testing::Values(OutdentCase{"FinishToStart", kFinishToStart, 0, false},
                                           OutdentCase{"StartToStartFiveHours", kStartToStart, 5, false},
                                           OutdentCase{"NestedGroupStartToStartFiveHours", kStartToStart, 5, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// G{X} -FS-> Y and Z -FS-> X: Z indented under Y would have to follow itself (Z, X in G, G, Y, Z in Y).
// The relation that closes the loop goes, and the move says so, as a link that would close a loop is
// refused; the plan then stands as a re-date puts it and Y spans its only child.
TEST_F(StructureEdit, AnIndentThatWouldCloseALoopThroughGroupsTakesOutTheRelation)
{
    project->startDate(march(0, 8));
    testsupport::removeAllTasks(project);
    const qint64 g = addGroup();
    const qint64 x = addInto(g);
    const qint64 y = addTask();
    const qint64 z = addTask();
    for (qint64 id : {x, y, z})
        length(id, 8);
    ASSERT_TRUE(Relation::createDefaultFrom(g, y, document.get()));
    const Relation *closing = Relation::createDefaultFrom(z, x, document.get());
    ASSERT_TRUE(closing);
    const qint64 closingID = closing->uniqueID();
    project->reDateAllTasks();

    project->moveTasksRight({z});
    ASSERT_EQ(item(z)->father(), y);
    EXPECT_EQ(project->relationFromID(closingID), nullptr);
    EXPECT_EQ(project->allRelations().size(), 1u);
    const QStringList notes = project->takeOutlineEditNotes();
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes.first().contains(QStringLiteral("loop"))) << notes.first().toStdString();
    EXPECT_TRUE(project->takeOutlineEditNotes().isEmpty());
    EXPECT_EQ(item(x)->startDate(), march(0, 8));
    EXPECT_EQ(item(z)->startDate(), march(1, 8));
    EXPECT_EQ(item(y)->startDate(), item(z)->startDate());
    EXPECT_EQ(item(y)->endDate(), item(z)->endDate());
    expectARedateMovesNothing();
}

// The other ways an indent closes a loop through groups: what the new parent precedes leads back to the
// task indented under it, or a member of an indented group leads back to its new parent. The relation
// that closes it goes with a note, and the plan stands as a re-date puts it.
TEST_F(StructureEdit, AnIndentClosingALoopThroughItsNewParentTakesOutTheRelation)
{
    struct Case
    {
        const char *name;
        // Builds the rows and relations; answers the item to indent, its new parent and the relation
        // that closes the loop.
        std::function<std::tuple<qint64, qint64, qint64>()> build;
    };
    const Case cases[] = {
        {"the new parent's successor leads back to the task",
         [&] {
             const qint64 w = addTask();
             const qint64 y = addTask();
             const qint64 z = addTask();
             for (qint64 id : {w, y, z})
                 length(id, 8);
             Relation::createDefaultFrom(y, w, document.get());
             return std::tuple{z, y, Relation::createDefaultFrom(w, z, document.get())->uniqueID()};
         }},
        {"a member of the indented group leads back to the new parent",
         [&] {
             const qint64 y = addTask();
             const qint64 g = addGroup();
             const qint64 q = addInto(g);
             for (qint64 id : {y, q})
                 length(id, 8);
             return std::tuple{g, y, Relation::createDefaultFrom(q, y, document.get())->uniqueID()};
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        project->startDate(march(0, 8));
        testsupport::removeAllTasks(project);
        const auto [moved, parent, closingID] = c.build();
        project->reDateAllTasks();
        const size_t relations = project->allRelations().size();

        project->moveTasksRight({moved});
        ASSERT_EQ(item(moved)->father(), parent);
        EXPECT_EQ(project->relationFromID(closingID), nullptr);
        EXPECT_EQ(project->allRelations().size(), relations - 1);
        const QStringList notes = project->takeOutlineEditNotes();
        ASSERT_EQ(notes.size(), 1);
        EXPECT_TRUE(notes.first().contains(QStringLiteral("loop"))) << notes.first().toStdString();
        expectARedateMovesNothing();
    }
}

// Indents of one or two items in plans of groups, nested groups and relations of every type into and out
// of them: where the schedule order is known the move looks for the loops it closes only around what it
// moves, and takes out the same relations, with the same notes, as a search of the whole plan does.
TEST_F(StructureEdit, AnIndentTakesOutTheSameRelationsWhetherTheOrderIsKnownOrNot)
{
    struct Outcome
    {
        std::vector<std::tuple<int, int, quint64>> relations; // from, to (by the order made), type
        std::vector<int> fathers;
        QStringList notes;
        quint64 wholeSearches = 0;
        bool operator==(const Outcome &other) const
        {
            return relations == other.relations && fathers == other.fathers && notes == other.notes;
        }
    };
    auto run = [&](unsigned seed, bool orderKnown) {
        std::mt19937 random(seed);
        const std::vector<qint64> items = randomGroupedPlan(random);
        project->reDateAllTasks();
        QList<qint64> selection{items[1 + random() % (items.size() - 1)]};
        if (random() % 2 == 0)
            selection.append(items[1 + random() % (items.size() - 1)]);
        if (!orderKnown)
            project->invalidateScheduleOrderNow();
        const quint64 searchesBefore = project->workDone().wholeLoopSearches;
        project->moveTasksRight(selection);

        Outcome outcome;
        outcome.wholeSearches = project->workDone().wholeLoopSearches - searchesBefore;
        auto indexOf = [&](qint64 id) { return int(std::find(items.begin(), items.end(), id) - items.begin()); };
        for (const auto &[id, relation] : project->allRelations())
            outcome.relations.emplace_back(indexOf(relation->from()), indexOf(relation->to()), relation->typeOfRelation());
        std::sort(outcome.relations.begin(), outcome.relations.end());
        for (qint64 id : items)
            outcome.fathers.push_back(item(id)->father() < 0 ? -1 : indexOf(item(id)->father()));
        outcome.notes = project->takeOutlineEditNotes();
        return outcome;
    };
    // Where the order itself runs in a circle (a group held through its length), the move searches the
    // whole plan either way: the plans must close loops found around the move for the comparison to
    // mean anything.
    int foundAroundTheMove = 0;
    for (unsigned seed = 1; seed <= 80; ++seed) {
        SCOPED_TRACE(seed);
        const Outcome known = run(seed, true);
        const Outcome unknown = run(seed, false);
        EXPECT_GT(unknown.wholeSearches, 0u);
        EXPECT_TRUE(known == unknown) << known.notes.join('\n').toStdString() << " / "
                                      << unknown.notes.join('\n').toStdString();
        foundAroundTheMove += known.wholeSearches == 0 && !known.notes.isEmpty() ? 1 : 0;
    }
    EXPECT_GE(foundAroundTheMove, 5);
}

// Relations added one after another to plans of groups: where the schedule order is known a relation
// ranked forward is let in without a search, and every relation is let in or refused as a search of the
// whole plan lets it in or refuses it.
TEST_F(StructureEdit, ARelationIsRefusedForALoopWhetherTheOrderIsKnownOrNot)
{
    auto run = [&](unsigned seed, bool orderKnown, int *ranked) {
        std::mt19937 random(seed);
        const std::vector<qint64> items = randomGroupedPlan(random);
        project->reDateAllTasks();
        std::vector<bool> letIn;
        for (int k = 0; k < 12; ++k) {
            if (!orderKnown)
                project->invalidateScheduleOrderNow();
            else if (ranked && project->ranksOrderThePlan())
                ++*ranked;
            letIn.push_back(addRandomRelation(random, items) != nullptr);
        }
        return letIn;
    };
    int ranked = 0;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        EXPECT_EQ(run(seed, true, &ranked), run(seed, false, nullptr));
    }
    EXPECT_GE(ranked, 40);
}

// Planning backward, a task whose person takes a day off ends the working day before it: the day off is
// on the person's calendar, the one the project keeps under the person's calendar number, and an indent
// places the task there as a re-date does (it was left ending on the day off, at 09:13).
TEST_F(StructureEdit, BackwardAnIndentedTaskEndsBeforeItsPersonsDayOff)
{
    const Date dayOff = localDate(2027, 4, 27, 12, 0);
    const qint64 t0 = 0;
    const qint64 t1 = addTask();
    const qint64 t2 = addTask();
    auto *person = dynamic_cast<Staff *>(project->resourceFromID(project->addResource()));
    ASSERT_TRUE(person && person->calendarID());
    VLCalendar *personal = project->calendarsDictionary().value(*person->calendarID());
    ASSERT_TRUE(personal);
    const std::vector<std::function<void()>> steps{
        [&] { project->startDate(localDate(2027, 4, 27, 8, 0)); },
        [&] {
            length(t0, 8);
            length(t1, 8);
            length(t2, 24.72);
        },
        [&] {
            person->unit(50);
            person->productivity(125);
            task(t1)->addResourceWithID(person->uniqueID());
        },
        [&] { project->startDate(localDate(2027, 4, 28, 14, 0)); },
        [&] { project->direction(kDirectionBackward); },
        [&] { ASSERT_TRUE(Relation::createDefaultFrom(t0, t2, document.get())); },
        [&] { length(t2, 36.5); },
        [&] {
            personal->addRestDay(CalendarDay::fromDate(dayOff));
            document->projectSettings()->calendarWasChanged(personal);
        },
    };
    for (const auto &step : steps) {
        step();
        project->reDateAllTasks();
    }
    ASSERT_EQ(task(t1)->resources().value(person->uniqueID()), 50.0);

    project->moveTasksRight({t1});
    ASSERT_EQ(item(t1)->father(), t0);
    // On Monday 26 April, the working day before.
    EXPECT_LT(*item(t1)->endDate(), localDate(2027, 4, 27, 0, 0)) << iso(item(t1)->endDate());
    EXPECT_GT(*item(t1)->endDate(), localDate(2027, 4, 26, 0, 0)) << iso(item(t1)->endDate());
    expectARedateMovesNothing();
}

// A loop of the re-dating order (here from a damaged file's relation back) taken out again leaves no
// trace: a later indent re-dates what it reaches where a whole re-date puts it, not parked at the
// project's start as if the loop were still there. Parked, the group held through its length closed
// up on its bound, a 0 h span on Tuesday afternoon, where a re-date keeps it from Monday's opening.
TEST_F(StructureEdit, AnIndentAfterALoopWasTakenOutPlacesWhatItReachesAsARedate)
{
    const qint64 first = addGroup();
    const qint64 late = addInto(first);
    const qint64 held = addGroup();
    const qint64 inner = addInto(held, kGroupKind);
    addInto(inner, kGroupKind);
    const qint64 milestoneID = addInto(inner, kMileStoneKind);
    const qint64 last = addGroup();
    const qint64 indented = addInto(last, kGroupKind);
    const qint64 below = addInto(last, kGroupKind);
    const qint64 feeder = addInto(below);
    project->removeTask(0);
    length(late, 15.07);
    length(feeder, 1.37);
    ASSERT_TRUE(Relation::createDefaultFrom(feeder, late, kFinishToFinish, -5 * kOneHour, document.get()));
    ASSERT_TRUE(Relation::createDefaultFrom(late, held, kFinishToFinish, -kOneHour, document.get()));
    // The way back, as a damaged file holds it: registered as stored, without checks.
    auto back = std::make_unique<Relation>(project->takeRelationID(), late, feeder, kFinishToStart, 0.0, document.get());
    const qint64 backID = back->uniqueID();
    item(late)->addRelationWithID(backID);
    item(feeder)->addRelationWithID(backID);
    project->addRelation(std::move(back));
    project->reDateAllTasks();
    ASSERT_TRUE(project->isInLoopRegion(feeder));
    project->removeRelation(backID);
    project->reDateAllTasks();
    ASSERT_FALSE(project->isInLoopRegion(feeder));
    ASSERT_EQ(item(below)->WBSString(), QStringLiteral("3.1"));
    ASSERT_EQ(item(indented)->WBSString(), QStringLiteral("3.2"));
    ASSERT_EQ(item(milestoneID)->WBSString(), QStringLiteral("2.1.1"));
    const Date opening = *item(milestoneID)->startDate();

    project->moveTasksRight({indented});
    ASSERT_EQ(item(indented)->father(), below);
    EXPECT_EQ(iso(item(milestoneID)->startDate()), iso(opening));
    EXPECT_EQ(iso(item(held)->startDate()), iso(opening));
    expectARedateMovesNothing();
}

// Planning backward, G3 {T19, T17} is held through its length (G3 -SS+6h-> T10), and the new relation
// T13 -FF+14h-> T19 closes a chain back into it (T17 -SF-4h-> T9 -SS-10h-> T13) though its two tasks
// already stood in its order: the group now waits for T13, which waits for the group's child. That
// loop of the order is settled as a re-date settles it, whether the relation moves T13 or, with T10
// held by a later task and G5, not: left alone the group kept its old bound, days from a re-date's.
TEST_F(StructureEdit, BackwardARelationClosingAChainIntoAGroupHeldThroughItsLengthLandsAsARedate)
{
    for (const bool heldLater : {false, true}) {
        SCOPED_TRACE(heldLater ? "T10 held by a later task" : "T10 free");
        setUpWith(true);
        const qint64 later = heldLater ? addTask() : -1;
        const qint64 g2 = addGroup();
        const qint64 g3 = addInto(g2, kGroupKind);
        const qint64 t17 = addInto(g3);
        const qint64 t19 = addInto(g3);
        const qint64 g4 = addGroup();
        const qint64 g5 = addInto(g4, kGroupKind);
        const qint64 t10 = addInto(g4);
        const qint64 g6 = addInto(g5, kGroupKind);
        const qint64 t13 = addInto(g5);
        const qint64 t9 = addInto(g6);
        project->removeTask(0);
        for (auto [id, hours] : {std::pair{t19, 8.0}, {t17, 30.0}, {t10, 28.77}, {t13, 10.96}, {t9, 10.0}})
            length(id, hours);
        ASSERT_TRUE(Relation::createDefaultFrom(g3, t10, kStartToStart, 6 * kOneHour, document.get()));
        ASSERT_TRUE(Relation::createDefaultFrom(t17, t9, kStartToFinish, -4 * kOneHour, document.get()));
        ASSERT_TRUE(Relation::createDefaultFrom(t9, t13, kStartToStart, -10 * kOneHour, document.get()));
        if (heldLater) {
            length(later, 28.77);
            ASSERT_TRUE(Relation::createDefaultFrom(t10, later, kFinishToFinish, 15 * kOneHour, document.get()));
            ASSERT_TRUE(Relation::createDefaultFrom(g5, t10, kFinishToStart, 2 * kOneHour, document.get()));
        }
        backward(localDate(2026, 1, 16, 14, 3).addingTimeInterval(36));
        project->reDateAllTasks();
        ASSERT_EQ(item(t19)->WBSString(), heldLater ? QStringLiteral("2.1.1") : QStringLiteral("1.1.1"));
        ASSERT_EQ(item(t13)->WBSString(), heldLater ? QStringLiteral("3.2.1") : QStringLiteral("2.2.1"));

        ASSERT_TRUE(Relation::createDefaultFrom(t13, t19, kFinishToFinish, 14 * kOneHour, document.get()));
        expectARedateMovesNothing();
    }
}

// A predecessor that ends at a fraction of a second starts the group it leads to there, and the group's
// children with it: the calendar is walked in whole seconds, and a re-date put them at the whole second
// before their group's start, where a later edit beside them put them at the fraction.
TEST_F(StructureEdit, ChildrenStartWithTheirGroupAtAFractionOfASecond)
{
    project->startDate(march(0, 8));
    testsupport::removeAllTasks(project);
    const qint64 a = addTask();
    const qint64 g = addGroup();
    const qint64 t = addInto(g);
    const qint64 m = project->addNewTask(kMileStoneKind, g);
    task(a)->duration(8 * kOneHour + 0.4);
    length(t, 2);
    ASSERT_TRUE(Relation::createDefaultFrom(a, g, document.get()));
    project->reDateAllTasks();
    const Date end = *item(a)->endDate();
    ASSERT_NE(end.secsSinceEpoch(), std::floor(end.secsSinceEpoch()));
    for (qint64 id : {g, t, m})
        EXPECT_EQ(item(id)->startDate(), end) << id;
    length(t, 3);
    expectARedateMovesNothing();
}

// A group held through its length (forward a finish-to-finish relation into it, backward a
// start-to-start one out of it) holds an empty group and a milestone. A re-date places the empty group
// at its bound, as it places the milestone: both stand where the relation puts the group, which has no
// length. Left where the last placement put it, the empty group gave its parent a span on the next
// re-date, and the milestone went back to the plan's start (forward) or end (backward).
TEST_F(StructureEdit, AnEmptyGroupInAGroupHeldThroughItsLengthStandsAtItsBound)
{
    for (const bool backwardPlan : {false, true}) {
        SCOPED_TRACE(backwardPlan ? "backward" : "forward");
        setUpWith(true);
        project->startDate(march(0, 8));
        testsupport::removeAllTasks(project);
        const qint64 a = addTask();
        const qint64 g = addGroup();
        const qint64 empty = addInto(g, kGroupKind);
        const qint64 m = addInto(g, kMileStoneKind);
        length(a, 16);
        if (backwardPlan)
            backward(march(4, 17));
        ASSERT_TRUE(backwardPlan ? Relation::createDefaultFrom(g, a, kStartToStart, 0.0, document.get())
                                 : Relation::createDefaultFrom(a, g, kFinishToFinish, 0.0, document.get()));
        // Forward the opening after A ends on Tuesday, backward A's start on Thursday.
        const Date at = backwardPlan ? march(3, 8) : march(2, 8);
        for (int redate = 0; redate < 2; ++redate) {
            SCOPED_TRACE(redate);
            for (qint64 id : {g, empty, m}) {
                EXPECT_EQ(iso(item(id)->startDate()), iso(at)) << id;
                EXPECT_EQ(iso(item(id)->endDate()), iso(at)) << id;
            }
            expectARedateMovesNothing();
        }
    }
}

// G {M, T} is held through its length by X (forward X -FF-> G, backward G -SS-> X), and T stands where
// that bound puts it with M beside it. A relation that gives T the same bound of its own moves T
// nowhere, but a re-date now places T by it and frees M, the group's other end, to go as early
// (forward) or as late (backward) as the plan allows: the edit settles the group again, as that
// re-date does, and does not leave M where the group's old length bound held it.
TEST_F(StructureEdit, ARelationGivingAChildItsOwnBoundSettlesTheGroupHeldThroughItsLength)
{
    for (const bool backwardPlan : {false, true}) {
        SCOPED_TRACE(backwardPlan ? "backward" : "forward");
        setUpWith(true);
        project->startDate(march(0, 8));
        testsupport::removeAllTasks(project);
        const qint64 g = addGroup();
        const qint64 m = addInto(g, kMileStoneKind);
        const qint64 t = addInto(g);
        const qint64 x = addTask();
        const qint64 y = addTask();
        length(t, 8);
        length(x, 16);
        length(y, 16);
        if (backwardPlan)
            backward(march(4, 17));
        ASSERT_TRUE(backwardPlan ? Relation::createDefaultFrom(g, x, kStartToStart, 0.0, document.get())
                                 : Relation::createDefaultFrom(x, g, kFinishToFinish, 0.0, document.get()));
        project->reDateAllTasks();
        // T on Thursday (forward Tuesday), the one day X's bound leaves the group.
        const Date tStart = backwardPlan ? march(3, 8) : march(1, 8);
        ASSERT_EQ(iso(item(t)->startDate()), iso(tStart));
        ASSERT_EQ(iso(item(m)->startDate()), iso(backwardPlan ? march(3, 17) : march(1, 8)));

        ASSERT_TRUE(backwardPlan ? Relation::createDefaultFrom(t, y, kStartToStart, 0.0, document.get())
                                 : Relation::createDefaultFrom(y, t, kFinishToFinish, 0.0, document.get()));
        EXPECT_EQ(iso(item(t)->startDate()), iso(tStart));
        // The plan's end on Friday, or its start on Monday.
        EXPECT_EQ(iso(item(m)->startDate()), iso(backwardPlan ? march(4, 17) : march(0, 8)));
        expectARedateMovesNothing();
    }
}
