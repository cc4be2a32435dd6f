#include "file_utils.h"

#include "common/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace zembrik::engine {

int fileSize(const std::string& path)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return -1;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return -1;
    const auto end = in.tellg();
    return end < 0 ? -1 : static_cast<int>(end);
}

std::string splitPath(const std::string& path, std::string& name, std::string& extension)
{
    if (!fs::exists(path)) return {};
    const fs::path p(path);
    name = p.stem().string();
    extension = p.extension().string();
    return p.parent_path().string();
}

bool createFolder(const std::string& path) { return fs::create_directory(path); }

void moveFile(const std::string& from, const std::string& to)
{
    if (!fs::exists(from)) return;
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec) return;
    if (ec != std::errc::cross_device_link) throw fs::filesystem_error("moveFile", from, to, ec);
    fs::copy(from, to, fs::copy_options::overwrite_existing | fs::copy_options::recursive);
    fs::remove_all(from);
}

void linkOrCopyFile(const std::string& from, const std::string& to)
{
    struct stat source {};
    // A link is copied, never given a second name: the file it leads to
    // may lie anywhere.
    if (::lstat(from.c_str(), &source) == 0 && S_ISREG(source.st_mode)) {
        // Whatever stands at `to` goes first: a new name is made, never
        // written through.
        if (::unlink(to.c_str()) == 0 || errno == ENOENT)
            if (::link(from.c_str(), to.c_str()) == 0) return;
    }
    copyFileIfExists(from, to, false);
}

void removeAll(const std::string& path)
{
    if (fs::exists(path)) fs::remove_all(path);
}

bool pathExists(const std::string& path) { return fs::exists(path); }

bool pathExistsUtf8(const std::string& path)
{
    // Paths are UTF-8 on this platform already.
    return fs::exists(fs::path(path));
}

namespace {

[[noreturn]] void copyFailed(const std::string& from, const std::string& to, int error)
{
    throw fs::filesystem_error("copyFileIfExists", from, to, std::error_code(error, std::generic_category()));
}

bool copyBytes(int in, int out)
{
    // In the kernel, page to page, where the file system allows it: a scan's
    // kept copy then costs no pass through a buffer of ours. What it leaves
    // (a file system without it, or a file that reports no length) goes
    // through the buffer from where it stopped, which also sees the end.
    for (;;) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, std::size_t{1} << 30, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            done += w;
        }
    }
}

} // namespace

void copyFileIfExists(const std::string& from, const std::string& to, bool onlyNewer)
{
    struct stat source {
    }, target{};
    if (::stat(from.c_str(), &source) != 0) return;
    if (onlyNewer && ::lstat(to.c_str(), &target) == 0 && S_ISREG(target.st_mode) &&
        (target.st_mtim.tv_sec > source.st_mtim.tv_sec ||
         (target.st_mtim.tv_sec == source.st_mtim.tv_sec && target.st_mtim.tv_nsec >= source.st_mtim.tv_nsec)))
        return;
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) copyFailed(from, to, errno);
    std::string temporary = zembrik::TemporaryPattern(to).string();
    const int out = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        copyFailed(from, to, error);
    }
    const bool copied = copyBytes(in, out) && ::fchmod(out, 0644) == 0;
    int error = errno;
    ::close(in);
    if (::close(out) != 0 && copied) error = errno;
    // rename replaces the entry itself: a link at `to` is not followed.
    if (!copied || ::rename(temporary.c_str(), to.c_str()) != 0) {
        if (copied) error = errno;
        ::unlink(temporary.c_str());
        copyFailed(from, to, error);
    }
}

std::string sideFolder(const std::string& folder, const char* name, bool make)
{
    const fs::path dir(folder.empty() ? std::string(".") : folder);
    const fs::path side = dir / name;
    std::error_code ec;
    if (make && fs::symlink_status(side, ec).type() == fs::file_type::not_found) fs::create_directory(side, ec);
    struct stat own {
    }, of{};
    // lstat: a link is refused, not followed.
    if (::lstat(side.c_str(), &of) != 0 || !S_ISDIR(of.st_mode) || ::stat(dir.c_str(), &own) != 0 ||
        own.st_dev != of.st_dev)
        return {};
    return side.string() + "/";
}

FileIdentity regularFileIdentity(const std::string& path)
{
    struct stat of {};
    if (::lstat(path.c_str(), &of) != 0 || !S_ISREG(of.st_mode)) return {};
    return {static_cast<std::uint64_t>(of.st_dev), static_cast<std::uint64_t>(of.st_ino)};
}

double meanOfList(const std::list<double>& values)
{
    if (values.empty()) return 0.0;
    double sum = 0.0;
    for (double v : values) sum += v;
    return sum / static_cast<double>(values.size());
}

} // namespace zembrik::engine
