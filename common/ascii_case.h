#pragma once
// Case folding of ASCII letters only. The C library's tolower and
// strcasecmp follow the locale, and a Turkish one keeps 'I' as 'I' (its
// lower case is the dotless i), so "TIF" or ".INVALID" would not match.

#include <string>
#include <string_view>

namespace zembrik {

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string AsciiLowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out) c = AsciiLower(c);
    return out;
}

inline std::string AsciiUppered(std::string_view text)
{
    std::string out(text);
    for (char& c : out) c = AsciiUpper(c);
    return out;
}

constexpr bool AsciiEqualsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

constexpr bool AsciiEndsWithIgnoreCase(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && AsciiEqualsIgnoreCase(text.substr(text.size() - tail.size()), tail);
}

constexpr bool AsciiIsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool AsciiIsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool AsciiIsAlnum(char c) { return AsciiIsDigit(c) || (AsciiLower(c) >= 'a' && AsciiLower(c) <= 'z'); }

} // namespace zembrik
