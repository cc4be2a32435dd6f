#pragma once
// The sorts that order report rows by a score, a number or a name and carry
// a companion int array (ids or indexes) along.

#include <string>

namespace zembrik {

// Quicksorts of keys[0..last] ascending (ordinal comparison for texts); the
// companion entries move with their keys. Not stable.
void SortDoublesWithInts(double* keys, int last, int* companions);
void SortIntsWithInts(int* keys, int last, int* companions);
void SortStringsWithInts(std::u16string* keys, int last, int* companions);

} // namespace zembrik
