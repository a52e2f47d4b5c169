#pragma once

#include <cstddef>
#include <vector>

namespace hugepageheap {

// Fresh heap memory taken and touched ahead of need, a slice at a time in idle turns, then let go
// to the allocator, which keeps it: a large view built later (the first network diagram, a print
// preview, a report) finds its pages there rather than faulting in, and having zeroed, each new page
// while a person waits, which takes as long as the rest of such a first build.
class HeapReserve
{
public:
    HeapReserve() = default;
    HeapReserve(const HeapReserve &) = delete;
    HeapReserve &operator=(const HeapReserve &) = delete;
    ~HeapReserve() { release(); }

    // Takes up to `bytes` more, touched; false when the allocator refused.
    bool grow(std::size_t bytes);
    std::size_t held() const { return m_pieces.size() * kPieceBytes; }
    // Gives what was taken back to the allocator. The highest piece stays taken for good, so that the
    // run freed below it is not the heap's top, which the allocator would give back to the system.
    void release();

    // The memory the heap holds free for allocations now.
    static std::size_t heapFree();

private:
    // Under the allocator's threshold for taking a block straight from the system: from the heap.
    static constexpr std::size_t kPieceBytes = std::size_t(64) << 10;
    std::vector<void *> m_pieces;
};

} // namespace hugepageheap
