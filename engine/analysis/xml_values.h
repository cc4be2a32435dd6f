#pragma once
// Conversions of the numbers in the settings files and stores: leading
// blanks and a sign are accepted and reading stops at the first character
// that does not belong to the number. Locale-independent.

#include <optional>
#include <string_view>

namespace tinyxml2 {
class XMLElement;
}

namespace zembrik::engine {

// Empty when no digit starts the text or the value does not fit an int.
std::optional<int> parseDecimalInt(std::string_view text);
// Empty when no number starts the text.
std::optional<double> parseDecimalDouble(std::string_view text);

// The element's text; empty when it holds none.
std::string_view elementText(const tinyxml2::XMLElement* element);

} // namespace zembrik::engine
