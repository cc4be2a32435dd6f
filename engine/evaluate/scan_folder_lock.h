#pragma once
// One reading run per scan folder at a time. A run holds its folder by an
// exclusive flock on a lock file in it, from its start to its end; every
// whole-file job and every settling of the folder takes the hold too, so
// that a second run, of this process or another, never reads, claims,
// files or puts back a scan of the first. Within one process a hold is
// shared: a run's jobs on its worker thread go on under the run's hold.
// The lock file goes with the last hold, so a folder keeps nothing of it.

#include <memory>
#include <string>

namespace zembrik::engine {

class ScanFolderLock {
public:
    enum class State {
        Held,
        Busy,   // another run holds the folder
        Failed, // no folder, or no lock file can be opened there
    };
    ScanFolderLock() = default;
    // Takes `folder`: waits for another run to end when `wait`, else is
    // Busy at once.
    ScanFolderLock(const std::string& folder, bool wait);
    State state() const { return state_; }
    bool held() const { return state_ == State::Held; }

    struct Shared;

private:
    State state_ = State::Failed;
    std::shared_ptr<Shared> shared_;
};

// The lock file's name in a scan folder; hidden, as the runs' own files.
inline constexpr const char* kScanFolderLockName = ".zembrik-reading.lock";

} // namespace zembrik::engine
