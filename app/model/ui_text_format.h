#pragma once
// Language texts used as formats. A text comes from outside the program, so
// it never reaches printf: its conversions are checked against the kinds
// and count of the values, and a text that does not fit is shown as it
// stands with each value after a blank.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zembrik {

using UiTextArg = std::variant<std::int64_t, double, std::u16string>;

// Conversions understood: %d %i %u %x %X (integers), %f %F %e %E %g %G
// (numbers), %s (texts), each with flags "-+ 0#", a width and a precision
// as digits; "%%" is a percent sign. Numbers are written the same in every
// locale.
std::u16string FormatUiText(std::u16string_view text, const std::vector<UiTextArg>& args);

// The kinds of the text's conversions in order, one letter each ('d' for an
// integer, 'f' for a number, 's' for a text); empty optional when the text
// holds a conversion this formatter does not take.
std::optional<std::string> UiTextConversions(std::u16string_view text);

} // namespace zembrik
