#include "platform/HugePageHeap.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr const char *kTunables = "GLIBC_TUNABLES";
constexpr const char *kHugePages = "glibc.malloc.hugetlb=1";

// "always" or "madvise" in brackets: the allocator's request is honoured.
bool systemOffersHugePages()
{
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    if (!std::getline(setting, line))
        return false;
    return line.find("[always]") != std::string::npos || line.find("[madvise]") != std::string::npos;
}

} // namespace

namespace hugepageheap {

bool allocatorTold()
{
    const char *tunables = std::getenv(kTunables);
    return tunables && std::strstr(tunables, "glibc.malloc.hugetlb") != nullptr;
}

void restartWithHugePages(char **argv)
{
    // Whatever the caller chose for the allocator stands, and a restarted program never restarts.
    if (allocatorTold() || !argv || !argv[0] || !systemOffersHugePages())
        return;
    // The file itself, by its name: started through its link, the process would be called "exe".
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return;
    path[length] = '\0';
    const char *tunables = std::getenv(kTunables);
    const bool had = tunables != nullptr;
    const std::string before = had ? std::string(tunables) : std::string();
    const std::string value = before.empty() ? std::string(kHugePages) : before + ":" + kHugePages;
    if (::setenv(kTunables, value.c_str(), 1) != 0)
        return;
    ::execv(path, argv);
    // Still here (the file was replaced or removed since it started): go on as started, with the
    // allocator's settings as they were.
    if (had)
        ::setenv(kTunables, before.c_str(), 1);
    else
        ::unsetenv(kTunables);
}

void *allocateBlock(std::size_t bytes)
{
    if (bytes < kSystemBlockBytes)
        return ::operator new(bytes);
    void *block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    // Fresh pages taken one fault at a time cost more than the copying they serve: ask for huge
    // pages and take them all in one call (kernels without either simply decline).
    ::madvise(block, bytes, MADV_HUGEPAGE);
    ::madvise(block, bytes, MADV_POPULATE_WRITE);
    return block;
}

void freeBlock(void *block, std::size_t bytes)
{
    if (!block)
        return;
    if (bytes < kSystemBlockBytes)
        ::operator delete(block);
    else
        ::munmap(block, bytes);
}

} // namespace hugepageheap
