#pragma once

#include "BinaryPlist.h"

#include <QStringView>

#include <optional>
#include <vector>

// A binary property list read into a flat table of objects that refer to each other by index.
// Our own reader rather than libplist's: its interface cannot tell a single-precision real from a
// double or an unsigned 16-byte integer from a signed one, and archives must keep those kinds.
//
// Reading is meant for untrusted files: every offset, count and reference is checked against the file,
// the objects together may not claim more bytes than the file holds (so memory stays proportional to
// the file size), dictionary keys must be strings, and the tree form refuses cycles and deep nesting.
// Failures answer false with a message; nothing is thrown.
class BinaryPlistDocument
{
public:
    using Ref = quint32;
    using Kind = PlistValue::Kind;

    static constexpr int kMaximumDepth = 512;

    bool parse(const QByteArray &bytes, QString *error = nullptr);

    Ref root() const { return m_root; }
    qsizetype objectCount() const { return static_cast<qsizetype>(m_objects.size()); }

    // The accessors expect a valid reference (below objectCount()).
    Kind kind(Ref ref) const { return m_objects[ref].kind; }
    bool boolValue(Ref ref) const { return m_objects[ref].kind == Kind::Bool && m_objects[ref].bits != 0; }
    // The integer kinds as stored; reals, dates and others answer 0.
    qint64 integerValue(Ref ref) const;
    quint64 unsignedValue(Ref ref) const;
    // The real kinds and dates; integers converted.
    double realValue(Ref ref) const;
    quint64 uidValue(Ref ref) const;
    const QString &stringValue(Ref ref) const;
    const QByteArray &dataValue(Ref ref) const;

    // Containers: items of an array, entries of a dictionary; 0 for anything else.
    qsizetype count(Ref ref) const;
    Ref item(Ref array, qsizetype index) const;
    Ref valueAt(Ref dictionary, qsizetype index) const;
    // Index of the entry with that key, or -1. The search starts at hint and wraps around, so that
    // reading the keys in the order they were written costs one comparison each.
    qsizetype findKey(Ref dictionary, QStringView key, qsizetype hint = 0) const;

    // The object as a tree; nothing (with a message) on a cycle or nesting deeper than kMaximumDepth.
    std::optional<PlistValue> toValue(Ref ref, QString *error = nullptr) const;

private:
    struct Object
    {
        Kind kind = Kind::Invalid;
        quint64 bits = 0;   // scalar value, or index into m_strings / m_data
        quint32 first = 0;  // containers: first index into m_refs
        quint32 count = 0;  // containers: items or entries
    };

    bool fail(QString *error, const QString &message);

    std::vector<Object> m_objects;
    std::vector<Ref> m_refs;
    std::vector<QString> m_strings;
    std::vector<QByteArray> m_data;
    Ref m_root = 0;
};

class BinaryPlistReader
{
public:
    // The whole list as a tree; nothing (with a message) when the bytes are not a sound binary list.
    static std::optional<PlistValue> read(const QByteArray &bytes, QString *error = nullptr);
};
