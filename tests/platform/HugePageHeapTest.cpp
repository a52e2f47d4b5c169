#include "platform/HugePageHeap.h"
#include "platform/HeapReserve.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <malloc.h>
#include <unistd.h>

namespace {

const char kChild[] = "VELMORA_TEST_HUGE_PAGES_CHILD";

bool systemOffersHugePages()
{
    QFile setting(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    if (!setting.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = setting.readAll();
    return line.contains("[always]") || line.contains("[madvise]");
}

// Run in a child: says who it is, asks for the restart, and says it again (a restarted program says it
// twice in one process, the second time with the allocator told).
TEST(HugePageHeapChild, Restart)
{
    if (!qEnvironmentVariableIsSet(kChild))
        GTEST_SKIP() << "run by HugePageHeap.RestartsOnceWithTheAllocatorTold";
    std::vector<std::string> arguments = testing::internal::GetArgvs();
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const char *tunables = std::getenv("GLIBC_TUNABLES");
    std::printf("pid=%d told=%d tunables=%s\n", int(::getpid()), int(hugepageheap::allocatorTold()), tunables ? tunables : "");
    std::fflush(stdout);
    hugepageheap::restartWithHugePages(argv.data());
}

TEST(HugePageHeap, RestartsOnceWithTheAllocatorTold)
{
    if (!systemOffersHugePages())
        GTEST_SKIP() << "this system gives no huge pages on request: the program starts as it is";
    const struct
    {
        const char *tunables; // nullptr: unset
        int lines;            // 2: restarted in the same process
        const char *after;    // the allocator's settings the program runs with
    } cases[] = {
        {nullptr, 2, "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.check=0", 2, "glibc.malloc.check=0:glibc.malloc.hugetlb=1"},
        // A choice made by whoever started the program stands.
        {"glibc.malloc.hugetlb=0", 1, "glibc.malloc.hugetlb=0"},
    };
    for (const auto &c : cases) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kChild), QStringLiteral("1"));
        environment.remove(QStringLiteral("GLIBC_TUNABLES"));
        if (c.tunables)
            environment.insert(QStringLiteral("GLIBC_TUNABLES"), QString::fromLatin1(c.tunables));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=HugePageHeapChild.Restart")});
        ASSERT_TRUE(child.waitForFinished(30000)) << (c.tunables ? c.tunables : "unset");
        EXPECT_EQ(child.exitCode(), 0);
        const QString output = QString::fromLocal8Bit(child.readAllStandardOutput());
        QList<QRegularExpressionMatch> said;
        for (auto it = QRegularExpression(QStringLiteral("pid=(\\d+) told=(\\d) tunables=(\\S*)")).globalMatch(output);
             it.hasNext();)
            said.append(it.next());
        ASSERT_EQ(said.size(), c.lines) << output.toStdString();
        EXPECT_EQ(said.first().captured(1), said.last().captured(1)) << "the same process";
        EXPECT_EQ(said.last().captured(2), QStringLiteral("1"));
        EXPECT_EQ(said.last().captured(3), QString::fromLatin1(c.after));
    }
}

} // namespace

namespace {

// AddressSanitizer brings its own allocator: glibc's heap, which the program's small blocks would
// come from, is then not used at all.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kGlibcAllocator = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kGlibcAllocator = false;
#else
constexpr bool kGlibcAllocator = true;
#endif
#else
constexpr bool kGlibcAllocator = true;
#endif

// What the allocator holds for the program: its heap in use and its own mapped blocks.
size_t allocatorInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

} // namespace

// A table a save grows to megabytes leaves the allocator's heap as it was: its big blocks come from the
// system. Small blocks still come from the heap.
TEST(HugePageHeap, BigTableBlocksStayOutOfTheHeap)
{
    if (!kGlibcAllocator)
        GTEST_SKIP() << "AddressSanitizer replaces glibc's allocator, whose heap this measures";
    const size_t before = allocatorInUse();
    {
        std::vector<quint32, hugepageheap::SystemBlockAllocator<quint32>> table;
        for (quint32 i = 0; i < 4'000'000; ++i)
            table.push_back(i);
        EXPECT_LT(allocatorInUse(), before + hugepageheap::kSystemBlockBytes);
        EXPECT_EQ(table.back(), 3'999'999u);
        EXPECT_EQ(table.front(), 0u);
    }
    void *small = hugepageheap::allocateBlock(4096);
    EXPECT_GE(allocatorInUse(), before + 4096);
    hugepageheap::freeBlock(small, 4096);
}

namespace {

// Taken, touched and let go, the reserve's memory stays with the allocator for the next allocations
// rather than going back to the system (where each page would be faulted in and zeroed again).
TEST(HeapReserve, LeavesItsMemoryWithTheAllocator)
{
    if (!kGlibcAllocator)
        GTEST_SKIP() << "AddressSanitizer replaces glibc's allocator, whose heap this measures";
    constexpr std::size_t kBytes = std::size_t(32) << 20;
    const std::size_t before = hugepageheap::HeapReserve::heapFree();
    {
        hugepageheap::HeapReserve reserve;
        ASSERT_TRUE(reserve.grow(kBytes / 2));
        ASSERT_TRUE(reserve.grow(kBytes / 2));
        EXPECT_GE(reserve.held(), kBytes);
        reserve.release();
        EXPECT_EQ(reserve.held(), 0u);
    }
    // The reserve may have taken what was already free in the heap; either way the heap now holds at
    // least the reserve's size free, and no less than it held before.
    EXPECT_GE(hugepageheap::HeapReserve::heapFree(), std::max(before, kBytes) - (std::size_t(1) << 20));
}

// Every window takes a reserve: the piece that stays taken is one for the program, not one per window
// (and the sanitizer build's leak check at exit finds it still reachable).
TEST(HeapReserve, ManyReservesKeepOnePieceBetweenThem)
{
    const auto used = [] { return std::size_t(mallinfo2().uordblks); };
    const std::size_t before = used();
    for (int window = 0; window < 200; ++window) {
        hugepageheap::HeapReserve reserve;
        ASSERT_TRUE(reserve.grow(std::size_t(1) << 20));
        reserve.release();
    }
    if (kGlibcAllocator) {
        EXPECT_LT(used(), before + (std::size_t(256) << 10));
    }
}

} // namespace
