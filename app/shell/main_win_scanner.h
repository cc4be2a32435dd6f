#pragma once
// The scanner tab's place in the main window.

#include "model/settings_records.h"

#include <filesystem>

namespace zembrik {

class MainWin;
class ScannerTab;
struct ScannerStoreResult;

struct MainWinScanner {
    ScannerTab* tab = nullptr;
};

MainWinScanner BuildScannerTab(MainWin& w);

// Writes ScannerAdjustments.xml with `a` and the scan folder, which becomes
// the window's; true when written. Every save of the file goes through here.
bool SaveScannerSettings(MainWin& w, const AdjustmentInfo& a, const std::filesystem::path& scanFolder);

// The lists follow a sheet the scanner road stored: its exam's row becomes
// current (unless it is already), the student's row is rescored, selected
// (and shown in the student view while that is open) and the list sorted
// by score.
void FollowScannerRead(MainWin& w, const ScannerStoreResult& r);

} // namespace zembrik
