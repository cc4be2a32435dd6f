/*
 * Checks sorts that order an array of keys in place and move a parallel array of ints along with
 * it.
 */
#include "model/number_sorts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zembrik;

namespace {

TEST(NumberSorts, SortsCarryCompanions)
{
    double keys[] = {3, 1, 2};
    int ids[] = {30, 10, 20};
    // The second argument is the last index, not the count: 2 for three keys, and -1 for none.
    SortDoublesWithInts(keys, 2, ids);
    EXPECT_EQ(std::vector<double>(keys, keys + 3), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(std::vector<int>(ids, ids + 3), (std::vector<int>{10, 20, 30}));

    SortDoublesWithInts(nullptr, -1, nullptr); // empty: reads nothing

    // Equal keys carry equal companions here, so the order among ties is left open.
    int ik[] = {9, -1, 4, 4, 0};
    int ic[] = {9, -1, 4, 4, 0};
    SortIntsWithInts(ik, 4, ic);
    EXPECT_EQ(std::vector<int>(ik, ik + 5), (std::vector<int>{-1, 0, 4, 4, 9}));
    EXPECT_EQ(std::vector<int>(ic, ic + 5), (std::vector<int>{-1, 0, 4, 4, 9}));

    std::u16string names[] = {u"ali", u"Zeki", u"Şule", u"can"};
    int order[] = {0, 1, 2, 3};
    SortStringsWithInts(names, 3, order);
    // Ordinal: capitals before small letters, letters beyond ASCII last.
    EXPECT_EQ(names[0], u"Zeki");
    EXPECT_EQ(names[1], u"ali");
    EXPECT_EQ(names[3], u"Şule");
    EXPECT_EQ(std::vector<int>(order, order + 4), (std::vector<int>{1, 0, 3, 2}));
}

TEST(NumberSorts, SortHandlesLargeAndSortedInputs)
{
    std::vector<int> keys(200000), ids(200000);
    // 7919 shares no factor with 200000, so the products modulo 200000 give each number from 0 to
    // 199999 once, and sorted keys equal their index. The largest product, about 1.58 billion,
    // still fits an int.
    for (int i = 0; i < 200000; ++i) keys[i] = ids[i] = (i * 7919) % 200000;
    SortIntsWithInts(keys.data(), 199999, ids.data());
    for (int i = 0; i < 200000; ++i) ASSERT_EQ(keys[i], i);
    EXPECT_EQ(ids, keys);
    SortIntsWithInts(keys.data(), 199999, ids.data()); // already sorted
    EXPECT_EQ(keys[199999], 199999);
}

} // namespace
