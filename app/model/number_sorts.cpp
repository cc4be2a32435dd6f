/*
 * Passes three key types to one shared sort. The bound is an index, not a count: five keys need
 * last = 4.
 */
#include "model/number_sorts.h"

#include "common/parallel_sort.h"

namespace zembrik {

void SortDoublesWithInts(double* keys, int last, int* companions) { SortWithParallel(keys, last, companions); }
void SortIntsWithInts(int* keys, int last, int* companions) { SortWithParallel(keys, last, companions); }
void SortStringsWithInts(std::u16string* keys, int last, int* companions) { SortWithParallel(keys, last, companions); }

} // namespace zembrik
