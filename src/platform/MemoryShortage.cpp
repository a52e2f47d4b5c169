#include "platform/MemoryShortage.h"

#include "platform/Localized.h"

#include <QFileInfo>

#include <atomic>
#include <new>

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

void releaseReserve()
{
    if (void *block = s_reserve.exchange(nullptr))
        ::munmap(block, kReserveBytes);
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

// The allocator's first refusal lets the reserve go before the failure unwinds.
void newHandler()
{
    releaseReserve();
    throw std::bad_alloc();
}

std::function<void(Stage)> &testProbe()
{
    static std::function<void(Stage)> probe;
    return probe;
}

} // namespace

void checkRoom(std::size_t bytes)
{
    // Looked at after every few megabytes a thread asks for, so that the cost stays out of sight.
    constexpr std::size_t kCheckEvery = std::size_t(4) << 20;
    constexpr std::size_t kMargin = std::size_t(32) << 20;
    thread_local std::size_t asked = 0;
    asked += bytes;
    if (asked < kCheckEvery)
        return;
    asked = 0;
    void *probe = mapReserve(kMargin);
    if (!probe) {
        releaseReserve();
        throw std::bad_alloc();
    }
    ::munmap(probe, kMargin);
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
    testProbe() = std::move(probe);
}

} // namespace MemoryShortage
