#pragma once
// The least type size of a report on paper or in a PDF file, in points:
// readable. Printing scales a frame up to it; the PDF families set their
// tables' type no smaller.

namespace zembrik {

inline constexpr double kReadablePoints = 7;

} // namespace zembrik
