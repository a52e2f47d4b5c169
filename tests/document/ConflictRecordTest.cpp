/*
 * Sends scheduling conflicts through their archive record and back, and pins down what the record
 * accepts. A conflict is turned into a record, archived to bytes, unarchived through the class
 * registry and rebuilt as a conflict, whose values are compared with the source. The other cases
 * fill a record by hand or alter one field of a good archive, to show which stored number picks
 * the class and at which step bad input stops: an unknown type at the rebuild, a wrong kind of
 * field already at the read.
 */
#include "RecordTestSupport.h"

#include "document/ConflictSerializingFactory.h"

using namespace recordtest;

namespace {

ConflictValues sampleValues(qint64 type)
{
    // The values are picked so that a loss shows: a negative number, a fraction, a nested list and
    // map, and a boolean among numbers.
    ConflictValues values;
    values.uniqueID = 12;
    values.conflictDescriptionForGuilty = "Starts too early";
    values.conflictDescriptionForVictim = "Waits for its predecessor";
    values.guilty = -3;
    // 2^40 does not fit in 32 bits, so a narrowed identifier would come back different.
    values.victim = 1LL << 40;
    values.resolvesForGuilty = {{"move", qint64(2)}, {"by", 7200.5}, {"note", QString("later")}};
    values.resolvesForVictim = {{"steps", QVariantList{qint64(1), QString("two"), true}},
                                {"inner", QVariantMap{{"k", quint64(9)}}}};
    // The caller passes the number that belongs to the class it builds, because the kind of the
    // rebuilt conflict is checked against the source.
    values.type = type;
    return values;
}

} // namespace

TEST(ConflictRecord, EachKindRoundTripsWithItsEightValues)
{
    const std::shared_ptr<ConflictProtocol> conflicts[] = {
        std::make_shared<ConflictTT>(sampleValues(0)),
        std::make_shared<ConflictTP>(sampleValues(1)),
        std::make_shared<ConflictTR>(sampleValues(2)),
    };
    for (const auto &conflict : conflicts) {
        const auto record = ConflictSerializingFactory::initWithAnyConflict(*conflict);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->conflictSort().toInt64(), conflict->kindCode());
        const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(*record);
        // The stored keys say "victom" where the accessors say "victim". The list is compared
        // exactly, so respelling a key in the record fails here; archives already written use
        // these names.
        EXPECT_EQ(rootKeys(archive),
                  (QStringList{"type", "uniqueID", "conflictSort", "guilty", "victom", "conflictDescriptionForGuilty",
                               "conflictDescriptionForVictom", "resolvesForGuilty", "resolvesForVictom"}));
        QString error;
        const auto read = KeyedUnarchiver::unarchivedRootObjectOfClass<ConflictSerializingFactory>(
            archive, SerializingFactory::recordClassRegistry(), &error);
        ASSERT_TRUE(read) << error.toStdString();
        const std::unique_ptr<ConflictProtocol> rebuilt = read->deserializedAnyConflict();
        ASSERT_TRUE(rebuilt);
        EXPECT_EQ(rebuilt->kindCode(), conflict->kindCode());
        ConflictValues rebuiltValues = rebuilt->values();
        // The rebuilt conflict also keeps the dictionaries as stored.
        EXPECT_EQ(rebuiltValues.storedResolvesForGuilty.kind(), ArchiveValue::Kind::Dictionary);
        // The source conflicts never came from an archive and leave these two fields unset, so
        // both are cleared before the whole values are compared.
        rebuiltValues.storedResolvesForGuilty = rebuiltValues.storedResolvesForVictim = ArchiveValue();
        EXPECT_EQ(rebuiltValues, conflict->values());
        // QVariant compares numbers of different types by value, so the equality above would not
        // notice a double or an unsigned number that came back as another type.
        EXPECT_EQ(rebuilt->resolvesForGuilty().value("by").typeId(), QMetaType::Double);
        EXPECT_EQ(rebuilt->resolvesForVictim().value("inner").toMap().value("k").typeId(), QMetaType::ULongLong);
    }
}

TEST(ConflictRecord, TypeChoosesTheClass)
{
    struct Case
    {
        const char *name;
        ArchiveValue type;
        ArchiveValue sort;
        qint64 expectedKind; // -1: nothing
    };
    // The sort disagrees with the type in several cases and the type wins: type 1 with sort 2
    // gives kind 1. A missing type gives kind 0 even beside sort 1.
    const Case cases[] = {
        {"type 1 with sort 2", ArchiveValue::fromInt64(1), ArchiveValue::fromInt64(2), 1},
        {"no type", ArchiveValue(), ArchiveValue::fromInt64(1), 0},
        {"type 2 unsigned", ArchiveValue::fromUInt64(2), ArchiveValue(), 2},
        {"type 7", ArchiveValue::fromInt64(7), ArchiveValue::fromInt64(0), -1},
        {"type -1", ArchiveValue::fromInt64(-1), ArchiveValue(), -1},
        // Only the low 32 bits choose.
        {"type 2^32 + 1", ArchiveValue::fromInt64((1LL << 32) + 1), ArchiveValue(), 1},
    };
    for (const Case &c : cases) {
        ConflictSerializingFactory record;
        record.setType(c.type);
        record.setConflictSort(c.sort);
        record.setUniqueID(ArchiveValue::fromInt64(5));
        const auto read = archivedAndRead<ConflictSerializingFactory>(record);
        ASSERT_TRUE(read) << c.name;
        // A new capture for each case, begun after the read, so a message from an earlier case
        // cannot satisfy the check.
        LogCapture log;
        const auto conflict = read->deserializedAnyConflict();
        if (c.expectedKind < 0) {
            EXPECT_EQ(conflict, nullptr) << c.name;
            EXPECT_TRUE(log.contains("ConflictSerializingFactory: unknown conflict type")) << c.name;
            continue;
        }
        ASSERT_TRUE(conflict) << c.name;
        EXPECT_EQ(conflict->kindCode(), c.expectedKind) << c.name;
        // Choosing by the low 32 bits does not shorten the stored number: 4294967297 gives kind 1,
        // yet type() still returns 4294967297.
        EXPECT_EQ(conflict->type(), c.type.toInt64()) << c.name;
        EXPECT_EQ(conflict->uniqueID(), 5) << c.name;
    }
}

TEST(ConflictRecord, MissingKeysReadAsZeroAndEmpty)
{
    // Nothing is set on this record. It still rebuilds a conflict, because a missing type reads as
    // 0 and 0 is a valid kind.
    const auto read = archivedAndRead<ConflictSerializingFactory>(ConflictSerializingFactory());
    ASSERT_TRUE(read);
    const auto conflict = read->deserializedAnyConflict();
    ASSERT_TRUE(conflict);
    EXPECT_EQ(conflict->values(), ConflictValues());
}

TEST(ConflictRecord, UnknownConflictClassIsLoggedAndNotStoredWithoutEndingTheProcess)
{
    // Kind 5 lies outside the three classes the record knows, which use 0, 1 and 2.
    class ConflictOther final : public ConflictOfKind<5>
    {
    };
    LogCapture log;
    EXPECT_EQ(ConflictSerializingFactory::initWithAnyConflict(ConflictOther()), nullptr);
    EXPECT_TRUE(log.contains("ConflictSerializingFactory"));
}

TEST(ConflictRecord, FieldsOfTheWrongKindAreRefused)
{
    // Each case swaps one field of this good archive, so a refusal can only come from that field.
    const QByteArray good = KeyedArchiver::archivedDataWithRootObject(
        *ConflictSerializingFactory::initWithAnyConflict(ConflictTP(sampleValues(1))));
    const std::pair<const char *, PlistValue> cases[] = {
        {"type", PlistValue::string("TP")},
        {"guilty", PlistValue::string("task")},
        {"conflictDescriptionForGuilty", PlistValue::integer(4)},
        {"resolvesForVictom", PlistValue::string("none")},
    };
    for (const auto &[key, value] : cases) {
        QString error;
        // The refusal comes from the read itself, as a null record with an error text, before any
        // conflict is rebuilt.
        EXPECT_EQ(KeyedUnarchiver::unarchivedRootObjectOfClass<ConflictSerializingFactory>(
                      withRootField(good, key, value), SerializingFactory::recordClassRegistry(), &error),
                  nullptr)
            << key;
        EXPECT_FALSE(error.isEmpty()) << key;
    }
}
