#pragma once
// The process's resident memory now and its peak so far, and its split of time between
// its own work and the kernel's (page faults), for the benchmarks' counters.

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

namespace zembrik::bench {

inline double PeakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The process's resident memory now.
inline double RssMiB()
{
    std::ifstream statm("/proc/self/statm");
    double size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// User and system CPU time and minor page faults since it was made.
class KernelShare {
public:
    KernelShare() { getrusage(RUSAGE_SELF, &start_); }
    double userMs() const { return Ms(Now().ru_utime) - Ms(start_.ru_utime); }
    double systemMs() const { return Ms(Now().ru_stime) - Ms(start_.ru_stime); }
    double pageFaults() const { return static_cast<double>(Now().ru_minflt - start_.ru_minflt); }

private:
    static rusage Now()
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage;
    }
    static double Ms(const timeval& t)
    {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    }
    rusage start_{};
};

} // namespace zembrik::bench
