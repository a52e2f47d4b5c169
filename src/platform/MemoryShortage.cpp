#include "platform/MemoryShortage.h"

#include "platform/Localized.h"

#include <QFileInfo>

#include <atomic>
#include <cstdlib>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace MemoryShortage {

namespace {

// Room held back for what follows a shortage: the unwinding, the alert and the window's teardown take
// small allocations, and some of the toolkit's do not check that they got them.
constexpr size_t kReserveBytes = size_t(64) << 20;
std::atomic<void *> s_reserve{nullptr};

void *mapReserve(size_t bytes)
{
    // Address space only: its pages are never touched.
    void *block = ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

// True where the reserve was held.
bool releaseReserve()
{
    void *block = s_reserve.exchange(nullptr);
    if (block)
        ::munmap(block, kReserveBytes);
    return block;
}

// Inside a growth that must not throw (see growing): how deep, and whether a refusal waits for its end.
thread_local int t_holding = 0;
thread_local bool t_refusalHeld = false;

// A refusal of the program's own: thrown, or held back to the end of a growth that must not throw.
void refuse()
{
    if (t_holding > 0) {
        t_refusalHeld = true;
        return;
    }
    throw std::bad_alloc();
}

// Taken again only where there is as much room beside it, so that holding it is no shortage itself;
// false where there is not.
bool retakeReserve()
{
    if (s_reserve.load())
        return true;
    void *both = mapReserve(2 * kReserveBytes);
    if (!both)
        return false;
    ::munmap(static_cast<char *>(both) + kReserveBytes, kReserveBytes);
    void *expected = nullptr;
    if (!s_reserve.compare_exchange_strong(expected, both))
        ::munmap(both, kReserveBytes);
    return true;
}

// The allocator's first refusal lets the reserve go before the failure unwinds. Inside a growth that
// must not throw, the request is tried again in the room let go; without that room it fails there.
void newHandler()
{
    if (releaseReserve() && t_holding > 0) {
        t_refusalHeld = true;
        return;
    }
    throw std::bad_alloc();
}

std::function<void(Stage)> &testProbe()
{
    static std::function<void(Stage)> probe;
    return probe;
}
// Read at every request: a flag rather than the function.
std::atomic<bool> s_probeSet{false};

} // namespace

void checkRoom(std::size_t bytes)
{
    // Looked at after every few megabytes a thread asks for, so that the cost stays out of sight; at
    // every request where a test stands in for the room.
    constexpr std::size_t kCheckEvery = std::size_t(4) << 20;
    constexpr std::size_t kMargin = std::size_t(32) << 20;
    thread_local std::size_t asked = 0;
    asked += bytes;
    if (asked < kCheckEvery && !s_probeSet.load(std::memory_order_relaxed))
        return;
    asked = 0;
    bool room = true;
    try {
        probe(Stage::Room);
    } catch (const std::bad_alloc &) {
        room = false;
    }
    void *margin = room ? mapReserve(kMargin) : nullptr;
    if (!margin) {
        releaseReserve();
        refuse();
        return;
    }
    ::munmap(margin, kMargin);
}

void *allocate(std::size_t bytes)
{
    checkRoom(bytes);
    for (;;) {
        if (void *block = std::malloc(bytes ? bytes : 1))
            return block;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

void holdRefusals()
{
    ++t_holding;
}

void throwHeldRefusal()
{
    if (--t_holding == 0 && std::exchange(t_refusalHeld, false))
        throw std::bad_alloc();
}

void holdReserve()
{
    retakeReserve();
    std::set_new_handler(newHandler);
}

void shortageMet()
{
    releaseReserve();
}

bool run(const std::function<void()> &work)
{
    // Without room even for what follows a failure, a stretch is not begun: pressed to the last byte,
    // some of the toolkit's requests fail without a word and their null is used.
    if (!retakeReserve())
        return false;
    try {
        work();
    } catch (const std::bad_alloc &) {
        // The toolkit's own refusals come here without the handler.
        shortageMet();
        return false;
    }
    return true;
}

QString openRefusal(const QString &path)
{
    return TQLocalized::string(QStringLiteral("There is not enough memory to open “%1”. Close other documents or "
                                              "programs and try again."))
        .arg(QFileInfo(path).fileName());
}

QString writeRefusal(const QString &path)
{
    return TQLocalized::string(QStringLiteral("There is not enough memory to write “%1”. Close other documents or "
                                              "programs and try again."))
        .arg(QFileInfo(path).fileName());
}

void probe(Stage stage)
{
    if (const std::function<void(Stage)> &given = testProbe())
        given(stage);
}

void setProbeForTesting(std::function<void(Stage)> probe)
{
    s_probeSet = false;
    testProbe() = std::move(probe);
    s_probeSet = bool(testProbe());
}

} // namespace MemoryShortage
