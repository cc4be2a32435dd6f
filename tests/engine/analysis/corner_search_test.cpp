/*
 * Checks corner finding and page straightening on rendered sheets whose true corner places are
 * known. A row of degradations becomes a scan request, makeScan turns that into a form image, a
 * smaller work image and the matrix from page to form, and the search runs on the work image but
 * answers in form pixels. Its return value names the layout it recognised, and readingCorners
 * needs that number together with the points to give the grid corners in work pixels. The last
 * tests compare the colour and grey paths of the geometry with each other and try the bright run
 * test at its limit.
 */
#include "analysis/corner_search.h"
#include "analysis/form_geometry.h"
#include "sheetgen/degradations.h"
#include "sheetgen/scan_request.h"
#include "sheetgen/sheet_geometry.h"
#include "sheetgen/sheet_renderer.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace zembrik::engine;
namespace sg = zembrik::sheetgen;

namespace {

// Every search here is built with this one factor, so results differ only through the pictures.
constexpr double kDarkFactor = 1.0;

// The three members belong together: the matrix leads to pixels of the form image, not of the work
// image, and has to be rescaled whenever the form image is.
struct Scan {
    cv::Mat form; // BGR form image at 150 dpi
    cv::Mat work;
    cv::Mat pageToPicture;
};

// A generated scan brought to the form image the reader works from: 300 dpi
// pages are halved, then the work image is the form image at 290/1240.
Scan makeScan(const sg::ScanRequest& request)
{
    // The JPEG round trip comes before the halving, so its artefacts arise at scan resolution and
    // are then averaged down as part of the picture. A quality of 0 leaves the step out.
    Scan s;
    cv::Mat grey = sg::renderScan(request, &s.pageToPicture);
    if (request.degradations.jpegQuality > 0) grey = sg::jpegRoundTrip(grey, request.degradations.jpegQuality);
    if (request.dpi > 200) {
        cv::resize(grey, grey, cv::Size(), 0.5, 0.5, cv::INTER_AREA);
        // The scaling is multiplied from the left because it acts after the page has been mapped
        // into the picture: a mark at x 2000 in the 300 dpi scan is expected at 1000 in the form
        // image. Without it every expected corner of a 300 dpi scan would lie twice as far out.
        s.pageToPicture = (cv::Mat_<double>(3, 3) << 0.5, 0, 0, 0, 0.5, 0, 0, 0, 1) * s.pageToPicture;
    }
    cv::cvtColor(grey, s.form, cv::COLOR_GRAY2BGR);
    // The same factor serves both directions, so a form of 1240 x 1754 pixels gives a work image
    // of 290 x 410.
    cv::resize(s.form, s.work, cv::Size(), 290.0 / 1240.0, 290.0 / 1240.0, cv::INTER_LANCZOS4);
    return s;
}

cv::Point2d expectedAt(const Scan& s, sg::PagePoint p)
{
    // The model point first goes through scannerInkPoint and only then through the scan's matrix,
    // so the result includes the turn, the tilt and the halving of that scan and can be compared
    // with found points in form pixels.
    return sg::mapPoint(s.pageToPicture, {sg::scannerInkPoint(p).x, sg::scannerInkPoint(p).y});
}

// The JPEG quality is a special case among these values: requestFor does not pass it on, so a test
// that wants compression has to set it on the request itself.
struct Degraded {
    const char* name;
    double dpi;
    double noise, blur, rotate, perspective;
    int quality;
    bool pencil;
};

// Tests also pick rows by index: 0 is the clean 150 dpi scan, 5 the one turned by +2 degrees, 8
// the one turned and tilted. Add new rows at the end, or those tests will run on other scans.
const Degraded kDegradations[] = {
    {"clean 150", 150, 0, 0, 0, 0, 0, false},
    {"clean 300", 300, 0, 0, 0, 0, 0, false},
    {"noise", 150, 6, 0, 0, 0, 0, false},
    {"blur", 300, 0, 1.2, 0, 0, 0, false},
    {"jpeg 50", 300, 0, 0, 0, 0, 50, true},
    {"turned +2", 150, 0, 0, 2, 0, 0, false},
    {"turned -2", 300, 3, 0, -2, 0, 60, false},
    {"perspective", 150, 0, 0, 0, 0.015, 0, false},
    {"turned and tilted", 300, 4, 0.8, 1.2, 0.01, 50, true},
};

sg::ScanRequest requestFor(const Degraded& d, std::uint64_t seed)
{
    sg::ScanRequest r;
    r.marks.answers = "ABCDEABCDE_ABCD";
    r.marks.student = "4071";
    r.marks.booklet = 'B';
    r.marks.session = 2;
    r.dpi = d.dpi;
    r.seed = seed;
    r.pencil = d.pencil;
    r.degradations.noiseSigma = d.noise;
    r.degradations.blurSigma = d.blur;
    r.degradations.rotateDegrees = d.rotate;
    r.degradations.perspective = d.perspective;
    // Left at 0 for the caller to fill in from the row's quality.
    r.degradations.jpegQuality = 0;
    return r;
}

// Points and model must come in the same order: top left, top right, bottom left, bottom right.
// The tolerance holds for x and y separately, so a corner may be off by more than that along the
// diagonal.
void expectCorners(const Scan& s, const std::vector<cv::Point2f>& found, const std::array<sg::PagePoint, 4>& model,
                   double tolerance)
{
    // Guards the indexing below. A failed ASSERT leaves only this helper; the calling test goes on
    // with its next case.
    ASSERT_EQ(found.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const cv::Point2d e = expectedAt(s, model[i]);
        EXPECT_NEAR(found[i].x, e.x, tolerance) << "corner " << i;
        EXPECT_NEAR(found[i].y, e.y, tolerance) << "corner " << i;
    }
}

TEST(CornerSearchOnScans, SmallMarksAreFoundWhereTheModelPutsThem)
{
    FormGeometry geometry;
    // Counted up with each row, so the nine scans use seeds 11 to 19 and a row's seed depends on
    // its place in the table.
    std::uint64_t seed = 11;
    for (const auto& d : kDegradations) {
        SCOPED_TRACE(d.name);
        sg::ScanRequest r = requestFor(d, seed++);
        // The quality is set on a copy, so the request r keeps its 0.
        Scan s = makeScan([&] {
            auto q = r;
            q.degradations.jpegQuality = d.quality;
            return q;
        }());
        CornerSearch search(geometry, kDarkFactor);
        std::vector<cv::Point2f> points;
        // Layout 2 stands for a sheet on which all four small marks were found.
        EXPECT_EQ(search.findCornerMarks(s.work, s.form.cols, s.form.rows, points), 2);
        // One work pixel is about 4.3 form pixels.
        expectCorners(s, points, sg::scanner::kCornerMarks, 5.0);
        // Read after the search, on marks it has just found: they must lie in the darker half of
        // the 0 to 255 scale.
        EXPECT_LT(search.getCornerMarkGrey(), 128);
    }
}

// Losing a bottom mark still leaves the two top marks usable, and the frame supplies the lower
// corners (layout 4). Losing a top mark gives up the marks altogether, and all four corners come
// from the frame (layout 3).
TEST(CornerSearchOnScans, LostMarkOrOtherLayoutsFallBackToTheFrame)
{
    const std::array<sg::PagePoint, 4> frame{sg::PagePoint{sg::scanner::kFrameLeft, sg::scanner::kFrameTop},
                                             {sg::scanner::kFrameRight, sg::scanner::kFrameTop},
                                             {sg::scanner::kFrameLeft, sg::scanner::kFrameBottom},
                                             {sg::scanner::kFrameRight, sg::scanner::kFrameBottom}};
    // Upper corners from the small marks and lower ones from the frame, in the order expectCorners
    // compares them.
    const std::array<sg::PagePoint, 4> topMarksAndFrame{sg::scanner::kCornerMarks[0], sg::scanner::kCornerMarks[1],
                                                        frame[2], frame[3]};
    // The missing corner is counted from 1 in the order of the model arrays, so 3 is the bottom
    // left one, and 0 leaves all in place. The model pointer refers to the two arrays above.
    struct Case {
        const char* name;
        int missing;
        sg::Landmarks landmarks;
        int layout;
        const std::array<sg::PagePoint, 4>* model;
    } cases[] = {
        {"bottom-left mark lost", 3, sg::Landmarks::SmallMarks, 4, &topMarksAndFrame},
        {"bottom-right mark lost", 4, sg::Landmarks::SmallMarks, 4, &topMarksAndFrame},
        {"top-left mark lost", 1, sg::Landmarks::SmallMarks, 3, &frame},
        {"top marks only", 0, sg::Landmarks::TopMarks, 4, &topMarksAndFrame},
        {"frame only", 0, sg::Landmarks::FrameOnly, 3, &frame},
    };
    FormGeometry geometry;
    for (const auto& c : cases) {
        for (const Degraded& d : {kDegradations[0], kDegradations[5], kDegradations[8]}) {
            SCOPED_TRACE(std::string(c.name) + ", " + d.name);
            sg::ScanRequest r = requestFor(d, 5);
            r.missingCorner = c.missing;
            r.landmarks = c.landmarks;
            r.degradations.jpegQuality = d.quality;
            const Scan s = makeScan(r);
            CornerSearch search(geometry, kDarkFactor);
            std::vector<cv::Point2f> points;
            EXPECT_EQ(search.findCornerMarks(s.work, s.form.cols, s.form.rows, points), c.layout);
            expectCorners(s, points, *c.model, 6.0);
        }
    }
}

// Only the order of the points is checked here, not their exact places: index 2 must be a lower
// corner, and index 0 must lie left of index 1.
TEST(CornerSearchOnScans, UpsideDownFrameIsTurnedBack)
{
    FormGeometry geometry;
    sg::ScanRequest r = requestFor(kDegradations[0], 3);
    r.landmarks = sg::Landmarks::FrameOnly;
    r.upsideDown = true;
    const Scan s = makeScan(r);
    CornerSearch search(geometry, kDarkFactor);
    std::vector<cv::Point2f> points;
    ASSERT_EQ(search.findCornerMarks(s.work, s.form.cols, s.form.rows, points), 3);
    ASSERT_EQ(points.size(), 4u);
    // Handed out as if the page were upright: the frame's lower edge lies in
    // the bottom half of the picture.
    EXPECT_GT(points[2].y, s.form.rows / 2.0f);
    EXPECT_LT(points[0].x, points[1].x);
}

TEST(CornerSearchOnScans, BlankPageGivesNoCorners)
{
    FormGeometry geometry;
    cv::Mat work(410, 290, CV_8UC3, cv::Scalar(245, 245, 245));
    CornerSearch search(geometry, kDarkFactor);
    // One point is put in beforehand so that a search without result can be seen to leave the
    // caller's list alone, neither clearing it nor adding to it.
    std::vector<cv::Point2f> points{{1, 2}};
    EXPECT_EQ(search.findCornerMarks(work, 1240, 1754, points), 0);
    EXPECT_EQ(points.size(), 1u);
}

} // namespace

namespace {

// Where the reading puts the grid corners, in work-image pixels. A
// square-cornered page carries its print moved onto the squares' grid.
cv::Point2f workGridCorner(int i, int layout = 2)
{
    const sg::PagePoint p = layout == 1 ? sg::scanner::kSquareCorners[i] : sg::scanner::kGridCorners[i];
    // Scales each axis by itself from a page of 2481 x 3509 units to the 290 x 410 work image; x
    // 1240.5, the middle of the page, becomes 145.
    return {static_cast<float>(p.x * 290.0 / 2481.0), static_cast<float>(p.y * 410.0 / 3509.0)};
}

// Layouts 2, 3 and 4 rest on different landmarks but must lead to the same grid corners; only
// layout 1 has its own, those of the squares.
TEST(ReadingCorners, EveryLayoutOfAnUprightSheetGivesTheModelsGridCorners)
{
    const std::pair<sg::Landmarks, int> layouts[] = {{sg::Landmarks::SmallMarks, 2},
                                                     {sg::Landmarks::TopMarks, 4},
                                                     {sg::Landmarks::FrameOnly, 3},
                                                     {sg::Landmarks::CornerSquares, 1}};
    FormGeometry geometry;
    for (const auto& [landmarks, layout] : layouts) {
        for (double dpi : {150.0, 300.0}) {
            SCOPED_TRACE(std::to_string(layout) + " at " + std::to_string(dpi));
            sg::ScanRequest r = requestFor(kDegradations[0], 9);
            r.dpi = dpi;
            r.landmarks = landmarks;
            const Scan s = makeScan(r);
            CornerSearch search(geometry, kDarkFactor);
            std::vector<cv::Point2f> found;
            ASSERT_EQ(search.findCornerMarks(s.work, s.form.cols, s.form.rows, found), layout);
            // Starts with the opposite of what is expected, so the check below fails if the call
            // does not write the flag.
            bool outOfPlace = true;
            const auto corners = readingCorners(layout, found, s.form.cols, s.form.rows, outOfPlace);
            ASSERT_EQ(corners.size(), 4u);
            EXPECT_FALSE(outOfPlace);
            for (int i = 0; i < 4; ++i) {
                // One work pixel is allowed here, which is about 4.3 pixels of the form image.
                EXPECT_NEAR(corners[i].x, workGridCorner(i, layout).x, 1.0) << i;
                EXPECT_NEAR(corners[i].y, workGridCorner(i, layout).y, 1.0) << i;
            }
            EXPECT_TRUE(search.checkCorrectedCorners(s.form, true));
        }
    }
}

TEST(ReadingCorners, TurnedSheetIsOutOfPlaceAndFailsTheCornerCheck)
{
    FormGeometry geometry;
    sg::ScanRequest r = requestFor(kDegradations[5], 4); // turned by 2 degrees
    const Scan s = makeScan(r);
    CornerSearch search(geometry, kDarkFactor);
    std::vector<cv::Point2f> found;
    ASSERT_EQ(search.findCornerMarks(s.work, s.form.cols, s.form.rows, found), 2);
    bool outOfPlace = false;
    const auto corners = readingCorners(2, found, s.form.cols, s.form.rows, outOfPlace);
    EXPECT_TRUE(outOfPlace);
    // Out of place, the expected corners are handed out.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(corners[i].x, workGridCorner(i).x, 0.5) << i;
    // The same turned sheet fails with true and passes with false, so the flag decides whether the
    // corners' places count. An empty picture fails even with false.
    EXPECT_FALSE(search.checkCorrectedCorners(s.form, true));
    EXPECT_TRUE(search.checkCorrectedCorners(s.form, false));
    EXPECT_FALSE(search.checkCorrectedCorners(cv::Mat(), false));
}

// Corners start at their expected places and one is moved by small steps, which pins the limits
// from both sides. The points are in form pixels, for a form of 1240 x 1754.
TEST(ReadingCorners, SkewTestDoesNotCountForTopMarksWithFrame)
{
    // Corners exactly where layout 4 expects them but 10 pixels out of line
    // would count as skewed for any other layout.
    std::vector<cv::Point2f> found = expectedCorners(4, 1240, 1754);
    bool outOfPlace = true;
    readingCorners(4, found, 1240, 1754, outOfPlace);
    EXPECT_FALSE(outOfPlace);
    found[1].x += 1.9f;
    readingCorners(4, found, 1240, 1754, outOfPlace);
    EXPECT_FALSE(outOfPlace);
    // The shifts add up: 1.9 was still in place, and 1.9 + 0.2 = 2.1 is not, so the limit for
    // layout 4 lies between the two.
    found[1].x += 0.2f;
    readingCorners(4, found, 1240, 1754, outOfPlace);
    EXPECT_TRUE(outOfPlace);

    std::vector<cv::Point2f> squares = expectedCorners(1, 1240, 1754);
    readingCorners(1, squares, 1240, 1754, outOfPlace);
    EXPECT_FALSE(outOfPlace);
    // For the corner squares 1.5 pixels on one corner are already too much, although layout 4
    // still accepted 1.9.
    squares[0].y += 1.5f;
    readingCorners(1, squares, 1240, 1754, outOfPlace);
    EXPECT_TRUE(outOfPlace);
    // A layout number outside the known ones gives no corners, so callers have to check for an
    // empty list before indexing.
    EXPECT_TRUE(readingCorners(5, squares, 1240, 1754, outOfPlace).empty());
}

} // namespace

namespace {

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// vector, not an error.
std::vector<unsigned char> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Size and type are compared first because cv::norm throws on pictures that differ in either. An
// infinity norm of 0 means that no channel of any pixel differs.
bool samePixels(const cv::Mat& a, const cv::Mat& b)
{
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

} // namespace

// A grey picture handed in beside its colour copy, or alone, must change
// nothing but the cost: the same straightened file, pictures and corners,
// skewed, sideways or not.
TEST(FormGeometryGrey, GreyChannelGivesTheColourPathsPixelsAndFile)
{
    zembrik::test::TempWorkDir dir;
    const AdjustmentSettings settings;
    struct Case {
        const char* what;
        sg::Landmarks landmarks;
        double rotate, perspective;
        bool sideways;
    };
    const Case cases[] = {
        {"upright", sg::Landmarks::SmallMarks, 0, 0, false},
        {"skewed small marks", sg::Landmarks::SmallMarks, 0.7, 0, false},
        {"skewed corner squares", sg::Landmarks::CornerSquares, -1.3, 0.008, false},
        {"frame only in perspective", sg::Landmarks::FrameOnly, 0.4, 0.012, false},
        {"sideways and skewed", sg::Landmarks::SmallMarks, 0.9, 0, true},
    };
    for (const Case& c : cases) {
        sg::ScanRequest request;
        request.dpi = 150;
        request.landmarks = c.landmarks;
        request.degradations.rotateDegrees = c.rotate;
        request.degradations.perspective = c.perspective;
        request.marks.answers = "ABCDE_EDCBA";
        cv::Mat grey = sg::renderScan(request);
        // Transposing mirrors the page as well as laying it on its side. That does no harm here,
        // since the three paths are only compared with each other.
        if (c.sideways) cv::transpose(grey, grey);
        cv::Mat colour;
        cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
        // All three files start out with the same content. Each geometry gets a path of its own,
        // so the files can be compared after the runs.
        for (const char* name : {"colour.jpg", "grey.jpg", "alone.jpg"}) cv::imwrite(name, colour);

        // Copies of a cv::Mat share their pixels, so each geometry gets a clone; otherwise one run
        // could change the input of the next.
        FormGeometry viaColour(settings, "colour.jpg", colour.clone());
        FormGeometry viaGrey(settings, "grey.jpg", colour.clone(), grey.clone());
        FormGeometry viaGreyAlone(settings, "alone.jpg", cv::Mat(), grey.clone());
        for (FormGeometry* g : {&viaColour, &viaGrey, &viaGreyAlone}) g->setVerifyCorners(true);
        std::vector<cv::Point2f> cornersColour;
        cv::Mat imageColour, workColour;
        // The colour path is the reference. Its code and corners are not checked against fixed
        // values, only against what the two grey runs give.
        const int codeColour = viaColour.recoverMissingMarkers(cornersColour, imageColour, workColour);
        for (FormGeometry* g : {&viaGrey, &viaGreyAlone}) {
            const std::string what = std::string(c.what) + (g == &viaGrey ? ", grey beside colour" : ", grey alone");
            std::vector<cv::Point2f> cornersGrey;
            cv::Mat imageGrey, workGrey;
            const int codeGrey = g->recoverMissingMarkers(cornersGrey, imageGrey, workGrey);
            EXPECT_EQ(codeGrey, codeColour) << what;
            EXPECT_EQ(g->getPerspectiveCorrected(), viaColour.getPerspectiveCorrected()) << what;
            EXPECT_EQ(g->getCornersVerified(), viaColour.getCornersVerified()) << what;
            EXPECT_EQ(cornersGrey, cornersColour) << what;
            EXPECT_TRUE(samePixels(imageGrey, imageColour)) << what;
            EXPECT_TRUE(samePixels(g->getImage(), viaColour.getImage())) << what;
            EXPECT_TRUE(samePixels(workGrey, workColour)) << what;
        }
        // Compared byte by byte, which is stricter than comparing decoded pixels: the written JPEG
        // itself must be the same.
        EXPECT_EQ(fileBytes("grey.jpg"), fileBytes("colour.jpg")) << c.what;
        EXPECT_EQ(fileBytes("alone.jpg"), fileBytes("colour.jpg")) << c.what;
        // Three runs that all left the page as it was would agree as well, so each turned case
        // must show that straightening took place.
        if (c.rotate != 0) {
            EXPECT_TRUE(viaColour.getPerspectiveCorrected()) << c.what << ": the case must straighten";
        }
    }
}

// The limit itself does not count as bright: with a limit of 200, a grey of 200 in one channel
// ends the run and 201 does not.
TEST(BrightRun, OnlyARunWithEveryChannelAboveTheLimitIsPassedOver)
{
    // One channel of one pixel of a run of paper (230) set to a grey.
    struct Case {
        int pixel, channel, grey;
        bool bright;
    };
    // The changed pixel sits at the first, last or middle place of the run, and each of the three
    // channels is used at least once, so a skipped end or channel would show.
    const Case cases[] = {
        {-1, 0, 0, true},                      // paper throughout
        {0, 0, 200, false},                    // first pixel's blue at the limit
        {kBrightRunPixels - 1, 2, 200, false}, // last pixel's red at the limit
        {kBrightRunPixels / 2, 1, 201, true},  // just above it
        {kBrightRunPixels - 1, 1, 0, false},   // black green at the end
    };
    for (const Case& c : cases) {
        // One pixel more than the run, dark: it is not looked at.
        std::vector<unsigned char> bgr(3 * (static_cast<std::size_t>(kBrightRunPixels) + 1), 230);
        // A black pixel directly behind the run makes the result wrong if even one pixel too many
        // is read.
        std::fill(bgr.end() - 3, bgr.end(), 0);
        // The row with pixel -1 must not get here: cast to std::size_t it would index far outside
        // the buffer.
        if (c.pixel >= 0)
            bgr[(3 * static_cast<std::size_t>(c.pixel)) + static_cast<std::size_t>(c.channel)] =
                static_cast<unsigned char>(c.grey);
        EXPECT_EQ(brightRun(bgr.data(), 200), c.bright) << c.pixel << "/" << c.channel << " = " << c.grey;
    }
}
