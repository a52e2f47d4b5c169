#include "platform/HeapReserve.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <unistd.h>

namespace hugepageheap {

bool HeapReserve::grow(std::size_t bytes)
{
    const long page = ::sysconf(_SC_PAGESIZE);
    const std::size_t step = page > 0 ? std::size_t(page) : 4096;
    for (std::size_t taken = 0; taken < bytes; taken += kPieceBytes) {
        auto *piece = static_cast<volatile char *>(std::malloc(kPieceBytes));
        if (!piece)
            return false;
        for (std::size_t at = 0; at < kPieceBytes; at += step)
            piece[at] = 0;
        m_pieces.push_back(const_cast<char *>(piece));
    }
    return true;
}

void HeapReserve::release()
{
    if (m_pieces.empty())
        return;
    // The highest piece of all reserves stays taken for the life of the program. A plain pointer, not a
    // container torn down at exit: the piece stays reachable to the end, and a lower one guards nothing.
    static void *kept = nullptr;
    const std::less<void *> below;
    void *highest = *std::max_element(m_pieces.begin(), m_pieces.end(), below);
    if (!kept || below(kept, highest)) {
        std::free(kept);
        kept = highest;
    }
    for (void *piece : m_pieces) {
        if (piece != kept)
            std::free(piece);
    }
    m_pieces.clear();
    m_pieces.shrink_to_fit();
}

std::size_t HeapReserve::heapFree()
{
    return mallinfo2().fordblks;
}

} // namespace hugepageheap
