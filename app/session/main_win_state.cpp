/*
 * Lays out the working folder and brings the settings and the window state to their start values.
 * CreateMainWinState sets and creates the folders first, since both settings files are looked up
 * in the db folder, and the scanner settings may then redirect the scan folder. ScannerImagesDirOf
 * goes the other way and turns the current scan folder into the text to store.
 */
#include "session/main_win_state.h"

#include "model/settings_files.h"
#include "model/utf.h"

namespace zembrik {

MainWinFolders FoldersOf(const std::filesystem::path& w)
{
    if (w.empty()) return {};
    return {w,         w / "templates", w / "db",    w / "optik", w / "forms", w / "myforms", w / "ourforms",
            w / "log", w / "scanned",   w / "backup"};
}

std::u16string ScannerImagesDirOf(const MainWinFolders& f)
{
    const std::filesystem::path scan = f.ScanFolder.lexically_normal();
    // The comparison works on the path text alone and resolves no links on disk; "." means both
    // paths are the same.
    if (scan.empty() || scan.lexically_relative(FoldersOf(f.WorkFolder).ScanFolder.lexically_normal()) == ".")
        return {};
    std::filesystem::path stored = scan;
    if (!f.WorkFolder.empty()) {
        const std::filesystem::path inside = scan.lexically_relative(f.WorkFolder.lexically_normal());
        // With the working folder /data/w, /data/w/in is stored as "in", while /data/x gives
        // "../x" and keeps its full path. The relative path is empty when none can be formed, as
        // between two drives, and the full path is kept then too.
        if (!inside.empty() && *inside.begin() != "..") stored = inside;
    }
    const std::u8string text = stored.u8string();
    return Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
}

// A working folder copied from the shipped data has no log/ or scanned/:
// every PDF, workbook and scan would fail to be written until they exist.
static void MakeMissingFolders(const MainWinFolders& f)
{
    std::error_code ec;
    // A working folder that does not exist is left alone rather than created. The error code keeps
    // a failure from throwing, so one folder that cannot be made does not stop the others.
    if (f.WorkFolder.empty() || !std::filesystem::is_directory(f.WorkFolder, ec)) return;
    for (const auto* folder : {&f.DbFolder, &f.OptikFolder, &f.FormsFolder, &f.MyFormsFolder, &f.OurFormsFolder,
                               &f.LogFolder, &f.ScanFolder, &f.BackupFolder})
        std::filesystem::create_directories(*folder, ec);
}

MainWinCreateResult CreateMainWinState(MainWinState& state, AdjustmentInfo& adjustments,
                                       const std::filesystem::path& workFolder)
{
    MainWinCreateResult result;
    state.folders = FoldersOf(workFolder);
    MakeMissingFolders(state.folders);
    state.SelectedGenericKey = -1;
    state.SelectedGenericFormId = -1;

    const auto adjustmentsPath = state.folders.DbFolder / "Adjustments.xml";
    std::error_code ec;
    if (!state.folders.DbFolder.empty() && std::filesystem::exists(adjustmentsPath, ec)) {
        adjustments.DebugMode = 0;
        if (ReadAdjustments(adjustments, adjustmentsPath)) {
            state.adjustmentsRead = true;
        } else {
            SetDefaultAdjustments(adjustments);
            result.unreadableFile = adjustmentsPath;
        }
    } else {
        // Only a missing file is written here; the unreadable case above sets defaults without
        // saving, so the user's file is not overwritten.
        SetDefaultAdjustments(adjustments);
        if (!state.folders.DbFolder.empty()) (void)SaveAdjustments(adjustments, adjustmentsPath);
    }
    state.SuccReadCount = adjustments.SuccReadCount;
    state.AllowMaxStudentSent = adjustments.AllowMaxStudentSent;

    const auto scannerPath = state.folders.DbFolder / "ScannerAdjustments.xml";
    ScannerImagesDirText scanDir;
    if (!state.folders.DbFolder.empty() && std::filesystem::exists(scannerPath, ec)) {
        if (ReadScannerAdjustments(adjustments, scanDir, scannerPath)) {
            if (!scanDir.empty()) {
                const std::filesystem::path stored(scanDir.view());
                // A stored "in" becomes workFolder/in. The folders were created earlier, so a
                // redirected scan folder is not created here.
                state.folders.ScanFolder = stored.is_relative() ? workFolder / stored : stored;
            }
        } else {
            SetDefaultScannerAdjustments(adjustments);
            // Only one path can be reported, and an unreadable Adjustments.xml keeps its place.
            if (result.unreadableFile.empty()) result.unreadableFile = scannerPath;
        }
    } else {
        SetDefaultScannerAdjustments(adjustments);
    }
    // The setting is in hundredths: 150 gives a factor of 1.5.
    state.ScannerKFactor = adjustments.ScannerKValue * 0.01;

    state.current = {};
    state.ReportPending = false;
    state.ExamTypeFilter = 0;
    state.ExamCourseFilter = 0;
    state.PrintFormType = 71;
    state.CameraFormTypeCount = 0;
    // The count was reset just above, so a second call refills the array instead of appending. The
    // 20 codes fit its 40 places; a longer list must stay within them.
    for (int code : kCameraFormTypes) state.CameraFormTypes[state.CameraFormTypeCount++] = code;
    state.VideoRunning = false;
    state.Closing = false;
    state.StopScanChain = false;
    state.FolderReadingStopped = true;
    return result;
}

std::u16string ScanFolderLabel(std::u16string_view folder, bool& needsHint)
{
    needsHint = folder.size() > 40;
    if (!needsHint) return std::u16string(folder);
    return std::u16string(folder.substr(0, 40)) + u" ...";
}

} // namespace zembrik
