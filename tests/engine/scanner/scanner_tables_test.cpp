// The table-driven steps of the scanner reading on small hand-made inputs:
// the histogram gap of the mark greys, the timing strip, the timing marks
// laid out from corners, the grid lines and the faint-track filter.

#include "engine/support/engine_probe.h"
#include "evaluate/evaluate_scanner_track.h"
#include "scan_accuracy.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

namespace fs = std::filesystem;
using zembrik::engine::EngineProbe;
using zembrik::engine::EvaluateScannerTrack;
using zembrik::engine::TracksDB;

namespace {

struct GapCase {
    const char* what;
    std::vector<int> filled;
    double mean, largest;
    bool letters;
    bool found;
    double threshold;
};

TEST(ScannerGreyGap, FoundWhereTheEmptyRunIsLongAndHighEnough)
{
    const GapCase cases[] = {
        {"run 10-14 above base 15, bubbles", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 90, 155, false, true, 14 * 10.5},
        {"the same for letters", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 90, 155, true, true, 140},
        {"run 9-14 ends below base 16 - 1", {3, 4, 5, 6, 7, 8, 15, 16, 17, 18}, 120, 185, false, false, 186},
        {"no empty bucket", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 60, 125, false, false, 126},
        {"empty buckets before the first mark do not count", {12, 13, 14, 15}, 140, 155, false, false, 156},
    };
    for (const GapCase& c : cases) {
        int buckets[30] = {};
        for (int b : c.filled) buckets[b] = 3;
        const auto r = EngineProbe::gapThreshold(buckets, c.mean, c.largest, c.letters);
        EXPECT_EQ(r.found, c.found) << c.what;
        EXPECT_DOUBLE_EQ(r.threshold, c.threshold) << c.what;
    }
}

class ScannerTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        zembrik::test::prepareWorkFolder(fs::path(ZEMBRIK_SOURCE_DIR) / "data");
        engine = std::make_unique<EvaluateScannerTrack>();
    }

    pix_track* addTrack(double x, double y, double width, int pixels)
    {
        TracksDB& tracks = engine->getTracks();
        pix_track* t = tracks.createRecord();
        t->meanX = x;
        t->meanY = y;
        t->width = width;
        t->height = width;
        t->pixelCount = pixels;
        t->meanGrey = 60;
        tracks.add(t);
        return t;
    }

    zembrik::test::TempWorkDir dir;
    std::unique_ptr<EvaluateScannerTrack> engine;
};

TEST_F(ScannerTables, TimingStripIsTheMedianXAndTheModalWidthOfTheLeftEdgeMarks)
{
    engine->setFormType(68); // the strip is found from the marks' x and width, whatever their count
    const int W = 290, H = 410;
    for (int k = 0; k < 57; ++k) addTrack(k % 2 ? 12.2 : 11.8, 40 + 6 * k, k < 40 ? 5 : 6, 30);
    addTrack(12, 0.07 * H, 9, 30); // on the band's edge: no candidate
    addTrack(60, 100, 9, 30);      // too far right
    addTrack(12, 200, 9, 500);     // too large
    double stripX = 0, stripWidth = 0;
    engine->findTimingStrip(W, H, stripX, stripWidth);
    EXPECT_DOUBLE_EQ(stripX, 12.5); // trunc of the median x, plus a half
    EXPECT_DOUBLE_EQ(stripWidth, 5.5);
}

TEST_F(ScannerTables, CornerMarksGiveTheGenericLayoutItsTimingTables)
{
    engine->setFormType(70);
    const std::vector<cv::Point2f> corners{{20, 30}, {270, 30}, {20, 400}, {270, 400}};
    pix_track*& frame = EngineProbe::frameTrack(*engine);
    ASSERT_NE(
        zembrik::engine::marksFromCornerPoints(engine->getTracks(), engine->getTimingMarks(), frame, 290, 410, corners),
        nullptr);
    answer_key* key = engine->getAnswerKeys().findKey(70);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(engine->setupFormTimelines(key), 1);
    EXPECT_EQ(key->rowCount, 63);
    EXPECT_EQ(key->columnCount, 43);
    EXPECT_DOUBLE_EQ(EngineProbe::markMeanGrey(*engine), 65);
    const double* rows = engine->getRowMarkY();
    const double* columns = engine->getColumnMarkX();
    for (int i = 1; i < 63; ++i) EXPECT_GT(rows[i], rows[i - 1]);
    for (int j = 1; j < 43; ++j) EXPECT_GT(columns[j], columns[j - 1]);
    EXPECT_GT(rows[0], 0);
    EXPECT_LT(rows[62], 1);

    // Grid lines: one more than the columns, then one more than the rows,
    // half a pitch outside the first and last marks.
    engine->writeGridLines(key, 410);
    int vertical = 0, horizontal = 0;
    for (const th_region* r = engine->getRegions().first; r; r = r->next) (r->type == 2 ? vertical : horizontal)++;
    EXPECT_EQ(vertical, 44);
    EXPECT_EQ(horizontal, 64);
    const th_region* first = engine->getRegions().first;
    int x = 0, y = 0;
    ASSERT_TRUE(TracksDB::frameRelativeToPixel(frame, columns[0] - (columns[1] - columns[0]) / 2,
                                               rows[0] - (rows[1] - rows[0]) / 2, x, y, 410));
    EXPECT_EQ(first->x1, x);
    EXPECT_EQ(first->y1, y);

    // A layout of another code has no timing tables from corners.
    answer_key* other = engine->getAnswerKeys().findKey(66);
    ASSERT_NE(other, nullptr);
    engine->setupFormTimelines(other);
    EXPECT_EQ(other->rowCount, 0);
    EXPECT_EQ(other->columnCount, 0);
}

TEST_F(ScannerTables, SqueezeIsThePrintedFrameOverItsExpectedWidth)
{
    // A box outline 200 x 150 pixels, and a thin line that the blob search
    // drops.
    zembrik::engine::PlotsDB plots;
    for (int x = 40; x <= 240; ++x)
        for (int y : {100, 250}) plots.addPlot(x, y, 20);
    for (int y = 101; y < 250; ++y)
        for (int x : {40, 240}) plots.addPlot(x, y, 20);
    for (int x = 10; x < 30; ++x) plots.addPlot(x, 380, 20);
    engine->getTracks().groupPixels8(plots);
    EXPECT_DOUBLE_EQ(engine->measureSqueezeX(290, 410, 70), 0); // not measured for the generic code
    const double squeeze = engine->measureSqueezeX(290, 410, 68);
    EXPECT_NEAR(squeeze, 200 / (290 / 2481.0 * 2146), 1e-9);
    EXPECT_NEAR(engine->measureSqueezeX(290, 410, 64), 200 / (290 / 2481.0 * 2171), 1e-9);
    for (const pix_track* t = engine->getTracks().first; t; t = t->next) EXPECT_GT(t->height, 1);

    engine->getTracks().reset();
    EXPECT_DOUBLE_EQ(engine->measureSqueezeX(290, 410, 68), 0); // no blob
}

TEST_F(ScannerTables, FaintSmallTracksInTheTopRightAreDropped)
{
    for (int i = 0; i < 10; ++i) addTrack(150 + 5 * i, 100, 4, 20)->meanGrey = 80 + i % 3;
    pix_track* faint = addTrack(200, 150, 2, 6);
    faint->meanGrey = 200;
    pix_track* dark = addTrack(210, 150, 2, 6);
    dark->meanGrey = 80;
    pix_track* outside = addTrack(200, 300, 2, 6);
    outside->meanGrey = 200;
    EXPECT_EQ(engine->removeFaintSmallTracks(), 1);
    EXPECT_EQ(engine->getTracks().count, 12);
}

} // namespace
