#pragma once
// The scanner tab's place in the main window.

namespace zembrik {

class MainWin;
class ScannerTab;

struct MainWinScanner {
    ScannerTab* tab = nullptr;
};

MainWinScanner BuildScannerTab(MainWin& w);

} // namespace zembrik
