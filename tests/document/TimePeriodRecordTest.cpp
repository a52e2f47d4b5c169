/*
 * Checks how load periods are stored in keyed archives: a model collection is turned into its
 * record, archived, read back through the class registry and rebuilt. Most tests compare the
 * rebuilt model with the one they began with. The rest change the record or the archive's own
 * property list, to fix what is tolerated and what is refused. Missing keys and null entries still
 * give a collection, while a field or list entry of the wrong kind makes the whole read fail.
 */
#include "RecordTestSupport.h"

#include "document/TimePeriodSerializingFactory.h"

using namespace recordtest;

namespace {

// Each period covers something that could be lost on the way: a fraction of a second, a negative
// identifier, dates before the reference date, an empty task list and an absent sum. The last
// period is the earliest in time, so sorting by date would show as a changed order.
TMTimePeriodCollection sampleLoad()
{
    return TMTimePeriodCollection(250, {
        TMTimePeriod(Date(1000.0), Date(4600.5), {4, 9, -2}, 150),
        TMTimePeriod(Date(4600.5), Date(90000.0), {9}, 250),
        TMTimePeriod(Date(-86400.0), Date(-3600.0), {}, std::nullopt),
    });
}

} // namespace

TEST(LoadRecords, CollectionRoundTripKeepsOrderPeriodsAndMaximum)
{
    const TMTimePeriodCollection load = sampleLoad();
    const auto record = TMTimePeriodCollectionSerializingFactory::initWithPeriodsCollection(load);
    const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(*record);
    // The key names are part of the file format, so renaming one would make existing archives read
    // as if the value were missing.
    EXPECT_EQ(rootKeys(archive), (QStringList{"maxUnitVal", "periods"}));
    QString error;
    const auto read = KeyedUnarchiver::unarchivedRootObjectOfClass<TMTimePeriodCollectionSerializingFactory>(
        archive, SerializingFactory::recordClassRegistry(), &error);
    ASSERT_TRUE(read) << error.toStdString();
    ASSERT_EQ(read->periods().size(), 3);
    // A period's keys, in the order they are written. Reading alone would not notice a key renamed
    // on both the writing and the reading side.
    EXPECT_EQ(rootKeys(KeyedArchiver::archivedDataWithRootObject(*read->periods().first())),
              (QStringList{"StartDate", "EndDate", "tasksIDs", "unitsSum"}));
    const TMTimePeriodCollection rebuilt = read->deserializedPeriodsCollection();
    EXPECT_EQ(rebuilt.maxUnitVal(), 250);
    ASSERT_EQ(rebuilt.count(), 3);
    // Compared field by field with the index printed, so a failure says which period and which
    // value changed.
    for (qsizetype i = 0; i < 3; ++i) {
        const TMTimePeriod &original = load.periods().at(i);
        const TMTimePeriod &period = rebuilt.periods().at(i);
        EXPECT_EQ(period.StartDate(), original.StartDate()) << i;
        EXPECT_EQ(period.EndDate(), original.EndDate()) << i;
        EXPECT_EQ(period.tasksIDs(), original.tasksIDs()) << i;
        // The third period has no sum, and it must come back as no value, not as 0.
        EXPECT_EQ(period.unitsSum(), original.unitsSum()) << i;
    }
}

TEST(LoadRecords, TaskIdentifiersAreASet)
{
    TMTimePeriodSerializingFactory record;
    record.setTasksIDs(ArchiveValue::fromList({ArchiveValue::fromInt64(8), ArchiveValue::fromInt64(3),
                                               ArchiveValue::fromInt64(8), ArchiveValue::fromUInt64(5)}));
    // The list 8, 3, 8, 5 comes back as 3, 5, 8: the repeated 8 is dropped and the rest is sorted.
    // The 5 is stored unsigned, and it is accepted among the signed numbers.
    EXPECT_EQ(archivedAndRead<TMTimePeriodSerializingFactory>(record)->deserializedPeriod().tasksIDs(),
              (QList<qint64>{3, 5, 8}));
}

TEST(LoadRecords, MissingKeysReadAsZeroAndEmpty)
{
    const auto period = archivedAndRead<TMTimePeriodSerializingFactory>(TMTimePeriodSerializingFactory());
    ASSERT_TRUE(period);
    const TMTimePeriod rebuilt = period->deserializedPeriod();
    EXPECT_EQ(rebuilt.StartDate(), Date());
    EXPECT_EQ(rebuilt.EndDate(), Date());
    EXPECT_TRUE(rebuilt.tasksIDs().isEmpty());
    // An absent sum stays absent, unlike the dates, which fall back to Date().
    EXPECT_EQ(rebuilt.unitsSum(), std::nullopt);

    const auto collection = archivedAndRead<TMTimePeriodCollectionSerializingFactory>(TMTimePeriodCollectionSerializingFactory());
    ASSERT_TRUE(collection);
    EXPECT_EQ(collection->deserializedPeriodsCollection(), TMTimePeriodCollection());

    const QByteArray full = KeyedArchiver::archivedDataWithRootObject(
        *TMTimePeriodCollectionSerializingFactory::initWithPeriodsCollection(sampleLoad()));
    const auto withoutPeriods = KeyedUnarchiver::unarchivedRootObjectOfClass<TMTimePeriodCollectionSerializingFactory>(
        withoutRootField(full, "periods"), SerializingFactory::recordClassRegistry());
    ASSERT_TRUE(withoutPeriods);
    // Only the period list was removed, so the maximum of 250 must survive: one missing key does
    // not reset the others.
    EXPECT_EQ(withoutPeriods->deserializedPeriodsCollection(), TMTimePeriodCollection(250, {}));
}

TEST(LoadRecords, EmptyPeriodEntriesAreLeftOutAndLogged)
{
    // In memory: a record list with a hole.
    auto record = TMTimePeriodCollectionSerializingFactory::initWithPeriodsCollection(sampleLoad());
    // The hole goes between real entries, not at the end, so a rebuild that stopped at the first
    // empty entry would lose the last two periods and fail.
    QList<std::shared_ptr<TMTimePeriodSerializingFactory>> periods = record->periods();
    periods.insert(1, nullptr);
    record->setPeriods(periods);
    {
        // The capture has its own block, so the message logged here cannot satisfy the check in
        // the second half.
        LogCapture log;
        const TMTimePeriodCollection rebuilt = record->deserializedPeriodsCollection();
        EXPECT_EQ(rebuilt, sampleLoad());
        EXPECT_TRUE(log.contains("TMTimePeriodCollectionSerializingFactory: an entry of \"periods\" rebuilds nothing"));
    }

    // In a file: a period list whose entry is the archive's null.
    const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(
        *TMTimePeriodCollectionSerializingFactory::initWithPeriodsCollection(sampleLoad()));
    // In a keyed archive, objects refer to each other by index into "$objects". The root's index
    // stands under "$top", the root's "periods" gives the index of the list, and the list's
    // "NS.objects" holds the indexes of its members.
    PlistValue tree = *BinaryPlistReader::read(archive);
    PlistValue objects = tree.value("$objects");
    const qsizetype rootIndex = static_cast<qsizetype>(tree.value("$top").value("root").toUid());
    const qsizetype listIndex = static_cast<qsizetype>(objects.items().at(rootIndex).value("periods").toUid());
    PlistValue list = objects.items().at(listIndex);
    PlistValue members = list.value("NS.objects");
    // Index 0 is where a keyed archive keeps its null object, so the list now has four members,
    // the last of them null.
    members.append(PlistValue::uid(0));
    // The values above are local copies, so the change is put back from the inside out: members
    // into the list, list into the objects, objects into the tree. Leaving out a step would write
    // the archive unchanged.
    list.insert("NS.objects", members);
    objects.replace(listIndex, list);
    tree.insert("$objects", objects);
    LogCapture log;
    QString error;
    const auto read = KeyedUnarchiver::unarchivedRootObjectOfClass<TMTimePeriodCollectionSerializingFactory>(
        BinaryPlistWriter::write(tree), SerializingFactory::recordClassRegistry(), &error);
    ASSERT_TRUE(read) << error.toStdString();
    // From a file, the null entry is already gone after reading, 3 and not 4. In the in-memory
    // case above it was still in the record when the collection was rebuilt.
    EXPECT_EQ(read->periods().size(), 3);
    EXPECT_EQ(read->deserializedPeriodsCollection(), sampleLoad());
    EXPECT_TRUE(log.contains("an entry of \"periods\""));
}

TEST(LoadRecords, FieldsOfTheWrongKindAreRefused)
{
    // A valid record to start from. Each case replaces a single field, so the refusal can be put
    // down to that field.
    const QByteArray period = KeyedArchiver::archivedDataWithRootObject(
        *TMTimePeriodSerializingFactory::initWithPeriod(TMTimePeriod(Date(1.0), Date(2.0), {1, 2}, 3)));
    // A plain number is not taken for a date, nor is text for a date, a list or a sum, even when
    // it looks like one.
    const std::pair<const char *, PlistValue> cases[] = {
        {"StartDate", PlistValue::real64(5.0)},
        {"EndDate", PlistValue::string("tomorrow")},
        {"tasksIDs", PlistValue::string("1,2")},
        {"unitsSum", PlistValue::string("100%")},
    };
    for (const auto &[key, value] : cases) {
        QString error;
        EXPECT_EQ(KeyedUnarchiver::unarchivedRootObjectOfClass<TMTimePeriodSerializingFactory>(
                      withRootField(period, key, value), SerializingFactory::recordClassRegistry(), &error),
                  nullptr)
            << key;
        EXPECT_FALSE(error.isEmpty()) << key;
    }
    // A task list holding text.
    TMTimePeriodSerializingFactory textIDs;
    // One good identifier and one bad: a single wrong element refuses the whole record and is not
    // just skipped.
    textIDs.setTasksIDs(ArchiveValue::fromList({ArchiveValue::fromInt64(1), ArchiveValue::fromString("two")}));
    EXPECT_EQ(archivedAndRead<TMTimePeriodSerializingFactory>(textIDs), nullptr);
    // A period list holding a record of another class.
    class ForeignPeriods : public KeyedArchivable
    {
    public:
        // Borrows the collection's class name. The reader picks the class by the name in the
        // archive, so these bytes are read as a real collection record whose list holds the wrong
        // kind of object.
        QString archiveClassName() const override { return TMTimePeriodCollectionSerializingFactory::kClassName; }
        void encodeWithCoder(KeyedArchiver &coder) const override
        {
            coder.encodeList({ArchiveValue::fromObject(std::make_shared<TMTimePeriodCollectionSerializingFactory>())},
                             "periods");
        }
        // Left empty because reading creates the class registered under the borrowed name, not
        // this one.
        void initWithCoder(KeyedUnarchiver &) override {}
    };
    QString error;
    // Differs from a null entry, which is left out with a log line: an entry of another class
    // fails the whole read and sets an error.
    EXPECT_EQ(archivedAndRead<TMTimePeriodCollectionSerializingFactory>(ForeignPeriods(), &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
}
