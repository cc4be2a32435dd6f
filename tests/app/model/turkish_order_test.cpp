// The one order of names, on every desktop: each row of the table sorts
// after the one above it, and a shuffled copy sorts back into the table.

#include "model/turkish_order.h"

#include "model/utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace zembrik {
namespace {

TEST(TurkishOrder, TextsSortInTheTurkishAlphabetWithCaseTogether)
{
    const std::vector<std::u16string> sorted = {
        u"",       u" Ali",   u"-",       u"2-A",    u"9-A",    u"10-A",  u"010-A",  u"a",    u"A",
        u"â",      u"Âdem",   u"Ahmet",   u"Ali",    u"alp",    u"Alp",   u"Can",    u"cem",  u"Cem",
        u"Cem Ak", u"Cemal",  u"Çağla",   u"çelik",  u"Çelik",  u"Gül",   u"Güzide", u"Ğ",    u"Hakan",
        u"Ilgaz",  u"ılık",   u"Irmak",   u"ıslak",  u"iç",     u"İç",    u"ipek",   u"İpek", u"İrem",
        u"Kâmil",  u"Kamile", u"Oya",     u"Ömer",   u"Pınar",  u"Quinn", u"Rüya",   u"Sarı", u"Şahin",
        u"Ümit",   u"Veli",   u"William", u"Xavier", u"Yılmaz", u"Zehra", u"Ω",
    };
    for (std::size_t i = 0; i + 1 < sorted.size(); ++i) {
        SCOPED_TRACE(Utf16ToUtf8(sorted[i]) + " < " + Utf16ToUtf8(sorted[i + 1]));
        EXPECT_LT(CompareTurkish(sorted[i], sorted[i + 1]), 0);
        EXPECT_GT(CompareTurkish(sorted[i + 1], sorted[i]), 0);
        EXPECT_EQ(CompareTurkish(sorted[i], sorted[i]), 0);
    }
    std::vector<std::u16string> shuffled = sorted;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
    std::sort(shuffled.begin(), shuffled.end(), TurkishLess);
    EXPECT_EQ(shuffled, sorted);
}

} // namespace
} // namespace zembrik
