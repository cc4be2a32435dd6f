// The scanner reading of one image file and the getters that decode what
// the last reading found. Nothing thrown crosses the C boundary.

#include "camera_frame.h"

#include "analysis/engine_log.h"
#include "common/ascii_case.h"
#include "evaluate/job_filing.h"
#include "evaluate/scan_folder_lock.h"

#include <zembrik/zembrik_scan_folder.h>

#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

using zembrik::engine::barcode_info;
using zembrik::engine::EvaluateScannerTrack;
using zembrik::engine::scannerEngineObject;

namespace {

// A text goes in whole with its terminator, or not at all.
bool fits(const std::string& text, size_t size) { return text.size() < size; }

// The buffer is emptied first, so a missing engine, an exception or a text that is too long all
// leave an empty string. With dstSize 6 a text of five characters is copied, while one of six is
// not cut but dropped. The return value is `dst` itself, null included.
char* copyOut(char* dst, size_t dstSize, std::string (*pick)(const EvaluateScannerTrack&)) noexcept
{
    if (!dst || dstSize == 0) return dst;
    dst[0] = '\0';
    const EvaluateScannerTrack* engine = scannerEngineObject();
    if (!engine) return dst;
    try {
        const std::string text = pick(*engine);
        if (fits(text, dstSize)) std::memcpy(dst, text.c_str(), text.size() + 1);
    } catch (...) {
        dst[0] = '\0';
    }
    return dst;
}

// Takes the getter as a member pointer so that the barcode number exports share one guard: no
// engine and an exception both become -1.
int barcodeNumber(int (barcode_info::*field)() const) noexcept
{
    const EvaluateScannerTrack* engine = scannerEngineObject();
    if (!engine) return -1;
    try {
        const barcode_info copy = engine->getBarcode();
        return (copy.*field)();
    } catch (...) {
        return -1;
    }
}

// The counterpart of barcodeNumber for values the engine itself computes; the call runs inside the
// try because an exception leaving a noexcept function would end the process.
int parsedNumber(int (EvaluateScannerTrack::*field)() const) noexcept
{
    const EvaluateScannerTrack* engine = scannerEngineObject();
    if (!engine) return -1;
    try {
        return (engine->*field)();
    } catch (...) {
        return -1;
    }
}

// A student number with a digit left unread ("12b3") is not read: the
// digits before the gap would name another pupil.
constexpr std::size_t kNumberFirst = 14, kNumberDigits = 4;

// Looks at indexes 14 to 17 of the code, so at least 18 characters are needed. The text is only a
// check: the number passed in is returned unchanged, or -1 when one of the four places is not a
// digit.
int studentNumberOf(const std::string& code, int number)
{
    if (number < 0 || code.size() < kNumberFirst + kNumberDigits) return -1;
    for (std::size_t i = kNumberFirst; i < kNumberFirst + kNumberDigits; ++i)
        if (!zembrik::AsciiIsDigit(code[i])) return -1;
    return number;
}

// The holds handed out by number.
struct FolderHolds {
    // Guards both the map and the counter below; hold and release take it before touching either.
    std::mutex mutex;
    // Owns the locks, so a folder stays held while its entry is here.
    std::map<int, zembrik::engine::ScanFolderLock> held;
    // Raised before use, so the first handle is 1 and 0 stays free to mean a busy folder. Numbers
    // are not handed out again after a release.
    int last = 0;
};

// One shared instance, built on first use; the language makes that first construction safe between
// threads.
FolderHolds& folderHolds()
{
    static FolderHolds holds;
    return holds;
}

} // namespace

extern "C" {

// The buffers are emptied when there is no engine and filled after a successful reading. On a null
// path, an unread image or an exception they keep what the caller had in them, so the result has
// to be checked before the texts are used.
THRESHOLD_RESULT_TYPE evaluate_scanner_image(const char* path, char* output, size_t outputSize, char* barcodeText,
                                             size_t barcodeTextSize) noexcept
{
    EvaluateScannerTrack* engine = scannerEngineObject();
    if (!engine) {
        if (output && outputSize > 0) output[0] = '\0';
        if (barcodeText && barcodeTextSize > 0) barcodeText[0] = '\0';
        return THRESHOLD_NOT_READ;
    }
    if (!path) return THRESHOLD_REJECTED;
    try {
        std::string text, code;
        // A scan that is not read is put back as it was found.
        zembrik::engine::ScanAsFound found(path);
        const int result = engine->evaluateFile(path, text, code);
        if (result != THRESHOLD_READ) return static_cast<THRESHOLD_RESULT_TYPE>(result);
        // Reached only for a read image. The earlier return and both catch blocks leave `found`
        // without this call, which is what has the scan put back.
        found.keep();
        if (output && outputSize > 0) output[0] = '\0';
        if (barcodeText && barcodeTextSize > 0) barcodeText[0] = '\0';
        // A text that does not fit leaves its buffer empty, and the result is still
        // THRESHOLD_READ.
        if (output && fits(text, outputSize)) std::memcpy(output, text.c_str(), text.size() + 1);
        if (barcodeText && fits(code, barcodeTextSize)) std::memcpy(barcodeText, code.c_str(), code.size() + 1);
        return THRESHOLD_READ;
    } catch (const std::exception& e) {
        zembrik::engine::logLine(std::string("Scanned image not read: ") + e.what());
    } catch (...) {
        zembrik::engine::logLine("Scanned image not read");
    }
    return THRESHOLD_REJECTED;
}

THRESHOLD_RESULT_TYPE perform_scanner_job_whole_single_file(const char* path, char* output, size_t outputSize,
                                                            char* barcodeText, size_t barcodeTextSize,
                                                            const char* resultLogPath, const char* correctionLogPath,
                                                            int* sheetCounter, char* webImagePath,
                                                            size_t webImagePathSize, bool preview,
                                                            bool verifyCorners) noexcept
{
    EvaluateScannerTrack* engine = scannerEngineObject();
    if (!engine) return THRESHOLD_NOT_READ;
    // Unlike evaluate_scanner_image, the outputs here are written for rejected files too, so each
    // buffer is emptied before the size test.
    const auto put = [](char* dst, size_t size, const std::string& text) {
        if (!dst || size == 0) return;
        dst[0] = '\0';
        if (fits(text, size)) std::memcpy(dst, text.c_str(), text.size() + 1);
    };
    int result = THRESHOLD_REJECTED;
    std::string text, code, web;
    try {
        if (path) {
            // The job works on a local counter: a null pointer starts it at 0, and the caller's
            // value is replaced only after performJob has returned. An exception therefore leaves
            // it as it was.
            int counter = sheetCounter ? *sheetCounter : 0;
            std::string logLine;
            int processed = 0;
            result =
                engine->performJob(path, resultLogPath ? resultLogPath : "", correctionLogPath ? correctionLogPath : "",
                                   text, code, counter, web, preview, false, verifyCorners, logLine, processed);
            if (sheetCounter) *sheetCounter = counter;
        }
    } catch (const std::exception& e) {
        zembrik::engine::logLine(std::string("Scanned file not filed: ") + e.what());
        result = THRESHOLD_REJECTED;
    } catch (...) {
        result = THRESHOLD_REJECTED;
    }
    // Texts gathered for a sheet that was not read are dropped, so the three buffers come back
    // empty for any other result.
    if (result != THRESHOLD_READ) text.clear(), code.clear(), web.clear();
    put(output, outputSize, text);
    put(barcodeText, barcodeTextSize, code);
    put(webImagePath, webImagePathSize, web);
    return static_cast<THRESHOLD_RESULT_TYPE>(result);
}

int settle_scanner_folder(const char* folder) noexcept
{
    if (!folder) return -1;
    try {
        const zembrik::engine::FolderSettled settled = zembrik::engine::settleScanFolder(folder);
        // Three scans filed and one put back give 4. Zero means there was nothing to settle, and
        // -1 stands for a null folder or a failure.
        return settled.filed + settled.putBack;
    } catch (const std::exception& e) {
        zembrik::engine::logLine(std::string("Scan folder not settled: ") + e.what());
    } catch (...) {}
    return -1;
}

// Returns a positive handle for release_scanner_folder, 0 when the folder is busy, and -1 for a
// null folder or a lock that could not be had.
int hold_scanner_folder(const char* folder, bool wait) noexcept
{
    if (!folder) return -1;
    try {
        // Taken before the mutex, because with `wait` this may block; holding the mutex meanwhile
        // would stop other threads from releasing their folders.
        zembrik::engine::ScanFolderLock hold(folder, wait);
        // Asked ahead of held(), so that a folder in use is told apart from a failure.
        if (hold.state() == zembrik::engine::ScanFolderLock::State::Busy) return 0;
        if (!hold.held()) return -1;
        FolderHolds& holds = folderHolds();
        const std::lock_guard lock(holds.mutex);
        const int handle = ++holds.last;
        holds.held.emplace(handle, std::move(hold));
        return handle;
    } catch (...) {
        return -1;
    }
}

void release_scanner_folder(int handle) noexcept
{
    FolderHolds& holds = folderHolds();
    // Declared before the guard so that it is destroyed after it: the mutex is free again by the
    // time the folder lock is let go.
    zembrik::engine::ScanFolderLock released;
    const std::lock_guard lock(holds.mutex);
    const auto it = holds.held.find(handle);
    // An unknown handle, or one released before, is ignored.
    if (it == holds.held.end()) return;
    released = std::move(it->second);
    holds.held.erase(it);
}

void setScannerSetAsideUnread(bool on) noexcept
{
    if (EvaluateScannerTrack* engine = scannerEngineObject()) engine->setSetAsideUnreadSwitch(on);
}

int getScannerUnreadScan(char* setAsidePath, size_t setAsidePathSize) noexcept
{
    // Emptied before the engine is looked up, so the caller never reads an old path. The reason is
    // returned even if the path does not fit.
    if (setAsidePath && setAsidePathSize > 0) setAsidePath[0] = '\0';
    const EvaluateScannerTrack* engine = scannerEngineObject();
    if (!engine) return SCAN_UNREAD_NONE;
    const std::string& place = engine->getUnreadPlace();
    if (setAsidePath && fits(place, setAsidePathSize)) std::memcpy(setAsidePath, place.c_str(), place.size() + 1);
    return engine->getUnreadReason();
}

long long getScannerSetAsideBytes(int* limitKiB) noexcept
{
    const EvaluateScannerTrack* engine = scannerEngineObject();
    if (!engine) return -1;
    // Without an engine the function has returned by now and the caller's limit is untouched. By
    // its name the limit is in KiB while the return value is in bytes, so they need converting
    // before they are compared.
    if (limitKiB) *limitKiB = engine->getSettings().info().scannerFileK;
    return engine->getSetAsideBytes();
}

// The return value counts the names found, not those written. With a buffer of 10, "a.png" and
// "b.png" give a list holding only the first, since 6 characters fit and 12 do not, and the result
// is still 2.
int count_passed_over_files(const char* folder, char* names, size_t namesSize) noexcept
{
    if (names && namesSize > 0) names[0] = '\0';
    if (!folder) return -1;
    try {
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec)) return -1;
        const auto isScan = [](const std::string& path) {
            // Only the last extension counts, in either case: "x.JPG" is a scan, "x.jpg.tmp" is
            // not.
            const std::string ext = std::filesystem::path(path).extension().string();
            return zembrik::AsciiEqualsIgnoreCase(ext, ".jpg") || zembrik::AsciiEqualsIgnoreCase(ext, ".jpeg");
        };
        const std::vector<std::string> found = zembrik::engine::passedOverNames(folder, isScan);
        std::string list;
        for (const std::string& name : found) {
            // Stops at the first name that does not fit instead of trying shorter ones, so the
            // list is an unbroken start of the found names. With size 0 nothing fits and only the
            // count is given.
            if (!fits(list + name + "\n", namesSize)) break;
            list += name + "\n";
        }
        if (names && namesSize > 0) std::memcpy(names, list.c_str(), list.size() + 1);
        return static_cast<int>(found.size());
    } catch (...) {
        return -1;
    }
}

char* getBarcodeText(char* dst, size_t dstSize) noexcept
{
    // A lambda without captures converts to the plain function pointer copyOut takes, and whatever
    // it throws is caught there.
    return copyOut(dst, dstSize, [](const EvaluateScannerTrack& e) { return e.getBarcode().text; });
}

char* getParsedNameLast(char* dst, size_t dstSize) noexcept
{
    return copyOut(dst, dstSize, [](const EvaluateScannerTrack& e) { return e.parsedNameLast(); });
}

char* getParsedAnswersString(char* dst, size_t dstSize) noexcept
{
    return copyOut(dst, dstSize, [](const EvaluateScannerTrack& e) { return e.parsedAnswersString(); });
}

char* getParsedExamCode(char* dst, size_t dstSize) noexcept
{
    return copyOut(dst, dstSize, [](const EvaluateScannerTrack& e) { return e.parsedExamCode(); });
}

int getBarcodeSchoolId(void) noexcept { return barcodeNumber(&barcode_info::schoolId); }
int getBarcodeInstanceId(void) noexcept { return barcodeNumber(&barcode_info::instanceId); }
// Gets the number first, then tests it against the text of the same barcode. Fetching that text
// happens outside barcodeNumber's guard, hence the try block here.
int getBarcodeStudentNumber(void) noexcept
{
    const int number = barcodeNumber(&barcode_info::studentNumber);
    const EvaluateScannerTrack* engine = scannerEngineObject();
    if (!engine || number < 0) return -1;
    try {
        return studentNumberOf(engine->getBarcode().text, number);
    } catch (...) {
        return -1;
    }
}
int getBarcodeSession(void) noexcept { return barcodeNumber(&barcode_info::session); }
int getBarcodeMaskId(void) noexcept { return barcodeNumber(&barcode_info::maskId); }
int getBarcodeTemplateId(void) noexcept { return barcodeNumber(&barcode_info::templateId); }

int getParsedSchoolId(void) noexcept { return parsedNumber(&EvaluateScannerTrack::parsedSchoolId); }
int getParsedInstanceId(void) noexcept { return parsedNumber(&EvaluateScannerTrack::parsedInstanceId); }
// The same test as for the barcode's student number, but made on the engine's code string, which
// belongs to the parsed values.
int getParsedStudentNumber(void) noexcept
{
    const int number = parsedNumber(&EvaluateScannerTrack::parsedStudentNumber);
    const EvaluateScannerTrack* engine = scannerEngineObject();
    if (!engine || number < 0) return -1;
    try {
        return studentNumberOf(engine->getCodeString(), number);
    } catch (...) {
        return -1;
    }
}
int getParsedSession(void) noexcept { return parsedNumber(&EvaluateScannerTrack::parsedSession); }
int getParsedMaskId(void) noexcept { return parsedNumber(&EvaluateScannerTrack::parsedMaskId); }
int getParsedTemplateId(void) noexcept { return parsedNumber(&EvaluateScannerTrack::parsedTemplateId); }

// A blank stands for no engine or a failed call, as -1 does in the number getters.
char getParsedSet(void) noexcept
{
    const EvaluateScannerTrack* engine = scannerEngineObject();
    if (!engine) return ' ';
    try {
        return engine->parsedSet();
    } catch (...) {
        return ' ';
    }
}

} // extern "C"
