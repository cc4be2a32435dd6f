#pragma once
// Text tables as people save them: UTF-16 of either byte order with its
// byte-order mark or without one (known by its NUL bytes), UTF-8 with or
// without its mark, or the Turkish Windows code page (cp1254) when the bytes
// are no UTF-8. Every text import decodes through here. Lines end in LF (a
// CR before it stays) and are read whole, however long.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zembrik {

inline constexpr std::size_t kMaxTextTableBytes = 64u << 20;

struct Utf16Lines {
    bool read = false;                 // false: the file could not be read
    std::vector<std::u16string> lines; // without their LF; a CR before it stays
};

// The text of a file's bytes, without its byte-order mark.
std::u16string DecodeTextTable(std::string_view bytes);

Utf16Lines ReadUtf16Lines(const std::filesystem::path& path);
// The same over bytes already in memory.
Utf16Lines SplitUtf16Lines(std::string_view bytes);

// The file's bytes, or false when it cannot be read or passes the cap.
bool ReadTextTableBytes(const std::filesystem::path& path, std::string& bytes);

} // namespace zembrik
