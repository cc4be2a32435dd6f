// Scans of our answer sheet, written by the sheet generator, read back
// through the scanner engine's file evaluation.

#include "evaluate/evaluate_scanner_track.h"
#include "scan_accuracy.h"
#include "support/temp_dir.h"

#include <opencv2/core.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace fs = std::filesystem;
using zembrik::engine::EvaluateScannerTrack;
using zembrik::test::Outcome;

namespace {

class ScannerReading : public ::testing::Test {
protected:
    void SetUp() override
    {
        cv::setNumThreads(1);
        zembrik::test::prepareWorkFolder(fs::path(ZEMBRIK_SOURCE_DIR) / "data");
        engine = std::make_unique<EvaluateScannerTrack>();
        zembrik::test::openSizeGate(*engine);
    }

    zembrik::test::TempWorkDir dir;
    std::unique_ptr<EvaluateScannerTrack> engine;
};

TEST_F(ScannerReading, SeededSheetsReadRightOrAreRefused)
{
    const char* env = std::getenv("ZEMBRIK_SCAN_COUNT");
    const int count = env ? std::atoi(env) : 40;
    const auto cases = zembrik::test::accuracyCases(count, 20261213);
    std::map<std::string, zembrik::test::Tally> tally;
    for (int i = 0; i < static_cast<int>(cases.size()); ++i) {
        std::string why;
        const Outcome o = zembrik::test::readCase(*engine, "scans", cases[i], i, why);
        auto& t = tally[cases[i].kind];
        const auto& r = cases[i].request;
        if (o == Outcome::Right) ++t.right;
        if (o == Outcome::Rejected) ++t.rejected;
        if (o == Outcome::Wrong) ++t.wrong;
        if (o != Outcome::Right)
            std::printf("%d %s dpi %.0f layout %d qr %d rot %.2f persp %.3f up %d: %s%s\n", i, cases[i].kind.c_str(),
                        r.dpi, static_cast<int>(r.landmarks), !r.qrText.empty(), r.degradations.rotateDegrees,
                        r.degradations.perspective, r.upsideDown, o == Outcome::Wrong ? "WRONG" : "refused",
                        why.c_str());
        if (cases[i].kind == "clean") {
            EXPECT_EQ(o, Outcome::Right) << i << why;
        }
        EXPECT_NE(o, Outcome::Wrong) << i << why;
    }
    for (const auto& [kind, t] : tally)
        std::printf("%-12s right %d rejected %d wrong %d\n", kind.c_str(), t.right, t.rejected, t.wrong);
}

} // namespace
