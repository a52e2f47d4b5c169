/*
 * Builds, reads, edits and compares property list values held as a tree. The factories set a kind
 * and fill just the storage that goes with it; the numeric getters look at the kind first and
 * answer zero when it does not fit. A dictionary is two parallel lists, with the value of
 * m_keys[i] at m_items[i], so an edit has to change both. Arrays use m_items alone.
 */
#include "BinaryPlist.h"

PlistValue PlistValue::boolean(bool value)
{
    PlistValue result;
    result.m_kind = Kind::Bool;
    result.m_scalar.boolean = value;
    return result;
}

PlistValue PlistValue::integer(qint64 value)
{
    PlistValue result;
    result.m_kind = Kind::Integer;
    result.m_scalar.integer = value;
    return result;
}

PlistValue PlistValue::unsignedInteger(quint64 value)
{
    PlistValue result;
    result.m_kind = Kind::UnsignedInteger;
    result.m_scalar.unsignedInteger = value;
    return result;
}

// Widening the float to double loses nothing, so both real kinds share one scalar and the kind
// alone tells them apart.
PlistValue PlistValue::real32(float value)
{
    PlistValue result;
    result.m_kind = Kind::Real32;
    result.m_scalar.real = value;
    return result;
}

PlistValue PlistValue::real64(double value)
{
    PlistValue result;
    result.m_kind = Kind::Real64;
    result.m_scalar.real = value;
    return result;
}

PlistValue PlistValue::date(double secondsSinceReferenceDate)
{
    PlistValue result;
    result.m_kind = Kind::Date;
    result.m_scalar.real = secondsSinceReferenceDate;
    return result;
}

PlistValue PlistValue::data(const QByteArray &value)
{
    PlistValue result;
    result.m_kind = Kind::Data;
    result.m_data = value;
    return result;
}

PlistValue PlistValue::string(const QString &value)
{
    PlistValue result;
    result.m_kind = Kind::String;
    result.m_string = value;
    return result;
}

PlistValue PlistValue::uid(quint64 value)
{
    PlistValue result;
    result.m_kind = Kind::Uid;
    result.m_scalar.unsignedInteger = value;
    return result;
}

PlistValue PlistValue::array(const QList<PlistValue> &items)
{
    PlistValue result;
    result.m_kind = Kind::Array;
    result.m_items = items;
    return result;
}

PlistValue PlistValue::dictionary(const QList<std::pair<QString, PlistValue>> &entries)
{
    PlistValue result;
    result.m_kind = Kind::Dictionary;
    // Going through insert, a repeated key keeps its first place and takes the last value: a=1,
    // b=2, a=3 gives a=3, b=2.
    for (const auto &[key, value] : entries)
        result.insert(key, value);
    return result;
}

qint64 PlistValue::toInteger() const
{
    switch (m_kind) {
    case Kind::Integer:
        return m_scalar.integer;
    case Kind::UnsignedInteger:
        // A value above the signed range wraps: 18446744073709551615 comes back as -1.
        return static_cast<qint64>(m_scalar.unsignedInteger);
    case Kind::Bool:
        return m_scalar.boolean ? 1 : 0;
    default:
        return 0;
    }
}

// Takes a uid's number too, unlike toInteger, but gives 0 for a boolean.
quint64 PlistValue::toUnsignedInteger() const
{
    if (m_kind == Kind::Integer)
        return static_cast<quint64>(m_scalar.integer);
    if (m_kind == Kind::UnsignedInteger || m_kind == Kind::Uid)
        return m_scalar.unsignedInteger;
    return 0;
}

double PlistValue::toReal() const
{
    switch (m_kind) {
    case Kind::Real32:
    case Kind::Real64:
    case Kind::Date:
        return m_scalar.real;
    case Kind::Integer:
        return static_cast<double>(m_scalar.integer);
    case Kind::UnsignedInteger:
        return static_cast<double>(m_scalar.unsignedInteger);
    default:
        return 0.0;
    }
}

// The reference points into m_items, so a later insert or remove on this value can leave it
// dangling.
const PlistValue &PlistValue::value(const QString &key) const
{
    static const PlistValue invalid;
    const qsizetype index = m_keys.indexOf(key);
    return index < 0 ? invalid : m_items.at(index);
}

void PlistValue::insert(const QString &key, const PlistValue &value)
{
    const qsizetype index = m_keys.indexOf(key);
    if (index >= 0) {
        m_items[index] = value;
        return;
    }
    m_keys.append(key);
    m_items.append(value);
}

// Without the search a repeated key is let in; value and insert then find the first of them, and
// remove takes only that one.
void PlistValue::appendEntry(const QString &key, const PlistValue &value)
{
    m_keys.append(key);
    m_items.append(value);
}

void PlistValue::remove(const QString &key)
{
    const qsizetype index = m_keys.indexOf(key);
    if (index < 0)
        return;
    // The same index has to go from both lists, or the later keys would pair with their
    // neighbours' values.
    m_keys.removeAt(index);
    m_items.removeAt(index);
}

// Integer 5 and unsigned 5 differ, because the kinds must match first. The order of a dictionary's
// keys counts as well.
bool PlistValue::operator==(const PlistValue &other) const
{
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Kind::Invalid:
        return true;
    case Kind::Bool:
        return m_scalar.boolean == other.m_scalar.boolean;
    case Kind::Integer:
        return m_scalar.integer == other.m_scalar.integer;
    case Kind::UnsignedInteger:
    case Kind::Uid:
        return m_scalar.unsignedInteger == other.m_scalar.unsignedInteger;
    case Kind::Real32:
    case Kind::Real64:
    case Kind::Date:
        return m_scalar.real == other.m_scalar.real;
    case Kind::Data:
        return m_data == other.m_data;
    case Kind::String:
        return m_string == other.m_string;
    case Kind::Array:
        return m_items == other.m_items;
    case Kind::Dictionary:
        return m_keys == other.m_keys && m_items == other.m_items;
    }
    return false;
}
