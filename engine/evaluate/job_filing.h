#pragma once
// File operations of the whole-file job that must not lose or replace a
// filed scan: names are claimed by renames that never replace, and a
// result line reaches its log in one append.

#include <string>

namespace zembrik::engine {

// Renames `from` to `to` unless `to` exists: false when `to` is taken.
// Other failures throw std::filesystem::filesystem_error.
bool renameNoReplace(const std::string& from, const std::string& to);

// Appends `text` to `path` with one write, so that two writers never mix
// their lines. False when the file cannot be opened or written.
bool appendWhole(const std::string& path, const std::string& text);

// Writes `bytes` as a new file `to` that must not exist yet: the bytes go to
// a temporary file first and are claimed under `to` only whole. False when
// `to` is taken (nothing is left behind then); throws when writing fails.
bool writeNewFile(const std::string& to, const std::string& bytes);

// Writes `bytes` over `to` whole or not at all; throws when that fails.
void writeFileOver(const std::string& to, const std::string& bytes);

bool allDecimalDigits(const std::string& text);

} // namespace zembrik::engine
