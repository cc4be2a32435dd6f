// Scans of our answer sheet, written by the sheet generator, read back
// through the scanner engine's file evaluation.

#include "evaluate/evaluate_scanner_track.h"
#include "sheetgen/scan_request.h"
#include "support/temp_dir.h"

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;
namespace sheetgen = zembrik::sheetgen;
using zembrik::engine::EvaluateScannerTrack;

namespace {

class ScannerReading : public ::testing::Test {
protected:
    void SetUp() override
    {
        cv::setNumThreads(1);
        const fs::path data = fs::path(ZEMBRIK_SOURCE_DIR) / "data";
        fs::create_directories("templates");
        fs::create_directories("db");
        fs::create_directories("scans");
        fs::copy_file(data / "templates" / "templeyt.tmt", "templates/templeyt.tmt");
        fs::copy_file(data / "db" / "GenericTemplatesData.xml", "db/GenericTemplatesData.xml");
        engine = std::make_unique<EvaluateScannerTrack>();
    }

    zembrik::test::TempWorkDir dir;
    std::unique_ptr<EvaluateScannerTrack> engine;
};

TEST_F(ScannerReading, Probe)
{
    sheetgen::ScanRequest request;
    request.marks.answers = "ABCDEABCDE_ABCDE";
    request.marks.student = "4071";
    request.marks.booklet = 'B';
    request.marks.session = 2;
    request.marks.instanceId = 12;
    request.dpi = 150;
    request.degradations.jpegQuality = 90;
    sheetgen::writeScan("scans/a.jpg", request);
    std::string output, barcode;
    const int result = engine->evaluateFile("scans/a.jpg", output, barcode);
    std::printf("result %d output [%s] marker %d corrected %d\n", result, output.c_str(), engine->getMarkerState(),
                engine->getPerspectiveCorrectedFlag());
    EXPECT_EQ(result, 0);
}

} // namespace
