// What the records write comes back with its detail: the version that wrote it, the settings' work
// hours per day, fractional load units and the kind of every key of a conflict's resolutions.
#include "PackageTestSupport.h"
#include "RecordTestSupport.h"

#include "document/ConflictSerializingFactory.h"
#include "document/ProjectSerializingFactory.h"
#include "document/SettingsSerializingFactory.h"
#include "document/TimePeriodSerializingFactory.h"
#include "model/ResourceFixture.h"
#include "platform/ApplicationInfo.h"

using namespace recordtest;

namespace {

// Adds nothing to the shared resource fixture; it only gives the load test a suite name of its
// own.
class LoadUnitsRecordTest : public restest::ResourceTest
{
};

} // namespace

// Builds a record from a default project, archives it, reads it back and compares the version as
// text.
TEST(RecordDetail, ProjectRecordCarriesTheBuildsVersion)
{
    VLDocument document;
    Project *project = Project::initWithDefaultsAndTitle(QStringLiteral("Plan"), &document);
    ASSERT_NE(project, nullptr);
    const auto record = archivedAndRead<ProjectSerializingFactory>(
        *ProjectSerializingFactory::initWithProject(*project, &document));
    ASSERT_TRUE(record);
    // An empty version would make the comparison below pass with nothing stored, so it is ruled
    // out first.
    EXPECT_FALSE(ApplicationInfo::shortVersionString().isEmpty());
    EXPECT_EQ(record->appVersion().toString(), ApplicationInfo::shortVersionString());
}

// Each table takes two routes: through a whole document saved and opened, and through the settings
// record alone.
TEST(RecordDetail, WorkHoursPerDaySurviveSaveAndOpen)
{
    const Date monday = testsupport::localDate(2026, 1, 5, 0);
    const Date tuesday = testsupport::localDate(2026, 1, 6, 0);
    const Date sunday = testsupport::localDate(2026, 1, 11, 0);
    // No entry, one entry, and three with a fraction and a zero. The zero for Sunday has to come
    // back as an entry of its own, because the tables are compared whole. All the hours are exact
    // in binary, so plain equality holds.
    const WorkHoursTable tables[] = {
        {},
        {{monday, 8.0f}},
        {{monday, 7.5f}, {tuesday, 8.0f}, {sunday, 0.0f}},
    };
    for (const WorkHoursTable &table : tables) {
        SCOPED_TRACE(table.size());
        // A new directory in each pass, so a file left by the previous table can never be the one
        // that is opened.
        QTemporaryDir dir;
        auto document = VLDocument::initWithType(VLDocument::nativeTypeName());
        document->projectSettings()->setDateHoursTable(table);
        ASSERT_TRUE(document->saveToURL(dir.filePath("Plan.vpj")));
        // Reading into a second document shows that the table came from the file and not from the
        // settings still in memory.
        VLDocument opened;
        ASSERT_TRUE(opened.readFromURL(dir.filePath("Plan.vpj")));
        EXPECT_EQ(opened.projectSettings()->dateHoursTable(), table);
        // The record the undo keeper snapshots holds it too.
        const auto record = archivedAndRead<ProjectSettingsSerializingFactory>(
            *ProjectSettingsSerializingFactory::initWithSettings(*document->projectSettings(), document.get()));
        ASSERT_TRUE(record);
        EXPECT_EQ(record->deserializedSettings()->dateHoursTable(), table);
    }
}

TEST_F(LoadUnitsRecordTest, FractionalLoadUnitsAreKept)
{
    struct Case
    {
        double first;
        double second;
    };
    // Multiples of a quarter are exact in a double, so sums can be compared without a tolerance.
    // The last pair adds up to 101.25, which also shows that the sum is not capped at 100.
    const Case cases[] = {{37.5, 12.25}, {50.0, 50.0}, {1.5, 99.75}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.first);
        // A new person in each pass keeps the assignments of earlier passes out of this load.
        Staff *person = addStaff();
        Task *one = taskOnDays(0, 2);
        Task *two = taskOnDays(1, 2);
        // Fixed duration: the units change the effort, not the dates.
        one->fixedTaskType(1);
        two->fixedTaskType(1);
        one->addResourceWithID(person->uniqueID());
        two->addResourceWithID(person->uniqueID());
        one->setAssignment(c.first, person->uniqueID());
        two->setAssignment(c.second, person->uniqueID());
        const TMTimePeriodCollection &load = person->periodsForVisualDiagram();
        // Stops here on a wrong count, since the lines below index periods 0 to 2.
        ASSERT_EQ(load.periods().size(), 3);
        EXPECT_EQ(load.periods()[0].unitsSum(), c.first);
        EXPECT_EQ(load.periods()[1].unitsSum(), c.first + c.second);
        EXPECT_EQ(load.periods()[2].unitsSum(), c.second);
        EXPECT_EQ(load.maxUnitVal(), std::max({c.first, c.second, c.first + c.second}));

        const auto record = archivedAndRead<TMTimePeriodCollectionSerializingFactory>(
            *TMTimePeriodCollectionSerializingFactory::initWithPeriodsCollection(load));
        ASSERT_TRUE(record);
        EXPECT_EQ(record->deserializedPeriodsCollection(), load);
    }
}

// Keys of a stored resolution dictionary keep their kind through a rebuild and the next save.
TEST(RecordDetail, ConflictResolutionKeysKeepTheirKind)
{
    using Kind = ArchiveValue::Kind;
    // The integer key sits one level down, so the final equality check also covers keys of nested
    // dictionaries.
    const ArchiveValue inner = ArchiveValue::fromDictionary({ArchiveValue::fromInt64(7)}, {ArchiveValue::fromString("seven")});
    // A QVariantMap has only string keys, so the integer, double and unsigned keys can keep their
    // kind only if the conflict carries this dictionary beside the map.
    const ArchiveValue stored = ArchiveValue::fromDictionary(
        {ArchiveValue::fromInt64(3), ArchiveValue::fromString("move"), ArchiveValue::fromDouble(1.5),
         ArchiveValue::fromUInt64(9), ArchiveValue::fromString("nested")},
        {ArchiveValue::fromString("three"), ArchiveValue::fromInt64(2), ArchiveValue::fromBool(true),
         ArchiveValue::fromDouble(0.25), inner});
    ConflictValues values;
    values.uniqueID = 4;
    values.storedResolvesForGuilty = stored;
    // The map is derived from the same dictionary, so the two agree and the conflict counts as
    // unchanged when it is written.
    values.resolvesForGuilty = SerializingFactory::variantMapFromArchiveDictionary(stored);
    const ConflictTT original(values);

    // Saved, opened, saved again.
    const auto first = archivedAndRead<ConflictSerializingFactory>(*ConflictSerializingFactory::initWithAnyConflict(original));
    ASSERT_TRUE(first);
    const std::unique_ptr<ConflictProtocol> rebuilt = first->deserializedAnyConflict();
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->resolvesForGuilty().value("move").toLongLong(), 2);
    // Writes from the rebuilt conflict, not the original, so a kind lost while opening shows up
    // here.
    const auto second = archivedAndRead<ConflictSerializingFactory>(*ConflictSerializingFactory::initWithAnyConflict(*rebuilt));
    ASSERT_TRUE(second);
    const ArchiveValue again = second->deserializedAnyConflict()->storedResolvesForGuilty();
    ASSERT_EQ(again.kind(), Kind::Dictionary);
    // Kinds are collected in key order, so a changed order of differing kinds fails as well.
    QList<Kind> keyKinds;
    for (const ArchiveValue &key : again.dictionaryKeys())
        keyKinds << key.kind();
    QList<Kind> storedKinds;
    for (const ArchiveValue &key : stored.dictionaryKeys())
        storedKinds << key.kind();
    EXPECT_EQ(keyKinds, storedKinds);
    EXPECT_EQ(again, stored);

    // A changed map is written from the map.
    rebuilt->setResolvesForGuilty({{QStringLiteral("move"), qint64(5)}});
    // Only the one new entry may come back: "move" is now 5 instead of 2, and the other four
    // stored keys are gone.
    const auto changed = archivedAndRead<ConflictSerializingFactory>(*ConflictSerializingFactory::initWithAnyConflict(*rebuilt));
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->deserializedAnyConflict()->resolvesForGuilty(), (QVariantMap{{QStringLiteral("move"), qint64(5)}}));
}
