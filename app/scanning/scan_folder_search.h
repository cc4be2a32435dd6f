#pragma once
// The scan folder's JPEG files (".jpg" and ".jpeg" in any case), taken as a
// sorted snapshot when the search opens: the scanner job moves files away
// while the search walks on.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

namespace zembrik {

bool IsScanImageName(const std::filesystem::path& name);

class ScanFolderSearch {
public:
    // The folder's matching regular files, by name; none when it cannot be
    // listed.
    explicit ScanFolderSearch(const std::filesystem::path& folder);

    // The next file's name (without its folder), or none at the end.
    std::optional<std::filesystem::path> next();
    std::size_t count() const { return names_.size(); }

private:
    std::vector<std::filesystem::path> names_;
    std::size_t next_ = 0;
};

} // namespace zembrik
