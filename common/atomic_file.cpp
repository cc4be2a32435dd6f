/*
 * Replaces a file by writing its new bytes to a hidden sibling and renaming that over the target.
 * The constructor sweeps old leftovers, creates the sibling and sets its mode; Write adds bytes,
 * and Commit flushes, closes, renames and then flushes the folder, in that order. The first
 * failure is kept in error_, and from then on Write and Commit refuse to go on, so a caller may
 * check Commit alone. The destructor removes the temporary still named in temporary_, if there is
 * one.
 */
#include "common/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <system_error>

namespace zembrik {

namespace {

constexpr std::string_view kMarker = ".zbtmp-";
constexpr std::size_t kRandomLength = 6; // mkstemp's XXXXXX
// Old enough that no running writer still owns the file.
constexpr auto kStaleAfter = std::chrono::minutes(5);

std::string SystemError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

bool IsRandomPart(std::string_view s)
{
    if (s.size() != kRandomLength) return false;
    for (char c : s) {
        bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum) return false;
    }
    return true;
}

// A rename is recorded in the folder, so the folder needs an fsync of its own; the file's fsync
// does not cover it.
bool SyncFolder(const std::filesystem::path& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

void RemoveStaleTemporaries(const std::filesystem::path& folder)
{
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    const auto now = std::filesystem::file_time_type::clock::now();
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!IsOurTemporaryName(name)) continue;
        std::error_code statError;
        // The link itself is looked at, not what it points to, so a link under such a name is left
        // alone.
        const auto status = it->symlink_status(statError);
        const bool file = std::filesystem::is_regular_file(status);
        // A writer that needs several files (the workbook library) keeps them
        // in one folder of our temporary name.
        const bool folder = std::filesystem::is_directory(status);
        if (statError || (!file && !folder)) continue;
        auto written = it->last_write_time(statError);
        // A temporary last written four minutes ago stays and one of six minutes goes; one whose
        // time cannot be read stays too.
        if (statError || now - written < kStaleAfter) continue;
        if (folder)
            std::filesystem::remove_all(it->path(), statError);
        else
            std::filesystem::remove(it->path(), statError);
    }
}

bool IsOurTemporaryName(std::string_view name)
{
    // ".<target>.zbtmp-XXXXXX"
    if (name.size() < 1 + 1 + kMarker.size() + kRandomLength || name.front() != '.') return false;
    std::string_view random = name.substr(name.size() - kRandomLength);
    std::string_view marker = name.substr(name.size() - kRandomLength - kMarker.size(), kMarker.size());
    return marker == kMarker && IsRandomPart(random);
}

std::filesystem::path TemporaryPattern(const std::filesystem::path& target)
{
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    // The target's name is cut where the temporary's would not fit the
    // folder: a file of the longest name the folder takes is written too.
    const long most = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    // With a limit of 255 bytes, 255 - 1 - 7 - 6 leaves 241 for the target's name, so dot, name,
    // marker and random part together fill exactly 255.
    const std::size_t room =
        (most > 0 ? static_cast<std::size_t>(most) : NAME_MAX) - 1 - kMarker.size() - kRandomLength;
    std::string name = ".";
    name += target.filename().string().substr(0, room);
    name += kMarker;
    name += "XXXXXX";
    return folder / name;
}

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target, NewFileAccess access) : target_(std::move(target))
{
    std::filesystem::path folder = target_.parent_path();
    if (folder.empty()) folder = ".";
    RemoveStaleTemporaries(folder);

    temporary_ = TemporaryPattern(target_).string();
    fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        error_ = SystemError("cannot create a temporary file");
        // No file was made, so the destructor must find no name to unlink.
        temporary_.clear();
        return;
    }
    struct stat old {};
    mode_t mode = access == NewFileAccess::OwnerOnly ? 0600 : 0644;
    // The rename puts a new file in the target's place, so the old mode has to be carried over by
    // hand. An existing 0644 file written as OwnerOnly ends as 0644 & 0700 = 0600.
    if (::stat(target_.c_str(), &old) == 0) mode = old.st_mode & 07777;
    // A store of hashes, rights or personal data written before it was made
    // owner-only (an older installation's, a copied demo folder's) becomes so.
    if (access == NewFileAccess::OwnerOnly) mode &= 0700;
    if (::fchmod(fd_, mode) != 0) Fail("cannot set the file mode");
}

AtomicFileWriter::~AtomicFileWriter()
{
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

bool AtomicFileWriter::Fail(const char* what)
{
    if (error_.empty()) error_ = SystemError(what);
    return false;
}

bool AtomicFileWriter::Write(std::string_view bytes)
{
    if (!error_.empty()) return false;
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // write() may take fewer bytes than asked: if it takes 4 of 10, the loop goes on with the
        // other 6.
        ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail("cannot write");
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

FileWriteResult AtomicFileWriter::Commit()
{
    auto failure = [this] { return FileWriteResult{false, error_}; };
    if (!error_.empty()) return failure();
    // The bytes must reach the disk before the rename; otherwise a power cut could leave the
    // target's name on an empty or partial file.
    if (::fsync(fd_) != 0) {
        Fail("cannot flush");
        return failure();
    }
    const int fd = fd_;
    // Forgotten before close(), so that after a failed close the destructor does not close the
    // same number again, when it may already belong to another file.
    fd_ = -1;
    if (::close(fd) != 0) {
        Fail("cannot close");
        return failure();
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        Fail("cannot replace the file");
        return failure();
    }
    // The temporary name is gone after the rename, so the destructor has nothing left to unlink.
    temporary_.clear();
    std::filesystem::path folder = target_.parent_path();
    if (folder.empty()) folder = ".";
    if (!SyncFolder(folder)) {
        Fail("the file was replaced, but its folder cannot be flushed");
        return failure();
    }
    return {true, {}};
}

FileWriteResult WriteWholeFile(const std::filesystem::path& target, std::string_view bytes, NewFileAccess access)
{
    AtomicFileWriter writer(target, access);
    // The result can be ignored: a failed Write leaves its reason in error_, and Commit then
    // returns it without renaming.
    writer.Write(bytes);
    return writer.Commit();
}

int OpenForAppend(const std::filesystem::path& path)
{
    // O_NONBLOCK: a fifo under the name never stalls the open.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) return -1;
    struct stat of {};
    if (::fstat(fd, &of) != 0 || !S_ISREG(of.st_mode)) {
        ::close(fd);
        // Set after close(), which may itself change errno.
        errno = EINVAL;
        return -1;
    }
    return fd;
}

} // namespace zembrik
