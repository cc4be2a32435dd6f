/*
 * Renders a language text from typed values without calling printf. FormatUiText scans the text
 * once, copies plain characters and hands what follows each "%" to ReadSpec, which moves the
 * shared index past the conversion and fills a Spec. KindOf then tells which alternative the next
 * argument must hold, and the value is written, widened to UTF-16 and padded. A mismatch in kind
 * or count drops the partial output and returns Fallback instead. UiTextConversions makes the same
 * scan without values, so both take the same conversions.
 */
#include "model/ui_text_format.h"

#include "model/utf.h"

#include <charconv>
#include <cmath>

namespace zembrik {

namespace {

struct Spec {
    bool left = false, plus = false, space = false, zero = false, alt = false;
    int width = 0;
    // -1 means that no precision was written, which differs from 0: "%f" gives six decimals and
    // "%.0f" none.
    int precision = -1;
    char conversion = 0;
};

// Returns 0 for a conversion that is not taken; ReadSpec turns that into a refusal.
char KindOf(char conversion)
{
    switch (conversion) {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
        return 'd';
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
        return 'f';
    case 's':
        return 's';
    default:
        return 0;
    }
}

// Reads one conversion after its "%"; false when it is not one we take.
bool ReadSpec(std::u16string_view text, std::size_t& i, Spec& spec)
{
    // Flags may repeat and come in any order. A zero here is a flag, not part of the width: "%08d"
    // sets zero and leaves the 8 for the width.
    for (; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == u'-')
            spec.left = true;
        else if (c == u'+')
            spec.plus = true;
        else if (c == u' ')
            spec.space = true;
        else if (c == u'0')
            spec.zero = true;
        else if (c == u'#')
            spec.alt = true;
        else
            break;
    }
    auto digits = [&](int& into) {
        int n = 0;
        bool any = false;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
            // Digits past the fourth are still consumed but no longer added, so n stays below
            // 10000 and cannot overflow. "%123456d" stops at 1234 and is then capped to 200.
            if (n < 1000) n = n * 10 + (text[i] - u'0');
            any = true;
            ++i;
        }
        if (n > 200) n = 200;
        into = n;
        return any;
    };
    digits(spec.width);
    if (i < text.size() && text[i] == u'.') {
        ++i;
        // A dot without digits means precision 0, as in printf.
        spec.precision = 0;
        digits(spec.precision);
    }
    // Length modifiers carry no meaning for our value kinds.
    while (i < text.size() && (text[i] == u'l' || text[i] == u'h')) ++i;
    // The check must come before the cast: cut down to a char, U+0164 would turn into 0x64, which
    // is 'd', and pass as an integer conversion.
    if (i >= text.size() || text[i] > 0x7F) return false;
    spec.conversion = static_cast<char>(text[i]);
    ++i;
    return KindOf(spec.conversion) != 0;
}

std::string FormatInteger(std::int64_t v, const Spec& s)
{
    char buf[72];
    std::to_chars_result r{};
    std::string prefix;
    switch (s.conversion) {
    case 'u':
        // Unsigned and hexadecimal forms show all 64 bits, so -1 under "%u" becomes
        // 18446744073709551615.
        r = std::to_chars(buf, buf + sizeof buf, static_cast<std::uint64_t>(v));
        break;
    case 'x':
    case 'X':
        r = std::to_chars(buf, buf + sizeof buf, static_cast<std::uint64_t>(v), 16);
        if (s.conversion == 'X')
            for (char* p = buf; p != r.ptr; ++p)
                if (*p >= 'a' && *p <= 'f') *p = static_cast<char>(*p - 'a' + 'A');
        if (s.alt && v != 0) prefix = s.conversion == 'X' ? "0X" : "0x";
        break;
    default:
        if (v < 0)
            prefix = "-";
        else if (s.plus)
            prefix = "+";
        else if (s.space)
            prefix = " ";
        // The magnitude is taken in unsigned arithmetic because negating the smallest int64 would
        // overflow; this way it yields 9223372036854775808.
        r = std::to_chars(buf, buf + sizeof buf,
                          v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v));
    }
    std::string digits(buf, r.ptr);
    // Precision is a minimum count of digits, and the sign is not counted: -5 under "%.3d" gives
    // "-005".
    if (s.precision >= 0 && static_cast<int>(digits.size()) < s.precision)
        digits.insert(0, static_cast<std::size_t>(s.precision) - digits.size(), '0');
    return prefix + digits;
}

std::string FormatNumber(double v, const Spec& s)
{
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : (s.plus ? "+inf" : "inf");
    int precision = s.precision < 0 ? 6 : s.precision;
    std::chars_format format = std::chars_format::fixed;
    // Setting bit 0x20 turns an ASCII capital into its small letter, so 'G' and 'g' share one
    // path; the capitals are restored after the conversion.
    char lower = static_cast<char>(s.conversion | 0x20);
    if (lower == 'e') format = std::chars_format::scientific;
    if (lower == 'g') format = std::chars_format::general;
    if (lower == 'g' && precision == 0) precision = 1;
    char buf[400];
    std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v, format, precision);
    // The buffer can be too small for a huge value with many decimals: 1e300 under "%.200f" needs
    // 301 + 1 + 200 = 502 characters. to_chars then reports an error and "?" is shown.
    if (r.ec != std::errc()) return "?";
    std::string out(buf, r.ptr);
    if (s.conversion >= 'A' && s.conversion <= 'Z')
        for (char& c : out)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (out[0] != '-') {
        if (s.plus)
            out.insert(0, 1, '+');
        else if (s.space)
            out.insert(0, 1, ' ');
    }
    return out;
}

// Widths count UTF-16 units. The left flag wins over the zero flag, and texts are padded with
// blanks even when the zero flag is set.
std::u16string Pad(std::u16string body, const Spec& s, bool numeric)
{
    if (static_cast<int>(body.size()) >= s.width) return body;
    std::size_t fill = static_cast<std::size_t>(s.width) - body.size();
    if (s.left) return body + std::u16string(fill, u' ');
    if (s.zero && numeric) {
        // Zeros go behind a leading sign or blank: "-5" at width 5 becomes "-0005".
        std::size_t signs = (!body.empty() && (body[0] == u'-' || body[0] == u'+' || body[0] == u' ')) ? 1 : 0;
        body.insert(signs, fill, u'0');
        return body;
    }
    return std::u16string(fill, u' ') + body;
}

// Starts again from the raw text, so nothing formatted so far shows up: "Total %q" with the value
// 3 gives "Total %q 3".
std::u16string Fallback(std::u16string_view text, const std::vector<UiTextArg>& args)
{
    std::u16string out(text);
    for (const UiTextArg& a : args) {
        out.push_back(u' ');
        if (const auto* i = std::get_if<std::int64_t>(&a))
            out += Utf8ToUtf16(std::to_string(*i));
        else if (const auto* d = std::get_if<double>(&a))
            out += Utf8ToUtf16(FormatNumber(*d, Spec{.conversion = 'g'}));
        else
            out += std::get<std::u16string>(a);
    }
    return out;
}

} // namespace

std::optional<std::string> UiTextConversions(std::u16string_view text)
{
    // "%d of %s" gives "ds". A text without conversions gives an empty string, which is not the
    // same as the empty optional for a refused one.
    std::string kinds;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i++] != u'%') continue;
        if (i < text.size() && text[i] == u'%') {
            ++i;
            continue;
        }
        Spec spec;
        if (!ReadSpec(text, i, spec)) return std::nullopt;
        kinds.push_back(KindOf(spec.conversion));
    }
    return kinds;
}

std::u16string FormatUiText(std::u16string_view text, const std::vector<UiTextArg>& args)
{
    std::u16string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < text.size();) {
        char16_t c = text[i++];
        if (c != u'%') {
            out.push_back(c);
            continue;
        }
        if (i < text.size() && text[i] == u'%') {
            out.push_back(u'%');
            ++i;
            continue;
        }
        Spec spec;
        // The count is checked before args[next++] is read, so a text with more conversions than
        // values falls back instead of reading past the end.
        if (!ReadSpec(text, i, spec) || next >= args.size()) return Fallback(text, args);
        const UiTextArg& arg = args[next++];
        switch (KindOf(spec.conversion)) {
        case 'd':
            if (!std::holds_alternative<std::int64_t>(arg)) return Fallback(text, args);
            out += Pad(Utf8ToUtf16(FormatInteger(std::get<std::int64_t>(arg), spec)), spec, true);
            break;
        case 'f':
            if (!std::holds_alternative<double>(arg)) return Fallback(text, args);
            out += Pad(Utf8ToUtf16(FormatNumber(std::get<double>(arg), spec)), spec, true);
            break;
        default: {
            if (!std::holds_alternative<std::u16string>(arg)) return Fallback(text, args);
            std::u16string s = std::get<std::u16string>(arg);
            // For a text, precision is a maximum: "abcdef" under "%.3s" becomes "abc", and padding
            // to the width comes afterwards.
            if (spec.precision >= 0 && static_cast<int>(s.size()) > spec.precision)
                s.resize(static_cast<std::size_t>(spec.precision));
            out += Pad(std::move(s), spec, false);
        }
        }
    }
    // Values left over count as a mismatch too, so none is dropped silently.
    if (next != args.size()) return Fallback(text, args);
    return out;
}

} // namespace zembrik
