#pragma once
// File and numeric helpers shared by the engine and its console driver.
// File-system failures other than a missing source surface as
// std::filesystem::filesystem_error.

#include <list>
#include <string>
#include <utility>

namespace zembrik::engine {

int fileSize(const std::string& path);
std::string splitPath(const std::string& path, std::string& name, std::string& extension);
bool createFolder(const std::string& path);
void moveFile(const std::string& from, const std::string& to);
void removeAll(const std::string& path);
bool pathExists(const std::string& path);
bool pathExistsUtf8(const std::string& path);
void copyFileIfExists(const std::string& from, const std::string& to);

double meanOfList(const std::list<double>& values);
bool meanAndStdDev(const unsigned char* values, int n, double& mean, double& deviation);
bool meanAndStdDev(const double* values, int n, double& mean, double& deviation);

// Quicksort of values[0..last] ascending, carrying the parallel entries along.
template <typename V, typename P>
void sortWithParallel(V* values, int lo, int hi, P* parallel)
{
    while (lo < hi) {
        const V pivot = values[lo + (hi - lo) / 2];
        int i = lo, j = hi;
        while (i <= j) {
            while (values[i] < pivot) ++i;
            while (values[j] > pivot) --j;
            if (i <= j) {
                std::swap(values[i], values[j]);
                std::swap(parallel[i], parallel[j]);
                ++i;
                --j;
            }
        }
        // Recurse into the smaller part so the depth stays logarithmic.
        if (j - lo < hi - i) {
            if (lo < j) sortWithParallel(values, lo, j, parallel);
            lo = i;
        } else {
            if (i < hi) sortWithParallel(values, i, hi, parallel);
            hi = j;
        }
    }
}

inline void sortInts(int* values, int last, int* parallel) { sortWithParallel(values, 0, last, parallel); }

template <typename Track>
void sortDoubles(double* values, int last, Track** parallel)
{
    sortWithParallel(values, 0, last, parallel);
}

} // namespace zembrik::engine
