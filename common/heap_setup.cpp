#include "common/heap_setup.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace zembrik {

namespace {

constexpr int kPad = 512 << 20;
constexpr std::size_t kBlock = std::size_t{16} << 20;
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

std::uintptr_t HeapEnd() { return reinterpret_cast<std::uintptr_t>(sbrk(0)); }

// A sanitizer's allocator keeps its own heap: the program break never moves,
// and taking blocks to grow it would only cost time.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kOwnAllocator = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kOwnAllocator = false;
#else
constexpr bool kOwnAllocator = true;
#endif
#else
constexpr bool kOwnAllocator = true;
#endif

// `advice` over the whole huge pages of [from, to).
void Advise(std::uintptr_t from, std::uintptr_t to, int advice)
{
    const std::uintptr_t start = (from + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t stop = to & ~(kHugePage - 1);
    // madvise wants the page-aligned address as a pointer; it is only a range
    // for the kernel here, never dereferenced.
    if (stop > start)
        madvise(reinterpret_cast<void*>(start), // NOLINT(performance-no-int-to-ptr)
                stop - start, advice);
}

// The set-up off the main thread is a fault of the caller.
void RequireMainThread(const char* what)
{
    if (OnMainThread()) return;
    std::fprintf(stderr, "%s runs only on the main thread\n", what);
    std::abort();
}

} // namespace

bool OnMainThread() { return gettid() == getpid(); }

void PrepareHeapForLargeStores()
{
    RequireMainThread("the heap set-up for large stores");
    static const bool tuned = [] {
        // -1, not INT_MAX: a page of 100,000 pupils frees more than 2 GiB
        // at once, and at INT_MAX the heap gave it all back to be faulted in
        // again by the next build.
        mallopt(M_TRIM_THRESHOLD, -1);
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TOP_PAD, kPad);
        return true;
    }();
    (void)tuned;
    if (!kOwnAllocator) return;
    // With half the pad still free at the top there is room enough; it may
    // have come by an ordinary growth, so it is advised again.
    if (const std::size_t room = mallinfo2().keepcost; room >= static_cast<std::size_t>(kPad / 2)) {
        Advise(HeapEnd() - room, HeapEnd(), MADV_HUGEPAGE);
        return;
    }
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
    if (taken > 0) Advise(low, HeapEnd(), MADV_HUGEPAGE);
}

bool HeapSetUpApplies() { return kOwnAllocator; }

std::size_t HeapInUse() { return mallinfo2().uordblks; }

bool ReturnFreedHeap(std::size_t inUse, std::size_t atLeast)
{
    if (!kOwnAllocator) return false;
    const std::size_t now = HeapInUse();
    if (now > inUse || inUse - now < atLeast) return false;
    malloc_trim(0);
    return true;
}

void EndLargeStoreLoad()
{
    RequireMainThread("the heap set-up for large stores");
    if (!kOwnAllocator) return;
    const std::size_t room = mallinfo2().keepcost;
    Advise(HeapEnd() - room, HeapEnd(), MADV_NOHUGEPAGE);
}

} // namespace zembrik
