/*
 * Changes case, trims and splits UTF-16 text one code unit at a time, so results of case mapping
 * keep their length. Two families of case mapping exist: the invariant one rests on a single
 * process-wide locale handle, and the Turkish one handles the four i letters itself and passes the
 * rest to the invariant one. The name functions build on these, one family each. Inputs are views
 * that stay untouched; results are new strings, except for the splitter, which appends to the
 * caller's vector.
 */
#include "text_helpers.h"

#include <locale.h>
#include <wctype.h>

namespace zembrik {

namespace {
// The C.UTF-8 locale gives Unicode case tables that do not follow the user's
// locale, so a Turkish desktop does not change how "I" lowers.
locale_t InvariantLocale()
{
    // Created once, on first use, and kept for the life of the process. Without C.UTF-8 the plain
    // C locale steps in, which may map only ASCII letters.
    static const locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
    }();
    return loc;
}

bool IsSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

std::u16string_view TrimLeftControls(std::u16string_view s)
{
    size_t i = 0;
    while (i < s.size() && s[i] <= u' ') ++i;
    return s.substr(i);
}

std::u16string_view TrimControls(std::u16string_view s)
{
    s = TrimLeftControls(s);
    while (!s.empty() && s.back() <= u' ') s.remove_suffix(1);
    return s;
}

std::u16string LowerAll(std::u16string_view s)
{
    std::u16string out(s);
    for (char16_t& c : out) c = ToLowerInvariant(c);
    return out;
}
} // namespace

char16_t ToLowerInvariant(char16_t c)
{
    // Half of a surrogate pair has no case of its own, so characters outside the 16-bit range pass
    // through unchanged.
    if (IsSurrogate(c)) return c;
    const wint_t r = towlower_l(c, InvariantLocale());
    // A result that does not fit one code unit would be cut to a different character, so the input
    // is kept instead.
    return r <= 0xFFFF ? static_cast<char16_t>(r) : c;
}

char16_t ToUpperInvariant(char16_t c)
{
    if (IsSurrogate(c)) return c;
    const wint_t r = towupper_l(c, InvariantLocale());
    return r <= 0xFFFF ? static_cast<char16_t>(r) : c;
}

bool IsLetter(char16_t c) { return !IsSurrogate(c) && iswalpha_l(c, InvariantLocale()); }

std::u16string CapitalizeName(std::u16string_view text)
{
    if (text.empty()) return std::u16string(text);
    // The loop stops with one character left even if it is no letter; the size test below then
    // returns the original text, with its leading characters.
    std::u16string_view rest = text;
    while (!rest.empty() && !IsLetter(rest.front()) && rest.size() > 1) rest.remove_prefix(1);
    if (rest.size() <= 1) return std::u16string(text);

    std::u16string out = LowerAll(TrimControls(rest));
    for (size_t i = 0; i < out.size(); ++i) {
        if (i == 0) {
            // With "ali can" the blank is at 3 and 3 + 3 < 7, giving "Ali Can"; with "ali al" 3 +
            // 3 is not below 6, giving "Ali al".
            out[0] = ToUpperInvariant(out[0]);
        } else if ((out[i] == u' ' || out[i] == u'.') && i + 3 < out.size()) {
            out[i + 1] = ToUpperInvariant(out[i + 1]);
        }
    }
    return out;
}

char16_t ToLowerTurkish(char16_t c)
{
    if (c == u'I') return u'\u0131';
    if (c == u'\u0130') return u'i';
    return ToLowerInvariant(c);
}

char16_t ToUpperTurkish(char16_t c)
{
    if (c == u'i') return u'\u0130';
    if (c == u'\u0131') return u'I';
    return ToUpperInvariant(c);
}

std::u16string UpperTurkish(std::u16string_view text)
{
    std::u16string out(text);
    for (char16_t& c : out) c = ToUpperTurkish(c);
    return out;
}

namespace {
// The roster's names are Turkish: dotted and dotless i keep their dot.
// Every word of the part starts with a capital ("Ayşe Nur").
std::u16string CapitalFirstTurkish(std::u16string_view part)
{
    std::u16string out(part);
    // Looking back at out[i - 1] after it was rewritten is fine, since case mapping leaves a blank
    // a blank.
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = i == 0 || out[i - 1] == u' ' ? ToUpperTurkish(out[i]) : ToLowerTurkish(out[i]);
    return out;
}
} // namespace

std::u16string CapitalizeNameParts(std::u16string_view text)
{
    // A blank wins over an earlier dot: "a. veli" splits into "A." and "Veli". Only without a
    // blank does the dot split, and it is then replaced by a blank: "a.veli" gives "A Veli".
    size_t p = text.find(u' ');
    if (p == std::u16string_view::npos) p = text.find(u'.');
    if (p == std::u16string_view::npos) return CapitalFirstTurkish(text);
    return CapitalFirstTurkish(text.substr(0, p)) + u' ' + CapitalFirstTurkish(text.substr(p + 1));
}

std::u16string StripBracketPrefix(std::u16string_view text)
{
    const size_t p = text.find(u']');
    if (p == std::u16string_view::npos) return std::u16string(text);
    return std::u16string(TrimLeftControls(text.substr(p + 1)));
}

std::u16string Trimmed(std::u16string_view text) { return std::u16string(TrimControls(text)); }

std::u16string DigitsOnly(std::u16string_view text)
{
    std::u16string out;
    for (char16_t c : text)
        if (c >= u'0' && c <= u'9') out += c;
    return out;
}

void SplitToStringList(std::u16string_view text, std::u16string_view separator, std::vector<std::u16string>& pieces)
{
    // An empty separator is found at position 0 and removes nothing, so the loop below would never
    // end.
    if (separator.empty()) {
        pieces.emplace_back(text);
        return;
    }
    size_t p;
    while ((p = text.find(separator)) != std::u16string_view::npos) {
        pieces.emplace_back(text.substr(0, p));
        text.remove_prefix(p + separator.size());
    }
    // The remainder is added even when empty: "a;b;" split at ";" gives "a", "b" and an empty
    // piece.
    pieces.emplace_back(text);
}

std::tm TimeToDateTime(std::int32_t timeStamp)
{
    const std::time_t t = timeStamp;
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

} // namespace zembrik
