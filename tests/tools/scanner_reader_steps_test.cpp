// The scanner sheet under an emulation of the reader's first steps: the work image, the corner
// search in the edge bands, the timing frame measured by its outermost dark pixels, and the dark
// threshold of the mark search.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <opencv2/imgproc.hpp>

#include "sheetgen/qr_image.h"
#include "sheetgen/scan_request.h"
#include "sheetgen/strip_forms.h"
#include "work_image.h"

using namespace zembrik::sheetgen;
using namespace zembrik::sheetgen::readerview;

namespace {

constexpr double kWorkStep = 1240.0 / 290.0;

// Expected small-mark places on the work image and the window half-size around them.
std::array<cv::Point2d, 4> expectedMarks()
{
    std::array<cv::Point2d, 4> p{};
    for (int i = 0; i < 4; ++i)
        p[std::size_t(i)] = {scanner::kCornerMarks[std::size_t(i)].x * 290.0 / scanner::kReferenceWidth,
                             scanner::kCornerMarks[std::size_t(i)].y * 410.0 / scanner::kReferenceHeight};
    return p;
}

// The corner search of the edge bands: the biggest blob of 5-10 pixels' width and height in each
// corner's window, kept when it has 35 to 49 pixels. Returns how many corners have a mark.
int findSmallMarks(const cv::Mat& work, std::array<Blob, 4>& marks)
{
    const int a = work.cols, b = work.rows, n = int(0.08 * b);
    auto inBands = [&](int x, int y) {
        const bool rows = (y >= 1 && y < n) || (y > int(b - 0.08 * b) && y <= b - 1);
        return rows && x >= int(0.05 * a) && x < int(a - 0.05 * a);
    };
    const std::array<cv::Point2d, 4> want = expectedMarks();
    const double reach = 0.15 * (want[1].x - want[0].x);
    std::array<bool, 4> found{};
    for (const Blob& blob : darkBlobs(work, inBands))
        for (std::size_t i = 0; i < 4; ++i)
            if (std::fabs(blob.meanX - want[i].x) < reach && std::fabs(blob.meanY - want[i].y) < reach &&
                blob.width() > 5 && blob.width() < 10 && blob.height() > 5 && blob.height() < 10 &&
                (!found[i] || blob.pixels > marks[i].pixels)) {
                marks[i] = blob;
                found[i] = true;
            }
    int count = 0;
    for (std::size_t i = 0; i < 4; ++i)
        if (found[i] && marks[i].pixels >= 35 && marks[i].pixels <= 49) ++count;
    return count;
}

ScanRequest filledRequest()
{
    ScanRequest r;
    r.dpi = 150;
    r.marks.answers = "ABCDEABCDE_EDCBA";
    r.marks.student = "1234";
    r.marks.booklet = 'B';
    r.marks.session = 1;
    r.marks.instanceId = 4567;
    r.qrText = sheet::codeString(12, 4567, 50, 1234, 1) + "#5";
    r.marks.name = "\xC3\x87"
                   "A"
                   "\xC4\x9E"
                   "LA "
                   "\xC3\x96"
                   "Z"; // ÇAĞLA ÖZ
    return r;
}

} // namespace

TEST(ScannerLandmarks, UprightSheetShowsTheSmallMarksWhereTheReaderExpectsThem)
{
    // The school models' row marks lie outside the corner windows.
    for (const auto& [dpi, model] :
         {std::pair{150.0, 0}, {200.0, 0}, {300.0, 0}, {150.0, int('D')}, {150.0, int('@')}}) {
        SCOPED_TRACE(testing::Message() << dpi << " model " << model);
        ScanRequest r = filledRequest();
        r.dpi = dpi;
        r.stripModel = model;
        std::array<Blob, 4> marks{};
        ASSERT_EQ(findSmallMarks(workImageOf(renderScan(r)), marks), 4);
        const std::array<cv::Point2d, 4> want = expectedMarks();
        for (std::size_t i = 0; i < 4; ++i) {
            // The reader scales mean points by 1240/290 and 1754/410 and corrects the sheet when
            // any corner is 1.5 pixels or more from its place.
            EXPECT_NEAR(marks[i].meanX * kWorkStep, want[i].x * kWorkStep, 1.0) << i;
            EXPECT_NEAR(marks[i].meanY * 1754.0 / 410.0, want[i].y * 1754.0 / 410.0, 1.0) << i;
        }
    }
}

TEST(ScannerLandmarks, TurnedAndTiltedSheetsKeepEveryMarkInsideItsWindow)
{
    struct Case {
        double rotate;
        double perspective;
        std::uint64_t seed;
    };
    const Case cases[] = {{2.0, 0.0, 1},   {-2.0, 0.0, 1},   {0.0, 0.015, 3}, {0.0, 0.015, 4},
                          {2.0, 0.015, 5}, {-2.0, 0.015, 6}, {1.2, 0.01, 7},  {-0.7, 0.015, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rotate " << c.rotate << " perspective " << c.perspective << " seed "
                                        << c.seed);
        ScanRequest r = filledRequest();
        r.seed = c.seed;
        r.degradations.rotateDegrees = c.rotate;
        r.degradations.perspective = c.perspective;
        r.degradations.noiseSigma = 3;
        std::array<Blob, 4> marks{};
        EXPECT_EQ(findSmallMarks(workImageOf(renderScan(r)), marks), 4);
    }
}

namespace {

// The timing frame, measured by its outermost dark pixels, on its reference place; its right
// edge at `right` (reference pixels).
void expectFrameOnItsPlace(const cv::Mat& work, double right = scanner::kFrameRight)
{
    cv::Mat labels;
    const std::vector<Blob> blobs = darkBlobs(
        work, [&](int x, int y) { return x >= 5 && x <= work.cols - 6 && y >= 5 && y <= work.rows - 6; }, &labels);
    std::size_t frame = blobs.size();
    for (std::size_t i = 0; i < blobs.size(); ++i)
        if (blobs[i].width() > 0.3 * work.cols && blobs[i].height() > 0.2 * work.rows) frame = i;
    ASSERT_LT(frame, blobs.size());
    cv::Point tl(1 << 20, 1 << 20), br(-1, -1), bl(1 << 20, -(1 << 20)), tr(-1, 1 << 20);
    for (int y = 0; y < labels.rows; ++y)
        for (int x = 0; x < labels.cols; ++x)
            if (labels.at<int>(y, x) == int(frame) + 1) {
                if (x + y <= tl.x + tl.y) tl = {x, y};
                if (x + y >= br.x + br.y) br = {x, y};
                if (x - y <= bl.x - bl.y) bl = {x, y};
                if (x - y >= tr.x - tr.y) tr = {x, y};
            }
    // Each corner is the work pixel nearest the reference corner.
    auto workX = [](double x) { return int(std::lround(x * 290.0 / scanner::kReferenceWidth)); };
    auto workY = [](double y) { return int(std::lround(y * 410.0 / scanner::kReferenceHeight)); };
    EXPECT_EQ(tl, cv::Point(workX(scanner::kFrameLeft), workY(scanner::kFrameTop)));
    EXPECT_EQ(tr, cv::Point(workX(right), workY(scanner::kFrameTop)));
    EXPECT_EQ(bl, cv::Point(workX(scanner::kFrameLeft), workY(scanner::kFrameBottom)));
    EXPECT_EQ(br, cv::Point(workX(right), workY(scanner::kFrameBottom)));
    // Within the 4.5 pixels the reader allows on the 1240-pixel sheet when it reads from the frame.
    EXPECT_NEAR(tl.x * kWorkStep, scanner::kFrameLeft * 1240.0 / scanner::kReferenceWidth, 2.0);
    EXPECT_NEAR(br.y * 1754.0 / 410.0, scanner::kFrameBottom * 1754.0 / scanner::kReferenceHeight, 2.0);
}

} // namespace

TEST(ScannerLandmarks, TimingFrameMeasuredByItsOutermostPixelsSitsOnItsReferencePlace)
{
    // The school models' row marks lie left of the frame.
    for (int model : {0, int('D'), int('@')}) {
        SCOPED_TRACE(model);
        ScanRequest r = filledRequest();
        r.stripModel = model;
        expectFrameOnItsPlace(workImageOf(renderScan(r)),
                              model == 0 ? scanner::kFrameRight : stripForm(model).timingFrameRight);
    }
}

// The reader of a model compares the frame's width with the one it expects of that model (2171
// reference pixels for '@', 2146 for the others); below 0.99 of it, it takes the scan as squeezed
// and narrows its grid.
TEST(ScannerLandmarks, EveryModelsTimingFrameHasTheWidthItsReaderExpects)
{
    for (const StripForm& form : stripForms()) {
        SCOPED_TRACE(form.code);
        ScanRequest r = filledRequest();
        r.stripModel = form.code;
        const cv::Mat work = workImageOf(renderScan(r));
        const std::vector<Blob> blobs =
            darkBlobs(work, [&](int x, int y) { return x >= 5 && x <= work.cols - 6 && y >= 5 && y <= work.rows - 6; });
        double width = 0;
        for (const Blob& b : blobs)
            if (b.width() > 0.3 * work.cols && b.height() > 0.2 * work.rows) width = b.width() - 1;
        const double expected = (form.code == '@' ? 2171.0 : 2146.0) * work.cols / scanner::kReferenceWidth;
        EXPECT_GT(width / expected, 0.99);
        EXPECT_LT(width / expected, 1.01);
    }
}

// The mark search's threshold of a sheet, from the mean and deviation of its work image: the
// reader's table with its default factor.
double markThreshold(const cv::Mat& work)
{
    cv::Scalar mean, dev;
    cv::meanStdDev(work(cv::Rect(5, 1, work.cols - 10, work.rows - 2)), mean, dev);
    const double m = mean[0], s = dev[0], k = 1.34 - 47 / 100.0;
    if (m > 200 && s > 30) return m - k * 1.6644 * s;
    if (m > 200 && s > 25.5) return m - k * 0.9238 * s;
    return m - k * 0.6247 * s;
}

TEST(ScannerLandmarks, BlankBubblesAndTheirLettersStayClearlyLighterThanTheThreshold)
{
    ScanRequest blank;
    blank.dpi = 150;
    for (const ScanRequest& r : {blank, filledRequest()}) {
        const cv::Mat work = workImageOf(renderScan(r));
        const double threshold = markThreshold(work);
        SCOPED_TRACE(testing::Message() << "threshold " << threshold);
        EXPECT_GT(threshold, 150.0);
        const Layout fields = sheet::fieldsLayout();
        char code[16];
        std::snprintf(code, sizeof code, "%06d%02d", std::max(r.marks.instanceId, 0), r.marks.formId);
        double darkestBlank = 255;
        cv::Point darkestCell;
        for (const Item& item : fields.items)
            for (const Choice& c : item.choices) {
                const char value = c.label[0];
                bool marked = false;
                if (c.mode == kModeQuestion)
                    marked = c.itemNumber <= int(r.marks.answers.size()) &&
                             r.marks.answers[std::size_t(c.itemNumber - 1)] == value;
                else if (c.mode == kModeNumber)
                    marked = int(r.marks.student.size()) >= c.itemNumber &&
                             r.marks.student[std::size_t(c.itemNumber - 1)] == value;
                else if (c.mode == kModeSet)
                    marked = r.marks.booklet == value;
                else if (c.mode == kModeSession)
                    marked = r.marks.session == value - '0';
                else if (c.mode == kModeBinary)
                    marked = r.marks.instanceId >= 0 && code[c.itemNumber - 7] == value;
                else if (c.mode == kModeLetters) {
                    const std::vector<int> letters = nameLetters(r.marks.name);
                    marked = c.itemNumber <= int(letters.size()) && letters[std::size_t(c.itemNumber - 1)] >= 0 &&
                             letterAlphabet()[std::size_t(letters[std::size_t(c.itemNumber - 1)])] == c.label;
                }
                const PagePoint p = scannerInkPoint(scanner::cellCentre(c.gridX, c.gridY));
                // The work pixels that sample the bubble (pixel i samples about (i + 0.5) * step).
                const double step = 2 * kWorkStep;
                const cv::Point from(int(std::floor((p.x - 20) / step)), int(std::floor((p.y - 15) / step)));
                const cv::Point to(int(std::floor((p.x + 20) / step)), int(std::floor((p.y + 15) / step)));
                const cv::Rect box(from, to + cv::Point(1, 1));
                double lo = 0;
                cv::minMaxLoc(work(box), &lo);
                if (marked)
                    EXPECT_LT(lo, threshold - 60.0) << c.gridX << "," << c.gridY;
                else if (lo < darkestBlank) {
                    darkestBlank = lo;
                    darkestCell = {c.gridX, c.gridY};
                }
            }
        EXPECT_GT(darkestBlank, threshold + 15.0) << "cell " << darkestCell;
    }
}

TEST(ScannerLandmarks, OtherCornerLayoutsShowWhatTheReaderLooksForInEach)
{
    struct Case {
        Landmarks landmarks;
        int smallMarks;
    };
    for (const Case& c :
         {Case{Landmarks::TopMarks, 2}, Case{Landmarks::FrameOnly, 0}, Case{Landmarks::CornerSquares, 0}}) {
        SCOPED_TRACE(int(c.landmarks));
        ScanRequest r = filledRequest();
        r.landmarks = c.landmarks;
        cv::Mat h;
        const cv::Mat scan = renderScan(r, &h);
        const cv::Mat work = workImageOf(scan);
        std::array<Blob, 4> marks{};
        EXPECT_EQ(findSmallMarks(work, marks), c.smallMarks);
        if (c.landmarks == Landmarks::TopMarks) {
            EXPECT_GE(marks[0].pixels, 35);
            EXPECT_GE(marks[1].pixels, 35);
        }
        // The timing frame is always there.
        const std::vector<Blob> blobs = darkBlobs(work, [](int, int) { return true; });
        EXPECT_TRUE(std::any_of(blobs.begin(), blobs.end(), [&](const Blob& b) {
            return b.width() > 0.3 * work.cols && b.height() > 0.2 * work.rows;
        }));
        // A marked bubble sits where the reader's grid for this layout puts the cell.
        const PagePoint grid = c.landmarks == Landmarks::CornerSquares
                                   ? PagePoint{scanner::cellCentre(8, 41).x - scanner::kGridShiftX,
                                               scanner::cellCentre(8, 41).y - scanner::kGridShiftY}
                                   : scanner::cellCentre(8, 41); // question 1, A
        const PagePoint ink = scannerInkPoint(grid);
        EXPECT_LT(scan.at<uchar>(cv::Point(int(ink.x / 2), int(ink.y / 2))), 60);
        const cv::Point2d viaModel = scannerCellInPicture(h, 8, 41);
        EXPECT_NEAR(viaModel.x, ink.x / 2, 1.0);
        EXPECT_NEAR(viaModel.y, ink.y / 2, 1.0);
        if (c.landmarks != Landmarks::CornerSquares) continue;
        // Corner squares at the reference corners, small enough for the reader's square search.
        const double s = 290.0 / 1240.0;
        const auto inBands = [&](int, int y) { return y < 32 || y > 377; };
        int squares = 0;
        for (const Blob& b : darkBlobs(work, inBands))
            for (const PagePoint& corner : scanner::kSquareCorners)
                if (std::fabs(b.meanX * kWorkStep - corner.x * 1240 / 2481) < 1.5 &&
                    std::fabs(b.meanY * 1754 / 410 - corner.y * 1754 / 3509) < 1.5 && b.width() < 25 * s &&
                    b.height() < 25 * s && b.pixels > 200 * s * s)
                    ++squares;
        EXPECT_EQ(squares, 4);
    }
}

TEST(ScannerLandmarks, UpsideDownPageCarriesEverythingTurned)
{
    ScanRequest r = filledRequest();
    r.upsideDown = true;
    cv::Mat h;
    const cv::Mat scan = renderScan(r, &h);
    auto at = [&](int column, int row) {
        const cv::Point2d p = scannerCellInPicture(h, column, row);
        return int(scan.at<uchar>(cv::Point(int(std::lround(p.x)), int(std::lround(p.y)))));
    };
    EXPECT_LT(at(8, 41), 60);  // question 1, A
    EXPECT_GT(at(9, 41), 180); // question 1, B
    // Question 1 lies in the upper half now.
    EXPECT_LT(scannerCellInPicture(h, 8, 41).y, scan.rows / 2.0);
    const std::vector<std::string> texts = readQrTexts(scan);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], r.qrText);
}
