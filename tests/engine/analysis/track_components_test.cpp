// The one-pass grouping against grouping followed by the merging pass: the
// same tracks, ids, statistics and pixel order, on drawn shapes, on random
// noise and on the dark pixels of camera frames.

#include "analysis/tracks.h"
#include "engine/analysis/track_facts.h"
#include "sheetgen/scan_request.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace zembrik::engine;
namespace sheetgen = zembrik::sheetgen;

namespace {

using zembrik::engine::track_test::Pixel;
using zembrik::engine::track_test::TrackFacts;

// What one way left behind. The comparison takes the tracks in list order and then nextId, so two
// ways that build equal tracks but hand out a different number of ids still differ.
struct Outcome {
    std::vector<TrackFacts> tracks;
    int nextId;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o)
{
    out << o.tracks.size() << " tracks, next id " << o.nextId << ":";
    zembrik::engine::track_test::printTracks(out, o.tracks);
    return out;
}

Outcome outcomeOf(const TracksDB& tracks)
{
    Outcome o{zembrik::engine::track_test::trackFacts(tracks), tracks.nextId};
    return o;
}

// Both ways over the same pixels, fed in the order given, from a list whose
// numbering has already moved on (as after a frame track was made).
std::pair<Outcome, Outcome> bothWays(const std::vector<Pixel>& pixels, bool eight)
{
    TracksDB before, after;
    // Numbering from 7 keeps ids apart from list positions, so a grouping that took one for the
    // other would show.
    before.nextId = after.nextId = 7;
    // Grouping empties its work list, so each way gets its own copy of the pixels, with equal
    // greys in equal order.
    PlotsDB a, b;
    for (const Pixel& p : pixels) {
        a.addPlot(p.x, p.y, p.grey);
        b.addPlot(p.x, p.y, p.grey);
    }
    if (eight)
        before.groupPixels8(a);
    else
        before.groupPixels4(a);
    before.mergeTouchingTracks();
    if (eight)
        after.groupAndMergePixels8(b);
    else
        after.groupAndMergePixels4(b);
    EXPECT_TRUE(b.isEmpty());
    return {outcomeOf(before), outcomeOf(after)};
}

// Pixels of a drawing ('#' dark), row by row or column by column.
std::vector<Pixel> scan(const std::vector<std::string>& rows, bool byColumn)
{
    std::vector<Pixel> out;
    // The width comes from the first row, so a drawing needs at least one row and all its rows
    // must be equally long.
    const int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
    for (int i = 0; i < (byColumn ? w : h); ++i)
        for (int j = 0; j < (byColumn ? h : w); ++j) {
            // The scan order matters because it decides which pixels start tracks of their own and
            // which tracks meet only later.
            const int x = byColumn ? i : j, y = byColumn ? j : i;
            // The grey spells out the place: (3, 2) gets 32. No drawing has more than ten rows, so
            // no two of its pixels share a grey, and a pixel in the wrong track can shift that
            // track's mean grey.
            if (rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#') out.push_back({x, y, 10 * x + y});
        }
    return out;
}

struct Drawing {
    const char* name;
    std::vector<std::string> rows;
};

// Shapes whose parts can start apart and meet late, or meet only at corners. Scanned by rows, the
// arms of "u" are two tracks until the bottom row joins them; "diagonals" is four tracks with four
// neighbours and one with eight.
const Drawing kDrawings[] = {
    {"u", {"#...#", "#...#", "#...#", "#####"}},
    {"upside-down u", {"#####", "#...#", "#...#"}},
    {"comb", {"#.#.#.#", "#.#.#.#", "#######"}},
    {"diagonals", {"#...", ".#..", "..#.", "...#"}},
    {"spiral", {"#######", "#.....#", "#.###.#", "#.#.#.#", "#.#...#", "#.#####"}},
    {"ring", {".###.", "#...#", "#...#", ".###."}},
    {"blobs", {"##..#", "##..#", "....#", "#.#.."}},
    {"zigzag", {"#.#.#", "#####", ".#.#.", "##.##"}},
};

class DrawnShapes : public ::testing::TestWithParam<std::tuple<Drawing, bool, bool>> {};

TEST_P(DrawnShapes, GroupAsGroupingThenMerging)
{
    const auto& [drawing, byColumn, eight] = GetParam();
    const auto [expected, got] = bothWays(scan(drawing.rows, byColumn), eight);
    EXPECT_EQ(got, expected) << drawing.name;
}

// Eight drawings, two scan orders and two neighbourhoods give 8 x 2 x 2 = 32 cases.
INSTANTIATE_TEST_SUITE_P(Shapes, DrawnShapes,
                         ::testing::Combine(::testing::ValuesIn(kDrawings), ::testing::Bool(), ::testing::Bool()));

TEST(TrackComponents, KeepsWhatTheSinglePassLeavesApart)
{
    // Track 1 touches only track 2, which track 0 absorbs after passing
    // track 1 by: the pass leaves two tracks, and so does the one pass.
    const std::vector<Pixel> pixels = {{0, 0, 1}, {2, 0, 2}, {1, 1, 3}, {1, 0, 4}};
    const auto [expected, got] = bothWays(pixels, false);
    // The first three pixels share no edge and start three tracks; (1, 0) lies next to all three.
    // A case that ended in one track would not show the gap, so the count is asserted first.
    ASSERT_EQ(expected.tracks.size(), 2u);
    EXPECT_EQ(got, expected);
}

TEST(TrackComponents, RandomNoise)
{
    // The fixed seed draws the same noise in every run, and both neighbourhoods are checked on the
    // one set drawn for a density.
    cv::RNG rng(11);
    for (const double density : {0.15, 0.35, 0.55, 0.8}) {
        std::vector<Pixel> pixels;
        // 80 x 60 = 4800 places, so about 720 pixels at density 0.15. The offsets put x in 3 to 82
        // and y in 5 to 64; greys end at 119, as the upper bound is exclusive.
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 80; ++x)
                if (rng.uniform(0.0, 1.0) < density) pixels.push_back({x + 3, y + 5, rng.uniform(0, 120)});
        for (const bool eight : {false, true}) {
            const auto [expected, got] = bothWays(pixels, eight);
            EXPECT_EQ(got, expected) << density << (eight ? " eight" : " four");
        }
    }
}

TEST(TrackComponents, EmptyWorkListAndTracksAlreadyThere)
{
    PlotsDB plots;
    TracksDB tracks;
    EXPECT_EQ(tracks.groupAndMergePixels4(plots), 0);
    EXPECT_EQ(tracks.nextId, 0);

    // A track already on the list takes pixels that touch it.
    pix_track* t = tracks.createRecord();
    pix_plot* p = new pix_plot();
    p->x = 5;
    p->y = 5;
    TracksDB::addPixel(t, p);
    tracks.add(t);
    plots.addPlot(5, 6, 0);
    plots.addPlot(9, 9, 0);
    // (5, 6) lies right below (5, 5) and joins the old track; (9, 9) touches nothing and starts
    // one. The return value counts the whole list, old track included.
    EXPECT_EQ(tracks.groupAndMergePixels4(plots), 2);
    EXPECT_EQ(tracks.first->pixelCount, 2);
}

// Tracks made straight from pixel lists, in list order with ascending ids.
pix_track* trackOf(TracksDB& tracks, const std::vector<std::pair<int, int>>& pixels)
{
    pix_track* t = tracks.createRecord();
    for (const auto& [x, y] : pixels) {
        pix_plot* p = new pix_plot();
        p->x = x;
        p->y = y;
        TracksDB::addPixel(t, p);
    }
    tracks.add(t);
    return t;
}

// The pair at (10, 10) reaches `a` only through the long last track, so merging has to follow a
// chain: (3, 1) lies above (3, 2), and (10, 9) above (10, 10).
TEST(TrackComponents, EveryTouchingTrackIsMergedIntoTheFirstOfItsSet)
{
    TracksDB tracks;
    const int a = trackOf(tracks, {{2, 2}, {3, 2}})->id;
    const int diagonal = trackOf(tracks, {{4, 3}})->id; // meets a only at a corner
    trackOf(tracks, {{10, 10}, {10, 11}});              // touches the last track only
    const int apart = trackOf(tracks, {{20, 20}})->id;
    trackOf(tracks, {{3, 1},
                     {4, 1},
                     {5, 1},
                     {6, 1},
                     {7, 1},
                     {8, 2},
                     {8, 3},
                     {8, 4},
                     {8, 5},
                     {8, 6},
                     {8, 7},
                     {8, 8},
                     {8, 9},
                     {9, 9},
                     {10, 9}}); // touches a and, through its end, the track at (10, 10)
    // The return value is the number of tracks merged away: five become three. A second call finds
    // nothing left to join and returns 0.
    EXPECT_EQ(tracks.mergeAllTouching4(30, 30), 2);
    std::vector<std::pair<int, int>> left;
    for (const pix_track* t = tracks.first; t; t = t->next) left.emplace_back(t->id, t->pixelCount);
    EXPECT_EQ(left, (std::vector<std::pair<int, int>>{{a, 2 + 2 + 15}, {diagonal, 1}, {apart, 1}}));
    EXPECT_EQ(tracks.mergeAllTouching4(30, 30), 0);
}

TEST(TrackComponents, AfterMergingAllNoTwoTracksTouchAndNoPixelIsLost)
{
    cv::RNG rng(77);
    for (const double density : {0.3, 0.5}) {
        PlotsDB plots;
        int total = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 70; ++x)
                if (rng.uniform(0.0, 1.0) < density) {
                    plots.addPlot(x, y, 0);
                    ++total;
                }
        TracksDB tracks;
        tracks.groupAndMergePixels4(plots);
        // The one merging pass leaves touching pieces apart in such noise.
        EXPECT_GT(tracks.mergeAllTouching4(70, 50), 0) << density;
        // Track id at y * 70 + x, or -1 where no pixel lies. Two tracks holding one place would
        // overwrite each other here, so the pixels are counted as well.
        std::vector<int> owner(std::size_t{70} * 50, -1);
        int counted = 0;
        for (const pix_track* t = tracks.first; t; t = t->next)
            for (const pix_plot* p = t->firstPixel; p; p = p->next, ++counted) owner[p->y * 70 + p->x] = t->id;
        EXPECT_EQ(counted, total);
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 70; ++x) {
                const int here = owner[y * 70 + x];
                if (here < 0) continue;
                // Right and lower neighbours are enough: each touching pair is seen from its left
                // or upper pixel.
                if (x + 1 < 70 && owner[y * 70 + x + 1] >= 0) {
                    EXPECT_EQ(owner[y * 70 + x + 1], here) << x << "," << y;
                }
                if (y + 1 < 50 && owner[(y + 1) * 70 + x] >= 0) {
                    EXPECT_EQ(owner[(y + 1) * 70 + x], here) << x << "," << y;
                }
            }
    }
}

// Dark pixels of a 320 x 240 work image, row by row, below the band's mean
// less 1.2 deviations, as the frame search takes them.
std::vector<Pixel> darkPixels(const cv::Mat& frame)
{
    cv::Mat work;
    cv::resize(frame, work, cv::Size(320, 240), 0, 0, cv::INTER_LINEAR);
    std::vector<int> greys;
    double sum = 0, squares = 0;
    for (int y = 0; y < work.rows; ++y)
        for (int x = 0; x < work.cols; ++x) {
            const cv::Vec3b px = work.at<cv::Vec3b>(y, x);
            // OpenCV keeps colour as blue, green, red, so px[2] is red. The weights add up to 1,
            // which keeps the grey within 0 to 255; the cast cuts off the fraction.
            const int g = static_cast<int>(0.212671 * px[2] + 0.71516 * px[1] + 0.072169 * px[0]);
            greys.push_back(g);
            sum += g;
            squares += static_cast<double>(g) * g;
        }
    const double n = static_cast<double>(greys.size());
    // Root of the mean square less the squared mean: greys 0 and 10 give sqrt(50 - 25) = 5. The
    // limit depends on all greys, hence the second walk over the stored values.
    const double mean = sum / n, deviation = std::sqrt(squares / n - mean * mean);
    std::vector<Pixel> out;
    for (int y = 0; y < work.rows; ++y)
        for (int x = 0; x < work.cols; ++x)
            if (const int g = greys[static_cast<size_t>(y) * static_cast<size_t>(work.cols) + static_cast<size_t>(x)];
                g < mean - 1.2 * deviation)
                out.push_back({x, y, g});
    return out;
}

struct FrameCase {
    int card;
    double rotate, perspective, noise;
    bool pencil;
};

class CameraFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P(CameraFrames, GroupAsGroupingThenMerging)
{
    const FrameCase& c = GetParam();
    sheetgen::CameraRequest request;
    request.card = c.card;
    request.seed = 3;
    request.pencil = c.pencil;
    request.marks.answers = "ABCDEEDCBA";
    request.marks.student = c.card == 66 ? "123" : "1234";
    request.degradations.rotateDegrees = c.rotate;
    request.degradations.perspective = c.perspective;
    request.degradations.noiseSigma = c.noise;
    const std::vector<Pixel> pixels = darkPixels(sheetgen::renderCameraFrame(request));
    // Two empty results would compare equal, so the frame must yield many pixels here and many
    // tracks below before the comparison means anything.
    ASSERT_GT(pixels.size(), 1000u);
    const auto [expected, got] = bothWays(pixels, false);
    EXPECT_GT(expected.tracks.size(), 20u);
    EXPECT_EQ(got, expected);
}

INSTANTIATE_TEST_SUITE_P(Cards, CameraFrames,
                         ::testing::Values(FrameCase{66, 2, 0, 0, false}, FrameCase{66, -4, 0.03, 4, true},
                                           FrameCase{15, 3, 0, 4, false}, FrameCase{67, -2, 0.03, 0, false},
                                           FrameCase{67, 5, 0, 8, true}));

} // namespace
