#pragma once
// One run of the engine's whole-file scanner job, on whatever thread calls
// it, with the parsed fields of a good read taken right after it, while no
// other call can reach the scanner engine.

#include "scanning/scanner_sheet_store.h"

#include <filesystem>
#include <string>
#include <vector>

namespace zembrik {

struct ScannerJobInput {
    std::filesystem::path image;
    // Copies of the record's paths taken when the job was made.
    std::filesystem::path resultLog, correctionLog;
    int sheetCounter = 0;
    bool preview = false;
    bool perspective = true;
};

struct ScannerJobOutput {
    int code = 8;
    // The job's first result text; empty unless the code is 0.
    std::string text;
    // The picture to show (UTF-8); kept only with code 0.
    std::string shownImage;
    ScannerParsedRead read;
    int sheetCounter = 0;
    // A scan the size limit set aside in junk/ unread: its size, and the
    // limit; -1 when the job set nothing aside.
    long long setAsideBytes = -1;
    int setAsideLimitKiB = 0;
    // Why the job left its scan unread (the engine's SCAN_UNREAD_ codes, 0
    // when it did not), and where it set it aside from the scan folder on
    // ("unread/<name>"; empty when the scan stayed).
    int unreadReason = 0;
    std::filesystem::path unreadPlace;
};

// Paths cross as UTF-8.
ScannerJobOutput RunScannerJob(const ScannerJobInput& input);

// A run's hold on its scan folder: one reading run per folder at a time,
// of this program or another. Given back when the hold goes.
class ScanFolderHold {
public:
    enum class State {
        Held,
        Busy,     // another run holds the folder
        Unlocked, // the folder cannot be locked: the run reads nothing
    };
    ScanFolderHold() = default;
    // Waits for another run to end when `wait`, else is Busy at once.
    ScanFolderHold(const std::filesystem::path& folder, bool wait);
    ~ScanFolderHold();
    ScanFolderHold(ScanFolderHold&& other) noexcept;
    ScanFolderHold& operator=(ScanFolderHold&& other) noexcept;
    State state() const { return state_; }

private:
    int handle_ = 0;
    State state_ = State::Unlocked;
};

// The files of a scan folder that a run passes over (no .jpg or .jpeg
// scans), as the engine's console reader counts them; `names` may hold
// fewer than `count` in a very full folder.
struct PassedOver {
    int count = 0;
    std::vector<std::filesystem::path> names;
};
PassedOver PassedOverFiles(const std::filesystem::path& folder);

} // namespace zembrik
