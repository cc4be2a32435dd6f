/*
 * Keeps one process-wide number of heap blocks taken and not yet given back. Normally the replaced
 * operator new and delete forms pass through take and give, which move the counter by one per
 * block whatever its size. Under ThreadSanitizer the runtime's malloc and free hooks move it
 * instead, so plain malloc blocks count there too.
 */
#include "engine/support/allocation_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Constant-initialised, so it is ready even when another file's static initialiser allocates
// first.
std::atomic<std::int64_t> live{0};

} // namespace

std::int64_t zembrik::test::liveAllocations() { return live.load(); }

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZEMBRIK_COUNT_THROUGH_HOOKS 1
#endif
#endif

#ifdef ZEMBRIK_COUNT_THROUGH_HOOKS
// ThreadSanitizer's runtime defines operator new and delete itself: count
// every heap block through its hooks instead.
#include <sanitizer/allocator_interface.h>

namespace {
void onTake(const volatile void*, std::size_t) { live.fetch_add(1, std::memory_order_relaxed); }
void onGive(const volatile void*) { live.fetch_sub(1, std::memory_order_relaxed); }
const int hooked = __sanitizer_install_malloc_and_free_hooks(onTake, onGive);
} // namespace
#else
namespace {

void* take(std::size_t size)
{
    // malloc(0) may return null, which the next line would take for exhausted memory.
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    live.fetch_add(1, std::memory_order_relaxed);
    return p;
}

void give(void* p) noexcept
{
    // Deleting null is legal and took no block, so it must not lower the count.
    if (!p) return;
    live.fetch_sub(1, std::memory_order_relaxed);
    std::free(p);
}

} // namespace

void* operator new(std::size_t size) { return take(size); }
void* operator new[](std::size_t size) { return take(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return take(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return take(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { give(p); }
void operator delete[](void* p) noexcept { give(p); }
void operator delete(void* p, std::size_t) noexcept { give(p); }
void operator delete[](void* p, std::size_t) noexcept { give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { give(p); }
#endif
