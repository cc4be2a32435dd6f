#pragma once
// The printed marks' shift of the PDF options, kept in hundredths of a
// millimetre and typed in millimetres. It is shown with a point in every
// locale; a comma typed as the decimal mark counts as one.

#include <string>
#include <string_view>

namespace zembrik {

// "%2.1f" of the millimetres.
std::u16string ShiftText(int hundredths);
// The text as millimetres times 100, truncated toward zero; 0 when it does
// not read as a number.
int ShiftFromText(std::u16string_view text);
// The edit's text after a change: a comma typed last becomes a point, any
// other last character but a digit, '.' or '-' is dropped.
std::u16string FilterShiftText(std::u16string_view text);

} // namespace zembrik
