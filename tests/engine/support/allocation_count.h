#pragma once
// Counts the live heap allocations of the test program, so a test can see
// that a scope gives back everything it took. Link allocation_count.cpp,
// which replaces the global operator new and delete, into the program.

#include <cstdint>

namespace zembrik::test {

std::int64_t liveAllocations();

class AllocationCount {
public:
    AllocationCount() : live_(liveAllocations()) {}
    // Allocations still live now that were not live at `earlier`.
    std::int64_t liveSince(const AllocationCount& earlier) const { return live_ - earlier.live_; }

private:
    std::int64_t live_;
};

} // namespace zembrik::test
