/*
 * Replaces a file in one step, so that a reader finds either the old content or the new. The bytes
 * go to a temporary file beside the target, which gets its mode, is flushed and closed, and is
 * then renamed over it. A failure before that removes the temporary file and returns the system's
 * error text.
 */
#include "model/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace zembrik {

namespace {

std::string SystemError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

} // namespace

StoreResult WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes)
{
    std::filesystem::path folder = target.parent_path();
    // The temporary file shares the target's folder because rename cannot cross file systems.
    if (folder.empty()) folder = ".";
    std::string name = ".";
    name += target.filename().string();
    name += ".XXXXXX";
    std::string pattern = (folder / name).string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) return StoreResult::failure(SystemError("cannot create a temporary file"));

    auto fail = [&](const char* what) {
        // Taken first, since close and unlink may change errno.
        std::string why = SystemError(what);
        ::close(fd);
        ::unlink(pattern.c_str());
        return StoreResult::failure(why);
    };

    struct stat old {};
    mode_t mode = 0644;
    // An existing target passes on its permissions; a new one gets 0644.
    if (::stat(target.c_str(), &old) == 0) mode = old.st_mode & 07777;
    if (::fchmod(fd, mode) != 0) return fail("cannot set the file mode");

    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write");
        }
        // write may take only part of the bytes, so the loop continues after those.
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) return fail("cannot flush");
    if (::close(fd) != 0) {
        std::string why = SystemError("cannot close");
        ::unlink(pattern.c_str());
        return StoreResult::failure(why);
    }
    if (::rename(pattern.c_str(), target.c_str()) != 0) {
        std::string why = SystemError("cannot replace the file");
        ::unlink(pattern.c_str());
        return StoreResult::failure(why);
    }
    return StoreResult::success();
}

} // namespace zembrik
