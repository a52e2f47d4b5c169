/*
 * Checks that the binary property list writer and reader agree with each other and with fixed byte
 * sequences, and that the reader answers broken input with an error. One sample tree feeds the
 * round trip, the truncation test and the byte damage test, so a value added to it widens all
 * three. Lists the writer would not produce are put together by hand: object bytes go through
 * craft, which works out their offsets, or straight to assemble when the offsets themselves must
 * be wrong.
 */
#include <gtest/gtest.h>

#include "platform/BinaryPlistReader.h"
#include "platform/BinaryPlistWriter.h"

#include <limits>

namespace {

// Taking ints lets callers write bytes such as 0xFF, which in a braced list of char would be a
// narrowing error where char is signed.
QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int value : values)
        out.append(static_cast<char>(value));
    return out;
}

// A binary list made by hand: the objects' bytes, each object's offset, one-byte references.
QByteArray assemble(const QByteArray &objects, const QList<int> &offsets, int top = 0)
{
    // The header is eight bytes, so the first object sits at offset 8. Offsets passed in count
    // from the start of the file, not from the start of the objects.
    QByteArray out = QByteArray("bplist00") + objects;
    // Must be taken before the loop appends to out, since the table starts right after the
    // objects.
    const int tableOffset = static_cast<int>(out.size());
    for (const int offset : offsets) {
        // Two bytes, high byte first: 300 becomes 0x01 0x2C. Offsets must stay below 65536.
        out.append(static_cast<char>(offset >> 8));
        out.append(static_cast<char>(offset & 0xFF));
    }
    out.append(6, '\0');
    out.append(static_cast<char>(2)); // offset size
    out.append(static_cast<char>(1)); // reference size
    // Object count, top object and table position, each as eight big-endian bytes; they complete
    // the 32-byte trailer.
    for (const quint64 value : {quint64(offsets.size()), quint64(top), quint64(tableOffset)}) {
        for (int shift = 56; shift >= 0; shift -= 8)
            out.append(static_cast<char>((value >> shift) & 0xFF));
    }
    return out;
}

// The given objects one after the other.
QByteArray craft(const QList<QByteArray> &objects, int top = 0)
{
    QByteArray body;
    QList<int> offsets;
    for (const QByteArray &object : objects) {
        // Read before the append, so it is where this object begins: two objects of two bytes get
        // 8 and 10.
        offsets.append(8 + static_cast<int>(body.size()));
        body.append(object);
    }
    return assemble(body, offsets, top);
}

PlistValue sampleTree()
{
    // Forty elements do not fit the four-bit count in a marker, so the array needs its count
    // written as a separate integer.
    QList<PlistValue> many;
    for (int i = 0; i < 40; ++i)
        many.append(PlistValue::integer(i * 1000 - 7));
    return PlistValue::dictionary({
        {"negative", PlistValue::integer(-1)},
        {"min", PlistValue::integer(std::numeric_limits<qint64>::min())},
        {"max", PlistValue::integer(std::numeric_limits<qint64>::max())},
        {"widths", PlistValue::array({PlistValue::integer(255), PlistValue::integer(256), PlistValue::integer(65536),
                                      PlistValue::integer(4294967296LL)})},
        {"unsignedSmall", PlistValue::unsignedInteger(5)},
        {"unsignedHuge", PlistValue::unsignedInteger(std::numeric_limits<quint64>::max())},
        {"single", PlistValue::real32(0.1f)},
        {"double", PlistValue::real64(0.1)},
        {"yes", PlistValue::boolean(true)},
        {"no", PlistValue::boolean(false)},
        {"date", PlistValue::date(-12345.5)},
        {"data", PlistValue::data(QByteArray("\x00\x01\xFF" "payload that is longer than fifteen", 38))},
        {"ascii", PlistValue::string("a string longer than fifteen characters")},
        {"unicode", PlistValue::string(QString::fromUtf8("Größe 日本 \xF0\x9F\x98\x80"))},
        {"empty", PlistValue::string(QString())},
        {"uids", PlistValue::array({PlistValue::uid(0), PlistValue::uid(300), PlistValue::uid(70000)})},
        {"many", PlistValue::array(many)},
        {"nested", PlistValue::dictionary({{"inner", PlistValue::array({PlistValue::dictionary()})}})},
    });
}

} // namespace

TEST(BinaryPlist, RoundTripKeepsEveryValueAndKind)
{
    const PlistValue tree = sampleTree();
    QString error;
    const std::optional<PlistValue> read = BinaryPlistReader::read(BinaryPlistWriter::write(tree), &error);
    // Stops the test here on failure, because the lines below dereference the result.
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(*read, tree);
    // Kinds are checked on their own, so a float that came back as an equal double would not slip
    // through.
    EXPECT_EQ(read->value("single").kind(), PlistValue::Kind::Real32);
    EXPECT_EQ(read->value("double").kind(), PlistValue::Kind::Real64);
    EXPECT_EQ(read->value("unsignedSmall").kind(), PlistValue::Kind::UnsignedInteger);
    EXPECT_EQ(read->value("negative").kind(), PlistValue::Kind::Integer);
}

TEST(BinaryPlist, IntegersUseTheFormatsWidths)
{
    struct Case { PlistValue value; QByteArray encoding; };
    // The marker's low four bits give the width as a power of two: 0x11 means two bytes, and 300
    // is 0x012C.
    const Case cases[] = {
        {PlistValue::integer(7), bytesOf({0x10, 0x07})},
        {PlistValue::integer(300), bytesOf({0x11, 0x01, 0x2C})},
        // Negative: eight bytes of two's complement, never the 16-byte form.
        {PlistValue::integer(-1), bytesOf({0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
        {PlistValue::integer(-2), bytesOf({0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE})},
        {PlistValue::unsignedInteger(1),
         bytesOf({0x14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01})},
        {PlistValue::real32(1.5f), bytesOf({0x22, 0x3F, 0xC0, 0x00, 0x00})},
    };
    for (const Case &c : cases) {
        const QByteArray bytes = BinaryPlistWriter::write(c.value);
        // The value is the list's only object, so its encoding follows the eight-byte header
        // directly.
        EXPECT_EQ(bytes.mid(8, c.encoding.size()).toHex(), c.encoding.toHex());
    }
}

TEST(BinaryPlist, EveryTruncationIsRefused)
{
    const QByteArray bytes = BinaryPlistWriter::write(sampleTree());
    for (qsizetype length = 0; length < bytes.size(); ++length) {
        // Declared inside the loop so that a message from an earlier length cannot satisfy the
        // check.
        QString error;
        EXPECT_FALSE(BinaryPlistReader::read(bytes.left(length), &error)) << "length " << length;
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(BinaryPlist, DamagedBytesNeverCrash)
{
    // Every byte replaced by a few telling values: the reader answers either a list or an error.
    const QByteArray bytes = BinaryPlistWriter::write(sampleTree());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // A replacement can equal the byte already there, or change only a value, so a successful
        // read is a valid outcome too.
        for (const int replacement : {0x00, 0x0F, 0x7F, 0xFF}) {
            QByteArray damaged = bytes;
            damaged[i] = static_cast<char>(replacement);
            QString error;
            const std::optional<PlistValue> read = BinaryPlistReader::read(damaged, &error);
            EXPECT_TRUE(read.has_value() || !error.isEmpty());
        }
    }
}

TEST(BinaryPlist, MalformedListsAreRefusedWithAMessage)
{
    struct Case { const char *name; QByteArray bytes; const char *message; };
    PlistValue nested = PlistValue::array();
    for (int i = 0; i < 600; ++i)
        nested = PlistValue::array({nested});

    // Sixty objects sharing the offset of one array of 200 references: far more than the file holds.
    QByteArray bigArray = bytesOf({0xAF, 0x10, 0xC8});
    bigArray.append(200, '\0');
    // Sixty objects would make 12000 references out of a 363-byte file. The references all name
    // object 0, an array at that same offset, so the case also demands that the overlap is
    // reported rather than the loop.
    const QByteArray overlapBytes = assemble(bigArray, QList<int>(60, 8));

    const Case cases[] = {
        {"not a list", QByteArray("hello world, not a property list at all"), "not a binary property list"},
        {"reference out of range", craft({bytesOf({0xA1, 0x05})}), "does not exist"},
        {"self-containing array", craft({bytesOf({0xA1, 0x00})}), "contains itself"},
        {"two arrays in a loop", craft({bytesOf({0xA1, 0x01}), bytesOf({0xA1, 0x00})}), "contains itself"},
        {"dictionary key not text", craft({bytesOf({0xD1, 0x01, 0x01}), bytesOf({0x10, 0x01})}), "not text"},
        {"unsupported marker", craft({bytesOf({0x70})}), "damaged"},
        {"string longer than the file", craft({bytesOf({0x5F, 0x10, 0xFF, 'a'})}), "cut off"},
        {"nesting too deep", BinaryPlistWriter::write(nested), "deeper"},
        {"overlapping objects", overlapBytes, "overlap"},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(BinaryPlistReader::read(c.bytes, &error)) << c.name;
        // Matching a fragment of the message shows that the list was refused for the intended
        // reason, not for some other defect in the handmade bytes.
        EXPECT_TRUE(error.contains(QLatin1String(c.message))) << c.name << ": " << error.toStdString();
    }
}
