#pragma once

#include <cstddef>

namespace hugepageheap {

// Starts the program again, once, with the C library's allocator told to back its heap with huge
// pages where the system offers them on request. Opening a large plan touches a hundred megabytes of
// fresh memory, and taken a 4 KB page at a time that is a good part of the time to the first paint.
// Returns (doing nothing) when the allocator has been told already, when the system has no huge
// pages to give, or when the restart fails; call it first thing in main, before any thread starts.
void restartWithHugePages(char **argv);

// Whether the allocator was told about huge pages, either way: for a benchmark's report.
bool allocatorTold();

// Blocks of a megabyte or more come straight from the system and go straight back to it; smaller
// ones come from the heap. Freeing takes the size the block was asked for.
constexpr std::size_t kSystemBlockBytes = std::size_t(1) << 20;
void *allocateBlock(std::size_t bytes);
void freeBlock(void *block, std::size_t bytes);

// For the tables a large passing job such as a save builds and grows by doubling: their big blocks
// neither grow the heap nor leave holes in it that later work spreads into.
template<class T>
class SystemBlockAllocator
{
public:
    using value_type = T;

    SystemBlockAllocator() = default;
    template<class U>
    SystemBlockAllocator(const SystemBlockAllocator<U> &) noexcept
    {
    }

    T *allocate(std::size_t count) { return static_cast<T *>(allocateBlock(count * sizeof(T))); }
    void deallocate(T *block, std::size_t count) noexcept { freeBlock(block, count * sizeof(T)); }

    template<class U>
    bool operator==(const SystemBlockAllocator<U> &) const noexcept
    {
        return true;
    }
};

} // namespace hugepageheap
