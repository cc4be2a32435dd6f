#pragma once
// One reading run per scan folder at a time. A run holds its folder by an
// exclusive flock on a lock file in it, from its start to its end; every
// whole-file job and every settling of the folder takes the hold too, so
// that a second run, of this process or another, never reads, claims,
// files or puts back a scan of the first. Within one process a hold is
// shared: a run's jobs on its worker thread go on under the run's hold.
// Where the folder's file system takes no flock (a share without lock
// support), the hold is a holder file made only if none is there, naming
// the holder's process and host; a holder file whose process is gone is
// taken over. The lock file goes with the last hold, so a folder keeps
// nothing of it. A hold that cannot be taken is no hold: its run reads
// nothing.

#include <memory>
#include <string>

namespace zembrik::engine {

class ScanFolderLock {
public:
    enum class State {
        Held,
        Busy,   // another run holds the folder
        Failed, // no folder, or neither lock can be taken there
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
// The holder file's name, where the folder takes no flock.
inline constexpr const char* kScanFolderHolderName = ".zembrik-reading.holder";

} // namespace zembrik::engine
