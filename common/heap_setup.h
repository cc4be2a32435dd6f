#pragma once
// The program reads its stores (a database of 100,000 students, topic trees
// of 40,000 nodes) into hundreds of megabytes of fresh records and parsed
// documents. Where a first touch of a 4 KiB page is dear (virtual machines),
// those page faults cost more than the reading itself.

#include <cstddef>

namespace zembrik {

// Called first thing in main, and by LargeStoreLoad before each large read:
// freed memory stays with the process, however much is freed at once;
// allocations up to 32 MiB come from the heap, and the heap's top holds at
// least 512 MiB of address space advised for transparent huge pages, so a
// load faults in 2 MiB pages instead of 4 KiB ones. Memory is still
// committed only when touched. Harmless where huge pages are off.
void PrepareHeapForLargeStores();

// After a large read: the heap's free top goes back to ordinary pages. Work
// that builds many small short-lived objects (reports) pays for huge-page
// faults there instead of gaining from them.
void EndLargeStoreLoad();

// Where a large piece of work has just been let go (a report page of many
// thousand frames): when at least `atLeast` bytes were freed since `inUse`
// was read, the heap's free memory goes back to the system, which the
// set-up above otherwise keeps for the next build. Called at that one
// point, not on each free, so the builds keep the speed the set-up buys.
// Whether it gave memory back.
bool ReturnFreedHeap(std::size_t inUse, std::size_t atLeast);
// The bytes the heap has handed out and not had back, for the above.
std::size_t HeapInUse();

// Whether the set-up reaches the heap: not under a sanitizer, whose allocator
// keeps a heap of its own.
bool HeapSetUpApplies();

// Whether the caller runs on the process's main thread, the window's.
bool OnMainThread();

// The set-up for the span of one large read: the database and topic-store
// loads of the window's thread. It changes the allocator of the whole
// process and advises the top of the main heap, which only the main thread
// may do while others allocate (a worker's allocations come from an arena
// of its own, whose growth the set-up cannot see): anywhere else it stops
// the program.
class LargeStoreLoad {
public:
    LargeStoreLoad() { PrepareHeapForLargeStores(); }
    ~LargeStoreLoad() { EndLargeStoreLoad(); }
    LargeStoreLoad(const LargeStoreLoad&) = delete;
    LargeStoreLoad& operator=(const LargeStoreLoad&) = delete;
};

} // namespace zembrik
