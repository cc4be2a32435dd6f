#pragma once
// The one order of names and other texts the program sorts, the same on
// every desktop: the Turkish alphabet (C < Ç, G < Ğ, I < İ, ı < i, O < Ö,
// S < Ş, U < Ü; q, w and x where an English reader expects them), lower and
// upper case together, accents after the bare letter, runs of digits by
// their value ("9-A" before "10-A"), blanks and punctuation before digits
// and digits before letters.

#include <string_view>

namespace zembrik {

// Negative, zero or positive. Texts that differ compare unequal: where the
// alphabet sees no difference, the accents decide, then the case (lower
// first), then the code units.
int CompareTurkish(std::u16string_view a, std::u16string_view b);

inline bool TurkishLess(std::u16string_view a, std::u16string_view b) { return CompareTurkish(a, b) < 0; }

} // namespace zembrik
