/*
 * Checks that KeyedArchiver and KeyedUnarchiver agree with each other, with the keyed archive
 * layout and with Python's plistlib. The tests build records in memory, archive them to bytes and
 * read those back through a KeyedClassRegistry, whose factories decide which C++ type stands
 * behind an archived class name. FieldRecord carries its fields as data, so one class can play
 * several archived classes, while TypedRecord goes through the typed getters. Tests of bad input
 * decode good bytes into a PlistValue tree, change parts of it and write it again, or damage the
 * bytes directly.
 */
#include <gtest/gtest.h>

#include "platform/BinaryPlistReader.h"
#include "platform/BinaryPlistWriter.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// A record whose fields are given as data: it writes every field under its key and reads back the keys
// it was made with.
class FieldRecord : public KeyedArchivable
{
public:
    // Without values the record is a blank for the reader: the registry's factories make it from
    // the keys alone and initWithCoder fills it. Values that are given belong to the keys by
    // position.
    FieldRecord(QString className, QStringList keys, QList<ArchiveValue> values = {})
        : m_className(std::move(className))
        , m_keys(std::move(keys))
        , m_values(std::move(values))
    {
    }

    QString archiveClassName() const override { return m_className; }
    QStringList archiveClassChain() const override { return {m_className, "SampleBase", "NSObject"}; }

    void encodeWithCoder(KeyedArchiver &coder) const override
    {
        // Runs over the values, not the keys, so a record that never got values writes no fields.
        // There may be fewer values than keys but not more, since m_keys.at(i) would then index
        // past its end.
        for (qsizetype i = 0; i < m_values.size(); ++i)
            coder.encodeObject(m_values.at(i), m_keys.at(i));
    }

    void initWithCoder(KeyedUnarchiver &coder) override
    {
        // One value is appended for each key, also for a key the archive lacks, which keeps
        // m_values parallel to m_keys. Without the clear, a record that already held values would
        // lose that pairing.
        m_values.clear();
        for (const QString &key : m_keys)
            m_values.append(coder.decodeObjectForKey(key));
    }

    const QStringList &keys() const { return m_keys; }
    const QList<ArchiveValue> &values() const { return m_values; }
    // For a key the record was not made with, indexOf gives -1 and QList::value answers with a
    // default ArchiveValue instead of failing. A mistyped key in a test therefore looks like an
    // empty field.
    ArchiveValue value(const QString &key) const { return m_values.value(m_keys.indexOf(key)); }

private:
    QString m_className;
    QStringList m_keys;
    QList<ArchiveValue> m_values;
};

// A record read through the typed getters.
class TypedRecord : public KeyedArchivable
{
public:
    QString archiveClassName() const override { return QStringLiteral("TypedRecord"); }
    void encodeWithCoder(KeyedArchiver &coder) const override
    {
        // Two of the fields below are written and the rest are left out, so reading a TypedRecord
        // back also exercises what the getters answer for a missing key.
        coder.encodeInt64(number, "number");
        coder.encodeString(text, "text");
    }
    void initWithCoder(KeyedUnarchiver &coder) override
    {
        // The getters convert nothing across unrelated kinds: a string stored under "number" fails
        // the read of the whole archive, not just this field, as WrongKindForATypedGetterIsAnError
        // checks.
        number = coder.decodeInt64ForKey("number");
        wide = coder.decodeUInt64ForKey("wide");
        real = coder.decodeDoubleForKey("real");
        single = coder.decodeFloatForKey("single");
        flag = coder.decodeBoolForKey("flag");
        text = coder.decodeStringForKey("text");
        date = coder.decodeDateForKey("date");
        components = coder.decodeDateComponentsForKey("components");
        data = coder.decodeDataForKey("data");
        list = coder.decodeListForKey("list");
        identifiers = coder.decodeInt64ListForKey("identifiers");
        dictionary = coder.decodeDictionaryForKey("dictionary");
        // A missing child leaves a null pointer, which is also what ends the nesting of
        // TypedRecords. A record of another class under this key fails the read.
        child = coder.decodeObjectOfClassForKey<TypedRecord>("child");
    }

    qint64 number = 0;
    quint64 wide = 0;
    double real = 0;
    float single = 0;
    bool flag = false;
    QString text;
    OptionalDate date;
    DateComponents components;
    QByteArray data;
    QList<ArchiveValue> list;
    QList<qint64> identifiers;
    ArchiveValue dictionary;
    std::shared_ptr<TypedRecord> child;
};

// The order matters: sampleRecord lists its values in this same order and FieldRecord pairs the
// two by index. A key added, removed or moved here needs the same change there, or values land
// under the wrong keys.
const QStringList kRootKeys = {"negative", "minimum", "huge", "unsignedMaximum", "single", "double", "yes", "no",
                               "date", "components", "unicode", "data", "nested", "set", "dictionary", "child",
                               "children", "identifiers"};
const QStringList kChildKeys = {"title", "identifier"};

// Maps archived class names to factories of blank records. The archive names a class but
// FieldRecord has to know which keys to ask for, so each factory hands over the key list. The
// registry is returned by value, so a test can register more classes on its own copy.
KeyedClassRegistry sampleRegistry()
{
    KeyedClassRegistry registry;
    registry.registerClass("SampleRecord", [] { return std::make_shared<FieldRecord>("SampleRecord", kRootKeys); });
    registry.registerClass("ChildRecord", [] { return std::make_shared<FieldRecord>("ChildRecord", kChildKeys); });
    registry.registerClass<TypedRecord>("TypedRecord");
    return registry;
}

// The values follow the order of kChildKeys, title first and identifier second.
std::shared_ptr<FieldRecord> child(const QString &title, qint64 identifier)
{
    return std::make_shared<FieldRecord>(
        "ChildRecord", kChildKeys,
        QList<ArchiveValue>{ArchiveValue::fromString(title), ArchiveValue::fromInt64(identifier)});
}

// Builds the value set that the round trip, damage and Python tests share. A new kind of value
// added here is covered by all of them, provided sameValue and canonical can handle it.
std::shared_ptr<FieldRecord> sampleRecord()
{
    // Each of the two components leaves the other's fields unset: day has no hour, time has no
    // year. The second set to 0 tells a field that is zero from one that is unset.
    DateComponents day;
    day.year = 2024;
    day.month = 3;
    day.day = 31;
    DateComponents time;
    time.hour = 8;
    time.minute = 30;
    time.second = 0;
    // The values sit at the edges of their kinds: the smallest and largest 64-bit integers, 0.1 as
    // float and as double (two different numbers), a text with a character outside the 16-bit
    // range, and 2147483648, one past the largest 32-bit integer. The data is given its length of
    // 4 because it starts with a zero byte, at which a plain C string would end. The nested list
    // holds a list, an empty list and a null.
    const QList<ArchiveValue> values = {
        ArchiveValue::fromInt64(-1),
        ArchiveValue::fromInt64(std::numeric_limits<qint64>::min()),
        ArchiveValue::fromInt64(std::numeric_limits<qint64>::max()),
        ArchiveValue::fromUInt64(std::numeric_limits<quint64>::max()),
        ArchiveValue::fromFloat(0.1f),
        ArchiveValue::fromDouble(0.1),
        ArchiveValue::fromBool(true),
        ArchiveValue::fromBool(false),
        ArchiveValue::fromDate(Date(-86400.25)),
        ArchiveValue::fromList({ArchiveValue::fromDateComponents(day), ArchiveValue::fromDateComponents(time)}),
        ArchiveValue::fromString(QString::fromUtf8("Größe 日本 \xF0\x9F\x98\x80")),
        ArchiveValue::fromData(QByteArray("\x00\x01\x02\xFF", 4)),
        ArchiveValue::fromList({ArchiveValue::fromList({ArchiveValue::fromInt64(1), ArchiveValue::fromString("two")}),
                                ArchiveValue::fromList({}), ArchiveValue()}),
        ArchiveValue::fromSet({ArchiveValue::fromInt64(4), ArchiveValue::fromInt64(9)}),
        ArchiveValue::fromDictionary({ArchiveValue::fromString("type"), ArchiveValue::fromInt64(7)},
                                     {ArchiveValue::fromString("tags"), ArchiveValue::fromDouble(-2.5)}),
        ArchiveValue::fromObject(child("first", -5)),
        ArchiveValue::fromList({ArchiveValue::fromObject(child("second", 6)), ArchiveValue::fromObject(child("third", 7))}),
        ArchiveValue::fromInt64List({-1, 0, 2147483648LL}),
    };
    return std::make_shared<FieldRecord>("SampleRecord", kRootKeys, values);
}

// Deep comparison in which records compare by class and fields.
bool sameValue(const ArchiveValue &a, const ArchiveValue &b);

// Compares item by item in order. Sets come through here too, so two sets with the same members in
// a different order count as different.
bool sameList(const QList<ArchiveValue> &a, const QList<ArchiveValue> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!sameValue(a.at(i), b.at(i)))
            return false;
    }
    return true;
}

bool sameValue(const ArchiveValue &a, const ArchiveValue &b)
{
    // Kinds must match before values are looked at, so a float that came back as a double is a
    // difference even where the numbers are equal.
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    case ArchiveValue::Kind::Object: {
        // Records are compared through FieldRecord's own fields, because two instances read
        // separately are never the same pointer. A record of another C++ type gives null here and
        // counts as different, even from itself. A record that contained itself would recurse
        // without end.
        const auto left = a.toObject<FieldRecord>();
        const auto right = b.toObject<FieldRecord>();
        return left && right && left->archiveClassName() == right->archiveClassName()
            && left->keys() == right->keys() && sameList(left->values(), right->values());
    }
    case ArchiveValue::Kind::List:
    case ArchiveValue::Kind::Set:
        return sameList(a.toList(), b.toList());
    case ArchiveValue::Kind::Dictionary:
        return sameList(a.dictionaryKeys(), b.dictionaryKeys()) && sameList(a.dictionaryValues(), b.dictionaryValues());
    default:
        return a == b;
    }
}

// The archive as a tree, for crafting damaged archives.
PlistValue archiveTree(const QByteArray &bytes)
{
    // Bytes that do not parse give a default PlistValue, so a mistake in a test shows up later as
    // an object that cannot be found.
    const std::optional<PlistValue> tree = BinaryPlistReader::read(bytes);
    return tree ? *tree : PlistValue();
}

// Index of the first object of $objects that is a dictionary holding the key.
qsizetype objectWithKey(const PlistValue &tree, const QString &key)
{
    // Takes the first match in the order of $objects, so a key that several objects hold, such as
    // "$class" or "NS.objects", selects the earliest of them.
    const QList<PlistValue> &objects = tree.value("$objects").items();
    for (qsizetype i = 0; i < objects.size(); ++i) {
        if (objects.at(i).kind() == PlistValue::Kind::Dictionary && objects.at(i).contains(key))
            return i;
    }
    // The callers use the result as an index without checking it, so they must ask for a key that
    // the archive really holds.
    return -1;
}

// Replaces one object of $objects.
QByteArray withObject(PlistValue tree, qsizetype index, const PlistValue &object)
{
    // The tree is taken by value and value() yields a list that is changed apart from it, so the
    // changed list has to be inserted again before writing. The caller's tree stays as it was and
    // can serve for the next case.
    PlistValue objects = tree.value("$objects");
    objects.replace(index, object);
    tree.insert("$objects", objects);
    return BinaryPlistWriter::write(tree);
}

// Sets a field in the first object that holds the key and leaves the rest of the archive alone.
// The key must already be present: withField(good, "negative", ...) finds the root record, because
// that is the object with a "negative" entry.
QByteArray withField(const QByteArray &archive, const QString &key, const PlistValue &value)
{
    const PlistValue tree = archiveTree(archive);
    const qsizetype index = objectWithKey(tree, key);
    PlistValue object = tree.value("$objects").items().at(index);
    object.insert(key, value);
    return withObject(tree, index, object);
}

} // namespace

TEST(KeyedArchive, EveryValueKindSurvivesARoundTrip)
{
    const std::shared_ptr<FieldRecord> record = sampleRecord();
    const QByteArray bytes = KeyedArchiver::archivedDataWithRootObject(*record);
    QString error;
    const auto read = KeyedUnarchiver::unarchivedRootObjectOfClass<FieldRecord>(bytes, sampleRegistry(), &error);
    ASSERT_TRUE(read) << error.toStdString();
    // Each field is checked by itself, so a failure names the key instead of just saying that the
    // records differ.
    for (const QString &key : kRootKeys) {
        EXPECT_TRUE(sameValue(read->value(key), record->value(key))) << key.toStdString();
        EXPECT_EQ(read->value(key).kind(), record->value(key).kind()) << key.toStdString();
    }
    // An exact comparison is right here: a float stored as a float comes back bit for bit, while a
    // detour through a rounded text could change it.
    EXPECT_EQ(read->value("single").toFloat(), 0.1f);
    EXPECT_EQ(read->value("minimum").toInt64(), std::numeric_limits<qint64>::min());
}

TEST(KeyedArchive, LayoutHasTheKeyedArchiveFrame)
{
    const PlistValue tree = archiveTree(KeyedArchiver::archivedDataWithRootObject(*child("x", 1)));
    EXPECT_EQ(tree.value("$archiver").toString(), "NSKeyedArchiver");
    EXPECT_EQ(tree.value("$version").toInteger(), 100000);
    EXPECT_EQ(tree.value("$top").value("root").kind(), PlistValue::Kind::Uid);
    const QList<PlistValue> &objects = tree.value("$objects").items();
    ASSERT_FALSE(objects.isEmpty());
    EXPECT_EQ(objects.first().toString(), "$null");
    // Follows the references by hand: $top names the root by its index in $objects, and the root's
    // $class names the class description in the same way.
    const PlistValue root = objects.at(static_cast<qsizetype>(tree.value("$top").value("root").toUid()));
    const PlistValue cls = objects.at(static_cast<qsizetype>(root.value("$class").toUid()));
    EXPECT_EQ(cls.value("$classname").toString(), "ChildRecord");
    // The three names are those of archiveClassChain: ChildRecord, SampleBase and NSObject.
    EXPECT_EQ(cls.value("$classes").items().size(), 3);
    // Even a small number is stored as an object of its own and referred to, not written in place
    // in the record.
    EXPECT_EQ(root.value("identifier").kind(), PlistValue::Kind::Uid);
}

TEST(KeyedArchive, TypedGettersReadValuesAndAnswerEmptyForMissingKeys)
{
    // A record written with two fields is read by a reader that asks for every kind.
    TypedRecord written;
    // The values differ from the members' defaults, so getting them back shows that they were read
    // and not merely left untouched.
    written.number = -42;
    written.text = "hello";
    QString error;
    const auto read = KeyedUnarchiver::unarchivedRootObjectOfClass<TypedRecord>(
        KeyedArchiver::archivedDataWithRootObject(written), sampleRegistry(), &error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(read->number, -42);
    EXPECT_EQ(read->text, "hello");
    // From here on the keys are absent from the archive. A missing key is no error: each getter
    // answers zero, false, an empty value or null, and the read as a whole still succeeds.
    EXPECT_EQ(read->wide, 0u);
    EXPECT_EQ(read->real, 0.0);
    EXPECT_EQ(read->single, 0.0f);
    EXPECT_FALSE(read->flag);
    EXPECT_FALSE(read->date.has_value());
    EXPECT_EQ(read->components, DateComponents());
    EXPECT_TRUE(read->data.isEmpty());
    EXPECT_TRUE(read->list.isEmpty());
    EXPECT_TRUE(read->identifiers.isEmpty());
    EXPECT_TRUE(read->dictionary.isNull());
    EXPECT_EQ(read->child, nullptr);
}

TEST(KeyedArchive, NumbersConvertAsBoxedNumbers)
{
    struct Case { ArchiveValue value; qint64 asInt64; qint32 asInt32; double asDouble; bool asBool; };
    // The rows fix the conversion rules. 4294967297 is 2^32 + 1, so its low 32 bits give 1 as a
    // 32-bit integer. 37.9 is cut to 37, not rounded to 38. -1e300 stops at the smallest value of
    // each integer type instead of overflowing. NaN gives 0 as an integer but true as a bool,
    // since it is not equal to zero. A string is not parsed: "12" gives 0 and false.
    const Case cases[] = {
        {ArchiveValue::fromInt64(4294967297LL), 4294967297LL, 1, 4294967297.0, true},
        {ArchiveValue::fromInt64(-3), -3, -3, -3.0, true},
        {ArchiveValue::fromDouble(37.9), 37, 37, 37.9, true},
        {ArchiveValue::fromDouble(-1e300), std::numeric_limits<qint64>::min(), std::numeric_limits<qint32>::min(), -1e300, true},
        {ArchiveValue::fromDouble(std::numeric_limits<double>::quiet_NaN()), 0, 0, 0.0, true},
        {ArchiveValue::fromBool(true), 1, 1, 1.0, true},
        {ArchiveValue::fromUInt64(0), 0, 0, 0.0, false},
        {ArchiveValue::fromString("12"), 0, 0, 0.0, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.value.toInt64(), c.asInt64);
        EXPECT_EQ(c.value.toInt32(), c.asInt32);
        // NaN is unequal to everything, itself included, so EXPECT_EQ on it could not succeed.
        if (!std::isnan(c.value.toDouble())) {
            EXPECT_EQ(c.value.toDouble(), c.asDouble);
        }
        EXPECT_EQ(c.value.toBool(), c.asBool);
    }
}

TEST(KeyedArchive, SharedRecordIsWrittenOnceAndReadAsOneInstance)
{
    const auto shared = child("shared", 3);
    // The same pointer is reached once directly and once inside a list, so sharing has to work
    // across the two ways a record can be held.
    const FieldRecord holder("SampleRecord", {"child", "children"},
                             {ArchiveValue::fromObject(shared), ArchiveValue::fromList({ArchiveValue::fromObject(shared)})});
    KeyedClassRegistry registry = sampleRegistry();
    registry.registerClass("SampleRecord", [] { return std::make_shared<FieldRecord>("SampleRecord", QStringList{"child", "children"}); });
    const auto read = KeyedUnarchiver::unarchivedRootObjectOfClass<FieldRecord>(
        KeyedArchiver::archivedDataWithRootObject(holder), registry);
    ASSERT_TRUE(read);
    // Compares the pointers, not the contents: two equal copies would fail here.
    EXPECT_EQ(read->value("child").toObject(), read->value("children").toList().at(0).toObject());
}

namespace {

// Writes its fields from records made one field at a time in one piece of storage, each destroyed
// once written: the address a freed record leaves to the next one, without relying on the allocator
// to hand it back. "kept" holds a record that lives on beyond every scope.
class ReusingRecord : public KeyedArchivable
{
public:
    // The keys that readReusing asks for. They have to match the ones written in encodeWithCoder.
    static inline const QStringList kKeys = {"first", "second", "kept", "keptAgain"};

    QString archiveClassName() const override { return QStringLiteral("ReusingRecord"); }
    void encodeWithCoder(KeyedArchiver &coder) const override
    {
        const struct { const char *key; const char *title; } fields[] = {{"first", "one"}, {"second", "two"}};
        for (const auto &field : fields) {
            // Declared before the record is made, so the scope ends after the record's destructor
            // has run at the bottom of the loop body. By the next turn the archiver must have let
            // go of this address, because the next record is built at exactly the same place.
            KeyedArchiver::TransientRecords scope(coder);
            auto *made = new (m_storage) FieldRecord(
                "ChildRecord", kChildKeys, {ArchiveValue::fromString(field.title), ArchiveValue::fromInt64(1)});
            // The shared_ptr gets a deleter that does nothing, since the record lives in m_storage
            // and was not allocated with new. The explicit destructor call on the next line ends
            // its life instead; a normal deleter would try to free part of this object.
            coder.encodeObject(std::shared_ptr<KeyedArchivable>(made, [](KeyedArchivable *) {}), field.key);
            made->~FieldRecord();
        }
        // The same record is written under two keys in two separate scopes. m_kept holds on to it
        // throughout, so its address cannot pass to another record and the archiver can go on
        // recognising it after a scope has closed.
        for (const QString key : {"kept", "keptAgain"}) {
            KeyedArchiver::TransientRecords scope(coder);
            coder.encodeObject(m_kept, key);
        }
    }
    // Left empty because archives of this class are read into a FieldRecord, which readReusing
    // registers under this class name.
    void initWithCoder(KeyedUnarchiver &) override {}

private:
    // Mutable because encodeWithCoder is const but builds records in here, and aligned because
    // placement new needs an address fit for a FieldRecord.
    alignas(FieldRecord) mutable unsigned char m_storage[sizeof(FieldRecord)];
    std::shared_ptr<FieldRecord> m_kept = child("kept", 9);
};

std::shared_ptr<FieldRecord> readReusing(const QByteArray &archive)
{
    KeyedClassRegistry registry = sampleRegistry();
    // Registered as a FieldRecord with the written keys, so the test can look at each field by
    // name. A failed read gives a null pointer, which the caller has to check.
    registry.registerClass("ReusingRecord",
                           [] { return std::make_shared<FieldRecord>("ReusingRecord", ReusingRecord::kKeys); });
    return KeyedUnarchiver::unarchivedRootObjectOfClass<FieldRecord>(archive, registry);
}

} // namespace

// A record made only for one field and freed once written gives its address to the next record; the
// archiver must not take that one for the first.
TEST(KeyedArchive, ARecordFreedInAScopeIsNotTakenForOneAtItsAddress)
{
    const auto root = readReusing(KeyedArchiver::archivedDataWithRootObject(ReusingRecord()));
    ASSERT_TRUE(root);
    const auto first = root->value("first").toObject<FieldRecord>();
    const auto second = root->value("second").toObject<FieldRecord>();
    ASSERT_TRUE(first && second);
    // If the second record had been taken for the first, both fields would refer to one instance
    // titled "one".
    EXPECT_NE(first, second);
    EXPECT_EQ(first->value("title").toString(), "one");
    EXPECT_EQ(second->value("title").toString(), "two");
    // A record that outlives the scopes keeps its place: written once, read as one instance.
    ASSERT_TRUE(root->value("kept").toObject());
    EXPECT_EQ(root->value("kept").toObject(), root->value("keptAgain").toObject());
}

// A list whose records are made one at a time writes the bytes of the same records listed whole, a
// record shared by two of them once, and leaves out what is not made; each is gone before the next.
TEST(KeyedArchive, RecordListMadeOneAtATimeWritesTheBytesOfTheWholeList)
{
    const auto shared = child("shared", 4);
    const auto item = [&](qsizetype i) -> std::shared_ptr<FieldRecord> {
        // The gap in the middle: with a count of 5 and nothing made for index 2, the list gets
        // four items, and neither way of writing may leave a hole for the fifth.
        if (i == 2)
            return nullptr;
        // Each item holds new records of its own beside the shared one. The new ones die with
        // their item, so their addresses may come up again in the next, while the shared one lives
        // on and must be written a single time.
        const QList<ArchiveValue> nested{ArchiveValue::fromObject(child(QStringLiteral("item %1").arg(i), i)),
                                         ArchiveValue::fromObject(shared)};
        return std::make_shared<FieldRecord>("SampleRecord", QStringList{"child", "children"},
                                             QList<ArchiveValue>{ArchiveValue::fromObject(child("inner", i)),
                                                                 ArchiveValue::fromList(nested)});
    };

    // The list between two other fields, listed whole or made one record at a time.
    class ListHolder : public KeyedArchivable
    {
    public:
        bool oneAtATime = false;
        std::function<std::shared_ptr<KeyedArchivable>(qsizetype)> make;
        QString archiveClassName() const override { return QStringLiteral("ListHolder"); }
        void encodeWithCoder(KeyedArchiver &coder) const override
        {
            const qsizetype count = 5;
            // The fields before and after the list show whether writing it record by record
            // disturbs what surrounds it, such as the numbering of later objects.
            coder.encodeObject(ArchiveValue::fromString("before"), "title");
            if (oneAtATime) {
                coder.encodeRecordList(count, make, "items");
            } else {
                QList<ArchiveValue> items;
                for (qsizetype i = 0; i < count; ++i) {
                    // Skips what is not made, to match what encodeRecordList does with a null from
                    // make.
                    if (auto record = make(i))
                        items.append(ArchiveValue::fromObject(record));
                }
                coder.encodeList(items, "items");
            }
            coder.encodeObject(ArchiveValue::fromString("after"), "notes");
        }
        void initWithCoder(KeyedUnarchiver &) override {}
    };

    ListHolder whole;
    whole.make = item;
    ListHolder made;
    made.oneAtATime = true;
    // A weak pointer watches the last record without keeping it alive. It starts out expired, so
    // the first call counts nothing.
    std::weak_ptr<KeyedArchivable> previous;
    int stillAlive = 0;
    made.make = [&](qsizetype i) -> std::shared_ptr<KeyedArchivable> {
        // Called to make record i, at which point record i - 1 must already be gone. A record
        // still held by the archiver would be counted here.
        if (!previous.expired())
            ++stillAlive;
        std::shared_ptr<KeyedArchivable> next = item(i);
        previous = next;
        return next;
    };

    // Byte equality is stricter than reading both back: it also requires the same objects in the
    // same order with the same references.
    EXPECT_EQ(KeyedArchiver::archivedDataWithRootObject(made), KeyedArchiver::archivedDataWithRootObject(whole));
    EXPECT_EQ(stillAlive, 0);
    EXPECT_TRUE(previous.expired());
}

namespace {

// A record that counts its encodings, with an optional record of its own.
class CountingRecord : public KeyedArchivable
{
public:
    CountingRecord(int *encoded, std::shared_ptr<KeyedArchivable> inner = nullptr)
        : m_encoded(encoded), m_inner(std::move(inner))
    {
    }
    QString archiveClassName() const override { return QStringLiteral("CountingRecord"); }
    void encodeWithCoder(KeyedArchiver &coder) const override
    {
        // The count goes up before it is written, so the archived "order" depends on where the
        // counter stood at the start. Archiving the same record twice gives the same bytes only if
        // the counter is set back in between.
        ++*m_encoded;
        coder.encodeInt64(*m_encoded, "order");
        coder.encodeObject(m_inner, "inner");
    }
    void initWithCoder(KeyedUnarchiver &) override {}

private:
    // Not owned: the counter belongs to the test and is shared by all the records made with it, so
    // it has to outlive them.
    int *m_encoded;
    std::shared_ptr<KeyedArchivable> m_inner;
};

} // namespace

// An archive told as it goes counts each record the root holds once, in a field or a list, not the
// records those hold, and writes the bytes it writes untold; stopped, it encodes nothing more and
// answers nothing.
TEST(KeyedArchive, ProgressCountsTheRootsRecordsAndStops)
{
    const struct
    {
        int stopAt; // 0: never
        QList<qint64> told;
        int encoded;
    } cases[] = {
        {0, {1, 2, 3, 4}, 5},
        {1, {1}, 1},
        {3, {1, 2, 3}, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stopAt);
        // With no stop, five records are encoded: first, holding, the one inside holding, and two
        // more. Four are told, because the inner record belongs to holding and not to the root,
        // and the second mention of first is not a new record. Stopping at 3 leaves four encoded:
        // first, holding, its inner record and the next one.
        int encoded = 0;
        const auto first = std::make_shared<CountingRecord>(&encoded);
        const auto holding = std::make_shared<CountingRecord>(&encoded, std::make_shared<CountingRecord>(&encoded));
        const FieldRecord root(
            "SampleRecord", {"child", "children"},
            {ArchiveValue::fromObject(first),
             ArchiveValue::fromList({ArchiveValue::fromObject(holding),
                                     ArchiveValue::fromObject(std::make_shared<CountingRecord>(&encoded)),
                                     ArchiveValue::fromObject(std::make_shared<CountingRecord>(&encoded)),
                                     ArchiveValue::fromObject(first)})});
        QList<qint64> told;
        const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(root, [&](qint64 written) {
            told.append(written);
            // Returning false stops the archive. The count starts at 1, so a stopAt of 0 never
            // matches and the archive runs to its end.
            return written != c.stopAt;
        });
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(encoded, c.encoded);
        if (c.stopAt != 0) {
            EXPECT_TRUE(archive.isEmpty());
            continue;
        }
        // Starts the counter again so that the second archive writes the same "order" numbers as
        // the first; otherwise the two would differ for a reason that has nothing to do with
        // progress.
        encoded = 0;
        EXPECT_EQ(archive, KeyedArchiver::archivedDataWithRootObject(root));
    }
}

TEST(KeyedArchive, UnsoundArchivesAreRefusedWithAMessage)
{
    // The one sound archive from which the cases below are made. Each case changes its own copy,
    // so they do not affect one another.
    const QByteArray good = KeyedArchiver::archivedDataWithRootObject(*sampleRecord());
    const PlistValue tree = archiveTree(good);
    const qsizetype rootIndex = static_cast<qsizetype>(tree.value("$top").value("root").toUid());
    const qsizetype dictionaryIndex = objectWithKey(tree, "NS.keys");
    const auto negativeIndex =
        static_cast<qsizetype>(tree.value("$objects").items().at(rootIndex).value("negative").toUid());

    PlistValue unevenDictionary = tree.value("$objects").items().at(dictionaryIndex);
    // Cuts the keys down to the first while both values stay, so one key faces two values.
    unevenDictionary.insert("NS.keys", PlistValue::array({unevenDictionary.value("NS.keys").items().first()}));

    // Sixty lists that each name the next one twice: read naively, that is 2^60 items.
    PlistValue doubling = tree;
    {
        PlistValue objects = doubling.value("$objects");
        const PlistValue arrayClass = objects.items().at(static_cast<qsizetype>(
            objects.items().at(objectWithKey(tree, "NS.objects")).value("$class").toUid()));
        // The class description is appended again at the end, and the new lists refer to this
        // copy. Its index is taken before the append, when the size is still the index the next
        // object will get.
        const qsizetype classIndex = objects.items().size();
        objects.append(arrayClass);
        const qsizetype first = objects.items().size();
        for (int level = 0; level < 60; ++level) {
            // Each list names the one after it, and the last names object 0, the null. With first
            // at 100, the list at 100 names 101 twice, and the one at 159 names 0 twice.
            const PlistValue next = PlistValue::uid(level + 1 < 60 ? first + level + 1 : 0);
            objects.append(PlistValue::dictionary({{"$class", PlistValue::uid(classIndex)},
                                                   {"NS.objects", PlistValue::array({next, next})}}));
        }
        doubling.insert("$objects", objects);
        // Makes the first new list the root, so the reader starts there and the sample record's
        // objects are no longer reached.
        doubling.insert("$top", PlistValue::dictionary({{"root", PlistValue::uid(first)}}));
    }

    // A list nested deeper than the reader allows.
    PlistValue deep = tree;
    {
        PlistValue objects = deep.value("$objects");
        const qsizetype classIndex = static_cast<qsizetype>(
            objects.items().at(objectWithKey(tree, "NS.objects")).value("$class").toUid());
        const qsizetype first = objects.items().size();
        // Each list holds a single reference, so there are just 400 items to read and depth alone
        // is what gets the archive refused. The chain of 60 lists above must still be accepted, so
        // the limit has to lie between the two.
        for (int level = 0; level < 400; ++level) {
            const PlistValue next = PlistValue::uid(level + 1 < 400 ? first + level + 1 : 0);
            objects.append(PlistValue::dictionary({{"$class", PlistValue::uid(classIndex)},
                                                   {"NS.objects", PlistValue::array({next})}}));
        }
        deep.insert("$objects", objects);
        deep.insert("$top", PlistValue::dictionary({{"root", PlistValue::uid(first)}}));
    }

    KeyedClassRegistry withoutChild;
    // Knows the root's class but not ChildRecord, so the read gets as far as the nested record
    // before it meets a class it has no factory for.
    withoutChild.registerClass("SampleRecord", [] { return std::make_shared<FieldRecord>("SampleRecord", kRootKeys); });

    struct Case { const char *name; QByteArray bytes; KeyedClassRegistry registry; const char *message; };
    const Case cases[] = {
        {"unknown class", good, withoutChild, "\"ChildRecord\", which is not one"},
        {"reference out of range", withField(good, "negative", PlistValue::uid(99999)), sampleRegistry(), "holds only"},
        {"record that contains itself", withField(good, "negative", PlistValue::uid(rootIndex)), sampleRegistry(), "cycle"},
        {"dictionary with more values than keys", withObject(tree, dictionaryIndex, unevenDictionary), sampleRegistry(), "keys but"},
        {"record without a class", withField(good, "$class", PlistValue::string("x")), sampleRegistry(), "names no class"},
        {"list item that is not a reference", withField(good, "NS.objects", PlistValue::array({PlistValue::integer(1)})), sampleRegistry(), "not a reference"},
        {"field that is a bare list", withField(good, "negative", PlistValue::array()), sampleRegistry(), "neither a value"},
        {"nesting too deep", BinaryPlistWriter::write(deep), sampleRegistry(), "deeper"},
        {"not an archive", BinaryPlistWriter::write(PlistValue::array()), sampleRegistry(), "not a keyed archive"},
        // Dates the calendar arithmetic cannot take, in each of the three forms a date may have.
        {"date that is not a number", withField(good, "NS.time", PlistValue::real64(std::nan(""))), sampleRegistry(), "not a usable time"},
        {"date far beyond the years of a plan", withField(good, "NS.time", PlistValue::real64(1e300)), sampleRegistry(), "not a usable time"},
        {"bare date in place", withField(good, "negative", PlistValue::date(-1e20)), sampleRegistry(), "not a usable time"},
        {"bare date object", withObject(tree, negativeIndex, PlistValue::date(std::numeric_limits<double>::infinity())), sampleRegistry(), "not a usable time"},
        {"value classes cannot be registered", good, [] {
             KeyedClassRegistry registry = sampleRegistry();
             registry.registerClass("NSArray", [] { return std::make_shared<FieldRecord>("NSArray", QStringList()); });
             return registry;
         }(), ""},
    };
    for (const Case &c : cases) {
        QString error;
        const ArchiveValue root = KeyedUnarchiver::unarchivedRootObject(c.bytes, c.registry, &error);
        // A case without a message is one that must read without an error.
        if (QByteArray(c.message).isEmpty()) {
            EXPECT_TRUE(error.isEmpty()) << c.name << ": " << error.toStdString();
            continue;
        }
        // Both are checked: no partial result may come back, and the message must name the cause,
        // so an archive refused for some other reason does not pass.
        EXPECT_TRUE(root.isNull()) << c.name;
        EXPECT_TRUE(error.contains(QLatin1String(c.message))) << c.name << ": " << error.toStdString();
    }

    // Shared lists are read once each, so the doubling chain reads at once.
    QString error;
    const ArchiveValue root = KeyedUnarchiver::unarchivedRootObject(BinaryPlistWriter::write(doubling), sampleRegistry(), &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // Looks at the top list only. Walking down through the items would visit each shared list
    // again along every path, which is the 2^60 steps that the reader avoids.
    EXPECT_EQ(root.toList().size(), 2);
}

TEST(KeyedArchive, WrongKindForATypedGetterIsAnError)
{
    TypedRecord written;
    // A record with default values is enough, as each case replaces the field it is about.
    const QByteArray good = KeyedArchiver::archivedDataWithRootObject(written);
    struct Case { const char *key; PlistValue value; };
    const Case cases[] = {
        {"number", PlistValue::string("not a number")},
        {"text", PlistValue::integer(5)},
    };
    for (const Case &c : cases) {
        // The field holds a value of another kind, written in place.
        QString error;
        const auto read = KeyedUnarchiver::unarchivedRootObjectOfClass<TypedRecord>(
            withField(good, c.key, c.value), sampleRegistry(), &error);
        EXPECT_EQ(read, nullptr) << c.key;
        EXPECT_TRUE(error.contains("wrong kind")) << c.key << ": " << error.toStdString();
    }

    // A record where a record of another class belongs.
    const std::shared_ptr<FieldRecord> holder = std::make_shared<FieldRecord>(
        "TypedRecord", QStringList{"child"}, QList<ArchiveValue>{ArchiveValue::fromObject(child("c", 1))});
    QString error;
    // The holder carries the class name TypedRecord, so the registry makes a TypedRecord for it,
    // whose initWithCoder then asks for a TypedRecord child and finds a ChildRecord.
    EXPECT_EQ(KeyedUnarchiver::unarchivedRootObjectOfClass<TypedRecord>(
                  KeyedArchiver::archivedDataWithRootObject(*holder), sampleRegistry(), &error),
              nullptr);
    EXPECT_TRUE(error.contains("wrong kind")) << error.toStdString();
}

TEST(KeyedArchive, EveryTruncationIsRefused)
{
    const QByteArray bytes = KeyedArchiver::archivedDataWithRootObject(*child("short", 1));
    // Runs from the empty input up to one byte short of the whole, so the sound archive itself is
    // not tried. The small record keeps the number of reads low.
    for (qsizetype length = 0; length < bytes.size(); ++length) {
        QString error;
        EXPECT_TRUE(KeyedUnarchiver::unarchivedRootObject(bytes.left(length), sampleRegistry(), &error).isNull());
        EXPECT_FALSE(error.isEmpty()) << "length " << length;
    }
}

// Every byte damaged: the archive is refused with an error, or, where the damage left a well-formed
// archive (a letter of a text changed), read whole without one; never a result without a word or a
// word without a result. Damage to what holds the archive together is always refused.
TEST(KeyedArchive, DamagedArchivesAreRefusedWithAnError)
{
    const QByteArray bytes = KeyedArchiver::archivedDataWithRootObject(*sampleRecord());
    const qsizetype size = bytes.size();
    ASSERT_GT(size, 40);
    qsizetype refused = 0;
    for (qsizetype i = 0; i < size; ++i) {
        for (const int replacement : {0x00, 0x01, 0x80, 0xFF}) {
            // Writing the value that is already there would leave the archive undamaged, so that
            // combination is left out.
            if (static_cast<unsigned char>(bytes[i]) == replacement)
                continue;
            QByteArray damaged = bytes;
            damaged[i] = static_cast<char>(replacement);
            QString error;
            const auto read = KeyedUnarchiver::unarchivedRootObjectOfClass<FieldRecord>(damaged, sampleRegistry(), &error);
            // Ties the two outcomes together: a null result needs an error, and a result must come
            // without one.
            EXPECT_EQ(read == nullptr, !error.isEmpty()) << "byte " << i << " set to " << replacement << ": "
                                                         << error.toStdString();
            refused += read ? 0 : 1;
        }
    }
    // Guards the loop itself: if no damage were ever noticed, the check above would still hold for
    // each byte.
    EXPECT_GT(refused, 0);

    // The binary list's header and the trailer's sizes, count, root and table offset.
    struct Damage
    {
        const char *what;
        qsizetype at; // from the start, or from the end when negative
        char value;
    };
    // The negative places lie in the 32-byte trailer that ends a binary property list. Its counts
    // and offsets are 8-byte numbers with the highest byte first, so 0x7F at -24 turns the object
    // count into more than 9 * 10^18.
    const QList<Damage> structural{
        {"magic", 0, 'x'},
        {"offset size zero", -26, 0},
        {"reference size zero", -25, 0},
        {"object count huge", -24, char(0x7F)},
        {"object count zero", -17, 0},
        {"root beyond the objects", -16, char(0x7F)},
        {"offset table beyond the end", -8, char(0x7F)},
        {"offset table at the header", -1, 0},
    };
    for (const Damage &d : structural) {
        QByteArray damaged = bytes;
        // Turns a place counted from the end into an index: in an archive of 1000 bytes, -24 means
        // byte 976.
        damaged[d.at >= 0 ? d.at : size + d.at] = d.value;
        QString error;
        EXPECT_EQ(KeyedUnarchiver::unarchivedRootObjectOfClass<FieldRecord>(damaged, sampleRegistry(), &error), nullptr)
            << d.what;
        EXPECT_FALSE(error.isEmpty()) << d.what;
    }
}

namespace {

// The canonical form that the Python script prints too: every scalar as text.
QJsonValue canonical(const ArchiveValue &value)
{
    // Seventeen significant digits tell any two doubles apart, and the Python script uses the same
    // format, so equal numbers give equal text on both sides.
    auto real = [](double number) { return QString::asprintf("%.17g", number); };
    switch (value.kind()) {
    case ArchiveValue::Kind::Null:
        return QJsonValue::Null;
    case ArchiveValue::Kind::Bool:
        return QJsonObject{{"bool", value.toBool()}};
    case ArchiveValue::Kind::Integer:
        // Written as text because QJsonValue may hold a number as a double, which is exact for
        // integers only up to 2^53; the largest 64-bit values could then compare equal to their
        // neighbours.
        return QJsonObject{{"int", QString::number(value.toInt64())}};
    case ArchiveValue::Kind::UnsignedInteger:
        return QJsonObject{{"int", QString::number(value.toUInt64())}};
    case ArchiveValue::Kind::Float:
    case ArchiveValue::Kind::Double:
        // Floats and doubles share one form, because Python has a single float type. 0.1f is
        // widened to 0.10000000149011612, so it still differs from the double 0.1.
        return QJsonObject{{"real", real(value.toDouble())}};
    case ArchiveValue::Kind::String:
        return QJsonObject{{"str", value.toString()}};
    case ArchiveValue::Kind::Date:
        return QJsonObject{{"date", real(value.toDate()->timeIntervalSinceReferenceDate())}};
    case ArchiveValue::Kind::Data:
        return QJsonObject{{"data", QString::fromLatin1(value.toData().toHex())}};
    case ArchiveValue::Kind::DateComponents: {
        const DateComponents c = value.toDateComponents();
        QJsonObject fields;
        const std::pair<const char *, int> entries[] = {{"NS.year", c.year}, {"NS.month", c.month}, {"NS.day", c.day},
                                                        {"NS.hour", c.hour}, {"NS.minute", c.minute}, {"NS.second", c.second}};
        for (const auto &[key, field] : entries) {
            // Unset parts are left out, as the script lists just the entries found in the archive.
            // The day in sampleRecord therefore gives year, month and day and no time fields.
            if (DateComponents::isSet(field))
                fields.insert(key, QJsonObject{{"int", QString::number(field)}});
        }
        return QJsonObject{{"class", "NSDateComponents"}, {"fields", fields}};
    }
    case ArchiveValue::Kind::List:
    case ArchiveValue::Kind::Set: {
        QJsonArray items;
        for (const ArchiveValue &item : value.toList())
            items.append(canonical(item));
        // Lists and sets differ only in the class name here, and both keep the order of their
        // items.
        return QJsonObject{{"class", value.kind() == ArchiveValue::Kind::Set ? "NSSet" : "NSArray"}, {"items", items}};
    }
    case ArchiveValue::Kind::Dictionary: {
        QJsonArray keys;
        QJsonArray values;
        for (const ArchiveValue &key : value.dictionaryKeys())
            keys.append(canonical(key));
        for (const ArchiveValue &item : value.dictionaryValues())
            values.append(canonical(item));
        return QJsonObject{{"class", "NSDictionary"}, {"keys", keys}, {"values", values}};
    }
    case ArchiveValue::Kind::Object: {
        // The pointer is used unchecked, so the value passed in may hold FieldRecords but no other
        // kind of record.
        const auto record = value.toObject<FieldRecord>();
        QJsonObject fields;
        for (const QString &key : record->keys()) {
            if (!record->value(key).isNull())
                fields.insert(key, canonical(record->value(key)));
        }
        return QJsonObject{{"class", record->archiveClassName()},
                           {"classes", QJsonArray::fromStringList(record->archiveClassChain())},
                           {"fields", fields}};
    }
    }
    return QJsonValue::Null;
}

// Reads the archive named by its first argument and prints the root in the form canonical builds.
// Reference 0 becomes None, matching the null object at the start of $objects. The test for bool
// comes before the one for int because a Python bool is also an int and True would otherwise print
// as an integer. A failed assert ends the script with a non-zero exit code, which the test checks.
const char *kPythonReader = R"(
import json, plistlib, sys
with open(sys.argv[1], 'rb') as f:
    archive = plistlib.load(f)
assert archive['$archiver'] == 'NSKeyedArchiver' and archive['$version'] == 100000
objects = archive['$objects']
assert objects[0] == '$null'
def real(x):
    return '%.17g' % x
def resolve(v):
    if isinstance(v, plistlib.UID):
        v = objects[v.data] if v.data else None
    if v is None:
        return None
    if isinstance(v, bool):
        return {'bool': v}
    if isinstance(v, int):
        return {'int': str(v)}
    if isinstance(v, float):
        return {'real': real(v)}
    if isinstance(v, str):
        return {'str': v}
    if isinstance(v, bytes):
        return {'data': v.hex()}
    cls = objects[v['$class'].data]
    name = cls['$classname']
    if name in ('NSArray', 'NSSet'):
        return {'class': name, 'items': [resolve(x) for x in v['NS.objects']]}
    if name == 'NSDictionary':
        return {'class': name, 'keys': [resolve(x) for x in v['NS.keys']],
                'values': [resolve(x) for x in v['NS.objects']]}
    if name == 'NSDate':
        return {'date': real(v['NS.time'])}
    fields = {k: resolve(x) for k, x in v.items() if k != '$class'}
    if name == 'NSDateComponents':
        return {'class': name, 'fields': fields}
    return {'class': name, 'classes': cls['$classes'], 'fields': fields}
print(json.dumps(resolve(archive['$top']['root'])))
)";

} // namespace

TEST(KeyedArchive, PythonPlistlibReadsTheSameArchive)
{
    // Python is looked up at run time, so a machine without it skips this test instead of failing
    // it.
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("archive.vbin");
    const std::shared_ptr<FieldRecord> record = sampleRecord();
    {
        // The inner block closes the file, and so flushes it, before Python opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(KeyedArchiver::archivedDataWithRootObject(*record));
    }

    QProcess process;
    // With -c the script text is the program, and the path after it arrives as sys.argv[1].
    process.start(python, {"-c", QString::fromLatin1(kPythonReader), path});
    ASSERT_TRUE(process.waitForFinished(30000));
    // The script's error output goes into the message, so a Python traceback shows up in the
    // test's log.
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QJsonDocument read = QJsonDocument::fromJson(process.readAllStandardOutput());
    ASSERT_TRUE(read.isObject());

    const QJsonObject expected = canonical(ArchiveValue::fromObject(record)).toObject();
    // QJsonObject compares by key, so the order in which either side lists the fields does not
    // matter, while the order inside arrays does.
    EXPECT_EQ(read.object(), expected) << read.toJson().toStdString() << "\n---\n"
                                        << QJsonDocument(expected).toJson().toStdString();
    // Checks one field against a literal, so the comparison above cannot pass merely because both
    // sides came out empty or went wrong in the same way.
    EXPECT_EQ(read.object()["fields"].toObject()["negative"].toObject()["int"].toString(), "-1");
}
