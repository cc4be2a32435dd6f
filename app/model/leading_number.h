#pragma once
// The number a caption starts with, as the report frames show figures:
// blanks skipped, an optional sign, digits, and for reals a "." fraction and
// an exponent. Independent of the process locale.

#include <cstdint>
#include <string_view>

namespace zembrik {

// 0 without a leading number; clamped to 32 bits.
std::int32_t LeadingInteger(std::u16string_view text);
// 0 without a leading number, and for one that is not finite.
double LeadingReal(std::u16string_view text);

} // namespace zembrik
