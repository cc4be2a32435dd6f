#pragma once
// A percentage as the user's language writes it: "62%" in English, "%62" in
// Turkish. The answer view and the reports share it, so a list and its
// report always agree.

#include "model/store_status.h"

#include <string>
#include <string_view>

namespace zembrik {

inline constexpr UiTextRef kScorePercentText{"NoForm", "ReadingListTexts", 5, "d"};

// `number` is the figure already written ("62", "62.50"); without a language
// file, or with a text that does not take one number, the sign goes first.
std::u16string PercentText(std::u16string_view number);

} // namespace zembrik
