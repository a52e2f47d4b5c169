/*
 * Turns the bytes of a keyed archive back into values and records. open parses the property list,
 * checks its frame and sizes one state and one result slot for each archive object;
 * decodeRootObject then follows references from the root through decodeUid, which caches finished
 * objects, so one referred to twice is decoded once. A record gets a frame on a stack while its
 * initWithCoder runs, and the decode...ForKey calls read from the topmost frame, so they mean
 * something only during that call. Failures are not thrown: the first message is kept, and
 * decoding from then on gives null or default values until open clears it.
 */
#include "KeyedUnarchiver.h"

#include <cmath>
#include <limits>

namespace {

// How far an archive object has got. It goes from Unvisited to InProgress before its content is
// decoded and to Done once its result is stored; meeting InProgress again therefore means a cycle.
enum : quint8 { Unvisited, InProgress, Done };

// Ties an archive key to the int member it fills, so that one loop can check and store the date
// components alike.
struct ComponentKey
{
    const char *key;
    int DateComponents::*field;
};

// Each entry is looked up by its key, so the order here does not matter. A component without a row
// would be ignored on reading, with no error.
const ComponentKey kComponentKeys[] = {
    {"NS.year", &DateComponents::year},         {"NS.month", &DateComponents::month},
    {"NS.day", &DateComponents::day},           {"NS.hour", &DateComponents::hour},
    {"NS.minute", &DateComponents::minute},     {"NS.second", &DateComponents::second},
    {"NS.nanosecond", &DateComponents::nanosecond}, {"NS.weekday", &DateComponents::weekday},
};

// Not a number, or beyond the years a plan can reach: the calendar arithmetic would overflow on it.
bool isUsableTime(double seconds)
{
    // Both limits are included. The infinities and NaN are refused before a Date is made from
    // them.
    return std::isfinite(seconds) && seconds >= Date::distantPast().timeIntervalSinceReferenceDate()
        && seconds <= Date::distantFuture().timeIntervalSinceReferenceDate();
}

// Shared by the three places that read a time: a bare date object, a date written in place and an
// NSDate. They convert it with fromLatin1, so the text must stay within Latin-1.
const char kUnusableDate[] = "A date in the archive is not a usable time: it is not a number or lies more "
                             "than 2000 years away.";

// The mutable forms are read exactly like the plain ones; which of the two was stored is not kept
// in the value.
bool isListClass(const QString &name)
{
    return name == QLatin1String("NSArray") || name == QLatin1String("NSMutableArray");
}

bool isSetClass(const QString &name)
{
    return name == QLatin1String("NSSet") || name == QLatin1String("NSMutableSet");
}

bool isDictionaryClass(const QString &name)
{
    return name == QLatin1String("NSDictionary") || name == QLatin1String("NSMutableDictionary");
}

} // namespace

KeyedUnarchiver::KeyedUnarchiver(const KeyedClassRegistry &registry)
    : m_registry(registry)
{
}

// Does a whole reading with an unarchiver of its own. A null result can mean a failure or a root
// that is itself null; the text in `error` tells the two apart.
ArchiveValue KeyedUnarchiver::unarchivedRootObject(const QByteArray &data, const KeyedClassRegistry &registry,
                                                   QString *error, const Progress &progress)
{
    KeyedUnarchiver unarchiver(registry);
    unarchiver.setProgress(progress);
    ArchiveValue root;
    if (unarchiver.open(data))
        root = unarchiver.decodeRootObject();
    // Written after a success too, so that a message left from an earlier call does not stay in
    // the caller's string.
    if (error)
        *error = unarchiver.errorString();
    return unarchiver.hasError() ? ArchiveValue() : root;
}

// Keeps the first message, as later ones tend to follow from it. An empty message is replaced,
// since an empty m_error stands for no failure and would hide this one.
void KeyedUnarchiver::failWithError(const QString &message)
{
    if (m_error.isEmpty())
        m_error = message.isEmpty() ? QStringLiteral("The archive cannot be read.") : message;
}

// False both for a missing key and for a `dictionary` that is of another kind, and `value` is then
// left as it was. Callers lean on this: a "$top" that is not a dictionary is caught when "root" is
// looked up in it.
bool KeyedUnarchiver::lookup(Ref dictionary, const QString &key, Ref *value) const
{
    if (m_document.kind(dictionary) != Kind::Dictionary)
        return false;
    const qsizetype index = m_document.findKey(dictionary, key);
    if (index < 0)
        return false;
    *value = m_document.valueAt(dictionary, index);
    return true;
}

bool KeyedUnarchiver::open(const QByteArray &data)
{
    // Nothing from an earlier archive may remain: class names are stored by object number, and the
    // same number means another object in the next archive. A date mapping is dropped as well, so
    // it has to be set after open. m_open turns true only at the very end, which keeps
    // decodeRootObject from running after a failed open.
    m_error.clear();
    m_open = false;
    m_dateMapping = nullptr;
    m_frames.clear();
    m_classNames.clear();

    QString error;
    if (!m_document.parse(data, &error)) {
        failWithError(QStringLiteral("The archive cannot be read: %1").arg(error));
        return false;
    }
    const Ref top = m_document.root();
    Ref objects = 0;
    Ref topDictionary = 0;
    Ref root = 0;
    Ref archiver = 0;
    // The order matters, as each kind is tested only after the lookup that fills its reference.
    // "$archiver" may be missing, but if present it must be a string; its text is not compared,
    // and "$version" is not looked at.
    if (m_document.kind(top) != Kind::Dictionary || !lookup(top, QStringLiteral("$objects"), &objects)
        || m_document.kind(objects) != Kind::Array || !lookup(top, QStringLiteral("$top"), &topDictionary)
        || !lookup(topDictionary, QStringLiteral("root"), &root) || m_document.kind(root) != Kind::Uid
        || (lookup(top, QStringLiteral("$archiver"), &archiver) && m_document.kind(archiver) != Kind::String)) {
        failWithError(QStringLiteral("The file is not a keyed archive: it lacks \"$objects\" or a \"root\" "
                                     "reference under \"$top\"."));
        return false;
    }
    m_objectsArray = objects;
    m_objectCount = static_cast<quint64>(m_document.count(objects));
    // The number is not compared with the object count here; decodeUid does that for the root as
    // for other references.
    m_rootUid = m_document.uidValue(root);
    m_decodedCount = 0;
    // One slot per entry of "$objects", indexed by the object number that references carry.
    m_state.assign(m_objectCount, Unvisited);
    m_decoded.assign(m_objectCount, ArchiveValue());
    m_open = true;
    return true;
}

ArchiveValue KeyedUnarchiver::decodeRootObject()
{
    if (!m_open || hasError())
        return ArchiveValue();
    // The root is at depth 0. If it is a record, a list in one of its fields is at depth 1 and the
    // items of that list at depth 2.
    const ArchiveValue root = decodeUid(m_rootUid, 0);
    return hasError() ? ArchiveValue() : root;
}

// Decodes the object with number `uid`, or answers the stored result. The range check comes first
// because the number indexes m_state and m_decoded. The finished state is tested before the depth,
// so an object already decoded can be referred to from any level.
ArchiveValue KeyedUnarchiver::decodeUid(quint64 uid, int depth)
{
    if (hasError())
        return ArchiveValue();
    if (uid >= m_objectCount) {
        failWithError(QStringLiteral("The archive refers to object %1, but it holds only %2 objects.")
                          .arg(uid)
                          .arg(m_objectCount));
        return ArchiveValue();
    }
    // For a record this hands out the same instance again, so two fields that shared a record in
    // the archive share it after reading.
    if (m_state[uid] == Done)
        return m_decoded[uid];
    // Object 0 stands for nothing whatever the entry holds, and it is never marked or counted.
    // With an empty "$objects" even this number has already failed the range check.
    if (uid == 0) // "$null"
        return ArchiveValue();
    // A record whose field leads back to itself, directly or through a list, ends here instead of
    // recursing without end. Records therefore cannot store a reference to their owner.
    if (m_state[uid] == InProgress) {
        failWithError(QStringLiteral("The archive's object %1 contains itself (a reference cycle).").arg(uid));
        return ArchiveValue();
    }
    if (depth > kMaximumDepth) {
        failWithError(QStringLiteral("The archive nests objects deeper than %1 levels.").arg(kMaximumDepth));
        return ArchiveValue();
    }

    // Must be set before the content is decoded, since a nested reference back to this object is
    // recognised by it.
    m_state[uid] = InProgress;
    const Ref ref = m_document.item(m_objectsArray, static_cast<qsizetype>(uid));
    ArchiveValue value;
    switch (m_document.kind(ref)) {
    case Kind::Bool:
        value = ArchiveValue::fromBool(m_document.boolValue(ref));
        break;
    case Kind::Integer:
        value = ArchiveValue::fromInt64(m_document.integerValue(ref));
        break;
    case Kind::UnsignedInteger:
        value = ArchiveValue::fromUInt64(m_document.unsignedValue(ref));
        break;
    case Kind::Real32:
        value = ArchiveValue::fromFloat(static_cast<float>(m_document.realValue(ref)));
        break;
    case Kind::Real64:
        value = ArchiveValue::fromDouble(m_document.realValue(ref));
        break;
    case Kind::Date:
        if (!isUsableTime(m_document.realValue(ref))) {
            failWithError(QString::fromLatin1(kUnusableDate));
            break;
        }
        value = ArchiveValue::fromDate(Date(m_document.realValue(ref)));
        break;
    case Kind::String:
        value = ArchiveValue::fromString(m_document.stringValue(ref));
        break;
    case Kind::Data:
        value = ArchiveValue::fromData(m_document.dataValue(ref));
        break;
    // Dates, lists, sets and records come as dictionaries that name a class. A bare array is no
    // object of its own and falls to the default case, as does a reference that stands directly in
    // "$objects".
    case Kind::Dictionary:
        value = decodeClassed(ref, uid, depth);
        break;
    default:
        failWithError(QStringLiteral("The archive's object %1 is not a value or a record.").arg(uid));
        break;
    }
    // The object stays InProgress after a failure. That does no harm, since the recorded error
    // ends each later decodeUid call before it looks at the state.
    if (hasError())
        return ArchiveValue();
    m_state[uid] = Done;
    m_decoded[uid] = value;
    // The count grows only when a progress function is set, and an object counts after those
    // nested in it. The total also includes "$null", which is never counted, so the reported count
    // does not reach it. A false answer becomes an ordinary error, which unwinds the recursion
    // like any other.
    if (m_progress && ++m_decodedCount % kObjectsPerProgress == 0
        && !m_progress(m_decodedCount, qint64(m_objectCount))) {
        failWithError(QStringLiteral("The reading of the archive was stopped."));
        return ArchiveValue();
    }
    return value;
}

// Reads a field's value, which is normally a reference. A value written in place has no object
// number, so it is neither cached nor counted for progress. `where` serves only the message.
ArchiveValue KeyedUnarchiver::decodeReference(Ref ref, int depth, const QString &where)
{
    switch (m_document.kind(ref)) {
    case Kind::Uid:
        return decodeUid(m_document.uidValue(ref), depth);
    // Scalars written in place instead of by reference are taken as they are.
    case Kind::Bool:
        return ArchiveValue::fromBool(m_document.boolValue(ref));
    case Kind::Integer:
        return ArchiveValue::fromInt64(m_document.integerValue(ref));
    case Kind::UnsignedInteger:
        return ArchiveValue::fromUInt64(m_document.unsignedValue(ref));
    case Kind::Real32:
        return ArchiveValue::fromFloat(static_cast<float>(m_document.realValue(ref)));
    case Kind::Real64:
        return ArchiveValue::fromDouble(m_document.realValue(ref));
    case Kind::Date:
        if (!isUsableTime(m_document.realValue(ref))) {
            failWithError(QString::fromLatin1(kUnusableDate));
            return ArchiveValue();
        }
        return ArchiveValue::fromDate(Date(m_document.realValue(ref)));
    case Kind::String:
        return ArchiveValue::fromString(m_document.stringValue(ref));
    case Kind::Data:
        return ArchiveValue::fromData(m_document.dataValue(ref));
    // Arrays and dictionaries are accepted only by reference, since decodeUid needs an object
    // number to detect cycles in them.
    default:
        failWithError(QStringLiteral("The value for \"%1\" in the archive is neither a value nor a reference.")
                          .arg(where));
        return ArchiveValue();
    }
}

// Decodes the list under `key` of a classed container, item by item. `ok` is needed because an
// empty list is a valid result and looks the same as the one answered on failure.
QList<ArchiveValue> KeyedUnarchiver::decodeUidArray(Ref dictionary, const QString &key, const QString &className,
                                                     int depth, bool *ok)
{
    *ok = false;
    Ref array = 0;
    if (!lookup(dictionary, key, &array) || m_document.kind(array) != Kind::Array) {
        failWithError(QStringLiteral("An object of class \"%1\" in the archive lacks its list \"%2\".")
                          .arg(className, key));
        return {};
    }
    const qsizetype count = m_document.count(array);
    QList<ArchiveValue> items;
    items.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const Ref item = m_document.item(array, i);
        // Stricter than a record's field: a number written in place in the list is refused here,
        // while decodeReference would take it.
        if (m_document.kind(item) != Kind::Uid) {
            failWithError(QStringLiteral("The list \"%1\" of an object of class \"%2\" in the archive holds "
                                         "something that is not a reference.")
                              .arg(key, className));
            return {};
        }
        // Items lie one level below their container: those of a list at depth 3 are decoded at
        // depth 4.
        items.append(decodeUid(m_document.uidValue(item), depth + 1));
        if (hasError())
            return {};
    }
    *ok = true;
    return items;
}

// Decodes a dictionary by the class it names. The value classes are tested before the registry is
// asked, so a factory cannot take their place. `uid` is used only in messages.
ArchiveValue KeyedUnarchiver::decodeClassed(Ref dictionary, quint64 uid, int depth)
{
    Ref classRef = 0;
    if (!lookup(dictionary, QStringLiteral("$class"), &classRef) || m_document.kind(classRef) != Kind::Uid) {
        failWithError(QStringLiteral("The archive's object %1 names no class.").arg(uid));
        return ArchiveValue();
    }
    const quint64 classUid = m_document.uidValue(classRef);
    // Many records share one class entry, so its name is read once and kept by object number. An
    // empty string can mean "not read yet" because an empty class name is refused below and never
    // stored.
    QString name = m_classNames.value(classUid);
    if (name.isEmpty()) {
        if (classUid >= m_objectCount) {
            failWithError(QStringLiteral("The archive refers to object %1, but it holds only %2 objects.")
                              .arg(classUid)
                              .arg(m_objectCount));
            return ArchiveValue();
        }
        const Ref classDictionary = m_document.item(m_objectsArray, static_cast<qsizetype>(classUid));
        Ref nameRef = 0;
        Ref chainRef = 0;
        // A class entry that is not a dictionary fails here too, through lookup. "$classes" is
        // optional and only its kind is checked: the name alone decides how the object is read, so
        // a subclass of NSArray is not taken for a list.
        if (!lookup(classDictionary, QStringLiteral("$classname"), &nameRef)
            || m_document.kind(nameRef) != Kind::String || m_document.stringValue(nameRef).isEmpty()
            || (lookup(classDictionary, QStringLiteral("$classes"), &chainRef)
                && m_document.kind(chainRef) != Kind::Array)) {
            failWithError(QStringLiteral("The class of the archive's object %1 is damaged.").arg(uid));
            return ArchiveValue();
        }
        name = m_document.stringValue(nameRef);
        m_classNames.insert(classUid, name);
    }

    bool ok = false;
    if (isListClass(name) || isSetClass(name)) {
        const QList<ArchiveValue> items = decodeUidArray(dictionary, QStringLiteral("NS.objects"), name, depth, &ok);
        if (!ok)
            return ArchiveValue();
        return isSetClass(name) ? ArchiveValue::fromSet(items) : ArchiveValue::fromList(items);
    }
    if (isDictionaryClass(name)) {
        const QList<ArchiveValue> keys = decodeUidArray(dictionary, QStringLiteral("NS.keys"), name, depth, &ok);
        if (!ok)
            return ArchiveValue();
        const QList<ArchiveValue> values = decodeUidArray(dictionary, QStringLiteral("NS.objects"), name, depth, &ok);
        if (!ok)
            return ArchiveValue();
        // fromDictionary drops keys beyond the shorter list, so without this test 3 keys and 2
        // values would silently lose an entry.
        if (keys.size() != values.size()) {
            failWithError(QStringLiteral("A dictionary in the archive has %1 keys but %2 values.")
                              .arg(keys.size())
                              .arg(values.size()));
            return ArchiveValue();
        }
        return ArchiveValue::fromDictionary(keys, values);
    }
    if (name == QLatin1String("NSDate")) {
        Ref time = 0;
        // A whole number of seconds may be stored as an integer, so that kind is accepted beside
        // the two reals.
        if (!lookup(dictionary, QStringLiteral("NS.time"), &time)
            || (m_document.kind(time) != Kind::Real64 && m_document.kind(time) != Kind::Real32
                && m_document.kind(time) != Kind::Integer)) {
            failWithError(QStringLiteral("A date in the archive has no time."));
            return ArchiveValue();
        }
        if (!isUsableTime(m_document.realValue(time))) {
            failWithError(QString::fromLatin1(kUnusableDate));
            return ArchiveValue();
        }
        const Date stored(m_document.realValue(time));
        // The range check above sees the stored time, before the mapping. As the result is cached,
        // a mapping affects the dates decoded after it is set and leaves earlier ones as they are.
        return ArchiveValue::fromDate(m_dateMapping ? m_dateMapping(stored) : stored);
    }
    if (name == QLatin1String("NSDateComponents")) {
        DateComponents components;
        for (const ComponentKey &entry : kComponentKeys) {
            Ref field = 0;
            // A component that is not stored keeps the value a new DateComponents gives it.
            if (!lookup(dictionary, QLatin1String(entry.key), &field))
                continue;
            const qint64 number = m_document.integerValue(field);
            // The lower bound keeps the cast to int from wrapping. The upper one also shuts out
            // kUndefined itself, which as a stored number could not be told from a component that
            // is not set.
            if (m_document.kind(field) != Kind::Integer || number < std::numeric_limits<int>::min()
                || number >= DateComponents::kUndefined) {
                failWithError(QStringLiteral("The field \"%1\" of date components in the archive is not a "
                                             "usable integer.")
                                  .arg(QLatin1String(entry.key)));
                return ArchiveValue();
            }
            components.*entry.field = static_cast<int>(number);
        }
        return ArchiveValue::fromDateComponents(components);
    }
    // KeyedArchiver writes strings and data bare, but the classed forms are read as well and give
    // the same values.
    if (name == QLatin1String("NSString") || name == QLatin1String("NSMutableString")) {
        Ref text = 0;
        if (!lookup(dictionary, QStringLiteral("NS.string"), &text) || m_document.kind(text) != Kind::String) {
            failWithError(QStringLiteral("A string in the archive has no text."));
            return ArchiveValue();
        }
        return ArchiveValue::fromString(m_document.stringValue(text));
    }
    if (name == QLatin1String("NSData") || name == QLatin1String("NSMutableData")) {
        Ref bytes = 0;
        if (!lookup(dictionary, QStringLiteral("NS.data"), &bytes) || m_document.kind(bytes) != Kind::Data) {
            failWithError(QStringLiteral("A data object in the archive has no bytes."));
            return ArchiveValue();
        }
        return ArchiveValue::fromData(m_document.dataValue(bytes));
    }
    if (name == QLatin1String("NSNull"))
        return ArchiveValue();

    // Null for a class that is not registered; this is where unknown classes are refused.
    const std::shared_ptr<KeyedArchivable> record = m_registry.create(name);
    if (!record) {
        failWithError(QStringLiteral("The archive holds an object of class \"%1\", which is not one this "
                                     "application reads.")
                          .arg(name));
        return ArchiveValue();
    }
    // While the frame is on top, the record's decode calls read this dictionary. Records nested in
    // its fields push and pop their own frames, so on return from each the enclosing record finds
    // its own again. The depth is kept so that fields are counted from this level.
    m_frames.push_back({dictionary, name, 0, depth});
    record->initWithCoder(*this);
    m_frames.pop_back();
    // A record that met an error may be only partly filled, so it is dropped, not handed on.
    return hasError() ? ArchiveValue() : ArchiveValue::fromObject(record);
}

// True also for a key whose reference leads to "$null", though decoding it gives null just as a
// missing key does. Use it where a stored zero or false must be told from an absent field. The
// hint is used but not moved.
bool KeyedUnarchiver::containsValueForKey(const QString &key) const
{
    if (m_frames.empty())
        return false;
    return m_document.findKey(m_frames.back().dictionary, key, m_frames.back().hint) >= 0;
}

// The untyped read beneath the other decode calls. A missing key is no error: it gives null, so
// whether a field is required is for the record to decide.
ArchiveValue KeyedUnarchiver::decodeObjectForKey(const QString &key)
{
    if (hasError() || m_frames.empty())
        return ArchiveValue();
    Frame &frame = m_frames.back();
    const qsizetype index = m_document.findKey(frame.dictionary, key, frame.hint);
    if (index < 0)
        return ArchiveValue();
    // The next search is told to start after this key, which suits records that read their fields
    // in the order they were written.
    frame.hint = index + 1;
    const Ref value = m_document.valueAt(frame.dictionary, index);
    const int depth = frame.depth;
    return decodeReference(value, depth + 1, key); // may add frames: frame is not used after this
}

// Checks the kind but does not convert: an Integer 5 read with Double expected comes back as an
// Integer. Number kinds stand in for each other, and so do List and Set. Null passes, as a missing
// field does.
ArchiveValue KeyedUnarchiver::decodeObjectForKey(const QString &key, ArchiveValue::Kind expected)
{
    const ArchiveValue value = decodeObjectForKey(key);
    const ArchiveValue::Kind kind = value.kind();
    const bool isList = kind == ArchiveValue::Kind::List || kind == ArchiveValue::Kind::Set;
    const bool expectsList = expected == ArchiveValue::Kind::List || expected == ArchiveValue::Kind::Set;
    const bool expectsNumber = expected == ArchiveValue::Kind::Bool || expected == ArchiveValue::Kind::Integer
        || expected == ArchiveValue::Kind::UnsignedInteger || expected == ArchiveValue::Kind::Float
        || expected == ArchiveValue::Kind::Double;
    if (value.isNull() || kind == expected || (expectsList && isList) || (expectsNumber && value.isNumber()))
        return value;
    failWrongKind(key, value, ArchiveValue::kindName(expected));
    return ArchiveValue();
}

void KeyedUnarchiver::failWrongKind(const QString &key, const ArchiveValue &value, const QString &expected)
{
    // Without a frame there is no record to name, so a general word fills its place in the
    // message.
    const QString className = m_frames.empty() ? QStringLiteral("archived") : m_frames.back().className;
    failWithError(QStringLiteral("The value for key \"%1\" of a %2 object has the wrong kind: %3 instead of %4.")
                      .arg(key, className, ArchiveValue::kindName(value.kind()), expected));
}

// Common path of the typed reads: fetch, test with `accepts`, then `convert`. A missing or null
// field gives T(), such as 0, false or an empty string, without an error; a value of the wrong
// kind gives the same T() but records one. `convert` sees only values that passed the test.
template <typename T, typename Accepts, typename Convert>
T KeyedUnarchiver::decodeChecked(const QString &key, const char *expected, Accepts accepts, Convert convert)
{
    const ArchiveValue value = decodeObjectForKey(key);
    if (value.isNull())
        return T();
    if (!accepts(value)) {
        failWrongKind(key, value, QString::fromLatin1(expected));
        return T();
    }
    return convert(value);
}

namespace {
bool isNumber(const ArchiveValue &value) { return value.isNumber(); }
// The returned test holds its own copy of `kind`, so it stays valid after this function returns.
auto isKind(ArchiveValue::Kind kind)
{
    return [kind](const ArchiveValue &value) { return value.kind() == kind; };
}
} // namespace

qint64 KeyedUnarchiver::decodeInt64ForKey(const QString &key)
{
    return decodeChecked<qint64>(key, "number", isNumber, [](const ArchiveValue &v) { return v.toInt64(); });
}

qint32 KeyedUnarchiver::decodeInt32ForKey(const QString &key)
{
    // Being a number is the only condition: a value too large for 32 bits raises no error and is
    // narrowed by toInt32.
    return decodeChecked<qint32>(key, "number", isNumber, [](const ArchiveValue &v) { return v.toInt32(); });
}

quint64 KeyedUnarchiver::decodeUInt64ForKey(const QString &key)
{
    return decodeChecked<quint64>(key, "number", isNumber, [](const ArchiveValue &v) { return v.toUInt64(); });
}

double KeyedUnarchiver::decodeDoubleForKey(const QString &key)
{
    return decodeChecked<double>(key, "number", isNumber, [](const ArchiveValue &v) { return v.toDouble(); });
}

float KeyedUnarchiver::decodeFloatForKey(const QString &key)
{
    // Goes through the double read, so it accepts the same kinds and a missing field gives 0.
    return static_cast<float>(decodeDoubleForKey(key));
}

bool KeyedUnarchiver::decodeBoolForKey(const QString &key)
{
    // Numbers of other kinds are accepted too, although the message speaks of a boolean.
    return decodeChecked<bool>(key, "boolean", isNumber, [](const ArchiveValue &v) { return v.toBool(); });
}

QString KeyedUnarchiver::decodeStringForKey(const QString &key)
{
    return decodeChecked<QString>(key, "string", isKind(ArchiveValue::Kind::String),
                                  [](const ArchiveValue &v) { return v.toString(); });
}

OptionalDate KeyedUnarchiver::decodeDateForKey(const QString &key)
{
    return decodeChecked<OptionalDate>(key, "date", isKind(ArchiveValue::Kind::Date),
                                       [](const ArchiveValue &v) { return OptionalDate(v.toDate()); });
}

DateComponents KeyedUnarchiver::decodeDateComponentsForKey(const QString &key)
{
    return decodeChecked<DateComponents>(key, "date components", isKind(ArchiveValue::Kind::DateComponents),
                                         [](const ArchiveValue &v) { return v.toDateComponents(); });
}

QByteArray KeyedUnarchiver::decodeDataForKey(const QString &key)
{
    return decodeChecked<QByteArray>(key, "data", isKind(ArchiveValue::Kind::Data),
                                     [](const ArchiveValue &v) { return v.toData(); });
}

// A set is accepted as well, and its members come in the order in which the archive lists them.
QList<ArchiveValue> KeyedUnarchiver::decodeListForKey(const QString &key)
{
    return decodeChecked<QList<ArchiveValue>>(
        key, "list",
        [](const ArchiveValue &v) { return v.kind() == ArchiveValue::Kind::List || v.kind() == ArchiveValue::Kind::Set; },
        [](const ArchiveValue &v) { return v.toList(); });
}

QList<qint64> KeyedUnarchiver::decodeInt64ListForKey(const QString &key)
{
    QList<qint64> result;
    const QList<ArchiveValue> items = decodeListForKey(key);
    result.reserve(items.size());
    for (const ArchiveValue &item : items) {
        // One unsuitable item fails the whole list, so a caller never gets a shortened one. A null
        // item counts as unsuitable, unlike a null field, which gives an empty list.
        if (!item.isNumber()) {
            failWrongKind(key, item, "list of numbers");
            return {};
        }
        result.append(item.toInt64());
    }
    return result;
}

// Answers the value itself and not a map, since keys may be of kinds other than strings. A missing
// field gives null, which stays distinct from a stored empty dictionary.
ArchiveValue KeyedUnarchiver::decodeDictionaryForKey(const QString &key)
{
    const ArchiveValue value = decodeObjectForKey(key);
    if (value.isNull() || value.kind() == ArchiveValue::Kind::Dictionary)
        return value;
    failWrongKind(key, value, "dictionary");
    return ArchiveValue();
}
