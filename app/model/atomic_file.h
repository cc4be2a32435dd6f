#pragma once
// Whole-file writes that never leave half a file: the bytes go to a
// temporary file in the same folder, which then replaces the target.

#include "model/store_status.h"

#include <filesystem>
#include <string_view>

namespace zembrik {

// On failure the target is as it was and the temporary file is gone.
StoreResult WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes);

} // namespace zembrik
