#pragma once
// Bytes of the optical-reader text files: lines as the readers take them
// (at most 499 bytes or characters a line, the line end kept), and the one
// encoding rule that the exports and the readers of their layouts share.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zembrik {

// The single-byte code page of the stand-alone readers' files.
inline constexpr const char* kOpticalCodePage = "WINDOWS-1254";

// An export's text as its file holds it: in the code page, as a
// stand-alone reader writes its own.
std::string EncodeOpticalFile(std::u16string_view text);
// A file of the exports' layouts as lines (SplitByteLines): bytes that are
// UTF-8 throughout, or open with its mark, are read as UTF-8; others, the
// readers' and the exports' files, in the code page.
std::vector<std::u16string> DecodeOpticalFileLines(std::string_view bytes);

// Splits bytes into lines of at most 499 bytes, each ending after its '\n'
// (a longer line continues as the next piece).
std::vector<std::string> SplitByteLines(std::string_view bytes);
// The UTF-16 layout: a byte-order mark decides the order, little-endian
// without one; lines of at most 499 characters, ending after their '\n'.
std::vector<std::u16string> SplitOpticalUtf16Lines(std::string_view bytes);

// Through iconv; a byte or character the other side lacks becomes '?'.
std::u16string DecodeCodePage(std::string_view bytes, const char* codePage);
std::string EncodeCodePage(std::u16string_view text, const char* codePage);

// The whole file, or none when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// The line without its '\r' and '\n' characters at the end.
std::u16string_view LineContent(std::u16string_view line);

} // namespace zembrik
