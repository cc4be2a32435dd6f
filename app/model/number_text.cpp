#include "number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace zembrik {

std::string FormatInt(std::int64_t value)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string FormatUnsigned(std::uint64_t value)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

namespace {

// The text of a report's figures (up to three decimals, below 10^15) without
// the general conversion, which costs a report page of many thousand
// figures a tenth of its time. The extended type holds |value| * 10^decimals
// exactly, so rounding it half to even gives the correctly rounded decimal
// the general conversion gives. False when it does not apply.
bool SmallFixed(double value, int decimals, std::string& out)
{
    if constexpr (std::numeric_limits<long double>::digits < 64) {
        return false;
    } else {
        static constexpr long double kScale[] = {1.0L, 10.0L, 100.0L, 1000.0L};
        if (decimals < 0 || decimals > 3 || !(std::fabs(value) < 1e15)) return false;
        const long double scaled = std::fabs(static_cast<long double>(value)) * kScale[decimals];
        const long double whole = std::floor(scaled);
        const long double rest = scaled - whole;
        auto n = static_cast<std::uint64_t>(whole);
        if (rest > 0.5L || (rest == 0.5L && (n & 1U) != 0)) ++n;
        char buf[32];
        char* p = buf + sizeof buf;
        for (int i = 0; i < decimals; ++i, n /= 10) *--p = static_cast<char>('0' + n % 10);
        if (decimals > 0) *--p = '.';
        do {
            *--p = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n != 0);
        if (std::signbit(value)) *--p = '-';
        out.assign(p, buf + sizeof buf);
        return true;
    }
}

} // namespace

std::string FormatFixed(double value, int decimals)
{
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    if (std::string small; SmallFixed(value, decimals, small)) return small;
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    return std::string(buf, r.ptr);
}

namespace {
std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// ASCII copy of a wide number text: anything outside ASCII ends a number anyway.
std::string Narrow(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '\x7f';
    return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view SkipBlanks(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    return text.substr(i);
}
} // namespace

std::u16string FormatIntU(std::int64_t value) { return Widen(FormatInt(value)); }
std::u16string FormatFixedU(double value, int decimals) { return Widen(FormatFixed(value, decimals)); }

std::int64_t ParseInt64Lenient(std::string_view text)
{
    text = SkipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    std::uint64_t magnitude = 0;
    constexpr std::uint64_t cap = std::uint64_t{1} << 63;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
        if (magnitude > cap) magnitude = cap;
    }
    if (negative)
        return magnitude >= cap ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
    return magnitude >= cap ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(magnitude);
}

int ParseIntLenient(std::string_view text)
{
    const std::int64_t v = ParseInt64Lenient(text);
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

double ParseDoubleLenient(std::string_view text)
{
    text = SkipBlanks(text);
    bool negative = false;
    std::string_view body = text;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    // from_chars takes no sign of its own and no "+"; it stops at the first
    // character that cannot continue the number, as atof does.
    double value = 0.0;
    const auto r = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument) return 0.0;
    if (r.ec == std::errc::result_out_of_range) {
        // Overflow saturates to infinity, underflow to zero, as strtod does.
        size_t e = body.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < body.size() && body[e + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

int ParseIntLenient(std::u16string_view text) { return ParseIntLenient(Narrow(text)); }
double ParseDoubleLenient(std::u16string_view text) { return ParseDoubleLenient(Narrow(text)); }

namespace {
std::string_view Trimmed(std::string_view text)
{
    text = SkipBlanks(text);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

template <typename T>
bool ParseWhole(std::string_view text, T& value)
{
    text = Trimmed(text);
    // One sign at most: "+-1" is not a number.
    if (!text.empty() && text[0] == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text[0] == '-') return false;
    }
    if (text.empty()) return false;
    T v{};
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
    value = v;
    return true;
}
} // namespace

bool ParseIntStrict(std::string_view text, std::int64_t& value) { return ParseWhole(text, value); }
bool ParseUnsignedStrict(std::string_view text, std::uint64_t& value) { return ParseWhole(text, value); }
bool ParseDoubleStrict(std::string_view text, double& value) { return ParseWhole(text, value); }

} // namespace zembrik
