#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// One value of a property list, as a tree. The writer and reader also work on flat object tables
// (BinaryPlistWriter, BinaryPlistDocument); this tree is for building or inspecting small lists whole.
//
// Number kinds are kept apart: Integer is a signed 64-bit integer, UnsignedInteger an unsigned one,
// Real32 and Real64 single and double precision.
class PlistValue
{
public:
    enum class Kind : quint8 {
        Invalid,
        Bool,
        Integer,
        UnsignedInteger,
        Real32,
        Real64,
        Date, // seconds since 2001-01-01 00:00 UTC
        Data,
        String,
        Uid,
        Array,
        Dictionary,
    };

    PlistValue() = default;

    static PlistValue boolean(bool value);
    static PlistValue integer(qint64 value);
    static PlistValue unsignedInteger(quint64 value);
    static PlistValue real32(float value);
    static PlistValue real64(double value);
    static PlistValue date(double secondsSinceReferenceDate);
    static PlistValue data(const QByteArray &value);
    static PlistValue string(const QString &value);
    static PlistValue uid(quint64 value);
    static PlistValue array(const QList<PlistValue> &items = {});
    // Keys in the given order.
    static PlistValue dictionary(const QList<std::pair<QString, PlistValue>> &entries = {});

    Kind kind() const { return m_kind; }
    bool isValid() const { return m_kind != Kind::Invalid; }

    bool toBool() const { return m_kind == Kind::Bool && m_scalar.boolean; }
    qint64 toInteger() const;
    quint64 toUnsignedInteger() const;
    double toReal() const;
    quint64 toUid() const { return m_kind == Kind::Uid ? m_scalar.unsignedInteger : 0; }
    const QString &toString() const { return m_string; }
    const QByteArray &toData() const { return m_data; }

    // Array items, or dictionary values in key order.
    const QList<PlistValue> &items() const { return m_items; }
    const QList<QString> &keys() const { return m_keys; }
    // The value under a dictionary key; an invalid value when absent.
    const PlistValue &value(const QString &key) const;
    bool contains(const QString &key) const { return m_keys.contains(key); }

    // Dictionary and array building in place, for crafting test input.
    void insert(const QString &key, const PlistValue &value);
    // Adds an entry without looking for the key first (the reader, which takes keys as the file has them).
    void appendEntry(const QString &key, const PlistValue &value);
    void remove(const QString &key);
    void append(const PlistValue &item) { m_items.append(item); }
    void replace(qsizetype index, const PlistValue &item) { m_items[index] = item; }

    bool operator==(const PlistValue &other) const;

private:
    Kind m_kind = Kind::Invalid;
    union {
        bool boolean;
        qint64 integer;
        quint64 unsignedInteger;
        double real;
    } m_scalar{};
    QString m_string;
    QByteArray m_data;
    QList<QString> m_keys;
    QList<PlistValue> m_items;
};
