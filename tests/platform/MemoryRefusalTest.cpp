// The program's own memory requests are refused a little before the room runs out; wherever a refusal
// falls in the encoding of a plan it unwinds to the stretch that asked, also where it falls inside the
// growth of one of Qt's hash tables, whose functions must not throw.
#include <gtest/gtest.h>

#include "platform/KeyedArchiver.h"
#include "platform/MemoryShortage.h"

#include <QList>

#include <cstdlib>
#include <new>

namespace {

// Set while a test presses the memory on its own thread: only the code it calls meets the program's
// allocation function.
thread_local bool t_pressed = false;

// The sanitizer build keeps its own allocation function, as the program does there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnAllocation = false;
#else
constexpr bool kOwnAllocation = true;
#endif

} // namespace

#if !defined(__SANITIZE_ADDRESS__)
void *operator new(std::size_t size)
{
    if (t_pressed)
        return MemoryShortage::allocate(size);
    if (void *block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}
#endif

namespace {

using Stage = MemoryShortage::Stage;

// A record of named fields, some of them records of their own.
class Fields : public KeyedArchivable
{
public:
    QString archiveClassName() const override { return QStringLiteral("Fields"); }
    void encodeWithCoder(KeyedArchiver &coder) const override
    {
        for (qsizetype i = 0; i < values.size(); ++i)
            coder.encodeObject(values.at(i), QStringLiteral("field%1").arg(i));
    }
    void initWithCoder(KeyedUnarchiver &) override {}

    QList<ArchiveValue> values;
};

class MemoryRefusalTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        t_pressed = false;
        MemoryShortage::setProbeForTesting({});
    }

    // A plan's worth of records in small: enough distinct texts, numbers and records that each of the
    // archive's tables grows past its first blocks.
    static std::shared_ptr<Fields> plan()
    {
        auto root = std::make_shared<Fields>();
        QList<ArchiveValue> rows;
        for (int i = 0; i < 150; ++i) {
            auto row = std::make_shared<Fields>();
            row->values = {ArchiveValue::fromString(QStringLiteral("Task %1").arg(i)), ArchiveValue::fromInt64(1000 + i),
                           ArchiveValue::fromDouble(i / 4.0)};
            rows.append(ArchiveValue::fromObject(row));
        }
        root->values = {ArchiveValue::fromString(QStringLiteral("Plan")), ArchiveValue::fromList(rows)};
        return root;
    }

    // Encodes `root` with the program's allocation function, the room refused from the `refusedFrom`th
    // look at it on (none where 0); false where the encode ran out of memory. `looks` counts the looks.
    static bool encode(const KeyedArchivable &root, int refusedFrom, int *looks, QByteArray *data)
    {
        *looks = 0;
        MemoryShortage::setProbeForTesting([looks, refusedFrom](Stage stage) {
            if (stage == Stage::Room && ++*looks >= refusedFrom && refusedFrom > 0)
                throw std::bad_alloc();
        });
        const bool encoded = MemoryShortage::run([&] {
            t_pressed = true;
            *data = KeyedArchiver::archivedDataWithRootObject(root);
            t_pressed = false;
        });
        t_pressed = false;
        MemoryShortage::setProbeForTesting({});
        return encoded;
    }
};

// Refused at each of its requests in turn, the encode fails with the reason every time (and does not
// end the program), and with room it then writes what it wrote before.
TEST_F(MemoryRefusalTest, AnEncodeRefusedAtAnyRequestUnwindsToItsStretch)
{
    if (!kOwnAllocation)
        GTEST_SKIP() << "needs the program's allocation function";
    const std::shared_ptr<Fields> root = plan();
    int requests = 0;
    QByteArray expected;
    ASSERT_TRUE(encode(*root, 0, &requests, &expected));
    ASSERT_GT(requests, 100);
    for (int refusedFrom = 1; refusedFrom <= requests; ++refusedFrom) {
        SCOPED_TRACE(refusedFrom);
        int looks = 0;
        QByteArray data;
        ASSERT_FALSE(encode(*root, refusedFrom, &looks, &data));
    }
    int looks = 0;
    QByteArray again;
    ASSERT_TRUE(encode(*root, 0, &looks, &again));
    EXPECT_EQ(again, expected);
}

// A refusal inside a hash table's growth is thrown at its end: the entry is in, the table whole.
TEST_F(MemoryRefusalTest, ARefusalInsideAHashTableGrowthIsThrownAtItsEnd)
{
    if (!kOwnAllocation)
        GTEST_SKIP() << "needs the program's allocation function";
    QHash<QString, int> table;
    MemoryShortage::setProbeForTesting([](Stage stage) {
        if (stage == Stage::Room)
            throw std::bad_alloc();
    });
    t_pressed = true;
    bool refused = false;
    try {
        MemoryShortage::growing([&] { table.insert(QStringLiteral("first"), 1); });
    } catch (const std::bad_alloc &) {
        refused = true;
    }
    t_pressed = false;
    MemoryShortage::setProbeForTesting({});
    EXPECT_TRUE(refused);
    EXPECT_EQ(table.value(QStringLiteral("first")), 1);
    // The hold ended with the growth: the next refusal is thrown where it falls.
    MemoryShortage::setProbeForTesting([](Stage stage) {
        if (stage == Stage::Room)
            throw std::bad_alloc();
    });
    EXPECT_THROW(MemoryShortage::checkRoom(1), std::bad_alloc);
}

// Qt's lists go on with the null of a refused request; reserved through the checked path, the refusal
// is a std::bad_alloc and the list stays as it was.
TEST_F(MemoryRefusalTest, AListWhoseRoomIsRefusedThrowsAndStaysUsable)
{
    QList<qint64> list{1, 2, 3};
    // More than any allocator gives.
    EXPECT_THROW(MemoryShortage::reserve(list, qsizetype(1) << 60), std::bad_alloc);
    list.append(4);
    EXPECT_EQ(list, (QList<qint64>{1, 2, 3, 4}));
    QList<qint64> empty;
    EXPECT_THROW(MemoryShortage::reserve(empty, qsizetype(1) << 60), std::bad_alloc);
    MemoryShortage::reserve(empty, 2);
    EXPECT_GE(empty.capacity(), 2);
}

} // namespace
