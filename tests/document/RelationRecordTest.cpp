/*
 * Follows a relation from the model into a record, through a binary property list and back.
 * RelationSerializingFactory::initWithRelation() copies the relation, KeyedArchiver writes the
 * record, KeyedUnarchiver reads it through the shared class registry, and deserializedResource()
 * builds a new Relation. The document is not part of the archive, so it has to be set on the
 * record that was read before the relation is rebuilt. The refusal cases edit the archive's object
 * tree or cut its bytes, and expect a null record together with an error text.
 */
#include "RecordTestSupport.h"

#include "document/RelationSerializingFactory.h"
#include "document/VLDocument.h"

using namespace recordtest;

namespace {

// A relation as stored: large and negative identifiers, a lead with a fraction.
Relation sampleRelation(VLDocument *document)
{
    // The values are picked to expose a narrowing: -4 needs a signed identifier, 1LL << 40 does
    // not fit in 32 bits, and -5400.5 needs both a sign and a fraction. The type is stored as 3,
    // which the round trip checks.
    return Relation(-4, 7, 1LL << 40, kStartToStart, -5400.5, document);
}

} // namespace

TEST(RelationRecord, RoundTripKeepsEveryFieldAndItsKind)
{
    VLDocument document;
    const Relation relation = sampleRelation(&document);
    const auto record = RelationSerializingFactory::initWithRelation(relation, &document);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->document(), &document);
    const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(*record);
    // QStringList compares element by element, so this fixes the order of the keys as well as
    // their names.
    EXPECT_EQ(rootKeys(archive), (QStringList{"uniqueID", "from", "to", "type", "connectionTimeBuffer"}));
    // Identifiers and the type as signed integers, the lag in double precision.
    const PlistValue tree = *BinaryPlistReader::read(archive);
    const PlistValue objects = tree.value("$objects");
    const PlistValue root = objects.items().at(qsizetype(tree.value("$top").value("root").toUid()));
    // A field holds a UID, which is an index into "$objects", so reaching a value takes two steps:
    // field to UID, UID to entry.
    const auto stored = [&](const char *key) { return objects.items().at(qsizetype(root.value(key).toUid())); };
    EXPECT_EQ(stored("uniqueID"), PlistValue::integer(-4));
    EXPECT_EQ(stored("to"), PlistValue::integer(1LL << 40));
    EXPECT_EQ(stored("type"), PlistValue::integer(3));
    EXPECT_EQ(stored("connectionTimeBuffer"), PlistValue::real64(-5400.5));

    QString error;
    const auto read = archivedAndRead<RelationSerializingFactory>(*record, &error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(read->document(), nullptr);
    // Has to come before deserializedResource(), which gives the relation the record's document.
    read->setDocument(&document);
    const std::unique_ptr<Relation> rebuilt = read->deserializedResource();
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->uniqueID(), -4);
    EXPECT_EQ(rebuilt->from(), 7);
    EXPECT_EQ(rebuilt->to(), 1LL << 40);
    EXPECT_EQ(rebuilt->typeOfRelation(), quint64(kStartToStart));
    EXPECT_EQ(rebuilt->connectionTimeBuffer(), -5400.5);
    EXPECT_EQ(rebuilt->document(), &document);
}

TEST(RelationRecord, MissingKeysReadAsZero)
{
    VLDocument document;
    const QByteArray full =
        KeyedArchiver::archivedDataWithRootObject(*RelationSerializingFactory::initWithRelation(sampleRelation(&document), &document));
    struct Case
    {
        const char *key;
        bool (*isZero)(const Relation &);
    };
    // Without its type a relation reads as kFinishToStart, the kind with the value zero.
    const Case cases[] = {
        {"uniqueID", [](const Relation &r) { return r.uniqueID() == 0; }},
        {"from", [](const Relation &r) { return r.from() == 0; }},
        {"to", [](const Relation &r) { return r.to() == 0; }},
        {"type", [](const Relation &r) { return r.typeOfRelation() == kFinishToStart; }},
        {"connectionTimeBuffer", [](const Relation &r) { return r.connectionTimeBuffer() == 0.0; }},
    };
    for (const Case &c : cases) {
        QString error;
        const auto read = KeyedUnarchiver::unarchivedRootObjectOfClass<RelationSerializingFactory>(
            withoutRootField(full, c.key), SerializingFactory::recordClassRegistry(), &error);
        ASSERT_TRUE(read) << c.key << error.toStdString();
        const auto rebuilt = read->deserializedResource();
        EXPECT_TRUE(c.isZero(*rebuilt)) << c.key;
        // The others are kept.
        EXPECT_EQ(rebuilt->to() == (1LL << 40), QString(c.key) != "to") << c.key;
    }
    // A record on which nothing was set can still be archived and read. No document is set here
    // either, so the rebuilt relation has none.
    const auto empty = archivedAndRead<RelationSerializingFactory>(RelationSerializingFactory());
    ASSERT_TRUE(empty);
    const auto rebuilt = empty->deserializedResource();
    EXPECT_EQ(rebuilt->uniqueID(), 0);
    EXPECT_EQ(rebuilt->document(), nullptr);
}

TEST(RelationRecord, NumbersOfAnyKindAreReadAsTheirFields)
{
    // Fractions are cut toward zero, so 3.9 gives 3 and -2.5 gives -2, not -3. The lag goes the
    // other way, from the integer -3600 to a real.
    RelationSerializingFactory record;
    record.setUniqueID(ArchiveValue::fromUInt64(12));
    record.setFrom(ArchiveValue::fromDouble(3.9));
    record.setTo(ArchiveValue::fromFloat(-2.5f));
    record.setType(ArchiveValue::fromUInt64(1));
    record.setConnectionTimeBuffer(ArchiveValue::fromInt64(-3600));
    const auto rebuilt = archivedAndRead<RelationSerializingFactory>(record)->deserializedResource();
    EXPECT_EQ(rebuilt->uniqueID(), 12);
    EXPECT_EQ(rebuilt->from(), 3);
    EXPECT_EQ(rebuilt->to(), -2);
    EXPECT_EQ(rebuilt->typeOfRelation(), quint64(kFinishToFinish));
    EXPECT_EQ(rebuilt->connectionTimeBuffer(), -3600.0);
}

TEST(RelationRecord, UnknownClassAndFieldsOfTheWrongKindAreRefused)
{
    VLDocument document;
    const QByteArray good =
        KeyedArchiver::archivedDataWithRootObject(*RelationSerializingFactory::initWithRelation(sampleRelation(&document), &document));
    // The same record under a class name this application does not read.
    PlistValue tree = *BinaryPlistReader::read(good);
    PlistValue objects = tree.value("$objects");
    // Class descriptions are entries of the same object list as the values and are recognised by
    // their "$classname" key.
    for (qsizetype i = 0; i < objects.items().size(); ++i) {
        PlistValue object = objects.items().at(i);
        if (object.contains("$classname")) {
            object.insert("$classname", PlistValue::string("RelationSerializingFactory2"));
            objects.replace(i, object);
        }
    }
    // The list was edited outside the tree, so it has to be put back before the tree is written.
    tree.insert("$objects", objects);

    // The text "7" is refused too: numbers are converted between kinds, but text is not parsed.
    // The last case drops five bytes from the end, where a binary property list keeps its trailer.
    const std::pair<const char *, QByteArray> cases[] = {
        {"unknown class", BinaryPlistWriter::write(tree)},
        {"type is text", withRootField(good, "type", PlistValue::string("FS"))},
        {"from is text", withRootField(good, "from", PlistValue::string("7"))},
        {"lag is a date", withRootField(good, "connectionTimeBuffer", PlistValue::date(10.0))},
        {"identifier is a list", withRootField(good, "uniqueID", PlistValue::array({}))},
        {"truncated", good.left(good.size() - 5)},
    };
    for (const auto &[name, archive] : cases) {
        QString error;
        EXPECT_EQ(KeyedUnarchiver::unarchivedRootObjectOfClass<RelationSerializingFactory>(
                      archive, SerializingFactory::recordClassRegistry(), &error),
                  nullptr)
            << name;
        EXPECT_FALSE(error.isEmpty()) << name;
    }
}
