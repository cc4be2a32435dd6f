#pragma once
// What the main window's creation sets up that needs no widget: the
// folders, the adjustments (written with defaults when missing), the scanner
// adjustments and the window's start values. Batch mode uses it as well.

#include "model/current_selections.h"
#include "model/settings_records.h"
#include "model/store_status.h"
#include "sheets/sheet_models.h"

#include <array>
#include <filesystem>
#include <string>

namespace zembrik {

struct MainWinFolders {
    std::filesystem::path WorkFolder, TemplatesFolder, DbFolder, OptikFolder, FormsFolder, MyFormsFolder,
        OurFormsFolder, LogFolder, ScanFolder, BackupFolder;
};

// Every folder empty for an empty working folder.
MainWinFolders FoldersOf(const std::filesystem::path& workFolder);

// The scan folder as ScannerAdjustments.xml keeps it (ScannerImagesDir):
// nothing for the working folder's own scanned/, a path relative to the
// working folder for one inside it, so that a copied or moved working
// folder reads its own; an absolute path for any other. A relative one is
// read against the working folder.
std::u16string ScannerImagesDirOf(const MainWinFolders& folders);

inline constexpr std::array<int, 20> kCameraFormTypes{15, 67, 48, 42, 6, 46, 16, 40, 41, 19,
                                                      27, 47, 10, 3,  5, 4,  17, 45, 0,  1};

struct MainWinState {
    MainWinFolders folders;
    CurrentSelections current;
    int SelectedGenericKey = -1;
    int SelectedGenericFormId = -1;
    int SuccReadCount = 0;
    int AllowMaxStudentSent = 0;
    double ScannerKFactor = 0;
    int PrintFormType = 71;
    // The answer-sheet model of the forms tabs.
    SheetChoice sheetChoice;
    std::array<int, 40> CameraFormTypes{};
    int CameraFormTypeCount = 0;
    bool ReportPending = false;
    bool VideoRunning = false;
    bool Closing = false;
    bool StopScanChain = false;
    bool FolderReadingStopped = true;
    int ExamTypeFilter = 0;
    int ExamCourseFilter = 0;
    // Which files this run read or wrote, so that a close writes only those.
    bool adjustmentsRead = false;
};

struct MainWinCreateResult {
    // Set when a file exists but could not be read: defaults are in memory
    // and the file is kept as it was.
    std::filesystem::path unreadableFile;
};

// Reads Adjustments.xml (writes it with defaults when missing) and
// ScannerAdjustments.xml (defaults in memory when missing) from the db
// folder into `adjustments`, and fills the start values.
MainWinCreateResult CreateMainWinState(MainWinState& state, AdjustmentInfo& adjustments,
                                       const std::filesystem::path& workFolder);

// The scan folder label: up to 40 characters whole, else the first 40 and
// " ..." (the caller shows the whole path as a hint then).
std::u16string ScanFolderLabel(std::u16string_view folder, bool& needsHint);

// A file that exists but cannot be read: its path follows in the message.
inline constexpr UiTextRef kUnreadableSettingsText{"NoForm", "Message", 131};
// The main window's close question (whether to quit the program).
inline constexpr UiTextRef kQuitProgramQuestionText{"NoForm", "Message", 16};

} // namespace zembrik
