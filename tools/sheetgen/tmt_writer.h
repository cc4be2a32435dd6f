#pragma once
// Writer of the binary template file templeyt.tmt: layout records of 68 bytes, each followed by its
// items (32 bytes) and their choices (72 bytes); little-endian, no header.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "sheetgen/sheet_geometry.h"

namespace zembrik::sheetgen {

inline constexpr std::size_t kLayoutRecordSize = 68;
inline constexpr std::size_t kItemRecordSize = 32;
inline constexpr std::size_t kChoiceRecordSize = 72;

std::vector<std::uint8_t> encodeTemplateFile(const std::vector<Layout>& layouts);

// Writes through a temporary file in the same folder; throws std::runtime_error on failure.
void writeBinaryFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

} // namespace zembrik::sheetgen
