/*
 * Builds small pixel sets by hand and checks what the track, region, geometry and record-pool code
 * makes of them. The helpers either feed a work list, which a grouping call then turns into
 * tracks, or build a track pixel by pixel and put it straight on a list. Tests that attach a
 * RecordPool read its spare counts to see where records go after a release, clear or reset. No
 * test shares a list or pool with another, so they can run in any order.
 */
#include "analysis/answer_keys.h"
#include "analysis/file_utils.h"
#include "analysis/form_geometry.h"
#include "analysis/tracks.h"
#include "common/statistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace zembrik::engine;

namespace {

using Pixels = std::vector<std::pair<int, int>>;

// Feeds pixels into a work list in the order given.
void feed(PlotsDB& plots, const Pixels& pixels, int grey = 40)
{
    for (auto [x, y] : pixels) plots.addPlot(x, y, grey);
}

// Pixels of a drawing given as rows of text ('#' dark), scanned column by
// column, each column top to bottom, as the detectors do.
Pixels columnScan(const std::vector<std::string>& rows, int x0 = 0, int y0 = 0)
{
    // The offsets shift the whole drawing: a '#' in column 2 of row 1 with x0 = 3 and y0 = 2
    // becomes (5, 3). The width is that of the first row, so the rows must be equally long.
    Pixels out;
    for (size_t x = 0; x < rows[0].size(); ++x)
        for (size_t y = 0; y < rows.size(); ++y)
            if (rows[y][x] == '#') out.emplace_back(x0 + static_cast<int>(x), y0 + static_cast<int>(y));
    return out;
}

// Bypasses grouping, so the pixels need not touch and several tracks may hold the same place. The
// list owns the track; the returned pointer is for looking at it or comparing.
pix_track* addBlob(TracksDB& tracks, const Pixels& pixels, int grey)
{
    pix_track* t = tracks.createRecord();
    for (auto [x, y] : pixels) {
        pix_plot* p = new pix_plot();
        p->x = x;
        p->y = y;
        p->grey = grey;
        TracksDB::addPixel(t, p);
    }
    tracks.add(t);
    return t;
}

// Gives side * side pixels, column by column: square(5, 5, 3) covers 5 to 7 both ways.
Pixels square(int x0, int y0, int side)
{
    Pixels out;
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y) out.emplace_back(x0 + x, y0 + y);
    return out;
}

pix_track uprightFrame(double left, double top, double width, double height)
{
    pix_track f{};
    f.id = TracksDB::kFrameTrackId;
    f.kind = 1;
    f.topLeftX = left;
    f.topLeftY = top;
    f.topRightX = left + width;
    f.topRightY = top;
    f.bottomLeftX = left;
    f.bottomLeftY = top + height;
    f.bottomRightX = left + width;
    f.bottomRightY = top + height;
    f.width = width;
    f.height = height;
    // A frame's distances are its own spans, height for top and bottom and width for left and
    // right, so they have to change together with the corners.
    f.distTop = f.distBottom = height;
    f.distLeft = f.distRight = width;
    return f;
}

} // namespace

TEST(Tracks, NewTracksAreNumberedAndUnplaced)
{
    TracksDB tracks;
    pix_track* a = tracks.createRecord();
    pix_track* b = tracks.createRecord();
    EXPECT_EQ(a->id, 0);
    EXPECT_EQ(b->id, 1);
    // A measure not yet computed reads -1.
    EXPECT_DOUBLE_EQ(b->meanX, -1.0);
    EXPECT_DOUBLE_EQ(b->distRight, -1.0);
    tracks.add(a);
    tracks.add(b);
    // Resetting also takes the numbering back, so the next record gets id 0 again.
    tracks.reset();
    EXPECT_TRUE(tracks.isEmpty());
    pix_track* c = tracks.createRecord();
    EXPECT_EQ(c->id, 0);
    // This record never went on the list, so the list would not release it; it is given back by
    // hand.
    tracks.releaseRecord(c);
}

// (0, 0) and (1, 1) share a corner but no edge: one track with eight neighbours, two with four,
// and the merging pass leaves both counts as they are.
TEST(Tracks, DiagonalContactJoinsUnderEightNeighboursOnly)
{
    for (bool eight : {false, true}) {
        PlotsDB plots;
        TracksDB tracks;
        feed(plots, {{0, 0}, {1, 1}});
        const int n = eight ? tracks.groupPixels8(plots) : tracks.groupPixels4(plots);
        EXPECT_EQ(n, eight ? 1 : 2);
        EXPECT_TRUE(plots.isEmpty());
        // Tracks meeting only at a corner are never merged.
        EXPECT_EQ(tracks.mergeTouchingTracks(), eight ? 1 : 2);
    }
}

TEST(Tracks, UShapeBecomesTwoTracksThenOneKeepingTheOlderId)
{
    const std::vector<std::string> u = {
        "#...#",
        "#...#",
        "#...#",
        "#####",
    };
    PlotsDB plots;
    TracksDB tracks;
    // Column order makes the split. Columns 0 to 3 grow as one track of 4 + 3 = 7 pixels; then (4,
    // 0) touches nothing and starts a second. (4, 2) and (4, 3) touch both tracks and stay with
    // the right arm.
    feed(plots, columnScan(u));
    ASSERT_EQ(tracks.groupPixels8(plots), 2);
    EXPECT_EQ(tracks.first->pixelCount, 7); // left arm with the bottom bar up to the right arm
    EXPECT_EQ(tracks.last->pixelCount, 4);  // the right arm, started at its top pixel
    ASSERT_EQ(tracks.mergeTouchingTracks(), 1);
    EXPECT_EQ(tracks.first->id, 0);
    EXPECT_EQ(tracks.first->pixelCount, 11);
    // Extents count both end pixels: columns 0 to 4 are 5 wide and rows 0 to 3 are 4 high.
    EXPECT_DOUBLE_EQ(tracks.first->width, 5);
    EXPECT_DOUBLE_EQ(tracks.first->height, 4);
    // The links are walked as well as the counter read, since a merge could add up the counts and
    // still lose part of the chain.
    int walked = 0;
    for (const pix_plot* p = tracks.first->firstPixel; p; p = p->next) ++walked;
    EXPECT_EQ(walked, 11);
}

TEST(Tracks, StatisticsOfATrack)
{
    TracksDB tracks;
    pix_track* t = addBlob(tracks, {{2, 3}, {3, 3}, {4, 5}}, 30);
    // The grey is changed after the track was built, so the statistics must be computed
    // afterwards: (60 + 30 + 30) / 3 = 40.
    t->firstPixel->grey = 60;
    TracksDB::computeTrackStats(t);
    EXPECT_DOUBLE_EQ(t->meanGrey, 40);
    EXPECT_DOUBLE_EQ(t->meanX, 3);
    EXPECT_NEAR(t->meanY, 11.0 / 3, 1e-12);
    EXPECT_DOUBLE_EQ(t->width, 3);
    EXPECT_DOUBLE_EQ(t->height, 3);
    // The centre is that of the box of whole pixels: left edge 2 plus half the width of 3 gives
    // 3.5, while the mean of the pixel columns is 3.
    EXPECT_DOUBLE_EQ(t->centreX, 3.5);
    EXPECT_DOUBLE_EQ(t->centreY, 4.5);
    // The return value is the number of pixels left. Taking the last pixel moves the end of the
    // track back to the one before it, at (3, 3).
    EXPECT_EQ(tracks.releasePixel(t, t->lastPixel), 2);
    EXPECT_EQ(t->lastPixel->x, 3);
}

TEST(Tracks, NoiseRemovalBySizeDensityAndBrightness)
{
    TracksDB tracks;
    // Twenty dark 3x3 marks make the grey sample (mean 40, deviation 0)...
    for (int i = 0; i < 20; ++i) addBlob(tracks, square(10 * i, 0, 3), 40);
    // ...then the cases.
    pix_track* big = addBlob(tracks, square(0, 50, 18), 250);      // 324 pixels: kept, not sampled
    addBlob(tracks, {{0, 90}}, 40);                                // single pixel: removed
    addBlob(tracks, {{0, 100}, {9, 109}}, 40);                     // sparse: removed
    pix_track* bright8 = addBlob(tracks, square(50, 100, 2), 200); // 4 pixels, bright
    pix_track* empty = tracks.createRecord();
    tracks.add(empty);
    const int before = tracks.count;
    // The four that go are the single pixel, the sparse pair (2 pixels in a 10 x 10 box), the
    // bright mark and the track without pixels, so 21 of 25 stay.
    EXPECT_EQ(tracks.removeNoiseTracks(), before - 4);
    bool bigKept = false, brightKept = false;
    for (pix_track* t = tracks.first; t; t = t->next) {
        // Removed tracks may be gone by now, so the saved pointers are only compared with those
        // still on the list and never followed.
        bigKept |= t == big;
        brightKept |= t == bright8;
    }
    EXPECT_TRUE(bigKept);
    EXPECT_FALSE(brightKept);
}

TEST(Tracks, BrightnessPassSparesLargeTracksAndUsesTwoLimits)
{
    // Greys 40 and 60 make m close to 50 and s close to 10; the two test
    // tracks of grey 72 join the sample, so the limits are checked first.
    TracksDB tracks;
    // One entry for each track, its mean grey, just as the noise pass is expected to sample them.
    std::vector<double> sample;
    for (int i = 0; i < 40; ++i) {
        addBlob(tracks, square(10 * i, 0, 3), 40);
        addBlob(tracks, square(10 * i, 20, 3), 60);
        sample.push_back(40);
        sample.push_back(60);
    }
    // Dropping one and then two pixels from a 3 x 3 square gives tracks of 8 and 7 pixels, one on
    // each side of the size at which the limit changes.
    Pixels eight = square(0, 40, 3);
    eight.pop_back();
    Pixels seven = eight;
    seven.pop_back();
    pix_track* t8 = addBlob(tracks, eight, 72);
    pix_track* t7 = addBlob(tracks, seven, 72);
    sample.push_back(72);
    sample.push_back(72);
    double m = 0, s = 0;
    zembrik::MeanAndStdDev(sample.data(), static_cast<int>(sample.size()), m, s);
    // With the two marks of 72 included, the mean is near 50.5 and the deviation near 10.5. The
    // limits are then about 71.5 and 76.7, and 72 lies between them. Without this the checks below
    // could hold or fail for another reason.
    ASSERT_GT(72, m + 2 * s);
    ASSERT_LT(72, m + 2.5 * s);

    tracks.removeNoiseTracks();
    bool has8 = false, has7 = false;
    for (pix_track* t = tracks.first; t; t = t->next) {
        has8 |= t == t8;
        has7 |= t == t7;
    }
    // Eight pixels are judged by the wider limit of 2.5 deviations and stay; seven are judged by 2
    // deviations and go.
    EXPECT_TRUE(has8);
    EXPECT_FALSE(has7);

    // A list holding just one large track leaves no grey sample to judge by, and the track stays
    // although its grey is 250.
    TracksDB onlyLarge;
    addBlob(onlyLarge, square(0, 0, 20), 250);
    EXPECT_EQ(onlyLarge.removeNoiseTracks(), 1);
}

TEST(Tracks, EdgeDistancesAndDroppingOutsideTheFrame)
{
    // The frame spans x 100 to 300 and y 200 to 300.
    const pix_track frame = uprightFrame(100, 200, 200, 100);
    TracksDB tracks;
    pix_track* inside = addBlob(tracks, square(150, 250, 3), 40);
    pix_track* above = addBlob(tracks, {{150, 198}, {151, 198}}, 40); // meanY 198: distTop -2
    pix_track* edge = addBlob(tracks, {{150, 199}, {151, 199}}, 40);  // distTop -1: kept
    pix_track* synthetic = addBlob(tracks, {{10, 10}, {11, 10}}, 40);
    // This track lies far outside the frame, yet its kind of 2 exempts it from the frame check.
    // The size check further down still removes it.
    synthetic->kind = 2;
    // The distances and the dropping work from the tracks' mean positions, so the statistics have
    // to be there first.
    for (pix_track* t = tracks.first; t; t = t->next) TracksDB::computeTrackStats(t);
    TracksDB::computeEdgeDistances(&frame, inside);
    // The mean is (151, 251): 251 - 200 = 51 from the top, 151 - 100 = 51 from the left, 300 - 251
    // = 49 from the bottom and 300 - 151 = 149 from the right.
    EXPECT_DOUBLE_EQ(inside->distTop, 51);
    EXPECT_DOUBLE_EQ(inside->distLeft, 51);
    EXPECT_DOUBLE_EQ(inside->distBottom, 49);
    EXPECT_DOUBLE_EQ(inside->distRight, 149);
    EXPECT_EQ(tracks.dropTracksOutsideFrame(400, 400, &frame), 3);
    for (pix_track* t = tracks.first; t; t = t->next) EXPECT_NE(t, above);
    EXPECT_EQ(tracks.first->next, edge);
    // Without a frame there is no outside, so nothing more is dropped.
    EXPECT_EQ(tracks.dropTracksOutsideFrame(400, 400, nullptr), 3);
    tracks.minMarkSize = 3;
    EXPECT_EQ(tracks.dropTracksOutsideFrame(400, 400, &frame), 1); // the 2x1 tracks are too small
}

TEST(Tracks, FrameFractionsMapToPixels)
{
    const pix_track frame = uprightFrame(100, 200, 200, 100);
    int x = -1, y = -1;
    ASSERT_TRUE(TracksDB::frameRelativeToPixel(&frame, 0, 0, x, y, 480));
    // Results lie one above the plain coordinate: fraction 0 gives 100 + 0 + 1 = 101. Below, 0.5
    // across gives 100 + 100 + 1 = 201, and 0.25 down gives 200 + 25 + 1 = 226.
    EXPECT_EQ(x, 101);
    EXPECT_EQ(y, 201);
    ASSERT_TRUE(TracksDB::frameRelativeToPixel(&frame, 1, 1, x, y, 480));
    EXPECT_EQ(x, 301);
    EXPECT_EQ(y, 301);
    ASSERT_TRUE(TracksDB::frameRelativeToPixel(&frame, 0.5, 0.25, x, y, 480));
    EXPECT_EQ(x, 201);
    EXPECT_EQ(y, 226);

    // A frame turned by 90 degrees keeps the mapping on its own edges.
    pix_track turned{};
    turned.topLeftX = 300, turned.topLeftY = 100;
    turned.topRightX = 300, turned.topRightY = 300;
    turned.bottomLeftX = 200, turned.bottomLeftY = 100;
    turned.bottomRightX = 200, turned.bottomRightY = 300;
    turned.distTop = turned.distBottom = 100;
    turned.distLeft = turned.distRight = 200;
    // The top edge now runs down the image from (300, 100) to (300, 300), so going fully along it
    // moves y and not x.
    ASSERT_TRUE(TracksDB::frameRelativeToPixel(&turned, 1, 0, x, y, 480));
    EXPECT_EQ(x, 301);
    EXPECT_EQ(y, 301);

    // A frame without height cannot be mapped: the call fails and leaves the outputs as they were,
    // which the preset 7 shows.
    pix_track flat{};
    flat.topRightX = 10;
    flat.bottomRightX = 10;
    x = y = 7;
    EXPECT_FALSE(TracksDB::frameRelativeToPixel(&flat, 0.5, 0.5, x, y, 480));
    EXPECT_EQ(x, 7);
}

TEST(Tracks, ItemFinderWalksMarksOfOneItem)
{
    TracksDB tracks;
    auto withChoice = [&](int type, int mode, int item) {
        pix_track* t = addBlob(tracks, {{0, 0}}, 40);
        t->choice = new answer_key_choice();
        t->choice->type = type;
        t->choice->mode = mode;
        t->choice->itemNumber = item;
        return t;
    };
    pix_track* letter = withChoice(14, 13, 2);
    pix_track* letter2 = withChoice(14, 0, 2);
    withChoice(3, 1, 2);
    pix_track* timing = withChoice(16, 0, 1);
    // A null start searches from the head of the list. Passing the last hit continues behind it,
    // so repeated calls visit the marks of an item in list order and end with null.
    EXPECT_EQ(tracks.findTrackForItem(13, 0, 0, 2, nullptr), letter);
    EXPECT_EQ(tracks.findTrackForItem(13, 0, 0, 2, letter), letter2);
    EXPECT_EQ(tracks.findTrackForItem(13, 0, 0, 2, letter2), nullptr);
    // The number asked for is not the choice's own type: 7 finds a mark of type 16 here, as 13
    // finds `letter2` of type 14 above.
    EXPECT_EQ(tracks.findTrackForItem(7, 0, 0, 1, nullptr), timing);
    pix_track stranger{};
    // A start that is not on the list gives null and does not fall back to the head.
    EXPECT_EQ(tracks.findTrackForItem(13, 0, 0, 2, &stranger), nullptr);
    EXPECT_EQ(tracks.findTrackForItem(40, 0, 0, 2, nullptr), nullptr);
}

TEST(Tracks, MarkFinders)
{
    TracksDB tracks;
    auto mark = [&](int type, double cx, double cy, int item, int value) {
        pix_track* t = addBlob(tracks, {{0, 0}}, 40);
        t->choice = new answer_key_choice();
        t->choice->type = type;
        t->choice->centreX = cx;
        t->choice->centreY = cy;
        t->choice->itemNumber = item;
        t->choice->valueCode = value;
        return t;
    };
    pix_track* c1 = mark(13, 0.3, 0.0, 1, 1);
    pix_track* c2 = mark(13, 0.1, 0.0, 1, 2);
    mark(13, 0.1, 0.0, 1, 3);
    pix_track* r1 = mark(12, 0.0, 0.2, 2, 1);
    pix_track* dup = mark(13, 0.5, 0.5, 1, 1);
    // Two column marks share the least x of 0.1, and the first on the list wins. The row mark at x
    // 0.0 lies further left but has another type, so it does not count.
    EXPECT_EQ(tracks.findLeftmostColumnMark(), c2);
    EXPECT_EQ(tracks.findTopmostRowMark(), r1);
    EXPECT_EQ(tracks.findColumnMarkTrack(1, 2), c2);
    EXPECT_EQ(tracks.findRowMarkTrack(2, 1), r1);
    // The search looks only behind the given track: `c1` finds `dup`, which has the same type,
    // item and value, while `dup` does not find `c1`.
    EXPECT_EQ(tracks.findSameChoiceTrack(c1), dup);
    EXPECT_EQ(tracks.findSameChoiceTrack(dup), nullptr);
    EXPECT_EQ(tracks.findById(r1->id), r1);
    answer_key_choice probe{};
    // The places need not match exactly: 0.1005 still finds the mark at 0.1, and again the first
    // of the two.
    probe.centreX = 0.1005;
    EXPECT_EQ(tracks.findTrackAtChoice(&probe), c2);
}

// The marks in the order the timing-mark search takes them one by one, each
// least place not taken yet, the first on the list among equals: ties,
// other types, a place that is no number and a limit below the count.
TEST(Tracks, LeastMarksComeInTheOrderTheyAreTakenOneByOne)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The expected orders are not written out but come from the one-by-one search. In the first
    // case it takes the two marks at 0.1, then 0.2, then the two at 0.3, and passes over type 12.
    const struct {
        const char* name;
        std::vector<std::pair<int, double>> marks; // type, centreX
        int most;
    } cases[] = {
        {"ties in list order", {{13, 0.3}, {13, 0.1}, {13, 0.3}, {12, 0.0}, {13, 0.1}, {13, 0.2}}, 10},
        {"fewer asked for", {{13, 0.4}, {13, 0.2}, {13, 0.4}, {13, 0.1}}, 2},
        {"none asked for", {{13, 0.4}}, 0},
        {"none of the type", {{12, 0.4}, {12, 0.1}}, 3},
        {"a place that is no number", {{13, 0.3}, {13, nan}, {13, 0.1}, {13, 0.2}}, 4},
        {"no number first", {{13, nan}, {13, 0.3}, {13, 0.1}}, 3},
    };
    for (const auto& c : cases) {
        TracksDB tracks;
        for (const auto& [type, x] : c.marks) {
            pix_track* t = addBlob(tracks, {{0, 0}}, 40);
            t->choice = new answer_key_choice();
            t->choice->type = type;
            t->choice->centreX = x;
        }
        std::vector<pix_track*> oneByOne;
        // Each call is told which marks are already taken. The loop ends at the limit or when no
        // mark is left, whichever comes first, so a limit above the count is harmless.
        while (static_cast<int>(oneByOne.size()) < c.most)
            if (pix_track* t = tracks.findLeastMark(13, &answer_key_choice::centreX, oneByOne))
                oneByOne.push_back(t);
            else
                break;
        // The pointers are compared, not the places, so equal marks in swapped order would fail.
        // Comparisons with a NaN are false, and where such a mark lands depends on how the search
        // compares; the two searches must still agree.
        EXPECT_EQ(tracks.leastMarks(13, &answer_key_choice::centreX, c.most), oneByOne) << c.name;
    }
}

TEST(Tracks, TimelineLookupKeepsTheNearestEvenWhenItFails)
{
    // Row items (mode 6) at y 0.1 and 0.3 with height 0.01; column items at x 0.2.
    answer_key_choice rowA{}, rowB{}, col{};
    rowA.centreY = 0.1, rowA.height = 0.01;
    rowB.centreY = 0.3, rowB.height = 0.2;
    col.centreX = 0.2, col.width = 0.01;
    answer_key_item items[3] = {};
    // The items are chained by hand through `next`, two for rows and one for columns, each with a
    // single choice.
    items[0].number = 1, items[0].mode = KEY_MODE_ROW_TIMING, items[0].firstChoice = &rowA, items[0].next = &items[1];
    items[1].number = 2, items[1].mode = KEY_MODE_ROW_TIMING, items[1].firstChoice = &rowB, items[1].next = &items[2];
    items[2].number = 9, items[2].mode = KEY_MODE_COLUMN_TIMING, items[2].firstChoice = &col;

    pix_track t{};
    answer_key_choice c{};
    t.choice = &c;
    c.centreX = 0.205;
    c.centreY = 0.15; // nearer to row 1 (fails its tolerance) than to row 2 (would pass)
    int column = -1, row = -1;
    // The nearest row is 0.05 away, more than its height of 0.01 allows, so the row becomes 0 and
    // the second row is not tried. The column is 0.005 away and within 0.01. The call still
    // returns 1 with only one of them found.
    EXPECT_EQ(TracksDB::locateTrackOnTimelines(&t, nullptr, items, nullptr, column, row), 1);
    EXPECT_EQ(column, 9);
    EXPECT_EQ(row, 0);
    // Without items both results are set to 0, so the 9 from the call before does not linger.
    EXPECT_EQ(TracksDB::locateTrackOnTimelines(&t, nullptr, nullptr, nullptr, column, row), 1);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 0);
    // A track without a choice has no place to look up: the call returns 0 and leaves the outputs
    // alone.
    t.choice = nullptr;
    column = row = 5;
    EXPECT_EQ(TracksDB::locateTrackOnTimelines(&t, nullptr, items, nullptr, column, row), 0);
    EXPECT_EQ(column, 5);
}

TEST(Regions, LineMembershipAndContainment)
{
    RegionsDB regions;
    auto line = [&](int x1, int y1, int x2, int y2, int type) {
        th_region* r = regions.createRecord();
        r->x1 = x1, r->y1 = y1, r->x2 = x2, r->y2 = y2, r->type = type, r->threshold = 50.0;
        regions.add(r);
        return r;
    };
    th_region* h = line(10, 20, 30, 20, 1);
    th_region* v = line(40, 0, 40, 50, 2);
    th_region* slope = line(0, 100, 9, 101, 1); // two runs: x 0..4 on row 100, x 5..9 on row 101
    // Both end points belong to the line; one pixel past the end or one row beside it does not.
    EXPECT_EQ(regions.findRegionOnLine(10, 20, 1), h);
    EXPECT_EQ(regions.findRegionOnLine(30, 20, 1), h);
    EXPECT_EQ(regions.findRegionOnLine(31, 20, 1), nullptr);
    EXPECT_EQ(regions.findRegionOnLine(20, 21, 1), nullptr);
    // The point lies on the level line, but a line of the other type is asked for.
    EXPECT_EQ(regions.findRegionOnLine(20, 20, 2), nullptr);
    EXPECT_EQ(regions.findRegionOnLine(40, 33, 2), v);
    EXPECT_EQ(regions.findRegionOnLine(41, 33, 2), nullptr);
    EXPECT_EQ(regions.findRegionOnLine(3, 100, 1), slope);
    EXPECT_EQ(regions.findRegionOnLine(3, 101, 1), nullptr);
    EXPECT_EQ(regions.findRegionOnLine(7, 101, 1), slope);
    EXPECT_EQ(regions.findRegionOnLine(7, 100, 1), nullptr);
    // This search takes no type, so it finds a line of either kind. (40, 60) is in the column of
    // the upright line but below its end at 50.
    EXPECT_EQ(regions.findRegionContaining(20, 20), h);
    EXPECT_EQ(regions.findRegionContaining(40, 60), nullptr);
}

TEST(FormGeometry, ReferenceGeometryOfTheWorkImage)
{
    const FormGeometry g;
    EXPECT_NEAR(g.getFrameWidthWork(), 251.31, 0.01);
    EXPECT_NEAR(g.getFrameHeightWork(), 144.42, 0.01);
    EXPECT_NEAR(g.getCornerWork(0, 0), 51.31, 0.01);
    EXPECT_NEAR(g.getCornerWork(0, 1), 14.25, 0.01);
    EXPECT_NEAR(g.getCornerDistXWork(), 191.93, 0.01);
    EXPECT_NEAR(g.getCornerDistYWork(), 383.24, 0.01);
    // The search window reaches equally far to both sides of the expected corner: 51.31 - 28.79 =
    // 22.52 up to 51.31 + 28.79 = 80.10.
    EXPECT_NEAR(g.getCornerWindow(1) - g.getCornerWork(0, 0), 28.79, 0.01);
    EXPECT_NEAR(g.getCornerWork(0, 0) - g.getCornerWindow(0), 28.79, 0.01);
    EXPECT_NEAR(g.getCornerWindow(19) - g.getCornerDistYWork(), 28.79, 0.01);
    EXPECT_NEAR(g.getFrameWidthMax(), 251.31 * 1.1, 0.02);
    // A new geometry holds only reference values: no corners are confirmed or recorded yet.
    EXPECT_FALSE(g.getCornersVerified());
    EXPECT_TRUE(g.getCornerSet1().empty());
}

namespace {

// A row of an odd number `n` of pixels centred on (meanX, y).
void addRun(TracksDB& tracks, int meanX, int y, int n)
{
    // For an odd n the run lies evenly round meanX: 140 with three pixels gives 139 to 141. An
    // even n puts the mean half a pixel to the right.
    const int x0 = meanX - (n - 1) / 2;
    Pixels run;
    for (int i = 0; i < n; ++i) run.emplace_back(x0 + i, y);
    addBlob(tracks, run, 40);
}

struct StripCase {
    const char* name;
    std::vector<std::pair<int, int>> marks; // mean x and row of three-pixel marks
    bool centred;
};

} // namespace

TEST(Tracks, EdgeMarkPatternOfTheStripImages)
{
    // The cases pin the limits from both sides. At the top, x 135 to 160 and rows up to 10 count,
    // while 134, 161 and row 11 do not. At the bottom, 130 and 155 count together, but 156 and 159
    // do not.
    const StripCase cases[] = {
        {"two centred top marks", {{140, 5}, {155, 8}}, true},
        {"one top mark is no pattern", {{140, 5}}, false},
        {"window edges are inclusive", {{135, 10}, {160, 10}}, true},
        {"past the window edges", {{134, 5}, {161, 5}, {150, 11}}, false},
        {"three marks elsewhere on the band still pass", {{140, 5}, {150, 5}, {70, 5}, {200, 5}, {230, 5}}, true},
        {"four marks elsewhere do not", {{140, 5}, {150, 5}, {70, 5}, {80, 5}, {200, 5}, {230, 5}}, false},
        {"nine top marks fall back to the bottom band",
         {{136, 0},
          {138, 1},
          {140, 2},
          {142, 3},
          {144, 4},
          {146, 5},
          {148, 6},
          {150, 7},
          {152, 8},
          {130, 400},
          {155, 405}},
         true},
        {"bottom window is shifted left", {{156, 400}, {159, 400}}, false},
    };
    for (const StripCase& c : cases) {
        TracksDB tracks;
        for (auto [x, y] : c.marks) addRun(tracks, x, y, 3);
        EXPECT_EQ(tracks.edgeMarksCentred(), c.centred) << c.name;
    }
}

TEST(Tracks, TopBandMarkNeedsFivePixelsInsideTheWindow)
{
    // The limits are tested at their last accepted and first refused values: x 240 and 270 against
    // 239 and 271, rows 3 and 10 against 2 and 11, and five pixels against four.
    const struct {
        int meanX;
        int y;
        int pixels;
        bool found;
    } cases[] = {
        {255, 5, 5, true},  {240, 3, 5, true},  {270, 10, 5, true}, {255, 5, 4, false},
        {239, 5, 5, false}, {271, 5, 5, false}, {255, 2, 5, false}, {255, 11, 5, false},
    };
    for (const auto& c : cases) {
        TracksDB tracks;
        addRun(tracks, c.meanX, c.y, c.pixels);
        EXPECT_EQ(tracks.hasTopBandMark(), c.found) << c.meanX << "," << c.y << " x" << c.pixels;
    }
}

namespace {

// The pixels are kept in list order, so records linked in another order would show as well as
// wrong statistics.
struct TrackSummary {
    int id, pixelCount;
    double meanX, meanY, meanGrey;
    Pixels pixels;
    bool operator==(const TrackSummary&) const = default;
};

std::vector<TrackSummary> summary(const TracksDB& tracks)
{
    std::vector<TrackSummary> out;
    for (const pix_track* t = tracks.first; t; t = t->next) {
        TrackSummary s{t->id, t->pixelCount, t->meanX, t->meanY, t->meanGrey, {}};
        for (const pix_plot* p = t->firstPixel; p; p = p->next) s.pixels.emplace_back(p->x, p->y);
        out.push_back(s);
    }
    return out;
}

// Two blobs, a speck and a ring, scanned as the searches scan.
Pixels sheetPixels()
{
    // 13 pixels in the drawing and 36 in the square make 49. With eight neighbours they form four
    // tracks, as an empty row separates the speck from the ring.
    Pixels pixels = columnScan({"##....#...", "##........", "......###.", "......#.#.", "......###."});
    const Pixels more = square(20, 20, 6);
    pixels.insert(pixels.end(), more.begin(), more.end());
    return pixels;
}

} // namespace

TEST(Tracks, PooledRecordsMakeTheSameTracksAsFreshOnes)
{
    TracksDB fresh;
    {
        PlotsDB plots;
        feed(plots, sheetPixels());
        fresh.groupAndMergePixels8(plots);
    }

    const auto pool = std::make_shared<RecordPool>();
    PlotsDB plots;
    TracksDB tracks;
    // Both lists need the same pool: the pixels are taken out through the work list, move into the
    // tracks by grouping, and come back when the tracks are reset.
    plots.setPool(pool);
    tracks.setPool(pool);
    // Round 0 starts with an empty pool; rounds 1 and 2 build their tracks from records that were
    // used before. The reset between them also restarts the ids, or they would differ from those
    // of `fresh`.
    for (int round = 0; round < 3; ++round) {
        feed(plots, sheetPixels());
        tracks.groupAndMergePixels8(plots);
        EXPECT_EQ(summary(tracks), summary(fresh)) << "round " << round;
        for (const pix_track* t = tracks.first; t; t = t->next) {
            // Nothing of a track's earlier use shows.
            EXPECT_EQ(t->kind, 0);
            EXPECT_EQ(t->choice, nullptr);
            EXPECT_DOUBLE_EQ(t->distLeft, -1.0);
        }
        // Marks on the records that a later round must not see.
        for (pix_track* t = tracks.first; t; t = t->next) {
            t->kind = 16;
            t->distLeft = 3;
            t->choice = AnswerKeyDB::newChoice();
        }
        tracks.reset();
        // Every record must be back exactly once: 49 pixels and 4 tracks. A lost or doubly
        // returned one would change the counts.
        EXPECT_EQ(pool->sparePixels(), static_cast<int>(sheetPixels().size()));
        EXPECT_EQ(pool->spareTracks(), static_cast<int>(summary(fresh).size()));
    }
}

TEST(Tracks, PoolLeavesALentTrackAndKeepsWithinBounds)
{
    const auto pool = std::make_shared<RecordPool>();
    TracksDB tracks;
    tracks.setPool(pool);
    pix_track* own = addBlob(tracks, square(0, 0, 2), 40);
    // A track owned elsewhere, as the frame track is.
    TracksDB elsewhere;
    pix_track* lent = addBlob(elsewhere, square(5, 5, 3), 40);
    // Taking the track off its list does not free it, so from here on this test is its owner.
    elsewhere.popFront();
    tracks.lendAfter(own, lent);
    tracks.reset();
    // Only the list's own track of 2 x 2 pixels goes to the pool. The lent one is unlinked but
    // keeps its nine pixels, and is released by hand below.
    EXPECT_EQ(pool->sparePixels(), 4);
    EXPECT_EQ(pool->spareTracks(), 1);
    EXPECT_EQ(lent->pixelCount, 9);
    Pixels kept;
    for (const pix_plot* p = lent->firstPixel; p; p = p->next) kept.emplace_back(p->x, p->y);
    EXPECT_EQ(kept, square(5, 5, 3));
    releaseOwned(lent);

    // More spare pixels than the bounds allow are freed.
    PlotsDB plots;
    plots.setPool(pool);
    // 300 x 300 = 90,000 pixels are given back at once. The checks ask only that some were kept
    // and some freed, without fixing the bound itself.
    feed(plots, square(0, 0, 300));
    plots.clear();
    EXPECT_GT(pool->sparePixels(), 4);
    EXPECT_LT(pool->sparePixels(), 300 * 300);

    // So are a track's, given back whole.
    const auto second = std::make_shared<RecordPool>();
    TracksDB big;
    big.setPool(second);
    addBlob(big, square(0, 0, 100), 40);
    addBlob(big, square(200, 0, 300), 40);
    big.reset();
    // Of the 100,000 pixels given back, at least 10,000 stay spare and fewer than 90,000.
    EXPECT_GE(second->sparePixels(), 100 * 100);
    EXPECT_LT(second->sparePixels(), 300 * 300);
}

TEST(Tracks, ReleasedPixelsLeaveTheTrackWholeAndGoToThePool)
{
    const auto pool = std::make_shared<RecordPool>();
    TracksDB tracks;
    tracks.setPool(pool);
    pix_track* t = addBlob(tracks, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, 40);
    // First, middle and last pixel.
    EXPECT_EQ(tracks.releasePixel(t, t->firstPixel), 4);
    // The track now starts at (1, 0), so this takes (2, 0), and the next line takes (4, 0). (1, 0)
    // and (3, 0) remain.
    EXPECT_EQ(tracks.releasePixel(t, t->firstPixel->next), 3);
    EXPECT_EQ(tracks.releasePixel(t, t->lastPixel), 2);
    EXPECT_EQ(pool->sparePixels(), 3);
    Pixels forward, backward;
    for (const pix_plot* p = t->firstPixel; p; p = p->next) forward.emplace_back(p->x, p->y);
    // Walking back from the end checks the `prev` links, which a forward walk would not notice
    // being wrong.
    for (const pix_plot* p = t->lastPixel; p; p = p->prev) backward.emplace_back(p->x, p->y);
    EXPECT_EQ(forward, (Pixels{{1, 0}, {3, 0}}));
    EXPECT_EQ(backward, (Pixels{{3, 0}, {1, 0}}));
    EXPECT_EQ(t->firstPixel->prev, nullptr);

    // Without a pool the record is freed.
    TracksDB plain;
    pix_track* u = addBlob(plain, {{0, 0}, {1, 0}}, 40);
    EXPECT_EQ(plain.releasePixel(u, u->lastPixel), 1);
    // With one pixel left, both ends must point to it and nothing may follow it.
    EXPECT_EQ(u->firstPixel, u->lastPixel);
    EXPECT_EQ(u->lastPixel->next, nullptr);
}

// Keeping the pixels a rule allows frees the others as releasing them one by
// one would: the same pixels, in the same order both ways, with the same
// records back in the pool.
TEST(Tracks, KeptPixelsAreThoseReleasingTheOthersLeaves)
{
    // The rules capture nothing, so they convert to plain function pointers. On the 4 x 4 square
    // they keep 16, 0, 8, 15, 1 and 4 pixels, which covers whole, empty, and cut-off beginnings
    // and ends.
    const struct {
        const char* name;
        bool (*keep)(int x, int y);
    } rules[] = {
        {"all", [](int, int) { return true; }},
        {"none", [](int, int) { return false; }},
        {"every other", [](int x, int y) { return (x + y) % 2 == 0; }},
        {"all but the first", [](int x, int y) { return x != 0 || y != 0; }},
        {"only the last", [](int x, int y) { return x == 3 && y == 3; }},
        {"the inner square", [](int x, int y) { return x > 0 && x < 3 && y > 0 && y < 3; }},
    };
    for (const auto& rule : rules) {
        const auto onePool = std::make_shared<RecordPool>();
        const auto bulkPool = std::make_shared<RecordPool>();
        TracksDB oneByOne, bulk;
        oneByOne.setPool(onePool);
        bulk.setPool(bulkPool);
        pix_track* a = addBlob(oneByOne, square(0, 0, 4), 40);
        pix_track* b = addBlob(bulk, square(0, 0, 4), 40);
        for (pix_plot* p = a->firstPixel; p;) {
            // The next pixel is read before the release, because afterwards the record belongs to
            // the pool and its links no longer lead through the track.
            pix_plot* next = p->next;
            if (!rule.keep(p->x, p->y)) oneByOne.releasePixel(a, p);
            p = next;
        }
        EXPECT_EQ(bulk.keepPixels(b, rule.keep), a->pixelCount) << rule.name;
        EXPECT_EQ(b->pixelCount, a->pixelCount) << rule.name;
        EXPECT_EQ(bulkPool->sparePixels(), onePool->sparePixels()) << rule.name;
        // Index 0 holds the one-by-one result and index 1 the bulk result.
        Pixels forward[2], backward[2];
        for (int i = 0; i < 2; ++i) {
            const pix_track* t = i == 0 ? a : b;
            for (const pix_plot* p = t->firstPixel; p; p = p->next) forward[i].emplace_back(p->x, p->y);
            for (const pix_plot* p = t->lastPixel; p; p = p->prev) backward[i].emplace_back(p->x, p->y);
        }
        EXPECT_EQ(forward[1], forward[0]) << rule.name;
        EXPECT_EQ(backward[1], backward[0]) << rule.name;
        EXPECT_EQ(static_cast<int>(forward[1].size()), b->pixelCount) << rule.name;
        // Both ends are null or neither is. This matters for the rule that keeps nothing, where a
        // leftover end would point to a released record.
        EXPECT_EQ(b->firstPixel == nullptr, b->lastPixel == nullptr) << rule.name;
    }
}

TEST(Tracks, AdoptTakesTheTracksAndTheIdsToCome)
{
    TracksDB tracks;
    addBlob(tracks, square(0, 0, 2), 40);
    TracksDB trial;
    pix_track* a = addBlob(trial, square(10, 10, 2), 40);
    pix_track* b = addBlob(trial, square(20, 10, 2), 40);
    // The setting of the adopted list has to come along with its tracks.
    trial.minMarkSize = 3;
    tracks.adopt(trial);
    EXPECT_EQ(tracks.first, a);
    EXPECT_EQ(tracks.last, b);
    // The track that was on the list before is gone: only the two adopted ones count.
    EXPECT_EQ(tracks.count, 2);
    EXPECT_EQ(tracks.minMarkSize, 3);
    pix_track* next = tracks.createRecord();
    // Numbering goes on from the adopted list, whose tracks took 0 and 1. The receiving list alone
    // would have given 1, an id that `b` already has.
    EXPECT_EQ(next->id, 2);
    tracks.releaseRecord(next);
    EXPECT_TRUE(trial.isEmpty());
    EXPECT_EQ(trial.count, 0);
}

// Fresh statistics hold only until the tracks change: every way of emptying
// or changing the list makes them stale, so that a later noise pass or frame
// search computes them again.
TEST(Tracks, StatisticsGoStaleWhenTheTracksChange)
{
    // Each way gets the list under test and a second, empty one, which only the two adopting cases
    // use.
    const struct {
        const char* name;
        void (*change)(TracksDB& tracks, TracksDB& other);
    } ways[] = {
        {"reset", [](TracksDB& t, TracksDB&) { t.reset(); }},
        {"clear", [](TracksDB& t, TracksDB&) { t.clear(); }},
        {"adopting another list", [](TracksDB& t, TracksDB& o) { t.adopt(o); }},
        {"being adopted", [](TracksDB& t, TracksDB& o) { o.adopt(t); }},
        {"releasing a pixel", [](TracksDB& t, TracksDB&) { t.releasePixel(t.first, t.first->firstPixel); }},
        {"keeping some pixels",
         [](TracksDB& t, TracksDB&) { t.keepPixels(t.first, [](int x, int) { return x > 0; }); }},
    };
    for (const auto& way : ways) {
        TracksDB tracks, other;
        PlotsDB plots;
        // The squares cover columns 0 to 2 and 10 to 12, too far apart to merge, so two tracks
        // result.
        Pixels two = square(0, 0, 3);
        for (const auto& p : square(10, 0, 3)) two.push_back(p);
        feed(plots, two);
        tracks.groupAndMergePixels4(plots);
        ASSERT_EQ(tracks.count, 2) << way.name;
        // Grouping must leave the statistics fresh, or finding them stale afterwards would prove
        // nothing.
        ASSERT_TRUE(tracks.statsFresh()) << way.name;
        way.change(tracks, other);
        EXPECT_FALSE(tracks.statsFresh()) << way.name;
        // The second list is checked too: after it adopts tracks whose statistics were fresh, it
        // must still count as stale.
        EXPECT_FALSE(other.statsFresh()) << way.name;
    }
}

TEST(Regions, MarkedLinesHoldExactlyThePixelsOnThem)
{
    constexpr int columns = 40, rows = 30;
    // Level, upright, steep and shallow lines both ways, single points, and
    // lines partly or wholly off the raster.
    const int lines[][4] = {{3, 5, 30, 5},     {7, 2, 7, 25},    {2, 1, 6, 28},    {6, 1, 2, 28},    {2, 28, 6, 1},
                            {1, 3, 35, 9},     {35, 3, 1, 9},    {1, 9, 35, 3},    {5, 5, 5, 5},     {-10, -4, 50, 40},
                            {50, 40, -10, -4}, {-5, 10, 45, 12}, {20, -8, 22, 45}, {60, 60, 70, 80}, {0, 0, 39, 29},
                            {39, 0, 0, 29},    {10, 10, 14, 12}, {10, 10, 12, 14}, {12, 14, 10, 10}, {3, 20, 9, 20}};
    for (const auto& l : lines) {
        th_region r{};
        r.x1 = l[0];
        r.y1 = l[1];
        r.x2 = l[2];
        r.y2 = l[3];
        std::vector<unsigned char> raster(static_cast<size_t>(columns) * rows, 0);
        RegionsDB::markLine(&r, raster.data(), columns, rows);
        int marked = 0;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x) {
                // The membership test is the reference for the drawing: each place of the raster
                // must be marked exactly when onLine says so. Parts of a line off the raster are
                // not compared, but drawing them must not mark places inside.
                const bool on = RegionsDB::onLine(&r, x, y);
                marked += on;
                ASSERT_EQ(raster[static_cast<size_t>(y) * columns + x] != 0, on)
                    << "line " << l[0] << "," << l[1] << " " << l[2] << "," << l[3] << " at " << x << "," << y;
            }
        // The level line holds its 28 pixels, so the comparison is not of empty rasters.
        if (l[0] == 3 && l[1] == 5) {
            // Both ends count: x 3 to 30 is 28 pixels.
            EXPECT_EQ(marked, 28);
        }
        // Drawn again in 0, the line leaves the raster clear.
        RegionsDB::markLine(&r, raster.data(), columns, rows, 0);
        EXPECT_EQ(std::count(raster.begin(), raster.end(), 0), columns * rows)
            << "line " << l[0] << "," << l[1] << " " << l[2] << "," << l[3];
    }
}

TEST(Tracks, PixelsOfferedByRowsAreAppendedByColumns)
{
    // Columns 3..9 of a drawing at (3, 2); the first and last columns hold
    // pixels, and one column is empty.
    const std::vector<std::string> drawing = {"#..#..#", "##.#...", ".#....#", "#..##.#"};
    const int x0 = 3, y0 = 2;
    // The drawing has four rows, fewer than the factor 7, so each of its pixels has a grey of its
    // own and a grey paired with the wrong place would show.
    const auto greyAt = [](int x, int y) { return 7 * x + y; };
    using Plot = std::tuple<int, int, int>;
    std::vector<Plot> expected;
    for (auto [x, y] : columnScan(drawing, x0, y0)) expected.emplace_back(x, y, greyAt(x, y));

    PlotsDB plots;
    plots.addPlot(0, 0, 1); // already on the list: stays first
    for (int round = 0; round < 2; ++round) {
        // The end column is exclusive: seven columns from 3 give 3 to 10, which covers 3 to 9.
        plots.beginColumns(x0, x0 + static_cast<int>(drawing[0].size()));
        for (std::size_t y = 0; y < drawing.size(); ++y)
            for (std::size_t x = 0; x < drawing[y].size(); ++x)
                if (drawing[y][x] == '#') {
                    const int px = x0 + static_cast<int>(x), py = y0 + static_cast<int>(y);
                    // Offered pixels arrive row by row and are put in column order only when
                    // appendColumns adds them to the list.
                    plots.offerInRows(px, py, greyAt(px, py));
                }
        plots.appendColumns();
    }
    std::vector<Plot> got;
    for (const pix_plot* p = plots.first; p; p = p->next) got.emplace_back(p->x, p->y, p->grey);
    // The drawing is expected twice behind the first plot. The second round shows that pixels of
    // an earlier round are not appended again and that new ones go to the end.
    std::vector<Plot> want = {{0, 0, 1}};
    want.insert(want.end(), expected.begin(), expected.end());
    want.insert(want.end(), expected.begin(), expected.end());
    EXPECT_EQ(got, want);
}
