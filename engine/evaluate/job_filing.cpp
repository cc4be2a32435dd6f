#include "evaluate/job_filing.h"

#include "common/atomic_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace zembrik::engine {

namespace {

[[noreturn]] void fail(const char* what, const std::string& a, const std::string& b, int error)
{
    throw fs::filesystem_error(what, a, b, std::error_code(error, std::generic_category()));
}

std::string temporaryBeside(const std::string& to)
{
    static std::atomic<unsigned> serial{0};
    const fs::path target(to);
    const std::string name =
        ".claim_" + std::to_string(::getpid()) + "_" + std::to_string(serial++) + "_" + target.filename().string();
    return (target.parent_path() / name).string();
}

} // namespace

bool renameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) return false;
    if (errno != EINVAL && errno != ENOSYS) fail("renameNoReplace", from, to, errno);
    // A file system without the flag: a hard link claims the name just as
    // atomically.
    if (::link(from.c_str(), to.c_str()) != 0) {
        if (errno == EEXIST) return false;
        fail("renameNoReplace", from, to, errno);
    }
    ::unlink(from.c_str());
    return true;
}

bool appendWhole(const std::string& path, const std::string& text)
{
    if (path.empty()) return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::size_t done = 0;
    bool ok = true;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return ::close(fd) == 0 && ok;
}

bool writeNewFile(const std::string& to, const std::string& bytes)
{
    if (fs::exists(to)) return false;
    const std::string temporary = temporaryBeside(to);
    const FileWriteResult written = WriteWholeFile(temporary, bytes);
    if (!written) throw fs::filesystem_error(written.error, to, std::make_error_code(std::errc::io_error));
    try {
        if (renameNoReplace(temporary, to)) return true;
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    ::unlink(temporary.c_str());
    return false;
}

void writeFileOver(const std::string& to, const std::string& bytes)
{
    const FileWriteResult written = WriteWholeFile(to, bytes);
    if (!written) throw fs::filesystem_error(written.error, to, std::make_error_code(std::errc::io_error));
}

bool allDecimalDigits(const std::string& text)
{
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace zembrik::engine
