/*
 * Turns a colour scan into tracks of dark pixels and finds the sheet's frame from them. There are
 * two ways in: findTracks works the frame out from the timing marks in three passes, while
 * findTracksWithKnownFrame is given the corner points and makes one full pass. Both write the grid
 * lines into regions before their last pass, so that printed lines are masked out of it, and both
 * may then swap the result for a stricter collection by colour. They share greyPlane,
 * gridLineRaster, plots, tracks, timing and frameTrack, and between passes timing is cleared
 * before the tracks it points to.
 */
#include "analysis/bgr_greys.h"
#include "analysis/corner_search.h"
#include "evaluate/eval_image_processing.h"

#include "common/statistics.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zembrik::engine {

namespace {

constexpr int kCodeGeneric = 70;   // 'F'
constexpr int kCodeOpenEnded = 60; // '<'
// From this many rows on, the fixed threshold replaces the measured one, except in the last pass
// of findTracks, which measures at any height.
constexpr int kFixedThresholdRows = 1600;
constexpr double kFixedThreshold = 110;

// The grey of every pixel, row after row.
void fillGreyPlane(const unsigned char* pixels, int cols, int rows, std::vector<unsigned char>& plane)
{
    plane.resize(static_cast<std::size_t>(cols) * rows);
    greysOfBgr(pixels, plane.size(), plane.data());
}

// Mean and deviation of the grey of x0..x1, y0..y1 (inclusive), exactly as
// MeanAndStdDev gives them for the pixels taken column after column: the
// sum of whole greys is exact in any order, while the squares are added in
// that order, as their rounding depends on it.
void sampleGrey(const unsigned char* plane, int cols, int x0, int x1, int y0, int y1, double& m, double& s)
{
    // An empty area gives 0 for both, which leads to a threshold of 0 and so to no dark pixels.
    m = s = 0;
    if (x1 < x0 || y1 < y0) return;
    // Wide enough for large scans: 2481 by 3508 white pixels add up to about 2.2 billion, past a
    // 32-bit int.
    long long sum = 0;
    for (int y = y0; y <= y1; ++y) {
        const unsigned char* row = plane + static_cast<std::ptrdiff_t>(y) * cols;
        for (int x = x0; x <= x1; ++x) sum += row[x];
    }
    const int n = (x1 - x0 + 1) * (y1 - y0 + 1);
    m = static_cast<double>(sum) / n;
    // There are just 256 greys, so their squared distances are worked out once and looked up per
    // pixel.
    double square[256];
    ByteSquaresAbout(m, square);
    double squares = 0;
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y) squares += square[plane[static_cast<std::ptrdiff_t>(y) * cols + x]];
    s = std::sqrt(squares / n);
}

// The greys darker than `limit`, a whole grey or not, are those below the
// count given.
int greysBelow(double limit)
{
    // Lets callers compare whole numbers. A limit of 110 gives 110, so grey 109 is the last dark
    // one; 110.2 gives 111, as grey 110 lies below it. The negated test sends NaN to 0.
    if (!(limit > 0)) return 0;
    if (limit > 255) return 256;
    return static_cast<int>(std::ceil(limit));
}

// The dark factor of a whole-sheet pass.
double fullPassFactor(double m, double s, bool secondPass, int oFlag)
{
    // The first match wins, so the order matters. With a mean of 210 and a deviation of 40 the
    // second pass gets 2.7, while a first pass with oFlag 0 gets 2.1048. For a positive scannerK a
    // larger factor lowers the threshold, so fewer pixels count as dark.
    if (m > 200 && s > 20 && s <= 50 && secondPass) return 2.7;
    if (oFlag == 1) return 1.5197;
    if (m > 200 && s > 30) return 2.1048;
    if (m > 200 && s > 25.5) return 0.9839;
    return 0.6247;
}

void buildTracks(TracksDB& tracks, PlotsDB& plots) { tracks.groupMergeAndRemoveNoise8(plots); }

// One byte per pixel, 1 on a grid line of either type.
void gridLineMask(const RegionsDB& regions, int cols, int rows, std::vector<unsigned char>& mask)
{
    // Sized to the picture, which is how collectWithColourMask tells whether a mask already made
    // fits.
    mask.assign(static_cast<std::size_t>(cols) * rows, 0);
    for (const th_region* r = regions.first; r; r = r->next)
        if (r->type == 1 || r->type == 2) RegionsDB::markLine(r, mask.data(), cols, rows);
}

// A pixel rectangle with inclusive edges; four times -1 stands for none. A track is held if its
// mean position lies inside, even when parts of it stick out.
struct Box {
    int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
    bool valid() const { return x1 >= 0 || y1 >= 0 || x2 >= 0 || y2 >= 0; }
    bool holds(const pix_track* t) const
    {
        return x1 <= t->meanX && t->meanX <= x2 && y1 <= t->meanY && t->meanY <= y2;
    }
};

// The pixel box of the field whose first item is (mode, 1), or an invalid
// box.
Box fieldBox(const answer_key* key, int itemMode, const pix_track* frame, int rows)
{
    Box box;
    const answer_key_item* item = AnswerKeyDB::findItem(key, itemMode, 1);
    if (!item || !frame) return box;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    AnswerKeyDB::choiceExtent(item, minX, minY, maxX, maxY);
    // An extent that starts at or beyond the frame's far edge gives no usable box.
    if (!(minX < 1 && minY < 1)) return box;
    // Filled apart from the result, so that a failure on the second corner does not return a
    // half-set box.
    Box mapped;
    if (TracksDB::frameRelativeToPixel(frame, minX, minY, mapped.x1, mapped.y1, rows) &&
        TracksDB::frameRelativeToPixel(frame, maxX, maxY, mapped.x2, mapped.y2, rows))
        box = mapped;
    return box;
}

int countIn(const TracksDB& tracks, const Box& box)
{
    int n = 0;
    for (const pix_track* t = tracks.first; t; t = t->next) n += box.holds(t);
    return n;
}

} // namespace

// Pass 1 collects the whole sheet to measure squeeze and strip, pass 2 the strip alone to find the
// frame and place the grid, and pass 3 the whole sheet without grid lines. Returns null for a
// picture too small, a failed timing check or no frame. checkState and borderX may have been
// written even then.
pix_track* EvalImageProcessing::findTracks(const unsigned char* px, int W, int H, int& checkState, int& borderX,
                                           double& ratioY, double& ratioX, int code, int oFlag, int)
{
    // The passes run over x 1 to W - 2 and y 15 to H - 2, so these are the smallest sizes with one
    // pixel to test.
    if (!px || W < 3 || H < 17) return nullptr;
    // Scales with the picture and drops the fraction: a width of 1240 gives 19.27, so 19.
    shiftVoteMinPixels = static_cast<int>(W * 6 / 386.0);
    timing.rowMarkCount = rowMarkCount;
    fillGreyPlane(px, W, H, greyPlane);
    const unsigned char* grey = greyPlane.data();
    const auto greyAt = [&](int x, int y) { return static_cast<int>(grey[static_cast<std::ptrdiff_t>(y) * W + x]); };
    // The whole sheet's grey serves the first pass and the last.
    bool sheetSampled = false;
    double sheetM = 0, sheetS = 0;
    const auto sampleSheet = [&](double& m, double& s) {
        if (!sheetSampled) sampleGrey(grey, W, 1, W - 2, 15, H - 2, sheetM, sheetS);
        sheetSampled = true;
        m = sheetM;
        s = sheetS;
    };

    // Pass 1: the whole sheet.
    double T = kFixedThreshold;
    double m = 0, s = 0;
    if (H < kFixedThresholdRows) {
        sampleSheet(m, s);
        T = m - scannerK * fullPassFactor(m, s, secondPass == 1, oFlag) * s;
    }
    // Spares a lookup per pixel when there are no regions at all.
    const bool anyRegion = regions.first != nullptr;
    for (int x = 1; x <= W - 2; ++x)
        for (int y = 15; y <= H - 2; ++y) {
            if (anyRegion && regions.findRegionContaining(x, y)) continue;
            const int g = greyAt(x, y);
            if (T > g) plots.addPlot(x, y, g);
        }
    buildTracks(tracks, plots);

    // Needs the tracks of pass 1. It also merges and removes some of them, so findTimingStrip
    // below sees what is left.
    ratioX = measureSqueezeX(W, H, code);
    double stripX = 0, stripWidth = 0;
    // For the generic code both values stay 0, which makes E 0 and skips pass 2.
    if (code != kCodeGeneric) findTimingStrip(W, H, stripX, stripWidth);

    plots.clear();
    timing.clear(tracks);
    tracks.reset();

    // Pass 2: the timing strip alone.
    const int E = static_cast<int>(std::lround(2 * stripWidth + stripX));
    if (E > 1) {
        T = kFixedThreshold;
        if (H < kFixedThresholdRows) {
            // Covers the same columns and rows as the loop below, so paper outside the strip has
            // no influence on the threshold.
            sampleGrey(grey, W, 1, std::min(E - 1, W - 2), 15, H - 2, m, s);
            T = m - scannerK * s;
        }
        for (int x = 1; x < E && x <= W - 2; ++x)
            for (int y = 15; y <= H - 2; ++y) {
                if (anyRegion && regions.findRegionContaining(x, y)) continue;
                const int g = greyAt(x, y);
                if (T > g) plots.addPlot(x, y, g);
            }
        buildTracks(tracks, plots);
    }

    // A ratio of 0 means it could not be measured and counts as normal; 0.95 would take the
    // squeezed path.
    const bool squeezed = !(ratioX == 0 || ratioX > 0.99);
    // Runs after pass 2 and again after pass 3, since the tracks it reads have been replaced in
    // between. It also gives the row marks the edge distances setupFormTimelines depends on.
    const auto checkAndFrame = [&]() -> pix_track* {
        checkState = checkTimeLines(tracks, timing, W, H, borderX, squeezed);
        if (checkState == 0) return nullptr;
        pix_track* frame = squeezed ? frameFromRowMarksSqueezed(tracks, timing, frameTrack, W, H, ratioY, ratioX)
                                    : frameFromRowMarks(tracks, timing, frameTrack, W, H);
        for (int k = 0; k < timing.rowMarkCount && k < TimingMarks::kTableSize; ++k)
            if (timing.rowMarkTracks[k] && frame) TracksDB::computeEdgeDistances(frame, timing.rowMarkTracks[k]);
        return frame;
    };
    if (!checkAndFrame()) return nullptr;

    answer_key* key = layouts.answerKeys().findKey(code);
    if (key) {
        // The order is fixed: setupFormTimelines reads the row marks of pass 2, measureGridShift
        // then throws those tracks away, and writeGridLines needs the positions the setup filled
        // in.
        resetMarkArrays(key);
        setupFormTimelines(key);
        measureGridShift(key, W, H, grey);
        if (frameTrack) writeGridLines(key, H);
    }

    plots.clear();
    timing.clear(tracks);
    tracks.reset();

    // Pass 3: the whole sheet again, grid lines left out.
    if (code == kCodeOpenEnded) {
        // Start of the right-hand part that is sampled: the first region's left edge, or 208
        // without regions.
        const int L = regions.first ? regions.first->x1 : 208;
        std::vector<unsigned char> sample;
        for (int x = 1; x <= W - 2; ++x) {
            // The columns from E up to L stay out of the mean and deviation, although the loop
            // further down still tests their pixels.
            if (!(x < E || x >= L)) continue;
            for (int y = 15; y <= H - 2; ++y) sample.push_back(static_cast<unsigned char>(greyAt(x, y)));
        }
        zembrik::MeanAndStdDev(sample.data(), static_cast<int>(sample.size()), m, s);
        T = m - s * openEndedFactor;
    } else {
        // Reuses the figures of pass 1 if it took them; on a tall sheet they are measured here for
        // the first time.
        sampleSheet(m, s);
        T = m - scannerK * fullPassFactor(m, s, secondPass == 1, oFlag) * s;
    }
    // Made after writeGridLines so that the new lines are in it. Unlike passes 1 and 2, this pass
    // leaves out the lines themselves and not whatever a region contains.
    gridLineMask(regions, W, H, gridLineRaster);
    const std::vector<unsigned char>& onLine = gridLineRaster;
    for (int x = 1; x <= W - 2; ++x)
        for (int y = 15; y <= H - 2; ++y) {
            if (onLine[static_cast<std::size_t>(y) * W + x]) continue;
            const int g = greyAt(x, y);
            if (T > g) plots.addPlot(x, y, g);
        }
    buildTracks(tracks, plots);

    // Comes before the faint specks are removed, as it may replace the tracks as a whole.
    if (key) collectWithColourMask(key, px, W, H);
    removeFaintSmallTracks();
    return checkAndFrame();
}

// With the corners known, no strip search or squeeze measurement is needed. The corner points are
// applied three times: before the key is set up, after the measuring steps have emptied timing and
// tracks, and on the final tracks.
pix_track* EvalImageProcessing::findTracksWithKnownFrame(const unsigned char* px, int W, int H, int code,
                                                         const std::vector<cv::Point2f>& corners, int oFlag, int mFlag)
{
    // The pass runs over x 5 to W - 6 and y 1 to H - 2, so these sizes leave something to read.
    if (!px || W < 12 || H < 3) return nullptr;
    shiftVoteMinPixels = static_cast<int>(W * 6 / 386.0);
    timing.rowMarkCount = rowMarkCount;
    fillGreyPlane(px, W, H, greyPlane);
    const unsigned char* grey = greyPlane.data();

    answer_key* key = nullptr;
    if (marksFromCornerPoints(tracks, timing, frameTrack, W, H, corners)) {
        key = layouts.answerKeys().findKey(code);
        if (key) {
            // The setup supplies positions and counts, the shift is measured against the unmoved
            // columns, and the fit comes last because it changes columnMarkX, which writeGridLines
            // then draws from.
            setupFormTimelines(key);
            measureGridShift(key, W, H, grey, &corners);
            fitGridColumns(key, W, H, grey);
        }
    }
    if (frameTrack && key) writeGridLines(key, H);
    if (!marksFromCornerPoints(tracks, timing, frameTrack, W, H, corners)) return nullptr;

    plots.clear();
    timing.clear(tracks);
    tracks.reset();

    double T = kFixedThreshold, topT = 0;
    bool topThreshold = false;
    if (H < kFixedThresholdRows) {
        double m = 0, s = 0;
        sampleGrey(grey, W, 5, W - 6, 1, H - 2, m, s);
        const double k = scannerK;
        if (m > 200 && s > 20 && s <= 50 && secondPass == 1)
            T = m - k * 2.7 * s;
        else if (oFlag == 1)
            T = m - k * 1.5197 * s;
        else if (m > 200 && s > 30 && mFlag == 1) {
            T = m - k * 1.6644 * s;
            // A lower threshold for the top rows. With k = 1, a mean of 210 and a deviation of 35,
            // T is 151.75 and topT 136.33, so a grey of 140 is dark further down but not at the
            // top.
            topT = m - k * 2.1048 * s;
            topThreshold = true;
        } else if (m > 200 && s > 30)
            T = m - k * 1.6644 * s;
        else if (m > 200 && s > 25.5)
            T = m - k * 0.9238 * s;
        else
            T = m - k * 0.6247 * s;
    }
    gridLineMask(regions, W, H, gridLineRaster);
    const std::vector<unsigned char>& onLine = gridLineRaster;
    // The picture is walked row by row here, unlike the column order in findTracks; appendColumns
    // has to close the collection before tracks are built. The end, W - 5, is exclusive.
    plots.beginColumns(5, W - 5);
    for (int y = 1; y <= H - 2; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * W;
        // A topT of 0 or less would find nothing, so the ordinary threshold then holds in the top
        // rows too.
        const double limit = topThreshold && topT > 0 && y < 220 ? topT : T;
        const int below = greysBelow(limit);
        const auto offer = [&](int x) {
            if (const int g = grey[row + x]; g < below && !onLine[row + x]) plots.offerInRows(x, y, g);
        };
        int x = 5;
#if defined(__SSE2__)
        // Most of a page is paper: sixteen greys at a time are passed over
        // where none is dark, the others offered one by one, in order.
        if (below > 0 && below <= 255) {
            // Holds the lightest grey still dark. The minimum of v and last equals v just where v
            // <= last, an unsigned test: with below 152, last is 151, so 151 matches and 152 does
            // not.
            const __m128i last = _mm_set1_epi8(static_cast<char>(below - 1));
            // Keeps the sixteen pixels within the last permitted column, W - 6.
            for (; x + 16 <= W - 5; x += 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(grey + row + x));
                if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, last), v)) == 0) continue;
                for (int i = x; i < x + 16; ++i) offer(i);
            }
        }
#endif
        // Finishes the row's remainder, or takes the whole row where no blocks were tried.
        for (; x <= W - 6; ++x) offer(x);
    }
    plots.appendColumns();
    buildTracks(tracks, plots);

    if (key) collectWithColourMask(key, px, W, H);
    // The final call sets the marks again, because the tracks of the earlier calls are gone.
    return marksFromCornerPoints(tracks, timing, frameTrack, W, H, corners);
}

// Draws the borders between cells as regions: halfway between neighbouring marks, and half a
// spacing beyond the outer ones. Type 2 runs down the sheet, type 1 across it.
void EvalImageProcessing::writeGridLines(const answer_key* key, int H)
{
    if (!key || !frameTrack) return;
    const int C = std::min(key->columnCount, kTableSize), R = std::min(key->rowCount, kTableSize);
    // The outer lines take their distance from the two marks nearest the edge, so fewer than two
    // cannot be drawn.
    if (C < 2 || R < 2) return;
    const double* cx = columnMarkX;
    const double* ry = rowMarkY;
    // Example: rows at 0.10 and 0.12 put the top line at 0.10 - 0.01 = 0.09.
    const double top = ry[0] - (ry[1] - ry[0]) / 2, bottom = ry[R - 1] + (ry[R - 1] - ry[R - 2]) / 2;
    const double left = cx[0] - (cx[1] - cx[0]) / 2, right = cx[C - 1] + (cx[C - 1] - cx[C - 2]) / 2;
    // A region of the same type found at the line's start is moved to the new ends, so a second
    // call updates lines it finds there instead of adding more. A line with an end that does not
    // map to the picture is skipped.
    const auto line = [&](double a1, double b1, double a2, double b2, int type) {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (!TracksDB::frameRelativeToPixel(frameTrack, a1, b1, x1, y1, H) ||
            !TracksDB::frameRelativeToPixel(frameTrack, a2, b2, x2, y2, H))
            return;
        th_region* r = regions.findRegionOnLine(x1, y1, type);
        if (!r) {
            r = regions.createRecord();
            if (!r) return;
            regions.add(r);
        }
        r->x1 = x1;
        r->x2 = x2;
        r->y1 = y1;
        r->y2 = y2;
        r->threshold = 50.0;
        r->type = type;
    };
    line(left, top, left, bottom, 2);
    // Three columns give four lines: the left one above, two midpoints and the right one.
    for (int n = 0; n < C; ++n) {
        const double x = n < C - 1 ? (cx[n] + cx[n + 1]) / 2 : right;
        line(x, top, x, bottom, 2);
    }
    line(left, top, right, top, 1);
    for (int n = 0; n < R; ++n) {
        const double y = n < R - 1 ? (ry[n] + ry[n + 1]) / 2 : bottom;
        line(left, y, right, y, 1);
    }
}

// Tries a collection that demands all three channels be dark, and takes it if this leaves the
// question field empty. Returns 0 when the tracks stay because the trial still had question marks
// or px is null, and 1 otherwise; both callers here ignore it.
int EvalImageProcessing::collectWithColourMask(const answer_key* key, const unsigned char* px, int W, int H)
{
    const Box questions = fieldBox(key, KEY_MODE_QUESTION, frameTrack, H);
    const Box letters = fieldBox(key, KEY_MODE_LETTERS, frameTrack, H);
    // With nothing in either field there is nothing to decide, so the tracks stay.
    if (countIn(tracks, questions) == 0 && countIn(tracks, letters) == 0) return 1;
    if (!px) return 0;

    // The grid lines are those the last pass left out, unless none was made
    // for a picture of this size.
    if (gridLineRaster.size() != static_cast<std::size_t>(W) * H) gridLineMask(regions, W, H, gridLineRaster);
    const std::vector<unsigned char>& onLine = gridLineRaster;
    // Dark: no channel above 200.
    const auto collect = [&](PlotsDB& into) {
        for (int y = 1; y <= H - 2; ++y) {
            const unsigned char* row = px + 3 * static_cast<std::ptrdiff_t>(y) * W;
            const unsigned char* lineRow = onLine.data() + static_cast<std::size_t>(y) * W;
            for (int x = 1; x <= W - 2;) {
                // Passing over a run must agree with the pixel test below, so both use 200. The
                // bound keeps the run inside the last column tested.
                if (x + kBrightRunPixels <= W - 1 && brightRun(row + 3 * static_cast<std::ptrdiff_t>(x), 200)) {
                    x += kBrightRunPixels;
                    continue;
                }
                // A run that is not all paper is tested pixel by pixel
                // before the next run is looked at.
                for (const int end = std::min(x + kBrightRunPixels, W - 1); x < end; ++x) {
                    const unsigned char* p = row + 3 * static_cast<std::ptrdiff_t>(x);
                    // One bright channel is enough to leave a pixel out: 180, 190, 210 is not
                    // dark. The plots carry grey 0, not the pixel's own.
                    if (p[0] <= 200 && p[1] <= 200 && p[2] <= 200 && !lineRow[x]) into.addPlot(x, y, 0);
                }
            }
        }
    };
    // The trial's tracks are the ones a fresh collection would make, so
    // they are kept when taken.
    trialTracks.reset();
    trialPlots.clear();
    collect(trialPlots);
    buildTracks(trialTracks, trialPlots);
    // Question marks that survive the colour test make the trial count for nothing, and the
    // existing tracks stay untouched.
    if (questions.valid() && countIn(trialTracks, questions) > 0) {
        trialTracks.reset();
        return 0;
    }
    // After this the row marks are gone until the caller looks for them again, which both callers
    // do next.
    plots.clear();
    timing.clear(tracks);
    tracks.reset();
    tracks.adopt(trialTracks);
    return 1;
}

} // namespace zembrik::engine
