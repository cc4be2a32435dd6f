#pragma once
// How a cell text is handed to the file writer.

#include <string>
#include <string_view>

namespace zembrik {

inline constexpr std::size_t kMaxCellTextUnits = 32767; // UTF-16 units, as spreadsheets count

// `utf8` (valid UTF-8) as the writer takes it: a literal "_xHHHH_" escaped
// so that readers do not decode it, and the text cut at a character boundary
// so that neither its UTF-16 length nor the escaped form passes the limit.
std::string CellTextForFile(std::string_view utf8);

} // namespace zembrik
