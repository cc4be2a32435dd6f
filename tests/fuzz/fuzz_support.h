#pragma once
// What the fuzz targets share. The loaders take paths, so each process gets
// a scratch folder of its own for the files they read; it is removed when the
// process exits normally (a crash leaves it for the post-mortem).

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace zembrik::fuzz {

inline const std::filesystem::path& ScratchFolder()
{
    static const std::filesystem::path folder = [] {
        // In memory where there is a tmpfs: writing a file per input to disk
        // would cost more than the parse.
        std::error_code ec;
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        std::string pattern = (base / "zembrik_fuzz_XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(ScratchFolder(), ec);
        });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// Writes the input as `relative` under the scratch folder and returns its path.
inline std::filesystem::path WriteScratchFile(const std::filesystem::path& relative, const std::uint8_t* data,
                                              std::size_t size)
{
    std::filesystem::path path = ScratchFolder() / relative;
    std::filesystem::create_directories(path.parent_path());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size != 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    if (std::fclose(f) != 0) std::abort();
    return path;
}

// Makes the scratch folder the working folder, where the engine's cipher
// exports append their failure lines to files that lead to /dev/null.
inline void WorkInScratchFolder()
{
    std::filesystem::current_path(ScratchFolder());
    for (const char* log : {"decryptString.txt", "encryptString.txt"})
        std::filesystem::create_symlink("/dev/null", ScratchFolder() / log);
}

inline std::string_view AsText(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// A broken property of the code under test: stop like a sanitizer would, so
// libFuzzer keeps the input.
inline void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

} // namespace zembrik::fuzz
