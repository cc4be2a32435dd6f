#include "evaluate/job_filing.h"

#include "evaluate/scan_folder_lock.h"

#include "analysis/engine_log.h"
#include "common/atomic_file.h"
#include "common/result_record_name.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace zembrik::engine {

namespace {

[[noreturn]] void fail(const char* what, const std::string& a, const std::string& b, int error)
{
    throw fs::filesystem_error(what, a, b, std::error_code(error, std::generic_category()));
}

constexpr const char* kTemporaryHead = ".claim_";
constexpr const char* kClaimTail = ".zbclaim";
constexpr const char* kJournalTail = ".line";
constexpr const char* kJournalHead = "zembrik-claim 2\n";
// A journal of an older run: without the scan's name.
constexpr const char* kOlderJournalHead = "zembrik-claim 1\n";
// The start of a claim name made from a hash of a long scan name.
constexpr const char* kHashedClaimHead = "zb-";
// An extension longer than this is not kept in a hashed name.
constexpr std::size_t kKeptExtension = 16;

std::string temporaryBeside(const std::string& to)
{
    static std::atomic<unsigned> serial{0};
    const fs::path target(to);
    const std::string name =
        kTemporaryHead + std::to_string(::getpid()) + "_" + std::to_string(serial++) + "_" + target.filename().string();
    return (target.parent_path() / name).string();
}

bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A temporary of writeNewFile whose writer is gone: ".claim_<pid>_...", or
// with one dot more when the target's name was hidden itself.
bool isOrphanTemporary(const std::string& name)
{
    std::size_t at = name.rfind(kTemporaryHead, 1);
    if (at == std::string::npos || (at == 1 && name[0] != '.')) return false;
    at += std::string(kTemporaryHead).size();
    std::size_t end = at;
    while (end < name.size() && name[end] >= '0' && name[end] <= '9') ++end;
    if (end == at || end >= name.size() || name[end] != '_' || end - at > 9) return false;
    const pid_t pid = static_cast<pid_t>(std::stol(name.substr(at, end - at)));
    return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

// How far past `offset` the line is looked for: another writer's lines may
// come first, but a result file is never read whole.
constexpr std::size_t kLineWindow = 1 << 20;

// Whether `line` stands in the result file at or after `offset`: appends
// are whole, but another writer's lines may come first. Only a window from
// `offset` on is read.
bool lineWritten(const ClaimJournal& j)
{
    if (j.offset < 0 || j.line.size() > kLineWindow) return false;
    std::ifstream in(j.resultLog, std::ios::binary);
    if (!in) return false;
    in.seekg(j.offset);
    if (!in) return false;
    std::string text(kLineWindow, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    for (std::size_t at = 0; at < text.size();) {
        if (text.compare(at, j.line.size(), j.line) == 0) return true;
        const std::size_t next = text.find('\n', at);
        if (next == std::string::npos) break;
        at = next + 1;
    }
    return false;
}

// A regular file itself, not a link to one or anything else.
bool plainFile(const fs::path& path)
{
    std::error_code ec;
    return fs::symlink_status(path, ec).type() == fs::file_type::regular;
}

bool sameFolder(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    return fs::equivalent(a.empty() ? fs::path(".") : a, b.empty() ? fs::path(".") : b, ec) && !ec;
}

// A name that stays in the folder it is joined to.
bool bareName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// The longest file name the folder takes.
std::size_t nameLimit(const fs::path& dir)
{
    const long limit = ::pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
}

std::string hexOf(std::uint64_t value)
{
    static const char digits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = digits[value & 15];
    return text;
}

// A short visible name that stands for a long scan name: "zb-" and a hash
// of it, with `tail` (a number) and the scan's extension when short.
std::string hashedName(const std::string& scan, const std::string& tail = {})
{
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (const unsigned char c : scan) hash = (hash ^ c) * 1099511628211ull;
    const std::string ext = fs::path(scan).extension().string();
    return kHashedClaimHead + hexOf(hash) + tail + (ext.size() <= kKeptExtension ? ext : std::string());
}

// The scan's name in the claim's own name: ".<name>.zbclaim".
std::string nameInClaim(const fs::path& claim)
{
    const std::string name = claim.filename().string();
    return name.substr(1, name.size() - 1 - std::string(kClaimTail).size());
}

// Whether `claim` is the claim of the scan `name` of its folder.
bool claimOf(const fs::path& claim, const std::string& name)
{
    return bareName(name) && name[0] != '.' &&
           fs::path(claimPath((claim.parent_path() / name).string())).filename() == claim.filename();
}

// The scan a claim stands for: the journal's name when it gives this very
// claim name, else the name the claim carries. A claim made from a long
// name whose journal was not written yet finds it on the reading's kept
// copy.
std::string scanNameOf(const fs::path& claim, const ClaimJournal* journal)
{
    if (journal && claimOf(claim, journal->scan)) return journal->scan;
    std::string carried = nameInClaim(claim);
    const std::string keptFolder = sideFolder(claim.parent_path().string(), "original_temp", false);
    if (carried.starts_with(kHashedClaimHead) && !keptFolder.empty()) {
        std::error_code ec;
        for (fs::directory_iterator it(keptFolder, ec), end; !ec && it != end; it.increment(ec)) {
            std::string name = it->path().filename().string();
            if (plainFile(it->path()) && claimOf(claim, name)) return name;
        }
    }
    return carried;
}

} // namespace

std::string putBackName(const fs::path& dir, const std::string& scan, int k)
{
    if (k == 0) return scan;
    const fs::path p(scan);
    const std::string number = "_" + std::to_string(k);
    std::string name = p.stem().string() + number + p.extension().string();
    return name.size() <= nameLimit(dir) ? name : hashedName(scan, number);
}

namespace {

constexpr std::uintmax_t kJournalLimit = 1 << 16;

// A journal is outside input: anyone who can write to the scan folder can
// plant one. It is followed only when every path it names is a plain file
// of this folder: the result file a text file in it, the copy to file the
// claim itself or its kept copy, the filed names bare names. Empty when it
// is sound, else why not.
std::string journalFault(const ClaimJournal& j, const fs::path& dir, const std::string& claimed,
                         const std::string& scan, const std::vector<std::string>& resultFiles)
{
    const fs::path result(j.resultLog);
    const bool callers = std::any_of(resultFiles.begin(), resultFiles.end(), [&](const std::string& own) {
        std::error_code ec;
        return fs::equivalent(own, result, ec) && !ec;
    });
    if (!callers && (!sameFolder(result.parent_path(), dir) || !IsResultRecordFileName(result.filename().string())))
        return "result file not a run's own in the folder";
    if (!plainFile(result)) return "result file not a plain file";
    const fs::path from(j.filedFrom);
    const std::string keptFolder = sideFolder(dir.string(), "original_temp", false);
    const bool isClaim = from.filename() == fs::path(claimed).filename() && sameFolder(from.parent_path(), dir);
    const bool isKept = !keptFolder.empty() && from.filename() == fs::path(scan).filename() &&
                        sameFolder(from.parent_path(), keptFolder);
    if (!isClaim && !isKept) return "copy to file is neither the claim nor its kept copy";
    if (!bareName(j.plain) || !bareName(j.dupTail)) return "filed name is not a plain name";
    if (j.count < 0) return "negative sheet count";
    return {};
}

// The scan a claim stands for goes back under its own name (a free name
// when a new scan took it), the untouched kept copy first.
void putClaimBack(const fs::path& dir, const std::string& claimed, const std::string& scan)
{
    const std::string keptFolder = sideFolder(dir.string(), "original_temp", false);
    const std::string kept = keptFolder.empty() ? std::string() : keptFolder + scan;
    const std::string from = !kept.empty() && plainFile(kept) ? kept : claimed;
    for (int k = 0;; ++k)
        if (renameNoReplace(from, (dir / putBackName(dir, scan, k)).string())) break;
    if (from != claimed) fs::remove(claimed);
}

void sweepTemporaries(const fs::path& folder, FolderSettled& settled)
{
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        if (isOrphanTemporary(it->path().filename().string()) && fs::remove(it->path(), typeError))
            ++settled.temporaries;
    }
    RemoveStaleTemporaries(folder);
}

} // namespace

std::string claimPath(const std::string& scanPath)
{
    const fs::path p(scanPath);
    const std::string scan = p.filename().string();
    std::string name = "." + scan + kClaimTail;
    // The journal's name is the longest one made beside the claim.
    if (name.size() + std::string(kJournalTail).size() > nameLimit(p.parent_path()))
        name = "." + hashedName(scan) + kClaimTail;
    return (p.parent_path() / name).string();
}

std::string journalPath(const std::string& claimed) { return claimed + kJournalTail; }

std::string journalText(const ClaimJournal& j)
{
    std::string text = kJournalHead;
    for (const std::string& field : {j.resultLog, std::to_string(j.offset), j.filedFrom, j.plain, j.dupTail,
                                     std::to_string(j.count), j.line, j.scan})
        text += std::to_string(field.size()) + ":" + field + "\n";
    return text;
}

bool parseJournal(const std::string& text, ClaimJournal& j)
{
    const std::string head = kJournalHead, older = kOlderJournalHead;
    const bool current = text.compare(0, head.size(), head) == 0;
    if (!current && text.compare(0, older.size(), older) != 0) return false;
    std::size_t at = current ? head.size() : older.size();
    std::string fields[8];
    for (std::string& field : fields) {
        if (!current && &field == &fields[7]) break;
        const std::size_t colon = text.find(':', at);
        if (colon == std::string::npos || colon == at || colon - at > 9) return false;
        for (std::size_t i = at; i < colon; ++i)
            if (text[i] < '0' || text[i] > '9') return false;
        const std::size_t length = std::stoul(text.substr(at, colon - at));
        if (length > text.size() - colon - 1 || colon + 1 + length >= text.size() || text[colon + 1 + length] != '\n')
            return false;
        field = text.substr(colon + 1, length);
        at = colon + 2 + length;
    }
    if (at != text.size() || fields[1].empty() || fields[5].empty() || fields[1].size() > 18 || fields[5].size() > 9 ||
        !allDecimalDigits(fields[1]) || !allDecimalDigits(fields[5]))
        return false;
    j.resultLog = fields[0];
    j.offset = std::stoll(fields[1]);
    j.filedFrom = fields[2];
    j.plain = fields[3];
    j.dupTail = fields[4];
    j.count = std::stoi(fields[5]);
    j.line = fields[6];
    j.scan = fields[7];
    return !j.line.empty() && !j.plain.empty();
}

std::string candidateName(int k, int count, const std::string& plain, const std::string& dupTail)
{
    if (k == 0) return plain;
    std::string name = "dup_";
    name += std::to_string(count);
    name += '_';
    if (k > 1) {
        name += std::to_string(k);
        name += '_';
    }
    name += dupTail;
    return name;
}

std::string fileUnderFreeName(const std::string& from, const std::string& folder, int count, const std::string& plain,
                              const std::string& dupTail)
{
    for (int k = 0;; ++k) {
        std::string name = candidateName(k, count, plain, dupTail);
        if (renameNoReplace(from, folder + name)) return name;
    }
}

std::string setAsideUnread(const std::string& path)
{
    const fs::path scan(path);
    const fs::path dir = scan.parent_path().empty() ? fs::path(".") : scan.parent_path();
    const std::string unread = sideFolder(dir.string(), "unread", true);
    if (unread.empty()) {
        logLine("Scan folder: " + (dir / "unread").string() + " is no folder of its own there; " + path +
                " stays where it is");
        return {};
    }
    const std::string name = scan.filename().string();
    for (int k = 0;; ++k) {
        const std::string free = putBackName(unread, name, k);
        if (renameNoReplace(path, unread + free)) return "unread/" + free;
    }
}

namespace {

void logRefused(const std::string& path, const std::string& why, const char* outcome)
{
    std::string line = "Scan folder: ";
    line += path;
    line += " refused (";
    line += why;
    line += "); ";
    line += outcome;
    logLine(line);
}

void settleClaim(const fs::path& dir, const fs::path& claim, const std::vector<std::string>& resultFiles,
                 FolderSettled& settled)
{
    const std::string claimed = claim.string();
    const std::string journalFile = journalPath(claimed);
    if (!plainFile(claim)) {
        logLine("Scan folder: " + claimed + " is no plain file; left as it is");
        return;
    }
    // A claim of an older run whose name leaves no room for its journal's
    // name has no journal (the name is too long to look up).
    std::error_code ec;
    const fs::file_status journalStatus = fs::symlink_status(journalFile, ec);
    const bool journalThere = !ec && journalStatus.type() != fs::file_type::not_found;
    if (journalThere && journalStatus.type() != fs::file_type::regular &&
        journalStatus.type() != fs::file_type::symlink) {
        logLine("Scan folder: " + journalFile + " is no plain file; claim and journal left as they are");
        ++settled.unsettled;
        return;
    }
    ClaimJournal j;
    bool parsed = false;
    std::string fault;
    if (journalThere) {
        bool ok = false;
        if (journalStatus.type() != fs::file_type::regular)
            fault = "journal is a link";
        else if (fs::file_size(journalFile, ec) > kJournalLimit || ec)
            fault = "journal too large";
        else {
            const std::string text = readWhole(journalFile, ok);
            parsed = ok && parseJournal(text, j);
            if (!parsed) fault = "journal unreadable";
        }
    }
    const std::string scan = scanNameOf(claim, parsed ? &j : nullptr);
    if (parsed) fault = journalFault(j, dir, claimed, (dir / scan).string(), resultFiles);
    if (!fault.empty()) logRefused(journalFile, fault, "the scan is read again");
    if (parsed && fault.empty() && lineWritten(j)) {
        // The line is in: only the filing is left (or done already).
        if (plainFile(j.filedFrom)) {
            const std::string success = sideFolder(dir.string(), "success", true);
            if (success.empty()) {
                logRefused((dir / "success").string(), "not a folder of its own in the scan folder",
                           "the filed scan is left as its claim");
                ++settled.unsettled;
                return;
            }
            fileUnderFreeName(j.filedFrom, success, j.count, j.plain, j.dupTail);
        }
        fs::remove(claimed);
        ++settled.filed;
    } else {
        putClaimBack(dir, claimed, scan);
        ++settled.putBack;
    }
    fs::remove(journalFile, ec);
}

} // namespace

FolderSettled settleScanFolder(const std::string& folder, const std::vector<std::string>& resultFiles)
{
    FolderSettled settled;
    const fs::path dir(folder.empty() ? std::string(".") : folder);
    // A live run's claims are not for settling: they are its work in hand.
    const ScanFolderLock hold(dir.string(), false);
    if (hold.state() == ScanFolderLock::State::Busy) {
        logLine("Scan folder: " + dir.string() + " is held by another run; not settled");
        return settled;
    }
    if (!hold.held()) throw std::runtime_error(dir.string() + " is no folder that can be locked");
    std::vector<fs::path> claims;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() > 1 + std::string(kClaimTail).size() && name[0] == '.' && endsWith(name, kClaimTail))
            claims.push_back(it->path());
    }
    // One claim that cannot be settled (a side folder on another device, a
    // name too long) leaves the others to be settled all the same.
    for (const fs::path& claim : claims) {
        try {
            settleClaim(dir, claim, resultFiles, settled);
        } catch (const std::exception& e) {
            logLine("Scan folder: " + claim.string() + " not settled: " + e.what());
            ++settled.unsettled;
        }
    }
    // A journal whose claim is gone was settled but not yet removed.
    std::vector<fs::path> orphans;
    std::error_code listError;
    for (fs::directory_iterator it(dir, listError), end; !listError && it != end; it.increment(listError)) {
        const std::string path = it->path().string();
        const std::string tail = std::string(kClaimTail) + kJournalTail;
        std::error_code typeError;
        if (it->path().filename().string()[0] == '.' && endsWith(path, tail) &&
            fs::symlink_status(it->path(), typeError).type() != fs::file_type::directory &&
            !fs::exists(fs::symlink_status(path.substr(0, path.size() - std::string(kJournalTail).size()), typeError)))
            orphans.push_back(it->path());
    }
    // So is the half-written journal of a claim that is gone: a run killed
    // while writing it. A live writer's claim is still there.
    const std::string journalTemporary = std::string(kClaimTail) + kJournalTail + ".zbtmp-";
    std::error_code tempError;
    for (fs::directory_iterator it(dir, tempError), end; !tempError && it != end; it.increment(tempError)) {
        const std::string name = it->path().filename().string();
        const std::size_t at = name.find(journalTemporary);
        std::error_code typeError;
        if (name.size() > 2 && name[0] == '.' && name[1] == '.' && at != std::string::npos &&
            it->symlink_status(typeError).type() == fs::file_type::regular &&
            !fs::exists(fs::symlink_status(dir / name.substr(1, at - 1 + std::string(kClaimTail).size()), typeError)))
            orphans.push_back(it->path());
    }
    for (const fs::path& orphan : orphans) {
        std::error_code removeError;
        fs::remove(orphan, removeError);
    }
    sweepTemporaries(dir, settled);
    // Only the side folders themselves: a link leads out of the folder.
    std::error_code subError;
    for (fs::directory_iterator it(dir, subError), end; !subError && it != end; it.increment(subError)) {
        std::error_code typeError;
        if (it->symlink_status(typeError).type() == fs::file_type::directory) sweepTemporaries(it->path(), settled);
    }
    return settled;
}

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
    // Never through a link planted at the result file's name.
    const int fd = OpenForAppend(path);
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

std::string readWhole(const std::string& path, bool& ok)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    ok = static_cast<bool>(in) || in.eof();
    return s.str();
}

namespace {

// Far above any scan's file; a larger file in a scan folder is no scan, and
// is not held in memory.
constexpr std::uintmax_t kLargestScanKept = std::uintmax_t{256} << 20;

} // namespace

ScanAsFound::ScanAsFound(std::string path) : path_(std::move(path))
{
    std::error_code ec;
    written_ = fs::last_write_time(path_, ec);
    // A size that cannot be told counts as the largest.
    if (ec || fs::file_size(path_, ec) > kLargestScanKept) return;
    bool ok = false;
    bytes_ = readWhole(path_, ok);
    taken_ = ok;
}

ScanAsFound::~ScanAsFound()
{
    if (!done_) putBack();
}

ScanAsFound::Left ScanAsFound::putBack() noexcept
{
    done_ = true;
    try {
        std::error_code ec;
        const fs::file_type type = fs::symlink_status(path_, ec).type();
        if (type == fs::file_type::not_found || type == fs::file_type::directory) return Left::Gone;
        if (!taken_) return Left::Changed;
        bool ok = false;
        const std::string now = readWhole(path_, ok);
        if (ok && now == bytes_) return Left::AsFound;
        // The reading replaces the scan, never writes through a link: a
        // link still there leads to a file it did not write.
        if (type != fs::file_type::regular || !WriteWholeFile(path_, bytes_)) return Left::Changed;
        fs::last_write_time(path_, written_, ec);
        return Left::AsFound;
    } catch (...) {
        return Left::Changed;
    }
}

bool allDecimalDigits(const std::string& text)
{
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::vector<std::string> passedOverNames(const std::string& folder,
                                         const std::function<bool(const std::string&)>& isScan)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        const std::string name = it->path().filename().string();
        if (name[0] == '.' || it->path().extension() == ".txt" || isScan(it->path().generic_string())) continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace zembrik::engine
