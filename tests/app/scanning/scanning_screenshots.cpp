// Writes the scanner tab after a run (its last scan set aside by the size
// limit, a .png passed over), the tab in preview mode and the PDF options
// dialog as PNG pictures in the shipped languages:
// scanning_screenshots DATA_DB_FOLDER OUT_FOLDER.

#include "scanning/scanner_tab.h"

#include "model/language_file.h"
#include "platform/style.h"
#include "sheetgen/scan_request.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace zembrik;
namespace fs = std::filesystem;

namespace {

// Events are handled between show() and grab() so that pending layout and paint work is done
// before the picture is taken.
void Save(QWidget* w, const fs::path& path)
{
    w->show();
    QApplication::processEvents();
    w->grab().save(QString::fromStdString(path.string()));
}

// Waits for two things: no reading thread, and the folder run marked as stopped. A missing thread
// alone could be the gap between two files of a run. The last processEvents() delivers whatever is
// still queued for the widgets.
void Settle(ScannerTab& tab)
{
    for (int i = 0; i < 500 && (tab.reading().ScannerThread || !tab.reading().FolderReadingStopped); ++i) {
        tab.reading().waitForIdle(10000);
        QApplication::processEvents();
    }
    QApplication::processEvents();
}

} // namespace

// Returns 2 for wrong arguments, 1 when a language file does not load and 0 at the end, after
// printing the absolute output folder.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: scanning_screenshots DATA_DB_FOLDER OUT_FOLDER\n");
        return 2;
    }
    QApplication app(argc, argv);
    applySilverStyle(app);
    const fs::path db = fs::absolute(argv[1]), out = fs::absolute(argv[2]);
    fs::create_directories(out);
    const fs::path work = fs::temp_directory_path() / "zembrik_scanning_screenshots";
    // Clears what an earlier run may have left, since stray files in the scans folder would show
    // up in the pictures.
    fs::remove_all(work);
    fs::create_directories(work / "scans");
    sheetgen::ScanRequest page;
    page.marks.answers = "ABCDE_EDCBAABCDE";
    page.marks.student = "0345";
    page.marks.booklet = 'B';
    page.dpi = 100;
    // Kept beside the scans folder, not in it, so that the folder run does not pick it up as a
    // scan.
    const fs::path picture = work / "web.jpg";
    sheetgen::writeScan(picture, page);

    // Each language gets its own window and tab, built after its texts are loaded.
    for (const char* lang : {"tr", "en"}) {
        if (!LoadLanguageFile(db / (std::string("Language_") + lang + ".xml"))) return 1;
        // The names decide what happens to each file; the content "x" is never read as an image.
        // The job below refuses "bozuk", sets "kucuk" aside and accepts the others it is given.
        for (const char* name : {"Tarama_0001.jpg", "Tarama_0002.jpg", "bozuk.jpg", "kucuk.jpg", "sayfa.png"})
            std::ofstream(work / "scans" / name) << "x";
        AdjustmentInfo values{};
        values.ScannerBrightRulerPos = 50;
        values.ScannerKValue = 47;
        values.formsEconoXDelta = -1150;
        values.formsEconoYDelta = 0;
        // Declared before the tab so that it outlives it: the tab is destroyed first at the end of
        // each pass.
        QWidget window;
        window.resize(1100, 680);
        ScannerTabHost host;
        host.page = &window;
        host.scanFolder = work / "scans";
        host.adjustments.values = &values;
        host.adjustments.getEngine = [] { return AdjustmentInfo{}; };
        host.adjustments.setEngine = [](const AdjustmentInfo&) {};
        host.reading.job = [picture](const ScannerJobInput& in) {
            ScannerJobOutput out;
            const std::string name = in.image.filename().string();
            if (name.starts_with("bozuk")) return out;
            if (name.starts_with("kucuk")) {
                // 95,000 bytes are about 93 KiB, under the limit of 110 KiB, so the numbers fit a
                // scan set aside for its size.
                out.setAsideBytes = 95'000;
                out.setAsideLimitKiB = 110;
                return out;
            }
            out.code = 0;
            out.text = "B40345ABCDE_EDCBAABCDE____ " + name;
            // Every accepted scan shows the one page drawn above, whatever its file name.
            out.shownImage = picture.string();
            return out;
        };
        ScannerTab tab(host);
        window.show();
        tab.StartBtn->click();
        Settle(tab);
        Save(&window, out / (std::string("scanner_tab_set_aside_") + lang + ".png"));
        // The last file was refused: show the good one again for the picture.
        tab.reading().LoadScanFile(work / "scans" / "Tarama_0002.jpg");
        Settle(tab);
        Save(&window, out / (std::string("scanner_tab_") + lang + ".png"));

        tab.TestMode->click();
        tab.reading().LoadScanFile(work / "scans" / "Tarama_0001.jpg");
        // Waits at most 100 times 5 ms for the preview buttons; qWait keeps the event loop running
        // meanwhile.
        for (int i = 0; i < 100 && !tab.reading().tab.previewButtonsVisible; ++i) QTest::qWait(5);
        Save(&window, out / (std::string("scanner_tab_preview_") + lang + ".png"));
        // The preview is closed and the reading left to finish before the scans folder is deleted
        // and the tab destroyed.
        tab.reading().ClosePreviewBtnClick();
        tab.reading().waitForIdle(10000);
        QApplication::processEvents();

        fs::remove_all(work / "scans");
        fs::create_directories(work / "scans");
    }
    std::printf("%s\n", out.string().c_str());
    return 0;
}
