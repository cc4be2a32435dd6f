#include "model/number_lists.h"

#include <gtest/gtest.h>

#include <vector>

#include <unistd.h>

using namespace zembrik;

namespace {

TEST(NumberLists, Join)
{
    EXPECT_EQ(JoinInts({}), u"");
    const int one[] = {5};
    EXPECT_EQ(JoinInts(one), u"5");
    const int three[] = {12, -3, 0};
    EXPECT_EQ(JoinInts(three), u"12,-3,0");
    EXPECT_EQ(JoinInts(three, u';'), u"12;-3;0");
    const double d[] = {1.0 / 3.0, -2.0};
    EXPECT_EQ(JoinDoubles(d), u"0.33333333,-2.00000000");
}

TEST(NumberLists, SplitInts)
{
    struct Case {
        std::u16string text;
        std::size_t limit;
        std::vector<int> values;
    };
    const Case cases[] = {
        {u"", SIZE_MAX, {}},       {u"12,-3,0", SIZE_MAX, {12, -3, 0}}, {u"1,,2", SIZE_MAX, {1, 0, 2}},
        {u",5", SIZE_MAX, {0, 5}}, {u"7,", SIZE_MAX, {7, 0}},           {u" 4x,b", SIZE_MAX, {4, 0}},
        {u"12,5", 2, {12}},
    };
    for (const auto& c : cases) {
        int out[8] = {};
        const int n = SplitInts(out, c.text, u',', c.limit);
        EXPECT_EQ(std::vector<int>(out, out + n), c.values) << std::string(c.text.begin(), c.text.end());
    }
}

TEST(NumberLists, SplitNeverOverrunsTheOutput)
{
    int out[3] = {};
    int guard = 77;
    EXPECT_EQ(SplitInts(std::span<int>(out, 2), u"1,2,3,4", u','), 2);
    out[2] = guard;
    EXPECT_EQ(out[2], 77);
}

TEST(NumberLists, SplitDoubles)
{
    double out[4] = {9, 9, 9, 9};
    EXPECT_EQ(SplitDoubles(out, u""), 1);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(SplitDoubles(out, u"0.5,x,2"), 3);
    EXPECT_EQ(out[0], 0.5);
    EXPECT_EQ(out[1], 0.0);
    EXPECT_EQ(out[2], 2.0);
}

TEST(NumberLists, JoinSplitRoundTrip)
{
    const std::vector<int> ints = {-2147483647 - 1, 0, 2147483647, 42};
    std::vector<int> back(ints.size());
    EXPECT_EQ(SplitInts(back, JoinInts(ints)), 4);
    EXPECT_EQ(back, ints);

    const std::vector<double> doubles = {0.123456789, -1e6, 3.0};
    std::vector<double> dback(3);
    EXPECT_EQ(SplitDoubles(dback, JoinDoubles(doubles)), 3);
    EXPECT_DOUBLE_EQ(dback[0], 0.12345679);
    EXPECT_DOUBLE_EQ(dback[1], -1e6);
}

TEST(NumberLists, SortsCarryCompanions)
{
    double keys[] = {3, 1, 2};
    int ids[] = {30, 10, 20};
    SortDoublesWithInts(keys, 2, ids);
    EXPECT_EQ(std::vector<double>(keys, keys + 3), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(std::vector<int>(ids, ids + 3), (std::vector<int>{10, 20, 30}));

    SortDoublesWithInts(nullptr, -1, nullptr); // empty: reads nothing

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

TEST(NumberLists, SortHandlesLargeAndSortedInputs)
{
    std::vector<int> keys(200000), ids(200000);
    for (int i = 0; i < 200000; ++i) keys[i] = ids[i] = (i * 7919) % 200000;
    SortIntsWithInts(keys.data(), 199999, ids.data());
    for (int i = 0; i < 200000; ++i) ASSERT_EQ(keys[i], i);
    EXPECT_EQ(ids, keys);
    SortIntsWithInts(keys.data(), 199999, ids.data()); // already sorted
    EXPECT_EQ(keys[199999], 199999);
}

TEST(NumberLists, Statistics)
{
    const double v[] = {2, 4, 4, 4, 5, 5, 7, 9};
    double mean = 1, dev = 1;
    EXPECT_TRUE(MeanAndStdDev(v, 8, mean, dev));
    EXPECT_DOUBLE_EQ(mean, 5.0);
    EXPECT_DOUBLE_EQ(dev, 2.0);
    EXPECT_TRUE(MeanAndStdDev(v + 7, 1, mean, dev));
    EXPECT_EQ(mean, 9.0);
    EXPECT_EQ(dev, 0.0);
    EXPECT_FALSE(MeanAndStdDev(v, 0, mean, dev));
    EXPECT_EQ(mean, 0.0);

    double lo = -5, hi = -5;
    EXPECT_FALSE(MinAndMax(v, 0, lo, hi));
    EXPECT_EQ(lo, -5);
    EXPECT_EQ(hi, -5);
    EXPECT_TRUE(MinAndMax(v, 8, lo, hi));
    EXPECT_EQ(lo, 2);
    EXPECT_EQ(hi, 9);
}

TEST(NumberLists, BitmapSizes)
{
    EXPECT_EQ(DibImageSize(10, 2, 24), 64);
    EXPECT_EQ(DibImageSize(10, 2, 32), 80);
    EXPECT_EQ(DibRowStride(1, 8), 4);
    EXPECT_EQ(DibImageSize(40000, 40000, 32), 6400000000LL);
}

TEST(NumberLists, AdminMatchesTheEffectiveUser)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root to know the expected answer";
    EXPECT_TRUE(IsUserAdmin());
}

} // namespace
