/*
 * Checks how model values become archive records and how they are rebuilt: colours, dictionaries
 * split into two lists, lists of nested records, values of mixed kinds and the registry that maps
 * class names to records. Some tests go through archived bytes, others call the SerializingFactory
 * conversions directly, and both compare what returns with what went in. Damaged input is made by
 * removing or replacing fields of a good archive, cutting its bytes, or passing lists that do not
 * match. Depending on the case, the expected result is a default, a skipped entry with a log line,
 * or no object and an error text.
 */
#include "RecordTestSupport.h"

#include "document/ColorSerializingFactory.h"
#include "document/ConflictSerializingFactory.h"
#include "document/TimePeriodSerializingFactory.h"

using namespace recordtest;

// Components are compared with plain equality: a float stored as a float returns bit for bit, even
// for values such as 0.2f that have no exact binary form.
TEST(ColorRecord, ComponentsSurviveAsSinglePrecisionAndReadBackAsRgb)
{
    const VLColor colors[] = {
        VLColor(0.2f, 0.4f, 0.6f, 1.0f),
        VLColor::fromRgb255(91, 175, 238, 0.5f),
        VLColor(0.0f, 1.0f, 0.125f, 0.0f),
        // Another space keeps its numbers: no space is stored.
        VLColor(1.5f, -0.25f, 0.3f, 1.0f, VLColor::Space::ExtendedRgb),
    };
    for (const VLColor &color : colors) {
        const auto record = Color::initFromNSColor(color);
        ASSERT_TRUE(record);
        QString error;
        const auto read = archivedAndRead<Color>(*record, &error);
        ASSERT_TRUE(read) << error.toStdString();
        // The kind needs its own check, because a component stored as a double would still narrow
        // back to the same float and pass the comparisons below.
        for (const ArchiveValue &component : {read->red(), read->green(), read->blue(), read->alpha()})
            EXPECT_EQ(component.kind(), ArchiveValue::Kind::Float);
        const VLColor rebuilt = read->color();
        // The last colour goes in as ExtendedRgb and comes out as Rgb, with 1.5 and -0.25 intact.
        // Clamping to the range 0 to 1 on reading would break it.
        EXPECT_EQ(rebuilt.space(), VLColor::Space::Rgb);
        EXPECT_EQ(rebuilt.red(), color.red());
        EXPECT_EQ(rebuilt.green(), color.green());
        EXPECT_EQ(rebuilt.blue(), color.blue());
        EXPECT_EQ(rebuilt.alpha(), color.alpha());
    }
    // The whole key list is compared, so an added field, such as one for the colour space, fails
    // here.
    EXPECT_EQ(rootKeys(KeyedArchiver::archivedDataWithRootObject(*Color::initFromNSColor(colors[0]))),
              (QStringList{"red", "green", "blue", "alpha"}));
}

// An invalid colour and a null record stand for each other in both directions, while a record that
// merely lacks a field still gives a valid colour.
TEST(ColorRecord, NoColourWritesNoRecordAndMissingComponentsAreZero)
{
    EXPECT_EQ(Color::initFromNSColor(VLColor()), nullptr);
    EXPECT_FALSE(Color::colorFrom(nullptr).isValid());

    // All four components are non-zero, so a zero read later can only come from the field that was
    // removed.
    const QByteArray full = KeyedArchiver::archivedDataWithRootObject(*Color::initFromNSColor(VLColor(0.2f, 0.4f, 0.6f, 0.8f)));
    for (const char *key : {"red", "green", "blue", "alpha"}) {
        const auto read = KeyedUnarchiver::unarchivedRootObjectOfClass<Color>(withoutRootField(full, key),
                                                                             SerializingFactory::recordClassRegistry());
        ASSERT_TRUE(read) << key;
        const VLColor color = read->color();
        EXPECT_TRUE(color.isValid());
        const float components[] = {color.red(), color.green(), color.blue(), color.alpha()};
        // The names stand in the same order as the components array; "blue", for instance, gives
        // index 2.
        const int missing = QStringList{"red", "green", "blue", "alpha"}.indexOf(key);
        EXPECT_EQ(components[missing], 0.0f) << key;
    }
}

// A dictionary is stored as a list of keys and a list of values, joined by index.
TEST(RecordScheme, DictionaryListsPairInAnyOrderAndUnequalListsPairUpToTheShorter)
{
    const QMap<int, double> table{{2, 3600.0}, {3, 28800.0}, {6, 1.5}};
    ArchiveValue keys;
    ArchiveValue values;
    // A QMap iterates in ascending key order, so the lists start as 2, 3, 6 and 3600, 28800, 1.5.
    // The shortened cases below rely on this order.
    SerializingFactory::listsFromDictionary(
        table, [](int key) { return ArchiveValue::fromInt64(key); },
        [](double value) { return ArchiveValue::fromDouble(value); }, &keys, &values);
    // Reversed order pairs the same way.
    QList<ArchiveValue> reversedKeys = keys.toList();
    // Both lists are turned round together, so 6 still shares its index with 1.5.
    QList<ArchiveValue> reversedValues = values.toList();
    std::reverse(reversedKeys.begin(), reversedKeys.end());
    std::reverse(reversedValues.begin(), reversedValues.end());

    struct Case
    {
        const char *name;
        ArchiveValue keys;
        ArchiveValue values;
        QMap<int, double> expected;
        bool logged;
    };
    // With three keys and two values, 2 and 3 keep their values and 6 is dropped. A list missing
    // on one side counts as unequal and is logged; both missing is simply an empty table and stays
    // silent.
    const Case cases[] = {
        {"as written", keys, values, table, false},
        {"reversed", ArchiveValue::fromList(reversedKeys), ArchiveValue::fromList(reversedValues), table, false},
        {"more keys", keys, ArchiveValue::fromList(values.toList().first(2)), {{2, 3600.0}, {3, 28800.0}}, true},
        {"more values", ArchiveValue::fromList(keys.toList().first(1)), values, {{2, 3600.0}}, true},
        {"values only", ArchiveValue(), values, {}, true},
        {"keys only", keys, ArchiveValue(), {}, true},
        {"both absent", ArchiveValue(), ArchiveValue(), {}, false},
    };
    for (const Case &c : cases) {
        LogCapture log;
        QList<int> outKeys;
        QList<double> outValues;
        SerializingFactory::dictionaryFromLists(
            c.keys, c.values, "SomeRecord", "table", [](const ArchiveValue &v) { return int(v.toInt32()); },
            [](const ArchiveValue &v) { return v.toDouble(); }, &outKeys, &outValues);
        // The loop below uses one index for both lists, so their sizes must agree first.
        ASSERT_EQ(outKeys.size(), outValues.size()) << c.name;
        QMap<int, double> rebuilt;
        for (qsizetype i = 0; i < outKeys.size(); ++i)
            rebuilt.insert(outKeys[i], outValues[i]);
        EXPECT_EQ(rebuilt, c.expected) << c.name;
        // Checked in both directions: the silent cases must not log the message either.
        EXPECT_EQ(log.contains("SomeRecord: \"table\" has"), c.logged) << c.name;
    }
}

TEST(RecordScheme, NestedRecordsThatRebuildNothingAreLeftOutAndLogged)
{
    // No type is set here, and the record is still expected to rebuild, unlike the one with the
    // unknown type 7.
    auto tt = std::make_shared<ConflictSerializingFactory>();
    tt->setUniqueID(ArchiveValue::fromInt64(1));
    auto unknown = std::make_shared<ConflictSerializingFactory>();
    unknown->setType(ArchiveValue::fromInt64(7));
    auto tr = std::make_shared<ConflictSerializingFactory>();
    tr->setType(ArchiveValue::fromInt64(2));
    tr->setUniqueID(ArchiveValue::fromInt64(3));

    LogCapture log;
    // Four entries go in: two rebuild, one has an unknown type and one is null. The callback takes
    // a reference, so the null entry has to be dropped before it is called.
    const QList<std::shared_ptr<ConflictProtocol>> conflicts =
        SerializingFactory::rebuiltEach<ConflictSerializingFactory, std::shared_ptr<ConflictProtocol>>(
            {tt, unknown, nullptr, tr}, "ProjectSerializingFactory", "conflicts",
            [](const ConflictSerializingFactory &record) -> std::optional<std::shared_ptr<ConflictProtocol>> {
                // A null conflict must become nullopt. Returned as it is, it would be a filled
                // optional holding a null pointer and would end up in the list.
                std::shared_ptr<ConflictProtocol> conflict = record.deserializedAnyConflict();
                if (!conflict)
                    return std::nullopt;
                return conflict;
            });
    ASSERT_EQ(conflicts.size(), 2);
    // The survivors keep their order and close the gap, so the record with ID 3 moves from index 3
    // to 1.
    EXPECT_EQ(conflicts[0]->uniqueID(), 1);
    EXPECT_EQ(conflicts[1]->uniqueID(), 3);
    EXPECT_EQ(conflicts[1]->kindCode(), 2);
    // One line for the unknown type and one for the null entry.
    EXPECT_EQ(log.lines().filter("ProjectSerializingFactory: an entry of \"conflicts\"").size(), 2);
    EXPECT_TRUE(log.contains("unknown conflict type 7"));
}

TEST(RecordScheme, CarriedValuesKeepTheirKinds)
{
    auto nested = Color::initFromNSColor(VLColor(0.1f, 0.2f, 0.3f));
    // Neighbouring kinds that are easily mixed up stand side by side: 0.1 as float and as double,
    // and a signed value beside the largest unsigned 64-bit number, which does not fit a signed
    // one.
    const ArchiveValue dictionary = ArchiveValue::fromDictionary(
        {ArchiveValue::fromString("flag"), ArchiveValue::fromString("signed"), ArchiveValue::fromString("unsigned"),
         ArchiveValue::fromString("single"), ArchiveValue::fromString("double"), ArchiveValue::fromString("text"),
         ArchiveValue::fromString("date"), ArchiveValue::fromString("data"), ArchiveValue::fromString("list"),
         ArchiveValue::fromString("inner"), ArchiveValue::fromString("record")},
        {ArchiveValue::fromBool(true), ArchiveValue::fromInt64(-5), ArchiveValue::fromUInt64(~quint64(0)),
         ArchiveValue::fromFloat(0.1f), ArchiveValue::fromDouble(0.1), ArchiveValue::fromString("ä"),
         ArchiveValue::fromDate(Date(123.25)), ArchiveValue::fromData("\x01\x02"),
         ArchiveValue::fromList({ArchiveValue::fromInt64(1), ArchiveValue::fromString("two")}),
         ArchiveValue::fromDictionary({ArchiveValue::fromString("k")}, {ArchiveValue::fromInt64(9)}),
         ArchiveValue::fromObject(nested)});
    const QVariantMap map = SerializingFactory::variantMapFromArchiveDictionary(dictionary);
    const ArchiveValue back = SerializingFactory::archiveDictionaryFromVariantMap(map);
    ASSERT_EQ(back.dictionaryKeys().size(), dictionary.dictionaryKeys().size());
    // Values are looked up by key, because the map sorts its keys and the order may differ after
    // the return trip.
    for (const ArchiveValue &key : dictionary.dictionaryKeys()) {
        const ArchiveValue original = dictionary.valueForKey(key.toString());
        const ArchiveValue rebuilt = back.valueForKey(key.toString());
        EXPECT_EQ(rebuilt.kind(), original.kind()) << key.toString().toStdString();
        EXPECT_TRUE(rebuilt == original) << key.toString().toStdString();
    }
    // Compares pointers: the nested record is carried through as the same object, not as a copy.
    EXPECT_EQ(back.valueForKey("record").toObject<Color>(), nested);
}

TEST(RecordScheme, UnknownClassWrongKindAndTruncatedFilesAreRefused)
{
    // A record class this application does not read, nested in a known one.
    class Stranger : public KeyedArchivable
    {
    public:
        // This name goes into the archive, and the registry has no class for it when the archive
        // is read.
        QString archiveClassName() const override { return "TaskSerializingFactory"; }
        void encodeWithCoder(KeyedArchiver &) const override {}
        void initWithCoder(KeyedUnarchiver &) override {}
    };
    TMTimePeriodCollectionSerializingFactory collection;
    collection.setMaxUnitVal(ArchiveValue::fromInt64(100));
    // The intact archive from which the damaged cases are made. It is read successfully at the
    // end, so those refusals come from the damage and not from the record itself.
    const QByteArray good = KeyedArchiver::archivedDataWithRootObject(collection);

    struct Case
    {
        const char *name;
        QByteArray archive;
    };
    // The cases cover classes, field kinds and the byte stream. The last one has the opening bytes
    // of a binary property list but no valid content after them.
    const Case cases[] = {
        {"unknown root class", KeyedArchiver::archivedDataWithRootObject(Stranger())},
        {"unknown nested class",
         KeyedArchiver::archivedDataWithRootObject(ArchiveValue::fromList(
             {ArchiveValue::fromObject(std::make_shared<TMTimePeriodCollectionSerializingFactory>()),
              ArchiveValue::fromObject(std::make_shared<Stranger>())}))},
        {"number field holds text", withRootField(good, "maxUnitVal", PlistValue::string("many"))},
        {"list field holds a number", withRootField(good, "periods", PlistValue::integer(3))},
        {"truncated", good.left(good.size() - 7)},
        {"half", good.left(good.size() / 2)},
        {"empty", QByteArray()},
        {"not an archive", QByteArray("bplist00 and then nothing")},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_EQ(KeyedUnarchiver::unarchivedRootObjectOfClass<TMTimePeriodCollectionSerializingFactory>(
                      c.archive, SerializingFactory::recordClassRegistry(), &error),
                  nullptr)
            << c.name;
        // A refusal must explain itself: a null result without an error text fails too.
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
    EXPECT_TRUE((KeyedUnarchiver::unarchivedRootObjectOfClass<TMTimePeriodCollectionSerializingFactory>(
        good, SerializingFactory::recordClassRegistry())));
}

// Checks only that the listed names are present, so registering further classes does not break it.
TEST(RecordScheme, RegistryHoldsTheRecordClassesBuiltSoFar)
{
    const KeyedClassRegistry &registry = SerializingFactory::recordClassRegistry();
    for (const char *name :
         {"Color", "TimeIntervale", "CalendarSerializingFactory", "ConflictSerializingFactory",
          "TMTimePeriodSerializingFactory", "TMTimePeriodCollectionSerializingFactory",
          "ProjectSettingsSerializingFactory", "PrintSettingsSerializingFactory",
          "PrintSettingsHeaderSerializingFactory"}) {
        ASSERT_TRUE(registry.contains(name)) << name;
        // An object must archive under the name it is registered by; otherwise its own output
        // would be looked up under another name on reading.
        EXPECT_EQ(registry.create(name)->archiveClassName(), name);
    }
}
