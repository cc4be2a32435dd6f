/*
 * Finds the four corner landmarks of a scanned sheet: dark pixels of a reduced work image are
 * collected as plots, grouped into tracks, and the tracks tested for size, place and spacing. The
 * top and bottom bands are searched for marks and squares first, then the whole image for the
 * timing frame. The searches share one list of plots and one of tracks, so both are emptied before
 * a new collection, and a track pointer must not be used past that. Found points are scaled to
 * form-image pixels; readingCorners turns them into reading positions on a 290 by 410 grid.
 */
#include "analysis/corner_search.h"

#include "analysis/bgr_greys.h"
#include "common/statistics.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace zembrik::engine {

namespace {

double distance(const pix_track* a, const pix_track* b) { return std::hypot(a->meanX - b->meanX, a->meanY - b->meanY); }

// Carries a work-image position over to the form image, each axis by its own ratio. With 1240 form
// columns over 290 work columns the factor is about 4.276, so x = 100 becomes about 427.6. The
// work size must not be zero.
cv::Point2f scaled(double x, double y, int imageCols, int imageRows, int workCols, int workRows)
{
    const float sx = static_cast<float>(static_cast<double>(imageCols) / workCols);
    const float sy = static_cast<float>(static_cast<double>(imageRows) / workRows);
    return {static_cast<float>(x) * sx, static_cast<float>(y) * sy};
}

// Corners in the order top-left, top-right, bottom-left, bottom-right, measured on a page of width
// by height pixels. The sets use different page sizes, so a corner means something only when
// divided by its own set's size.
struct ReferenceSet {
    cv::Point2f corners[4];
    float width, height;
};

// Layouts 1 to 4: corner squares, small marks, the timing frame, the top
// marks with the frame's lower corners.
const ReferenceSet kReferenceSets[4] = {
    {{{231, 68}, {2331, 68}, {231, 3407}, {2331, 3407}}, 2481, 3509},
    {{{315.03f, 88.65f}, {1497.18f, 88.65f}, {315.03f, 2448.59f}, {1497.18f, 2448.59f}}, 1785, 2525},
    {{{157, 2057}, {2302, 2057}, {157, 3289}, {2302, 3289}}, 2481, 3509},
    {{{439, 121}, {2081, 121}, {157, 3289}, {2302, 3289}}, 2481, 3509},
};

// Whether a blue-green-red pixel lies within 0..upper on every channel, as
// cv::inRange tests it.
struct DarkTest {
    explicit DarkTest(const cv::Scalar& upper)
        : b(cv::saturate_cast<unsigned char>(upper[0])), g(cv::saturate_cast<unsigned char>(upper[1])),
          r(cv::saturate_cast<unsigned char>(upper[2]))
    {}
    bool operator()(const unsigned char* p) const { return p[0] <= b && p[1] <= g && p[2] <= r; }
    unsigned char b, g, r;
};

} // namespace

// Scales the layout's reference corners by the ratio of the image size to the set's page size. For
// layout 1 at 1240 by 1754, the corner (231, 68) comes out near (115.5, 34.0). A code outside 1 to
// 4 gives an empty list.
std::vector<cv::Point2f> expectedCorners(int layoutCode, int imageCols, int imageRows)
{
    if (layoutCode < 1 || layoutCode > 4) return {};
    const ReferenceSet& set = kReferenceSets[layoutCode - 1];
    const float rx = static_cast<float>(static_cast<double>(imageCols) / set.width);
    const float ry = static_cast<float>(static_cast<double>(imageRows) / set.height);
    std::vector<cv::Point2f> out;
    for (const cv::Point2f& p : set.corners) out.emplace_back(p.x * rx, p.y * ry);
    return out;
}

std::vector<cv::Point2f> readingCorners(int layoutCode, const std::vector<cv::Point2f>& found, int imageCols,
                                        int imageRows, bool& outOfPlace)
{
    // Unusable input also leaves outOfPlace false, so a caller has to look for the empty result
    // rather than at the flag.
    outOfPlace = false;
    if (layoutCode < 1 || layoutCode > 4 || found.size() != 4 || imageCols <= 0 || imageRows <= 0) return {};
    const cv::Point2f &tl = found[0], &tr = found[1], &bl = found[2], &br = found[3];
    // A straight sheet has its left pair and right pair of corners at nearly equal x, and its top
    // and bottom pairs at nearly equal y; nine form-image pixels of difference in one pair already
    // count as skew.
    outOfPlace = std::fabs(tl.x - bl.x) >= 9 || std::fabs(tl.y - tr.y) >= 9 || std::fabs(tr.x - br.x) >= 9 ||
                 std::fabs(bl.y - br.y) >= 9;
    const std::vector<cv::Point2f> expected = expectedCorners(layoutCode, imageCols, imageRows);
    const ReferenceSet& set = kReferenceSets[layoutCode - 1];
    const ReferenceSet& squares = kReferenceSets[0];
    const double tolerance = layoutCode == 3 ? 4.5 : layoutCode == 4 ? 2.0 : 1.5;
    // The skew test cannot hold for layout 4, whose top marks stand inside the frame's lower
    // corners: 439 against 157 on the reference page, about 141 pixels apart at 1240 columns. Only
    // the comparison with the expected corners below decides for it.
    if (layoutCode == 4) outOfPlace = false;
    for (int i = 0; i < 4; ++i)
        if (std::fabs(found[i].x - expected[i].x) >= tolerance || std::fabs(found[i].y - expected[i].y) >= tolerance)
            outOfPlace = true;
    // Layouts other than 1 are moved onto the places of the corner squares and then by 6 work
    // pixels left and 6 down. The minus sign of oy becomes a plus when it is subtracted.
    const double ox = layoutCode == 1 ? 0 : 6, oy = layoutCode == 1 ? 0 : -6;
    std::vector<cv::Point2f> out;
    for (int i = 0; i < 4; ++i) {
        double dx = 0, dy = 0;
        // The shift is the square's place less the layout's own corner, both scaled to this image.
        // For layout 3 at 2481 by 3509 the first corner (157, 2057) gets dx = 74 and dy = -1989,
        // which puts it at (231, 68); in work pixels less the offsets that is about (21.0, 13.9).
        if (layoutCode != 1) {
            dx = squares.corners[i].x * imageCols / 2481.0 - set.corners[i].x * imageCols / set.width;
            dy = squares.corners[i].y * imageRows / 3509.0 - set.corners[i].y * imageRows / set.height;
        }
        // One corner out of place replaces all four by the expected ones, so found and expected
        // corners are never mixed in one result.
        const cv::Point2f& p = outOfPlace ? expected[i] : found[i];
        out.emplace_back(static_cast<float>((p.x + dx) * 290.0 / imageCols - ox),
                         static_cast<float>((p.y + dy) * 410.0 / imageRows - oy));
    }
    return out;
}

// Makes the work copy itself, at 290/1240 of the picture's size, and hands over to the other
// overload. An empty picture fails even with verify off, and the resize is spared when nothing is
// to be verified.
bool CornerSearch::checkCorrectedCorners(const cv::Mat& picture, bool verify)
{
    if (picture.empty()) return false;
    if (!verify) return true;
    cv::Mat small;
    cv::resize(picture, small, cv::Size(), workScale, workScale, cv::INTER_LANCZOS4);
    return checkCorrectedCorners(picture, small, verify);
}

// Runs a new frame search on the small copy, which replaces the plots and tracks held so far and,
// when a frame is found, cornerMarkGrey and frameTurned too. Callers that still need those must
// read them before.
bool CornerSearch::checkCorrectedCorners(const cv::Mat& picture, const cv::Mat& small, bool verify)
{
    if (picture.empty()) return false;
    if (!verify) return true;
    const auto square = [&](double upper) {
        PointList points;
        int layoutCode = 0;
        if (findFrameCornersInMask(small, picture.cols, picture.rows, points, layoutCode, upper) != 1 ||
            layoutCode != 3 || points.size() != 4)
            return false;
        // The slant of the left, right, top and bottom sides in picture pixels: the difference in
        // x along an upright side, in y along a level one.
        const double d[4] = {std::fabs(points[0].x - points[2].x), std::fabs(points[1].x - points[3].x),
                             std::fabs(points[0].y - points[1].y), std::fabs(points[2].y - points[3].y)};
        // The corners are measured on the reduced copy, so they come in steps of
        // one of its pixels (over 4 picture pixels for a 1240-column form): a
        // difference of one such step is the least that can be seen at all.
        const double step = static_cast<double>(picture.cols) / small.cols;
        // At 1240 columns over 290 the step is about 4.276, so both limits become about 4.28: one
        // step of difference passes and two steps, 8.55, fail. The factor 1.001 keeps float
        // rounding from failing an exact single step. Where the step is below 2, the limits stay
        // at 2 and 3, and one side of the four may lie between them.
        const double near = std::max(2.0, step * 1.001), far = std::max(3.0, step * 1.001);
        int withinTwo = 0;
        for (double v : d) {
            if (v > far) return false;
            withinTwo += v <= near;
        }
        return withinTwo >= 3;
    };
    // The second search is worth making only while the usual limit is lighter than kPrintGrey;
    // after takePrintOnly it would repeat the first.
    return square(darkGrey) || (darkGrey > kPrintGrey && square(kPrintGrey));
}

// The geometry is held by reference and must outlive this object. The frame windows, 10 percent
// either side of the geometry's frame size, are worked out once here, while the corner windows are
// asked of the geometry at each search.
CornerSearch::CornerSearch(const FormGeometry& g, double dark) : geometry(g), darkFactor(dark)
{
    plots.setPool(pool);
    tracks.setPool(pool);
    frameHeightMin = 0.9 * g.getFrameHeightWork();
    frameHeightMax = 1.1 * g.getFrameHeightWork();
    frameWidthMin = 0.9 * g.getFrameWidthWork();
    frameWidthMax = 1.1 * g.getFrameWidthWork();
}

void CornerSearch::buildTracks() { tracks.groupMergeAndRemoveNoise8(plots); }

// Dark pixels of the mask (inRange then inverted: dark is 0) in x0..x1-1,
// y0..y1-1, appended columns outer.
void CornerSearch::collectMask(const cv::Mat& picture, const cv::Scalar& upper, int x0, int x1, int y0, int y1)
{
    // The ranges are clamped to the picture, so callers may pass margins that run past its edges.
    const int xa = std::max(0, x0), xb = std::min(x1, picture.cols);
    const int ya = std::max(0, y0), yb = std::min(y1, picture.rows);
    if (picture.type() == CV_8UC3) {
        // The mask's test pixel by pixel, without the mask.
        const DarkTest dark(upper);
        // The highest of the three limits serves for whole runs: a byte above it is above its own
        // channel's limit too. With limits 189, 180, 180, a run whose least byte is 190 holds no
        // dark pixel.
        const unsigned char brightest = std::max({dark.b, dark.g, dark.r});
        // The rows are walked in memory order, but the plots must end up column by column as in
        // the mask loop below. beginColumns therefore comes before the first offer, and
        // appendColumns after the last one.
        plots.beginColumns(xa, xb);
        for (int y = ya; y < yb; ++y) {
            const unsigned char* row = picture.ptr<unsigned char>(y);
            for (int x = xa; x < xb;) {
                // brightRun reads 16 whole pixels, so it is asked only where that many remain
                // before xb; a shorter tail goes through the single-pixel test.
                if (x + kBrightRunPixels <= xb && brightRun(row + 3 * static_cast<std::ptrdiff_t>(x), brightest)) {
                    x += kBrightRunPixels;
                    continue;
                }
                // A run that is not all paper is tested pixel by pixel
                // before the next run is looked at.
                for (const int end = std::min(x + kBrightRunPixels, xb); x < end; ++x)
                    if (dark(row + 3 * static_cast<std::ptrdiff_t>(x))) plots.offerInRows(x, y, 0);
            }
        }
        plots.appendColumns();
        return;
    }
    // Other picture types go through a real mask. Dark pixels are 0 after the inversion, so both
    // ways store 0 as the plot's grey and not the pixel's own.
    cv::Mat mask;
    cv::inRange(picture, cv::Scalar(0, 0, 0), upper, mask);
    cv::bitwise_not(mask, mask);
    for (int x = xa; x < xb; ++x)
        for (int y = ya; y < yb; ++y) {
            const int v = mask.at<unsigned char>(y, x);
            if (v < 128) plots.addPlot(x, y, v);
        }
}

// The finders append their points only after all four corners have passed, so a failed band search
// leaves the list as it was for the frame search. The list is not cleared here; pass it in empty
// to get exactly four points.
int CornerSearch::findCornerMarks(const cv::Mat& workImage, int imageCols, int imageRows, PointList& points)
{
    int layoutCode = 0;
    if (searchEdgeBands(workImage, imageCols, imageRows, points, layoutCode) == 0)
        findFrameCornersInMask(workImage, imageCols, imageRows, points, layoutCode);
    return layoutCode;
}

// Groups the pixels of the two bands that are darker than a threshold taken from the bands
// themselves, and reads both flags from the tracks. With 410 rows, n is 32 and bottomEnd 377, so
// the bands are rows 0 to 31 and 378 to 409. The work image must hold three bytes per pixel.
void CornerSearch::bandFlags(const cv::Mat& work, bool keepTracks)
{
    const int a = work.cols, b = work.rows;
    const int n = static_cast<int>(0.08 * b);
    const int bottomEnd = static_cast<int>(b - 0.08 * b);
    // The grey of the rows above n and below bottomEnd, in that order: the
    // sample of the threshold and the pixels of the bands.
    const int topRows = std::max(0, std::min(n, b)), bottomFirst = std::max(bottomEnd + 1, topRows);
    const int bandRows = topRows + std::max(0, b - bottomFirst);
    bandGrey.resize(static_cast<std::size_t>(bandRows) * std::max(a, 0));
    // Finds a picture row in the packed buffer, where the bottom band follows the top one
    // directly: of 410 rows, row 378 is buffer row 32. Rows between the bands have no place in it
    // and must not be asked for.
    const auto bandRow = [&](int y) {
        const int k = y < topRows ? y : topRows + (y - bottomFirst);
        return bandGrey.data() + static_cast<std::ptrdiff_t>(k) * a;
    };
    for (int y = 0; y < b; ++y)
        if (y < topRows || y >= bottomFirst)
            greysOfBgr(work.ptr<unsigned char>(y), static_cast<std::size_t>(a), bandRow(y));
    // Work images under 1600 rows get a threshold that follows the paper: mean 220, deviation 40
    // and a dark factor of 1 give 220 - 40 * 1 / 2 = 200. The sample takes in row 0 and the outer
    // columns, which the collection below leaves out.
    double threshold = 110;
    if (b < 1600) {
        double m = 0, s = 0;
        zembrik::MeanAndStdDev(bandGrey.data(), static_cast<int>(bandGrey.size()), m, s);
        threshold = m - s * darkFactor / 2;
    }
    const int x0 = static_cast<int>(0.05 * a), x1 = static_cast<int>(a - 0.05 * a);
    tracks.reset();
    plots.clear();
    // Only the band rows, each column top to bottom as before.
    const int topEnd = std::min(n, b), bottomStart = std::max(bottomEnd + 1, topEnd);
    for (int x = x0; x < x1; ++x) {
        for (int y = 1; y < topEnd; ++y)
            if (const int grey = bandRow(y)[x]; grey < threshold) plots.addPlot(x, y, grey);
        for (int y = bottomStart; y < b; ++y)
            if (const int grey = bandRow(y)[x]; grey < threshold) plots.addPlot(x, y, grey);
    }
    tracks.groupAndMergePixels8(plots);
    // Both flags are read before removeNoiseTracks, so they rest on the tracks as they were
    // grouped.
    edgeMarksFlag = tracks.edgeMarksCentred();
    topBandMarkFlag = tracks.hasTopBandMark();
    // A mark in the top band overrules the edge marks; the two flags are never both true after
    // this.
    if (topBandMarkFlag) edgeMarksFlag = false;
    if (keepTracks) {
        tracks.removeNoiseTracks();
        return;
    }
    // searchEdgeBands collects anew with another dark test, so it must get both lists back empty.
    tracks.reset();
    plots.clear();
}

// A false result may also mean that a top band mark was found; getTopBandMarkFlag tells the two
// cases apart.
bool CornerSearch::retestEdgeBands(const cv::Mat& work)
{
    tracks.reset();
    plots.clear();
    bandFlags(work, true);
    return edgeMarksFlag;
}

// Tries the small marks first and the corner squares second. The returned number is nonzero on
// success but is not the layout, which goes into layoutCode: a return of 1 can stand for layout 2
// or layout 1.
int CornerSearch::searchEdgeBands(const cv::Mat& work, int imageCols, int imageRows, PointList& points, int& layoutCode)
{
    const int a = work.cols, b = work.rows;
    const int n = static_cast<int>(0.08 * b);
    const int bottomEnd = static_cast<int>(b - 0.08 * b);
    const int x0 = static_cast<int>(0.05 * a), x1 = static_cast<int>(a - 0.05 * a);
    // This must come before the collection below, because it empties the plots and tracks when it
    // ends.
    bandFlags(work, false);

    const DarkTest dark(cv::Scalar(darkGrey, darkGrey, darkGrey));
    const int topEnd = std::min(n, b), bottomStart = std::max(bottomEnd + 1, topEnd);
    const auto collectRows = [&](int x, int from, int to) {
        for (int y = from; y < to; ++y)
            if (dark(work.ptr<unsigned char>(y) + 3 * static_cast<std::ptrdiff_t>(x))) plots.addPlot(x, y, 0);
    };
    for (int x = x0; x < x1; ++x) {
        collectRows(x, 1, topEnd);
        collectRows(x, bottomStart, b);
    }
    buildTracks();

    const int small = findSmallCornerMarks(work, imageCols, imageRows, points);
    if (small != 0) {
        layoutCode = small == 4 ? 4 : 2;
        return small;
    }
    if (findCornerSquares(a, b, imageCols, imageRows, points) == 1) {
        layoutCode = 1;
        return 1;
    }
    return 0;
}

// Returns 1 for four small marks, 4 for the two top marks with the timing frame, and 0 otherwise.
// The last way replaces the band tracks with those of the whole image.
int CornerSearch::findSmallCornerMarks(const cv::Mat& work, int imageCols, int imageRows, PointList& points)
{
    const int a = work.cols, b = work.rows;
    pix_track* mark[4] = {};
    for (pix_track* t = tracks.first; t; t = t->next) {
        for (int c = 0; c < 4; ++c) {
            // Four values to a window: lower and upper x, then lower and upper y, for corner c at
            // 4c to 4c + 3. The bounds themselves are outside.
            const bool inside =
                t->meanX > geometry.getCornerWindow(4 * c) && t->meanX < geometry.getCornerWindow(4 * c + 1) &&
                t->meanY > geometry.getCornerWindow(4 * c + 2) && t->meanY < geometry.getCornerWindow(4 * c + 3);
            if (inside && t->width > 5 && t->width < 10 && t->height > 5 && t->height < 10 &&
                (!mark[c] || t->pixelCount > mark[c]->pixelCount))
                mark[c] = t;
        }
    }
    // The pixel count is tested only after the largest track of each window is chosen. A window
    // whose largest track has 55 pixels therefore counts as empty, even if a track of 40 lies in
    // it as well.
    for (pix_track*& m : mark)
        if (m && (m->pixelCount < 35 || m->pixelCount > 49)) m = nullptr;

    if (mark[0] && mark[1] && mark[2] && mark[3]) {
        // Past the sixteen corner bounds, values 16 and 17 limit the distance between marks side
        // by side, 18 and 19 that between marks one above the other.
        const auto inside = [&](double d, int window) {
            return d > geometry.getCornerWindow(window) && d < geometry.getCornerWindow(window + 1);
        };
        // Four marks with the wrong spacing end the search here; the top two are not tried with
        // the frame.
        if (!(inside(distance(mark[0], mark[1]), 16) && inside(distance(mark[2], mark[3]), 16) &&
              inside(distance(mark[0], mark[2]), 18) && inside(distance(mark[1], mark[3]), 18)))
            return 0;
        double grey = 0;
        for (const pix_track* m : mark) {
            points.push_back(scaled(m->meanX, m->meanY, imageCols, imageRows, a, b));
            grey += m->meanGrey;
        }
        cornerMarkGrey = grey / 4;
        return 1;
    }
    if (!(mark[0] && mark[1])) return 0;
    // Both positions are copied out before the reset below, since the marks belong to the track
    // list that is emptied.
    const cv::Point2f topLeft = scaled(mark[0]->meanX, mark[0]->meanY, imageCols, imageRows, a, b);
    const cv::Point2f topRight = scaled(mark[1]->meanX, mark[1]->meanY, imageCols, imageRows, a, b);
    tracks.reset();
    plots.clear();
    // At the usual limit the blue channel may be somewhat lighter than the others, up to 189; a
    // lowered darkGrey applies to all three alike. The last column and row are left out.
    collectMask(work, darkGrey < kFrameGrey ? cv::Scalar(darkGrey, darkGrey, darkGrey) : cv::Scalar(189, 180, 180), 0,
                a - 1, 0, b - 1);
    buildTracks();
    const pix_track* frame = findTimingFrame(a, b);
    if (!frame) return 0;
    points.push_back(topLeft);
    points.push_back(topRight);
    points.push_back(scaled(frame->bottomLeftX, frame->bottomLeftY, imageCols, imageRows, a, b));
    points.push_back(scaled(frame->bottomRightX, frame->bottomRightY, imageCols, imageRows, a, b));
    return 4;
}

// Works on the tracks left by the search before it. The candidates' outermost centres span a box,
// the small candidate nearest each box corner is picked, and the picks must then stand nearly a
// full sheet apart.
int CornerSearch::findCornerSquares(int a, int b, int imageCols, int imageRows, PointList& points)
{
    const double s = workScale;
    std::vector<pix_track*> candidates;
    int minX = 5000, minY = 5000, maxX = 0, maxY = 0;
    for (pix_track* t = tracks.first; t; t = t->next) {
        // With the work scale of 290/1240 the lower limit is about 10.9, so 11 pixels are the
        // least. The position limits are fixed work-image pixels and do not follow a and b.
        if (t->pixelCount < 1600 && t->pixelCount > 200 * s * s && t->meanX > 2 && t->meanY > 2 && t->meanX < 288 &&
            t->meanY < 498 && t->meanGrey < 120) {
            candidates.push_back(t);
            minX = std::min(minX, static_cast<int>(t->meanX));
            minY = std::min(minY, static_cast<int>(t->meanY));
            maxX = std::max(maxX, static_cast<int>(t->meanX));
            maxY = std::max(maxY, static_cast<int>(t->meanY));
        }
    }
    const double corner[4][2] = {{double(minX), double(minY)},
                                 {double(maxX), double(minY)},
                                 {double(minX), double(maxY)},
                                 {double(maxX), double(maxY)}};
    pix_track* pick[4] = {};
    // A pick must lie within 0.4 of the width from its box corner, 116 pixels at 290 columns.
    // Without candidates the box is meaningless, but the picks stay null and the search fails
    // below.
    double best[4] = {0.4 * a, 0.4 * a, 0.4 * a, 0.4 * a};
    for (pix_track* t : candidates) {
        if (!(t->width < 25 * s && t->height < 25 * s)) continue;
        for (int c = 0; c < 4; ++c) {
            const double d = std::hypot(t->meanX - corner[c][0], t->meanY - corner[c][1]);
            if (d < best[c]) {
                best[c] = d;
                pick[c] = t;
            }
        }
    }
    for (const pix_track* p : pick)
        if (!p) return 0;
    for (const pix_track* anchor : {pick[0], pick[2]}) {
        bool neighbour = false;
        for (const pix_track* t = tracks.first; t && !neighbour; t = t->next)
            neighbour = t != pick[0] && t != pick[2] && t->pixelCount > 10 && t->pixelCount < 1600;
        if (!neighbour || !anchor) return 0;
    }
    // One track may have been picked for two corners; its distance to itself is 0 and fails here.
    // At 290 by 410 the picks must be more than 232 pixels apart across and 369 down.
    if (!(distance(pick[0], pick[1]) > 0.8 * a && distance(pick[0], pick[2]) > 0.9 * b &&
          distance(pick[2], pick[3]) > 0.8 * a && distance(pick[1], pick[3]) > 0.9 * b))
        return 0;
    for (const pix_track* p : pick) points.push_back(scaled(p->meanX, p->meanY, imageCols, imageRows, a, b));
    return 1;
}

int CornerSearch::findFrameCornersInMask(const cv::Mat& picture, int imageCols, int imageRows, PointList& points,
                                         int& layoutCode, double upper)
{
    tracks.reset();
    plots.clear();
    // Zero or less, the default, stands for the object's current limit, so takePrintOnly also
    // governs this search.
    if (upper <= 0) upper = darkGrey;
    // Five pixels along every edge are left out of the mask.
    collectMask(picture, cv::Scalar(upper, upper, upper), 5, picture.cols - 5, 5, picture.rows - 5);
    buildTracks();
    if (frameCornerPoints(picture.cols, picture.rows, imageCols, imageRows, points) != 1) return 0;
    layoutCode = 3;
    return 1;
}

// Appends the frame's corners in form-image pixels. a and b are the size of the searched picture,
// c and d that of the form image. On failure the points, cornerMarkGrey and frameTurned stay as
// they were.
int CornerSearch::frameCornerPoints(int a, int b, int c, int d, PointList& points)
{
    pix_track* frame = findTimingFrame(a, b);
    if (!frame) return 0;
    const int halfRows = b / 2; // whole rows on purpose
    frameTurned = halfRows > frame->meanY;
    if (frameTurned) {
        // Half a turn sends x to a - 1 - x and y to b - 1 - y and swaps opposite corners. At 290
        // by 410, a bottom-right corner at (268, 150) becomes the top-left one at (21, 259). All
        // eight values are worked out before the first is stored, as each corner is also the
        // source of another.
        const double tlx = a - 1 - frame->bottomRightX, tly = b - 1 - frame->bottomRightY;
        const double trx = a - 1 - frame->bottomLeftX, try_ = b - 1 - frame->bottomLeftY;
        const double blx = a - 1 - frame->topRightX, bly = b - 1 - frame->topRightY;
        const double brx = a - 1 - frame->topLeftX, bry = b - 1 - frame->topLeftY;
        frame->topLeftX = tlx, frame->topLeftY = tly, frame->topRightX = trx, frame->topRightY = try_;
        frame->bottomLeftX = blx, frame->bottomLeftY = bly, frame->bottomRightX = brx, frame->bottomRightY = bry;
    }
    points.push_back(scaled(frame->topLeftX, frame->topLeftY, c, d, a, b));
    points.push_back(scaled(frame->topRightX, frame->topRightY, c, d, a, b));
    points.push_back(scaled(frame->bottomLeftX, frame->bottomLeftY, c, d, a, b));
    points.push_back(scaled(frame->bottomRightX, frame->bottomRightY, c, d, a, b));
    cornerMarkGrey = frame->meanGrey;
    return 1;
}

// First joins tracks whose sides fit the frame, then returns the track with the most pixels that
// passes the full test, or null. The track stays in the list, so the pointer ends with the next
// reset.
pix_track* CornerSearch::findTimingFrame(int a, int b)
{
    for (pix_track* q = tracks.first; q; q = q->next) {
        if (!(q->width > 0.025 * a && q->height > 0.25 * b && frameSidesMatch(q))) continue;
        for (pix_track* r = q->next; r;) {
            // The successor is read first because r may be merged away.
            pix_track* next = r->next;
            if (q->width > 0.025 * a && q->height > 0.25 * b && frameSidesMatch(r)) {
                q = tracks.mergeTracks(q, r); // the older of the two stays
            }
            r = next;
        }
    }
    pix_track* best = nullptr;
    int bestCount = 0;
    for (pix_track* r = tracks.first; r;) {
        pix_track* next = r->next;
        // The figures are worked out again so that the size tests see the tracks as merged.
        TracksDB::computeTrackStats(r);
        // The pixel count and size come first, which spares the walk over all pixels for tracks
        // that could not win. On equal counts the earlier track stays.
        if (r->pixelCount > bestCount && r->width > 0.3 * a && r->height > 0.2 * b && frameMatches(r)) {
            best = r;
            bestCount = r->pixelCount;
        }
        if ((r->width < 1 || r->height < 1) && r != best) tracks.remove(r);
        r = next;
    }
    return best;
}

// Measures the track and writes into it although the method is const: the corners are stored even
// when the answer is false, the extent only when it is true.
bool CornerSearch::frameShape(pix_track* t, bool both) const
{
    const pix_plot* first = t->firstPixel;
    if (!first) return false;
    double bestSum = 1e18, worstSum = -1e18, bestDiff = 1e18, worstDiff = -1e18;
    // The corners are the extremes of x + y and x - y. For a frame from (20, 250) to (270, 390),
    // the least sum 270 is top-left and the greatest 660 bottom-right; the least difference -370
    // is bottom-left and the greatest 20 top-right. On ties the later pixel in the list wins.
    for (const pix_plot* p = first; p; p = p->next) {
        const double s = p->x + p->y, d = p->x - p->y;
        if (s <= bestSum) bestSum = s, t->topLeftX = p->x, t->topLeftY = p->y;
        if (s >= worstSum) worstSum = s, t->bottomRightX = p->x, t->bottomRightY = p->y;
        if (d <= bestDiff) bestDiff = d, t->bottomLeftX = p->x, t->bottomLeftY = p->y;
        if (d >= worstDiff) worstDiff = d, t->topRightX = p->x, t->topRightY = p->y;
    }
    const TracksDB::FrameEdges edges = TracksDB::frameEdges(t);
    const auto [top, left, bottom, right] = edges;
    const auto inHeight = [&](double v) { return v > frameHeightMin && v < frameHeightMax; };
    const auto inWidth = [&](double v) { return v > frameWidthMin && v < frameWidthMax; };
    // Both upright sides must fit the height window on their own. For a frame height of 150 the
    // window runs from 135 to 165, bounds excluded.
    if (!(inHeight(left) && inHeight(right))) return false;
    if (both && !(inWidth(top) && inWidth(bottom))) return false;
    TracksDB::setFrameExtent(t, edges);
    return true;
}

// Asks for the upright sides alone, so a track whose top or bottom line has the wrong length can
// still be merged; frameMatches then asks for all four sides.
bool CornerSearch::frameSidesMatch(pix_track* t) const { return frameShape(t, false); }
bool CornerSearch::frameMatches(pix_track* t) const { return frameShape(t, true); }

} // namespace zembrik::engine
