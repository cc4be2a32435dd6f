/*
 * Turns small tracks near the left border of a sheet into a table of row marks and derives the
 * frame from it. checkTimeLines gathers candidates, orders them from top to bottom, keeps the
 * regular ones and fills the gaps; the frameFromRowMarks functions then need only the mean and
 * mean step of that table. marksFromCornerPoints goes the opposite way, from four corners to marks
 * and frame. They share one TimingMarks, whose rowMarkCount must be set beforehand and whose
 * marksInTrackList decides who releases the row marks.
 */
#include "analysis/timing_lines.h"

#include <algorithm>
#include <cmath>

namespace zembrik::engine {

namespace {

constexpr int kBins = 100;
constexpr int kCandidateScan = 90;
constexpr double kLeastMeanGap = 5.83;
constexpr double kNominalPitch = 5.84;
// The row constants are fractions of the mean height, the column one of the mean width: a height
// of 1000 puts the first row 41.9 pixels down and the next 14.98 further.
constexpr double kRowPitch = 0.0149759181781124;
constexpr double kFirstRowOffset = 0.0418994326123594;
constexpr double kColumnPitch = 0.0238526116314608;

// Values outside the bins are not counted.
void vote(int (&bins)[kBins], int value)
{
    if (value >= 0 && value < kBins) ++bins[value];
}

// The most frequent value, the smaller on a tie; 0 when nothing was counted.
int modalValue(const int (&bins)[kBins])
{
    int best = 0;
    for (int v = 1; v < kBins; ++v)
        if (bins[v] > bins[best]) best = v;
    return best;
}

double distance(double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by); }

struct Corners {
    double tlx, tly, trx, try_, blx, bly, brx, bry;
};

// The new record is taken before the old frame is released, so a failed createRecord leaves
// frameTrack as it was. The callers pass the side lengths in the order left, top, right, bottom.
pix_track* storeFrame(TracksDB& tracks, pix_track*& frameTrack, const Corners& c, double width, double height,
                      double distTopLeft[4])
{
    pix_track* frame = tracks.createRecord();
    if (!frame) return nullptr;
    tracks.releaseRecord(frameTrack);
    frameTrack = nullptr;
    frame->id = TracksDB::kFrameTrackId;
    frame->kind = 1;
    frame->pixelCount = 4;
    frame->topLeftX = c.tlx;
    frame->topLeftY = c.tly;
    frame->topRightX = c.trx;
    frame->topRightY = c.try_;
    frame->bottomLeftX = c.blx;
    frame->bottomLeftY = c.bly;
    frame->bottomRightX = c.brx;
    frame->bottomRightY = c.bry;
    frame->width = width;
    frame->height = height;
    frame->meanX = c.tlx + width / 2;
    frame->meanY = c.tly + height / 2;
    frame->distTop = distTopLeft[0];
    frame->distLeft = distTopLeft[1];
    frame->distBottom = distTopLeft[2];
    frame->distRight = distTopLeft[3];
    frame->meanGrey = 0;
    frameTrack = frame;
    return frame;
}

// Mean point and mean step of the non-null row marks; false with fewer than
// two.
bool rowMarkLine(const TimingMarks& marks, double& mx, double& my, double& ax, double& ay)
{
    mx = my = ax = ay = 0;
    int n = 0, steps = 0;
    const pix_track* previous = nullptr;
    const int count = std::min(marks.rowMarkCount, TimingMarks::kTableSize);
    for (int k = 0; k < count; ++k) {
        const pix_track* t = marks.rowMarkTracks[k];
        if (!t) continue;
        mx += t->meanX;
        my += t->meanY;
        ++n;
        // The steps add up to last minus first: y values 10, 16 and 22 give a step of 6. A null
        // entry in between makes one longer step.
        if (previous) {
            ax += t->meanX - previous->meanX;
            ay += t->meanY - previous->meanY;
            ++steps;
        }
        previous = t;
    }
    if (steps == 0) return false;
    mx /= n;
    my /= n;
    ax /= steps;
    ay /= steps;
    return true;
}

} // namespace

// Column marks are only forgotten, because the code that makes them appends them to the track
// list. rowMarkCount stays, and marksFromCornerPoints reads it right after this call.
void TimingMarks::clear(TracksDB& tracks)
{
    for (pix_track*& t : rowMarkTracks) {
        if (t && !marksInTrackList) tracks.releaseRecord(t);
        t = nullptr;
    }
    std::fill(std::begin(columnMarkTracks), std::end(columnMarkTracks), nullptr);
    marksInTrackList = false;
}

pix_track* pickTopmostCandidate(TimingMarks& marks)
{
    double bestY = 5000;
    int best = -1;
    for (int i = 0; i < marks.stripCandidateCount && i < TimingMarks::kTableSize; ++i) {
        const pix_track* t = marks.stripCandidates[i];
        // A later candidate must be higher by more than half a pixel: with 100.4 ahead of 100.0 in
        // the table, 100.4 goes first, so a gap can come out slightly negative.
        if (t && bestY - t->meanY > 0.5) {
            bestY = t->meanY;
            best = i;
        }
    }
    if (best < 0) return nullptr;
    pix_track* chosen = marks.stripCandidates[best];
    marks.stripCandidates[best] = nullptr;
    return chosen;
}

// Until the line tracks are removed near the end, a return of 0 leaves the list's members in
// place, though some may already have kind 16.
int checkTimeLines(TracksDB& tracks, TimingMarks& marks, int W, int H, int& timelineBorderX, bool squeezed)
{
    for (pix_track*& t : marks.rowMarkTracks) {
        if (t && !marks.marksInTrackList) tracks.releaseRecord(t);
        t = nullptr;
    }
    marks.marksInTrackList = false;
    marks.stripCandidateCount = 0;
    std::fill(std::begin(marks.stripCandidates), std::end(marks.stripCandidates), nullptr);
    if (!tracks.first) return 0;

    const int N = std::clamp(marks.rowMarkCount, 0, TimingMarks::kTableSize);
    int scanned = 0;
    for (pix_track* t = tracks.first; t && scanned < kCandidateScan; t = t->next, ++scanned) {
        if (t->pixelCount < 400 && t->meanX < 0.15 * W && t->meanY > 0.06 * H && t->meanY < 0.915 * H &&
            marks.stripCandidateCount < TimingMarks::kTableSize)
            marks.stripCandidates[marks.stripCandidateCount++] = t;
    }
    std::vector<pix_track*> ordered;
    while (pix_track* t = pickTopmostCandidate(marks)) ordered.push_back(t);
    if (ordered.empty() || N < 2) return 0;

    int xBins[kBins] = {}, widthBins[kBins] = {}, heightBins[kBins] = {};
    std::vector<int> xs;
    for (const pix_track* t : ordered) {
        vote(xBins, static_cast<int>(t->meanX));
        vote(widthBins, static_cast<int>(t->width));
        vote(heightBins, static_cast<int>(t->height));
        xs.push_back(static_cast<int>(t->meanX));
    }
    std::sort(xs.begin(), xs.end());
    // With 50 rows and 60 candidates this is the 26th x from the left, with only 20 candidates the
    // rightmost. The half pixel makes up for the cut-off fraction.
    const double stripX = xs[std::min<size_t>(N / 2, xs.size() - 1)] + 0.5;
    const int modalWidth = modalValue(widthBins);
    const int modalHeight = modalValue(heightBins);
    const double w = modalWidth + 0.5;
    timelineBorderX = static_cast<int>(stripX);

    const int leastStartPixels = squeezed ? 7 : 5;
    const pix_track* start = nullptr;
    // The start mark is the topmost candidate that stands out: level with its successor, too wide,
    // or heavy and to the right. At a modal width of 6, w is 6.5 and too wide means over 9.1. The
    // last candidate has no successor and cannot be the start.
    for (size_t i = 0; i + 1 < ordered.size() && !start; ++i) {
        const pix_track* g = ordered[i];
        const pix_track* h = ordered[i + 1];
        if (!(g->meanX > stripX - 0.6 * w && g->meanX < stripX + 1.5 * w && g->pixelCount >= leastStartPixels))
            continue;
        const bool sideBySide = std::fabs(g->meanY - h->meanY) < 2;
        const bool wideRight = g->meanX > stripX + 0.2 * w && g->meanX < stripX + 1.5 * w && g->width > 1.4 * w;
        const bool wideCentre = g->meanX > stripX - 0.2 * w && g->meanX < stripX + w && g->width > 1.4 * w;
        const bool heavy = g->meanX > stripX + 0.25 * w && g->meanX < stripX + 1.1 * w && g->pixelCount > 12;
        if (sideBySide || wideRight || wideCentre || heavy) start = g;
    }
    if (!start || start->meanY > 0.15 * H) return 0;

    std::vector<pix_track*> line;
    for (pix_track* g : ordered) {
        // Marks near the strip belong to the line; further right, up to two widths, only those
        // level with the start mark do, so that a displaced start mark is not lost.
        if (g->meanX > stripX - 0.6 * w &&
            (g->meanX < stripX + w ||
             (g->meanX < stripX + 2 * w && std::fabs(g->meanY - start->meanY) < g->height / 2)))
            line.push_back(g);
    }

    int gapBins[kBins] = {};
    for (size_t i = 1; i < line.size(); ++i) vote(gapBins, static_cast<int>(line[i]->meanY - line[i - 1]->meanY));
    const int G = modalValue(gapBins);
    // G divides below, so a modal gap of 0 has to end the check here.
    if (G == 0 || gapBins[G] == 0) return 0;

    int central = 0;
    for (const pix_track* g : line)
        if (std::fabs(g->meanX - stripX) < 0.6 * w) ++central;

    std::vector<double> keptX(line.size(), 0.0), keptY(line.size(), 0.0);
    double gapSum = 0, greySum = 0, driftSum = 0;
    int gapCount = 0, regular = 0, driftCount = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        pix_track* g = line[i];
        const double dy = i ? g->meanY - line[i - 1]->meanY : 0;
        const double dx = i ? g->meanX - line[i - 1]->meanX : 0;
        if (std::abs(static_cast<int>(g->width) - modalWidth) > 2 ||
            std::abs(static_cast<int>(g->height) - modalHeight) > 1)
            continue;
        if (i) {
            // The gap must be close to a multiple of G: with G at 6, gaps of 12 and 17 leave 0 and
            // 5 and pass, 9 leaves 3 and fails. It counts from the previous line mark, even a
            // rejected one.
            const int r = static_cast<int>(dy) % G;
            if (!(r < 2 || std::abs(r - G) < 2)) continue;
        }
        keptX[i] = g->meanX;
        keptY[i] = g->meanY;
        g->kind = 16;
        if (dy > 4 && dy < 8) {
            gapSum += dy;
            greySum += g->meanGrey;
            gapCount += 1;
            regular += 1;
        } else if (dy > 10 && dy < 14) {
            // A double gap adds twice the mean so far and counts as two, leaving the mean unmoved:
            // at a mean of 6, a gap of 12.6 adds 12. Only when it comes first does its own length
            // enter.
            gapSum += gapCount > 0 ? 2 * (gapSum / gapCount) : dy;
            greySum += 2 * g->meanGrey;
            gapCount += 2;
        } else if (dy > 16 && dy < 20) {
            gapSum += gapCount > 0 ? 3 * (gapSum / gapCount) : dy;
            greySum += 3 * g->meanGrey;
            gapCount += 3;
        }
        if (std::fabs(dx) < 0.6 * w) {
            driftSum += dx;
            driftCount += 1;
        }
    }
    double meanGap = 0, meanGrey = 0, meanDrift = 0;
    if (gapCount > 0) {
        meanGap = gapSum / gapCount;
        meanGrey = greySum / gapCount;
    }
    if (driftCount > 0) meanDrift = driftSum / driftCount;
    // With 50 rows at least 40 single gaps are needed. As N is at least 2, passing also means that
    // meanGap is above zero.
    if (regular < 0.8 * N) return 0;
    if (!squeezed && meanGap < kLeastMeanGap) meanGap = kLeastMeanGap;

    std::vector<double> X(N, 0.0), Y(N, 0.0);
    for (int k = 0; k < N; ++k) {
        // Rows are counted from the start mark, so one stray match does not shift the others. From
        // 60 with a gap of 6, row 3 expects 78: a mark at 79.2 is taken, one at 81 is not.
        const double expected = start->meanY + k * meanGap;
        Y[k] = expected;
        for (size_t j = 0; j < line.size(); ++j) {
            if (std::fabs(keptY[j] - expected) < meanGap / 2) {
                Y[k] = keptY[j];
                X[k] = keptX[j];
                break;
            }
        }
    }
    // An X of 0 means no mark was found. Row 0 is carried back from the first known row and the
    // rest follow their predecessor: with 20.4 in row 2 and a drift of 0.1, rows 0 and 1 get 20.2
    // and 20.3.
    int firstKnown = 0;
    while (firstKnown < N && X[firstKnown] == 0) ++firstKnown;
    if (firstKnown == N) firstKnown = 0;
    for (int k = 0; k < N; ++k) {
        if (X[k] != 0) continue;
        X[k] = k == 0 ? X[firstKnown] - firstKnown * meanDrift : X[k - 1] + meanDrift;
    }

    // The old marks are not read from here on. The new ones stay out of the list, so the table
    // owns them.
    for (pix_track* g : line) tracks.remove(g);
    for (int k = 0; k < N; ++k) {
        pix_track* t = tracks.createRecord();
        if (!t) return 0;
        t->meanX = stripX < 3 ? X[k] - 1 : X[k];
        t->meanY = Y[k];
        t->width = modalWidth;
        t->height = modalHeight;
        t->meanGrey = meanGrey;
        t->kind = 16;
        marks.rowMarkTracks[k] = t;
    }
    return central > N ? 2 : 1;
}

pix_track* frameFromRowMarks(TracksDB& tracks, const TimingMarks& marks, pix_track*& frameTrack, int W, int)
{
    double mx, my, ax, ay;
    if (!rowMarkLine(marks, mx, my, ax, ay)) return nullptr;
    // The corners lie beyond the outer marks: 51 even marks reach 25 steps from the mean and h is
    // 26, a whole step more; 50 marks reach 24.5 and h is 25.
    const int h = (marks.rowMarkCount + 1) / 2;
    const double L = std::hypot(ax, ay);
    const double sine = ax / L;
    Corners c{};
    c.tlx = mx - h * ax;
    c.tly = my - h * ay;
    c.blx = mx + h * ax;
    c.bly = my + h * ay;
    const int inset = W / 15; // whole pixels on purpose
    c.trx = W + c.tlx - inset;
    c.brx = W + c.blx - inset;
    c.try_ = c.tly - sine * c.trx;
    c.bry = c.bly - sine * c.trx;
    double edges[4] = {distance(c.tlx, c.tly, c.blx, c.bly), distance(c.trx, c.try_, c.tlx, c.tly),
                       distance(c.trx, c.try_, c.brx, c.bry), distance(c.blx, c.bly, c.brx, c.bry)};
    const double width = static_cast<double>(std::lround((edges[1] + edges[3]) / 2));
    const double height = static_cast<double>(std::lround((edges[0] + edges[2]) / 2));
    return storeFrame(tracks, frameTrack, c, width, height, edges);
}

pix_track* frameFromRowMarksSqueezed(TracksDB& tracks, const TimingMarks& marks, pix_track*& frameTrack, int W, int,
                                     double& squeezeRatioY, double squeezeRatioX)
{
    double mx, my, ax, ay;
    if (!rowMarkLine(marks, mx, my, ax, ay)) return nullptr;
    const int N = marks.rowMarkCount;
    const int h = (N + 1) / 2;
    const double L = std::hypot(ax, ay);
    const double sine = ax / L, cosine = ay / L;
    // This equals L over the nominal pitch, since cosine is ay over L: a mean step of 5.256 gives
    // 0.9.
    squeezeRatioY = ay / (kNominalPitch * cosine);
    double frameWidth = W - W / 15.0;
    frameWidth = squeezeRatioX > 0 ? (squeezeRatioX / cosine) * frameWidth : (frameWidth - 1.5) * squeezeRatioY;
    const double frameHeight = (N + 1) * kNominalPitch * squeezeRatioY;
    Corners c{};
    c.tlx = mx - h * ax;
    c.tly = my - h * ay;
    c.blx = mx + h * ax;
    c.bly = my + h * ay;
    c.trx = c.tlx + cosine * frameWidth;
    c.try_ = c.tly - sine * frameHeight;
    c.brx = c.blx + cosine * frameWidth;
    c.bry = c.bly - sine * frameHeight;
    double edges[4] = {distance(c.tlx, c.tly, c.blx, c.bly), distance(c.trx, c.try_, c.tlx, c.tly),
                       distance(c.trx, c.try_, c.brx, c.bry), distance(c.blx, c.bly, c.brx, c.bry)};
    return storeFrame(tracks, frameTrack, c, (edges[1] + edges[3]) / 2, (edges[0] + edges[2]) / 2, edges);
}

pix_track* marksFromCornerPoints(TracksDB& tracks, TimingMarks& marks, pix_track*& frameTrack, int W, int H,
                                 const std::vector<cv::Point2f>& corners)
{
    if (corners.size() != 4) return nullptr;
    const cv::Point2d P0 = corners[0], P1 = corners[1], P2 = corners[2], P3 = corners[3];
    const double top = cv::norm(P0 - P1), left = cv::norm(P0 - P2);
    const double bottom = cv::norm(P2 - P3), right = cv::norm(P1 - P3);
    // Tested before anything is touched; for an image of positive size the least lengths also keep
    // the divisions below away from zero.
    if (!(std::fabs(top - bottom) < 1.5 && std::fabs(left - right) < 1.5 && top > 0.8 * W && left > 0.9 * H))
        return nullptr;
    const cv::Point2d ut = (P1 - P0) / top, ub = (P3 - P2) / bottom, ul = (P2 - P0) / left;
    const double meanHeight = (left + right) / 2, meanWidth = (top + bottom) / 2;

    const auto makeMark = [&](cv::Point2d at, int kind) {
        pix_track* t = tracks.createRecord();
        if (!t) return t;
        t->meanX = at.x;
        t->meanY = at.y;
        t->width = t->height = 6;
        t->meanGrey = 65;
        t->kind = kind;
        tracks.add(t);
        return t;
    };
    marks.clear(tracks);
    // Must follow clear, which needs the old flag and resets it. Set before the first mark is
    // made, so after a return halfway the list owns those already appended.
    marks.marksInTrackList = true;
    const int N = std::clamp(marks.rowMarkCount, 0, TimingMarks::kTableSize);
    const double r = kRowPitch * meanHeight;
    cv::Point2d rowMark = P0 + kFirstRowOffset * meanHeight * ul;
    rowMark.x -= r;
    for (int k = 0; k < N; ++k, rowMark += r * ul)
        if (!(marks.rowMarkTracks[k] = makeMark(rowMark, 16))) return nullptr;

    const double c = kColumnPitch * meanWidth;
    // The left edge turned by a quarter: pointing straight down, (0, 1), it becomes (1, 0),
    // pointing right.
    const cv::Point2d across(ul.y, -ul.x);
    cv::Point2d columnMark(P2.x, P0.y);
    for (int j = 0; j < TimingMarks::kColumnMarkCount; ++j, columnMark += c * across)
        if (!(marks.columnMarkTracks[j] = makeMark(columnMark, 2))) return nullptr;
    if (N == 0) return nullptr;

    // The frame reaches one row pitch beyond the corners on both sides: 800 between them and a
    // pitch of 15 give 830.
    const double firstWidth = 2 * r + meanWidth;
    const cv::Point2d TL = cv::Point2d(marks.rowMarkTracks[0]->meanX, marks.rowMarkTracks[0]->meanY) - r * ul;
    const cv::Point2d TR = TL + firstWidth * ut;
    const cv::Point2d BL = cv::Point2d(marks.rowMarkTracks[N - 1]->meanX, marks.rowMarkTracks[N - 1]->meanY) + r * ul;
    const cv::Point2d BR = BL + firstWidth * ub;
    const double width = (cv::norm(TR - TL) + cv::norm(BR - BL)) / 2;
    const double height = (cv::norm(TL - BL) + cv::norm(TR - BR)) / 2;
    double distances[4] = {height, width, height, width};
    pix_track* frame = storeFrame(tracks, frameTrack, Corners{TL.x, TL.y, TR.x, TR.y, BL.x, BL.y, BR.x, BR.y}, width,
                                  height, distances);
    if (!frame) return nullptr;
    for (int k = 0; k < N; ++k) TracksDB::computeEdgeDistances(frame, marks.rowMarkTracks[k]);
    for (int j = 0; j < TimingMarks::kColumnMarkCount; ++j)
        TracksDB::computeEdgeDistances(frame, marks.columnMarkTracks[j]);
    return frame;
}

} // namespace zembrik::engine
