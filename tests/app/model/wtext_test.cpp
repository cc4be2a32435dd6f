/*
 * Checks a fixed-capacity UTF-16 text type and the UTF-8 conversions beside it, mostly at the
 * edges: a full buffer, a split character, malformed bytes.
 */
#include "model/wtext.h"

#include <gtest/gtest.h>

#include <type_traits>

using zembrik::WText;

namespace {

struct Record {
    int id;
    WText<8> name;
    Record* next;
};

TEST(WText, RecordsStayPlainAndZeroInitialised)
{
    static_assert(std::is_aggregate_v<WText<8>>);
    static_assert(std::is_trivially_copyable_v<Record>);
    // The parentheses value-initialise the record; without them id and next would be
    // indeterminate.
    Record* r = new Record();
    EXPECT_TRUE(r->name.empty());
    EXPECT_EQ(r->name.size(), 0u);
    delete r;
}

TEST(WText, AssignmentTruncatesToCapacity)
{
    WText<8> t;
    t = u"Ali Veli"; // 8 characters, room for 7
    EXPECT_EQ(t.view(), u"Ali Vel");
    EXPECT_EQ(t.c_str()[7], u'\0');
    t = u"Can";
    EXPECT_EQ(t.str(), u"Can");
    // Index 4 held the V of "Ali Vel". Index 3 is merely the terminator of "Can" and would not
    // show the clearing.
    EXPECT_EQ(t.c_str()[4], u'\0'); // the tail of the longer text is gone
    EXPECT_TRUE(t == u"Can");
}

TEST(WText, TruncationKeepsSurrogatePairsWhole)
{
    WText<4> t;
    t = u"ab\U0001F600"; // the pair would need places 3 and 4
    EXPECT_EQ(t.view(), u"ab");
    // One unit plus a pair fills the three usable places exactly, so nothing is cut.
    t = u"a\U0001F600";
    EXPECT_EQ(t.view(), u"a\U0001F600");
}

TEST(WText, Utf8RoundTrip)
{
    WText<64> t;
    t.setUtf8("Çağrı İğdır ışık ÖŞÜ");
    EXPECT_EQ(t.view(), u"Çağrı İğdır ışık ÖŞÜ");
    EXPECT_EQ(t.utf8(), "Çağrı İğdır ışık ÖŞÜ");
}

TEST(Utf, InvalidBytesBecomeReplacementCharacters)
{
    // The literal is split because "\xffb" would be read as one hex escape.
    EXPECT_EQ(zembrik::Utf8ToUtf16("a\xff"
                                   "b"),
              u"a\uFFFDb");
    EXPECT_EQ(zembrik::Utf8ToUtf16("\xc3"), u"\uFFFD");     // cut short
    EXPECT_EQ(zembrik::Utf8ToUtf16("\xc0\xaf"), u"\uFFFD"); // overlong
    EXPECT_EQ(zembrik::Utf8ToUtf16("\xf0\x9f\x98\x80"), u"\U0001F600");
    EXPECT_EQ(zembrik::Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xef\xbf\xbd");
}

} // namespace
