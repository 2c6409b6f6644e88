#include "platform/huge_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

void prefer_huge_pages(void* data, size_t bytes) {
    const long page = sysconf(_SC_PAGESIZE);
    if (!data || page <= 0) return;
    // Only the whole pages inside the block: the allocator's own bytes around it are left alone.
    const auto size = static_cast<uintptr_t>(page);
    const auto from = (reinterpret_cast<uintptr_t>(data) + size - 1) / size * size;
    const auto to = (reinterpret_cast<uintptr_t>(data) + bytes) / size * size;
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}
