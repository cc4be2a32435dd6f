// Texts from the files, the service and the imports: UTF-8/UTF-16
// conversion, the name and list helpers, the fixed-size record texts and the
// engine's UTF-8 walker.

#include "fuzz_support.h"

#include "analysis/letter_codes.h"
#include "analysis/utf8.h"
#include "model/text_helpers.h"
#include "model/utf.h"
#include "model/wtext.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace zembrik;

namespace {

void CheckModelTexts(std::string_view bytes)
{
    // Conversion settles after one pass: what came out converts back to itself.
    const std::u16string wide = Utf8ToUtf16(bytes);
    fuzz::Check(Utf8ToUtf16(Utf16ToUtf8(wide)) == wide, "UTF-8 and UTF-16 convert losslessly");

    // The same bytes read as UTF-16 code units, lone surrogates and all.
    std::u16string units(bytes.size() / 2, u'\0');
    std::memcpy(units.data(), bytes.data(), units.size() * 2);
    const std::u16string settled = Utf8ToUtf16(Utf16ToUtf8(units));
    fuzz::Check(Utf8ToUtf16(Utf16ToUtf8(settled)) == settled, "converted UTF-16 settles");

    CapitalizeName(wide);
    CapitalizeNameParts(wide);
    StripBracketPrefix(wide);
    const std::u16string digits = DigitsOnly(wide);
    fuzz::Check(digits.find_first_not_of(u"0123456789") == std::u16string::npos, "DigitsOnly keeps only digits");

    for (std::u16string_view separator : {std::u16string_view(u","), std::u16string_view(u"\r\n")}) {
        std::vector<std::u16string> pieces;
        SplitToStringList(wide, separator, pieces);
        std::u16string joined;
        for (std::size_t i = 0; i < pieces.size(); ++i) joined += (i ? std::u16string(separator) : u"") + pieces[i];
        fuzz::Check(joined == wide, "the pieces join back to the text");
    }

    WText<8> field{};
    field = units;
    fuzz::Check(field.size() <= 7, "a record text keeps its capacity");
    const std::u16string_view kept = field.view();
    if (units.size() > 7 && units.substr(0, 7).find(u'\0') == std::u16string::npos)
        fuzz::Check(kept.size() < 7 || kept.back() < 0xD800 || kept.back() > 0xDBFF,
                    "a cut record text never ends inside a surrogate pair");
    field.setUtf8(bytes);
}

void CheckEngineTexts(const std::string& text)
{
    // Up to the first NUL, as the engine's records hold their texts.
    const char* c = text.c_str();
    const int length = engine::utf8Length(c);
    fuzz::Check(length >= 0 && static_cast<std::size_t>(length) <= std::strlen(c), "utf8Length counts characters");

    engine::Utf8Iterator it;
    engine::utf8IterInit(it, c);
    while (engine::utf8IterNext(it)) engine::utf8IterCurrent(it);
    while (engine::utf8IterPrev(it)) {}
    engine::utf8DecodeFirst(c);

    char label[8];
    engine::copyTextBounded(label, sizeof label, c);
    fuzz::Check(std::strlen(label) < sizeof label && std::strncmp(label, c, std::strlen(label)) == 0,
                "copyTextBounded copies a terminated prefix");
    for (int type : {3, 5, 7, 11, 14, 18}) engine::choiceValueCode(label, type);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes = fuzz::AsText(data, size);
    CheckModelTexts(bytes);
    CheckEngineTexts(std::string(bytes));
    return 0;
}
