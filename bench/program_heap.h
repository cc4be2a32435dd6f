#pragma once
// The heap as the program sets it up: prepared at start, and a benchmark's
// data made the way a store load makes its records. ZEMBRIK_PLAIN_HEAP=1
// measures the default heap instead.

#include "common/heap_setup.h"

#include <cstdlib>
#include <optional>

namespace zembrik::bench {

inline bool PlainHeap() { return std::getenv("ZEMBRIK_PLAIN_HEAP") != nullptr; }

inline void PrepareProgramHeap()
{
    if (!PlainHeap()) PrepareHeapForLargeStores();
}

// Held while a benchmark makes its data, as a load holds the set-up.
class DataLoad {
public:
    DataLoad()
    {
        if (!PlainHeap()) load_.emplace();
    }

private:
    std::optional<LargeStoreLoad> load_;
};

} // namespace zembrik::bench
