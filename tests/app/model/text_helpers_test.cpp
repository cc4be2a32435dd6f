/*
 * Pins down the text helpers with tables of inputs and expected results, and the time conversion
 * with one fixed instant. The two name capitalisers follow different rules: CapitalizeName can
 * drop leading digits and lowers İ to a plain i, while CapitalizeNameParts turns a dot into a
 * space and keeps the dotted and dotless Turkish i apart.
 */
#include "model/text_helpers.h"

#include <gtest/gtest.h>

using namespace zembrik;

namespace {

// Cuts each UTF-16 unit down to one char, so letters outside ASCII are lost. It serves the failure
// messages only; the comparisons use the full strings.
std::string u8(const std::u16string& s) { return std::string(s.begin(), s.end()); }

TEST(TextHelpers, CapitalizeName)
{
    struct Case {
        std::u16string in, out;
    };
    // A last word of one letter stays lower case, and the short inputs x and 1x come back
    // untouched, digit included.
    const Case cases[] = {
        {u"mEHMET kAYA", u"Mehmet Kaya"},
        {u"  123mehmet ali", u"Mehmet Ali"},
        {u"ali b", u"Ali b"},
        {u"x", u"x"},
        {u"1x", u"1x"},
        {u"", u""},
        {u"a.b.cd", u"A.B.cd"},
        {u"ÇAĞRI ŞAHİN", u"Çağri Şahin"}, // the invariant mapping lowers İ to plain i
        {u"ömer ışık", u"Ömer Işık"},
    };
    for (const auto& c : cases) EXPECT_EQ(CapitalizeName(c.in), c.out) << u8(c.in);
}

TEST(TextHelpers, CapitalizeNameParts)
{
    struct Case {
        std::u16string in, out;
    };
    // Spaces keep their number, so two in the input stay two in the result.
    const Case cases[] = {
        {u"mEHMET kAYA", u"Mehmet Kaya"},
        {u"mehmet.kaya", u"Mehmet Kaya"},
        {u"ali veli can", u"Ali Veli Can"}, // a third word is a name too
        {u"AYŞE  NUR", u"Ayşe  Nur"},
        {u"aLi", u"Ali"},
        {u"", u""},
        // Turkish names keep the dot of their i, upper and lower.
        {u"İbrahim", u"İbrahim"},
        {u"İBRAHİM IŞIK", u"İbrahim Işık"},
        {u"ismail ılgaz", u"İsmail Ilgaz"},
        {u"ayşe yILMAZ", u"Ayşe Yılmaz"},
        {u"şİrİn.çİÇek", u"Şirin Çiçek"},
    };
    for (const auto& c : cases) EXPECT_EQ(CapitalizeNameParts(c.in), c.out) << u8(c.in);
}

TEST(TextHelpers, BracketsDigitsAndSplits)
{
    EXPECT_EQ(StripBracketPrefix(u"[12] Merkez Okulu"), u"Merkez Okulu");
    EXPECT_EQ(StripBracketPrefix(u"Merkez"), u"Merkez");
    EXPECT_EQ(StripBracketPrefix(u"abc]"), u"");
    EXPECT_EQ(Trimmed(u" Konular"), u"Konular");
    EXPECT_EQ(Trimmed(u"\t Alt Bölümler \r\n"), u"Alt Bölümler");
    EXPECT_EQ(Trimmed(u"   "), u"");
    EXPECT_EQ(StripBracketPrefix(u"[1]  a "), u"a ");

    EXPECT_EQ(DigitsOnly(u"(5) 1-2"), u"512");
    EXPECT_EQ(DigitsOnly(u"abc"), u"");

    // The split appends and does not clear, so kept stays in front. Each separator ends a piece:
    // two spaces in a row give an empty piece between them, and a trailing one gives an empty last
    // piece.
    std::vector<std::u16string> pieces{u"kept"};
    SplitToStringList(u"AHMET  CAN", u" ", pieces);
    EXPECT_EQ(pieces, (std::vector<std::u16string>{u"kept", u"AHMET", u"", u"CAN"}));
    pieces.clear();
    SplitToStringList(u"", u" ", pieces);
    EXPECT_EQ(pieces, (std::vector<std::u16string>{u""}));
    pieces.clear();
    SplitToStringList(u"a ", u" ", pieces);
    EXPECT_EQ(pieces, (std::vector<std::u16string>{u"a", u""}));
}

TEST(TextHelpers, TimeToDateTimeUsesLocalTime)
{
    // tzset makes the C library take up the new TZ. Both steps are undone at the end, so later
    // tests do not run in this zone.
    setenv("TZ", "Europe/Istanbul", 1);
    tzset();
    const std::tm t = TimeToDateTime(0);
    EXPECT_EQ(t.tm_year + 1900, 1970);
    EXPECT_EQ(t.tm_mon, 0);
    EXPECT_EQ(t.tm_mday, 1);
    EXPECT_EQ(t.tm_hour, 2); // Istanbul was UTC+2 in 1970
    EXPECT_EQ(t.tm_min, 0);
    unsetenv("TZ");
    tzset();
}

} // namespace
