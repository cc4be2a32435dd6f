/*
 * Ties the working directory to an object's lifetime: the constructor enters an empty folder, the
 * destructor goes back and deletes it. The directory belongs to the whole process, so nested
 * objects must end in reverse order.
 */
#pragma once
// A fresh folder that becomes the working directory for one test.

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

namespace zembrik::test {

class TempWorkDir {
public:
    TempWorkDir()
    {
        static std::atomic<int> serial{0};
        path_ = std::filesystem::temp_directory_path() /
                ("zembrik_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~TempWorkDir()
    {
        // With an error code these calls report failure without throwing, which in a destructor
        // would end the program.
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempWorkDir(const TempWorkDir&) = delete;
    TempWorkDir& operator=(const TempWorkDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

} // namespace zembrik::test
