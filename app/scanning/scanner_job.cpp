/*
 * Wraps the engine's C-style calls in owned C++ values: one scanner job with its details, the lock
 * on a scan folder, and the list of passed-over files. The engine keeps the details of its last
 * job to itself, so they are fetched straight after it, before another job can replace them.
 */
#include "scanning/scanner_job.h"

#include <zembrik/zembrik_scan_folder.h>
#include <zembrik/zembrik_web_engine.h>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace zembrik {
namespace {

constexpr std::size_t kBuffer = 4096;

std::string Utf8Path(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace

ScannerJobOutput RunScannerJob(const ScannerJobInput& input)
{
    ScannerJobOutput out;
    out.sheetCounter = input.sheetCounter;
    std::vector<char> text(kBuffer, '\0'), barcode(kBuffer, '\0'), shown(kBuffer, '\0');
    const std::string image = Utf8Path(input.image);
    const std::string result = Utf8Path(input.resultLog);
    const std::string correction = Utf8Path(input.correctionLog);
    out.code = perform_scanner_job_whole_single_file(
        image.c_str(), text.data(), text.size(), barcode.data(), barcode.size(), result.c_str(), correction.c_str(),
        &out.sheetCounter, shown.data(), shown.size(), input.preview, input.perspective);
    // A nonzero code returns early: only the set-aside size and the unread reason and place are
    // filled, while text, picture and parsed fields keep their defaults.
    if (out.code != 0) {
        out.setAsideBytes = getScannerSetAsideBytes(&out.setAsideLimitKiB);
        std::vector<char> place(kBuffer, '\0');
        out.unreadReason = getScannerUnreadScan(place.data(), place.size());
        const std::string_view where(place.data());
        out.unreadPlace = std::filesystem::path(std::u8string(where.begin(), where.end()));
        return out;
    }
    out.text = text.data();
    out.shownImage = shown.data();
    // Code 0 with an empty text means there are no parsed fields to fetch; the picture is still
    // returned.
    if (out.text.empty()) return out;
    ScannerParsedRead& r = out.read;
    r.instanceId = getParsedInstanceId();
    r.schoolId = getParsedSchoolId();
    r.studentNumber = getParsedStudentNumber();
    r.session = getParsedSession();
    r.set = getParsedSet();
    std::vector<char> field(kBuffer, '\0');
    r.answers = getParsedAnswersString(field.data(), field.size());
    r.examCode = getParsedExamCode(field.data(), field.size());
    return out;
}

ScanFolderHold::ScanFolderHold(const std::filesystem::path& folder, bool wait)
{
    handle_ = hold_scanner_folder(Utf8Path(folder).c_str(), wait);
    // A positive handle is a held lock, 0 means another run has it, and a negative one means
    // locking failed. The negative is then reset to 0, so handle_ is positive only when there is
    // something to release.
    state_ = handle_ > 0 ? State::Held : handle_ == 0 ? State::Busy : State::Unlocked;
    if (handle_ < 0) handle_ = 0;
}

ScanFolderHold::~ScanFolderHold()
{
    if (handle_ > 0) release_scanner_folder(handle_);
}

// Zeroing the source's handle leaves one owner, so the folder is released once. The source's state
// is left as it was.
ScanFolderHold::ScanFolderHold(ScanFolderHold&& other) noexcept
    : handle_(std::exchange(other.handle_, 0)), state_(other.state_)
{}

ScanFolderHold& ScanFolderHold::operator=(ScanFolderHold&& other) noexcept
{
    // Without this test a self-move would release the folder it is meant to keep.
    if (this != &other) {
        if (handle_ > 0) release_scanner_folder(handle_);
        handle_ = std::exchange(other.handle_, 0);
        state_ = other.state_;
    }
    return *this;
}

PassedOver PassedOverFiles(const std::filesystem::path& folder)
{
    std::vector<char> names(1 << 16, '\0');
    PassedOver out;
    // A negative count from the engine is reported as 0.
    out.count = std::max(0, count_passed_over_files(Utf8Path(folder).c_str(), names.data(), names.size()));
    std::string_view list(names.data());
    while (!list.empty()) {
        // Names are split at newlines: "a.pdf\nb.png" gives a.pdf, then b.png, whose missing
        // newline makes the whole rest the name and ends the loop. A trailing newline adds no
        // empty name.
        const std::size_t end = list.find('\n');
        const std::string_view name = list.substr(0, end);
        out.names.emplace_back(std::u8string(name.begin(), name.end()));
        list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
    }
    return out;
}

} // namespace zembrik
