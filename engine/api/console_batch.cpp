/*
 * Reads whole folders of pictures for a console program and reports progress with an estimate of
 * the time left. The scanner batch locks each folder, settles what an earlier run left, lists the
 * scans and files every one through performJob; the camera batch just runs the frames through
 * evaluateCameraFrame. Both share the sorted listing, the moving average of the timings and the
 * progress text.
 */
#include "console_batch.h"

#include "analysis/file_utils.h"
#include "analysis/picture_size.h"
#include "analysis/time_stamp.h"
#include "camera_frame.h"
#include "common/c_locale.h"
#include "common/result_record_name.h"
#include "evaluate/job_filing.h"
#include "evaluate/scan_folder_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <list>
#include <memory>
#include <regex>
#include <vector>

namespace fs = std::filesystem;

namespace zembrik::engine {

namespace {

// How many recent pictures the average time is taken over.
constexpr std::size_t kScannerWindow = 51;
constexpr std::size_t kCameraWindow = 31;
constexpr FORM_TYPE kCameraCandidates[] = {
    static_cast<FORM_TYPE>(15), static_cast<FORM_TYPE>(67), static_cast<FORM_TYPE>(48), static_cast<FORM_TYPE>(42),
    static_cast<FORM_TYPE>(31), static_cast<FORM_TYPE>(16), static_cast<FORM_TYPE>(46), static_cast<FORM_TYPE>(41),
    static_cast<FORM_TYPE>(32), static_cast<FORM_TYPE>(33), static_cast<FORM_TYPE>(52)};

void missingFolder(std::ostream& out, const std::string& folder)
{
    out << "Dizin bulunamadi ... " << std::quoted(folder) << "\n";
}

void nothingToRead(std::ostream& out, const std::string& folder)
{
    out << "Dizinde islenecek herhangi bir dosya yoktur ... " << folder << "\n";
}

// Gives the full number of files passed over but names ten of them at most.
void passedOver(std::ostream& out, const std::string& folder, const std::function<bool(const std::string&)>& isScan)
{
    const std::vector<std::string> names = passedOverNames(folder, isScan);
    if (names.empty()) return;
    out << names.size() << " dosya atlandi (yalnizca .jpg ve .jpeg taramalar okunur):";
    for (std::size_t i = 0; i < names.size() && i < 10; ++i) out << " " << names[i];
    if (names.size() > 10) out << " ...";
    out << "\n";
}

// The regular files of a folder whose path passes `take`, sorted so that a
// run files the same scans under the same names every time. False when the
// folder cannot be listed.
template <typename Take>
bool listFiles(const std::string& folder, Take take, std::vector<std::string>& files)
{
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    // A false return may leave part of the listing in `files`; both callers clear it.
    if (ec) return false;
    for (; it != end; it.increment(ec)) {
        if (ec) return false;
        // Kept apart from `ec`, so that an entry whose type cannot be read is skipped and does not
        // end the listing.
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        const std::string path = it->path().generic_string();
        if (take(path)) files.push_back(path);
    }
    // A failed increment turns the iterator into the end iterator, so the loop stops without
    // reaching its own test. The error has to be caught here.
    if (ec) return false;
    std::sort(files.begin(), files.end());
    return true;
}

// Whether a line could be appended to `path` now, without creating it.
bool appendable(const std::string& path)
{
    // O_CREAT is left out on purpose: the check must not leave an empty file behind.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    // A file that does not exist yet is acceptable if its folder can be written to; every other
    // error means no.
    if (errno != ENOENT) return false;
    // A bare file name has no parent path and stands for the current folder.
    const fs::path parent = fs::path(path).parent_path();
    const std::string where = parent.empty() ? std::string(".") : parent.string();
    std::error_code ec;
    return fs::is_directory(where, ec) && ::access(where.c_str(), W_OK) == 0;
}

// Log of one folder, written as "time|TAG|value|". Each call appends on its own, and with the
// switch off nothing is written.
class FolderLog {
public:
    FolderLog(bool on, std::string path) : on_(on), path_(std::move(path)) {}
    void line(const char* tag, const std::string& value, bool closing = true)
    {
        if (!on_) return;
        std::string text;
        timeStampMillis(text);
        text += std::string("|") + tag + "|" + value + (closing ? "|" : "") + "\n";
        appendWhole(path_, text);
    }
    void raw(const std::string& text)
    {
        if (on_) appendWhole(path_, text + "\n");
    }
    const std::string& path() const { return path_; }

private:
    bool on_;
    std::string path_;
};

// Moving average over the last `size` pictures, so the estimate follows a change of pace. With a
// size of 51 the 52nd time pushes out the first.
class TimingWindow {
public:
    explicit TimingWindow(std::size_t size) : size_(size) {}
    using Clock = std::chrono::steady_clock;
    // Adds the time since `start` in whole milliseconds; returns the mean.
    double add(Clock::time_point start)
    {
        // Work of less than a millisecond counts as 0, so the mean can be 0. Callers must check
        // for that before progressText divides by it.
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        if (times_.size() >= size_) times_.pop_front();
        times_.push_back(static_cast<double>(ms));
        return meanOfList(times_);
    }

private:
    std::size_t size_;
    std::list<double> times_;
};

// Puts the caller's options over the engine's settings. A value outside its range, such as a
// minMark of 131, leaves the engine's own value standing; the debug mode is always set.
void applySettingOptions(const ConsoleOptions& o, EvaluateScannerTrack& engine)
{
    AdjustmentSettings settings = engine.getSettings();
    ADJUSTMENT_INFO info = settings.info();
    info.DebugMode = o.debug == 1 ? 1 : 0;
    if (o.minMark >= -30 && o.minMark <= 130) info.ScannerKValue = o.minMark;
    if (o.dupDiff >= 0 && o.dupDiff <= 100) info.ScannerDupDifference = o.dupDiff;
    if (o.brightPos >= 0 && o.brightPos <= 100) info.ScannerBrightRulerPos = o.brightPos;
    settings.setInfo(&info);
    engine.setSettings(settings);
}

} // namespace

// `averageMillis` must be above 0. With 10 of 40 done at 125 ms each, the text shows 8.00 fps and
// %25; the 3.75 seconds left become 4 when rounded and 3 when cut. The closing blank and carriage
// return let the next text overwrite this one on the console.
std::string progressText(int done, int total, double averageMillis, bool roundSeconds)
{
    const double remaining = (total - done) * averageMillis / 1000;
    const long long seconds = roundSeconds ? std::llround(remaining) : static_cast<long long>(remaining);
    char text[256];
    const CLocaleScope cLocale; // "12.50 fps" in a host of any locale
    // The time is split by division: 3725 seconds print as 01:02:05.
    std::snprintf(
        text, sizeof text,
        "Tamamlanan : [%2.2f fps] [%%%2.0f]  %d/[%d] - Tahmini Kalan Zaman [sa:dk:sn] : %02lld:%02lld:%02lld \r",
        1000 / averageMillis, total > 0 ? done * 100.0 / total : 0.0, done, total, seconds / 3600, seconds / 60 % 60,
        seconds % 60);
    return text;
}

// A preview gets empty names, as it files nothing. A record file named by the caller is used as it
// stands, while its correction file goes into the folder: "r.txt" gives "r.txt_duzeltilmeli"
// there.
ResultFiles resultFileNames(const ConsoleOptions& o, const std::string& folder, const std::tm& t)
{
    if (o.preview) return {};
    if (!o.recordFile.empty()) return {o.recordFile, folder + "/" + o.recordFile + "_duzeltilmeli"};
    const auto named = [&](std::string_view head) { return folder + "/" + ResultRecordFileName(head, t); };
    return {named(kResultRecordHead), named("TaramaSonucu_duzeltilmeli")};
}

// Returns false when a folder could not be locked or the filing folder could not be used. A
// missing folder ends the run at once, without a look at the later ones, but does not by itself
// make the result false.
bool runScannerBatch(const ConsoleOptions& o, std::ostream& out)
{
    bool stopped = false;
    // Taken once for the run, so the result files of all its folders carry the same time.
    const std::time_t now = std::time(nullptr);
    std::tm started{};
    localtime_r(&now, &started);
    // Lives across folders: the first estimates in a new folder still rest on times from the one
    // before.
    TimingWindow window(kScannerWindow);
    const std::regex scanName(".jp[a-z]{0,1}g", std::regex::ECMAScript | std::regex::icase);

    for (const std::string& folder : o.folders) {
        if (!pathExists(folder)) {
            missingFolder(out, folder);
            return !stopped;
        }
        int sheetCount = 0, processed = 0;
        FolderLog log(o.verbose != 0, folder + "/log.txt");
        // Has to come before the first log line, or that line would be deleted with the old log.
        if (o.verbose && o.cleanLog == 1) removeAll(log.path());
        log.line("START_LOCATION", folder);
        log.line("ZEMBRIK_SESSION", "");

        // One run per folder: a second one waits for the first to end.
        ScanFolderLock hold(folder, false);
        // The first attempt does not wait, so the user can be told why the program stands still
        // before the second one blocks. The flush puts the message out before that wait.
        if (hold.state() == ScanFolderLock::State::Busy) {
            out << "Dizin baska bir okuma tarafindan kullaniliyor, o okumanin bitmesi bekleniyor ... " << folder << "\n"
                << std::flush;
            hold = ScanFolderLock(folder, true);
        }
        // Also catches a wait that ended without the lock. The other folders are still read.
        if (!hold.held()) {
            // Without the hold a second run could file the same sheets.
            out << "Dizin kilitlenemiyor, okunmadi ... " << std::quoted(folder) << "\n" << std::flush;
            log.line("ERROR_FOLDER_NOT_LOCKED", folder);
            stopped = true;
            continue;
        }

        std::vector<std::string> images;
        // Hidden files are our claims and temporaries, never scans.
        const auto isScan = [&](const std::string& p) {
            return fs::path(p).filename().string()[0] != '.' && std::regex_search(p, scanName);
        };
        // Settling and listing both happen under the folder's lock. With a single file the folder
        // is not listed, and the same file is read again for each folder given.
        if (o.singleFile.empty()) {
            std::error_code ec;
            // What a killed run left is settled before the folder is listed.
            // A record file of the caller's own may lie outside the folder.
            if (!o.preview && fs::is_directory(folder, ec))
                settleScanFolder(folder, o.recordFile.empty() ? std::vector<std::string>{}
                                                              : std::vector<std::string>{o.recordFile});
            // A path that exists but is no directory yields no images and ends in the "nothing to
            // read" message below.
            if (fs::is_directory(folder, ec) && !listFiles(folder, isScan, images)) {
                out << "Dizin okunamadi ... " << std::quoted(folder) << "\n";
                images.clear();
            }
        } else if (pathExists(o.singleFile)) {
            images.push_back(o.singleFile);
        } else {
            out << "Dosya bulunamadi: " << o.singleFile << "\n";
        }
        if (o.singleFile.empty()) passedOver(out, folder, isScan);
        if (images.empty()) {
            nothingToRead(out, folder);
            log.line("ERROR_NOFILE_TO_PROCESS", folder);
            continue;
        }

        auto engine = std::make_unique<EvaluateScannerTrack>();
        engine->setSaveOriginalsSwitch(o.keepOriginals == 1);
        engine->setComparePassSwitch(o.comparePass == 1);
        engine->setSetAsideUnreadSwitch(true);
        bool verifyCorners = true;
        // The caller's adjustments and the choice to skip the corner check count only for a
        // preview or a single file. A normal folder run keeps the engine's settings and always
        // verifies corners.
        if (o.preview || !o.singleFile.empty()) {
            verifyCorners = o.perspectiveCheck != 0;
            applySettingOptions(o, *engine);
        }
        const ResultFiles files = resultFileNames(o, folder, started);
        // Only a warning ahead of the work; the run goes on.
        if (!o.preview)
            for (const std::string* f : {&files.result, &files.correction})
                if (!appendable(*f)) out << "Sonuc dosyasi acilamiyor: " << *f << "\n";
        log.line("MODE", o.preview ? "On Izleme Modu" : "Okuma Modu");
        if (!o.preview) log.line("RECORD_FILE_NAME", files.result);

        const int total = static_cast<int>(images.size());
        for (const std::string& image : images) {
            const auto start = TimingWindow::Clock::now();
            std::string output, barcode, web, logLine;
            // `processed` is not advanced in this loop, so the progress below depends on
            // performJob counting it up.
            engine->performJob(image, files.result, files.correction, output, barcode, sheetCount, web, o.preview != 0,
                               o.verbose != 0, verifyCorners, logLine, processed);
            log.raw(logLine);
            // A negative size means there is nothing to note for this picture.
            if (engine->getSetAsideBytes() >= 0)
                out << "\n"
                    << setAsideNote(fs::path(image).filename().string(), engine->getSetAsideBytes(),
                                    engine->getSettings().info().scannerFileK)
                           .substr(2);
            // Leaves the image loop only: END_LOCATION is still logged and the next folder is
            // tried.
            if (engine->getUnreadReason() == SCAN_UNREAD_SIDE_FOLDER) {
                // No later scan could be filed either.
                out << "\nDosyalama klasoru kullanilamiyor, okuma durduruldu ... " << engine->getUnreadPlace() << "\n";
                stopped = true;
                break;
            }
            // The place named by the engine goes before the picture's own name, as the trouble may
            // lie elsewhere.
            if (engine->getUnreadReason() != SCAN_UNREAD_NONE)
                out << "\n"
                    << unreadNote(engine->getUnreadPlace().empty() ? fs::path(image).filename().string()
                                                                   : engine->getUnreadPlace(),
                                  engine->getUnreadReason())
                           .substr(2);
            const double average = window.add(start);
            if (average > 0) {
                const std::string progress = progressText(processed, total, average, true);
                out << progress << std::flush;
                // Cuts off the final blank and carriage return, which would spoil a log line.
                log.line("CURRENT_STATUS", progress.substr(0, progress.size() - 2), false);
            }
        }
        log.line("END_LOCATION", folder);
    }
    return !stopped;
}

// Takes no lock and writes no log or result files; the console shows just the progress. A missing
// folder ends the whole run.
void runCameraBatch(const ConsoleOptions& o, std::ostream& out)
{
    TimingWindow window(kCameraWindow);
    for (const std::string& folder : o.folders) {
        if (!pathExists(folder)) {
            missingFolder(out, folder);
            return;
        }
        std::vector<std::string> frames;
        std::error_code ec;
        if (fs::is_directory(folder, ec) &&
            !listFiles(
                folder, [](const std::string& p) { return p.find(".bmp", 1) != std::string::npos; }, frames)) {
            out << "Dizin okunamadi ... " << std::quoted(folder) << "\n";
            frames.clear();
        }
        if (frames.empty()) {
            nothingToRead(out, folder);
            continue;
        }
        auto engine = std::make_unique<EvaluateZembrikTrack>();
        const int total = static_cast<int>(frames.size());
        int processed = 0;
        for (const std::string& frame : frames) {
            const auto start = TimingWindow::Clock::now();
            // If the picture comes back empty, its data pointer is null and evaluateCameraFrame
            // rejects it without stopping the batch.
            const cv::Mat picture = readScanPicture(frame, cv::IMREAD_COLOR);
            char text[500];
            // The -1 makes the candidate list count.
            evaluateCameraFrame(engine.get(), picture.data, picture.cols, picture.rows, -1,
                                static_cast<int>(std::size(kCameraCandidates)), kCameraCandidates, text, sizeof text);
            // Rejected frames count as well, so the progress reaches the total.
            ++processed;
            const double average = window.add(start);
            if (average > 0) out << progressText(processed, total, average, false) << std::flush;
        }
    }
}

} // namespace zembrik::engine
