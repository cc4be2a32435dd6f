#pragma once
// Text tables as spreadsheet programs save them: UTF-16 little-endian code
// units, a byte-order mark or none, lines ending in LF or CR LF. Lines are
// read whole, however long.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace zembrik {

inline constexpr std::size_t kMaxTextTableBytes = 64u << 20;

struct Utf16Lines {
    bool read = false;                 // false: the file could not be read
    std::vector<std::u16string> lines; // without their LF; a CR before it stays
};

Utf16Lines ReadUtf16Lines(const std::filesystem::path& path);
// The same over bytes already in memory.
Utf16Lines SplitUtf16Lines(std::string_view bytes);

} // namespace zembrik
