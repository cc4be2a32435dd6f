/*
 * Writes the texts of an upload to the log folder with owner-only access and collects them for the
 * caller, who gets either every chunk or none.
 */
#include "model/upload_copies.h"

#include "model/atomic_file.h"
#include "model/number_text.h"

#include <exception>

namespace zembrik {

StoreResult WriteUploadCopy(const std::filesystem::path& path, std::string_view text)
{
    StoreResult written = WriteFileAtomically(path, text, NewFileAccess::OwnerOnly);
    if (!written) return written;
    // Sets the mode once more on the finished file. The error code keeps a failure from throwing,
    // and the result stays that of the write.
    std::error_code ec;
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, ec);
    return written;
}

StoreResult CopyUploadChunks(int total, const std::filesystem::path& logFolder, std::string_view stem,
                             const std::function<std::string(int seq)>& chunk, std::vector<std::string>& texts)
{
    try {
        for (int seq = 1; seq <= total; ++seq) {
            std::string text = chunk(seq);
            StoreResult copied = WriteUploadCopy(
                logFolder / (std::string(stem) + "_" + FormatInt(seq) + "_" + FormatInt(total) + ".xml"), text);
            if (!copied) {
                texts.clear();
                return copied;
            }
            texts.push_back(std::move(text));
        }
    } catch (const std::exception& e) {
        // Copies already written stay in the folder; only the collected texts are dropped.
        texts.clear();
        return StoreResult::failure(e.what());
    }
    return StoreResult::success();
}

} // namespace zembrik
