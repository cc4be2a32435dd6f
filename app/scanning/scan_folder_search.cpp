/*
 * Lists a folder's JPEG names once, in the constructor, and hands them out one by one. Later
 * changes to the folder don't reach the list, so a returned name may no longer exist.
 */
#include "scanning/scan_folder_search.h"

#include "common/ascii_case.h"

#include <algorithm>
#include <string>

namespace zembrik {

bool IsScanImageName(const std::filesystem::path& name)
{
    const std::string ext = name.extension().string();
    return AsciiEqualsIgnoreCase(ext, ".jpg") || AsciiEqualsIgnoreCase(ext, ".jpeg");
}

ScanFolderSearch::ScanFolderSearch(const std::filesystem::path& folder)
{
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return;
    for (const auto& entry : it) {
        std::error_code typeError;
        // An entry whose type can't be read is skipped, not fatal.
        if (!entry.is_regular_file(typeError) || !IsScanImageName(entry.path().filename())) continue;
        names_.push_back(entry.path().filename());
    }
    // Directory order is unspecified; sorting makes the walk repeatable.
    std::sort(names_.begin(), names_.end());
}

std::optional<std::filesystem::path> ScanFolderSearch::next()
{
    if (next_ >= names_.size()) return std::nullopt;
    return names_[next_++];
}

} // namespace zembrik
