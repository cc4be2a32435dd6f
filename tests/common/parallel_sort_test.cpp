/*
 * Checks SortWithParallel, which sorts an array of keys and moves the entries of a second array
 * along with them. The second argument is the index of the last element, not the count. Fixed
 * cases come first, then random and already sorted input, compared entry by entry with an
 * untouched copy of the keys.
 */
#include "common/parallel_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace zembrik {
namespace {

TEST(ParallelSort, KeysAscendAndCarryTheirParallelEntries)
{
    int values[] = {5, 1, 4, 1, 3};
    int tags[] = {50, 10, 40, 11, 30};
    SortWithParallel(values, 4, tags);
    EXPECT_EQ(std::vector<int>(values, values + 5), (std::vector<int>{1, 1, 3, 4, 5}));
    // Tags 10 and 11 both divide to 1, so the order of the two equal keys is left open.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(tags[i] / 10, values[i]);

    int one[] = {7};
    int oneTag[] = {70};
    SortWithParallel(one, 0, oneTag);
    EXPECT_EQ(oneTag[0], 70);
    SortWithParallel(static_cast<int*>(nullptr), -1, static_cast<int*>(nullptr)); // empty: touches nothing

    // Records by a double key, as the engine orders its tracks.
    struct Track {
        int id;
    };
    Track t1{1}, t2{2}, t3{3};
    double keys[] = {3.0, 1.0, 2.0};
    Track* tracks[] = {&t3, &t1, &t2};
    SortWithParallel(keys, 2, tracks);
    EXPECT_EQ(tracks[0]->id, 1);
    EXPECT_EQ(tracks[1]->id, 2);
    EXPECT_EQ(tracks[2]->id, 3);

    // Texts in code unit order.
    std::u16string names[] = {u"Şule", u"Ali", u"Zeki", u"Can"};
    int order[] = {0, 1, 2, 3};
    SortWithParallel(names, 3, order);
    // Ş is U+015E, above Z, so Şule comes last.
    EXPECT_EQ(std::vector<int>(order, order + 4), (std::vector<int>{1, 3, 2, 0}));
}

TEST(ParallelSort, AgreesWithTheStandardSortOnRandomAndOrderedInput)
{
    std::mt19937 random(3);
    for (int n : {2, 3, 17, 1000, 200000}) {
        std::vector<int> keys(n);
        for (int& k : keys) k = static_cast<int>(random() % 50);
        if (n == 200000) std::sort(keys.begin(), keys.end()); // the sorted worst case of naive pivots
        std::vector<int> ids(n);
        for (int i = 0; i < n; ++i) ids[i] = i;
        const std::vector<int> original = keys;
        SortWithParallel(keys.data(), n - 1, ids.data());
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << n;
        for (int i = 0; i < n; ++i) ASSERT_EQ(original[ids[i]], keys[i]) << n;
        // With only 50 distinct keys, an id listed twice could still pass the comparison above;
        // sorting the ids shows that each occurs exactly once.
        std::vector<int> seen = ids;
        std::sort(seen.begin(), seen.end());
        for (int i = 0; i < n; ++i) ASSERT_EQ(seen[i], i) << n;
    }
}

} // namespace
} // namespace zembrik
