#pragma once

#include "BinaryPlistWriter.h"
#include "Date.h"
#include "DateLib.h"
#include "HugePageHeap.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

class KeyedArchiver;
class KeyedUnarchiver;

// What the heap takes for a block of `requested` bytes: its header, rounded up to its alignment.
// Memory estimates count with it, since records are made of many small blocks.
constexpr std::size_t heapBlockBytes(std::size_t requested)
{
    return requested == 0 ? 0 : std::max<std::size_t>(32, (requested + 8 + 15) & ~std::size_t(15));
}
// A block made by make_shared: the object and its shared count together.
template<class T>
constexpr std::size_t sharedBlockBytes()
{
    return heapBlockBytes(sizeof(T) + 2 * sizeof(int) + sizeof(void *));
}
// A Qt container's block: its header and `capacity` elements of `T`.
template<class T>
constexpr std::size_t containerBlockBytes(qsizetype capacity)
{
    return capacity > 0 ? heapBlockBytes(16 + std::size_t(capacity) * sizeof(T)) : 0;
}

// An object that stores itself in a keyed archive: a record class. It names its class (written with
// every instance and used to create it again on reading) and codes its fields by key.
class KeyedArchivable
{
public:
    virtual ~KeyedArchivable() = default;

    virtual QString archiveClassName() const = 0;
    // Most derived first; the default is the class itself followed by NSObject.
    virtual QStringList archiveClassChain() const;

    virtual void encodeWithCoder(KeyedArchiver &coder) const = 0;
    // Called on a fresh instance made by the class registry; reads the fields back by key.
    virtual void initWithCoder(KeyedUnarchiver &coder) = 0;
    // About how much memory the record holds, itself included. The default goes by its archived size,
    // which is near enough for the few small records; a class made by the thousand answers from its fields.
    virtual std::size_t heapBytes() const;
};

// One value of a keyed archive: a boxed number that keeps its kind, a string, a date, date components,
// data, a list, a set, a dictionary, a record, or nothing. Copies are cheap (shared, immutable contents).
class ArchiveValue
{
public:
    enum class Kind : quint8 {
        Null,
        Bool,
        Integer,         // signed 64-bit
        UnsignedInteger, // unsigned 64-bit
        Float,           // single precision
        Double,          // double precision
        String,
        Date,
        DateComponents,
        Data,
        List,
        Set,
        Dictionary,
        Object,
    };

    ArchiveValue() = default;

    static ArchiveValue fromBool(bool value);
    static ArchiveValue fromInt64(qint64 value);
    static ArchiveValue fromUInt64(quint64 value);
    static ArchiveValue fromFloat(float value);
    static ArchiveValue fromDouble(double value);
    static ArchiveValue fromString(const QString &value);
    static ArchiveValue fromDate(Date value);
    // Nothing when the date is absent.
    static ArchiveValue fromDate(const OptionalDate &value);
    static ArchiveValue fromDateComponents(const DateComponents &value);
    static ArchiveValue fromData(const QByteArray &value);
    static ArchiveValue fromList(const QList<ArchiveValue> &items);
    static ArchiveValue fromSet(const QList<ArchiveValue> &members);
    // Parallel lists: value i belongs to key i. Keys beyond the shorter list are dropped.
    static ArchiveValue fromDictionary(const QList<ArchiveValue> &keys, const QList<ArchiveValue> &values);
    // Nothing for a null pointer.
    static ArchiveValue fromObject(std::shared_ptr<KeyedArchivable> object);
    // A list of integers, as records store identifiers.
    static ArchiveValue fromInt64List(const QList<qint64> &values);

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::Null; }
    // Bool, the integers and the reals.
    bool isNumber() const;
    static QString kindName(Kind kind);

    // A number converted as a boxed number converts it; anything else gives 0 or false.
    qint64 toInt64() const;
    // Keeps the low 32 bits of an integer (the narrowing of a 32-bit conversion).
    qint32 toInt32() const;
    quint64 toUInt64() const;
    double toDouble() const;
    float toFloat() const;
    bool toBool() const;

    QString toString() const;
    OptionalDate toDate() const;
    DateComponents toDateComponents() const;
    QByteArray toData() const;
    // Items of a list or members of a set; empty for anything else.
    const QList<ArchiveValue> &toList() const;
    const QList<ArchiveValue> &dictionaryKeys() const;
    const QList<ArchiveValue> &dictionaryValues() const;
    // The value for a string key of a dictionary; nothing when absent.
    ArchiveValue valueForKey(const QString &key) const;
    std::shared_ptr<KeyedArchivable> toObject() const;
    template<class T>
    std::shared_ptr<T> toObject() const
    {
        return std::dynamic_pointer_cast<T>(toObject());
    }

    // Deep for values; records compare by identity.
    bool operator==(const ArchiveValue &other) const;

    // About how much memory the value holds beyond its own size: its text, data, items and record.
    std::size_t heapBytes() const;

private:
    struct Payload;

    Kind m_kind = Kind::Null;
    union {
        bool boolean;
        qint64 integer;
        quint64 unsignedInteger;
        double real; // Float is kept widened; it was a float, so it converts back exactly
    } m_scalar{};
    std::shared_ptr<const Payload> m_payload;
};

// The classes that reading may create. Record classes are given by the caller with a factory each;
// the value classes are fixed. Any other class name in an archive is refused.
class KeyedClassRegistry
{
public:
    using Factory = std::function<std::shared_ptr<KeyedArchivable>()>;

    // A value class name is not taken: those classes are always read as values.
    void registerClass(const QString &className, Factory factory);
    template<class T>
    void registerClass(const QString &className)
    {
        registerClass(className, [] { return std::make_shared<T>(); });
    }

    bool contains(const QString &className) const { return m_factories.contains(className); }
    // A new instance, or null for a class that is not registered.
    std::shared_ptr<KeyedArchivable> create(const QString &className) const;

    // NSString, NSNumber, NSDate, NSDateComponents, NSArray, NSDictionary, NSSet, NSData, NSNull and
    // their mutable forms.
    static const QStringList &valueClassNames();
    static bool isValueClass(const QString &className) { return valueClassNames().contains(className); }

private:
    QHash<QString, Factory> m_factories;
};

// Writes a keyed archive: a binary property list with "$archiver", "$version" 100000, "$top" holding
// "root", and "$objects" whose first entry is "$null". A record is a dictionary of key to object
// reference plus "$class", the reference of a dictionary with "$classname" and "$classes". Numbers,
// strings and data are stored bare; dates, lists, sets, dictionaries and date components as classed
// dictionaries. Equal strings and numbers share one entry, and a record met twice is written once.
class KeyedArchiver
{
public:
    // Told how many of the records the root holds (those in its fields and in the lists of its
    // fields, not theirs) are written so far, after each one: a long archive can so show its progress
    // and be stopped. False stops it: nothing more is encoded and the archive answered is empty.
    using Progress = std::function<bool(qint64 written)>;

    // Told, once the records are written, how many of the archive's objects are laid out as bytes of
    // all (a large archive takes a while there too); false stops it as Progress does.
    using LayoutProgress = BinaryPlistWriter::Progress;

    KeyedArchiver();
    explicit KeyedArchiver(Progress progress, LayoutProgress layout = {});

    static QByteArray archivedDataWithRootObject(const KeyedArchivable &root);
    static QByteArray archivedDataWithRootObject(const ArchiveValue &root);
    // The same bytes as without `progress`, or empty once it said stop.
    static QByteArray archivedDataWithRootObject(const KeyedArchivable &root, Progress progress,
                                                 LayoutProgress layout = {});

    // Every field is stored as an object under its key; a null value writes nothing.
    void encodeObject(const ArchiveValue &value, const QString &key);
    void encodeObject(const std::shared_ptr<KeyedArchivable> &object, const QString &key);
    void encodeInt64(qint64 value, const QString &key);
    void encodeUInt64(quint64 value, const QString &key);
    void encodeDouble(double value, const QString &key);
    void encodeFloat(float value, const QString &key);
    void encodeBool(bool value, const QString &key);
    void encodeString(const QString &value, const QString &key);
    void encodeDate(const OptionalDate &value, const QString &key);
    void encodeList(const QList<ArchiveValue> &items, const QString &key);

    // A list of records made one at a time: `record(i)` builds the i-th when its turn comes (a null one
    // is left out), and each is let go once written, so that a long list never exists whole. The bytes
    // are those of encodeList with the same records.
    void encodeRecordList(qsizetype count, const std::function<std::shared_ptr<KeyedArchivable>(qsizetype)> &record,
                          const QString &key);

    // While a scope lives, the records the archiver meets for the first time are its own: when it ends
    // they are let go, and the address of each that nothing else holds is forgotten. A record made only
    // to be written can so be dropped right after, and a later record at the same address is not taken
    // for it. Scopes nest.
    class TransientRecords
    {
    public:
        explicit TransientRecords(KeyedArchiver &archiver);
        ~TransientRecords();
        TransientRecords(const TransientRecords &) = delete;
        TransientRecords &operator=(const TransientRecords &) = delete;

    private:
        KeyedArchiver &m_archiver;
        size_t m_firstKept;
    };

    // Sets the root and answers the archive's bytes. Use once per archiver.
    QByteArray finishWithRoot(const KeyedArchivable &root);
    QByteArray finishWithRoot(const ArchiveValue &root);

private:
    using Ref = BinaryPlistWriter::Ref;
    using Uid = quint32;

    struct Frame
    {
        QList<Ref> keys;
        QList<Ref> values;
    };

    Uid encodeValue(const ArchiveValue &value);
    Uid encodeRecord(const KeyedArchivable &record);
    Uid encodeShared(std::shared_ptr<KeyedArchivable> record);
    Uid newUid(Ref plistObject);
    Uid sharedUid(Ref plistObject);
    Uid classUid(const QString &className, const QStringList &chain);
    Ref classReference(const QString &className, const QStringList &chain);
    Uid containerUid(const QString &className, const QList<ArchiveValue> &items);
    Uid containerUid(const QString &className, const std::vector<Ref> &itemRefs);
    void store(const QString &key, Uid uid);
    QByteArray finish(Uid root);

    BinaryPlistWriter m_writer;
    // Plist object of each archive object; the index is its reference. Out of the heap when large.
    std::vector<Ref, hugepageheap::SystemBlockAllocator<Ref>> m_objects;
    std::vector<Frame> m_frames;
    static constexpr Uid kNoUid = ~Uid(0);
    // Archive object of each shared plist object (strings, numbers).
    std::vector<Uid, hugepageheap::SystemBlockAllocator<Uid>> m_uidOfObject;
    QHash<QString, Uid> m_classUids;
    QHash<const KeyedArchivable *, Uid> m_recordUids;
    // Every record met, in the order met, so that no later record can reuse an address in m_recordUids.
    std::vector<std::shared_ptr<KeyedArchivable>> m_keepAlive;
    Ref m_classKey = 0;
    Progress m_progress;
    LayoutProgress m_layoutProgress;
    qint64 m_rootRecordsWritten = 0;
    bool m_stopped = false;
};
