// Language texts used as formats.

#include "model/ui_text_format.h"
#include "model/utf.h"

#include <gtest/gtest.h>

namespace zembrik {
namespace {

// The result is turned into UTF-8 so that expected values can be plain narrow literals.
std::string F(std::u16string_view text, const std::vector<UiTextArg>& args)
{
    return Utf16ToUtf8(FormatUiText(text, args));
}

using I = std::int64_t;

TEST(FormatUiText, FillsConversionsThatFitTheValues)
{
    // Width and precision act as in printf. A width is a minimum, so %1.8f still prints all ten
    // characters of 0.50000000, and the sign counts towards it, so %05d turns -42 into -0042. %%
    // takes no value.
    struct Case {
        std::u16string text;
        std::vector<UiTextArg> args;
        const char* want;
    } cases[] = {
        {u"'%s' %s.", {u"host", u"bağlantı yok"}, "'host' bağlantı yok."},
        {u"%s %d %s '%s'%s.", {u"Sent", I{12}, u"sheets to", u"h", u"!"}, "Sent 12 sheets to 'h'!."},
        {u"%4.2f", {3.14159}, "3.14"},
        {u"%1.8f", {0.5}, "0.50000000"},
        {u"[%5d|%-5d|%05d]", {I{42}, I{42}, I{-42}}, "[   42|42   |-0042]"},
        {u"%u %x %X", {I{7}, I{255}, I{255}}, "7 ff FF"},
        {u"%.3s", {u"abcdef"}, "abc"},
        {u"100%% %s", {u"tamam"}, "100% tamam"},
        {u"%ld", {I{-3}}, "-3"},
        {u"plain", {}, "plain"},
    };
    for (const Case& c : cases) EXPECT_EQ(F(c.text, c.args), c.want) << Utf16ToUtf8(c.text);
}

TEST(FormatUiText, AnyMismatchShowsTheTextThenEachValue)
{
    // Nothing is filled in once one conversion or the number of values fails to fit. The text
    // stays as written and each value follows after a blank, so "%s" with two values gives "%s bir
    // iki".
    struct Case {
        std::u16string text;
        std::vector<UiTextArg> args;
        const char* want;
    } cases[] = {
        {u"%s dosyası", {I{5}}, "%s dosyası 5"}, // a number for a text
        {u"%d kayıt", {u"beş"}, "%d kayıt beş"}, // a text for a number
        {u"%d kayıt", {2.5}, "%d kayıt 2.5"},    // a fraction for an integer
        {u"%s ve %s", {u"bir"}, "%s ve %s bir"}, // too few values
        {u"%s", {u"bir", u"iki"}, "%s bir iki"}, // too many
        {u"%n %s", {u"x"}, "%n %s x"},           // a conversion we never take
        {u"%*d", {I{3}, I{4}}, "%*d 3 4"},
        {u"sonunda %", {u"x"}, "sonunda % x"},
        {u"yalnız metin", {u"ek"}, "yalnız metin ek"},
    };
    for (const Case& c : cases) EXPECT_EQ(F(c.text, c.args), c.want) << Utf16ToUtf8(c.text);
}

TEST(FormatUiText, NumbersDoNotFollowTheProcessLocale)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied because a later setlocale call may overwrite the string behind the returned pointer.
    std::string saved = previous != nullptr ? previous : "C";
    // Both locales write a decimal comma. If neither is installed, setlocale changes nothing and
    // the check below runs under the locale already set.
    if (std::setlocale(LC_ALL, "tr_TR.UTF-8") == nullptr) std::setlocale(LC_ALL, "de_DE.UTF-8");
    EXPECT_EQ(F(u"%4.2f", {12.345}), "12.35");
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(UiTextConversions, ListsTheKindsInOrder)
{
    // One letter per conversion: %i and %X both count as d, and %% adds none. An empty string
    // means a text without conversions, while nullopt means one that cannot be used as a format.
    EXPECT_EQ(UiTextConversions(u"'%s' %s."), "ss");
    EXPECT_EQ(UiTextConversions(u"%s %d %s '%s'%s."), "sdsss");
    EXPECT_EQ(UiTextConversions(u"%4.2f%% %i %X"), "fdd");
    EXPECT_EQ(UiTextConversions(u" dosyası okunamadı."), "");
    EXPECT_EQ(UiTextConversions(u"%n"), std::nullopt);
    EXPECT_EQ(UiTextConversions(u"sonunda %"), std::nullopt);
}

} // namespace
} // namespace zembrik
