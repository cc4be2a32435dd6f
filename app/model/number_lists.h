#pragma once
// Number lists held in one text ("12,-3,0"; doubles as "%1.8f").

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zembrik {

std::u16string JoinInts(std::span<const int> values, char16_t separator = u',');
std::u16string JoinDoubles(std::span<const double> values, char16_t separator = u',');

// Reads at most `limit` characters of `text` (all of it by default) and stores
// one value per field; an empty field is 0. Values beyond `out` are counted
// nowhere and dropped, so a short array is never overrun. Returns the number
// of values stored. SplitInts of the empty text stores nothing; SplitDoubles
// of the empty text stores one 0.0.
int SplitInts(std::span<int> out, std::u16string_view text, char16_t separator = u',', std::size_t limit = SIZE_MAX);
int SplitDoubles(std::span<double> out, std::u16string_view text, char16_t separator = u',',
                 std::size_t limit = SIZE_MAX);

} // namespace zembrik
