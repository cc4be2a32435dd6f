// Grouping the dark pixels of a band straight from its grey raster against
// appending them to a pixel list row by row and grouping that: the same
// tracks, ids, statistics and pixel order, on noise, drawn lines and camera
// frames, with and without a cut raster and a record pool.

#include "analysis/tracks.h"
#include "engine/analysis/track_facts.h"
#include "engine/support/allocation_count.h"
#include "sheetgen/scan_request.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace zembrik::engine;
namespace sheetgen = zembrik::sheetgen;

namespace {

using zembrik::engine::track_test::Pixel;
using zembrik::engine::track_test::TrackFacts;

struct Outcome {
    bool grouped;
    std::vector<TrackFacts> tracks;
    std::vector<Pixel> listed; // left on the pixel list
    int nextId;
    bool statsFresh;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o)
{
    out << (o.grouped ? "grouped, " : "not grouped, ") << o.tracks.size() << " tracks, " << o.listed.size()
        << " listed, next id " << o.nextId << (o.statsFresh ? ", fresh" : "") << ":";
    zembrik::engine::track_test::printTracks(out, o.tracks);
    return out;
}

Outcome outcomeOf(bool grouped, const TracksDB& tracks, const PlotsDB& plots)
{
    Outcome o{grouped, zembrik::engine::track_test::trackFacts(tracks), {}, tracks.nextId, tracks.statsFresh()};
    for (const pix_plot* p = plots.first; p; p = p->next) o.listed.push_back({p->x, p->y, p->grey});
    return o;
}

// A grey image with a band to group in, and what may already lie on the
// lists before the grouping.
struct Scene {
    cv::Mat greys; // the whole image, one byte a pixel
    cv::Rect band; // inside it
    int below = 0; // dark under this
    cv::Mat cut;   // empty, or the image's size: set bytes are left out
    int most = -1; // the limit on listed pixels, -1 for none
    bool trackAlready = false;
    bool pixelAlready = false;
};

void prepare(const Scene& s, TracksDB& tracks, PlotsDB& plots)
{
    // As after a frame track was made: the numbering has moved on.
    tracks.nextId = 7;
    if (s.trackAlready) {
        pix_track* t = tracks.createRecord();
        TracksDB::addPixel(t, plots.newPlot(s.band.x + 2, s.band.y + 2, 5));
        tracks.add(t);
    }
    if (s.pixelAlready) plots.addPlot(s.band.x + 1, s.band.y + 1, 9);
}

// The band's greys, row after row, as the frame search keeps them.
std::vector<unsigned char> bandGreys(const Scene& s)
{
    std::vector<unsigned char> out;
    for (int y = s.band.y; y < s.band.y + s.band.height; ++y)
        for (int x = s.band.x; x < s.band.x + s.band.width; ++x) out.push_back(s.greys.at<unsigned char>(y, x));
    return out;
}

// The scene's band over its greys, with its cut lines when it has them.
DarkBand bandOf(const Scene& s, const std::vector<unsigned char>& greys)
{
    return {greys.data(),
            s.band.x,
            s.band.x + s.band.width,
            s.band.y,
            s.band.y + s.band.height,
            s.below,
            s.cut.empty() ? nullptr : s.cut.data,
            s.cut.cols};
}

Outcome oneByOne(const Scene& s, const std::shared_ptr<RecordPool>& pool)
{
    PlotsDB plots;
    TracksDB tracks;
    plots.setPool(pool);
    tracks.setPool(pool);
    prepare(s, tracks, plots);
    bool grouped = true;
    for (int y = s.band.y; y < s.band.y + s.band.height && grouped; ++y)
        for (int x = s.band.x; x < s.band.x + s.band.width; ++x) {
            const int g = s.greys.at<unsigned char>(y, x);
            if (g >= s.below || (!s.cut.empty() && s.cut.at<unsigned char>(y, x))) continue;
            if (s.most >= 0 && plots.count >= s.most) {
                grouped = false;
                break;
            }
            plots.addPlot(x, y, g);
        }
    if (grouped) tracks.groupAndMergePixels4(plots);
    return outcomeOf(grouped, tracks, plots);
}

Outcome fromRaster(const Scene& s, const std::shared_ptr<RecordPool>& pool)
{
    PlotsDB plots;
    TracksDB tracks;
    plots.setPool(pool);
    tracks.setPool(pool);
    prepare(s, tracks, plots);
    const std::vector<unsigned char> greys = bandGreys(s);
    const DarkBand band = bandOf(s, greys);
    const bool grouped = tracks.groupAndMergeBand4(band, plots, s.most);
    return outcomeOf(grouped, tracks, plots);
}

// Both ways, each with a pool of its own and without one; the pooled reading
// runs twice, so that the second takes records given back by the first.
void expectSame(const Scene& s, const std::string& name)
{
    const Outcome expected = oneByOne(s, nullptr);
    EXPECT_EQ(fromRaster(s, nullptr), expected) << name;
    const auto pool = std::make_shared<RecordPool>();
    for (int round = 0; round < 2; ++round) EXPECT_EQ(fromRaster(s, pool), expected) << name << " round " << round;
}

cv::Mat noise(int cols, int rows, double density, int seed)
{
    cv::RNG rng(static_cast<std::uint64_t>(seed));
    cv::Mat greys(rows, cols, CV_8UC1);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            greys.at<unsigned char>(y, x) = static_cast<unsigned char>(
                rng.uniform(0.0, 1.0) < density ? rng.uniform(0, 100) : rng.uniform(100, 256));
    return greys;
}

// Lines as the grid search cuts out.
cv::Mat gridCut(int cols, int rows)
{
    cv::Mat cut = cv::Mat::zeros(rows, cols, CV_8UC1);
    for (int x = 5; x < cols; x += 13) cv::line(cut, {x, 0}, {x + 3, rows - 1}, cv::Scalar(1));
    for (int y = 4; y < rows; y += 11) cv::line(cut, {0, y}, {cols - 1, y + 2}, cv::Scalar(1));
    return cut;
}

TEST(BandGrouping, NoiseAndDrawingsGroupAsTheirPixelList)
{
    for (const double density : {0.1, 0.45, 0.8}) {
        Scene s;
        s.greys = noise(90, 70, density, static_cast<int>(density * 100));
        s.band = {6, 3, 77, 61};
        s.below = 100;
        expectSame(s, "noise " + std::to_string(density));
        s.cut = gridCut(90, 70);
        expectSame(s, "cut noise " + std::to_string(density));
    }
    // Bounds at and past the ends of the grey scale, and bands narrower than
    // the sixteen greys the search skips at a time.
    for (const int below : {-3, 0, 1, 255, 256, 400}) {
        Scene s;
        s.greys = noise(50, 20, 0.3, below + 10);
        s.band = {3, 2, 40, 15};
        s.below = below;
        expectSame(s, "below " + std::to_string(below));
    }
    for (const int width : {1, 5, 15, 16, 17, 33}) {
        Scene s;
        s.greys = noise(40, 20, 0.5, width);
        s.band = {2, 1, width, 17};
        s.below = 100;
        expectSame(s, "width " + std::to_string(width));
    }
    // Shapes the one merging pass leaves in pieces: a comb, a spiral, a
    // staircase, and a shape touching every edge of the band.
    Scene s;
    s.greys = cv::Mat(60, 80, CV_8UC1, cv::Scalar(200));
    for (int x = 10; x < 40; x += 3) cv::line(s.greys, {x, 5}, {x, 25}, cv::Scalar(30));
    cv::line(s.greys, {10, 25}, {40, 25}, cv::Scalar(40));
    for (int r = 2; r < 14; r += 3) cv::rectangle(s.greys, cv::Rect(55 - r, 20 - r, 2 * r, 2 * r), cv::Scalar(20 + r));
    for (int i = 0; i < 12; ++i) cv::line(s.greys, {45 + 2 * i, 40 + i}, {47 + 2 * i, 40 + i}, cv::Scalar(10 + i));
    cv::rectangle(s.greys, cv::Rect(0, 0, 80, 60), cv::Scalar(50));
    s.band = {0, 0, 80, 60};
    s.below = 100;
    expectSame(s, "drawings");
    s.band = {1, 1, 60, 50};
    expectSame(s, "drawings, inner band");
}

TEST(BandGrouping, WhatIsOnTheListsAlreadyAndTheLimit)
{
    Scene s;
    s.greys = noise(40, 30, 0.4, 5);
    s.band = {2, 2, 36, 26};
    s.below = 100;
    int dark = 0;
    for (int y = 2; y < 28; ++y)
        for (int x = 2; x < 38; ++x) dark += s.greys.at<unsigned char>(y, x) < 100;
    ASSERT_GT(dark, 100);
    struct Case {
        const char* name;
        bool track, pixel;
        int most;
    };
    const Case cases[] = {
        {"a track on the list", true, false, -1},
        {"a pixel on the list", false, true, -1},
        {"exactly the limit", false, false, dark},
        {"one over the limit", false, false, dark - 1},
        {"far over the limit", false, false, dark / 3},
        {"no pixel allowed", false, false, 0},
        {"a pixel listed, at the limit", false, true, dark},
        {"a pixel listed, over the limit", false, true, dark / 2},
    };
    for (const Case& c : cases) {
        s.trackAlready = c.track;
        s.pixelAlready = c.pixel;
        s.most = c.most;
        expectSame(s, c.name);
    }
    // Stopped by the limit, the records taken first go back: nothing stays
    // allocated once the lists and the pool are gone.
    const zembrik::test::AllocationCount before;
    {
        const auto pool = std::make_shared<RecordPool>();
        s.trackAlready = s.pixelAlready = false;
        s.most = dark / 3;
        EXPECT_FALSE(fromRaster(s, pool).grouped);
        EXPECT_FALSE(fromRaster(s, nullptr).grouped);
    }
    EXPECT_EQ(zembrik::test::AllocationCount().liveSince(before), 0);
}

// The greys of a 640 x 480 camera frame or its 320 x 240 work image, dark
// under the mean less 1.2 deviations, as the frame search takes them.
Scene cameraScene(int card, int seed, double rotate, double noiseSigma, bool small)
{
    sheetgen::CameraRequest request;
    request.card = card;
    request.seed = static_cast<std::uint64_t>(seed);
    request.marks.answers = "ABCDDCBA";
    request.marks.student = "1234";
    request.degradations.rotateDegrees = rotate;
    request.degradations.perspective = 0.02;
    request.degradations.noiseSigma = noiseSigma;
    cv::Mat frame = sheetgen::renderCameraFrame(request);
    if (small) cv::resize(frame, frame, cv::Size(320, 240), 0, 0, cv::INTER_LINEAR);
    Scene s;
    s.greys = cv::Mat(frame.rows, frame.cols, CV_8UC1);
    double sum = 0, squares = 0;
    for (int y = 0; y < frame.rows; ++y)
        for (int x = 0; x < frame.cols; ++x) {
            const cv::Vec3b px = frame.at<cv::Vec3b>(y, x);
            const int g = static_cast<int>(0.212671 * px[2] + 0.71516 * px[1] + 0.072169 * px[0]);
            s.greys.at<unsigned char>(y, x) = static_cast<unsigned char>(g);
            sum += g;
            squares += static_cast<double>(g) * g;
        }
    const double n = static_cast<double>(frame.rows) * frame.cols;
    const double mean = sum / n;
    s.below = static_cast<int>(std::ceil(mean - 1.2 * std::sqrt(squares / n - mean * mean)));
    s.band = {0, 0, frame.cols, frame.rows};
    return s;
}

TEST(BandGrouping, CameraFramesGroupAsTheirPixelList)
{
    struct Case {
        int card, seed;
        double rotate, noise;
        bool small;
    };
    for (const Case& c :
         {Case{52, 3, 2, 0, false}, Case{33, 4, -3, 6, false}, Case{32, 5, 4, 3, true}, Case{15, 6, -2, 8, true}}) {
        Scene s = cameraScene(c.card, c.seed, c.rotate, c.noise, c.small);
        const Outcome expected = oneByOne(s, nullptr);
        ASSERT_GT(expected.tracks.size(), 20u) << c.card;
        expectSame(s, "card " + std::to_string(c.card));
        // The grid's second search: an inner band with its lines cut out.
        s.cut = gridCut(s.greys.cols, s.greys.rows);
        s.band = {s.greys.cols / 10, s.greys.rows / 12, s.greys.cols * 4 / 5, s.greys.rows * 5 / 6};
        expectSame(s, "card " + std::to_string(c.card) + ", cut");
    }
}

// The corners of a track as a walk of its pixel list finds them: the last
// pixel of least and of greatest x + y and x - y.
TracksDB::ListCorners walkedCorners(const pix_track* t)
{
    const pix_plot* p = t->firstPixel;
    TracksDB::ListCorners c{p, p, p, p};
    int leastSum = p->x + p->y, mostSum = leastSum, leastDifference = p->x - p->y, mostDifference = leastDifference;
    for (p = p->next; p; p = p->next) {
        const int sum = p->x + p->y, difference = p->x - p->y;
        if (sum <= leastSum) c.leastSum = p, leastSum = sum;
        if (sum >= mostSum) c.mostSum = p, mostSum = sum;
        if (difference <= leastDifference) c.leastDifference = p, leastDifference = difference;
        if (difference >= mostDifference) c.mostDifference = p, mostDifference = difference;
    }
    return c;
}

// How many tracks' corners from the grouping differ from a walk's, or are
// missing.
int cornersAmiss(const TracksDB& tracks)
{
    int amiss = 0;
    for (const pix_track* t = tracks.first; t; t = t->next) {
        const TracksDB::ListCorners* grouped = tracks.groupedCorners(t);
        const TracksDB::ListCorners walked = walkedCorners(t);
        amiss += !grouped || grouped->leastSum != walked.leastSum || grouped->mostSum != walked.mostSum ||
                 grouped->leastDifference != walked.leastDifference || grouped->mostDifference != walked.mostDifference;
    }
    return amiss;
}

// Shapes whose corners tie along a whole edge: diagonals both ways, a
// diamond, a turned square's outline, and pieces the merging pass joins.
Scene tiedCorners()
{
    Scene s;
    s.greys = cv::Mat(70, 90, CV_8UC1, cv::Scalar(220));
    cv::line(s.greys, {5, 30}, {30, 5}, cv::Scalar(20), 3);
    cv::line(s.greys, {40, 5}, {60, 25}, cv::Scalar(30), 3);
    const cv::Point diamond[] = {{20, 40}, {32, 52}, {20, 64}, {8, 52}};
    cv::fillConvexPoly(s.greys, diamond, 4, cv::Scalar(40));
    const cv::Point square[] = {{60, 36}, {84, 44}, {76, 68}, {52, 60}};
    cv::polylines(s.greys, std::vector<std::vector<cv::Point>>{{std::begin(square), std::end(square)}}, true,
                  cv::Scalar(25), 2);
    for (int x = 35; x < 50; x += 3) cv::line(s.greys, {x, 35}, {x, 55}, cv::Scalar(35));
    cv::line(s.greys, {35, 55}, {50, 55}, cv::Scalar(35));
    s.band = {0, 0, 90, 70};
    s.below = 100;
    return s;
}

TEST(BandGrouping, EachTracksCornersAreThoseAWalkOfItsPixelsFinds)
{
    struct Case {
        const char* name;
        Scene scene;
    };
    Scene noisy;
    noisy.greys = noise(90, 70, 0.45, 12);
    noisy.band = {6, 3, 77, 61};
    noisy.below = 100;
    Scene cut = noisy;
    cut.cut = gridCut(90, 70);
    const Case cases[] = {
        {"tied corners", tiedCorners()},
        {"noise", noisy},
        {"noise, cut", cut},
        {"card 33", cameraScene(33, 4, -3, 6, false)},
        {"card 32, work image", cameraScene(32, 5, 4, 3, true)},
    };
    for (const Case& c : cases) {
        const std::vector<unsigned char> greys = bandGreys(c.scene);
        const Scene& s = c.scene;
        for (const bool pooled : {false, true}) {
            PlotsDB plots;
            TracksDB tracks;
            if (pooled) {
                const auto pool = std::make_shared<RecordPool>();
                plots.setPool(pool);
                tracks.setPool(pool);
            }
            const DarkBand band = bandOf(s, greys);
            ASSERT_TRUE(tracks.groupAndMergeBand4(band, plots));
            ASSERT_GT(tracks.count, 2) << c.name;
            EXPECT_EQ(cornersAmiss(tracks), 0) << c.name << (pooled ? ", pooled" : "");
        }
        // From a pixel list too, one pixel at a time.
        PlotsDB plots;
        TracksDB tracks;
        for (int y = s.band.y; y < s.band.y + s.band.height; ++y)
            for (int x = s.band.x; x < s.band.x + s.band.width; ++x)
                if (s.greys.at<unsigned char>(y, x) < s.below && !(!s.cut.empty() && s.cut.at<unsigned char>(y, x)))
                    plots.addPlot(x, y, s.greys.at<unsigned char>(y, x));
        tracks.groupAndMergePixels4(plots);
        EXPECT_EQ(cornersAmiss(tracks), 0) << c.name << ", from the pixel list";
    }
}

TEST(BandGrouping, CornersAreForgottenOnceATracksPixelsChange)
{
    const Scene s = tiedCorners();
    const std::vector<unsigned char> greys = bandGreys(s);
    const DarkBand band{greys.data(), s.band.x, s.band.x + s.band.width, s.band.y, s.band.y + s.band.height, s.below};
    struct Change {
        const char* name;
        void (*apply)(TracksDB&);
    };
    const Change changes[] = {
        {"pixels kept", [](TracksDB& t) { t.keepPixels(t.first, [](int, int y) { return y % 2 == 0; }); }},
        {"a pixel released", [](TracksDB& t) { t.releasePixel(t.first, t.first->firstPixel); }},
        {"tracks merged", [](TracksDB& t) { t.mergeTracks(t.first, t.first->next); }},
        {"cleared", [](TracksDB& t) { t.clear(); }},
    };
    for (const Change& c : changes) {
        PlotsDB plots;
        TracksDB tracks;
        ASSERT_TRUE(tracks.groupAndMergeBand4(band, plots));
        ASSERT_NE(tracks.groupedCorners(tracks.first), nullptr) << c.name;
        const pix_track* someTrack = tracks.first->next->next;
        c.apply(tracks);
        EXPECT_EQ(tracks.groupedCorners(someTrack), nullptr) << c.name;
    }
    // Grouped after a track already on the list: one by one, without corners.
    PlotsDB plots;
    TracksDB tracks;
    pix_track* early = tracks.createRecord();
    TracksDB::addPixel(early, plots.newPlot(1, 1, 5));
    tracks.add(early);
    ASSERT_TRUE(tracks.groupAndMergeBand4(band, plots));
    for (const pix_track* t = tracks.first; t; t = t->next) EXPECT_EQ(tracks.groupedCorners(t), nullptr);
}

} // namespace
