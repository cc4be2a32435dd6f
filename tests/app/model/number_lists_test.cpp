/*
 * Checks number lists kept as separated text, joined and split again, for ints and doubles.
 * Splitting is lenient and writes into the caller's buffer, returning how many values it stored.
 */
#include "model/number_lists.h"

#include <gtest/gtest.h>

#include <vector>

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

// An empty field or one without digits counts as 0, so "7," gives 7 and 0, but an empty text gives
// no values. The limit counts characters, not values: "12,5" cut at 2 leaves "12".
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
    // Unlike SplitInts, an empty text here gives one value, 0.0, overwriting the 9 in the buffer.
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
    // Joining writes eight decimals, so 0.123456789 returns as 0.12345679.
    EXPECT_DOUBLE_EQ(dback[0], 0.12345679);
    EXPECT_DOUBLE_EQ(dback[1], -1e6);
}

} // namespace
