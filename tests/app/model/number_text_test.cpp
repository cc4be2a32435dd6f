/*
 * Checks that numbers are written and read in one fixed form, with a point for decimals, whatever
 * locale the program runs under. Lenient parsing takes what it can from the start of a text, while
 * strict parsing accepts or refuses the whole. Fixed formatting is also compared with the standard
 * library's conversion over many values.
 */
#include "model/number_lists.h"
#include "model/number_text.h"

#include "support/turkish_locale.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(NumberText, FormatsAndParsesLikeTheCLocale)
{
    EXPECT_EQ(zembrik::FormatInt(-42), "-42");
    EXPECT_EQ(zembrik::FormatUnsigned(4294967295u), "4294967295");
    EXPECT_EQ(zembrik::FormatFixed(1.5, 8), "1.50000000");
    EXPECT_EQ(zembrik::FormatFixed(1.0 / 3.0, 8), "0.33333333");
    EXPECT_EQ(zembrik::FormatFixed(-2, 8), "-2.00000000");
    EXPECT_EQ(zembrik::FormatFixed(2.5, 0), "2"); // round half to even, as printf

    struct Case {
        const char* text;
        int asInt;
        double asDouble;
    };
    const Case cases[] = {
        {"  12abc", 12, 12.0}, {"-7", -7, -7.0}, {"+3.75", 3, 3.75},
        {"x1", 0, 0.0},        {"", 0, 0.0},     {"1e3", 1, 1000.0},
        {".5", 0, 0.5},        {"- 4", 0, 0.0},  {"99999999999", std::numeric_limits<int>::max(), 99999999999.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zembrik::ParseIntLenient(std::string_view(c.text)), c.asInt) << c.text;
        EXPECT_DOUBLE_EQ(zembrik::ParseDoubleLenient(std::string_view(c.text)), c.asDouble) << c.text;
    }

    // Strict parsing reports success by its return value and hands the number back through the
    // reference. Spaces around the number are accepted, anything else left over is not.
    std::int64_t i = 0;
    EXPECT_TRUE(zembrik::ParseIntStrict(" 42 ", i));
    EXPECT_EQ(i, 42);
    EXPECT_FALSE(zembrik::ParseIntStrict("42x", i));
    EXPECT_FALSE(zembrik::ParseIntStrict("", i));
    std::uint64_t u = 0;
    EXPECT_TRUE(zembrik::ParseUnsignedStrict("4294967295", u));
    EXPECT_EQ(u, 4294967295u);
    EXPECT_FALSE(zembrik::ParseUnsignedStrict("-1", u));
    double d = 0;
    EXPECT_TRUE(zembrik::ParseDoubleStrict("0.25000000", d));
    EXPECT_EQ(d, 0.25);
    EXPECT_FALSE(zembrik::ParseDoubleStrict("0,25", d));

    // One sign at most.
    for (const char* twoSigns : {" +-214", "+-0", "+- 1", "-+3"}) {
        EXPECT_FALSE(zembrik::ParseIntStrict(twoSigns, i)) << twoSigns;
        EXPECT_FALSE(zembrik::ParseDoubleStrict(twoSigns, d)) << twoSigns;
    }
    EXPECT_TRUE(zembrik::ParseIntStrict("+7", i));
    EXPECT_EQ(i, 7);
}

using zembrik::test::TurkishLocale;

// Figures of up to three decimals take a short path: it must write what the
// general conversion writes, ties (exact halves) and negative zero included.
TEST(NumberText, ShortFixedFormIsTheGeneralOne)
{
    // The reference result. 400 characters hold even the largest double with four decimals, and
    // the text ends at r.ptr, as to_chars writes no terminator.
    const auto general = [](double v, int d) {
        char buf[400];
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, d);
        return std::string(buf, r.ptr);
    };
    // Some of these only look like ties: 2.675 is stored slightly below that value and gives 2.67,
    // while 0.125 is exact and goes to the even 0.12.
    std::vector<double> values = {0.0,       -0.0,   0.5,    1.5,      2.5,    0.125,   0.375,    -0.125,
                                  2.675,     1.005,  -1.005, 0.0005,   0.0015, 0.0025,  1e-300,   -1e-300,
                                  4.94e-324, 99.995, 100.0,  999.9995, 1e15,   9.99e14, -9.99e14, 123456789.0625,
                                  86.8425};
    std::mt19937_64 random(20261215);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // The first value of each round spans magnitudes from 1e-5 to 1e14. The second is an odd
    // number of sixteenths, such as 3/8 + 0.0625 = 0.4375, which is exact in binary and a true tie
    // at three decimals.
    for (int i = 0; i < 200000; ++i) {
        const double magnitude = std::pow(10.0, std::floor(unit(random) * 20) - 5);
        values.push_back((unit(random) - 0.5) * magnitude);
        // Exact halves at the last kept digit.
        values.push_back(static_cast<double>(static_cast<std::int64_t>(unit(random) * 1e6)) / 8.0 + 0.0625);
    }
    // Four decimals lie beyond the short path, so both sides of the switch are covered.
    for (double v : values)
        for (int d = 0; d <= 4; ++d) ASSERT_EQ(zembrik::FormatFixed(v, d), general(v, d)) << v << " " << d;
}

TEST_F(TurkishLocale, NumbersStayInTheCForm)
{
    // Without a comma from snprintf the locale would not be active, and the checks below would
    // pass without proving anything.
    char probe[32];
    std::snprintf(probe, sizeof probe, "%1.8f", 1.5);
    ASSERT_STREQ(probe, "1,50000000") << "the Turkish locale is not in effect";

    EXPECT_EQ(zembrik::FormatFixed(1.5, 8), "1.50000000");
    EXPECT_EQ(zembrik::ParseDoubleLenient(std::string_view("1.5")), 1.5);
    const double values[] = {0.25, 1.5};
    // A decimal comma would clash with the separator: "0,25000000,1,50000000" would split into
    // four values instead of two.
    EXPECT_EQ(zembrik::JoinDoubles(values), u"0.25000000,1.50000000");
    double back[2] = {};
    EXPECT_EQ(zembrik::SplitDoubles(back, u"0.25000000,1.50000000"), 2);
    EXPECT_EQ(back[1], 1.5);
}

} // namespace
