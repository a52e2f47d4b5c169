/*
 * Runs the same checks on three conflict classes by looping over a table of factories. A conflict
 * is made either empty or from a set of stored values that differs between classes only in its
 * type code. What went in is then compared as a whole with what values() returns, also after
 * killSelf().
 */
#include <gtest/gtest.h>

#include "model/Conflict.h"

#include <functional>

namespace {

// The ids and texts all differ, so two fields swapped on the way through a conflict would show up
// in the comparison.
ConflictValues storedValues(qint64 type)
{
    ConflictValues values;
    values.uniqueID = 41;
    values.conflictDescriptionForGuilty = QStringLiteral("Starts too late");
    values.conflictDescriptionForVictim = QStringLiteral("Waits for \"Design\"");
    values.guilty = 7;
    values.resolvesForGuilty = {{QStringLiteral("move"), 3}, {QStringLiteral("note"), QStringLiteral("ask")}};
    values.resolvesForVictim = {{QStringLiteral("shift"), QVariantList{1, 2.5}}};
    values.type = type;
    values.victim = -3;
    return values;
}

struct Kind
{
    const char *name;
    qint64 code;
    // Both factories return the base type, which lets one loop handle every class.
    std::function<std::unique_ptr<ConflictProtocol>()> makeNew;
    std::function<std::unique_ptr<ConflictProtocol>(const ConflictValues &)> rebuild;
};

template<class T>
Kind kind(const char *name, qint64 code)
{
    return {name, code, [] { return std::make_unique<T>(); },
            [](const ConflictValues &values) { return std::make_unique<T>(values); }};
}

// The codes are written out here rather than read from the classes, so a changed code fails the
// test.
const Kind kinds[] = {
    kind<ConflictTT>("ConflictTT", 0),
    kind<ConflictTP>("ConflictTP", 1),
    kind<ConflictTR>("ConflictTR", 2),
};

} // namespace

TEST(ConflictTest, EachClassCarriesItsKindCode)
{
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.name);
        const auto conflict = k.makeNew();
        EXPECT_EQ(conflict->type(), k.code);
        EXPECT_EQ(conflict->kindCode(), k.code);
    }
}

TEST(ConflictTest, RebuiltConflictGivesBackTheEightStoredValues)
{
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.name);
        const ConflictValues stored = storedValues(k.code);
        const auto conflict = k.rebuild(stored);
        EXPECT_EQ(conflict->values(), stored);
        // Looks inside the nested list {1, 2.5} to check that its fraction survives.
        EXPECT_EQ(conflict->resolvesForVictim().value(QStringLiteral("shift")).toList().at(1).toDouble(), 2.5);
    }
}

TEST(ConflictTest, TeardownChangesNothingAndNoConflictIsMadeFromAnother)
{
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.name);
        const auto conflict = k.rebuild(storedValues(k.code));
        conflict->killSelf();
        EXPECT_EQ(conflict->values(), storedValues(k.code));
        EXPECT_EQ(ConflictProtocol::initWithConflict(*conflict), nullptr);
    }
}
