// A camera reading and a scanner reading on two threads at once give what
// each gives alone: the engines share no hidden state.

#include "evaluate/evaluate_scanner_track.h"
#include "evaluate/evaluate_zembrik_track.h"
#include "scan_accuracy.h"
#include "sheetgen/scan_request.h"
#include "support/temp_dir.h"

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

namespace fs = std::filesystem;
namespace sheetgen = zembrik::sheetgen;

namespace {

// Renders one camera frame and one scan file, then runs the same lambda twice: first for both
// engines in turn on this thread, then on two threads with one engine each. The threads share one
// Readings but write different members of it, so no lock is needed.
struct Readings {
    int cameraResult = -1, scannerResult = -1;
    std::string cameraText, scannerText;
};

TEST(SideBySide, CameraAndScannerReadTheSameTogetherAsAlone)
{
    zembrik::test::TempWorkDir dir;
    zembrik::test::prepareWorkFolder(fs::path(ZEMBRIK_SOURCE_DIR) / "data");
    sheetgen::CameraRequest card;
    card.marks.answers = "ABCDEABCDE";
    card.marks.student = "123";
    card.degradations.rotateDegrees = 2;
    const cv::Mat frame = sheetgen::renderCameraFrame(card);
    sheetgen::ScanRequest scan;
    scan.marks.answers = "EDCBAEDCBA_AB";
    scan.marks.student = "9876";
    scan.marks.booklet = 'A';
    scan.marks.instanceId = 77;
    scan.degradations.rotateDegrees = 1;
    sheetgen::writeScan("model.jpg", scan);

    // Each call builds its own engines, so nothing carries over from the lone round to the
    // threaded one through an engine object.
    const auto read = [&](Readings& r, bool camera, bool scanner, const std::string& file) {
        if (camera) {
            zembrik::engine::EvaluateZembrikTrack engine;
            // Repeating on one engine lengthens the overlap of the two threads; the result code
            // kept is the last pass's.
            for (int i = 0; i < 3; ++i) r.cameraResult = engine.evaluateImage(frame, 66, 0, nullptr, r.cameraText);
        }
        if (scanner) {
            zembrik::engine::EvaluateScannerTrack engine;
            std::string barcode;
            for (int i = 0; i < 3; ++i) {
                // Every pass starts from a fresh copy; without overwrite_existing, copy_file would
                // throw if the previous pass's copy were still there.
                fs::copy_file("model.jpg", file, fs::copy_options::overwrite_existing);
                r.scannerText.clear();
                r.scannerResult = engine.evaluateFile(file, r.scannerText, barcode);
            }
        }
    };
    Readings alone, together;
    read(alone, true, true, "alone.jpg");
    // Two equal failures would also match below, so the lone round must succeed first.
    ASSERT_EQ(alone.cameraResult, 0);
    ASSERT_EQ(alone.scannerResult, 0);
    std::thread cameraThread([&] { read(together, true, false, ""); });
    std::thread scannerThread([&] { read(together, false, true, "together.jpg"); });
    // Both joins must precede the comparisons, which read what the threads write.
    cameraThread.join();
    scannerThread.join();
    EXPECT_EQ(together.cameraResult, alone.cameraResult);
    EXPECT_EQ(together.cameraText, alone.cameraText);
    EXPECT_EQ(together.scannerResult, alone.scannerResult);
    EXPECT_EQ(together.scannerText, alone.scannerText);
}

} // namespace
