/*
 * Checks how a number is read from the start of a UTF-16 text, as an integer and as a real, from
 * one table of cases. Leading white space is skipped, the rest after the number is ignored, and no
 * number gives 0.
 */
#include "model/leading_number.h"

#include <gtest/gtest.h>

#include <string>

namespace zembrik {
namespace {

TEST(TextConversions, TakeTheLeadingNumberAndNothingElse)
{
    struct Case {
        std::u16string text;
        std::int32_t integer;
        double real;
    };
    const Case cases[] = {
        {u"", 0, 0.0},
        {u"abc", 0, 0.0},
        {u"-", 0, 0.0},
        {u"0042", 42, 42.0},
        {u"  7", 7, 7.0},
        {u"\t-12.75x", -12, -12.75},
        {u"+3", 3, 3.0},
        {u"12.50", 12, 12.5},
        {u" 9.50", 9, 9.5},
        {u".5", 0, 0.5},
        {u"5.", 5, 5.0},
        {u"1e3", 1, 1000.0},
        {u"2e", 2, 2.0},
        {u"12 [3.40]", 12, 12.0},
        {u"%45.00", 0, 0.0},
        {u"3-2-1", 3, 3.0},
        {u"99999999999", 2147483647, 99999999999.0},
        {u"-99999999999", -2147483647 - 1, -99999999999.0},
    };
    // The two readings may differ: "1e3" is 1 as an integer but 1000 as a real, and 99999999999 is
    // clamped to 2147483647 only as an integer.
    for (const Case& c : cases) {
        EXPECT_EQ(LeadingInteger(c.text), c.integer) << std::string(c.text.begin(), c.text.end());
        EXPECT_DOUBLE_EQ(LeadingReal(c.text), c.real) << std::string(c.text.begin(), c.text.end());
    }
    EXPECT_EQ(LeadingReal(u"1e999"), 0.0); // not finite
    EXPECT_EQ(LeadingReal(u"1e-999"), 0.0);
}

} // namespace
} // namespace zembrik
