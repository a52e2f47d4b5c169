/*
 * Turns the bytes of a binary property list into flat tables and, on request, into a PlistValue
 * tree. BinaryPlistDocument::parse checks the trailer, then walks the offset table once, filling
 * m_objects and putting references, texts and data into side lists that the objects point into by
 * index. The accessors read those tables by Ref without a range check, so they need a parse that
 * succeeded. toValue builds the tree below one object, and BinaryPlistReader::read runs both steps
 * in turn.
 */
#include "BinaryPlistReader.h"

#include <bit>
#include <functional>
#include <limits>

namespace {

// Puts the highest byte first: 01 2C gives (1 << 8) | 0x2C = 300. Nothing is sign-extended, and
// the caller must have checked that the bytes are there.
quint64 readBigEndian(const uchar *data, int size)
{
    quint64 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | data[i];
    return value;
}

constexpr int kTrailerSize = 32;
constexpr int kHeaderSize = 8;

} // namespace

// Empties the tables, so a parse that stops halfway leaves nothing half-read, and returns false so
// that parse can leave with one return. error may be null.
bool BinaryPlistDocument::fail(QString *error, const QString &message)
{
    m_objects.clear();
    m_refs.clear();
    m_strings.clear();
    m_data.clear();
    m_root = 0;
    if (error)
        *error = message;
    return false;
}

bool BinaryPlistDocument::parse(const QByteArray &bytes, QString *error)
{
    // The same document can parse again; the side lists would otherwise keep the earlier content.
    m_objects.clear();
    m_refs.clear();
    m_strings.clear();
    m_data.clear();
    m_root = 0;

    const auto size = static_cast<quint64>(bytes.size());
    // Seven characters are compared, so the version digit after "bplist0" may be anything.
    if (size < kHeaderSize || !bytes.startsWith("bplist0"))
        return fail(error, QStringLiteral("The data is not a binary property list."));
    // At least 8 + 32 + 1 = 41 bytes, which also keeps the trailer from reaching into the header.
    if (size < kHeaderSize + kTrailerSize + 1)
        return fail(error, QStringLiteral("The property list is truncated."));

    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const uchar *trailer = data + size - kTrailerSize;
    // The trailer's first six bytes are not read. After them come the width of an offset table
    // entry, the width of a reference, and three 8-byte numbers.
    const int offsetSize = trailer[6];
    const int refSize = trailer[7];
    const quint64 objectCount = readBigEndian(trailer + 8, 8);
    const quint64 topObject = readBigEndian(trailer + 16, 8);
    const quint64 tableOffset = readBigEndian(trailer + 24, 8);
    // The offset table ends where the trailer starts. The check below divides the table's length
    // by the entry width instead of multiplying the count, which could overflow: 40 bytes at width
    // 2 leave room for 20 objects.
    const quint64 tableEnd = size - kTrailerSize;

    // A damaged or cut trailer shows up as sizes and positions that do not fit the file.
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || tableOffset <= kHeaderSize
        || tableOffset > tableEnd || objectCount == 0 || objectCount > tableOffset - kHeaderSize
        || objectCount > (tableEnd - tableOffset) / static_cast<quint64>(offsetSize)
        || objectCount > std::numeric_limits<quint32>::max() || topObject >= objectCount)
        return fail(error, QStringLiteral("The property list is truncated or damaged: its trailer does not "
                                          "fit the file."));

    const quint64 areaEnd = tableOffset; // objects lie between the header and the offset table
    // Objects laid end to end stay within areaEnd, so twice that is generous, yet it stops a small
    // file whose offsets all point at one large object from being copied again and again. With
    // areaEnd 1000, three objects sharing one 900-byte text claim 2700 bytes and fail against
    // 2000.
    const quint64 budget = 2 * areaEnd; // bytes that all objects together may claim
    quint64 claimed = 0;

    // Sized before the loop, so the Object reference taken in each round stays valid.
    m_objects.resize(objectCount);
    // Room for every reference the object area could hold, taken at once: growing by doubling moved
    // the references of a large plan several times over. Pages never written cost no memory.
    m_refs.reserve(static_cast<size_t>((areaEnd - kHeaderSize) / static_cast<quint64>(refSize)));
    for (quint64 index = 0; index < objectCount; ++index) {
        const quint64 offset = readBigEndian(data + tableOffset + index * offsetSize, offsetSize);
        if (offset < kHeaderSize || offset >= areaEnd)
            return fail(error, QStringLiteral("Object %1 lies outside the property list.").arg(index));

        // position never passes areaEnd, so the subtraction in available cannot wrap. Comparing
        // with what is left, rather than adding to position, also holds for lengths near 2^64.
        quint64 position = offset;
        auto available = [&](quint64 wanted) { return wanted <= areaEnd - position; };
        const auto damaged = [&](const char *what) {
            return fail(error, QStringLiteral("Object %1 of the property list is damaged: %2.")
                                   .arg(index)
                                   .arg(QLatin1String(what)));
        };

        // The high half of the marker gives the kind, the low half a length or a width: 0xA3 is an
        // array of 3 items.
        const uchar marker = data[position++];
        const int high = marker >> 4;
        const int low = marker & 0x0F;

        quint64 count = low;
        const bool counted = high == 0x4 || high == 0x5 || high == 0x6 || high == 0xA || high == 0xD;
        // A low half of 15 says that the length follows as an integer of its own: in 5F 10 14 the
        // 10 announces one byte, and 0x14 makes a text of 20 characters.
        if (counted && low == 0x0F) {
            if (!available(1))
                return damaged("its length is cut off");
            const uchar countMarker = data[position++];
            if ((countMarker >> 4) != 0x1 || (countMarker & 0x0F) > 3)
                return damaged("its length is not an integer");
            const int countSize = 1 << (countMarker & 0x0F);
            if (!available(countSize))
                return damaged("its length is cut off");
            count = readBigEndian(data + position, countSize);
            position += countSize;
        }

        Object &object = m_objects[index];
        switch (high) {
        case 0x0:
            // Only false (0x08) and true (0x09) are taken from this group.
            if (low != 0x8 && low != 0x9)
                return damaged("unsupported kind of object");
            object.kind = Kind::Bool;
            object.bits = low == 0x9 ? 1 : 0;
            break;
        case 0x1: {
            if (low > 4)
                return damaged("unsupported integer width");
            const int width = 1 << low;
            if (!available(width))
                return damaged("it is cut off");
            // Shorter numbers are zero-extended, so a one-byte FF is 255; only the 8-byte form can
            // be negative here.
            if (width <= 8) {
                object.kind = Kind::Integer;
                object.bits = readBigEndian(data + position, width);
            } else {
                const quint64 upper = readBigEndian(data + position, 8);
                const quint64 lower = readBigEndian(data + position + 8, 8);
                // Sixteen bytes are accepted only if the number fits 64 bits. An upper half of
                // zero makes it unsigned, as for 2^63; an upper half of all ones over a set top
                // bit is a sign-extended negative, as in -1, which is sixteen FF bytes.
                if (upper == 0) {
                    object.kind = Kind::UnsignedInteger;
                } else if (upper == ~quint64(0) && (lower >> 63) != 0) {
                    object.kind = Kind::Integer;
                } else {
                    return damaged("integer out of range");
                }
                object.bits = lower;
            }
            position += width;
            break;
        }
        case 0x2:
        case 0x3: {
            // A low half of 2 means 4 bytes and 3 means 8; a date has to have 8.
            if ((high == 0x2 && low != 2 && low != 3) || (high == 0x3 && low != 3))
                return damaged("unsupported real width");
            const int width = 1 << low;
            if (!available(width))
                return damaged("it is cut off");
            const quint64 raw = readBigEndian(data + position, width);
            const double value = width == 4 ? static_cast<double>(std::bit_cast<float>(static_cast<quint32>(raw)))
                                            : std::bit_cast<double>(raw);
            object.kind = high == 0x3 ? Kind::Date : (width == 4 ? Kind::Real32 : Kind::Real64);
            // A 4-byte real is stored as a double too, so realValue decodes reals and dates alike
            // and the kind remembers the width.
            object.bits = std::bit_cast<quint64>(value);
            position += width;
            break;
        }
        case 0x4:
            if (!available(count))
                return damaged("its data is cut off");
            object.kind = Kind::Data;
            // For data and text, bits is an index into a side list, read before the append so that
            // it names the new entry.
            object.bits = m_data.size();
            m_data.emplace_back(reinterpret_cast<const char *>(data + position), static_cast<qsizetype>(count));
            position += count;
            break;
        case 0x5:
            if (!available(count))
                return damaged("its text is cut off");
            object.kind = Kind::String;
            object.bits = m_strings.size();
            m_strings.push_back(QString::fromLatin1(reinterpret_cast<const char *>(data + position),
                                                    static_cast<qsizetype>(count)));
            position += count;
            break;
        case 0x6: {
            // count is in 16-bit units, not bytes. Halving what is left avoids doubling a count
            // that could overflow.
            if (count > (areaEnd - position) / 2)
                return damaged("its text is cut off");
            QString text(static_cast<qsizetype>(count), Qt::Uninitialized);
            QChar *characters = text.data();
            for (quint64 i = 0; i < count; ++i)
                characters[i] = QChar(static_cast<char16_t>(readBigEndian(data + position + 2 * i, 2)));
            object.kind = Kind::String;
            object.bits = m_strings.size();
            m_strings.push_back(std::move(text));
            position += 2 * count;
            break;
        }
        case 0x8: {
            // Here the low half is the width less one: 0x80 is followed by one byte, 0x83 by four.
            const int width = low + 1;
            if (width > 8)
                return damaged("unsupported reference width");
            if (!available(width))
                return damaged("it is cut off");
            object.kind = Kind::Uid;
            object.bits = readBigEndian(data + position, width);
            position += width;
            break;
        }
        case 0xA:
        case 0xD: {
            // A dictionary stores all its key references and then all its values: two entries lie
            // as k0 k1 v0 v1. The test of count against areaEnd is needed because the doubling can
            // wrap: a count of 2^63 would give a refCount of 0.
            const quint64 refCount = high == 0xD ? 2 * count : count;
            if (count > areaEnd || refCount > (areaEnd - position) / static_cast<quint64>(refSize))
                return damaged("its references are cut off");
            object.kind = high == 0xD ? Kind::Dictionary : Kind::Array;
            object.first = static_cast<quint32>(m_refs.size());
            object.count = static_cast<quint32>(count);
            for (quint64 i = 0; i < refCount; ++i) {
                const quint64 ref = readBigEndian(data + position + i * refSize, refSize);
                // Checked once here, so that the stored references can index m_objects without
                // another test.
                if (ref >= objectCount)
                    return fail(error, QStringLiteral("Object %1 of the property list refers to object %2, "
                                                      "which does not exist.")
                                           .arg(index)
                                           .arg(ref));
                m_refs.push_back(static_cast<Ref>(ref));
            }
            position += refCount * refSize;
            break;
        }
        default:
            return damaged("unsupported kind of object");
        }

        claimed += position - offset;
        if (claimed > budget)
            return fail(error, QStringLiteral("The objects of the property list overlap: they claim more "
                                              "bytes than the file holds."));
    }

    // A key may refer to an object further down the table, so the kinds can be checked only after
    // all objects are read. toValue relies on this when it takes a key's text without building the
    // key.
    for (const Object &object : m_objects) {
        if (object.kind != Kind::Dictionary)
            continue;
        for (quint32 i = 0; i < object.count; ++i) {
            if (m_objects[m_refs[object.first + i]].kind != Kind::String)
                return fail(error, QStringLiteral("A dictionary of the property list has a key that is not "
                                                  "text."));
        }
    }

    m_root = static_cast<Ref>(topObject);
    return true;
}

// ref must belong to a parsed list. An unsigned number above the signed range comes out negative,
// and other kinds give 0.
qint64 BinaryPlistDocument::integerValue(Ref ref) const
{
    const Object &object = m_objects[ref];
    return object.kind == Kind::Integer || object.kind == Kind::UnsignedInteger ? static_cast<qint64>(object.bits)
                                                                               : 0;
}

quint64 BinaryPlistDocument::unsignedValue(Ref ref) const
{
    const Object &object = m_objects[ref];
    return object.kind == Kind::Integer || object.kind == Kind::UnsignedInteger ? object.bits : 0;
}

double BinaryPlistDocument::realValue(Ref ref) const
{
    const Object &object = m_objects[ref];
    switch (object.kind) {
    case Kind::Real32:
    case Kind::Real64:
    case Kind::Date:
        return std::bit_cast<double>(object.bits);
    case Kind::Integer:
        // Without the signed cast first, -1 would become about 1.8e19.
        return static_cast<double>(static_cast<qint64>(object.bits));
    case Kind::UnsignedInteger:
        return static_cast<double>(object.bits);
    default:
        return 0.0;
    }
}

quint64 BinaryPlistDocument::uidValue(Ref ref) const
{
    const Object &object = m_objects[ref];
    return object.kind == Kind::Uid ? object.bits : 0;
}

// The reference points into the document, so it is good only until the next parse or the
// document's end. Other kinds give an empty text.
const QString &BinaryPlistDocument::stringValue(Ref ref) const
{
    static const QString empty;
    const Object &object = m_objects[ref];
    return object.kind == Kind::String ? m_strings[object.bits] : empty;
}

const QByteArray &BinaryPlistDocument::dataValue(Ref ref) const
{
    static const QByteArray empty;
    const Object &object = m_objects[ref];
    return object.kind == Kind::Data ? m_data[object.bits] : empty;
}

// For a dictionary this is the number of entries, half the number of its references.
qsizetype BinaryPlistDocument::count(Ref ref) const
{
    const Object &object = m_objects[ref];
    return object.kind == Kind::Array || object.kind == Kind::Dictionary ? object.count : 0;
}

// index must lie between 0 and count - 1; a larger one would pick up a reference of another object
// or run past the list.
BinaryPlistDocument::Ref BinaryPlistDocument::item(Ref array, qsizetype index) const
{
    return m_refs[m_objects[array].first + index];
}

BinaryPlistDocument::Ref BinaryPlistDocument::valueAt(Ref dictionary, qsizetype index) const
{
    const Object &object = m_objects[dictionary];
    // The values follow the keys: with 3 entries, the value of entry 1 is at first + 3 + 1.
    return m_refs[object.first + object.count + index];
}

// Starts at hint and wraps around, so a good guess of the key's place costs one comparison: with 5
// keys and hint 3 the order is 3, 4, 0, 1, 2. A hint out of range starts at 0. The index returned
// is the one valueAt takes.
qsizetype BinaryPlistDocument::findKey(Ref dictionary, QStringView key, qsizetype hint) const
{
    const Object &object = m_objects[dictionary];
    if (object.kind != Kind::Dictionary || object.count == 0)
        return -1;
    const qsizetype count = object.count;
    if (hint < 0 || hint >= count)
        hint = 0;
    for (qsizetype step = 0; step < count; ++step) {
        const qsizetype index = (hint + step) % count;
        if (stringValue(m_refs[object.first + index]) == key)
            return index;
    }
    return -1;
}

std::optional<PlistValue> BinaryPlistDocument::toValue(Ref ref, QString *error) const
{
    // This also catches a document whose parse failed, as its table is empty and no reference is
    // in range.
    if (ref >= m_objects.size()) {
        if (error)
            *error = QStringLiteral("Reference %1 is out of range.").arg(ref);
        return std::nullopt;
    }
    // InProgress marks the objects between the starting one and the current one. Meeting such an
    // object again means that it contains itself and would recurse without end.
    enum : quint8 { Unvisited, InProgress, Done };
    std::vector<quint8> state(m_objects.size(), Unvisited);
    std::vector<PlistValue> done(m_objects.size());
    QString message;

    // Finished objects are shared, so a list that names the same object many times stays small.
    std::function<bool(Ref, int)> build = [&](Ref current, int depth) -> bool {
        if (state[current] == Done)
            return true;
        if (state[current] == InProgress) {
            message = QStringLiteral("The property list refers back to object %1, which contains itself.")
                          .arg(current);
            return false;
        }
        // Each level is a nested call of build, so the limit keeps deep nesting from using up the
        // stack. The starting object has depth 0.
        if (depth > kMaximumDepth) {
            message = QStringLiteral("The property list nests deeper than %1 levels.").arg(kMaximumDepth);
            return false;
        }
        state[current] = InProgress;
        const Object &object = m_objects[current];
        PlistValue value;
        switch (object.kind) {
        case Kind::Invalid:
            break;
        case Kind::Bool:
            value = PlistValue::boolean(object.bits != 0);
            break;
        case Kind::Integer:
            value = PlistValue::integer(static_cast<qint64>(object.bits));
            break;
        case Kind::UnsignedInteger:
            value = PlistValue::unsignedInteger(object.bits);
            break;
        case Kind::Real32:
            // parse widened this value from a float, so narrowing it again loses nothing.
            value = PlistValue::real32(static_cast<float>(std::bit_cast<double>(object.bits)));
            break;
        case Kind::Real64:
            value = PlistValue::real64(std::bit_cast<double>(object.bits));
            break;
        case Kind::Date:
            value = PlistValue::date(std::bit_cast<double>(object.bits));
            break;
        case Kind::Data:
            value = PlistValue::data(m_data[object.bits]);
            break;
        case Kind::String:
            value = PlistValue::string(m_strings[object.bits]);
            break;
        case Kind::Uid:
            value = PlistValue::uid(object.bits);
            break;
        case Kind::Array: {
            value = PlistValue::array();
            for (quint32 i = 0; i < object.count; ++i) {
                const Ref child = m_refs[object.first + i];
                if (!build(child, depth + 1))
                    return false;
                // build answered true, so done[child] is filled; the copy shares its contents with
                // the original.
                value.append(done[child]);
            }
            break;
        }
        case Kind::Dictionary: {
            value = PlistValue::dictionary();
            for (quint32 i = 0; i < object.count; ++i) {
                const Ref child = m_refs[object.first + object.count + i];
                if (!build(child, depth + 1))
                    return false;
                // Keys fill the first half of the references and values the second. A key repeated
                // in the file stays repeated, as appendEntry does not look for it.
                value.appendEntry(stringValue(m_refs[object.first + i]), done[child]);
            }
            break;
        }
        }
        done[current] = std::move(value);
        state[current] = Done;
        return true;
    };

    if (!build(ref, 0)) {
        if (error)
            *error = message;
        return std::nullopt;
    }
    return done[ref];
}

// Either step can fail; the answer is then empty and the reason is in error. The document lives
// only for this call, and the value does not depend on it.
std::optional<PlistValue> BinaryPlistReader::read(const QByteArray &bytes, QString *error)
{
    BinaryPlistDocument document;
    if (!document.parse(bytes, error))
        return std::nullopt;
    return document.toValue(document.root(), error);
}
