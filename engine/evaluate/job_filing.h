#pragma once
// File operations of the whole-file job that must not lose or replace a
// filed scan: names are claimed by renames that never replace, and a
// result line reaches its log in one append.

#include "analysis/file_utils.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zembrik::engine {

// Renames `from` to `to` unless `to` exists: false when `to` is taken.
// Other failures throw std::filesystem::filesystem_error.
bool renameNoReplace(const std::string& from, const std::string& to);

// Appends `text` to `path` with one write, so that two writers never mix
// their lines. False when the file cannot be opened or written.
bool appendWhole(const std::string& path, const std::string& text);

// Writes `bytes` as a new file `to` that must not exist yet: the bytes go to
// a temporary file first and are claimed under `to` only whole. False when
// `to` is taken (nothing is left behind then); throws when writing fails.
bool writeNewFile(const std::string& to, const std::string& bytes);

// Writes `bytes` over `to` whole or not at all; throws when that fails.
void writeFileOver(const std::string& to, const std::string& bytes);

bool allDecimalDigits(const std::string& text);

// The bytes of a file; `ok` false when it could not be read whole.
std::string readWhole(const std::string& path, bool& ok);

// A scan as the job found it, so that a scan that is not read is left so,
// byte for byte, whatever the reading wrote over it (turned over, upright,
// straightened). Left alone, it puts the scan back when it goes, unless it
// was told the scan was read.
class ScanAsFound {
public:
    explicit ScanAsFound(std::string path);
    ~ScanAsFound();
    ScanAsFound(const ScanAsFound&) = delete;
    ScanAsFound& operator=(const ScanAsFound&) = delete;

    enum class Left {
        AsFound, // as it was found, whether the reading wrote over it or not
        Gone,    // no longer there (set aside into junk/, moved): not made again
        Changed, // its bytes could not be taken or written back
    };
    // Writes the scan back, with its time, when the reading changed it.
    Left putBack() noexcept;
    // The scan was read: what the reading made of it stays.
    void keep() noexcept
    {
        done_ = true;
        std::string().swap(bytes_);
    }

private:
    std::string path_, bytes_;
    std::filesystem::file_time_type written_{};
    bool taken_ = false;
    bool done_ = false;
};

// The result file's line for a scan the size gate set aside unread. Such
// notes start with "# ", which no sheet's line does.
std::string setAsideNote(const std::string& name, long long bytes, int limitK);

// A read scan is filed in steps: it is claimed (renamed to its claim name
// beside it), its journal is written, its result line appended, and then
// it goes to success/. A run killed in between leaves the claim, which the
// next run settles: filed when its line reached the result file, put back
// to be read again when not. So a sheet gets exactly one line.
// The claim name is ".<scan's name>.zbclaim"; a scan's name too long to
// leave room for its journal's names gets a claim name of fixed length made
// from a hash of it, and its journal keeps the name.
std::string claimPath(const std::string& scanPath);

struct ClaimJournal {
    std::string resultLog; // absolute
    long long offset = 0;  // the result file's size before the line
    std::string line;
    std::string filedFrom; // the copy that goes to success/
    std::string plain, dupTail;
    int count = 0;
    std::string scan; // the scan's name; empty in a journal of an older run
};
std::string journalPath(const std::string& claimed);
std::string journalText(const ClaimJournal& journal);
bool parseJournal(const std::string& text, ClaimJournal& journal);

// The k-th name tried for a filed picture: the plain name, then the
// duplicate name, then the duplicate name with a further number.
std::string candidateName(int k, int count, const std::string& plain, const std::string& dupTail);

// The k-th name a scan put back (or set aside) may take in `dir`: its own,
// then numbered ones; a numbered name that would be too long takes the
// scan's hashed name.
std::string putBackName(const std::filesystem::path& dir, const std::string& scan, int k);

// Sets the scan `path` aside unread in its folder's unread/ under the first
// free name; returns "unread/" and that name, or empty when unread/ is
// refused (the scan then stays).
std::string setAsideUnread(const std::string& path);

// The result file's line for a scan left unread: `where` is its path from
// the scan folder on. Starts with "# ", as setAsideNote's.
std::string unreadNote(const std::string& where, int reason);
// The result file's words for a SCAN_UNREAD_REASON.
const char* refusalText(int reason);

// Files `from` into `folder` under the first free candidate name; returns it.
std::string fileUnderFreeName(const std::string& from, const std::string& folder, int count, const std::string& plain,
                              const std::string& dupTail);

struct FolderSettled {
    int filed = 0;   // claims whose line was written, now in success/
    int putBack = 0; // claims put back to be read again
    int temporaries = 0;
    int unsettled = 0; // claims that could not be settled, each named in the log
};

// Settles the claims an interrupted run left in the scan folder, each on
// its own, and removes our stale temporary files there and in its side
// folders. Called when a reading run over the folder starts. A claim's
// journal is followed only as far as the folder: its result file a run's
// result file there (or one of `resultFiles`, the caller's own), the copy
// it files the claim or its kept copy; any other journal puts the scan back
// to be read again. Every move stays inside the folder: side folders that
// sideFolder refuses are not used.
FolderSettled settleScanFolder(const std::string& folder, const std::vector<std::string>& resultFiles = {});

// The regular files of a scan folder that a reading run passes over, sorted
// by name: those `isScan` (given the file's path) does not take, leaving out
// our hidden files and the text files the runs write. Empty when the folder
// cannot be listed.
std::vector<std::string> passedOverNames(const std::string& folder,
                                         const std::function<bool(const std::string&)>& isScan);

} // namespace zembrik::engine
