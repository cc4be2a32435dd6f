/*
 * Turns text from settings files into numbers and a failed XML load into a FileResult. Both number
 * parsers skip leading blanks and give an empty optional when nothing usable starts the text, so
 * no error value is mixed up with a real number.
 */
#include "analysis/xml_values.h"

#include "common/ascii_case.h"

#include <tinyxml2.h>

#include <charconv>
#include <cmath>
#include <string>

namespace zembrik::engine {

namespace {

std::string_view skipBlanks(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && AsciiIsSpace(text[i])) ++i;
    return text.substr(i);
}

} // namespace

std::optional<int> parseDecimalInt(std::string_view text)
{
    text = skipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || !AsciiIsDigit(text[0])) return std::nullopt;
    long long value = 0;
    for (char c : text) {
        if (!AsciiIsDigit(c)) break;
        value = value * 10 + (c - '0');
        // Tested after each digit, so `value` cannot overflow. 2147483648 itself must pass here,
        // because with a minus sign it is the smallest int.
        if (value > 2147483648LL) return std::nullopt;
    }
    if (negative) value = -value;
    // Stops a plain "2147483648", which the test in the loop lets through.
    if (value > 2147483647LL || value < -2147483648LL) return std::nullopt;
    return static_cast<int>(value);
}

std::optional<double> parseDecimalDouble(std::string_view text)
{
    text = skipBlanks(text);
    // std::from_chars reads a minus sign but not a plus.
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (ec != std::errc() || end == text.data()) return std::nullopt;
    // std::from_chars also reads "inf" and "nan", which are refused here.
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

// The view points into the document's own memory, so it must not outlive the document or a change
// to the element.
std::string_view elementText(const tinyxml2::XMLElement* element)
{
    const char* text = element ? element->GetText() : nullptr;
    return text ? std::string_view(text) : std::string_view();
}

FileResult xmlLoadFailure(const std::string& path, const tinyxml2::XMLDocument& doc)
{
    std::string message = "Error loading file: " + std::to_string(static_cast<int>(doc.ErrorID()));
    if (const char* reason = doc.ErrorName()) message += std::string(" (") + reason + ")";
    return FileResult::failure(path, doc.ErrorLineNum(), std::move(message));
}

} // namespace zembrik::engine
