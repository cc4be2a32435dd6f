/*
 * Draws synthetic tracks on a 290 by 410 image and checks how timing marks and the frame are
 * derived from them. addLine places a column of marks, checkTimeLines turns it into 57 evenly
 * indexed row marks, and the two frame functions then build a frame from those marks, so they need
 * a successful check first. marksFromCornerPoints takes another route and derives marks and frame
 * from four corners. Reading holds the tracks, marks and frame of one run and releases the records
 * that the track list does not hold.
 */
#include "analysis/timing_lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace zembrik::engine;

namespace {

constexpr int kW = 290;
constexpr int kH = 410;
constexpr int kRows = 57;

// The defaults describe an ordinary line mark. The record is filled before add, after which it
// belongs to the list; the returned pointer is for comparing or for placing in a table.
pix_track* addMark(TracksDB& tracks, double x, double y, double w = 4, double h = 3, int pixels = 12)
{
    pix_track* t = tracks.createRecord();
    t->meanX = x;
    t->meanY = y;
    t->width = w;
    t->height = h;
    t->pixelCount = pixels;
    t->meanGrey = 50;
    tracks.add(t);
    return t;
}

// Row marks made by checkTimeLines stay outside the track list, whereas those from
// marksFromCornerPoints are in it. The destructor has to tell the two apart.
struct Reading {
    TracksDB tracks;
    TimingMarks marks;
    pix_track* frame = nullptr;

    Reading() { marks.rowMarkCount = kRows; }
    ~Reading()
    {
        // Releases just the row marks that the list does not hold; releasing a listed one here
        // would leave the list pointing at a dead record. The body runs before the members are
        // destroyed, so tracks is still usable.
        for (pix_track* t : marks.rowMarkTracks)
            if (t && t->kind == 16 && !inList(t)) tracks.releaseRecord(t);
        tracks.releaseRecord(frame);
    }
    bool inList(const pix_track* t) const
    {
        for (const pix_track* p = tracks.first; p; p = p->next)
            if (p == t) return true;
        return false;
    }
    int rowMarks() const
    {
        int n = 0;
        for (const pix_track* t : marks.rowMarkTracks) n += t != nullptr;
        return n;
    }
};

// A timing line down x with marks at top + k * gap, leaving out the rows
// listed; the first mark is wide so it opens the line.
void addLine(TracksDB& tracks, double x, double top, double gap, int count, const std::vector<int>& skip = {},
             double drift = 0)
{
    bool first = true;
    for (int k = 0; k < count; ++k) {
        if (std::find(skip.begin(), skip.end(), k) != skip.end()) continue;
        // The wide mark is the first one actually drawn, not row 0. With rows 0 and 30 skipped,
        // row 1 gets width 8 and 20 pixels.
        addMark(tracks, x + k * drift, top + k * gap, first ? 8 : 4, 3, first ? 20 : 12);
        first = false;
    }
}

TEST(TopmostCandidate, HalfAPixelKeepsTableOrder)
{
    TracksDB tracks;
    TimingMarks marks;
    pix_track* a = addMark(tracks, 5, 100.2);
    pix_track* b = addMark(tracks, 5, 100.6);
    pix_track* c = addMark(tracks, 5, 99.0);
    marks.stripCandidates[0] = a;
    marks.stripCandidates[1] = b;
    marks.stripCandidates[2] = c;
    marks.stripCandidateCount = 3;
    // c wins although it is last in the table, as it lies 1.2 pixels above a. Each pick uses its
    // candidate up, so the next calls give a, then b, then null.
    EXPECT_EQ(pickTopmostCandidate(marks), c);
    EXPECT_EQ(pickTopmostCandidate(marks), a);
    EXPECT_EQ(pickTopmostCandidate(marks), b);
    EXPECT_EQ(pickTopmostCandidate(marks), nullptr);
}

struct LineCase {
    const char* name;
    // Rows laid out before skip is applied: 57 with one row skipped draws 56 marks.
    int count;             // marks drawn
    std::vector<int> skip; // rows left out
    double x, gap;
    bool squeezed;
    // Expected return value. 0 leaves the row marks unset; 1 and 2 both fill all 57, with 2 for a
    // line that has one mark too many.
    int state;
};

TEST(TimingLineCheck, StateFollowsTheMarksOnTheStrip)
{
    // The limit lies between 45 and 46 regular gaps: 47 marks make 46 gaps and pass, 46 marks make
    // 45 and fail. A gap of 9 would put the last mark at 30 + 56 * 9 = 534, beyond the image
    // height of 410.
    const LineCase cases[] = {
        {"every row", kRows, {}, 10, 6, false, 1},
        {"one extra mark", kRows + 1, {}, 10, 6, false, 2},
        {"one mark missing", kRows, {20}, 10, 6, false, 1},
        {"two marks missing in a row", kRows, {20, 21}, 10, 6, false, 1},
        {"46 regular gaps", 47, {}, 10, 6, false, 1},
        {"45 regular gaps", 46, {}, 10, 6, false, 0},
        {"gaps too wide", kRows, {}, 10, 9, false, 0},
        {"squeezed, every row", kRows, {}, 10, 6, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reading r;
        addLine(r.tracks, c.x, 30, c.gap, c.count, c.skip);
        addMark(r.tracks, 150, 200, 7, 7, 40); // a bubble far from the strip
        int border = -1;
        EXPECT_EQ(checkTimeLines(r.tracks, r.marks, kW, kH, border, c.squeezed), c.state);
        // The strip position is reported even when the line is rejected, so border alone does not
        // mean success.
        EXPECT_EQ(border, 10);
        if (c.state == 0) {
            EXPECT_EQ(r.rowMarks(), 0);
            continue;
        }
        ASSERT_EQ(r.rowMarks(), kRows);
        for (int k = 0; k < kRows; ++k) {
            // Holds for skipped rows and for rows past a short line too: with 47 marks drawn, rows
            // 47 to 56 are laid out at the same gap of 6.
            EXPECT_NEAR(r.marks.rowMarkTracks[k]->meanY, 30 + 6 * k, 1e-9) << k;
            EXPECT_NEAR(r.marks.rowMarkTracks[k]->meanX, 10, 1e-9) << k;
            EXPECT_EQ(r.marks.rowMarkTracks[k]->kind, 16);
        }
        // The line marks are replaced; only the bubble stays in the list.
        EXPECT_EQ(r.tracks.count, 1);
    }
}

TEST(TimingLineCheck, MissingMarksAndDriftAreFilledInAlongTheLine)
{
    Reading r;
    addLine(r.tracks, 10, 30, 6, kRows, {0, 30}, 0.02);
    int border = 0;
    ASSERT_EQ(checkTimeLines(r.tracks, r.marks, kW, kH, border), 1);
    // The line opens on row 1: rows are counted from the first mark found.
    EXPECT_NEAR(r.marks.rowMarkTracks[0]->meanY, 36, 1e-9);
    const double drift = r.marks.rowMarkTracks[1]->meanX - r.marks.rowMarkTracks[0]->meanX;
    EXPECT_GT(drift, 0);
    // Row 29 is drawn row 30, one of the skipped ones, because counting starts at row 1. The mark
    // filled in must follow the slant of the line instead of repeating the x of its neighbour.
    EXPECT_NEAR(r.marks.rowMarkTracks[29]->meanX, r.marks.rowMarkTracks[28]->meanX + drift, 0.02);
}

// The same line with gaps of 5.5 ends at 30 + 56 * 5.5 = 338 in the squeezed check and at 30 + 56
// * 5.83 = 356.48 in the normal one.
TEST(TimingLineCheck, NarrowMeanGapIsWidenedOnlyInTheNormalCheck)
{
    for (bool squeezed : {false, true}) {
        Reading r;
        addLine(r.tracks, 10, 30, 5.5, kRows);
        int border = 0;
        ASSERT_EQ(checkTimeLines(r.tracks, r.marks, kW, kH, border, squeezed), 1) << squeezed;
        // A 5.83 grid runs past the line's end, where rows are laid out
        // at the grid spacing instead of on found marks.
        const double expected = squeezed ? 30 + 56 * 5.5 : 30 + 56 * 5.83;
        EXPECT_NEAR(r.marks.rowMarkTracks[56]->meanY, expected, 1e-6) << squeezed;
    }
}

TEST(TimingLineCheck, StripAtTheImageEdgeMovesMarksOnePixelLeft)
{
    Reading r;
    addLine(r.tracks, 2.2, 30, 6, kRows);
    int border = 0;
    ASSERT_EQ(checkTimeLines(r.tracks, r.marks, kW, kH, border), 1);
    EXPECT_EQ(border, 2);
    // The line was drawn at 2.2 and its marks end up at 1.2, while border still gives the strip as
    // found. Lines at x = 10 are not moved.
    EXPECT_NEAR(r.marks.rowMarkTracks[5]->meanX, 1.2, 1e-9);
}

TEST(TimingLineCheck, NoLineWithoutTracksOrWithALowStart)
{
    Reading empty;
    int border = 7;
    EXPECT_EQ(checkTimeLines(empty.tracks, empty.marks, kW, kH, border), 0);

    Reading low;
    // Starts at 65.6 and ends at 65.6 + 56 * 4.5 = 317.6, so the line still fits inside the image
    // and is refused all the same.
    addLine(low.tracks, 10, 0.16 * kH, 4.5, kRows);
    EXPECT_EQ(checkTimeLines(low.tracks, low.marks, kW, kH, border), 0);

    // Candidates out of range are ignored without writing outside the tables.
    Reading wide;
    addLine(wide.tracks, 10, 30, 6, kRows);
    addMark(wide.tracks, 30, 60, 250, 300, 390);
    EXPECT_EQ(checkTimeLines(wide.tracks, wide.marks, 3000, kH, border), 1);
}

TEST(RowMarkFrame, NormalAndSqueezedFramesThroughAStraightLine)
{
    Reading r;
    addLine(r.tracks, 10, 30, 6, kRows);
    int border = 0;
    ASSERT_EQ(checkTimeLines(r.tracks, r.marks, kW, kH, border), 1);

    pix_track* frame = frameFromRowMarks(r.tracks, r.marks, r.frame, kW, kH);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame, r.frame);
    EXPECT_EQ(frame->id, TracksDB::kFrameTrackId);
    EXPECT_NEAR(frame->topLeftX, 10, 1e-9);
    // Row 28 is the middle of 57 and lies at 198. Going 29 gaps each way gives 24 and 372, one gap
    // beyond the first and last marks, hence the height of 348.
    EXPECT_NEAR(frame->topLeftY, 30 + 28 * 6 - 29 * 6, 1e-9);
    EXPECT_NEAR(frame->bottomLeftY, 30 + 28 * 6 + 29 * 6, 1e-9);
    // Integer division gives 19, so the right edge is 290 + 10 - 19 = 281 and the width 271. The
    // squeezed frame divides by 15.0 and keeps the fraction.
    const int inset = kW / 15; // whole pixels, as the reader takes them
    EXPECT_NEAR(frame->topRightX, kW + 10 - inset, 1e-9);
    EXPECT_EQ(frame->width, 271);
    EXPECT_EQ(frame->height, 348);

    double squeezeY = 0;
    pix_track* squeezed = frameFromRowMarksSqueezed(r.tracks, r.marks, r.frame, kW, kH, squeezeY, 0);
    ASSERT_NE(squeezed, nullptr);
    EXPECT_EQ(r.frame, squeezed);
    EXPECT_NEAR(squeezeY, 6 / 5.84, 1e-12);
    // With 0 as the last argument the width is scaled by the measured squeeze, 6 / 5.84, or about
    // 1.027. A nonzero value, 0.9 below, takes its place and the 1.5 pixels are no longer
    // deducted.
    EXPECT_NEAR(squeezed->width, (kW - kW / 15.0 - 1.5) * squeezeY, 1e-9);
    EXPECT_NEAR(squeezed->height, 348, 1e-9);

    squeezed = frameFromRowMarksSqueezed(r.tracks, r.marks, r.frame, kW, kH, squeezeY, 0.9);
    EXPECT_NEAR(squeezed->width, 0.9 * (kW - kW / 15.0), 1e-9);
}

TEST(RowMarkFrame, NeedsTwoRowMarks)
{
    Reading r;
    r.marks.rowMarkTracks[3] = r.tracks.createRecord();
    EXPECT_EQ(frameFromRowMarks(r.tracks, r.marks, r.frame, kW, kH), nullptr);
    // This record was never added to the list and has not been given kind 16, so the destructor
    // would pass it over. The slot is cleared because the destructor reads every non-null entry.
    r.tracks.releaseRecord(r.marks.rowMarkTracks[3]);
    r.marks.rowMarkTracks[3] = nullptr;
}

TEST(CornerPointMarks, RectangleSizeDecides)
{
    struct Case {
        double width, height, skew;
        bool found;
    } cases[] = {{240, 380, 0, true}, {230, 380, 0, false}, {240, 365, 0, false}, {240, 380, 1.6, false}};
    // Corners run top left, top right, bottom left, bottom right. Skew shifts just the last one,
    // so 1.6 pixels out of square is enough for refusal. A refused rectangle must add no tracks,
    // an accepted one adds 57 row and 43 column marks.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        Reading r;
        const std::vector<cv::Point2f> corners = {
            {20, 15},
            {static_cast<float>(20 + c.width), 15},
            {20, static_cast<float>(15 + c.height)},
            {static_cast<float>(20 + c.width + c.skew), static_cast<float>(15 + c.height)}};
        pix_track* frame = marksFromCornerPoints(r.tracks, r.marks, r.frame, kW, kH, corners);
        EXPECT_EQ(frame != nullptr, c.found);
        EXPECT_EQ(r.tracks.count, c.found ? kRows + 43 : 0);
    }
}

TEST(CornerPointMarks, MarksFollowTheGenericProportions)
{
    Reading r;
    const std::vector<cv::Point2f> corners = {{20, 15}, {260, 15}, {20, 395}, {260, 395}};
    pix_track* frame = marksFromCornerPoints(r.tracks, r.marks, r.frame, kW, kH, corners);
    ASSERT_NE(frame, nullptr);
    // The pitches are fractions of the rectangle: about 5.69 pixels between rows and 5.72 between
    // columns. Row marks therefore run from about y = 30.92 to 349.61.
    const double rowPitch = 0.0149759181781124 * 380;
    const double columnPitch = 0.0238526116314608 * 240;
    const pix_track* row0 = r.marks.rowMarkTracks[0];
    // Row marks stand one row pitch left of the rectangle, while column marks lie on its top edge.
    EXPECT_NEAR(row0->meanX, 20 - rowPitch, 1e-9);
    EXPECT_NEAR(row0->meanY, 15 + 0.0418994326123594 * 380, 1e-9);
    EXPECT_NEAR(r.marks.rowMarkTracks[kRows - 1]->meanY, row0->meanY + (kRows - 1) * rowPitch, 1e-9);
    EXPECT_EQ(row0->kind, 16);
    EXPECT_EQ(row0->width, 6);
    EXPECT_EQ(row0->meanGrey, 65);
    EXPECT_NEAR(r.marks.columnMarkTracks[42]->meanX, 20 + 42 * columnPitch, 1e-9);
    EXPECT_NEAR(r.marks.columnMarkTracks[42]->meanY, 15, 1e-9);
    EXPECT_EQ(r.marks.columnMarkTracks[42]->kind, 2);
    EXPECT_NEAR(frame->topLeftY, row0->meanY - rowPitch, 1e-9);
    // The frame reaches one row pitch past the rectangle on both sides, giving about 251.38 for a
    // width of 240.
    EXPECT_NEAR(frame->width, 240 + 2 * rowPitch, 1e-9);
    EXPECT_NEAR(frame->meanX, frame->topLeftX + frame->width / 2, 1e-9);
    EXPECT_EQ(frame->distTop, frame->height);
    EXPECT_EQ(frame->distLeft, frame->width);
    // Marks know their distances from the new frame.
    EXPECT_GE(row0->distTop, 0);
}

} // namespace
