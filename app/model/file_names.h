#pragma once
// The one plain-name cleaner: names for files made from language texts,
// titles and outside data.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace zembrik {

// A UTF-8 text as one plain part of a file name: separators and control
// characters become "_", leading dots and blanks go, invalid UTF-8 becomes
// "_", and the part is cut to at most `maxBytes` bytes on a character boundary.
std::string CleanFileNamePart(std::string_view text, std::size_t maxBytes = 120);

// `folder / (stem + extension)`, or with " (2)", " (3)", ... after the stem
// when that file exists already, so that nothing is overwritten.
std::filesystem::path FreeFilePath(const std::filesystem::path& folder, std::string_view stem,
                                   std::string_view extension);

} // namespace zembrik
