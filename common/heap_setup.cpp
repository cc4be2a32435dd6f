#include "common/heap_setup.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <iterator>

namespace zembrik {

namespace {

constexpr int kPad = 512 << 20;
constexpr std::size_t kBlock = std::size_t{16} << 20;
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

std::uintptr_t HeapEnd() { return reinterpret_cast<std::uintptr_t>(sbrk(0)); }

} // namespace

void PrepareHeapForLargeStores()
{
    static const bool tuned = [] {
        mallopt(M_TRIM_THRESHOLD, INT_MAX);
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TOP_PAD, kPad);
        return true;
    }();
    (void)tuned;
    // Blocks are taken until the heap grows (by the pad), then given back:
    // the room they leave at the top is where the next load's records go.
    const std::uintptr_t end = HeapEnd();
    void* blocks[64] = {};
    std::size_t taken = 0;
    std::uintptr_t low = UINTPTR_MAX;
    while (taken < std::size(blocks)) {
        void* block = std::malloc(kBlock);
        if (block == nullptr) break;
        blocks[taken++] = block;
        low = std::min(low, reinterpret_cast<std::uintptr_t>(block));
        if (HeapEnd() != end) break;
    }
    for (std::size_t i = 0; i < taken; ++i) std::free(blocks[i]);
    if (taken == 0) return;
    const std::uintptr_t start = (low + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t stop = HeapEnd() & ~(kHugePage - 1);
    // madvise wants the page-aligned address as a pointer; it is only a range
    // for the kernel here, never dereferenced.
    if (stop > start)
        madvise(reinterpret_cast<void*>(start), // NOLINT(performance-no-int-to-ptr)
                stop - start, MADV_HUGEPAGE);
}

} // namespace zembrik
