/*
 * Converts the shift between its stored integer and the text of an edit field, in both directions,
 * and tidies that text as it is typed. No state is kept, and unreadable input becomes 0 rather
 * than an error.
 */
#include "model/pdf_shift.h"

#include <charconv>
#include <cmath>
#include <string>

namespace zembrik {

std::u16string ShiftText(int hundredths)
{
    char buffer[64];
    // One decimal is written, so 120 gives 1.2 and -50 gives -0.5.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, hundredths * 0.01, std::chars_format::fixed, 1).ptr;
    std::u16string text(buffer, end);
    if (text.size() < 2) text.insert(0, 2 - text.size(), u' ');
    return text;
}

int ShiftFromText(std::u16string_view text)
{
    std::string ascii;
    for (char16_t c : text) {
        if (c > 127) return 0;
        ascii += c == u',' ? '.' : static_cast<char>(c);
    }
    const std::size_t start = ascii.find_first_not_of(" \t");
    if (start == std::string::npos) return 0;
    const char* first = ascii.data() + start;
    const char* last = ascii.data() + ascii.size();
    // std::from_chars takes a minus but rejects a leading plus.
    if (*first == '+') ++first;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
    if (ec != std::errc() || !std::isfinite(value)) return 0;
    // Trailing blanks are allowed, any other leftover voids the number: "1,5 " gives 150, "1.5mm"
    // gives 0.
    for (const char* rest = ptr; rest != last; ++rest)
        if (*rest != ' ' && *rest != '\t') return 0;
    const double scaled = std::trunc(value * 100.0);
    // Keeps the cast below within the range of int.
    if (scaled > 2e9 || scaled < -2e9) return 0;
    return static_cast<int>(scaled);
}

std::u16string FilterShiftText(std::u16string_view text)
{
    if (text.empty()) return std::u16string(text);
    const char16_t last = text.back();
    if ((last >= u'0' && last <= u'9') || last == u'.' || last == u'-') return std::u16string(text);
    std::u16string kept(text.substr(0, text.size() - 1));
    if (last == u',') kept += u'.';
    return kept;
}

} // namespace zembrik
