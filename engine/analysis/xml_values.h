#pragma once
// Conversions of the numbers in the settings files and stores: leading
// blanks and a sign are accepted and reading stops at the first character
// that does not belong to the number. Locale-independent.

#include "analysis/engine_log.h"

#include <optional>
#include <string>
#include <string_view>

namespace tinyxml2 {
class XMLElement;
class XMLDocument;
} // namespace tinyxml2

namespace zembrik::engine {

// Empty when no digit starts the text or the value does not fit an int.
std::optional<int> parseDecimalInt(std::string_view text);
// Empty when no number starts the text.
std::optional<double> parseDecimalDouble(std::string_view text);

// The element's text; empty when it holds none.
std::string_view elementText(const tinyxml2::XMLElement* element);

// The failed load of `doc` from `path`: "Error loading file: " with the XML
// library's error code, its line and its reason.
FileResult xmlLoadFailure(const std::string& path, const tinyxml2::XMLDocument& doc);

} // namespace zembrik::engine
