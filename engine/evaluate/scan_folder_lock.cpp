#include "evaluate/scan_folder_lock.h"

#include "analysis/engine_log.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>

namespace zembrik::engine {

namespace {

// Whether `path` still names the file open as `fd`.
bool namesOpenFile(int fd, const std::string& path)
{
    struct stat open {
    }, named{};
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

} // namespace

struct ScanFolderLock::Shared {
    int fd = -1;
    std::string path;
    // The holder file this process made, where the folder takes no flock.
    std::string holder;
    ~Shared()
    {
        // Unlinked while still locked: a run waiting on this file finds it
        // gone once it gets the lock, and opens the next one.
        if (namesOpenFile(fd, path)) ::unlink(path.c_str());
        ::close(fd);
        if (holder.empty()) return;
        const int own = ::open(holder.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (own >= 0 && namesOpenFile(own, holder)) ::unlink(holder.c_str());
        if (own >= 0) ::close(own);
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

// A folder (or anything else that cannot be unlinked) under a lock's name
// is moved aside under a name of its own, so that its contents stay.
bool setAside(const std::string& path)
{
    if (::unlink(path.c_str()) == 0 || ::rmdir(path.c_str()) == 0 || errno == ENOENT) return true;
    for (int n = 0; n < 100; ++n) {
        const std::string aside = path + ".set-aside-" + std::to_string(::getpid()) + "-" + std::to_string(n);
        struct stat taken {};
        if (::lstat(aside.c_str(), &taken) == 0) continue;
        if (::rename(path.c_str(), aside.c_str()) == 0) {
            std::string line = "Scan folder: " + path;
            line += " was no lock file; set aside as ";
            logLine(line += aside);
            return true;
        }
        return errno == ENOENT;
    }
    return false;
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
        if (fd < 0 && errno != ELOOP && errno != EISDIR) return -1;
        struct stat of {};
        if (fd >= 0 && ::fstat(fd, &of) == 0 && S_ISREG(of.st_mode)) return fd;
        if (fd >= 0) ::close(fd);
        if (!setAside(path)) return -1;
    }
    return -1;
}

// File systems that take no flock say so with one of these.
bool flockUnsupported(int error)
{
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS || error == EINVAL;
}

std::string hostName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return "?";
    std::string host(name);
    for (char& c : host)
        if (c == ' ' || c == '\n') c = '_';
    return host;
}

// The start of a process in clock ticks since boot, so that a process id
// used again is not taken for the holder; empty when there is none.
std::string processStart(long pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    const std::size_t name = stat.rfind(')');
    if (name == std::string::npos) return {};
    std::istringstream fields(stat.substr(name + 1));
    std::string field;
    // The state is the third field; the start time the twenty-second.
    for (int n = 3; n <= 22 && fields >> field; ++n)
        if (n == 22) return field;
    return {};
}

std::string holderText()
{
    const long pid = ::getpid();
    return "zembrik-holder " + std::to_string(pid) + " " + hostName() + " " + processStart(pid) + "\n";
}

// Whether the holder a holder file names is gone. A holder on another host
// cannot be asked, and counts as there; a file not yet written counts as
// there for a few seconds after it was made.
bool holderGone(const std::string& text, const struct stat& file)
{
    std::istringstream in(text);
    std::string tag, host, start;
    long pid = 0;
    if (!(in >> tag >> pid >> host) || tag != "zembrik-holder" || pid <= 0) {
        const auto age = std::chrono::system_clock::now() - std::chrono::system_clock::from_time_t(file.st_mtime);
        return age > std::chrono::seconds(10);
    }
    in >> start;
    if (host != hostName()) return false;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return true;
    return !start.empty() && processStart(pid) != start;
}

enum class Holder { Made, Another, Failed };

// Makes the holder file at `path`, or waits for its holder (when `wait`).
Holder makeHolderFile(const std::string& path, bool wait, std::unique_lock<std::mutex>& registryLock)
{
    const std::string text = holderText();
    for (int foreign = 0; foreign < 3;) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
            ::close(fd);
            if (written) return Holder::Made;
            ::unlink(path.c_str());
            return Holder::Failed;
        }
        if (errno != EEXIST) return Holder::Failed;
        struct stat found {};
        if (::lstat(path.c_str(), &found) != 0) continue; // gone meanwhile
        if (!S_ISREG(found.st_mode)) {
            ++foreign;
            if (!setAside(path)) return Holder::Failed;
            continue;
        }
        std::string held;
        {
            std::ifstream in(path);
            std::getline(in, held);
        }
        if (holderGone(held, found)) {
            // Taken over by moving it to a name of our own first: a holder
            // file another run made meanwhile is put back, never removed.
            const std::string mine = path + ".stale-" + std::to_string(::getpid());
            if (::rename(path.c_str(), mine.c_str()) != 0) continue;
            struct stat moved {};
            if (::lstat(mine.c_str(), &moved) == 0 && (moved.st_dev != found.st_dev || moved.st_ino != found.st_ino)) {
                (void)::link(mine.c_str(), path.c_str());
            } else {
                std::string line = "Scan folder: " + path;
                line += " named a run that is gone (";
                line += held;
                logLine(line += "); taken over");
            }
            ::unlink(mine.c_str());
            continue;
        }
        if (!wait) return Holder::Another;
        registryLock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        registryLock.lock();
    }
    return Holder::Failed;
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
    const auto hold = [&](int fd, std::string holder) {
        auto shared = std::make_shared<Shared>();
        shared->fd = fd;
        shared->path = path;
        shared->holder = std::move(holder);
        registry()[key] = shared;
        shared_ = std::move(shared);
        state_ = State::Held;
    };
    for (;;) {
        const int fd = openLockFile(path);
        if (fd < 0) {
            logLine("Scan folder: " + path + " cannot be opened as its lock file (" + std::strerror(errno) +
                    "); nothing is read there");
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
            if (error == EWOULDBLOCK) {
                ::close(fd);
                state_ = State::Busy;
                return;
            }
            if (!flockUnsupported(error)) {
                ::close(fd);
                logLine("Scan folder: " + path + " cannot be locked (" + std::strerror(error) +
                        "); nothing is read there");
                return;
            }
            const std::string holder = (std::filesystem::path(dir) / kScanFolderHolderName).string();
            switch (makeHolderFile(holder, wait, lock)) {
            case Holder::Made:
                hold(fd, holder);
                return;
            case Holder::Another:
                ::close(fd);
                state_ = State::Busy;
                return;
            case Holder::Failed:
                ::close(fd);
                logLine("Scan folder: " + holder + " cannot be made (" + std::strerror(errno) +
                        "); nothing is read there");
                return;
            }
        }
        // The file may have gone with the hold it was locked by: a lock on
        // it then holds nothing.
        if (namesOpenFile(fd, path)) {
            hold(fd, {});
            return;
        }
        ::close(fd);
    }
}

} // namespace zembrik::engine
