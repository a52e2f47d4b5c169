#pragma once

#include "BinaryPlistReader.h"
#include "KeyedArchiver.h"

#include <QHash>

#include <functional>
#include <vector>

// Reads a keyed archive written by KeyedArchiver (or any writer of the same layout) and rebuilds its
// values and records.
//
// Archives are untrusted input: only the value classes and the registered record classes are created;
// every value is checked for the kind its reader asks for; a reference out of range, a reference
// cycle, nesting deeper than kMaximumDepth, a wrong kind or a damaged file stop the reading with a
// message. The first error wins; once there is one, every decode call answers its empty value at once.
class KeyedUnarchiver
{
public:
    static constexpr int kMaximumDepth = 256;

    explicit KeyedUnarchiver(const KeyedClassRegistry &registry);

    // Told, now and then while the root decodes, how many of the archive's objects are decoded of all
    // it holds (shared ones count once, so the end may fall short of the total); false stops the
    // decoding with an error.
    using Progress = std::function<bool(qint64 decoded, qint64 total)>;
    static constexpr qint64 kObjectsPerProgress = 4096;

    // The root object of an archive, or nothing with a message.
    static ArchiveValue unarchivedRootObject(const QByteArray &data, const KeyedClassRegistry &registry,
                                             QString *error = nullptr, const Progress &progress = {});
    // The root record when it is of class T; null with a message otherwise.
    template<class T>
    static std::shared_ptr<T> unarchivedRootObjectOfClass(const QByteArray &data, const KeyedClassRegistry &registry,
                                                          QString *error = nullptr, const Progress &progress = {})
    {
        QString message;
        const ArchiveValue root = unarchivedRootObject(data, registry, &message, progress);
        std::shared_ptr<T> object = root.toObject<T>();
        if (!object && message.isEmpty())
            message = QStringLiteral("The archive's root is a %1, not the record that was expected.")
                          .arg(ArchiveValue::kindName(root.kind()));
        if (error)
            *error = object ? QString() : message;
        return object;
    }

    // Reading in steps: open, then decode the root.
    bool open(const QByteArray &data);
    ArchiveValue decodeRootObject();

    // Inside initWithCoder: the fields of the record being read. A missing key answers the empty value
    // of the getter (0, 0.0, false, empty, no date, null) without an error; a value of another kind
    // records an error and answers the empty value.
    bool containsValueForKey(const QString &key) const;
    ArchiveValue decodeObjectForKey(const QString &key);
    // The value as stored, when it is nothing or of the expected kind: any number kind stands for a
    // number, and a list and a set stand for each other. Records keep such boxed values as their fields.
    ArchiveValue decodeObjectForKey(const QString &key, ArchiveValue::Kind expected);
    // Numbers of any kind convert as a boxed number converts them.
    qint64 decodeInt64ForKey(const QString &key);
    qint32 decodeInt32ForKey(const QString &key);
    quint64 decodeUInt64ForKey(const QString &key);
    double decodeDoubleForKey(const QString &key);
    float decodeFloatForKey(const QString &key);
    bool decodeBoolForKey(const QString &key);
    QString decodeStringForKey(const QString &key);
    OptionalDate decodeDateForKey(const QString &key);
    DateComponents decodeDateComponentsForKey(const QString &key);
    QByteArray decodeDataForKey(const QString &key);
    // A list or a set.
    QList<ArchiveValue> decodeListForKey(const QString &key);
    // A list of numbers, converted to integers.
    QList<qint64> decodeInt64ListForKey(const QString &key);
    // A dictionary (or nothing).
    ArchiveValue decodeDictionaryForKey(const QString &key);
    // A record of class T, or null when the key is absent.
    template<class T>
    std::shared_ptr<T> decodeObjectOfClassForKey(const QString &key)
    {
        const ArchiveValue value = decodeObjectForKey(key);
        if (value.isNull())
            return nullptr;
        std::shared_ptr<T> object = value.toObject<T>();
        if (!object)
            failWrongKind(key, value, QStringLiteral("record of the expected class"));
        return object;
    }
    // A list whose items are all records of class T.
    template<class T>
    QList<std::shared_ptr<T>> decodeObjectListOfClassForKey(const QString &key)
    {
        QList<std::shared_ptr<T>> result;
        for (const ArchiveValue &item : decodeListForKey(key)) {
            std::shared_ptr<T> object = item.toObject<T>();
            if (!object) {
                failWrongKind(key, item, QStringLiteral("list of records of the expected class"));
                return {};
            }
            result.append(object);
        }
        return result;
    }

    // Every date read from here on passes through the mapping (a record that knows its dates were
    // written under another zone sets it before it reads them); an empty one reads dates as stored.
    void setDateMapping(std::function<Date(Date)> mapping) { m_dateMapping = std::move(mapping); }
    void setProgress(Progress progress) { m_progress = std::move(progress); }

    bool hasError() const { return !m_error.isEmpty(); }
    QString errorString() const { return m_error; }
    // A record that finds its own fields unsound stops the reading the same way.
    void failWithError(const QString &message);

private:
    using Ref = BinaryPlistDocument::Ref;
    using Kind = BinaryPlistDocument::Kind;

    struct Frame
    {
        Ref dictionary;
        QString className;
        qsizetype hint;
        int depth;
    };

    ArchiveValue decodeUid(quint64 uid, int depth);
    ArchiveValue decodeReference(Ref ref, int depth, const QString &where);
    ArchiveValue decodeClassed(Ref dictionary, quint64 uid, int depth);
    bool lookup(Ref dictionary, const QString &key, Ref *value) const;
    QList<ArchiveValue> decodeUidArray(Ref dictionary, const QString &key, const QString &className, int depth,
                                       bool *ok);
    void failWrongKind(const QString &key, const ArchiveValue &value, const QString &expected);
    // The value for the key converted, or T() when it is missing or of another kind (the latter an error).
    template <typename T, typename Accepts, typename Convert>
    T decodeChecked(const QString &key, const char *expected, Accepts accepts, Convert convert);

    const KeyedClassRegistry &m_registry;
    BinaryPlistDocument m_document;
    Ref m_objectsArray = 0;
    quint64 m_objectCount = 0;
    quint64 m_rootUid = 0;
    bool m_open = false;
    std::vector<quint8> m_state;
    std::vector<ArchiveValue> m_decoded;
    QHash<quint64, QString> m_classNames;
    std::vector<Frame> m_frames;
    QString m_error;
    std::function<Date(Date)> m_dateMapping;
    Progress m_progress;
    qint64 m_decodedCount = 0;
};
