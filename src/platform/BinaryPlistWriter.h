#pragma once

#include "BinaryPlist.h"
#include "HugePageHeap.h"

#include <QHash>

#include <functional>
#include <vector>

// Writes binary property lists ("bplist00"). Objects go into a flat table and refer to each other by
// index; equal strings and equal scalars of the same kind share one entry.
//
// Integers keep their kind: a signed integer takes 1, 2 or 4 bytes when it is not negative and small
// enough, else 8 bytes in two's complement (the format's only signed width); an unsigned integer always
// takes the 16-byte form, so that a reader can tell it from a signed one and values above the signed
// range survive.
class BinaryPlistWriter
{
public:
    using Ref = quint32;

    Ref addBool(bool value);
    Ref addInteger(qint64 value);
    Ref addUnsignedInteger(quint64 value);
    Ref addReal32(float value);
    Ref addReal64(double value);
    Ref addDate(double secondsSinceReferenceDate);
    Ref addData(const QByteArray &value);
    Ref addString(const QString &value);
    Ref addUid(quint64 value);
    Ref addArray(const Ref *items, qsizetype count);
    Ref addArray(const QList<Ref> &items) { return addArray(items.constData(), items.size()); }
    // keys and values of the same length; keys must refer to strings.
    Ref addDictionary(const Ref *keys, const Ref *values, qsizetype count);
    Ref addDictionary(const QList<Ref> &keys, const QList<Ref> &values);
    // A whole tree; an invalid value adds nothing and answers the reference of an empty string.
    Ref add(const PlistValue &value);

    qsizetype objectCount() const { return static_cast<qsizetype>(m_objects.size()); }

    // The bytes of the list whose top object is root.
    QByteArray finish(Ref root) const;
    // Told the work done so far of all (objects, references and offsets laid out), from none to all;
    // false stops it and answers nothing.
    using Progress = std::function<bool(qint64 done, qint64 total)>;
    QByteArray finish(Ref root, const Progress &progress) const;

    static QByteArray write(const PlistValue &root);

private:
    struct Object
    {
        PlistValue::Kind kind;
        quint64 bits = 0;    // scalar value, or the index into m_strings / m_data
        quint32 first = 0;   // containers: first index into m_refs
        quint32 count = 0;   // containers: number of items or of entries
    };

    Ref addScalar(PlistValue::Kind kind, quint64 bits);
    Ref push(const Object &object);

    // The big tables of a large archive stay out of the heap.
    std::vector<Object, hugepageheap::SystemBlockAllocator<Object>> m_objects;
    std::vector<Ref, hugepageheap::SystemBlockAllocator<Ref>> m_refs;
    std::vector<QString> m_strings;
    std::vector<QByteArray> m_data;
    static constexpr Ref kNoRef = ~Ref(0);
    std::vector<Ref, hugepageheap::SystemBlockAllocator<Ref>> m_uidRefs;
    QHash<QString, Ref> m_stringRefs;
    QHash<quint64, Ref> m_scalarRefs[static_cast<int>(PlistValue::Kind::Dictionary) + 1];
};
