/*
 * Checks how time periods merge into a collection of pieces: where periods overlap they are split
 * at the boundaries, their units added and their task sets united. Periods are written in days,
 * merged one after another by a helper, and turned back into plain day values that compare and
 * print easily. Tables with fixed cases cover the ways two periods can lie, chains of merges,
 * missing length and rebuilding from stored values. Seeded random rounds then check the pieces
 * against a direct sum over the inputs, and check that the order of the stored pieces does not
 * change the outcome.
 */
#include <gtest/gtest.h>

#include "model/TMTimePeriodCollection.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

namespace {

// Days are counted from the reference date at 86,400 seconds each, so day(1.5) is 129,600 seconds.
// Whole and half days give whole seconds, which lets the tests compare with plain equality.
Date day(double d)
{
    return Date(d * 86400.0);
}

TMTimePeriod period(double start, double end, QList<qint64> tasks, std::optional<qint64> units)
{
    return TMTimePeriod(day(start), day(end), std::move(tasks), units);
}

// A piece in days, for readable expectations.
struct Piece
{
    double start;
    double end;
    double units;
    QList<qint64> tasks;

    // Compares doubles exactly and tasks by position, so both sides must list their tasks in
    // ascending order; toPiece sorts them for that.
    bool operator==(const Piece &) const = default;
};

// The test library finds this operator through the namespace of Piece when it prints a mismatch,
// so the two must stay in the same namespace.
std::ostream &operator<<(std::ostream &out, const Piece &piece)
{
    out << "[" << piece.start << ", " << piece.end << "] " << piece.units << " {";
    for (qint64 task : piece.tasks)
        out << task << " ";
    return out << "}";
}

Piece toPiece(const TMTimePeriod &p)
{
    QList<qint64> tasks = p.tasksIDs();
    std::sort(tasks.begin(), tasks.end());
    return {p.StartDate().timeIntervalSinceReferenceDate() / 86400.0,
            p.EndDate().timeIntervalSinceReferenceDate() / 86400.0, p.unitsSumValue(), tasks};
}

// Keeps the order of the list, for tests where that order is itself part of the expectation.
std::vector<Piece> inOrder(const QList<TMTimePeriod> &periods)
{
    std::vector<Piece> pieces;
    for (const TMTimePeriod &p : periods)
        pieces.push_back(toPiece(p));
    return pieces;
}

// The order of a finished collection is free; compare by start.
std::vector<Piece> byStart(const QList<TMTimePeriod> &periods)
{
    std::vector<Piece> pieces = inOrder(periods);
    std::sort(pieces.begin(), pieces.end(), [](const Piece &a, const Piece &b) { return a.start < b.start; });
    return pieces;
}

// The list order is the merge order: a later period is merged into the pieces that the earlier
// ones left.
TMTimePeriodCollection collectionOf(const QList<TMTimePeriod> &periods)
{
    TMTimePeriodCollection collection;
    for (const TMTimePeriod &p : periods)
        collection.infuseTimePeriod(p);
    return collection;
}

} // namespace

// The existing piece E is [2, 6] at 100 units for task 1; the new period P carries task 2 at 50.
TEST(TMTimePeriodCollectionTest, EachOfTheNineWaysAPieceLiesAgainstTheNewPeriod)
{
    struct Case
    {
        // The first letter tells where P starts against E, the second where it ends: A is after, S
        // the same, D before. In AD, P = [3, 5] starts after 2 and ends before 6.
        const char *name;
        double ps, pe;
        std::vector<Piece> appended; // by the pair merge, in this order
        // Equal values mean that nothing is left. The empty rest then lies at P's end, except in
        // SS, where it is expected at 2, the common start.
        double restStart, restEnd;   // what is left of P
    };
    const QList<qint64> e = {1}, p = {2}, both = {1, 2};
    const Case cases[] = {
        {"AA", 4, 8, {{2, 4, 100, e}, {4, 6, 150, both}}, 6, 8},
        {"AS", 4, 6, {{2, 4, 100, e}, {4, 6, 150, both}}, 6, 6},
        {"AD", 3, 5, {{2, 3, 100, e}, {3, 5, 150, both}, {5, 6, 100, e}}, 5, 5},
        {"SA", 2, 8, {{2, 6, 150, both}}, 6, 8},
        {"SS", 2, 6, {{2, 6, 150, both}}, 2, 2},
        {"SD", 2, 4, {{2, 4, 150, both}, {4, 6, 100, e}}, 4, 4},
        {"DA", 1, 8, {{1, 2, 50, p}, {2, 6, 150, both}}, 6, 8},
        {"DS", 1, 6, {{1, 2, 50, p}, {2, 6, 150, both}}, 6, 6},
        {"DD", 1, 4, {{1, 2, 50, p}, {2, 4, 150, both}, {4, 6, 100, e}}, 4, 4},
    };
    const TMTimePeriod existing = period(2, 6, {1}, 100);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);

        TMTimePeriodCollection pair;
        // Built anew for each case because mergePeriod changes it in place: it goes in as P and
        // comes out as what E did not use up. For AA, [4, 8] becomes [6, 8].
        TMTimePeriod rest = period(c.ps, c.pe, {2}, 50);
        QList<TMTimePeriod> into;
        // The pieces are appended to the list passed in, while the largest sum, 100 + 50, is read
        // from the collection the call was made on.
        pair.mergePeriod(rest, existing, into);
        EXPECT_EQ(inOrder(into), c.appended);
        EXPECT_EQ(rest.StartDate(), day(c.restStart));
        EXPECT_EQ(rest.EndDate(), day(c.restEnd));
        EXPECT_EQ(pair.maxUnitVal(), 150);

        // Merged into a collection: the pair's pieces plus what is left of P, when it has a length.
        TMTimePeriodCollection collection = collectionOf({existing});
        collection.infuseTimePeriod(period(c.ps, c.pe, {2}, 50));
        std::vector<Piece> expected = c.appended;
        if (c.restStart != c.restEnd)
            expected.push_back({c.restStart, c.restEnd, 50, p});
        EXPECT_EQ(byStart(collection.periods()), expected);
        EXPECT_EQ(collection.maxUnitVal(), 150);
    }
}

TEST(TMTimePeriodCollectionTest, MergesIntoCollectionsOfSeveralPieces)
{
    struct Case
    {
        const char *name;
        QList<TMTimePeriod> merged;
        std::vector<Piece> expected;
        qint64 maxUnitVal;
    };
    // The expected units are sums over the overlap. In the case with the gap, [1, 5] is cut at 2,
    // 3 and 4: days 1 to 2 and 3 to 4 carry its own 100, the other two days 100 + 100.
    const Case cases[] = {
        {"into an empty collection", {period(1, 3, {1}, 70)}, {{1, 3, 70, {1}}}, 70},
        {"touching periods stay apart",
         {period(1, 3, {1}, 100), period(3, 5, {2}, 50)},
         {{1, 3, 100, {1}}, {3, 5, 50, {2}}},
         100},
        {"starts inside, ends after",
         {period(1, 3, {1}, 100), period(2, 4, {2}, 50)},
         {{1, 2, 100, {1}}, {2, 3, 150, {1, 2}}, {3, 4, 50, {2}}},
         150},
        {"covers two pieces and the gap between them",
         {period(2, 3, {1}, 100), period(4, 5, {2}, 100), period(1, 5, {3}, 100)},
         {{1, 2, 100, {3}}, {2, 3, 200, {1, 3}}, {3, 4, 100, {3}}, {4, 5, 200, {2, 3}}},
         200},
        {"two full-time tasks overlapping by one day",
         {period(0, 3, {1}, 100), period(2, 5, {2}, 100)},
         {{0, 2, 100, {1}}, {2, 3, 200, {1, 2}}, {3, 5, 100, {2}}},
         200},
        {"a period equal to a piece unites it",
         {period(1, 3, {1}, 40), period(1, 3, {2}, 40)},
         {{1, 3, 80, {1, 2}}},
         80},
        {"an absent unit sum counts as 0",
         {period(1, 3, {1}, std::nullopt), period(2, 4, {2}, 30)},
         {{1, 2, 0, {1}}, {2, 3, 30, {1, 2}}, {3, 4, 30, {2}}},
         30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TMTimePeriodCollection collection = collectionOf(c.merged);
        EXPECT_EQ(byStart(collection.periods()), c.expected);
        EXPECT_EQ(collection.maxUnitVal(), c.maxUnitVal);
    }
    EXPECT_EQ(TMTimePeriodCollection().maxUnitVal(), 0);
    EXPECT_EQ(TMTimePeriodCollection().count(), 0);
}

// A task of zero length must add no piece: an empty piece inside or at the edge of another would
// carry the summed units and raise the largest load.
TEST(TMTimePeriodCollectionTest, PeriodWithoutLengthAddsNoPiece)
{
    struct Case
    {
        const char *name;
        double start, end;
    };
    // The last row starts after it ends and must be dropped as well, so testing only for equal
    // start and end would not be enough.
    const Case cases[] = {
        {"inside a piece", 2, 2},
        {"at a piece's start", 1, 1},
        {"at a piece's end", 3, 3},
        {"where nothing is", 7, 7},
        {"running backwards", 2.5, 1.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TMTimePeriodCollection collection = collectionOf({period(1, 3, {1}, 100)});
        collection.infuseTimePeriod(period(c.start, c.end, {2}, 100));
        EXPECT_EQ(byStart(collection.periods()), (std::vector<Piece>{{1, 3, 100, {1}}}));
        // Had the units of task 2 been added anywhere, this would read 200.
        EXPECT_EQ(collection.maxUnitVal(), 100);
    }
    // With no piece to merge against, the period must still be dropped and the largest sum stay 0.
    TMTimePeriodCollection empty;
    empty.infuseTimePeriod(period(4, 4, {1}, 100));
    EXPECT_EQ(empty.count(), 0);
    EXPECT_EQ(empty.maxUnitVal(), 0);
}

TEST(TMTimePeriodTest, IntersectionLeavesOutPeriodsThatOnlyTouch)
{
    struct Case
    {
        double as, ae, bs, be;
        bool intersects;
    };
    // Periods with a length must share more than a boundary: [1, 3] and [3, 5] do not intersect,
    // [1, 3] and [2, 4] do. Empty periods within or at an edge do count, so this test alone cannot
    // keep them out of a merge.
    const Case cases[] = {
        {1, 3, 3, 5, false}, {1, 3, 0, 1, false}, {1, 3, 4, 5, false}, {1, 3, 2, 4, true},
        {1, 3, 0, 2, true},  {1, 3, 0, 4, true},  {1, 3, 1, 3, true},  {1, 3, 2, 2, true},
        {1, 3, 3, 3, true}, // an empty period at an edge lies within
    };
    for (const Case &c : cases) {
        const TMTimePeriod a(day(c.as), day(c.ae)), b(day(c.bs), day(c.be));
        EXPECT_EQ(TMTimePeriod::intersects(a, b), c.intersects) << c.as << " " << c.ae << " " << c.bs << " " << c.be;
        // The answer must not depend on which period is asked about first.
        EXPECT_EQ(TMTimePeriod::intersects(b, a), c.intersects);
    }
}

TEST(TMTimePeriodCollectionTest, RebuildFromStoredValuesKeepsOrderAndLargestSum)
{
    const QList<TMTimePeriod> stored = {period(5, 6, {3}, 20), period(1, 2, {1, 2}, 150), period(3, 4, {}, std::nullopt)};
    // The largest sum is taken as given and not worked out again: 400 stays although the largest
    // piece has 150. The pieces also keep their stored order, with starts 5, 1, 3.
    const TMTimePeriodCollection collection(400, stored);
    EXPECT_EQ(collection.periods(), stored);
    EXPECT_EQ(collection.maxUnitVal(), 400);
    // An absent sum stays absent in the stored piece; only unitsSumValue() reads it as 0.
    EXPECT_FALSE(collection.periods().at(2).unitsSum().has_value());
    EXPECT_EQ(collection.periods().at(2).unitsSumValue(), 0);

    // The stored identifiers form a set, whatever their order and repeats.
    const TMTimePeriod piece = period(1, 2, {9, 4, 9, 1}, 10);
    EXPECT_EQ(piece.tasksIDs(), (QList<qint64>{1, 4, 9}));
    EXPECT_TRUE(piece.containsTaskID(4));
    EXPECT_FALSE(piece.containsTaskID(5));
}

namespace {

// A small generator of our own, so that the cases are the same with every standard library.
struct Lcg
{
    std::uint64_t state;
    // Gives 0 to n - 1 and needs n above 0. The state wraps around as unsigned arithmetic allows,
    // and the upper bits are used because the low bits of such a generator repeat after few steps.
    int below(int n)
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((state >> 33) % std::uint64_t(n));
    }
};

QList<TMTimePeriod> randomPeriods(Lcg &random, int count, int span)
{
    QList<TMTimePeriod> periods;
    for (int i = 0; i < count; ++i) {
        // Start and length are drawn in separate statements, since the evaluation order of
        // function arguments is not fixed and could change the data between compilers.
        const int start = random.below(span);
        const int length = random.below(12); // 0 now and then: a task of zero length
        // Units run from 25 to 200 in steps of 25, so their sums are exact in a double. The index
        // as the only task tells the periods apart.
        periods.append(period(start, start + length, {qint64(i)}, 25 * (1 + random.below(8))));
    }
    return periods;
}

} // namespace

// At every instant the piece there carries exactly the tasks and the units of the periods that
// cover it; pieces never overlap; maxUnitVal is the largest piece.
TEST(TMTimePeriodCollectionTest, RandomMergesTileTheLoadExactly)
{
    Lcg random{20240611};
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const QList<TMTimePeriod> periods = randomPeriods(random, 1 + random.below(60), 80);
        const TMTimePeriodCollection collection = collectionOf(periods);
        const std::vector<Piece> pieces = byStart(collection.periods());

        // Starts at 0 to match an empty collection, which a round gets when its periods all have
        // zero length.
        double largest = 0;
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_LT(pieces[i].start, pieces[i].end);
            if (i > 0) {
                // Equality is allowed because pieces may touch; comparing neighbours is enough
                // only because byStart sorted them.
                EXPECT_LE(pieces[i - 1].end, pieces[i].start);
            }
            largest = std::max(largest, pieces[i].units);
        }
        EXPECT_EQ(collection.maxUnitVal(), largest);

        // Every boundary is a whole day: probing each half day covers every piece and gap.
        for (double t = 0.5; t < 100; t += 1) {
            double units = 0;
            QList<qint64> tasks;
            for (const TMTimePeriod &p : periods) {
                // The start counts and the end does not, so a period of zero length covers no
                // probe and is not expected in any piece.
                if (p.StartDate() <= day(t) && day(t) < p.EndDate()) {
                    units += p.unitsSumValue();
                    tasks.append(p.tasksIDs().constFirst());
                }
            }
            std::sort(tasks.begin(), tasks.end());
            const auto here = std::find_if(pieces.cbegin(), pieces.cend(),
                                           [t](const Piece &piece) { return piece.start <= t && t < piece.end; });
            if (tasks.isEmpty()) {
                EXPECT_EQ(here, pieces.cend()) << "a piece where no task runs, at " << t;
            } else {
                // A fatal check, because the lines below dereference the iterator.
                ASSERT_NE(here, pieces.cend()) << "no piece at " << t;
                EXPECT_EQ(here->units, units) << "at " << t;
                EXPECT_EQ(here->tasks, tasks) << "at " << t;
            }
        }
    }
}

// A collection read back out of order is merged into by scanning every piece; one in order by
// binary search. Both must end with the same pieces.
TEST(TMTimePeriodCollectionTest, OrderedAndUnorderedCollectionsMergeAlike)
{
    Lcg random{77};
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const TMTimePeriodCollection base = collectionOf(randomPeriods(random, 15, 60));
        QList<TMTimePeriod> reversed = base.periods();
        std::reverse(reversed.begin(), reversed.end());
        // The constructor keeps the order it is given, so this collection starts out sorted if
        // base is, and the next one in the opposite order.
        TMTimePeriodCollection ordered(base.maxUnitVal(), base.periods());
        TMTimePeriodCollection unordered(base.maxUnitVal(), reversed);

        // The list is made once, so both collections receive the same 25 periods in the same
        // sequence.
        for (const TMTimePeriod &p : randomPeriods(random, 25, 60)) {
            ordered.infuseTimePeriod(p);
            unordered.infuseTimePeriod(p);
        }
        EXPECT_EQ(byStart(ordered.periods()), byStart(unordered.periods()));
        EXPECT_EQ(ordered.maxUnitVal(), unordered.maxUnitVal());
    }
}

TEST(TMTimePeriodCollectionTest, SortingAndSearchingByStart)
{
    TMTimePeriodCollection collection(0, {period(5, 6, {3}, 1), period(1, 2, {1}, 1), period(3, 4, {2}, 1)});
    // The search runs on the unsorted list. [5, 6] is left out because it only touches the end of
    // [1.5, 5].
    const TMTimePeriodCollection hit = collection.periodsIntersectingPeriod(period(1.5, 5, {}, 0));
    EXPECT_EQ(inOrder(hit.periods()), (std::vector<Piece>{{1, 2, 1, {1}}, {3, 4, 1, {2}}}));

    collection.sortByStartAscending();
    EXPECT_EQ(inOrder(collection.periods()), (std::vector<Piece>{{1, 2, 1, {1}}, {3, 4, 1, {2}}, {5, 6, 1, {3}}}));
    // Cuts [0, 7] at each whole day from 1 to 6: three pieces are united to 1 + 1 = 2 units and
    // four gaps are filled with 1, which makes seven.
    collection.infuseTimePeriod(period(0, 7, {9}, 1));
    EXPECT_EQ(collection.count(), 7);
    EXPECT_EQ(collection.maxUnitVal(), 2);
}
