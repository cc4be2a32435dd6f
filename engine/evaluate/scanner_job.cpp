// The whole-file job: reads a scanned file, files its result line, check
// copies, overlay, crops and the scan itself by the reading's outcome.

#include "analysis/engine_log.h"
#include "analysis/file_utils.h"
#include "analysis/time_stamp.h"
#include "evaluate/evaluate_scanner_track.h"
#include "evaluate/job_filing.h"
#include "evaluate/scan_folder_lock.h"

#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace zembrik::engine {

namespace {

constexpr std::size_t kAnswersLimit = 4095;
constexpr std::size_t kShortFieldLimit = 4;

std::string replaced(std::string text, std::size_t limit, char from, char to)
{
    if (text.size() > limit) text.resize(limit);
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

// A code that goes into a log line: no control character may break it.
std::string printable(std::string text)
{
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return text;
}

} // namespace

std::string setAsideNote(const std::string& name, long long bytes, int limitK)
{
    // UTF-8, as the program's own lines in the same file.
    return "# junk/" + name + ": " + std::to_string(bytes) + " bayt, boyut s\u0131n\u0131r\u0131 " +
           std::to_string(limitK) + " KiB (scannerFileK) alt\u0131nda; okunmad\u0131\n";
}

std::string unreadNote(const std::string& where, int reason)
{
    return "# " + where + ": okunamad\u0131 (" + refusalText(reason) + ")\n";
}

const char* refusalText(int reason)
{
    switch (reason) {
    case SCAN_UNREAD_NOT_A_PICTURE:
        return "dosya a\u00e7\u0131labilen bir resim de\u011fil";
    case SCAN_UNREAD_NO_SHEET:
        return "sayfada optik formun k\u00f6\u015fe i\u015faretleri yok";
    case SCAN_UNREAD_NO_TIMING_MARKS:
        return "formun zamanlama i\u015faretleri bulunamad\u0131 ya da hi\u00e7bir forma uymad\u0131";
    case SCAN_UNREAD_UNKNOWN_FORM:
        return "karekod da i\u015faretlenen form rakamlar\u0131 da bilinen bir formu g\u00f6stermiyor";
    case SCAN_UNREAD_MARK_OFF_BUBBLE:
        return "cevap alan\u0131nda hi\u00e7bir daireye oturmayan koyu bir leke var (iki daireye ta\u015fan "
               "i\u015faret, k\u0131r\u0131\u015f\u0131k ya da kir)";
    case SCAN_UNREAD_DOUBTFUL_BUBBLES:
        return "bo\u015f say\u0131lan baz\u0131 daireler dolu g\u00f6r\u00fcn\u00fcyor (g\u00f6lge, "
               "k\u0131r\u0131\u015f\u0131k ya da parlama)";
    case SCAN_UNREAD_FAINT_MARK:
        return "bir i\u015faret k\u00e2\u011f\u0131ttan ay\u0131rt edilemeyecek kadar a\u00e7\u0131k";
    case SCAN_UNREAD_WASHED_OUT:
        return "bir parlama daireleri soldurmu\u015f; i\u015faretler k\u00e2\u011f\u0131ttan ay\u0131rt "
               "edilemiyor";
    case SCAN_UNREAD_NOT_WRITTEN:
        return "dosya d\u00fczeltilip klas\u00f6r\u00fcne geri yaz\u0131lamad\u0131";
    case SCAN_UNREAD_FOLDER_UNLOCKED:
        return "tarama klas\u00f6r\u00fc ikinci bir okumaya kar\u015f\u0131 kilitlenemiyor";
    case SCAN_UNREAD_SIDE_FOLDER:
        return "okunan form dosyalanam\u0131yor: success klas\u00f6r\u00fc kullan\u0131lam\u0131yor";
    default:
        return "formun i\u015faretleri okunamad\u0131";
    }
}

namespace {

void tag(bool verbose, std::string& logLine, const char* name, const std::string& path)
{
    if (verbose) logLine += std::string("|") + name + "|" + path;
}

} // namespace

int EvaluateScannerTrack::buildResultLine(std::string& line)
{
    scaleCheckState = 0;
    for (std::size_t i = 0; i < 5; ++i) {
        const int digit = i < formCodeField.size() ? formCodeField[i] - '0' : 0;
        scaleCheckState = scaleCheckState * 2 + digit;
    }
    const std::string answers = replaced(answersField, kAnswersLimit, '_', ' ');
    const std::string set = replaced(setField, kShortFieldLimit, 'b', ' ');
    const std::string sessionText = replaced(replaced(sessionField, kShortFieldLimit, 'o', '1'), 5, '?', '_');

    int source;
    if (!barcodeText.empty()) {
        codeString = barcodeText.substr(0, barcodeText.find('#'));
        // A barcode is outside input: only digits may become file names.
        source = !codeString.empty() && allDecimalDigits(codeString) ? 1 : 3;
    } else {
        codeString = examCodeField + numberField + sessionText;
        source = allDecimalDigits(examCodeField) && allDecimalDigits(numberField) ? 2 : 3;
    }
    const std::string code = printable(codeString);
    line = code + set + answers + nameField + code + "\n";
    return source;
}

void EvaluateScannerTrack::leaveUnread(const std::string& path, const std::string& resultLogPath)
{
    const std::string name = printable(fs::path(path).filename().string());
    std::string where = name;
    if (setAsideUnreadSwitch) {
        unreadPlace = setAsideUnread(path);
        if (!unreadPlace.empty()) where = printable(unreadPlace);
    }
    if (!resultLogPath.empty()) appendWhole(resultLogPath, unreadNote(where, unreadReason));
}

void EvaluateScannerTrack::step(JobStep at) const
{
    if (onJobStep) onJobStep(at);
}

int EvaluateScannerTrack::performJob(std::string path, const std::string& resultLogPath,
                                     const std::string& correctionLogPath, std::string& output,
                                     std::string& barcodeTextOut, int& sheetCounter, std::string& webImagePath,
                                     bool preview, bool verbose, bool verifyCorners, std::string& logLine,
                                     int& processedCount)
{
    return keepOnlyRead([&] {
        return fileScan(std::move(path), resultLogPath, correctionLogPath, output, barcodeTextOut, sheetCounter,
                        webImagePath, preview, verbose, verifyCorners, logLine, processedCount);
    });
}

int EvaluateScannerTrack::fileScan(std::string path, const std::string& resultLogPath,
                                   const std::string& correctionLogPath, std::string& output,
                                   std::string& barcodeTextOut, int& sheetCounter, std::string& webImagePath,
                                   bool preview, bool verbose, bool verifyCorners, std::string& logLine,
                                   int& processedCount)
{
    int result = THRESHOLD_REJECTED;
    // Until the reading is through, a failure leaves the scan unread: named
    // and set aside as a refused one, never left to be read again unnamed.
    bool reading = false;
    try {
        const fs::path p(path);
        const std::string stem = p.stem().string(), ext = p.extension().string();
        const std::string folder = p.parent_path().empty() ? std::string(".") : p.parent_path().string();
        const std::string dir = folder + "/";
        if (verbose) {
            timeStampMillis(logLine);
            logLine += "|RAWFILE|" + printable(stem + ext);
        }
        output.clear();
        barcodeTextOut.clear();
        unreadReason = SCAN_UNREAD_NONE;
        unreadPlace.clear();
        std::error_code ec;
        // Only a regular file is read: a folder named like a scan is never
        // moved or removed.
        if (!fs::is_regular_file(p, ec)) return THRESHOLD_REJECTED;
        // Another run's scans are left alone; within this process the run's
        // own hold lets its jobs through.
        const ScanFolderLock hold(folder, false);
        if (!hold.held()) {
            unreadReason =
                hold.state() == ScanFolderLock::State::Busy ? SCAN_UNREAD_FOLDER_BUSY : SCAN_UNREAD_FOLDER_UNLOCKED;
            return THRESHOLD_REJECTED;
        }

        // A scan that is not read is put back as it was found, under the
        // hold, also when the reading raises.
        ScanAsFound found(path);
        reading = true;
        setVerifyCornersSwitch(verifyCorners ? 1 : 0);
        setAsideSmallScan = true;
        try {
            result = evaluateFile(path, output, barcodeTextOut);
        } catch (...) {
            setAsideSmallScan = false;
            throw;
        }
        setAsideSmallScan = false;

        // The reading kept a copy of the scan, unless the side folder is
        // refused: then there is none, and nothing is taken from there.
        const std::string keptFolder = sideFolder(folder, "original_temp", false);
        const std::string kept = keptFolder.empty() ? std::string() : keptFolder + stem + ext;
        // Only the copy this reading made: one put in its place is never
        // taken for the scan.
        const auto ownKept = [&] { return !kept.empty() && keptCopy && regularFileIdentity(kept) == keptCopy; };
        // The kept copy goes back over the working file; without it the
        // working file stays, so the scan is never lost.
        const auto putBack = [&]() {
            if (ownKept()) fs::rename(kept, path);
        };

        if (result != THRESHOLD_READ) {
            // Nothing the reading made of a scan it refused (turned over,
            // upright, straightened) stays: the teacher finds it as it was,
            // and the next run reads the same file. The copy kept to put it
            // back then serves nothing; without the scan's bytes it goes
            // back, as the nearest to them.
            switch (found.putBack()) {
            case ScanAsFound::Left::AsFound:
                if (ownKept()) fs::remove(kept, ec);
                break;
            case ScanAsFound::Left::Changed:
                putBack();
                break;
            case ScanAsFound::Left::Gone:
                break;
            }
            const bool failed = result == THRESHOLD_NOT_READ || result == THRESHOLD_REJECTED;
            // A file the size gate set aside is named in the result file, so
            // that no scan goes to junk/ unseen.
            if (setAsideBytes >= 0 && !preview && !resultLogPath.empty())
                appendWhole(resultLogPath,
                            setAsideNote(printable(stem + ext), setAsideBytes, settings.info().scannerFileK));
            if (verbose && failed) {
                if (fs::exists(path)) {
                    logLine += perspectiveDoneFlag == 0 ? "|ERROR_PERSCORR|" : "|ERROR|";
                    logLine += printable(stem + ext);
                } else if (fs::exists(dir + "junk/" + stem + ext)) {
                    logLine += "|ERROR_JUNK|/junk/" + printable(stem + ext);
                }
            }
            // A scan that is a link is named and set aside as a file is:
            // the link moves, never what it leads to.
            const fs::file_status left = fs::symlink_status(p, ec);
            if (setAsideBytes >= 0 || !(fs::is_regular_file(left) || fs::is_symlink(left)))
                unreadReason = SCAN_UNREAD_NONE;
            else if (!preview)
                leaveUnread(path, resultLogPath);
            if (failed) ++processedCount;
            return result;
        }
        found.keep();
        reading = false;
        unreadReason = SCAN_UNREAD_NONE;

        std::string line;
        const int source = buildResultLine(line);
        const std::string code = codeString;

        if (source == 3) {
            if (!preview) appendWhole(correctionLogPath, line);
            if (verbose) {
                std::string name = stem, extension = ext;
                splitPath(correctionLogPath, name, extension);
                logLine +=
                    "|ERROR|" + printable(stem + ext) + "|FILE_RAW_RESULT_APPENDED|" + printable(name + extension);
            }
            ++processedCount;
            putBack();
            return THRESHOLD_READ;
        }

        const std::string suffix = secondPassMFlag ? "_m" : secondPassOFlag ? "_o" : "_r";
        const std::string plain = code + suffix + ext;
        const std::string dupTail = suffix == "_r" ? code + ext : plain;
        const int count = sheetCounter;
        // The scan is filed by a move: never into a side folder that leads
        // out of the scan folder.
        const std::string successFolder = sideFolder(folder, "success", true);
        if (successFolder.empty() && !preview) {
            zembrik::engine::logLine("Scan folder: " + dir + "success is no folder of its own there; " + path +
                                     " is not filed");
            if (verbose) logLine += "|ERROR|" + printable(stem + ext);
            putBack();
            ++processedCount;
            // No later scan of the folder can be filed either: the run is
            // told, with the folder, so that it stops.
            unreadReason = SCAN_UNREAD_SIDE_FOLDER;
            unreadPlace = dir + "success";
            if (!resultLogPath.empty()) appendWhole(resultLogPath, unreadNote(printable(stem + ext), unreadReason));
            return THRESHOLD_REJECTED;
        }

        // The scan is claimed before its line is written, so that a run
        // killed in between neither reads it again nor loses it.
        std::string scan = path, journal;
        if (!preview) {
            step(JobStep::BeforeClaim);
            const std::string claimed = claimPath(path);
            if (!renameNoReplace(path, claimed)) {
                putBack();
                return THRESHOLD_REJECTED;
            }
            scan = claimed;
            step(JobStep::Claimed);
            ClaimJournal j;
            j.resultLog = fs::absolute(resultLogPath).string();
            j.offset = static_cast<long long>(fs::exists(resultLogPath) ? fs::file_size(resultLogPath) : 0);
            j.line = line;
            j.filedFrom = fs::absolute(ownKept() ? kept : claimed).string();
            j.plain = plain;
            j.dupTail = dupTail;
            j.count = count;
            j.scan = stem + ext;
            journal = journalPath(claimed);
            writeFileOver(journal, journalText(j));
            step(JobStep::Journaled);
            appendWhole(resultLogPath, line);
            step(JobStep::LineWritten);
        }

        // A check copy that cannot be made never undoes a filed sheet.
        const auto checkCopy = [&](const char* tagName, const char* sub) {
            const std::string side = sideFolder(folder, sub, true);
            if (side.empty()) {
                zembrik::engine::logLine("Scan folder: " + dir + sub + " is no folder of its own there; no copy of " +
                                         path + " made");
                return;
            }
            try {
                copyFileIfExists(scan, side + code + ext);
            } catch (const std::exception& e) {
                zembrik::engine::logLine(std::string("Scan folder: no check copy made: ") + e.what());
                return;
            }
            tag(verbose, logLine, tagName, std::string("/") + sub + "/" + code + ext);
        };
        if (checkTimeLinesState == 2) checkCopy("SUCCESS_RECHECK", "recheck");
        if (squeezeRatioX == 0.0 && scaleCheckState != 9) checkCopy("SUCCESS_RECHECK_SCALE", "recheck_scale");
        if (markerState == 4) tag(verbose, logLine, "SUCCESS_MISSING_MARKERS", "/missing_markers/" + stem + ext);
        if (markerState == 3) tag(verbose, logLine, "SUCCESS_TFRAME_ONLY", "/missing_all_markers/" + stem + ext);
        if (source == 2) checkCopy("SUCCESS_NOQR", "noqrcode");
        if (codingErrorFlag != 0) checkCopy("SUCCESS_ERRCODING", "errcoding");
        if (passesDifferFlag) checkCopy("SUCCESS_2NDPASSDIFFER", "differpass");

        cv::Mat overlay;
        const int marks = drawOverlay(overlay, 0);
        std::vector<unsigned char> encoded;
        cv::imencode(ext, overlay, encoded);
        const std::string bytes(encoded.begin(), encoded.end());
        const std::string webFolder = sideFolder(folder, "web", true);
        const std::string overlayTail = code + "_" + std::to_string(marks) + ext;
        if (webFolder.empty()) {
            zembrik::engine::logLine("Scan folder: " + dir + "web is no folder of its own there; no overlay of " +
                                     path + " written");
        } else {
            std::string overlayName;
            if (preview) {
                overlayName = overlayTail;
                writeFileOver(webFolder + overlayName, bytes);
            } else {
                for (int k = 0;; ++k) {
                    overlayName = candidateName(k, count, overlayTail, overlayTail);
                    if (writeNewFile(webFolder + overlayName, bytes)) break;
                }
            }
            tag(verbose, logLine, overlayName == overlayTail ? "WEB" : "WEB_DUP", "/web/" + overlayName);
            webImagePath = dir + "web/" + overlayName;
        }

        std::string filed;
        if (preview) {
            // Only the name it would be filed under.
            const std::string names = successFolder.empty() ? dir + "success/" : successFolder;
            for (int k = 0;; ++k) {
                filed = candidateName(k, count, plain, dupTail);
                if (!fs::exists(names + filed)) break;
            }
            putBack();
        } else {
            // Without the kept copy the scan itself is filed.
            const bool fromKept = ownKept();
            filed = fileUnderFreeName(fromKept ? kept : scan, successFolder, count, plain, dupTail);
            step(JobStep::Filed);
            if (fromKept) fs::remove(scan);
            fs::remove(journal);
        }
        // The crops take the sheet's name in success/: a repeated code's
        // keep its dup_ prefix and leave the first sheet's crops alone.
        const std::string cropPrefix = filed == plain ? std::string() : filed.substr(0, filed.size() - dupTail.size());
        if (const answer_key* key = getAnswerKeys().findKey(formType))
            for (const crop_info* crop = key->firstCrop; crop; crop = crop->next) {
                // A crop never undoes a sheet whose result line is written.
                try {
                    saveQuestionCrop(colourPicture(), *crop, verbose, logLine, cropPrefix);
                } catch (const std::exception&) {}
            }
        tag(verbose, logLine, filed == plain ? "SUCCESS" : "SUCCESS_DUP", "/success/" + filed);
        ++sheetCounter;
        ++processedCount;
        return THRESHOLD_READ;
    } catch (const std::exception& e) {
        zembrik::engine::logLine("Scanned file not read: " + path + ": " + e.what());
        if (!reading || preview) return THRESHOLD_REJECTED;
    }
    // The scan is back as it was found.
    try {
        std::error_code ec;
        if (unreadReason == SCAN_UNREAD_NONE) unreadReason = SCAN_UNREAD_NOT_READ;
        if (fs::is_regular_file(fs::symlink_status(path, ec))) leaveUnread(path, resultLogPath);
    } catch (const std::exception&) {}
    return THRESHOLD_REJECTED;
}

} // namespace zembrik::engine
