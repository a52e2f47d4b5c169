/*
 * Turns a graph of records and boxed values into a property list laid out as NSKeyedArchiver does.
 * ArchiveValue boxes one value with its kind; KeyedArchiver passes it to the plist writer, whose
 * Ref names a plist object, and enters archive objects in m_objects, where the position is the Uid
 * others refer to. A record's encodeWithCoder calls back the encode methods, which fill the top
 * frame of m_frames, and encodeRecord turns that frame into a dictionary. The finish step comes
 * last and once. When the progress callback returns false, the remaining records are skipped and
 * the result is empty.
 */
#include "KeyedArchiver.h"

#include "platform/MemoryShortage.h"

#include <bit>
#include <cmath>
#include <limits>

// ---------------------------------------------------------------------------------------------------
// ArchiveValue

struct ArchiveValue::Payload
{
    // A value fills only the members its kind calls for; the others keep their defaults.
    QString text;
    QByteArray data;
    DateComponents components;
    QList<ArchiveValue> items; // list and set members, dictionary values
    QList<ArchiveValue> keys;  // dictionary keys
    std::shared_ptr<KeyedArchivable> object;
};

namespace {

// The fields of date components and the keys they are archived under.
struct ComponentKey
{
    const char *key;
    int DateComponents::*field;
};

const ComponentKey kComponentKeys[] = {
    {"NS.year", &DateComponents::year},         {"NS.month", &DateComponents::month},
    {"NS.day", &DateComponents::day},           {"NS.hour", &DateComponents::hour},
    {"NS.minute", &DateComponents::minute},     {"NS.second", &DateComponents::second},
    {"NS.nanosecond", &DateComponents::nanosecond}, {"NS.weekday", &DateComponents::weekday},
};

// Turns a real into an integer without the undefined cast of a value out of range: NaN gives 0,
// values past either end give that end, the rest lose their fraction. For qint32, 3e9 gives
// 2147483647 and -2.7 gives -2.
template<class Int>
Int clampedFromReal(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    // The comparison includes equality because the largest qint64, 2^63 - 1, becomes 2^63 as a
    // double, and casting that back would overflow.
    if (value >= static_cast<double>(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(value); // truncates toward zero
}

} // namespace

// Writes the whole record to an archive just to measure it, so it costs as much as a full encoding
// of that record; an archive of 2000 bytes gives 10000.
std::size_t KeyedArchivable::heapBytes() const
{
    // In memory every field is a boxed value in blocks of its own: about five times its archived
    // size, as measured on the settings and calendar records.
    return 5 * std::size_t(KeyedArchiver::archivedDataWithRootObject(*this).size());
}

// Counts the blocks behind the value, not the value itself, so a plain number gives 0. The lists
// are followed recursively, and a payload held by two values is counted for each.
std::size_t ArchiveValue::heapBytes() const
{
    if (!m_payload)
        return 0;
    std::size_t bytes = sharedBlockBytes<Payload>();
    // The factor drops the term when the string is null and has no block; the extra element is the
    // terminating zero. The next line does the same for the bytes.
    bytes += containerBlockBytes<QChar>(m_payload->text.capacity() + 1) * !m_payload->text.isNull();
    bytes += containerBlockBytes<char>(m_payload->data.capacity() + 1) * !m_payload->data.isNull();
    for (const QList<ArchiveValue> *list : {&m_payload->items, &m_payload->keys}) {
        bytes += containerBlockBytes<ArchiveValue>(list->capacity());
        for (const ArchiveValue &item : *list)
            bytes += item.heapBytes();
    }
    if (m_payload->object)
        bytes += m_payload->object->heapBytes();
    return bytes;
}

// The chain runs from the class itself to its root and is written as “$classes” by classUid; this
// one suits a record with no class between it and NSObject.
QStringList KeyedArchivable::archiveClassChain() const
{
    return {archiveClassName(), QStringLiteral("NSObject")};
}

ArchiveValue ArchiveValue::fromBool(bool value)
{
    ArchiveValue result;
    result.m_kind = Kind::Bool;
    result.m_scalar.boolean = value;
    return result;
}

ArchiveValue ArchiveValue::fromInt64(qint64 value)
{
    ArchiveValue result;
    result.m_kind = Kind::Integer;
    result.m_scalar.integer = value;
    return result;
}

ArchiveValue ArchiveValue::fromUInt64(quint64 value)
{
    ArchiveValue result;
    result.m_kind = Kind::UnsignedInteger;
    result.m_scalar.unsignedInteger = value;
    return result;
}

ArchiveValue ArchiveValue::fromFloat(float value)
{
    ArchiveValue result;
    result.m_kind = Kind::Float;
    result.m_scalar.real = value;
    return result;
}

ArchiveValue ArchiveValue::fromDouble(double value)
{
    ArchiveValue result;
    result.m_kind = Kind::Double;
    result.m_scalar.real = value;
    return result;
}

ArchiveValue ArchiveValue::fromString(const QString &value)
{
    ArchiveValue result;
    result.m_kind = Kind::String;
    auto payload = std::make_shared<Payload>();
    payload->text = value;
    result.m_payload = std::move(payload);
    return result;
}

ArchiveValue ArchiveValue::fromDate(Date value)
{
    ArchiveValue result;
    result.m_kind = Kind::Date;
    result.m_scalar.real = value.timeIntervalSinceReferenceDate();
    return result;
}

// An empty optional becomes a Null value, which encodeObject leaves out of the record.
ArchiveValue ArchiveValue::fromDate(const OptionalDate &value)
{
    return value ? fromDate(*value) : ArchiveValue();
}

ArchiveValue ArchiveValue::fromDateComponents(const DateComponents &value)
{
    ArchiveValue result;
    result.m_kind = Kind::DateComponents;
    auto payload = std::make_shared<Payload>();
    payload->components = value;
    result.m_payload = std::move(payload);
    return result;
}

ArchiveValue ArchiveValue::fromData(const QByteArray &value)
{
    ArchiveValue result;
    result.m_kind = Kind::Data;
    auto payload = std::make_shared<Payload>();
    payload->data = value;
    result.m_payload = std::move(payload);
    return result;
}

ArchiveValue ArchiveValue::fromList(const QList<ArchiveValue> &items)
{
    ArchiveValue result;
    result.m_kind = Kind::List;
    auto payload = std::make_shared<Payload>();
    payload->items = items;
    result.m_payload = std::move(payload);
    return result;
}

// Built as a list and only marked as a set: the members keep their order and duplicates are not
// removed.
ArchiveValue ArchiveValue::fromSet(const QList<ArchiveValue> &members)
{
    ArchiveValue result = fromList(members);
    result.m_kind = Kind::Set;
    return result;
}

// Surplus keys or values are cut off, so three keys with two values keep two pairs. valueForKey
// relies on this when it uses a key's index in the list of values.
ArchiveValue ArchiveValue::fromDictionary(const QList<ArchiveValue> &keys, const QList<ArchiveValue> &values)
{
    ArchiveValue result;
    result.m_kind = Kind::Dictionary;
    auto payload = std::make_shared<Payload>();
    const qsizetype count = qMin(keys.size(), values.size());
    payload->keys = keys.first(count);
    payload->items = values.first(count);
    result.m_payload = std::move(payload);
    return result;
}

// A null pointer becomes a Null value, so a value of kind Object has a record behind it, which
// encodeShared dereferences without a test.
ArchiveValue ArchiveValue::fromObject(std::shared_ptr<KeyedArchivable> object)
{
    ArchiveValue result;
    if (!object)
        return result;
    result.m_kind = Kind::Object;
    auto payload = std::make_shared<Payload>();
    payload->object = std::move(object);
    result.m_payload = std::move(payload);
    return result;
}

ArchiveValue ArchiveValue::fromInt64List(const QList<qint64> &values)
{
    QList<ArchiveValue> items;
    items.reserve(values.size());
    for (const qint64 value : values)
        items.append(fromInt64(value));
    return fromList(items);
}

bool ArchiveValue::isNumber() const
{
    switch (m_kind) {
    case Kind::Bool:
    case Kind::Integer:
    case Kind::UnsignedInteger:
    case Kind::Float:
    case Kind::Double:
        return true;
    default:
        return false;
    }
}

QString ArchiveValue::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Null:
        return QStringLiteral("nothing");
    case Kind::Bool:
        return QStringLiteral("boolean");
    case Kind::Integer:
        return QStringLiteral("integer");
    case Kind::UnsignedInteger:
        return QStringLiteral("unsigned integer");
    case Kind::Float:
        return QStringLiteral("single-precision number");
    case Kind::Double:
        return QStringLiteral("double-precision number");
    case Kind::String:
        return QStringLiteral("string");
    case Kind::Date:
        return QStringLiteral("date");
    case Kind::DateComponents:
        return QStringLiteral("date components");
    case Kind::Data:
        return QStringLiteral("data");
    case Kind::List:
        return QStringLiteral("list");
    case Kind::Set:
        return QStringLiteral("set");
    case Kind::Dictionary:
        return QStringLiteral("dictionary");
    case Kind::Object:
        return QStringLiteral("record");
    }
    return QString();
}

qint64 ArchiveValue::toInt64() const
{
    switch (m_kind) {
    case Kind::Bool:
        return m_scalar.boolean ? 1 : 0;
    case Kind::Integer:
        return m_scalar.integer;
    case Kind::UnsignedInteger:
        return static_cast<qint64>(m_scalar.unsignedInteger);
    case Kind::Float:
    case Kind::Double:
        return clampedFromReal<qint64>(m_scalar.real);
    default:
        return 0;
    }
}

// Reals are clamped, while integers keep their low 32 bits: 3000000000 gives 2147483647 as a
// Double but -1294967296 as an Integer.
qint32 ArchiveValue::toInt32() const
{
    if (m_kind == Kind::Float || m_kind == Kind::Double)
        return clampedFromReal<qint32>(m_scalar.real);
    return static_cast<qint32>(static_cast<quint32>(static_cast<quint64>(toInt64())));
}

quint64 ArchiveValue::toUInt64() const
{
    switch (m_kind) {
    case Kind::UnsignedInteger:
        return m_scalar.unsignedInteger;
    case Kind::Float:
    case Kind::Double:
        // A negative real goes through the signed type and wraps as a negative Integer does: -1.0
        // gives 18446744073709551615, where clamping directly would give 0. NaN fails the
        // comparison and ends as 0.
        return m_scalar.real < 0 ? static_cast<quint64>(clampedFromReal<qint64>(m_scalar.real))
                                 : clampedFromReal<quint64>(m_scalar.real);
    default:
        return static_cast<quint64>(toInt64());
    }
}

double ArchiveValue::toDouble() const
{
    switch (m_kind) {
    case Kind::Bool:
        return m_scalar.boolean ? 1.0 : 0.0;
    case Kind::Integer:
        return static_cast<double>(m_scalar.integer);
    case Kind::UnsignedInteger:
        return static_cast<double>(m_scalar.unsignedInteger);
    case Kind::Float:
    case Kind::Double:
        return m_scalar.real;
    default:
        return 0.0;
    }
}

float ArchiveValue::toFloat() const
{
    return static_cast<float>(toDouble());
}

bool ArchiveValue::toBool() const
{
    switch (m_kind) {
    case Kind::Bool:
        return m_scalar.boolean;
    case Kind::Integer:
    case Kind::UnsignedInteger:
        // An Integer is read through the unsigned member too, which relies on the scalar members
        // sharing their storage; -1 then has bits set and counts as true.
        return m_scalar.unsignedInteger != 0;
    case Kind::Float:
    case Kind::Double:
        return m_scalar.real != 0.0;
    default:
        return false;
    }
}

QString ArchiveValue::toString() const
{
    return m_kind == Kind::String ? m_payload->text : QString();
}

OptionalDate ArchiveValue::toDate() const
{
    if (m_kind != Kind::Date)
        return std::nullopt;
    return Date(m_scalar.real);
}

DateComponents ArchiveValue::toDateComponents() const
{
    return m_kind == Kind::DateComponents ? m_payload->components : DateComponents();
}

QByteArray ArchiveValue::toData() const
{
    return m_kind == Kind::Data ? m_payload->data : QByteArray();
}

// The reference points into the shared payload and lasts while some value holds it. Other kinds,
// for which there may be no payload, get one static empty list, so the result can be a reference
// in both cases.
const QList<ArchiveValue> &ArchiveValue::toList() const
{
    static const QList<ArchiveValue> empty;
    return m_kind == Kind::List || m_kind == Kind::Set ? m_payload->items : empty;
}

const QList<ArchiveValue> &ArchiveValue::dictionaryKeys() const
{
    static const QList<ArchiveValue> empty;
    return m_kind == Kind::Dictionary ? m_payload->keys : empty;
}

const QList<ArchiveValue> &ArchiveValue::dictionaryValues() const
{
    static const QList<ArchiveValue> empty;
    return m_kind == Kind::Dictionary ? m_payload->items : empty;
}

// Searches from the front, so the first of two equal keys wins, and keys that are not strings are
// passed over. A Null result means either a missing key or a stored Null.
ArchiveValue ArchiveValue::valueForKey(const QString &key) const
{
    const QList<ArchiveValue> &keys = dictionaryKeys();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (keys.at(i).kind() == Kind::String && keys.at(i).toString() == key)
            return m_payload->items.at(i);
    }
    return ArchiveValue();
}

std::shared_ptr<KeyedArchivable> ArchiveValue::toObject() const
{
    return m_kind == Kind::Object ? m_payload->object : nullptr;
}

// Kinds are compared before contents, so Integer 1 differs from both Double 1.0 and
// UnsignedInteger 1.
bool ArchiveValue::operator==(const ArchiveValue &other) const
{
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Kind::Null:
        return true;
    case Kind::Bool:
        return m_scalar.boolean == other.m_scalar.boolean;
    case Kind::Integer:
        return m_scalar.integer == other.m_scalar.integer;
    case Kind::UnsignedInteger:
        return m_scalar.unsignedInteger == other.m_scalar.unsignedInteger;
    case Kind::Float:
    case Kind::Double:
    case Kind::Date:
        return m_scalar.real == other.m_scalar.real;
    case Kind::String:
        return m_payload->text == other.m_payload->text;
    case Kind::DateComponents:
        return m_payload->components == other.m_payload->components;
    case Kind::Data:
        return m_payload->data == other.m_payload->data;
    case Kind::List:
    case Kind::Set:
        // Order counts for a set as well: members 1, 2 and members 2, 1 are unequal.
        return m_payload->items == other.m_payload->items;
    case Kind::Dictionary:
        return m_payload->keys == other.m_payload->keys && m_payload->items == other.m_payload->items;
    case Kind::Object:
        // Records are compared by identity; two with the same fields are unequal.
        return m_payload->object == other.m_payload->object;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------
// KeyedClassRegistry

void KeyedClassRegistry::registerClass(const QString &className, Factory factory)
{
    // An empty factory or a value class's name is dropped silently, so create can call what it
    // finds without testing it. A second registration of a name replaces the first.
    if (factory && !isValueClass(className))
        m_factories.insert(className, std::move(factory));
}

std::shared_ptr<KeyedArchivable> KeyedClassRegistry::create(const QString &className) const
{
    const auto found = m_factories.constFind(className);
    return found == m_factories.constEnd() ? nullptr : found.value()();
}

const QStringList &KeyedClassRegistry::valueClassNames()
{
    static const QStringList names = {
        QStringLiteral("NSString"),        QStringLiteral("NSMutableString"),
        QStringLiteral("NSNumber"),        QStringLiteral("NSDate"),
        QStringLiteral("NSDateComponents"), QStringLiteral("NSArray"),
        QStringLiteral("NSMutableArray"),  QStringLiteral("NSDictionary"),
        QStringLiteral("NSMutableDictionary"), QStringLiteral("NSSet"),
        QStringLiteral("NSMutableSet"),    QStringLiteral("NSData"),
        QStringLiteral("NSMutableData"),   QStringLiteral("NSNull"),
    };
    return names;
}

// ---------------------------------------------------------------------------------------------------
// KeyedArchiver

KeyedArchiver::KeyedArchiver()
{
    m_classKey = m_writer.addString(QStringLiteral("$class"));
    // Takes position 0 of m_objects, so Uid 0 can stand for nothing; encodeValue and the stopped
    // paths return it. It must be entered before any other object.
    m_objects.push_back(m_writer.addString(QStringLiteral("$null")));
}

KeyedArchiver::KeyedArchiver(Progress progress, LayoutProgress layout) : KeyedArchiver()
{
    m_progress = std::move(progress);
    m_layoutProgress = std::move(layout);
}

// Each call uses an archiver of its own, so nothing is shared between two archives. The root is
// only referred to, and the caller keeps it alive until the call returns.
QByteArray KeyedArchiver::archivedDataWithRootObject(const KeyedArchivable &root)
{
    KeyedArchiver archiver;
    return archiver.finishWithRoot(root);
}

QByteArray KeyedArchiver::archivedDataWithRootObject(const KeyedArchivable &root, Progress progress,
                                                     LayoutProgress layout)
{
    KeyedArchiver archiver(std::move(progress), std::move(layout));
    return archiver.finishWithRoot(root);
}

QByteArray KeyedArchiver::archivedDataWithRootObject(const ArchiveValue &root)
{
    KeyedArchiver archiver;
    return archiver.finishWithRoot(root);
}

KeyedArchiver::Uid KeyedArchiver::newUid(Ref plistObject)
{
    m_objects.push_back(plistObject);
    return static_cast<Uid>(m_objects.size() - 1);
}

KeyedArchiver::Uid KeyedArchiver::sharedUid(Ref plistObject)
{
    // The writer already merges equal strings and numbers into one plist object; one archive object
    // per plist object follows. "$null" keeps reference 0 to itself: a string "$null" gets its own.
    if (plistObject >= m_uidOfObject.size())
        m_uidOfObject.resize(plistObject + 1, kNoUid);
    if (m_uidOfObject[plistObject] == kNoUid) {
        const Uid uid = newUid(plistObject);
        m_uidOfObject[plistObject] = uid;
    }
    return m_uidOfObject[plistObject];
}

KeyedArchiver::Ref KeyedArchiver::classReference(const QString &className, const QStringList &chain)
{
    const Uid uid = classUid(className, chain);
    return m_writer.addUid(uid);
}

// Describes a class once per archive: a second record of the same class name gets the Uid found
// here, and its chain is not looked at, so one name must go with one chain.
KeyedArchiver::Uid KeyedArchiver::classUid(const QString &className, const QStringList &chain)
{
    const auto found = m_classUids.constFind(className);
    if (found != m_classUids.constEnd())
        return found.value();
    QList<Ref> chainRefs;
    for (const QString &name : chain)
        chainRefs.append(m_writer.addString(name));
    const Ref keys[] = {m_writer.addString(QStringLiteral("$classname")), m_writer.addString(QStringLiteral("$classes"))};
    const Ref values[] = {m_writer.addString(className), m_writer.addArray(chainRefs)};
    const Uid uid = newUid(m_writer.addDictionary(keys, values, 2));
    MemoryShortage::growing([&] { m_classUids.insert(className, uid); });
    return uid;
}

// A Null member keeps its place as a reference to Uid 0, so positions in the list survive; only a
// record's own keys are left out for Null.
KeyedArchiver::Uid KeyedArchiver::containerUid(const QString &className, const QList<ArchiveValue> &items)
{
    std::vector<Ref> itemRefs;
    itemRefs.reserve(items.size());
    for (const ArchiveValue &item : items)
        itemRefs.push_back(m_writer.addUid(encodeValue(item)));
    return containerUid(className, itemRefs);
}

KeyedArchiver::Uid KeyedArchiver::containerUid(const QString &className, const std::vector<Ref> &itemRefs)
{
    const Ref keys[] = {m_classKey, m_writer.addString(QStringLiteral("NS.objects"))};
    const Ref values[] = {classReference(className, {className, QStringLiteral("NSObject")}),
                          m_writer.addArray(itemRefs.data(), static_cast<qsizetype>(itemRefs.size()))};
    return newUid(m_writer.addDictionary(keys, values, 2));
}

// Enters the value in the archive and gives its Uid without tying it to a key; store does that.
// Equal numbers and strings share an entry, while data, dates and containers get a new one each
// time and records are told apart by address.
KeyedArchiver::Uid KeyedArchiver::encodeValue(const ArchiveValue &value)
{
    switch (value.kind()) {
    case ArchiveValue::Kind::Null:
        return 0;
    case ArchiveValue::Kind::Bool:
        return sharedUid(m_writer.addBool(value.toBool()));
    case ArchiveValue::Kind::Integer:
        return sharedUid(m_writer.addInteger(value.toInt64()));
    case ArchiveValue::Kind::UnsignedInteger:
        return sharedUid(m_writer.addUnsignedInteger(value.toUInt64()));
    case ArchiveValue::Kind::Float:
        return sharedUid(m_writer.addReal32(value.toFloat()));
    case ArchiveValue::Kind::Double:
        return sharedUid(m_writer.addReal64(value.toDouble()));
    case ArchiveValue::Kind::String:
        return sharedUid(m_writer.addString(value.toString()));
    case ArchiveValue::Kind::Data:
        return newUid(m_writer.addData(value.toData()));
    case ArchiveValue::Kind::Date: {
        const Ref keys[] = {m_classKey, m_writer.addString(QStringLiteral("NS.time"))};
        const Ref values[] = {classReference(QStringLiteral("NSDate"), {QStringLiteral("NSDate"), QStringLiteral("NSObject")}),
                              m_writer.addReal64(value.toDate()->timeIntervalSinceReferenceDate())};
        return newUid(m_writer.addDictionary(keys, values, 2));
    }
    case ArchiveValue::Kind::DateComponents: {
        const DateComponents components = value.toDateComponents();
        QList<Ref> keys = {m_classKey};
        QList<Ref> values = {classReference(QStringLiteral("NSDateComponents"),
                                            {QStringLiteral("NSDateComponents"), QStringLiteral("NSObject")})};
        for (const ComponentKey &entry : kComponentKeys) {
            const int field = components.*entry.field;
            // Unset components are left out, so with only year and month set the dictionary holds
            // “$class”, “NS.year” and “NS.month”.
            if (!DateComponents::isSet(field))
                continue;
            keys.append(m_writer.addString(QLatin1String(entry.key)));
            values.append(m_writer.addInteger(field));
        }
        return newUid(m_writer.addDictionary(keys, values));
    }
    case ArchiveValue::Kind::List:
        return containerUid(QStringLiteral("NSArray"), value.toList());
    case ArchiveValue::Kind::Set:
        return containerUid(QStringLiteral("NSSet"), value.toList());
    case ArchiveValue::Kind::Dictionary: {
        std::vector<Ref> keyRefs;
        std::vector<Ref> valueRefs;
        for (const ArchiveValue &key : value.dictionaryKeys())
            keyRefs.push_back(m_writer.addUid(encodeValue(key)));
        for (const ArchiveValue &item : value.dictionaryValues())
            valueRefs.push_back(m_writer.addUid(encodeValue(item)));
        const Ref keys[] = {m_classKey, m_writer.addString(QStringLiteral("NS.keys")),
                            m_writer.addString(QStringLiteral("NS.objects"))};
        const Ref values[] = {
            classReference(QStringLiteral("NSDictionary"), {QStringLiteral("NSDictionary"), QStringLiteral("NSObject")}),
            m_writer.addArray(keyRefs.data(), static_cast<qsizetype>(keyRefs.size())),
            m_writer.addArray(valueRefs.data(), static_cast<qsizetype>(valueRefs.size()))};
        return newUid(m_writer.addDictionary(keys, values, 3));
    }
    case ArchiveValue::Kind::Object:
        return encodeShared(value.toObject());
    }
    return 0;
}

// Writes a record held by pointer, once however many times it is referred to: the address is the
// key of m_recordUids. Once stopped it returns 0, a reference that reaches no archive because
// finish then discards everything.
KeyedArchiver::Uid KeyedArchiver::encodeShared(std::shared_ptr<KeyedArchivable> record)
{
    if (m_stopped)
        return 0;
    const auto found = m_recordUids.constFind(record.get());
    if (found != m_recordUids.constEnd())
        return found.value();
    // Kept alive until the archive (or the scope that met it) is done, so that no later record can
    // reuse its address.
    const KeyedArchivable &kept = *record;
    // The move leaves `record` empty, so the object is reached through `kept` from here on.
    m_keepAlive.push_back(std::move(record));
    return encodeRecord(kept);
}

// Writes a list whose records are made one at a time by `record`, so they need not all be in
// memory together. A null record is skipped and shortens the list, unlike a Null member of a plain
// list. The last step stores the list in the frame of the record being encoded.
void KeyedArchiver::encodeRecordList(qsizetype count,
                                     const std::function<std::shared_ptr<KeyedArchivable>(qsizetype)> &record,
                                     const QString &key)
{
    std::vector<Ref> itemRefs;
    itemRefs.reserve(size_t(count));
    for (qsizetype i = 0; i < count && !m_stopped; ++i) {
        // Declared before the item, so it ends after it: the item's own hold is gone when the
        // scope looks at the use counts.
        TransientRecords scope(*this);
        std::shared_ptr<KeyedArchivable> item = record(i);
        if (item)
            itemRefs.push_back(m_writer.addUid(encodeShared(std::move(item))));
    }
    store(key, containerUid(QStringLiteral("NSArray"), itemRefs));
}

KeyedArchiver::TransientRecords::TransientRecords(KeyedArchiver &archiver)
    : m_archiver(archiver), m_firstKept(archiver.m_keepAlive.size())
{
}

// Lets go of the scope's records that only the archiver still holds and closes the gaps. With
// slots 4 to 6 in the scope and only slot 5 held elsewhere, 5 moves to slot 4 and the list is cut
// to 5 entries.
KeyedArchiver::TransientRecords::~TransientRecords()
{
    // In the order met: a record let go here lets go of the records it held, which come after it.
    std::vector<std::shared_ptr<KeyedArchivable>> &kept = m_archiver.m_keepAlive;
    size_t stays = m_firstKept;
    for (size_t i = m_firstKept; i < kept.size(); ++i) {
        if (kept[i].use_count() == 1) {
            // The address is forgotten before the record is freed; a later record placed at the
            // same address would otherwise be taken for this one and get its Uid.
            m_archiver.m_recordUids.remove(kept[i].get());
            kept[i].reset();
        } else {
            if (stays != i)
                kept[stays] = std::move(kept[i]);
            ++stays;
        }
    }
    kept.resize(stays);
}

// Writes a record's fields through its encodeWithCoder. Its Uid points at a placeholder until the
// fields are done, and nested records run through here in turn, each with a frame of its own.
// Progress is counted when one frame is left after the pop, thus for records met directly in the
// root's fields, not for deeper ones or the root itself.
KeyedArchiver::Uid KeyedArchiver::encodeRecord(const KeyedArchivable &record)
{
    if (m_stopped)
        return 0;
    const auto found = m_recordUids.constFind(&record);
    if (found != m_recordUids.constEnd())
        return found.value();
    // The reference is taken before the fields, so a record that refers back to itself ends here.
    const Uid uid = newUid(0);
    MemoryShortage::growing([&] { m_recordUids.insert(&record, uid); });
    const Uid cls = classUid(record.archiveClassName(), record.archiveClassChain());
    m_frames.emplace_back();
    m_frames.back().keys.append(m_classKey);
    m_frames.back().values.append(m_writer.addUid(cls));
    record.encodeWithCoder(*this);
    const Frame frame = std::move(m_frames.back());
    m_frames.pop_back();
    // Replaces the placeholder by index, since m_objects may have grown and moved while the fields
    // were written.
    m_objects[uid] = m_writer.addDictionary(frame.keys, frame.values);
    // Back in the root's fields: one of its records is written.
    if (m_progress && m_frames.size() == 1 && !m_progress(++m_rootRecordsWritten))
        m_stopped = true;
    return uid;
}

// Adds the pair to the record being encoded. With no record open, as for a root that is a plain
// value, there is nothing to add to and the call has no effect.
void KeyedArchiver::store(const QString &key, Uid uid)
{
    if (m_frames.empty())
        return;
    Frame &frame = m_frames.back();
    frame.keys.append(m_writer.addString(key));
    frame.values.append(m_writer.addUid(uid));
}

// Null is told by absence: the key is not written at all. The typed encode methods below pass
// through here, so a zero or false is still written, being a value and not Null.
void KeyedArchiver::encodeObject(const ArchiveValue &value, const QString &key)
{
    if (value.isNull())
        return;
    store(key, encodeValue(value));
}

void KeyedArchiver::encodeObject(const std::shared_ptr<KeyedArchivable> &object, const QString &key)
{
    encodeObject(ArchiveValue::fromObject(object), key);
}

void KeyedArchiver::encodeInt64(qint64 value, const QString &key)
{
    encodeObject(ArchiveValue::fromInt64(value), key);
}

void KeyedArchiver::encodeUInt64(quint64 value, const QString &key)
{
    encodeObject(ArchiveValue::fromUInt64(value), key);
}

void KeyedArchiver::encodeDouble(double value, const QString &key)
{
    encodeObject(ArchiveValue::fromDouble(value), key);
}

void KeyedArchiver::encodeFloat(float value, const QString &key)
{
    encodeObject(ArchiveValue::fromFloat(value), key);
}

void KeyedArchiver::encodeBool(bool value, const QString &key)
{
    encodeObject(ArchiveValue::fromBool(value), key);
}

// A null string is boxed as a String all the same, so its key is written, unlike that of an empty
// date.
void KeyedArchiver::encodeString(const QString &value, const QString &key)
{
    encodeObject(ArchiveValue::fromString(value), key);
}

void KeyedArchiver::encodeDate(const OptionalDate &value, const QString &key)
{
    encodeObject(ArchiveValue::fromDate(value), key);
}

void KeyedArchiver::encodeList(const QList<ArchiveValue> &items, const QString &key)
{
    encodeObject(ArchiveValue::fromList(items), key);
}

QByteArray KeyedArchiver::finishWithRoot(const KeyedArchivable &root)
{
    // In a new archiver the root takes its Uid first, so it is 1, right after “$null” at 0.
    return finish(encodeRecord(root));
}

QByteArray KeyedArchiver::finishWithRoot(const ArchiveValue &root)
{
    return finish(encodeValue(root));
}

// Builds the outer dictionary: “$objects” holds the entries by Uid and “$top” names the root.
// Nothing may be encoded after this, as the array is taken from m_objects here.
QByteArray KeyedArchiver::finish(Uid root)
{
    if (m_stopped) {
        m_keepAlive.clear();
        return QByteArray();
    }
    const Ref objects = m_writer.addArray(m_objects.data(), static_cast<qsizetype>(m_objects.size()));
    const Ref topKey = m_writer.addString(QStringLiteral("root"));
    const Ref topValue = m_writer.addUid(root);
    const Ref top = m_writer.addDictionary(&topKey, &topValue, 1);
    const Ref keys[] = {m_writer.addString(QStringLiteral("$version")), m_writer.addString(QStringLiteral("$archiver")),
                        m_writer.addString(QStringLiteral("$top")), m_writer.addString(QStringLiteral("$objects"))};
    const Ref values[] = {m_writer.addInteger(100000), m_writer.addString(QStringLiteral("NSKeyedArchiver")), top,
                          objects};
    const QByteArray bytes = m_writer.finish(m_writer.addDictionary(keys, values, 4), m_layoutProgress);
    m_keepAlive.clear();
    return bytes;
}
