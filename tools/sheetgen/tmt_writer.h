#pragma once
// Writer of the binary template file templeyt.tmt, in the record layout the engine reads
// (analysis/template_format.h).

#include <cstdint>
#include <filesystem>
#include <vector>

#include "analysis/template_format.h"
#include "sheetgen/sheet_geometry.h"

namespace zembrik::sheetgen {

inline constexpr std::size_t kLayoutRecordSize = engine::tmt::kLayoutSize;
inline constexpr std::size_t kItemRecordSize = engine::tmt::kItemSize;
inline constexpr std::size_t kChoiceRecordSize = engine::tmt::kChoiceSize;

std::vector<std::uint8_t> encodeTemplateFile(const std::vector<Layout>& layouts);

// Writes the whole file through the project's atomic writer; throws std::runtime_error, with the
// system's reason, on failure.
void writeBinaryFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

} // namespace zembrik::sheetgen
