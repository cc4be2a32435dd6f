#pragma once
// The copies of an upload's texts that the log folder keeps: the texts go
// out in numbered chunks, and each chunk is written there first, readable
// by the user only.

#include "model/store_status.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zembrik {

// Writes an upload's copy in the log folder, readable by the user only.
StoreResult WriteUploadCopy(const std::filesystem::path& path, std::string_view text);

// Chunks 1 to `total` of an upload: `chunk(seq)` makes chunk `seq`, which is
// copied to "<stem>_<seq>_<total>.xml" in `logFolder` and appended to
// `texts`. The first copy that fails, or a chunk that throws, ends the
// upload: `texts` is emptied and the failure returned, so nothing is sent.
StoreResult CopyUploadChunks(int total, const std::filesystem::path& logFolder, std::string_view stem,
                             const std::function<std::string(int seq)>& chunk, std::vector<std::string>& texts);

} // namespace zembrik
