#pragma once
// The store operations' face of the one atomic writer.

#include "common/atomic_file.h"
#include "model/store_status.h"

#include <filesystem>
#include <string_view>

namespace zembrik {

// On failure the target is as it was and the temporary file is gone.
inline StoreResult WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                                       NewFileAccess access = NewFileAccess::Everyone)
{
    FileWriteResult written = WriteWholeFile(target, bytes, access);
    return written.ok ? StoreResult::success() : StoreResult::failure(std::move(written.error));
}

} // namespace zembrik
