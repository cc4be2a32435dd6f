#pragma once
// The scanner tab's place in the main window, and the PDF options dialog
// that lives as long as the window.

namespace zembrik {

class MainWin;
class PdfOptForm;
class ScannerTab;

struct MainWinScanner {
    ScannerTab* tab = nullptr;
    PdfOptForm* pdfOptions = nullptr;
};

MainWinScanner BuildScannerTab(MainWin& w);

} // namespace zembrik
