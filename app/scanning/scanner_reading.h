#pragma once
// Scanner and image-file reading without widgets: every image file (a
// scanned page, a chosen file, the scan folder's files one by one or
// automatically, the batch run) goes through one scanner job on a worker;
// its completion, queued back to this object's thread, shows the result,
// stores the sheet and goes on with the folder. The scanner tab draws
// `tab`; batch mode reads the console lines.

#include "model/current_selections.h"
#include "model/store_status.h"
#include "model/usage_statistics.h"
#include "scanning/result_record.h"
#include "scanning/scan_folder_search.h"
#include "scanning/scanner_job.h"
#include "scanning/scanner_sheet_store.h"

#include <QObject>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zembrik {

struct ListRegistry;

// Said when automatic reading finds no scan in the folder (the folder's path).
inline constexpr UiTextRef kNoScanInFolderText{"NoForm", "ReadingNoticeTexts", 1, "s"};
// A folder no lock can be taken on, which no run reads.
inline constexpr UiTextRef kFolderNotLockedText{"NoForm", "ScanFolderTexts", 0, "s"};
// A side folder that read sheets cannot be filed into, which stops a run.
inline constexpr UiTextRef kSideFolderUnusableText{"NoForm", "ScanFolderTexts", 2, "s"};

// What the scanner tab shows; `changed` tells it to draw again.
struct ScannerTabState {
    // Lines are only added, or all cleared; `memoClears` counts the clears.
    std::vector<std::u16string> memo;
    int memoClears = 0;
    void ClearMemo()
    {
        memo.clear();
        ++memoClears;
    }
    bool red = false;
    // The picture shown; empty: blank.
    std::filesystem::path image;
    bool previewButtonsVisible = false;
    bool testModeChecked = false, testModeEnabled = true;
    bool perspectiveChecked = true, perspectiveEnabled = true;
    bool manualEnabled = true, loadEnabled = true, changeDirEnabled = true;
    // "Duraklat" while automatic reading runs.
    bool startShowsPause = false;
    bool recordOn = false;
    // The file the open dialog shows.
    std::filesystem::path dialogFile;
    // Automatic reading: files done of all and the time left.
    std::string progress;
};

struct ScannerReadingHost {
    ListRegistry* lists = nullptr;
    CurrentSelections* current = nullptr;
    // The usage counters; null: kept here.
    ReadingCounters* counters = nullptr;
    // The camera road's count of rejected frames, zeroed by a good read.
    int* rejectedFrameCount = nullptr;
    // Seconds since 1970; null: the system clock.
    std::function<long long()> clock;
    std::function<std::u16string(long long seconds)> dateTimeText;
    // The tab's state changed.
    std::function<void()> changed;
    // A read was stored (or named a student or exam): the lists follow.
    std::function<void(const ScannerStoreResult&)> sheetStored;
    std::function<void()> playBoing;
    // A yes/no question by its message number; true for Yes.
    std::function<bool(int message)> ask;
    std::function<void()> startStatsUpload;
    // Batch mode: console text (no line end added) and the end of the run.
    std::function<void(const std::string&)> console;
    std::function<void()> finished;
    // Writes the scanner settings file (the folder choice keeps it).
    std::function<void()> saveScannerAdjustments;
    // Replaces the engine job (tests, benchmarks).
    std::function<ScannerJobOutput(const ScannerJobInput&)> job;
};

class ScannerReading : public QObject {
    Q_OBJECT
public:
    explicit ScannerReading(ScannerReadingHost host, QObject* parent = nullptr);
    ~ScannerReading() override;

    ScannerTabState tab;

    bool ScannerThread = false;
    int ScannerThreadsRunning = 0;
    bool StopScanChain = false;
    bool Closing = false;
    bool FolderReadingStopped = true;
    std::filesystem::path CurrentScanFile;
    std::filesystem::path ScanFolder;
    std::filesystem::path ResultLogPath;
    std::filesystem::path CorrectionLogPath;
    bool ResultLogOn = false;
    int ResultRecordSheetCount = 0;
    int BatchFileCount = 0;

    const CounterGroup& counters() const { return counters_->scanner; }
    // Scans of the last run left unread: set aside by the size limit or
    // not read (the batch run's exit code tells them).
    int RunScansLeft() const { return runSetAside_ + runUnread_; }
    // Whether the last run stopped because a read sheet could not be filed.
    bool SideFolderUnusable() const { return sideFolderUnusable_; }
    bool searchOpen() const { return search_.has_value(); }
    // The job waits for the running evaluation to finish; true when none runs.
    bool waitForIdle(int milliseconds);

    // The road.
    bool StartScannerEvaluation(const std::filesystem::path& path, bool continueFlag, bool consoleFlag);
    // The scans found, or -1 when the folder cannot be locked (said on the
    // console): nothing is read.
    int StartBatchFolderReading();

    // Commands of the tab.
    void StartBtnClick();
    void ManuelReadSuccessiveClick();
    // After the file dialog: the chosen file.
    void LoadScanFile(const std::filesystem::path& chosen);
    // After the folder dialog: a file of the new folder (or the folder).
    void ChangeScanDir(const std::filesystem::path& chosen);
    void StartTextRecordClick();
    // The result file to open with the viewer; empty when there is none.
    std::filesystem::path ResultFileToShow() const;
    void TestModeClick(bool checked);
    void PerspectiveVerificationClick(bool checked);
    void ClosePreviewBtnClick();
    void ReadOnceWithCurrentSettingsBtnClick();

    // Called after a completion that left no job running (the scanned
    // pages waiting their turn).
    std::function<void()> onIdle;

    // Runs `call` on the scanner engine now, or after the running
    // evaluation when one runs (the engine has no lock of its own).
    void WithScannerEngine(std::function<void()> call);

    // A line on the tab from its other controls (the scanner, the settings).
    void Say(const std::u16string& line);

private:
    struct Running {
        // The file as the tab names it; a preview's job reads a copy of it.
        std::filesystem::path image;
        bool continueFlag = false;
        bool consoleFlag = false;
        bool preview = false;
        // Said on the tab after the result.
        std::u16string note;
    };
    void Completed(const ScannerJobOutput& out);
    void ScannerEvaluationDone(const Running& job, const ScannerJobOutput& out);
    void ScannerPreviewDone(const Running& job, const ScannerJobOutput& out);
    void ShowGood(const ScannerJobOutput& out, bool store);
    void ShowNotRead(const Running& job, const ScannerJobOutput& out, bool preview);
    void StoreSheet(const ScannerJobOutput& out);
    // The sittings selected when a run starts: every sheet of the run goes
    // by them, whatever the lists select while it runs.
    void TakeRunTarget();
    // A run over the folder starts: what a killed run left is settled, the
    // tab's lines and the run's figures start afresh, and the run gets
    // result files of its own. False when another run holds the folder.
    bool StartFolderRun(bool consoleFlag);
    // The next file of the run, passing over the scans this session already
    // put on the correction list.
    std::optional<std::filesystem::path> NextRunFile();
    // A scan a job read but put back in the folder for the correction list
    // (a key sheet too) is kept in mind with its size and time.
    void NoteLeftInFolder(const Running& job, const ScannerJobOutput& out);
    // A read that stored nothing: on the tab, in the result file and counted.
    void NameUnstored(ScannerStoreResult::Missing missing);
    void NameListedBefore();
    // The tab's line for a folder that holds no scan.
    void SayNoScanInFolder();
    // A line on the tab and in the running result file.
    void NoteLine(const std::u16string& line);
    void FinishJob(const ScannerJobOutput& out);
    void EndOfRun(bool consoleFlag);
    void PrintProgress(bool finalLine);
    void StartRecordIfOff();
    // Result files of their own: a record started in the same second as an
    // earlier one gets a numbered name.
    void NewResultRecord();
    // Takes the folder for the run (batch mode waits for another run to
    // end; the tab says that one holds it and opens nothing), opens its
    // search and names the files it passes over. False when nothing opened.
    bool OpenSearch(bool consoleFlag);
    // A scan the job left unread: named on the tab, the console and in the
    // run's count.
    void NameUnread(const Running& job, const ScannerJobOutput& out);
    // A scan the run leaves (set aside or unread): its line on the tab and
    // the console, no picture shown.
    void SayScanLeft(const Running& job, const std::u16string& line);
    void FlushConsoleNote();
    // A preview reads a copy of the file in a folder of its own, so that
    // whatever the job makes beside a scan (working copies, the overlay,
    // the crops, a set-aside) stays out of the scan folder. Empty when the
    // copy cannot be made (said on the tab).
    std::filesystem::path PreviewCopy(const std::filesystem::path& file);
    // The preview is over: its folder goes.
    void EndPreview();
    long long Now() const;
    void Changed();

    ScannerReadingHost host_;
    ReadingCounters ownCounters_;
    ReadingCounters* counters_ = nullptr;
    // Progress of the automatic run or the batch run.
    CounterGroup run_;
    int runFileCount_ = 0;
    // Reads of the run that stored nothing.
    int runUnstored_ = 0;
    // Scans of the run the size limit set aside, and files it passed over.
    int runSetAside_ = 0;
    int runPassedOver_ = 0;
    // Scans of the run the job left unread.
    int runUnread_ = 0;
    bool sideFolderUnusable_ = false;
    // The batch run's line on the files it passed over, not printed yet.
    std::string consoleNote_;
    // The open search holds its folder: the hold goes with it.
    struct HeldSearch : ScanFolderSearch {
        HeldSearch(const std::filesystem::path& folder, ScanFolderHold held)
            : ScanFolderSearch(folder), hold(std::move(held))
        {}
        ScanFolderHold hold;
    };
    std::optional<HeldSearch> search_;
    Running running_;
    std::thread worker_;
    bool counterResetPending_ = false;
    std::deque<std::function<void()>> engineCalls_;
    struct RunTarget {
        Exam* myExam = nullptr;
        ExamInstance* instance = nullptr;
        ExamInstance* myInstance = nullptr;
        ReadSections sections{};
    };
    RunTarget target_;
    // Scans on the correction list since the program started, by path, with
    // the size and time they had: a changed file is read again.
    struct LeftScan {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type time;
    };
    std::map<std::filesystem::path, LeftScan> leftInFolder_;
    std::vector<std::filesystem::path> runListedBefore_;
    std::filesystem::path previewFolder_;
};

} // namespace zembrik
