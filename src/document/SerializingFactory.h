#pragma once

#include "model/TextBounds.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

// What every record class of the native format shares.
//
// A record keeps each field as it was stored (a boxed number keeps its kind); the rebuild of the model
// converts. A model dictionary is stored as two parallel lists, "<name>Keys" and "<name>Values", value i
// belonging to key i; a model set is stored as a list. Reading checks the kind of every field and of
// the items of its lists, so that a rebuild never meets a value of the wrong kind.
namespace SerializingFactory {

// Every record class that reading may create, with `TimeInterval`. Record classes that are added
// later register themselves here.
void registerRecordClasses(KeyedClassRegistry &registry);
const KeyedClassRegistry &recordClassRegistry();

// ---- model dictionaries ----------------------------------------------------------------------------

// The two lists of a dictionary, taken in one enumeration order.
template<class Map, class KeyToArchive, class ValueToArchive>
void listsFromDictionary(const Map &map, KeyToArchive keyToArchive, ValueToArchive valueToArchive,
                         ArchiveValue *keys, ArchiveValue *values)
{
    QList<ArchiveValue> keyList;
    QList<ArchiveValue> valueList;
    keyList.reserve(map.size());
    valueList.reserve(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        keyList.append(keyToArchive(it.key()));
        valueList.append(valueToArchive(it.value()));
    }
    *keys = ArchiveValue::fromList(keyList);
    *values = ArchiveValue::fromList(valueList);
}

// How many pairs the two lists make: the shorter list's length. Lists of different lengths (one of the
// two missing counts as empty) are logged with the record's and the dictionary's names; the extra
// entries of the longer list are left out.
qsizetype pairedCount(const ArchiveValue &keys, const ArchiveValue &values, const QString &recordName,
                      const QString &dictionaryName);

// The key and value lists of a dictionary, converted item by item and paired up to the shorter one.
template<class Key, class Value, class KeyFromArchive, class ValueFromArchive>
void dictionaryFromLists(const ArchiveValue &keys, const ArchiveValue &values, const QString &recordName,
                         const QString &dictionaryName, KeyFromArchive keyFromArchive,
                         ValueFromArchive valueFromArchive, QList<Key> *keysOut, QList<Value> *valuesOut)
{
    const qsizetype count = pairedCount(keys, values, recordName, dictionaryName);
    keysOut->clear();
    valuesOut->clear();
    keysOut->reserve(count);
    valuesOut->reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        keysOut->append(keyFromArchive(keys.toList().at(i)));
        valuesOut->append(valueFromArchive(values.toList().at(i)));
    }
}

// ---- reading, with the kinds checked ---------------------------------------------------------------

// Identifiers and identifier counters. A project counts on from the highest identifier it holds, so
// one near the end of the 64-bit range would overflow: a number beyond ±kIdentifierLimit stops the
// reading with a message. Nothing, or a number in range, is answered as stored.
inline constexpr qint64 kIdentifierLimit = qint64(1) << 53;
ArchiveValue decodeIdentifier(KeyedUnarchiver &coder, const QString &key, const QString &recordName);

// The bounds the program keeps its numbers in, as typing and an import keep them. A stored number
// outside them (a damaged or hand-made file) is brought to the nearest bound, one that is not a
// number to `fallback`, with a log line: a lag of 2^62 s would otherwise hold the first re-date for
// minutes. Nothing stays nothing; the value keeps the kind it was stored as.
struct NumberBounds
{
    double low;
    double high;
    double fallback;
};
ArchiveValue boundedNumber(const ArchiveValue &value, const NumberBounds &bounds, const QString &recordName,
                           const QString &key);
ArchiveValue decodeBoundedNumber(KeyedUnarchiver &coder, const QString &key, ArchiveValue::Kind kind,
                                 const NumberBounds &bounds, const QString &recordName);
// A list of numbers, each item kept within the bounds.
ArchiveValue decodeBoundedList(KeyedUnarchiver &coder, const QString &key, ArchiveValue::Kind itemKind,
                               const NumberBounds &bounds, const QString &recordName);

// A text, or a list of texts, as typing and an import keep them: one longer than `limit` (see
// TextBounds) is cut to it with a log line, as a number out of bounds is brought to its bound.
ArchiveValue decodeBoundedText(KeyedUnarchiver &coder, const QString &key, qsizetype limit, const QString &recordName);
ArchiveValue decodeBoundedTextList(KeyedUnarchiver &coder, const QString &key, qsizetype limit,
                                   const QString &recordName);

namespace Bounds {
// The seconds of the years a plan's dates may take: no span of a plan is longer.
extern const double kPlanSeconds;
// Durations: none negative, none longer than the plan's years.
extern const NumberBounds kDuration;
// Efforts and work done: none negative; whole seconds stay exact.
extern const NumberBounds kEffort;
// Lags and leads: as far as a typed or imported one may reach.
extern const NumberBounds kLag;
extern const NumberBounds kCompletion;
extern const NumberBounds kTaskCost;
extern const NumberBounds kCostToUse;
extern const NumberBounds kCostPerHour;
// A task's units of a resource: as many as any kind of resource may hold.
extern const NumberBounds kAssignedUnits;
extern const NumberBounds kWorkUnits;
extern const NumberBounds kMaterialUnits;
extern const NumberBounds kProductivity;
} // namespace Bounds

// One log line for a nested record that is empty or rebuilds nothing and is therefore left out.
void logSkippedRecord(const QString &recordName, const QString &key);

// A list (or set, or nothing) whose items are all of `itemKind`; any number kind stands for a number.
// Anything else stops the reading with a message and answers nothing.
ArchiveValue decodeListOfKind(KeyedUnarchiver &coder, const QString &key, ArchiveValue::Kind itemKind);
// A list of records of class T. An empty entry (the archive's null) is left out with a log line; any
// other item that is not such a record stops the reading.
template<class T>
QList<std::shared_ptr<T>> decodeRecordList(KeyedUnarchiver &coder, const QString &key, const QString &recordName)
{
    QList<std::shared_ptr<T>> result;
    const QList<ArchiveValue> items = coder.decodeListForKey(key);
    result.reserve(items.size());
    for (const ArchiveValue &item : items) {
        if (item.isNull()) {
            logSkippedRecord(recordName, key);
            continue;
        }
        std::shared_ptr<T> record = item.toObject<T>();
        if (!record) {
            coder.failWithError(QStringLiteral("The list \"%1\" of a %2 holds a %3 where a record belongs.")
                                    .arg(key, recordName, ArchiveValue::kindName(item.kind())));
            return {};
        }
        result.append(std::move(record));
    }
    return result;
}

// Rebuilds each nested record in list order. A record that is missing or rebuilds nothing is left out
// with a log line, so the caller never stores an empty object.
template<class Record, class Model, class Rebuild>
QList<Model> rebuiltEach(const QList<std::shared_ptr<Record>> &records, const QString &recordName,
                         const QString &key, Rebuild rebuild)
{
    QList<Model> result;
    result.reserve(records.size());
    for (const std::shared_ptr<Record> &record : records) {
        std::optional<Model> model;
        if (record)
            model = rebuild(*record);
        if (!model) {
            logSkippedRecord(recordName, key);
            continue;
        }
        result.append(std::move(*model));
    }
    return result;
}

// ---- values carried unchanged ----------------------------------------------------------------------

// Archive values and the variants a model keeps them in (conflict resolutions). Numbers keep their
// kind, dates stay `Date`, date components `DateComponents`, records their shared pointer; lists and
// sets become variant lists and dictionaries variant maps (a key that is not a string is kept as its
// text).
QVariant variantFromArchiveValue(const ArchiveValue &value);
ArchiveValue archiveValueFromVariant(const QVariant &value);
QVariantMap variantMapFromArchiveDictionary(const ArchiveValue &dictionary);
ArchiveValue archiveDictionaryFromVariantMap(const QVariantMap &map);

} // namespace SerializingFactory
