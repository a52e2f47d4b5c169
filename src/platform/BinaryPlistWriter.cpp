/*
 * Builds a binary property list in two stages. The add methods first collect objects in a flat
 * table, with container references, strings and data in side tables, and answer each object's
 * index. Then finish() lays the table out as header, objects, offset table and trailer, choosing
 * field widths that are known only once everything has been added. A reference therefore has
 * meaning only for the writer that returned it, and finish() leaves the tables as they were.
 */
#include "BinaryPlistWriter.h"

#include "platform/MemoryShortage.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Byte output; appending to a vector inlines, which matters for archives of many small objects.
// Written straight into the array handed back: a large plan's list is megabytes, and a copy at the end
// (or a growth step for text not counted in advance) doubled what a save holds at its peak.
struct Sink
{
    QByteArray bytes;
    void append(char c) { bytes.append(c); }
    void append(const char *data, size_t size) { bytes.append(data, static_cast<qsizetype>(size)); }
    void append(const QByteArray &data) { bytes.append(data); }
    void append(size_t count, char c) { bytes.append(static_cast<qsizetype>(count), c); }
    qsizetype size() const { return bytes.size(); }
};

// Only the widths 1, 2, 4 and 8 are answered, since integer markers store the width as a power of
// two: 255 takes one byte, 256 two, and 65536 four, not three.
int bytesFor(quint64 value)
{
    if (value <= 0xFF)
        return 1;
    if (value <= 0xFFFF)
        return 2;
    if (value <= 0xFFFFFFFFull)
        return 4;
    return 8;
}

void appendBigEndian(Sink &out, quint64 value, int size)
{
    // Starts at the highest byte of the field: for size 2 the shifts are 8 and 0, so 300 (0x012C)
    // becomes 01 2C. Bits above the field are dropped, so size must be wide enough for the value.
    for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
        out.append(static_cast<char>((value >> shift) & 0xFF));
}

int log2Size(int size)
{
    return size == 1 ? 0 : size == 2 ? 1 : size == 4 ? 2 : 3;
}

void appendCountedMarker(Sink &out, quint8 high, quint64 count)
{
    // The marker's low four bits hold counts up to 14; 15 there announces that an integer object
    // with the count follows. Data of 14 bytes starts with 4E, data of 300 bytes with 4F 11 01 2C.
    if (count < 15) {
        out.append(static_cast<char>(high | count));
        return;
    }
    out.append(static_cast<char>(high | 0x0F));
    const int size = bytesFor(count);
    out.append(static_cast<char>(0x10 | log2Size(size)));
    appendBigEndian(out, count, size);
}

bool isAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

} // namespace

BinaryPlistWriter::Ref BinaryPlistWriter::push(const Object &object)
{
    m_objects.push_back(object);
    // The index is the reference. Objects are only ever appended, so references handed out earlier
    // stay right.
    return static_cast<Ref>(m_objects.size() - 1);
}

BinaryPlistWriter::Ref BinaryPlistWriter::addScalar(PlistValue::Kind kind, quint64 bits)
{
    // One table for each kind, because the same bits mean different things: true and the integer 1
    // both have bits 1 but must stay separate objects. Reals are matched by bit pattern, so 0.0
    // and -0.0 are kept apart.
    QHash<quint64, Ref> &refs = m_scalarRefs[static_cast<int>(kind)];
    const auto found = refs.constFind(bits);
    if (found != refs.constEnd())
        return found.value();
    const Ref ref = push({kind, bits, 0, 0});
    MemoryShortage::growing([&] { refs.insert(bits, ref); });
    return ref;
}

BinaryPlistWriter::Ref BinaryPlistWriter::addBool(bool value)
{
    return addScalar(PlistValue::Kind::Bool, value ? 1 : 0);
}

BinaryPlistWriter::Ref BinaryPlistWriter::addInteger(qint64 value)
{
    return addScalar(PlistValue::Kind::Integer, static_cast<quint64>(value));
}

BinaryPlistWriter::Ref BinaryPlistWriter::addUnsignedInteger(quint64 value)
{
    return addScalar(PlistValue::Kind::UnsignedInteger, value);
}

BinaryPlistWriter::Ref BinaryPlistWriter::addReal32(float value)
{
    // The 32 bits are widened with zeros, and finish() writes just the lower four bytes: 1.0f is
    // kept as 0x3F800000.
    return addScalar(PlistValue::Kind::Real32, std::bit_cast<quint32>(value));
}

BinaryPlistWriter::Ref BinaryPlistWriter::addReal64(double value)
{
    return addScalar(PlistValue::Kind::Real64, std::bit_cast<quint64>(value));
}

BinaryPlistWriter::Ref BinaryPlistWriter::addDate(double secondsSinceReferenceDate)
{
    return addScalar(PlistValue::Kind::Date, std::bit_cast<quint64>(secondsSinceReferenceDate));
}

BinaryPlistWriter::Ref BinaryPlistWriter::addUid(quint64 value)
{
    // Keyed archives name every field by a reference to a small, dense object number: a table is
    // much cheaper than hashing there.
    constexpr quint64 kTableLimit = quint64(1) << 24;
    // A single huge value would make the table as long as itself, so values from 16777216 up are
    // hashed. A value takes the same path each time and so never gets two entries.
    if (value >= kTableLimit)
        return addScalar(PlistValue::Kind::Uid, value);
    // The gaps are filled with kNoRef: if 5 is the first value, the table gets six slots, and 0 to
    // 4 stay marked as not yet added.
    if (value >= m_uidRefs.size())
        m_uidRefs.resize(value + 1, kNoRef);
    if (m_uidRefs[value] == kNoRef)
        m_uidRefs[value] = push({PlistValue::Kind::Uid, value, 0, 0});
    return m_uidRefs[value];
}

BinaryPlistWriter::Ref BinaryPlistWriter::addData(const QByteArray &value)
{
    // Data is not shared as strings are: equal arrays added twice become two objects.
    m_data.push_back(value);
    return push({PlistValue::Kind::Data, m_data.size() - 1, 0, 0});
}

BinaryPlistWriter::Ref BinaryPlistWriter::addString(const QString &value)
{
    // Dictionary keys and string values share this table, so a text used as both is stored once.
    const auto found = m_stringRefs.constFind(value);
    if (found != m_stringRefs.constEnd())
        return found.value();
    m_strings.push_back(value);
    const Ref ref = push({PlistValue::Kind::String, m_strings.size() - 1, 0, 0});
    MemoryShortage::growing([&] { m_stringRefs.insert(value, ref); });
    return ref;
}

BinaryPlistWriter::Ref BinaryPlistWriter::addArray(const Ref *items, qsizetype count)
{
    // Taken before the insertion, while the size is still the index where this array's run will
    // begin.
    const auto first = static_cast<quint32>(m_refs.size());
    m_refs.insert(m_refs.end(), items, items + count);
    return push({PlistValue::Kind::Array, 0, first, static_cast<quint32>(count)});
}

BinaryPlistWriter::Ref BinaryPlistWriter::addDictionary(const Ref *keys, const Ref *values, qsizetype count)
{
    const auto first = static_cast<quint32>(m_refs.size());
    // All keys come before all values, as the format wants them, so finish() can copy the run
    // unchanged. Two entries lie as k0 k1 v0 v1, and the value of entry i is at first + count + i.
    m_refs.insert(m_refs.end(), keys, keys + count);
    m_refs.insert(m_refs.end(), values, values + count);
    return push({PlistValue::Kind::Dictionary, 0, first, static_cast<quint32>(count)});
}

BinaryPlistWriter::Ref BinaryPlistWriter::addDictionary(const QList<Ref> &keys, const QList<Ref> &values)
{
    // The shorter list decides, so the pointer form never reads past either: three keys and two
    // values give two entries.
    return addDictionary(keys.constData(), values.constData(), qMin(keys.size(), values.size()));
}

BinaryPlistWriter::Ref BinaryPlistWriter::add(const PlistValue &value)
{
    switch (value.kind()) {
    case PlistValue::Kind::Invalid:
        return addString(QString());
    case PlistValue::Kind::Bool:
        return addBool(value.toBool());
    case PlistValue::Kind::Integer:
        return addInteger(value.toInteger());
    case PlistValue::Kind::UnsignedInteger:
        return addUnsignedInteger(value.toUnsignedInteger());
    case PlistValue::Kind::Real32:
        return addReal32(static_cast<float>(value.toReal()));
    case PlistValue::Kind::Real64:
        return addReal64(value.toReal());
    case PlistValue::Kind::Date:
        return addDate(value.toReal());
    case PlistValue::Kind::Data:
        return addData(value.toData());
    case PlistValue::Kind::String:
        return addString(value.toString());
    case PlistValue::Kind::Uid:
        return addUid(value.toUid());
    case PlistValue::Kind::Array: {
        // Collected locally because add() recurses: a nested container puts its own run into
        // m_refs meanwhile, and this array's run must be contiguous. Children thus get their
        // indices before their container.
        QList<Ref> items;
        items.reserve(value.items().size());
        for (const PlistValue &item : value.items())
            items.append(add(item));
        return addArray(items);
    }
    case PlistValue::Kind::Dictionary: {
        QList<Ref> keys;
        QList<Ref> values;
        for (qsizetype i = 0; i < value.keys().size(); ++i) {
            keys.append(addString(value.keys().at(i)));
            values.append(add(value.items().at(i)));
        }
        return addDictionary(keys, values);
    }
    }
    return addString(QString());
}

QByteArray BinaryPlistWriter::finish(Ref root) const
{
    return finish(root, {});
}

QByteArray BinaryPlistWriter::finish(Ref root, const Progress &progress) const
{
    const quint64 objectCount = m_objects.size();
    // Measured in objects, references and offsets laid out (the archive's list of every object is one
    // object with millions of references), told some sixty times along the way.
    const quint64 work = 2 * objectCount + m_refs.size();
    // At least 1, as a list with less than 64 units of work would otherwise divide to 0.
    const quint64 reportEvery = std::max<quint64>(1, work / 64);
    quint64 done = 0;
    quint64 nextReport = reportEvery;
    bool stopped = false;
    // Counts work and answers whether to go on. Once progress has refused, it is not called again
    // from here and each later call answers false.
    const auto laidOut = [&](quint64 amount) {
        done += amount;
        if (!progress || stopped || done < nextReport)
            return !stopped;
        nextReport = done + reportEvery;
        stopped = !progress(qint64(done), qint64(work));
        return !stopped;
    };
    if (progress && !progress(0, qint64(work)))
        return {};
    // Sized for the highest index, not the count: 256 objects still fit one byte, 257 need two.
    // The test for 0 keeps the subtraction from wrapping round.
    const int refSize = bytesFor(objectCount == 0 ? 0 : objectCount - 1);

    // Markers, scalars and offsets take at most 9 + 8 bytes an object; text two bytes a character.
    quint64 expected = 8 + objectCount * 17 + m_refs.size() * quint64(refSize) + 64;
    for (const QString &text : m_strings)
        expected += quint64(text.size()) * 2;
    for (const QByteArray &data : m_data)
        expected += quint64(data.size());
    Sink out;
    out.bytes.reserve(static_cast<qsizetype>(expected));
    out.append("bplist00", 8);
    std::vector<quint64> offsets;
    offsets.reserve(objectCount);

    auto appendRefs = [&](quint32 first, quint32 count) {
        for (quint32 i = 0; i < count; ++i) {
            appendBigEndian(out, m_refs[first + i], refSize);
            // Reports after each 65536 references, so that one huge array still shows progress;
            // the rest is counted after the loop. A refusal here does not break off the run but is
            // seen at the next check of laidOut() or stopped.
            if ((i & 0xFFFF) == 0xFFFF)
                laidOut(0x10000);
        }
        laidOut(count & 0xFFFF);
    };

    for (const Object &object : m_objects) {
        if (!laidOut(1))
            return {};
        // Noted before the marker is written, so entry i of the offset table is where object i
        // begins; the first is 8, just past the header.
        offsets.push_back(static_cast<quint64>(out.size()));
        switch (object.kind) {
        case PlistValue::Kind::Invalid:
            break;
        case PlistValue::Kind::Bool:
            out.append(static_cast<char>(object.bits ? 0x09 : 0x08));
            break;
        case PlistValue::Kind::Integer: {
            const auto value = static_cast<qint64>(object.bits);
            // Readers take the short forms as unsigned, so a negative value needs all eight bytes:
            // 200 becomes 10 C8, while -1 becomes 13 and eight bytes FF.
            const int size = value < 0 ? 8 : bytesFor(object.bits);
            out.append(static_cast<char>(0x10 | log2Size(size)));
            appendBigEndian(out, object.bits, size);
            break;
        }
        case PlistValue::Kind::UnsignedInteger:
            // The low digit 4 means 2^4 = 16 bytes; the upper eight are zero because the value has
            // 64 bits.
            out.append(static_cast<char>(0x14));
            appendBigEndian(out, 0, 8);
            appendBigEndian(out, object.bits, 8);
            break;
        case PlistValue::Kind::Real32:
            out.append(static_cast<char>(0x22));
            appendBigEndian(out, object.bits, 4);
            break;
        case PlistValue::Kind::Real64:
            out.append(static_cast<char>(0x23));
            appendBigEndian(out, object.bits, 8);
            break;
        case PlistValue::Kind::Date:
            out.append(static_cast<char>(0x33));
            appendBigEndian(out, object.bits, 8);
            break;
        case PlistValue::Kind::Data: {
            const QByteArray &data = m_data[object.bits];
            appendCountedMarker(out, 0x40, static_cast<quint64>(data.size()));
            out.append(data);
            break;
        }
        case PlistValue::Kind::String: {
            const QString &text = m_strings[object.bits];
            if (isAscii(text)) {
                appendCountedMarker(out, 0x50, static_cast<quint64>(text.size()));
                out.append(text.toLatin1());
            } else {
                // The count is in UTF-16 units, not bytes: a lone U+00E9 gives 61 00 E9, and a
                // character outside the basic plane counts as two.
                appendCountedMarker(out, 0x60, static_cast<quint64>(text.size()));
                for (const QChar c : text)
                    appendBigEndian(out, c.unicode(), 2);
            }
            break;
        }
        case PlistValue::Kind::Uid: {
            const int size = bytesFor(object.bits);
            // Unlike integers, a UID stores its width less one, not the exponent: 300 becomes 81
            // 01 2C, and a four-byte value starts with 83.
            out.append(static_cast<char>(0x80 | (size - 1)));
            appendBigEndian(out, object.bits, size);
            break;
        }
        case PlistValue::Kind::Array:
            appendCountedMarker(out, 0xA0, object.count);
            appendRefs(object.first, object.count);
            break;
        case PlistValue::Kind::Dictionary:
            appendCountedMarker(out, 0xD0, object.count);
            // The marker counts entries, but each entry has two references.
            appendRefs(object.first, object.count * 2);
            break;
        }
    }

    const auto offsetTableOffset = static_cast<quint64>(out.size());
    // Each object starts before the table does, so a width that holds the table's own position
    // holds every offset.
    const int offsetSize = bytesFor(offsetTableOffset);
    for (const quint64 offset : offsets) {
        appendBigEndian(out, offset, offsetSize);
        if (!laidOut(1))
            return {};
    }

    // Trailer: six unused bytes, the two sizes, object count, top object, offset-table position.
    out.append(6, '\0');
    // Together with the six zero bytes the trailer is 32 bytes long. Readers find it by counting
    // back from the end, so nothing may be appended after it.
    out.append(static_cast<char>(offsetSize));
    out.append(static_cast<char>(refSize));
    appendBigEndian(out, objectCount, 8);
    appendBigEndian(out, root, 8);
    appendBigEndian(out, offsetTableOffset, 8);
    // Tells the full amount even if the last step fell short of a report, and gives the caller a
    // last chance to refuse the result.
    if (stopped || (progress && !progress(qint64(work), qint64(work))))
        return {};
    return std::move(out.bytes);
}

QByteArray BinaryPlistWriter::write(const PlistValue &root)
{
    BinaryPlistWriter writer;
    const Ref top = writer.add(root);
    return writer.finish(top);
}
