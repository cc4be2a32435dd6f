#pragma once
// A folder of one benchmark run's own under the temporary folder, entered on
// creation: runs started together would otherwise write over each other's
// files. It goes, with all it holds, when the run ends.

#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace zembrik::bench {

class RunFolder {
public:
    explicit RunFolder(const std::string& stem)
        : path_(std::filesystem::temp_directory_path() / (stem + "_" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        std::filesystem::current_path(path_);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;
    ~RunFolder()
    {
        std::error_code ignored;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace zembrik::bench
