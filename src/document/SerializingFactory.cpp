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
#include "model/PrintSettings.h"
#include "platform/Log.h"

#include <cmath>

namespace SerializingFactory {

void registerRecordClasses(KeyedClassRegistry &registry)
{
    registry.registerClass<Color>(Color::kClassName);
    registry.registerClass<TimeIntervalCoder>(TimeIntervalCoder::kClassName);
    registry.registerClass<CalendarSerializingFactory>(CalendarSerializingFactory::kClassName);
    registry.registerClass<ConflictSerializingFactory>(ConflictSerializingFactory::kClassName);
    registry.registerClass<RelationSerializingFactory>(RelationSerializingFactory::kClassName);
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
    static const KeyedClassRegistry registry = [] {
        KeyedClassRegistry classes;
        registerRecordClasses(classes);
        return classes;
    }();
    return registry;
}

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

ArchiveValue decodeIdentifier(KeyedUnarchiver &coder, const QString &key, const QString &recordName)
{
    const ArchiveValue value = coder.decodeObjectForKey(key, ArchiveValue::Kind::Integer);
    bool inRange = true;
    switch (value.kind()) {
    case ArchiveValue::Kind::Integer:
        inRange = value.toInt64() >= -kIdentifierLimit && value.toInt64() <= kIdentifierLimit;
        break;
    case ArchiveValue::Kind::UnsignedInteger:
        inRange = value.toUInt64() <= quint64(kIdentifierLimit);
        break;
    case ArchiveValue::Kind::Float:
    case ArchiveValue::Kind::Double:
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

QVariantList variantList(const QList<ArchiveValue> &items)
{
    QVariantList list;
    list.reserve(items.size());
    for (const ArchiveValue &item : items)
        list.append(variantFromArchiveValue(item));
    return list;
}

} // namespace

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

ArchiveValue archiveValueFromVariant(const QVariant &value)
{
    const QMetaType type = value.metaType();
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
        const QVariantHash hash = value.toHash();
        QVariantMap map;
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            map.insert(it.key(), it.value());
        return archiveDictionaryFromVariantMap(map);
    }
    default:
        return ArchiveValue::fromString(value.toString());
    }
}

QVariantMap variantMapFromArchiveDictionary(const ArchiveValue &dictionary)
{
    QVariantMap map;
    const QList<ArchiveValue> &keys = dictionary.dictionaryKeys();
    const QList<ArchiveValue> &values = dictionary.dictionaryValues();
    for (qsizetype i = 0; i < keys.size() && i < values.size(); ++i)
        map.insert(keyText(keys.at(i)), variantFromArchiveValue(values.at(i)));
    return map;
}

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
