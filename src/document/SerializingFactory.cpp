/*
 * Holds the tools the record classes share: a registry of the classes that reading may create,
 * checked decoding of fields and lists, the limits that numbers and texts are held to, and
 * conversion between archive values and variants. Input is refused or repaired: a list item of the
 * wrong kind or an identifier out of range ends the reading through failWithError, while a number
 * or text past its limit is brought to the limit, logged, and reading goes on. The bounded list
 * readers check kinds through decodeListOfKind before they correct items. The variant conversions
 * call each other recursively, so nested lists and dictionaries are converted at each level.
 */
#include "document/SerializingFactory.h"

#include "document/CalendarSerializingFactory.h"
#include "document/ColorSerializingFactory.h"
#include "document/ConflictSerializingFactory.h"
#include "document/CriticalPathSerializingFactory.h"
#include "document/ProjectSerializingFactory.h"
#include "document/RelationSerializingFactory.h"
#include "document/ResourceSerializingFactory.h"
#include "document/SettingsSerializingFactory.h"
#include "document/TaskSerializingFactory.h"
#include "document/TimePeriodSerializingFactory.h"
#include "model/Materials.h"
#include "model/PrintSettings.h"
#include "model/Relation.h"
#include "model/ResourceProtocolGSME.h"
#include "model/Staff.h"
#include "model/TextBounds.h"
#include "platform/Log.h"
#include "platform/ZoneOffsets.h"

#include <algorithm>

#include <cmath>

namespace SerializingFactory {

// Ties the class name found in an archive to the type to create for it.
// PrintSettingsSerializingFactory registers through its own function, so what it adds is decided
// there and not in this list.
void registerRecordClasses(KeyedClassRegistry &registry)
{
    registry.registerClass<Color>(Color::kClassName);
    registry.registerClass<TimeIntervalCoder>(TimeIntervalCoder::kClassName);
    registry.registerClass<CalendarSerializingFactory>(CalendarSerializingFactory::kClassName);
    registry.registerClass<ConflictSerializingFactory>(ConflictSerializingFactory::kClassName);
    registry.registerClass<RelationSerializingFactory>(RelationSerializingFactory::kClassName);
    // The registered text is "ResorceSerializingFactory", spelled that way, and archiveClassName()
    // answers the same constant when a resource is written. Changing the constant would leave
    // archives that carry the present name without a matching class here.
    registry.registerClass<ResourceSerializingFactory>(ResourceSerializingFactory::kClassName);
    registry.registerClass<TMTimePeriodSerializingFactory>(TMTimePeriodSerializingFactory::kClassName);
    registry.registerClass<TMTimePeriodCollectionSerializingFactory>(TMTimePeriodCollectionSerializingFactory::kClassName);
    registry.registerClass<ProjectSettingsSerializingFactory>(ProjectSettingsSerializingFactory::kClassName);
    PrintSettingsSerializingFactory::registerClasses(registry);
    registry.registerClass<TaskSerializingFactory>(TaskSerializingFactory::kClassName);
    registry.registerClass<ProjectSerializingFactory>(ProjectSerializingFactory::kClassName);
    registry.registerClass<CriticalPathsSerializingFactory>(CriticalPathsSerializingFactory::kClassName);
}

const KeyedClassRegistry &recordClassRegistry()
{
    // Built on the first call and kept for the life of the program; C++ guarantees that a local
    // static is initialised once even if several threads arrive together. Callers get a const
    // reference, so a class has to be added in registerRecordClasses to appear here.
    static const KeyedClassRegistry registry = [] {
        KeyedClassRegistry classes;
        registerRecordClasses(classes);
        return classes;
    }();
    return registry;
}

// The result never exceeds the length of either list, which is what lets dictionaryFromLists and
// dateHoursTable index both lists with one counter. With keys 1, 2, 3 and values 8.0, 7.5 it logs
// the mismatch and answers 2, so key 3 is dropped and the first two pairs stay matched.
qsizetype pairedCount(const ArchiveValue &keys, const ArchiveValue &values, const QString &recordName,
                      const QString &dictionaryName)
{
    const qsizetype keyCount = keys.toList().size();
    const qsizetype valueCount = values.toList().size();
    if (keyCount != valueCount)
        TQPrintLog::printLog(QStringLiteral("%1: \"%2\" has %3 keys but %4 values; only the first %5 pairs are read")
                                 .arg(recordName, dictionaryName)
                                 .arg(keyCount)
                                 .arg(valueCount)
                                 .arg(qMin(keyCount, valueCount)));
    return qMin(keyCount, valueCount);
}

void logSkippedRecord(const QString &recordName, const QString &key)
{
    TQPrintLog::printLog(
        QStringLiteral("%1: an entry of \"%2\" rebuilds nothing and is left out").arg(recordName, key));
}

// Accepts the limit itself on both sides: 2^53 passes, 2^53 + 1 stops the reading. A value that
// holds no number, such as a missing one, reaches the default branch and is returned untouched.
ArchiveValue decodeIdentifier(KeyedUnarchiver &coder, const QString &key, const QString &recordName)
{
    const ArchiveValue value = coder.decodeObjectForKey(key, ArchiveValue::Kind::Integer);
    bool inRange = true;
    switch (value.kind()) {
    case ArchiveValue::Kind::Integer:
        // Compared against both ends instead of through an absolute value, because the lowest
        // 64-bit integer has no positive counterpart.
        inRange = value.toInt64() >= -kIdentifierLimit && value.toInt64() <= kIdentifierLimit;
        break;
    case ArchiveValue::Kind::UnsignedInteger:
        // Compared as unsigned, since a number above 2^63 - 1 does not fit a signed 64-bit integer
        // and could not be judged correctly there.
        inRange = value.toUInt64() <= quint64(kIdentifierLimit);
        break;
    case ArchiveValue::Kind::Float:
    case ArchiveValue::Kind::Double:
        // Infinity and NaN are refused here. The limit is a power of two, so its conversion to
        // double is exact and the comparison has no rounding of its own.
        inRange = std::isfinite(value.toDouble()) && std::abs(value.toDouble()) <= double(kIdentifierLimit);
        break;
    default:
        break;
    }
    if (inRange)
        return value;
    coder.failWithError(
        QStringLiteral("The identifier \"%1\" of a %2 is out of range.").arg(key, recordName));
    return ArchiveValue();
}

// Booleans, texts and missing values pass through, and a number inside the bounds comes back as
// the same value without being boxed again. For instance, 150.0 under kCompletion is logged and
// becomes 100.0, and -5.0 becomes 0.0.
ArchiveValue boundedNumber(const ArchiveValue &value, const NumberBounds &bounds, const QString &recordName,
                           const QString &key)
{
    if (!value.isNumber() || value.kind() == ArchiveValue::Kind::Bool)
        return value;
    const double stored = value.toDouble();
    // Both comparisons are false for NaN, so NaN falls through to the correction below along with
    // the numbers that are out of bounds.
    if (stored >= bounds.low && stored <= bounds.high)
        return value;
    // NaN has to be caught before the clamp: clamping cannot order it against the bounds, so it
    // would not end up at either one. Infinities do clamp, to the bound on their side.
    const double kept = std::isnan(stored) ? bounds.fallback : std::clamp(stored, bounds.low, bounds.high);
    TQPrintLog::printLog(QStringLiteral("%1: \"%2\" holds %3, outside %4 to %5; read as %6")
                             .arg(recordName, key)
                             .arg(stored)
                             .arg(bounds.low)
                             .arg(bounds.high)
                             .arg(kept));
    switch (value.kind()) {
    case ArchiveValue::Kind::Integer:
        // Truncation goes toward zero, so with bounds that enclose zero the whole number cannot
        // land outside them: 999999999.99 becomes 999999999, and -999999999.99 becomes -999999999.
        return ArchiveValue::fromInt64(qint64(std::trunc(kept)));
    case ArchiveValue::Kind::UnsignedInteger:
        // The floor of zero guards the cast, because converting a negative double to an unsigned
        // integer is undefined in C++.
        return ArchiveValue::fromUInt64(quint64(std::max(0.0, std::trunc(kept))));
    case ArchiveValue::Kind::Float:
        return ArchiveValue::fromFloat(float(kept));
    default:
        return ArchiveValue::fromDouble(kept);
    }
}

ArchiveValue decodeBoundedNumber(KeyedUnarchiver &coder, const QString &key, ArchiveValue::Kind kind,
                                 const NumberBounds &bounds, const QString &recordName)
{
    return boundedNumber(coder.decodeObjectForKey(key, kind), bounds, recordName, key);
}

// Checks the kinds first, then runs each item through boundedNumber. If decodeListOfKind has
// failed the reading, its empty answer has no items to correct and is passed on as it is.
ArchiveValue decodeBoundedList(KeyedUnarchiver &coder, const QString &key, ArchiveValue::Kind itemKind,
                               const NumberBounds &bounds, const QString &recordName)
{
    const ArchiveValue list = decodeListOfKind(coder, key, itemKind);
    QList<ArchiveValue> items = list.toList();
    bool changed = false;
    for (ArchiveValue &item : items) {
        ArchiveValue kept = boundedNumber(item, bounds, recordName, key);
        // Compares by value to find out whether the item was corrected. NaN is named explicitly,
        // so its replacement by the fallback counts as a change.
        if (kept.toDouble() != item.toDouble() || std::isnan(item.toDouble())) {
            item = kept;
            changed = true;
        }
    }
    if (!changed)
        return list;
    // Rebuilt in the container kind it was read as, so correcting one number does not turn a
    // stored set into a list.
    return list.kind() == ArchiveValue::Kind::Set ? ArchiveValue::fromSet(items) : ArchiveValue::fromList(items);
}

namespace {

// The length is QString's size in UTF-16 units, so a character outside the basic plane, such as
// many emoji, counts as two.
void logCutText(const QString &recordName, const QString &key, qsizetype length, qsizetype limit)
{
    TQPrintLog::printLog(QStringLiteral("%1: \"%2\" holds %3 characters, more than %4; the rest is left out")
                             .arg(recordName, key)
                             .arg(length)
                             .arg(limit));
}

} // namespace

// Something other than a string, a missing value included, is returned as decoded.
// TextBounds::bounded reports through its flag whether it shortened the text; if not, the stored
// value itself is answered and nothing is logged.
ArchiveValue decodeBoundedText(KeyedUnarchiver &coder, const QString &key, qsizetype limit, const QString &recordName)
{
    const ArchiveValue value = coder.decodeObjectForKey(key, ArchiveValue::Kind::String);
    if (value.kind() != ArchiveValue::Kind::String)
        return value;
    const QString text = value.toString();
    bool cut = false;
    const QString kept = TextBounds::bounded(text, limit, &cut);
    if (!cut)
        return value;
    logCutText(recordName, key, text.size(), limit);
    return ArchiveValue::fromString(kept);
}

// Logs once for each text that is cut, under the key of the whole list. Items within the limit
// keep their stored value, and a list without long texts is returned as it was read.
ArchiveValue decodeBoundedTextList(KeyedUnarchiver &coder, const QString &key, qsizetype limit,
                                   const QString &recordName)
{
    const ArchiveValue list = decodeListOfKind(coder, key, ArchiveValue::Kind::String);
    QList<ArchiveValue> items = list.toList();
    bool changed = false;
    for (ArchiveValue &item : items) {
        const QString text = item.toString();
        if (text.size() <= limit)
            continue;
        logCutText(recordName, key, text.size(), limit);
        item = ArchiveValue::fromString(TextBounds::bounded(text, limit));
        changed = true;
    }
    if (!changed)
        return list;
    return list.kind() == ArchiveValue::Kind::Set ? ArchiveValue::fromSet(items) : ArchiveValue::fromList(items);
}

namespace Bounds {
// Both end years count, hence the + 1, and each year is taken as a leap year of 366 * 86400 =
// 31622400 seconds, so the product is not shorter than the real span. It stands before kDuration,
// which uses it as its upper bound. The extern declarations in the header give these constants
// external linkage; a plain const at namespace scope would be private to this source.
const double kPlanSeconds = double(ZoneOffsets::kLastYear - ZoneOffsets::kFirstYear + 1) * 366.0 * 86400.0;
const NumberBounds kDuration{0.0, kPlanSeconds, 0.0};
const NumberBounds kEffort{0.0, double(qint64(1) << 53), 0.0};
const NumberBounds kLag{-Relation::kMaxTimeBuffer, Relation::kMaxTimeBuffer, 0.0};
const NumberBounds kCompletion{0.0, 100.0, 0.0};
// A cost typed into the outline may be negative (a credit).
const NumberBounds kTaskCost{-999999999.99, 999999999.99, 0.0};
// The cost bounds are symmetric around zero, so negative costs are kept down to the same size as
// positive ones. The unit bounds below start at zero, and a negative count read through them
// becomes 0.
const NumberBounds kCostToUse{-ResourceProtocolGSME::kMaxCostToUse, ResourceProtocolGSME::kMaxCostToUse, 0.0};
const NumberBounds kCostPerHour{-ResourceProtocolGSME::kMaxCostPerHour, ResourceProtocolGSME::kMaxCostPerHour, 0.0};
const NumberBounds kAssignedUnits{0.0, Materials::kMaxUnit, 0.0};
const NumberBounds kWorkUnits{0.0, Staff::kMaxUnit, 0.0};
const NumberBounds kMaterialUnits{0.0, Materials::kMaxUnit, 0.0};
// Nothing stored reads as 0 too (see ResourceSerializingFactory).
const NumberBounds kProductivity{0.0, Staff::kMaxProductivity, 0.0};
} // namespace Bounds

ArchiveValue decodeListOfKind(KeyedUnarchiver &coder, const QString &key, ArchiveValue::Kind itemKind)
{
    const ArchiveValue list = coder.decodeObjectForKey(key, ArchiveValue::Kind::List);
    const bool numbers = itemKind == ArchiveValue::Kind::Bool || itemKind == ArchiveValue::Kind::Integer
        || itemKind == ArchiveValue::Kind::UnsignedInteger || itemKind == ArchiveValue::Kind::Float
        || itemKind == ArchiveValue::Kind::Double;
    for (const ArchiveValue &item : list.toList()) {
        if (numbers ? !item.isNumber() : item.kind() != itemKind) {
            coder.failWithError(QStringLiteral("The list \"%1\" holds a %2 where a %3 belongs.")
                                    .arg(key, ArchiveValue::kindName(item.kind()),
                                         numbers ? QStringLiteral("number") : ArchiveValue::kindName(itemKind)));
            return ArchiveValue();
        }
    }
    return list;
}

// ---- values carried unchanged ----------------------------------------------------------------------

namespace {

// Variant maps need text keys, so the integer 7 becomes "7". A key that is neither a text nor a
// number gives an empty text.
QString keyText(const ArchiveValue &key)
{
    switch (key.kind()) {
    case ArchiveValue::Kind::String:
        return key.toString();
    case ArchiveValue::Kind::Float:
    case ArchiveValue::Kind::Double:
        return QString::number(key.toDouble());
    case ArchiveValue::Kind::UnsignedInteger:
        return QString::number(key.toUInt64());
    default:
        return key.isNumber() ? QString::number(key.toInt64()) : QString();
    }
}

// Works together with variantFromArchiveValue, which calls it for lists and sets, so a list inside
// a list is converted item by item as well.
QVariantList variantList(const QList<ArchiveValue> &items)
{
    QVariantList list;
    list.reserve(items.size());
    for (const ArchiveValue &item : items)
        list.append(variantFromArchiveValue(item));
    return list;
}

} // namespace

// The inverse of archiveValueFromVariant for most kinds. A set does not come back as one: it
// becomes a variant list, which archives as a list.
QVariant variantFromArchiveValue(const ArchiveValue &value)
{
    switch (value.kind()) {
    case ArchiveValue::Kind::Null:
        return QVariant();
    case ArchiveValue::Kind::Bool:
        return value.toBool();
    case ArchiveValue::Kind::Integer:
        return value.toInt64();
    case ArchiveValue::Kind::UnsignedInteger:
        return value.toUInt64();
    case ArchiveValue::Kind::Float:
        return value.toFloat();
    case ArchiveValue::Kind::Double:
        return value.toDouble();
    case ArchiveValue::Kind::String:
        return value.toString();
    case ArchiveValue::Kind::Date:
        // Dereferencing is sound because the switch has already established that the value is a
        // date.
        return QVariant::fromValue(*value.toDate());
    case ArchiveValue::Kind::DateComponents:
        return QVariant::fromValue(value.toDateComponents());
    case ArchiveValue::Kind::Data:
        return value.toData();
    case ArchiveValue::Kind::List:
    case ArchiveValue::Kind::Set:
        return variantList(value.toList());
    case ArchiveValue::Kind::Dictionary:
        return variantMapFromArchiveDictionary(value);
    case ArchiveValue::Kind::Object:
        return QVariant::fromValue(value.toObject());
    }
    return QVariant();
}

// The variant's exact type picks the archive kind. Smaller integers are widened to 64 bits with
// their signedness kept, while float and double stay apart, so a value does not change precision
// on its way through.
ArchiveValue archiveValueFromVariant(const QVariant &value)
{
    const QMetaType type = value.metaType();
    // The program's own types are compared before the switch, because their type ids are assigned
    // at run time and cannot serve as case labels.
    if (type == QMetaType::fromType<Date>())
        return ArchiveValue::fromDate(value.value<Date>());
    if (type == QMetaType::fromType<DateComponents>())
        return ArchiveValue::fromDateComponents(value.value<DateComponents>());
    if (type == QMetaType::fromType<std::shared_ptr<KeyedArchivable>>())
        return ArchiveValue::fromObject(value.value<std::shared_ptr<KeyedArchivable>>());
    switch (type.id()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return ArchiveValue();
    case QMetaType::Bool:
        return ArchiveValue::fromBool(value.toBool());
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return ArchiveValue::fromInt64(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return ArchiveValue::fromUInt64(value.toULongLong());
    case QMetaType::Float:
        return ArchiveValue::fromFloat(value.toFloat());
    case QMetaType::Double:
        return ArchiveValue::fromDouble(value.toDouble());
    case QMetaType::QByteArray:
        return ArchiveValue::fromData(value.toByteArray());
    case QMetaType::QDateTime:
        return ArchiveValue::fromDate(Date::fromQDateTime(value.toDateTime()));
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QList<ArchiveValue> items;
        for (const QVariant &item : value.toList())
            items.append(archiveValueFromVariant(item));
        return ArchiveValue::fromList(items);
    }
    case QMetaType::QVariantMap:
        return archiveDictionaryFromVariantMap(value.toMap());
    case QMetaType::QVariantHash: {
        // Copied into a map so that one function builds the dictionary for both containers. The
        // map also sorts the keys, so the order written does not depend on the hash.
        const QVariantHash hash = value.toHash();
        QVariantMap map;
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            map.insert(it.key(), it.value());
        return archiveDictionaryFromVariantMap(map);
    }
    default:
        // A type without a case above is stored as its text, which is empty when Qt has no
        // conversion to a string for it. A new type that must survive a round trip needs its own
        // branch.
        return ArchiveValue::fromString(value.toString());
    }
}

QVariantMap variantMapFromArchiveDictionary(const ArchiveValue &dictionary)
{
    QVariantMap map;
    const QList<ArchiveValue> &keys = dictionary.dictionaryKeys();
    const QList<ArchiveValue> &values = dictionary.dictionaryValues();
    // Keys whose texts coincide share one entry, and the later value stays: the integer 1 and the
    // text "1" both become "1".
    for (qsizetype i = 0; i < keys.size() && i < values.size(); ++i)
        map.insert(keyText(keys.at(i)), variantFromArchiveValue(values.at(i)));
    return map;
}

// Keys are written as texts in the map's sorted order. A dictionary that had number keys before
// variantMapFromArchiveDictionary therefore comes back with text keys.
ArchiveValue archiveDictionaryFromVariantMap(const QVariantMap &map)
{
    QList<ArchiveValue> keys;
    QList<ArchiveValue> values;
    keys.reserve(map.size());
    values.reserve(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        keys.append(ArchiveValue::fromString(it.key()));
        values.append(archiveValueFromVariant(it.value()));
    }
    return ArchiveValue::fromDictionary(keys, values);
}

} // namespace SerializingFactory
