#pragma once
// The process's peak resident memory so far, for the benchmarks' counters.

#include <sys/resource.h>

namespace zembrik::bench {

inline double PeakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

} // namespace zembrik::bench
