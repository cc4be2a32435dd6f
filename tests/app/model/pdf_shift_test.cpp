// The PDF options' shift of the printed marks, typed in millimetres.

#include "model/pdf_shift.h"

#include "model/utf.h"
#include "support/turkish_locale.h"

#include <gtest/gtest.h>

namespace zembrik {
namespace {

// A comma is the decimal mark a Turkish keyboard types: "2,5" is 2.5 mm,
// never 25.
TEST(PdfShift, TextAndValue)
{
    // Stored values are hundredths of a millimetre, and digits past the second are cut toward
    // zero: 2.349 gives 234, -0.999 gives -99. The shown text then rounds to one decimal, so -99
    // reads -1.0, while the halves 225 and 325 go to the even digit.
    struct Case {
        const char16_t* text;
        int stored;
        const char16_t* shown;
    } cases[] = {
        {u"-11.5", -1150, u"-11.5"}, {u"2.349", 234, u"2.3"},   {u"0", 0, u"0.0"},         {u"abc", 0, u"0.0"},
        {u"1,5", 150, u"1.5"},       {u"-2,25", -225, u"-2.2"}, {u"", 0, u"0.0"},          {u" 3.25 ", 325, u"3.2"},
        {u"+1.5", 150, u"1.5"},      {u"1e3", 0, u"0.0"},       {u"-0.999", -99, u"-1.0"}, {u"1,5,0", 0, u"0.0"},
    };
    for (const Case& c : cases) {
        const int stored = ShiftFromText(c.text);
        EXPECT_EQ(stored, c.stored) << Utf16ToUtf8(c.text);
        EXPECT_EQ(ShiftText(stored), c.shown) << Utf16ToUtf8(c.text);
    }
}

TEST(PdfShift, EditKeepsDigitsPointAndMinusAndTakesACommaAsThePoint)
{
    // A lone minus and a trailing point survive, since each is a step on the way to a full number.
    struct Case {
        const char16_t* typed;
        const char16_t* kept;
    } cases[] = {{u"1a", u"1"}, {u"1", u"1"}, {u"-", u"-"}, {u"1.", u"1."}, {u"", u""}, {u"2,", u"2."}};
    for (const Case& c : cases) EXPECT_EQ(FilterShiftText(c.typed), c.kept) << Utf16ToUtf8(c.typed);
}

class PdfShiftTurkish : public test::TurkishLocale {};

// A Turkish locale has the comma as its own decimal mark, so neither direction may follow the
// locale.
TEST_F(PdfShiftTurkish, KeepsThePoint)
{
    EXPECT_EQ(ShiftFromText(u"-11.5"), -1150);
    EXPECT_EQ(ShiftFromText(u"-11,5"), -1150);
    EXPECT_EQ(ShiftText(-1150), u"-11.5");
}

} // namespace
} // namespace zembrik
