/*
 * Measures where a scanned sheet's timing marks and answer grid lie, working on tracks, the groups
 * of joined dark pixels, and on column and row positions kept as fractions of the frame.
 * setupFormTimelines has to run first, since it fills columnMarkX and rowMarkY and writes the
 * counts into the key that measureGridShift and fitGridColumns read. Those two call
 * collectFieldMarks, which empties plots, timing and tracks and collects the answer fields afresh,
 * so track pointers taken earlier must not be used after them. measureGridShift turns what it
 * finds into a pixel shift, while fitGridColumns moves the columns themselves. The strip and frame
 * searches work on whatever tracks the caller last built.
 */
#include "analysis/corner_search.h"
#include "evaluate/eval_image_processing.h"

#include "common/statistics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace zembrik::engine {

namespace {

constexpr int kBins = 100;
// Bounds the tracks looked at, not those accepted, so candidates further down the list are not
// seen.
constexpr int kCandidateScan = 90;
// Bin i stands for the shift i - 5: a shift of -5 goes to bin 0 and 4 to bin 9, while 5 has no bin
// and is not counted.
constexpr int kShiftLow = -5;
constexpr int kShiftBins = 10; // offsets -5..4
// Upper limit on the greys that enter the mean in removeFaintSmallTracks; the removal itself still
// visits the whole list.
constexpr int kFaintTableSize = 5000;
// The grid fit counts marks no larger than a bubble, wants this many of them,
// and moves the columns only when one moves by this much of a pitch.
constexpr double kFitMarkSide = 9;
constexpr int kFitLeastMarks = 12;
constexpr double kFitLeastMove = 0.15;
// It must seat this many more marks than the grid did, and a quarter more.
constexpr int kFitLeastGain = 4;

// Values outside 0..99 are dropped without a sign, so a width of 120 pixels has no say in the
// mode.
void vote(int (&bins)[kBins], int value)
{
    if (value >= 0 && value < kBins) ++bins[value];
}

// Half up, then toward zero: a track without pixels keeps its -1 mean and
// lands on 0, as it always has.
int TruncatedHalfUp(double v) { return static_cast<int>(std::trunc(v + 0.5)); }

// On a tie the smaller value wins, because a later bin must be strictly higher: four votes each
// for 7 and 9 give 7. Without votes the result is 0.
int modalValue(const int (&bins)[kBins])
{
    int best = 0;
    for (int v = 1; v < kBins; ++v)
        if (bins[v] > bins[best]) best = v;
    return best;
}

// The track's place and size as fractions of the frame, in its own choice.
answer_key_choice* giveGeometry(pix_track* t)
{
    // A choice the track already has is filled again, so repeated calls make no second one.
    if (!t->choice) t->choice = AnswerKeyDB::newChoice();
    answer_key_choice* c = t->choice;
    if (!c) return nullptr;
    const double across = t->distLeft + t->distRight;
    const double down = t->distTop + t->distBottom;
    // A frame without extent would divide by zero. The choice then comes back with its earlier
    // geometry, and callers still treat it as found.
    if (across == 0 || down == 0) return c;
    // Example: 50 pixels to the left edge and 150 to the right give 50 / 200 = 0.25.
    c->centreX = t->distLeft / across;
    c->centreY = t->distTop / down;
    c->width = t->width / across;
    c->height = t->height / down;
    return c;
}

void markChoice(answer_key_choice* c, int itemNumber, int type)
{
    c->itemNumber = itemNumber;
    c->type = type;
    // Cells are counted from 1 where grid positions are used as indexes, so 0 marks a choice that
    // belongs to no cell.
    c->gridX = c->gridY = 0;
    c->valueCode = 1;
    c->label[0] = '\0';
}

// A run of column indexes whose x positions are read from one grid row of the key. In {15, 42, 29,
// 1} index 15 reads the cell at gridX 16, gridY 29, and index 42 the one at gridX 43.
struct ColumnRun {
    int first, last; // j range, inclusive
    int gridY;       // 0: the row mark count
    int gridXOffset; // gridX = j + offset
};

} // namespace

// Gives the strip's x and the usual mark width, both in pixels, from small tracks near the left
// edge. Without candidates both come out as 0.5, not 0, which the caller's strip limit then builds
// on.
void EvalImageProcessing::findTimingStrip(int W, int H, double& stripX, double& stripWidth)
{
    // The candidate table is scratch space: it is emptied here and again at the end, so no track
    // pointers stay behind when the caller drops the tracks.
    timing.stripCandidateCount = 0;
    std::fill(std::begin(timing.stripCandidates), std::end(timing.stripCandidates), nullptr);
    int scanned = 0;
    for (pix_track* t = tracks.first; t && scanned < kCandidateScan; t = t->next, ++scanned)
        if (t->pixelCount < 400 && t->meanX < 0.15 * W && t->meanY > 0.07 * H && t->meanY < 0.915 * H &&
            timing.stripCandidateCount < TimingMarks::kTableSize)
            timing.stripCandidates[timing.stripCandidateCount++] = t;
    std::vector<pix_track*> ordered;
    while (pix_track* t = pickTopmostCandidate(timing)) ordered.push_back(t);

    int widthBins[kBins] = {};
    std::vector<int> xs;
    for (const pix_track* t : ordered) {
        vote(widthBins, static_cast<int>(t->width));
        xs.push_back(static_cast<int>(t->meanX));
    }
    // Sorting makes the pick a middle value, so a few stray tracks to either side do not move the
    // strip.
    std::sort(xs.begin(), xs.end());
    // The index is half the expected row marks, not half of those found, and is held to the last
    // entry: with rowMarkCount 60, 41 candidates give xs[30], but 20 give xs[19].
    const std::size_t at = static_cast<std::size_t>(std::max(0, rowMarkCount / 2));
    stripX = (xs.empty() ? 0 : xs[std::min(at, xs.size() - 1)]) + 0.5;
    stripWidth = modalValue(widthBins) + 0.5;
    timing.stripCandidateCount = 0;
    std::fill(std::begin(timing.stripCandidates), std::end(timing.stripCandidates), nullptr);
}

// First joins the tall pieces of a broken frame into one track, then picks the track with the most
// pixels among those that pass the strict shape test. It changes the track list on the way, by
// merging and by removing tiny tracks, so later readers see the reduced list.
pix_track* EvalImageProcessing::findFrameBlob(int W, int H)
{
    const auto tallBox = [&](pix_track* t) { return t->height > 0.2 * H && looseFrameShape(t, W, H); };
    for (pix_track* q = tracks.first; q; q = q->next) {
        if (!tallBox(q)) continue;
        for (pix_track* r = q->next; r;) {
            // Taken before the merge, after which r may no longer be in the list.
            pix_track* next = r->next;
            if (tallBox(r)) {
                pix_track* kept = tracks.mergeTracks(q, r);
                // The older track stays; should it be r, the walk goes on from it.
                if (kept != q) {
                    q = kept;
                    next = kept->next;
                }
            }
            r = next;
        }
    }
    // On wider pictures the limit becomes 1, so tracks one pixel wide or high are removed below.
    // The value is not put back afterwards.
    if (W > 700) minTrackSize = 1;
    pix_track* best = nullptr;
    int bestCount = 0;
    for (pix_track* t = tracks.first; t;) {
        pix_track* next = t->next;
        // Merging may have changed the figures, so they are worked out again before the size tests
        // read them.
        TracksDB::computeTrackStats(t);
        if (t->pixelCount > bestCount && t->width > 0.3 * W && t->height > 0.2 * H && strictFrameShape(t, W, H)) {
            best = t;
            bestCount = t->pixelCount;
        }
        // The current best is exempt from removal, as its pointer is what gets returned.
        if (t != best && (minTrackSize >= t->width || minTrackSize >= t->height)) tracks.remove(t);
        t = next;
    }
    return best;
}

// Ratio of the frame's measured width to the width expected at this scale; 0 means not measured.
// Example: with W = 827 the scale is 1/3, so 2146 becomes 715.3, and a blob 680 wide gives 0.951,
// which findTracks takes as squeezed.
double EvalImageProcessing::measureSqueezeX(int W, int H, int code)
{
    // Leaves before findFrameBlob, so for this code the tracks are neither merged nor thinned out
    // either.
    if (code == 70) return 0;
    const double expected = code == 64 ? 2171 : 2146;
    const pix_track* blob = findFrameBlob(W, H);
    if (!blob) return 0;
    return blob->width / ((W / 2481.0) * expected);
}

// Rebuilds tracks from the dark pixels inside the boxes of the given fields. False means there was
// no key, no picture or none of the items, and by then the old plots and tracks are already gone.
// True promises no tracks: the boxes may have mapped to nothing.
bool EvalImageProcessing::collectFieldMarks(const answer_key* key, std::initializer_list<int> itemModes, int W, int H,
                                            const unsigned char* grey)
{
    plots.clear();
    // Timing holds pointers to tracks, so it is cleared while they still exist.
    timing.clear(tracks);
    tracks.reset();
    if (!key || !grey) return false;

    struct Box {
        int x1, y1, x2, y2;
    };
    std::vector<Box> boxes;
    // Kept apart from the box list, since an item can be found and yet have no usable box on the
    // picture.
    bool anyItem = false;
    for (int itemMode : itemModes) {
        const answer_key_item* item = AnswerKeyDB::findItem(key, itemMode, 1);
        if (!item) continue;
        anyItem = true;
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        AnswerKeyDB::choiceExtent(item, minX, minY, maxX, maxY);
        Box b{};
        if (minX < 1 && minY < 1 && TracksDB::frameRelativeToPixel(frameTrack, minX, minY, b.x1, b.y1, H) &&
            TracksDB::frameRelativeToPixel(frameTrack, maxX, maxY, b.x2, b.y2, H)) {
            // Enlarged by 5 pixels and kept on the picture.
            b = {std::max(0, b.x1 - 5), std::max(0, b.y1 - 5), std::min(W, b.x2 + 5), std::min(H, b.y2 + 5)};
            // The second corner is exclusive from here on. A box clipped down to nothing is
            // dropped.
            if (b.x1 < b.x2 && b.y1 < b.y2) boxes.push_back(b);
        }
    }
    if (!anyItem) return false;

    std::size_t sampled = 0;
    for (const Box& b : boxes) sampled += static_cast<std::size_t>(b.x2 - b.x1) * (b.y2 - b.y1);
    // A pixel shared by two boxes counts twice in this sample, though it is plotted once below.
    std::vector<unsigned char> sample;
    sample.reserve(sampled);
    for (const Box& b : boxes)
        for (int y = b.y1; y < b.y2; ++y) {
            const unsigned char* row = grey + static_cast<std::ptrdiff_t>(y) * W;
            sample.insert(sample.end(), row + b.x1, row + b.x2);
        }
    double m = 0, s = 0;
    zembrik::MeanAndStdDev(sample.data(), static_cast<int>(sample.size()), m, s);
    // Example: a mean of 220, a deviation of 30 and a scannerK of 2 give T = 160, so greys 0 to
    // 159 are collected.
    const double T = m - s * scannerK;
    // Overlapping boxes give each pixel once.
    std::vector<unsigned char> taken(static_cast<std::size_t>(W) * H, 0);
    for (const Box& b : boxes)
        for (int y = b.y1; y < b.y2; ++y)
            for (int x = b.x1; x < b.x2; ++x) {
                unsigned char& seen = taken[static_cast<std::size_t>(y) * W + x];
                if (seen) continue;
                seen = 1;
                const int g = grey[static_cast<std::ptrdiff_t>(y) * W + x];
                if (T > g) plots.addPlot(x, y, g);
            }
    tracks.groupMergeAndRemoveNoise8(plots);
    return true;
}

// Compares each matched mark with the cell it belongs to and averages the whole-pixel differences
// into timelineShiftX and timelineShiftY. It needs the mark arrays and the key's counts from
// setupFormTimelines.
void EvalImageProcessing::measureGridShift(const answer_key* key, int W, int H, const unsigned char* grey,
                                           const std::vector<cv::Point2f>* corners)
{
    // On failure the shifts keep their previous values, because they are set to 0 only after this
    // line.
    if (!collectFieldMarks(key, {KEY_MODE_NUMBER, KEY_MODE_BINARY, KEY_MODE_SESSION}, W, H, grey)) return;

    timelineShiftX = timelineShiftY = 0;
    // An existing frame is kept. Otherwise one is derived from the corner points if given, or from
    // the row marks.
    if (!frameTrack) {
        if (corners)
            marksFromCornerPoints(tracks, timing, frameTrack, W, H, *corners);
        else
            frameFromRowMarks(tracks, timing, frameTrack, W, H);
    }
    if (!frameTrack) return;

    int xVotes[kShiftBins] = {}, yVotes[kShiftBins] = {};
    const int columns = std::min(key->columnCount, kTableSize), rows = std::min(key->rowCount, kTableSize);
    for (pix_track* t = tracks.first; t; t = t->next) {
        if (t->kind == 16 || t->kind == 2) continue;
        TracksDB::computeEdgeDistances(frameTrack, t);
        int rejected = 0;
        const int type = layouts.answerKeys().matchNumberMark(t, key, rejected, columnMarkX, rowMarkY);
        if (!((type == CHOICE_TYPE_NUMBER || type == CHOICE_TYPE_BINARY || type == CHOICE_TYPE_SESSION) &&
              t->pixelCount > shiftVoteMinPixels) ||
            !t->choice)
            continue;
        const int gx = t->choice->gridX, gy = t->choice->gridY;
        // Grid positions count from 1 and are used as index + 1 below, so both ends are checked
        // before the arrays are read.
        if (gx < 1 || gx > columns || gy < 1 || gy > rows) continue;
        int cx = 0, cy = 0;
        if (!TracksDB::frameRelativeToPixel(frameTrack, columnMarkX[gx - 1], rowMarkY[gy - 1], cx, cy, H)) continue;
        // Example: a meanX of 103.6 becomes 104; against a cell centre at 102 that is a shift of
        // 2, which votes in bin 7.
        const int dx = TruncatedHalfUp(t->meanX) - cx, dy = TruncatedHalfUp(t->meanY) - cy;
        // The axes vote apart: a mark too far off in x can still count in y.
        if (dx >= kShiftLow && dx < kShiftLow + kShiftBins) ++xVotes[dx - kShiftLow];
        if (dy >= kShiftLow && dy < kShiftLow + kShiftBins) ++yVotes[dy - kShiftLow];
    }
    const int most = std::max(*std::max_element(std::begin(xVotes), std::end(xVotes)),
                              *std::max_element(std::begin(yVotes), std::end(yVotes)));
    // One bin on either axis must reach 8 votes; otherwise both shifts stay 0. Once one axis gets
    // there, the other is averaged too.
    if (most <= 7) return;
    // Mean shift weighted by votes: 8 votes for 1 and 2 votes for 2 give 12 / 10 = 1.2. An axis
    // without votes keeps its 0.
    const auto weighted = [](const int(&votes)[kShiftBins], double& out) {
        double sum = 0, total = 0;
        for (int i = 0; i < kShiftBins; ++i) {
            sum += (i + kShiftLow) * votes[i];
            total += votes[i];
        }
        if (total > 0) out = sum / total;
    };
    weighted(xVotes, timelineShiftX);
    weighted(yVotes, timelineShiftY);
}

// Looks for a straight-line correction, offset + slope * x, that brings the columns onto the marks
// found, and applies it if clearly better than the grid as it stands. It overwrites columnMarkX,
// so grid lines should be drawn after it.
void EvalImageProcessing::fitGridColumns(const answer_key* key, int W, int H, const unsigned char* grey)
{
    // Set before the early returns, so that giving up leaves a correction of zero.
    gridFitOffset = gridFitSlope = 0;
    if (!frameTrack ||
        !collectFieldMarks(key, {KEY_MODE_QUESTION, KEY_MODE_NUMBER, KEY_MODE_BINARY, KEY_MODE_SESSION, KEY_MODE_SET},
                           W, H, grey))
        return;
    const int columns = std::min(key->columnCount, kTableSize), rows = std::min(key->rowCount, kTableSize);
    // Also keeps the divisions by columns - 1 and rows - 1 below away from zero.
    if (columns < 3 || rows < 2) return;
    // Average spacing between the end columns: 41 columns from 0.1 to 0.9 give 0.8 / 40 = 0.02.
    const double pitch = (columnMarkX[columns - 1] - columnMarkX[0]) / (columns - 1);
    const double rowPitch = (rowMarkY[rows - 1] - rowMarkY[0]) / (rows - 1);
    // Written as a negation so that a NaN pitch is turned away as well.
    if (!(pitch > 0) || !(rowPitch > 0)) return;

    // Marks of bubble size: where each lies across the frame, and its row.
    struct Mark {
        double x;
        int row;
    };
    std::vector<Mark> marks;
    for (pix_track* t = tracks.first; t; t = t->next) {
        if (t->pixelCount <= shiftVoteMinPixels || t->width > kFitMarkSide || t->height > kFitMarkSide) continue;
        TracksDB::computeEdgeDistances(frameTrack, t);
        const double across = t->distLeft + t->distRight, down = t->distTop + t->distBottom;
        if (across <= 0 || down <= 0) continue;
        const double y = t->distTop / down;
        int row = 0;
        for (int j = 1; j < rows; ++j)
            if (std::fabs(rowMarkY[j] - y) < std::fabs(rowMarkY[row] - y)) row = j;
        // Marks about midway between two rows are dropped: with a row pitch of 0.02 a mark must
        // lie within 0.008 of its row.
        if (std::fabs(rowMarkY[row] - y) < 0.4 * rowPitch) marks.push_back({t->distLeft / across, row});
    }

    // The bubble column a mark lies nearest, with the columns moved by the
    // line; -1 when it lies 0.4 pitch or more from any, or off the bubbles.
    const auto nearestColumn = [&](const Mark& m, double offset, double slope, double& off) {
        int column = 0;
        double best = 1e9;
        for (int i = 0; i < columns; ++i)
            if (const double d = std::fabs(columnMarkX[i] + offset + slope * columnMarkX[i] - m.x); d < best) {
                best = d;
                column = i;
            }
        off = best;
        if (best >= 0.4 * pitch) return -1;
        // The array indexes start at 0 but the key's cells at 1. The lookup goes through
        // cellIndex, so this lambda is called only once cells has been set up for the key.
        const answer_key_choice* c = cellIndex.find(key, column + 1, m.row + 1);
        if (!c || !(c->type == CHOICE_TYPE_QUESTION || c->type == CHOICE_TYPE_NUMBER || c->type == CHOICE_TYPE_BINARY ||
                    c->type == CHOICE_TYPE_SESSION || c->type == CHOICE_TYPE_SET))
            return -1;
        return column;
    };
    // Marks that sit well on a bubble column.
    const auto seated = [&](double offset, double slope) {
        // Stricter than the matching itself: 0.2 of a pitch instead of 0.4, so a mark may help the
        // fit without counting as seated.
        int n = 0;
        double off = 0;
        for (const Mark& m : marks) n += nearestColumn(m, offset, slope, off) >= 0 && off < 0.2 * pitch;
        return n;
    };

    // A line through the marks' offsets from their nearest bubble column,
    // taken again with the columns it moves: a frame wider or narrower than
    // the grid it stands for leaves the far columns half a pitch out.
    const ScopedCellIndex cells(cellIndex, key);
    double offset = 0, slope = 0;
    // Each round uses the last line just to decide which column a mark belongs to. The offsets are
    // measured from the unmoved columns, so the new line replaces the old one and is not added to
    // it.
    for (int round = 0; round < 4; ++round) {
        double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0, least = 1, most = 0;
        for (const Mark& m : marks) {
            double off = 0;
            const int column = nearestColumn(m, offset, slope, off);
            if (column < 0) continue;
            const double x = columnMarkX[column], r = m.x - x;
            n += 1;
            sx += x;
            sy += r;
            sxx += x * x;
            sxy += x * r;
            least = std::min(least, x);
            most = std::max(most, x);
        }
        // Too few marks, or marks over less than half the grid, tell no
        // slope to carry across it.
        if (n < kFitLeastMarks || most - least < (columns - 1) / 2.0 * pitch) return;
        // Zero when the marks share one x, where a slope would mean dividing by zero.
        const double spread = n * sxx - sx * sx;
        if (spread <= 0) return;
        // Least squares. As arithmetic alone, columns 0.2 and 0.8 with offsets 0.002 and 0.008
        // give (2 * 0.0068 - 1 * 0.01) / 0.36 = 0.01, and an offset of 0.
        slope = (n * sxy - sx * sy) / spread;
        offset = (sy - slope * sx) / n;
    }
    // A sheet whose grid already fits keeps it as it is; a move that seats
    // no more marks than the grid did is none.
    const double worst =
        std::max(std::fabs(offset + slope * columnMarkX[0]), std::fabs(offset + slope * columnMarkX[columns - 1]));
    // Both counts use the same marks and limits. With 20 seated before, at least 25 are needed
    // after; with 8 before, 12.
    const int before = seated(0, 0), after = seated(offset, slope);
    if (worst < kFitLeastMove * pitch || after < before + std::max(kFitLeastGain, before / 4)) return;
    // Stored before the loop, as fittedColumn is handed just the column and no line.
    gridFitOffset = offset;
    gridFitSlope = slope;
    for (int i = 0; i < columns; ++i) columnMarkX[i] = match.columnMarkSeenX[i] = fittedColumn(columnMarkX[i]);
}

// Fills the row positions from the row marks found and the column positions from the key's cells,
// or from column marks for code 70, and writes both counts into the key. Returns 1 in each case,
// even without a key.
int EvalImageProcessing::setupFormTimelines(answer_key* key)
{
    markMeanGrey = 0;
    if (!key) return 1;
    const int code = key->keyNumber;
    // For other codes both counts end as 0, which makes fitGridColumns and writeGridLines stop
    // early.
    const bool builtIn = code == 68 || code == 58 || code == 60 || code == 64 || code == 70;
    int rows = 0, columns = 0;
    if (builtIn) {
        const int last = std::min(code == 64 ? 61 : rowMarkCount, kTableSize);
        for (int j = 0; j < last; ++j) {
            pix_track* t = timing.rowMarkTracks[j];
            if (!t) continue;
            // Reads the track's edge distances, so these must have been computed against the frame
            // beforehand.
            answer_key_choice* c = giveGeometry(t);
            if (!c) continue;
            markChoice(c, j + 1, 16);
            markMeanGrey += t->meanGrey;
            rowMarkY[j] = match.rowMarkSeenY[j] = c->centreY;
            ++rows;
        }
    }
    // A cell the key lacks, or an index past the table, is passed over and not counted.
    const auto fromKey = [&](int j, int gridX, int gridY) {
        const answer_key_choice* c = AnswerKeyDB::findChoiceAtCell(key, gridX, gridY);
        if (!c || j >= kTableSize) return;
        columnMarkX[j] = match.columnMarkSeenX[j] = c->centreX;
        ++columns;
    };
    std::vector<ColumnRun> runs;
    switch (code) {
    case 68:
        // Indexes 0 to 13 come from grid row 20, index 14 from the last row, and 15 to 42 from row
        // 29.
        runs = {{0, 13, 20, 1}, {14, 14, 0, 1}, {15, 42, 29, 1}};
        break;
    case 58:
        runs = {{0, 9, 20, 1}, {10, 10, 0, 1}, {11, 24, 29, 1}, {25, 25, 0, 1}, {26, 39, 29, 1}};
        break;
    case 60:
        runs = {{0, 9, 0, 1}};
        break;
    case 64:
        runs = {{0, 0, 29, 1}, {1, 40, 61, 1}};
        break;
    default:
        break;
    }
    for (const ColumnRun& run : runs)
        for (int j = run.first; j <= run.last; ++j)
            fromKey(j, j + run.gridXOffset, run.gridY ? run.gridY : rowMarkCount);
    // Here the columns are measured on the sheet instead of read from the key, and pass through
    // fittedColumn.
    if (code == 70)
        for (int j = 0; j < TimingMarks::kColumnMarkCount; ++j) {
            pix_track* t = timing.columnMarkTracks[j];
            if (!t) continue;
            answer_key_choice* c = giveGeometry(t);
            if (!c) continue;
            markChoice(c, j + 1, 2);
            columnMarkX[j] = match.columnMarkSeenX[j] = fittedColumn(c->centreX);
            ++columns;
        }
    // Turns the sum into a mean; without row marks it stays 0.
    if (rows > 0) markMeanGrey /= rows;
    key->columnCount = columns;
    key->rowCount = rows;
    return 1;
}

// Removes specks clearly lighter than the larger marks around them, and returns how many went.
// With a mean of 90 and a deviation of 10 the limit is 120: a 5-pixel track of grey 130 goes, a
// 13-pixel one stays.
int EvalImageProcessing::removeFaintSmallTracks()
{
    // Fixed pixel bounds that do not scale with the picture: right of x 106 and above y 225.
    const auto inArea = [](const pix_track* t) { return t->meanX > 106 && t->meanY < 225; };
    std::vector<double> greys;
    for (const pix_track* t = tracks.first; t; t = t->next)
        if (inArea(t) && t->pixelCount > 12 && static_cast<int>(greys.size()) < kFaintTableSize)
            greys.push_back(t->meanGrey);
    double m = 0, s = 0;
    zembrik::MeanAndStdDev(greys.data(), static_cast<int>(greys.size()), m, s);
    int removed = 0;
    for (pix_track* t = tracks.first; t;) {
        // Read first, since t may be removed.
        pix_track* next = t->next;
        if (inArea(t) && t->meanGrey > m + 3 * s && t->pixelCount <= 12) {
            tracks.remove(t);
            ++removed;
        }
        t = next;
    }
    return removed;
}

} // namespace zembrik::engine
