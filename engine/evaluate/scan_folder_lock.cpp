#include "evaluate/scan_folder_lock.h"

#include "analysis/engine_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <utility>

namespace zembrik::engine {

struct ScanFolderLock::Shared {
    int fd = -1;
    std::string path;
    ~Shared()
    {
        // Unlinked while still locked: a run waiting on this file finds it
        // gone once it gets the lock, and opens the next one.
        struct stat open {
        }, named{};
        if (::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
            open.st_ino == named.st_ino)
            ::unlink(path.c_str());
        ::close(fd);
    }
};

namespace {

using FolderKey = std::pair<dev_t, ino_t>;

std::mutex& registryMutex()
{
    static std::mutex m;
    return m;
}

std::map<FolderKey, std::weak_ptr<ScanFolderLock::Shared>>& registry()
{
    static std::map<FolderKey, std::weak_ptr<ScanFolderLock::Shared>> held;
    return held;
}

// Opens the lock file itself: a link or anything else put under its name
// is foreign and goes. -1 when no lock file can be opened.
int openLockFile(const std::string& path)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        // O_NONBLOCK: a fifo under the name never stalls the open.
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
        // A lock file another user made may be opened for reading only.
        if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0 && errno != ELOOP) return -1;
        struct stat of {};
        if (fd >= 0 && ::fstat(fd, &of) == 0 && S_ISREG(of.st_mode)) return fd;
        if (fd >= 0) ::close(fd);
        if (::unlink(path.c_str()) != 0) return -1;
    }
    return -1;
}

} // namespace

ScanFolderLock::ScanFolderLock(const std::string& folder, bool wait)
{
    const std::string dir = folder.empty() ? std::string(".") : folder;
    struct stat of {};
    if (::stat(dir.c_str(), &of) != 0 || !S_ISDIR(of.st_mode)) return;
    const FolderKey key{of.st_dev, of.st_ino};
    const std::string path = (std::filesystem::path(dir) / kScanFolderLockName).string();
    std::unique_lock lock(registryMutex());
    if (auto shared = registry()[key].lock()) {
        shared_ = std::move(shared);
        state_ = State::Held;
        return;
    }
    for (;;) {
        const int fd = openLockFile(path);
        if (fd < 0) {
            logLine("Scan folder: " + path + " cannot be opened as its lock file (" + std::strerror(errno) +
                    "); the run goes on without it");
            return;
        }
        // The registry waits for no other run's end.
        lock.unlock();
        int locked;
        do locked = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
        while (locked != 0 && errno == EINTR);
        const int error = errno;
        lock.lock();
        if (locked != 0) {
            ::close(fd);
            if (error == EWOULDBLOCK) state_ = State::Busy;
            return;
        }
        // The file may have gone with the hold it was locked by: a lock on
        // it then holds nothing.
        struct stat open {
        }, named{};
        if (::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
            open.st_ino == named.st_ino) {
            auto shared = std::make_shared<Shared>();
            shared->fd = fd;
            shared->path = path;
            registry()[key] = shared;
            shared_ = std::move(shared);
            state_ = State::Held;
            return;
        }
        ::close(fd);
    }
}

} // namespace zembrik::engine
