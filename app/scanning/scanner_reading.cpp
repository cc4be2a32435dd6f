#include "scanning/scanner_reading.h"

#include "common/atomic_file.h"
#include "model/list_registry.h"
#include "model/refusal_texts.h"
#include "model/run_log.h"
#include "model/ui_text_format.h"
#include "model/ui_text_tables.h"
#include "model/utf.h"
#include "platform/sitting_readers.h"
#include "scanning/scanner_progress.h"

#include <zembrik/zembrik_scan_folder.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <system_error>

namespace zembrik {
namespace {

std::u16string Message(int n) { return GetText("NoForm", "ScannerMessages", n); }

std::u16string PathText(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
}

std::filesystem::path Utf8ToPath(const std::string& text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// A file outside the scan folder is read from a copy there (the file, the
// copy), or not at all when no copy can be made (the file, the reason).
constexpr UiTextRef kOutsideFileCopiedText{"NoForm", "ScanDeviceTexts", 6, "ss"};
constexpr UiTextRef kOutsideFileNotCopiedText{"NoForm", "ScanDeviceTexts", 7, "ss"};
// A preview reads a copy: the file, why no copy could be made.
constexpr UiTextRef kPreviewNotCopiedText{"NoForm", "ScanDeviceTexts", 8, "ss"};

bool InFolder(const std::filesystem::path& file, const std::filesystem::path& folder)
{
    std::error_code a, b;
    const auto parent = std::filesystem::weakly_canonical(std::filesystem::absolute(file, a).parent_path(), a);
    const auto inside = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, b), b);
    return !a && !b && parent == inside;
}

// `name` in `folder`, or "<stem>_<n><ext>" with the first n no file has.
std::filesystem::path FreeName(const std::filesystem::path& folder, const std::filesystem::path& name)
{
    std::error_code ec;
    std::filesystem::path free = folder / name;
    for (int n = 1; std::filesystem::exists(free, ec) || ec; ++n) {
        std::filesystem::path numbered = name.stem();
        numbered += "_";
        numbered += std::to_string(n);
        numbered += name.extension();
        free = folder / numbered;
    }
    return free;
}

constexpr UiTextRef kSchoolNotFoundText{"NoForm", "ScanRunTexts", 0};
constexpr UiTextRef kListedBeforeText{"NoForm", "ScanRunTexts", 1, "ds"};

} // namespace

ScannerReading::ScannerReading(ScannerReadingHost host, QObject* parent) : QObject(parent), host_(std::move(host))
{
    counters_ = host_.counters != nullptr ? host_.counters : &ownCounters_;
    if (!host_.job) host_.job = RunScannerJob;
}

ScannerReading::~ScannerReading()
{
    if (worker_.joinable()) worker_.join();
    EndPreview();
}

long long ScannerReading::Now() const
{
    if (host_.clock) return host_.clock();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void ScannerReading::Changed()
{
    if (host_.changed) host_.changed();
}

bool ScannerReading::waitForIdle(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (ScannerThread) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (ScannerThread) QThread::msleep(1);
    }
    return true;
}

void ScannerReading::WithScannerEngine(std::function<void()> call)
{
    if (ScannerThread) {
        engineCalls_.push_back(std::move(call));
        return;
    }
    call();
}

void ScannerReading::Say(const std::u16string& line)
{
    tab.memo.push_back(line);
    Changed();
}

bool ScannerReading::StartScannerEvaluation(const std::filesystem::path& path, bool continueFlag, bool consoleFlag)
{
    if (StopScanChain) {
        StopScanChain = false;
        return false;
    }
    if (ScannerThread && (ScannerThreadsRunning != 0 || Closing)) return false;
    if (Closing) return false;

    // A file read on its own (a scanned page, the preview) is a run of its
    // own; a folder run, automatic or one by one, took its target when it
    // opened the folder.
    if (!continueFlag && !search_) TakeRunTarget();
    // A read files its scan beside it: a file chosen elsewhere is read from
    // a copy in the scan folder and stays as it is. A preview changes
    // nothing anywhere: it reads a copy of its own.
    std::filesystem::path image = path, readFrom = path;
    std::u16string note;
    if (tab.testModeChecked) {
        readFrom = PreviewCopy(path);
        if (readFrom.empty()) return false;
    } else if (!InFolder(path, ScanFolder)) {
        image = FreeName(ScanFolder, path.filename());
        // Under a name no run reads until the copy is whole.
        std::filesystem::path part = ScanFolder / ".";
        part += image.filename();
        part += ".part";
        std::error_code ec;
        if (std::filesystem::copy_file(path, part, std::filesystem::copy_options::overwrite_existing, ec))
            std::filesystem::rename(part, image, ec);
        if (ec) {
            std::error_code ignored;
            std::filesystem::remove(part, ignored);
            tab.memo.push_back(
                FormatUiText(GetText(kOutsideFileNotCopiedText), {PathText(path), Utf8ToUtf16(ec.message())}));
            Changed();
            return false;
        }
        note = FormatUiText(GetText(kOutsideFileCopiedText), {PathText(path), PathText(image)});
        readFrom = image;
    }
    running_ = Running{image, continueFlag, consoleFlag, tab.testModeChecked, note};
    ScannerJobInput input;
    input.image = readFrom;
    input.resultLog = ResultLogPath;
    input.correctionLog = CorrectionLogPath;
    input.sheetCounter = ResultRecordSheetCount;
    input.preview = running_.preview;
    input.perspective = tab.perspectiveChecked;
    ScannerThread = true;
    ++ScannerThreadsRunning;
    const long long now = Now();
    CountScannerThreadStart(counters_->scanner, now);
    CountScannerThreadStart(run_, now);

    if (worker_.joinable()) worker_.join();
    worker_ = std::thread([this, input, job = host_.job] {
        ScannerJobOutput out = job(input);
        QMetaObject::invokeMethod(
            this, [this, out = std::move(out)] { Completed(out); }, Qt::QueuedConnection);
    });
    return true;
}

void ScannerReading::Completed(const ScannerJobOutput& out)
{
    if (worker_.joinable()) worker_.join();
    // The result stores into a sitting: it waits while a build reads them.
    if (SittingsBeingRead()) {
        WhenSittingsFree(this, [this, out] { Completed(out); });
        return;
    }
    // The counter moves on unless the record was restarted meanwhile.
    ResultRecordSheetCount = counterResetPending_ ? 0 : out.sheetCounter;
    counterResetPending_ = false;
    const Running job = running_;
    if (job.preview) {
        ScannerPreviewDone(job, out);
    } else {
        ScannerEvaluationDone(job, out);
        // A read for real after a preview shows its own picture now.
        EndPreview();
    }
    // Said after the result, which clears the lines of a file read alone.
    if (!job.note.empty()) {
        tab.memo.push_back(job.note);
        Changed();
    }
    if (!ScannerThread && onIdle) onIdle();
}

void ScannerReading::FinishJob(const ScannerJobOutput&)
{
    ScannerThread = false;
    --ScannerThreadsRunning;
    // Settings changed during the job reach the engine before the next one.
    while (!engineCalls_.empty()) {
        auto call = std::move(engineCalls_.front());
        engineCalls_.pop_front();
        call();
    }
}

void ScannerReading::ShowGood(const ScannerJobOutput& out, bool store)
{
    tab.red = false;
    if (out.shownImage.empty()) {
        tab.image.clear();
    } else {
        tab.image = Utf8ToPath(out.shownImage);
        if (store) StoreSheet(out);
    }
    if (host_.rejectedFrameCount != nullptr) *host_.rejectedFrameCount = 0;
    const long long now = Now();
    CountScannerRead(counters_->scanner, now);
    CountScannerRead(run_, now);
}

void ScannerReading::ShowNotRead(const Running& job, const ScannerJobOutput& out, bool preview)
{
    if (!job.continueFlag || preview) tab.ClearMemo();
    tab.red = true;
    if (out.setAsideBytes >= 0) {
        // Not a failed read: the file is in junk/ and the limit is a setting.
        // A preview set aside only its copy: the file stays where it is.
        const std::u16string line = FormatUiText(
            Message(preview ? 37 : 16), {PathText(job.image.filename()), static_cast<std::int64_t>(out.setAsideBytes),
                                         std::int64_t{out.setAsideLimitKiB}});
        if (!preview) ++runSetAside_;
        SayScanLeft(job, line);
    } else if (out.unreadReason == SCAN_UNREAD_SIDE_FOLDER) {
        if (!preview) sideFolderUnusable_ = true;
        SayScanLeft(job, FormatUiText(GetText(kSideFolderUnusableText), {PathText(out.unreadPlace)}));
    } else if (out.unreadReason == SCAN_UNREAD_FOLDER_BUSY) {
        tab.memo.push_back(FormatUiText(Message(20), {PathText(job.image.parent_path())}));
        tab.image.clear();
    } else if (out.unreadReason != SCAN_UNREAD_NONE && (!out.unreadPlace.empty() || job.consoleFlag)) {
        NameUnread(job, out);
    } else if (!job.image.empty()) {
        std::error_code ec;
        if (std::filesystem::exists(job.image, ec)) {
            tab.image = job.image;
            const std::u16string path = PathText(job.image);
            const std::u16string head = out.unreadReason == SCAN_UNREAD_NONE
                                            ? Message(0) + path
                                            : FormatUiText(Message(36), {path, RefusalText(out.unreadReason)});
            tab.memo.push_back(head + Message(preview ? 6 : 1));
        } else {
            tab.image.clear();
            tab.memo.push_back(Message(2) + PathText(job.image) + Message(3));
        }
    }
    tab.previewButtonsVisible = false;
    if (host_.playBoing) host_.playBoing();
}

void ScannerReading::NameUnread(const Running& job, const ScannerJobOutput& out)
{
    const std::u16string why = RefusalText(out.unreadReason);
    const std::u16string name = PathText(job.image.filename());
    const std::u16string line = out.unreadPlace.empty()
                                    ? FormatUiText(Message(22), {name, why})
                                    : FormatUiText(Message(23), {name, why, PathText(out.unreadPlace)});
    if (!job.preview) ++runUnread_;
    SayScanLeft(job, line);
}

void ScannerReading::SayScanLeft(const Running& job, const std::u16string& line)
{
    tab.memo.push_back(line);
    if (job.consoleFlag) FlushConsoleNote();
    if (job.consoleFlag && host_.console) {
        std::string text(1, '\n');
        text += Utf16ToUtf8(line);
        host_.console(text += '\n');
    }
    tab.image.clear();
}

void ScannerReading::StoreSheet(const ScannerJobOutput& out)
{
    if (host_.lists == nullptr) return;
    ScannerStoreContext context;
    context.currentMyExam = target_.myExam;
    context.currentInstance = target_.instance;
    context.currentMyInstance = target_.myInstance;
    context.sections = target_.sections;
    const long long now = Now();
    context.now = static_cast<std::uint32_t>(now);
    if (host_.dateTimeText) context.instanceTimeText = host_.dateTimeText(now);
    const ScannerStoreResult result = StoreScannerRead(*host_.lists, out.read, context);
    if (result.missing != ScannerStoreResult::Missing::Nothing) NameUnstored(result.missing);
    for (const ScannerFieldCut& cut : result.cuts) NoteLine(ScannerFieldCutText(cut));
    if (result.exam != nullptr && host_.sheetStored) host_.sheetStored(result);
}

void ScannerReading::TakeRunTarget()
{
    target_ = {};
    if (const CurrentSelections* current = host_.current) {
        target_.myExam = current->CurrentMyExam;
        target_.instance = current->CurrentInstance;
        target_.myInstance = current->CurrentMyInstance;
        target_.sections = current->SectionChoice;
    }
}

void ScannerReading::NameUnstored(ScannerStoreResult::Missing missing)
{
    ++runUnstored_;
    const std::u16string reason = missing == ScannerStoreResult::Missing::School ? GetText(kSchoolNotFoundText)
                                  : missing == ScannerStoreResult::Missing::Exam ? Message(9)
                                                                                 : Message(10);
    NoteLine(FormatUiText(Message(11), {PathText(running_.image.filename()), reason}));
}

void ScannerReading::NoteLine(const std::u16string& line)
{
    tab.memo.push_back(line);
    if (!ResultLogOn || running_.preview || ResultLogPath.empty()) return;
    // Never through a link planted at the record's name.
    const int fd = OpenForAppend(ResultLogPath);
    if (fd < 0) return;
    const std::string text = Utf16ToUtf8(line) + '\n';
    // A record that cannot take the line leaves it on the tab alone.
    (void)!::write(fd, text.data(), text.size());
    ::close(fd);
}

void ScannerReading::ScannerEvaluationDone(const Running& job, const ScannerJobOutput& out)
{
    try {
        if (!out.text.empty()) {
            // A folder run keeps every line of its own on the tab.
            if (!job.continueFlag) tab.ClearMemo();
            tab.memo.push_back(Utf8ToUtf16(out.text));
            ShowGood(out, true);
            tab.previewButtonsVisible = false;
        } else {
            ShowNotRead(job, out, false);
        }
        NoteLeftInFolder(job, out);
    } catch (const std::exception&) {
        tab.memo.push_back(GetText("NoForm", "Message", 38));
    }
    FinishJob(out);

    // No later scan could be filed either.
    if (sideFolderUnusable_ && job.continueFlag && search_) {
        EndOfRun(job.consoleFlag);
        return;
    }
    if (job.continueFlag && !FolderReadingStopped) {
        if (search_) {
            if (const auto name = NextRunFile()) {
                CurrentScanFile = ScanFolder / *name;
                StartScannerEvaluation(CurrentScanFile, job.continueFlag, job.consoleFlag);
                PrintProgress(false);
            } else {
                EndOfRun(job.consoleFlag);
                return;
            }
        }
        Changed();
        return;
    }
    tab.manualEnabled = tab.loadEnabled = tab.changeDirEnabled = true;
    tab.perspectiveEnabled = tab.testModeEnabled = true;
    Changed();
}

void ScannerReading::ScannerPreviewDone(const Running& job, const ScannerJobOutput& out)
{
    tab.perspectiveEnabled = true;
    if (!out.text.empty()) {
        tab.ClearMemo();
        tab.memo.push_back(Utf8ToUtf16(out.text));
        tab.memo.push_back(Message(4) + PathText(job.image) + Message(5));
        // The tab offers to read for real or to leave without reading: a
        // preview stores nothing, "read with these settings" stores once.
        ShowGood(out, false);
        tab.previewButtonsVisible = true;
        tab.testModeEnabled = false;
    } else {
        ShowNotRead(job, out, true);
    }
    FinishJob(out);
    if (StopScanChain) {
        tab.previewButtonsVisible = false;
        tab.testModeEnabled = true;
        tab.ClearMemo();
        tab.image.clear();
        StopScanChain = false;
        EndPreview();
    } else {
        // Read for real with the settings shown: the record takes its line.
        if (!tab.testModeChecked) StartRecordIfOff();
        StartScannerEvaluation(CurrentScanFile, job.continueFlag, job.consoleFlag);
    }
    Changed();
}

std::filesystem::path ScannerReading::PreviewCopy(const std::filesystem::path& file)
{
    std::error_code ec;
    if (previewFolder_.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "zembrik-preview-XXXXXX").string();
        if (!ec && ::mkdtemp(pattern.data()) != nullptr)
            previewFolder_ = pattern;
        else if (!ec)
            ec = std::error_code(errno, std::generic_category());
    }
    std::filesystem::path copy;
    // Every look starts from the file as it is now.
    if (!ec) copy = previewFolder_ / file.filename();
    if (!ec) std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing, ec);
    if (!ec) return copy;
    tab.memo.push_back(FormatUiText(GetText(kPreviewNotCopiedText), {PathText(file), Utf8ToUtf16(ec.message())}));
    tab.previewButtonsVisible = false;
    tab.testModeEnabled = true;
    tab.image.clear();
    EndPreview();
    Changed();
    return {};
}

void ScannerReading::EndPreview()
{
    if (previewFolder_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(previewFolder_, ec);
    previewFolder_.clear();
}

void ScannerReading::EndOfRun(bool consoleFlag)
{
    tab.perspectiveEnabled = tab.testModeEnabled = true;
    search_.reset();
    NameListedBefore();
    tab.changeDirEnabled = tab.manualEnabled = tab.loadEnabled = true;
    FolderReadingStopped = true;
    tab.startShowsPause = false;
    if (host_.startStatsUpload) host_.startStatsUpload();
    PrintProgress(true);
    Changed();
    if (consoleFlag) {
        // The console writer logs the line too.
        if (host_.console) {
            std::string line(1, '\n');
            line += BatchRunText(kBatchLineFinished, u"Finished image processing, exiting ...");
            host_.console(line += " \n");
        }
        CloseRunLog();
        if (host_.finished) host_.finished();
    }
}

void ScannerReading::PrintProgress(bool finalLine)
{
    const int total = BatchFileCount > 0 ? BatchFileCount : runFileCount_;
    const std::string line = BatchProgressLine(run_, total, finalLine);
    if (running_.consoleFlag) {
        FlushConsoleNote();
        if (host_.console)
            host_.console(BatchRunText(kBatchLineProcessed, u"Processed so far %s", {Utf8ToUtf16(line)}) + "\r");
    }
    if (total > 0) {
        const long long left = static_cast<long long>(
            (total - run_.ReadCount) * (run_.ReadCount > 0 ? double(run_.ThreadCreateCount) / run_.ReadCount : 1.0) *
            run_.AverageThreadServiceTime);
        char clock[32];
        std::snprintf(clock, sizeof clock, "%02lld:%02lld:%02lld", left / 3600, left / 60 % 60, left % 60);
        std::u16string progress =
            FormatUiText(Message(7), {std::int64_t{run_.ReadCount}, std::int64_t{total}, Utf8ToUtf16(clock)});
        if (runUnstored_ > 0) progress += FormatUiText(Message(12), {std::int64_t{runUnstored_}});
        if (runSetAside_ > 0) progress += FormatUiText(Message(17), {std::int64_t{runSetAside_}});
        if (runPassedOver_ > 0) progress += FormatUiText(Message(19), {std::int64_t{runPassedOver_}});
        if (runUnread_ > 0) progress += FormatUiText(Message(24), {std::int64_t{runUnread_}});
        tab.progress = Utf16ToUtf8(progress);
    }
}

bool ScannerReading::OpenSearch(bool consoleFlag)
{
    ScanFolderHold hold(ScanFolder, false);
    if (hold.state() == ScanFolderHold::State::Busy && consoleFlag) {
        // Batch mode has nothing else to do: it reads the folder after the other run.
        const std::u16string line = FormatUiText(Message(21), {PathText(ScanFolder)});
        tab.memo.push_back(line);
        if (host_.console) host_.console(Utf16ToUtf8(line) + "\n");
        hold = ScanFolderHold(ScanFolder, true);
    }
    if (hold.state() == ScanFolderHold::State::Busy) {
        tab.memo.push_back(FormatUiText(Message(20), {PathText(ScanFolder)}));
        return false;
    }
    if (hold.state() != ScanFolderHold::State::Held) {
        // Without the lock a second run could read and file the same sheets.
        const std::u16string line = FormatUiText(GetText(kFolderNotLockedText), {PathText(ScanFolder)});
        tab.memo.push_back(line);
        if (consoleFlag && host_.console) host_.console(Utf16ToUtf8(line) + "\n");
        return false;
    }
    // A killed run's claims are settled before the folder is listed: filed
    // when their line was written, else back among the scans. Never while a
    // job of ours holds a claim.
    if (!ScannerThread) {
        const std::u8string folder = ScanFolder.u8string();
        (void)settle_scanner_folder(reinterpret_cast<const char*>(folder.c_str()));
    }
    search_.emplace(ScanFolder, std::move(hold));
    const PassedOver passed = PassedOverFiles(ScanFolder);
    runPassedOver_ = passed.count;
    if (passed.count == 0) return true;
    constexpr std::size_t kNamed = 10;
    std::u16string names;
    for (std::size_t i = 0; i < passed.names.size() && i < kNamed; ++i)
        names += (i > 0 ? u", " : u"") + PathText(passed.names[i]);
    if (static_cast<std::size_t>(passed.count) > std::min(passed.names.size(), kNamed)) names += u", \u2026";
    const std::u16string line = FormatUiText(Message(18), {std::int64_t{passed.count}, names});
    tab.memo.push_back(line);
    // Batch mode prints it after its own opening lines.
    if (consoleFlag) consoleNote_ = Utf16ToUtf8(line) + "\n";
    return true;
}

bool ScannerReading::StartFolderRun(bool consoleFlag)
{
    tab.ClearMemo();
    // The last run's counts go with its lines.
    tab.progress.clear();
    run_ = {};
    runUnstored_ = runSetAside_ = runUnread_ = 0;
    sideFolderUnusable_ = false;
    runListedBefore_.clear();
    TakeRunTarget();
    // A run another one refuses leaves no result file and the record as it was.
    if (!OpenSearch(consoleFlag)) return false;
    // A record started by hand that holds nothing yet is this run's own.
    std::error_code ec;
    if (!ResultLogOn || ResultLogPath.empty() || std::filesystem::file_size(ResultLogPath, ec) != 0 || ec ||
        std::filesystem::exists(CorrectionLogPath, ec))
        NewResultRecord();
    runFileCount_ = static_cast<int>(search_->count());
    return true;
}

std::optional<std::filesystem::path> ScannerReading::NextRunFile()
{
    while (search_) {
        auto name = search_->next();
        if (!name) return name;
        const auto left = leftInFolder_.find(ScanFolder / *name);
        std::error_code sizeError, timeError;
        if (left != leftInFolder_.end() && std::filesystem::file_size(left->first, sizeError) == left->second.size &&
            !sizeError && std::filesystem::last_write_time(left->first, timeError) == left->second.time && !timeError) {
            runListedBefore_.push_back(*name);
            if (runFileCount_ > 0) --runFileCount_;
            if (BatchFileCount > 0) --BatchFileCount;
            continue;
        }
        return name;
    }
    return std::nullopt;
}

void ScannerReading::NoteLeftInFolder(const Running& job, const ScannerJobOutput& out)
{
    // The job put a read sheet back, with no picture to show, only when it
    // went to the correction list.
    if (job.preview || out.code != 0 || out.text.empty() || !out.shownImage.empty()) return;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(job.image, ec)) return;
    LeftScan left;
    left.size = std::filesystem::file_size(job.image, ec);
    if (ec) return;
    left.time = std::filesystem::last_write_time(job.image, ec);
    if (ec) return;
    leftInFolder_[job.image] = left;
}

void ScannerReading::SayNoScanInFolder()
{
    tab.memo.push_back(FormatUiText(GetText(kNoScanInFolderText), {PathText(ScanFolder)}));
}

void ScannerReading::NameListedBefore()
{
    if (runListedBefore_.empty()) return;
    constexpr std::size_t kNamed = 10;
    std::u16string names;
    for (std::size_t i = 0; i < runListedBefore_.size() && i < kNamed; ++i)
        names += (i > 0 ? u", " : u"") + PathText(runListedBefore_[i]);
    if (runListedBefore_.size() > kNamed) names += u", \u2026";
    tab.memo.push_back(
        FormatUiText(GetText(kListedBeforeText), {static_cast<std::int64_t>(runListedBefore_.size()), names}));
    runListedBefore_.clear();
}

void ScannerReading::FlushConsoleNote()
{
    if (!consoleNote_.empty() && host_.console) host_.console(consoleNote_);
    consoleNote_.clear();
}

void ScannerReading::StartRecordIfOff()
{
    if (!ResultLogOn) StartTextRecordClick();
}

int ScannerReading::StartBatchFolderReading()
{
    counters_->camera = {};
    counters_->scanner = {};
    counters_->LastCameraReadTime = 0;
    run_ = {};
    runUnstored_ = 0;
    if (!FolderReadingStopped) {
        FolderReadingStopped = true;
        return 0;
    }
    runSetAside_ = runUnread_ = 0;
    sideFolderUnusable_ = false;
    TakeRunTarget();
    if (!OpenSearch(true)) return -1;
    BatchFileCount = static_cast<int>(search_->count());
    const auto first = NextRunFile();
    if (!first) {
        FlushConsoleNote();
        // Nothing to read: no result record is started, so no empty file is left.
        search_.reset();
        return BatchFileCount;
    }
    FolderReadingStopped = false;
    NewResultRecord();
    CurrentScanFile = ScanFolder / *first;
    StartScannerEvaluation(CurrentScanFile, true, true);
    return BatchFileCount;
}

void ScannerReading::StartBtnClick()
{
    if (FolderReadingStopped) {
        tab.startShowsPause = true;
        FolderReadingStopped = false;
    } else {
        tab.startShowsPause = false;
        FolderReadingStopped = true;
        tab.perspectiveEnabled = tab.testModeEnabled = true;
        Changed();
        return;
    }
    tab.perspectiveChecked = true;
    tab.perspectiveEnabled = tab.testModeEnabled = false;

    auto startFile = [this](const std::filesystem::path& name) {
        tab.manualEnabled = tab.loadEnabled = tab.changeDirEnabled = false;
        CurrentScanFile = ScanFolder / name;
        StartScannerEvaluation(CurrentScanFile, true, false);
    };
    auto stopped = [this] {
        // Scans all listed before are named as such below; a folder with
        // none at all says so.
        if (runFileCount_ == 0 && runListedBefore_.empty()) SayNoScanInFolder();
        search_.reset();
        NameListedBefore();
        tab.startShowsPause = false;
        FolderReadingStopped = true;
        tab.perspectiveEnabled = tab.testModeEnabled = true;
    };
    // Another run holds the folder: the tab says so and stays stopped.
    auto refused = [this] {
        tab.startShowsPause = false;
        FolderReadingStopped = true;
        tab.perspectiveEnabled = tab.testModeEnabled = true;
    };
    if (!search_) {
        if (!StartFolderRun(false))
            refused();
        else if (const auto name = NextRunFile())
            startFile(*name);
        else
            stopped();
    } else if (const auto name = NextRunFile()) {
        // A paused run goes on with its own record.
        StartRecordIfOff();
        startFile(*name);
    } else {
        search_.reset();
        if (host_.ask && host_.ask(19)) {
            // Asked to read the folder again: every scan is read anew.
            leftInFolder_.clear();
            if (!StartFolderRun(false))
                refused();
            else if (const auto again = NextRunFile())
                startFile(*again);
            else
                stopped();
        }
    }
    Changed();
}

void ScannerReading::ManuelReadSuccessiveClick()
{
    tab.perspectiveChecked = true;
    // The record starts with the first file read: a refused press leaves none.
    auto startFile = [this](const std::filesystem::path& name) {
        StartRecordIfOff();
        CurrentScanFile = ScanFolder / name;
        tab.dialogFile = CurrentScanFile;
        tab.manualEnabled = false;
        StartScannerEvaluation(CurrentScanFile, false, false);
    };
    if (!search_) {
        TakeRunTarget();
        if (!OpenSearch(false)) {
            Changed();
            return;
        }
        const bool noScan = search_->count() == 0;
        if (const auto name = NextRunFile()) {
            startFile(*name);
        } else {
            search_.reset();
            if (noScan) SayNoScanInFolder();
        }
    } else if (const auto name = NextRunFile()) {
        startFile(*name);
    } else {
        search_.reset();
        tab.changeDirEnabled = tab.manualEnabled = tab.loadEnabled = true;
        FolderReadingStopped = true;
        tab.startShowsPause = false;
        if (host_.ask && host_.ask(19)) {
            leftInFolder_.clear();
            TakeRunTarget();
            if (OpenSearch(false)) {
                if (const auto again = NextRunFile())
                    startFile(*again);
                else
                    search_.reset();
            }
        }
    }
    Changed();
}

void ScannerReading::LoadScanFile(const std::filesystem::path& chosen)
{
    CurrentScanFile = chosen;
    tab.perspectiveChecked = true;
    // A chosen file goes by the selection of the moment, a paused run's too.
    TakeRunTarget();
    // A preview records nothing; reading it for real starts the record then.
    if (!tab.testModeChecked) StartRecordIfOff();
    StartScannerEvaluation(CurrentScanFile, false, false);
    Changed();
}

void ScannerReading::ChangeScanDir(const std::filesystem::path& chosen)
{
    search_.reset();
    std::error_code ec;
    if (chosen.empty()) {
        // Nothing chosen: the folder stays.
    } else if (std::filesystem::is_directory(chosen, ec))
        ScanFolder = chosen;
    else if (chosen.has_parent_path())
        ScanFolder = chosen.parent_path();
    if (host_.saveScannerAdjustments) host_.saveScannerAdjustments();
    Changed();
}

void ScannerReading::NewResultRecord()
{
    const std::time_t t = static_cast<std::time_t>(Now());
    std::tm local{};
    localtime_r(&t, &local);
    const ResultRecordPaths paths = NewResultRecordNames(ScanFolder, local);
    ResultLogPath = paths.result;
    CorrectionLogPath = paths.correction;
    (void)CreateResultRecord(paths);
    ResultLogOn = true;
    tab.recordOn = true;
    if (ScannerThread)
        counterResetPending_ = true;
    else
        ResultRecordSheetCount = 0;
}

void ScannerReading::StartTextRecordClick()
{
    if (ResultLogOn)
        ResultLogOn = false;
    else
        NewResultRecord();
    tab.recordOn = ResultLogOn;
    // A running job keeps counting into its own copy; the reset waits for it.
    if (ScannerThread)
        counterResetPending_ = true;
    else
        ResultRecordSheetCount = 0;
    Changed();
}

std::filesystem::path ScannerReading::ResultFileToShow() const
{
    std::error_code ec;
    if (ResultLogPath.empty() || !std::filesystem::exists(ResultLogPath, ec)) return {};
    return ResultLogPath;
}

void ScannerReading::TestModeClick(bool checked)
{
    tab.testModeChecked = checked;
    Changed();
}

void ScannerReading::PerspectiveVerificationClick(bool checked) { tab.perspectiveChecked = checked; }

void ScannerReading::ClosePreviewBtnClick()
{
    tab.testModeEnabled = true;
    tab.testModeChecked = false;
    tab.perspectiveChecked = true;
    if (ScannerThread) {
        // The running look ends the preview when it completes.
        StopScanChain = true;
    } else {
        tab.previewButtonsVisible = false;
        tab.ClearMemo();
        tab.image.clear();
        EndPreview();
    }
    Changed();
}

void ScannerReading::ReadOnceWithCurrentSettingsBtnClick()
{
    tab.testModeEnabled = true;
    tab.testModeChecked = false;
    Changed();
}

} // namespace zembrik
