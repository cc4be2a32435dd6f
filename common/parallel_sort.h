#pragma once
// The quicksort that orders an array of keys and carries a parallel array
// along (ids, indexes or records), shared by the engine and the program.

#include <utility>

namespace zembrik {

// Sorts keys[0..last] ascending by "<"; parallel[i] moves with keys[i]. Not
// stable. The pivot is the middle key; the smaller part is sorted first by
// recursion and the larger one in the loop, so the depth stays logarithmic.
template <class K, class P>
void SortWithParallel(K* keys, int last, P* parallel)
{
    int lo = 0;
    int hi = last;
    while (lo < hi) {
        const K pivot = keys[lo + (hi - lo) / 2];
        int i = lo;
        int j = hi;
        while (i <= j) {
            while (keys[i] < pivot) ++i;
            while (pivot < keys[j]) --j;
            if (i <= j) {
                std::swap(keys[i], keys[j]);
                std::swap(parallel[i], parallel[j]);
                ++i;
                --j;
            }
        }
        // The two parts are disjoint, so the order in which they are sorted
        // does not change the result.
        if (j - lo < hi - i) {
            if (lo < j) SortWithParallel(keys + lo, j - lo, parallel + lo);
            lo = i;
        } else {
            if (i < hi) SortWithParallel(keys + i, hi - i, parallel + i);
            hi = j;
        }
    }
}

} // namespace zembrik
