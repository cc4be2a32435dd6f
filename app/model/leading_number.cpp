/*
 * A shared scanner copies the leading number out of UTF-16 text into plain ASCII, and each public
 * function then converts that copy in its own way. Whatever follows the number is ignored, so
 * "12.7 kg" gives 12 as an integer and 12.7 as a real.
 */
#include "model/leading_number.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace zembrik {

namespace {

// Only these six ASCII blanks are skipped; a no-break space in front of the digits makes the
// result 0.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f'; }

// The span of a leading number: blanks, sign, digits and (for reals) a
// fraction and an exponent. Returns false when no digit stands there.
bool LeadingNumberText(std::u16string_view text, bool real, std::string& out)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) out.push_back(static_cast<char>(text[i++]));
    const auto digits = [&] {
        std::size_t n = 0;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
            out.push_back(static_cast<char>(text[i++]));
            ++n;
        }
        return n;
    };
    // Digits on both sides of the point count together, so ".5" and "5." are numbers but "." alone
    // is not.
    std::size_t n = digits();
    if (real && i < text.size() && text[i] == u'.') {
        out.push_back('.');
        ++i;
        n += digits();
    }
    if (n == 0) return false;
    if (real && i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        // An exponent without digits is taken back: "12em" leaves "12".
        std::size_t back = i;
        const std::size_t kept = out.size();
        out.push_back('e');
        ++i;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) out.push_back(static_cast<char>(text[i++]));
        if (digits() == 0) {
            out.resize(kept);
            i = back;
        }
    }
    return true;
}

} // namespace

std::int32_t LeadingInteger(std::u16string_view text)
{
    std::string s;
    if (!LeadingNumberText(text, false, s)) return 0;
    const bool negative = s[0] == '-';
    long long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') continue;
        v = v * 10 + (c - '0');
        if (v > std::numeric_limits<std::int32_t>::max()) {
            // The cap is one above the maximum, so that negation gives exactly the 32-bit minimum;
            // a positive value is brought down to the maximum below. Stopping here also keeps v
            // from overflowing on long digit runs.
            v = std::numeric_limits<std::int32_t>::max() + 1LL;
            break;
        }
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<std::int32_t>::max()) v = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v);
}

double LeadingReal(std::u16string_view text)
{
    std::string s;
    if (!LeadingNumberText(text, true, s)) return 0;
    // strtod reads the locale's decimal point; the captions always use ".".
    double value = 0;
    const char* begin = s.data();
    // std::from_chars accepts a leading minus but no plus.
    if (*begin == '+') ++begin;
    const std::from_chars_result r = std::from_chars(begin, s.data() + s.size(), value);
    // A number outside the range of double, such as "1e999", ends here as 0.
    if (r.ec != std::errc{}) return 0;
    return std::isfinite(value) ? value : 0;
}

} // namespace zembrik
