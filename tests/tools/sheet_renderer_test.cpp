// Pictures of the scanner sheet: marks where the model puts them, the printed parts the reader
// relies on, QR codes that read back, and pictures that depend on nothing but the request.

#include <gtest/gtest.h>

#include <cmath>

#include <opencv2/imgproc.hpp>

#include "sheetgen/qr_image.h"
#include "sheetgen/scan_request.h"

using namespace zembrik::sheetgen;

namespace {

// The page point is scaled by dpi / kPageDpi and rounded to a pixel, then a square of 2 * halfSide
// + 1 pixels a side is averaged, so halfSide 8 means 17 x 17. The square is cut to the picture, so
// a point near the edge averages fewer pixels instead of throwing. Just the first channel is
// returned.
double meanAround(const cv::Mat& img, PagePoint page, double dpi, int halfSide)
{
    const double s = dpi / kPageDpi;
    const cv::Point c(int(std::lround(page.x * s)), int(std::lround(page.y * s)));
    const cv::Rect box(c.x - halfSide, c.y - halfSide, 2 * halfSide + 1, 2 * halfSide + 1);
    return cv::mean(img(box & cv::Rect(0, 0, img.cols, img.rows)))[0];
}

// Model coordinates and printed positions are not taken to be the same, so a point from the
// scanner model goes through here before a picture is measured at it.
PagePoint ink(PagePoint p) { return scannerInkPoint(p); }

PagePoint centreOf(sheet::Cell c) { return ink(scanner::cellCentre(c.column, c.row)); }

ScanRequest sampleRequest(double dpi)
{
    ScanRequest r;
    r.dpi = dpi;
    r.marks.answers = "ABCDE_EDCBA-ABCDE";
    // The pattern is 17 characters long, so 120 - 17 - 1 = 102 blanks and a final E fill exactly
    // 120 answers. Question 6 falls on the first underscore and 119 on the padding, which is why
    // the tests expect both blank and 120 marked E.
    r.marks.answers += std::string(120 - r.marks.answers.size() - 1, '_') + "E";
    r.marks.student = "407";
    r.marks.booklet = 'C';
    r.marks.session = 2;
    // Instance 1234 padded to six digits and form id 50 make the digit row 00123450, so counting
    // from 0, column 2 holds 1, column 5 holds 4, column 6 holds 5 and column 7 holds 0.
    r.marks.instanceId = 1234;
    r.marks.formId = 50;
    return r;
}

// The reader's work image of a 150-dpi scan.
cv::Mat workImage(const cv::Mat& scan150)
{
    cv::Mat work;
    // 1240 x 1754 pixels become 290 x 410. Lanczos samples a fixed 8 x 8 neighbourhood even when
    // shrinking, so another filter would give thin lines and bubble outlines other greys than the
    // limits below are set for.
    cv::resize(scan150, work, cv::Size(), 290.0 / 1240.0, 290.0 / 1240.0, cv::INTER_LANCZOS4);
    return work;
}

// Dark pixels as the corner search sees them (no channel above 180).
cv::Mat darkMask(const cv::Mat& work)
{
    cv::Mat mask;
    // Both bounds are inclusive, so a grey of exactly 180 counts as dark. The scalars set a range
    // for one channel, so the work image has to be greyscale.
    cv::inRange(work, cv::Scalar(0), cv::Scalar(180), mask);
    return mask;
}

} // namespace

TEST(ScannerForm, BlankPageHasTheReadersLandmarks)
{
    const cv::Mat page = renderScannerFormPage();
    ASSERT_EQ(page.type(), CV_8UC1);
    EXPECT_EQ(page.size(), cv::Size(2480, 3508));
    // The patch is 41 x 41 pixels and one white pixel adds about 0.15 to its mean, so a mean below
    // 5 leaves room for some 32 white pixels. The mark must be solid and centred on its point.
    for (const PagePoint& c : scanner::kCornerMarks) EXPECT_LT(meanAround(page, ink(c), 300, 20), 5.0);
    // Timing frame lines black, its inside white.
    const cv::Rect2d e = scannerFrameEdges();
    EXPECT_LT(meanAround(page, {e.x + 8, 2600}, 300, 5), 5.0);
    EXPECT_LT(meanAround(page, {1200, e.y + 8}, 300, 5), 5.0);
    // This patch covers about 4 to 14 pixels in from the right edge and must be black, while the
    // next one covers about 25 to 35 and must be white. Together they bound the thickness of the
    // line.
    EXPECT_LT(meanAround(page, {e.x + e.width - 9, 3000}, 300, 5), 5.0);
    EXPECT_GT(meanAround(page, {e.x + e.width - 30, 3000}, 300, 5), 250.0);
    // A blank bubble is light grey all over.
    cv::Mat bubble = page(cv::Rect(cv::Point(int(centreOf(sheet::questionChoiceCell(1, 0)).x) - 24,
                                             int(centreOf(sheet::questionChoiceCell(1, 0)).y) - 19),
                                   cv::Size(48, 38)));
    double lo = 0;
    // The minimum is taken, not the mean, so a single pixel darker than 180 anywhere in the 48 x
    // 38 box fails the test.
    cv::minMaxLoc(bubble, &lo);
    EXPECT_GE(lo, 180.0);
}

TEST(ScannerForm, SeventyTwoDpiTwinKeepsTheProportions)
{
    const std::vector<FormPicture> forms = blankFormPictures();
    // The pictures are indexed by position, each 300-dpi form followed by its 72-dpi twin, so the
    // count has to be certain first. Sizes round to the nearest pixel: 3508 * 72 / 300 = 841.92
    // gives 842, and 1190 gives 285.6, so 286.
    ASSERT_GE(forms.size(), 4u);
    EXPECT_EQ(forms[0].image.size(), cv::Size(2480, 3508));
    EXPECT_EQ(forms[1].image.size(), cv::Size(595, 842));
    EXPECT_EQ(forms[2].image.size(), cv::Size(1700, 1190));
    EXPECT_EQ(forms[3].image.size(), cv::Size(408, 286));
    EXPECT_LT(meanAround(forms[1].image, ink(scanner::kCornerMarks[3]), 72, 3), 60.0);
}

TEST(ScannerScan, MarksLandOnTheModelsBubblesAtBothResolutions)
{
    for (double dpi : {150.0, 300.0}) {
        SCOPED_TRACE(dpi);
        const ScanRequest r = sampleRequest(dpi);
        const cv::Mat scan = renderScan(r);
        EXPECT_EQ(scan.size(), pageSizeAtDpi(scanner::kPage, dpi));
        // Half sides of 4 and 8 give 9 x 9 and 17 x 17 pixels, nearly the same area of paper at
        // 150 and 300 dpi, so one pair of limits serves both.
        const int half = dpi > 200 ? 8 : 4;
        auto filled = [&](sheet::Cell c) { return meanAround(scan, centreOf(c), dpi, half); };

        EXPECT_LT(filled(sheet::questionChoiceCell(1, 0)), 60.0);   // 1 A
        EXPECT_GT(filled(sheet::questionChoiceCell(1, 1)), 180.0);  // 1 B
        EXPECT_LT(filled(sheet::questionChoiceCell(5, 4)), 60.0);   // 5 E
        EXPECT_GT(filled(sheet::questionChoiceCell(6, 0)), 180.0);  // 6 blank
        EXPECT_LT(filled(sheet::questionChoiceCell(120, 4)), 60.0); // 120 E
        EXPECT_GT(filled(sheet::questionChoiceCell(119, 4)), 180.0);
        // Student 407 is marked as 0407.
        EXPECT_LT(filled(sheet::studentDigitCell(0, 0)), 60.0);
        EXPECT_LT(filled(sheet::studentDigitCell(1, 4)), 60.0);
        EXPECT_LT(filled(sheet::studentDigitCell(3, 7)), 60.0);
        EXPECT_GT(filled(sheet::studentDigitCell(3, 6)), 180.0);
        // Booklets are counted from 0, so C is 2, but the session cell takes the session number
        // itself.
        EXPECT_LT(filled(sheet::bookletCell(2)), 60.0);
        EXPECT_GT(filled(sheet::bookletCell(0)), 180.0);
        EXPECT_LT(filled(sheet::sessionCell(2)), 60.0);
        // Exam code 001234 with form id 50.
        EXPECT_LT(filled(sheet::binaryDigitCell(2, 1)), 60.0);
        EXPECT_LT(filled(sheet::binaryDigitCell(5, 4)), 60.0);
        EXPECT_LT(filled(sheet::binaryDigitCell(6, 5)), 60.0);
        EXPECT_LT(filled(sheet::binaryDigitCell(7, 0)), 60.0);
        EXPECT_GT(filled(sheet::binaryDigitCell(7, 5)), 180.0);
    }
}

TEST(ScannerScan, WorkImageKeepsTheFrameAndBlankBubblesAsTheReaderNeedsThem)
{
    const cv::Mat work = workImage(renderScan(sampleRequest(150)));
    ASSERT_EQ(work.size(), cv::Size(290, 410));
    cv::Mat labels, stats, centroids;
    cv::connectedComponentsWithStats(darkMask(work), labels, stats, centroids, 8);

    // Timing frame: one blob whose extreme corners give sides inside the reader's windows
    // (2150 x 1236 at 300 dpi, +-10 %) and line up to the pixel.
    const cv::Point inFrameLine(int(std::lround(scanner::kFrameLeft * 290 / 2481)), int(2600 * 410 / 3509.0));
    // Label 0 is the background, so the assertion below stops the test if the sampled point missed
    // the frame line. Otherwise the loop would measure the white of the page.
    const int frame = labels.at<int>(inFrameLine);
    ASSERT_GT(frame, 0);
    // The start values lie far outside the picture, so the first frame pixel replaces all four.
    // The corners are then the extremes of x + y (top left, bottom right) and x - y (bottom left,
    // top right), which also works on a slightly turned frame.
    cv::Point tl(10000, 10000), br(-1, -1), bl(10000, -1), tr(-1, 10000);
    for (int y = 0; y < labels.rows; ++y)
        for (int x = 0; x < labels.cols; ++x)
            if (labels.at<int>(y, x) == frame) {
                if (x + y <= tl.x + tl.y) tl = {x, y};
                if (x + y >= br.x + br.y) br = {x, y};
                if (x - y <= bl.x - bl.y) bl = {x, y};
                if (x - y >= tr.x - tr.y) tr = {x, y};
            }
    // Despite their names these are work-image pixels: about 251.3 wide and 144.4 high. Taking 1
    // off the ten per cent tolerance keeps the sides a pixel inside the reader's window, at about
    // 24.1 and 13.4.
    const double width300 = 2150 * 290.0 / 2481, height300 = 1236 * 410.0 / 3509;
    EXPECT_NEAR(cv::norm(tr - tl), width300, 0.1 * width300 - 1);
    EXPECT_NEAR(cv::norm(br - bl), width300, 0.1 * width300 - 1);
    EXPECT_NEAR(cv::norm(bl - tl), height300, 0.1 * height300 - 1);
    EXPECT_NEAR(cv::norm(br - tr), height300, 0.1 * height300 - 1);
    EXPECT_EQ(tl.x, bl.x);
    EXPECT_EQ(tr.x, br.x);
    EXPECT_EQ(tl.y, tr.y);
    EXPECT_EQ(bl.y, br.y);
    EXPECT_GT(centroids.at<double>(frame, 1), 205.0); // lower half: the sheet is upright

    // Blank bubbles stay far lighter than any threshold the reader can pick; marks stay dark.
    auto workMin = [&](sheet::Cell c) {
        // The box is 6 x 4 work pixels around the cell and its darkest pixel counts. For a blank
        // bubble that is strict, since one dark pixel fails it; for a filled one it shows only
        // that some pixel is dark.
        const PagePoint p = centreOf(c);
        const cv::Rect box(int(p.x * 290 / 2480) - 3, int(p.y * 410 / 3508) - 2, 6, 4);
        double lo = 0, hi = 0;
        cv::minMaxLoc(work(box), &lo, &hi);
        return lo;
    };
    EXPECT_GT(workMin(sheet::questionChoiceCell(1, 1)), 195.0);
    EXPECT_GT(workMin(sheet::questionChoiceCell(60, 2)), 195.0);
    EXPECT_GT(workMin(sheet::studentDigitCell(2, 8)), 195.0);
    EXPECT_LT(workMin(sheet::questionChoiceCell(1, 0)), 60.0);
}

TEST(ScannerScan, QrCodeReadsBack)
{
    // The groups are 000012, 001234, 50, 0407 and 1. The session digit is 1 although the sample
    // marks session 2, so the test also shows that qrText is printed as given and not rebuilt from
    // the marks.
    const std::string code = "0000120012345004071"; // school, instance, form, student, session
    for (double dpi : {150.0, 300.0}) {
        ScanRequest r = sampleRequest(dpi);
        r.qrText = code;
        const std::vector<std::string> texts = readQrTexts(renderScan(r));
        ASSERT_EQ(texts.size(), 1u) << dpi;
        EXPECT_EQ(texts[0], code);
    }
    ScanRequest tilted = sampleRequest(150);
    tilted.qrText = code;
    tilted.degradations.rotateDegrees = 2.0;
    tilted.degradations.noiseSigma = 6.0;
    const std::vector<std::string> texts = readQrTexts(renderScan(tilted));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], code);
    // A request without qrText must give a sheet on which the decoder finds nothing, so the single
    // text found above can only come from the requested code.
    EXPECT_TRUE(readQrTexts(renderScan(sampleRequest(150))).empty());
}

TEST(ScannerScan, SameSeedSameBytesOtherSeedDiffersOnlyWhereRandomnessApplies)
{
    ScanRequest clean = sampleRequest(150);
    ScanRequest cleanOtherSeed = clean;
    cleanOtherSeed.seed = 99;
    // With no pencil and no degradations the seed must not reach the pixels. Comparing encoded
    // bytes also requires the PNG encoder to give the same output for the same picture.
    EXPECT_EQ(encodePng(renderScan(clean)), encodePng(renderScan(cleanOtherSeed)));

    ScanRequest noisy = clean;
    noisy.seed = 7;
    noisy.pencil = true;
    noisy.degradations.noiseSigma = 8;
    noisy.degradations.perspective = 0.01;
    noisy.degradations.rotateDegrees = 1.5;
    noisy.degradations.blurSigma = 0.7;
    const std::vector<std::uint8_t> first = encodePng(renderScan(noisy));
    // Rendering the same request twice in one process would differ here if random state were
    // carried over from one call to the next.
    EXPECT_EQ(first, encodePng(renderScan(noisy)));
    ScanRequest noisyOtherSeed = noisy;
    noisyOtherSeed.seed = 8;
    EXPECT_NE(first, encodePng(renderScan(noisyOtherSeed)));
    EXPECT_NE(first, encodePng(renderScan(clean)));
}

TEST(ScannerScan, PencilMarksAreLighterButStillMarks)
{
    ScanRequest r = sampleRequest(300);
    r.pencil = true;
    const cv::Mat scan = renderScan(r);
    const double pencil = meanAround(scan, centreOf(sheet::questionChoiceCell(1, 0)), 300, 8);
    // The window has two sides: above 60 the mark is lighter than the solid fills tested
    // elsewhere, below 140 it is still well apart from the blank neighbour's 180.
    EXPECT_GT(pencil, 60.0);
    EXPECT_LT(pencil, 140.0);
    EXPECT_GT(meanAround(scan, centreOf(sheet::questionChoiceCell(1, 1)), 300, 8), 180.0);
}

TEST(ScannerScan, RotationTurnsTheSheetAboutItsCentre)
{
    ScanRequest r = sampleRequest(300);
    r.degradations.rotateDegrees = 3.0;
    const cv::Mat scan = renderScan(r);
    // Where the top-left corner square goes when the page turns 3 degrees about its centre.
    const double a = 3.0 * CV_PI / 180, cx = 1240, cy = 1754;
    const PagePoint c = ink(scanner::kCornerMarks[0]);
    // With y pointing down, a positive angle turns the page clockwise. A point 1500 pixels above
    // the centre would move about 78.5 to the right and 2 down.
    const PagePoint moved{cx + std::cos(a) * (c.x - cx) - std::sin(a) * (c.y - cy),
                          cy + std::sin(a) * (c.x - cx) + std::cos(a) * (c.y - cy)};
    EXPECT_LT(meanAround(scan, moved, 300, 10), 40.0);
    // The old place must have turned light as well, or a mark drawn in both places would pass.
    EXPECT_GT(meanAround(scan, c, 300, 10), 150.0);
}

TEST(ScannerScan, RejectsWhatTheSheetCannotHold)
{
    struct Case {
        const char* what;
        void (*change)(ScanRequest&);
    };
    const Case cases[] = {
        {"answer F", [](ScanRequest& r) { r.marks.answers = "ABF"; }},
        {"121 answers", [](ScanRequest& r) { r.marks.answers = std::string(121, 'A'); }},
        {"five-digit student", [](ScanRequest& r) { r.marks.student = "12345"; }},
        {"letter in student", [](ScanRequest& r) { r.marks.student = "12a"; }},
        {"booklet E", [](ScanRequest& r) { r.marks.booklet = 'E'; }},
        {"session 7", [](ScanRequest& r) { r.marks.session = 7; }},
        {"model F", [](ScanRequest& r) { r.stripModel = 'F'; }},
        {"instance too long", [](ScanRequest& r) { r.marks.instanceId = 1000000; }},
        {"form id 100", [](ScanRequest& r) { r.marks.formId = 100; }},
        {"dpi 20", [](ScanRequest& r) { r.dpi = 20; }},
        {"rotate 45", [](ScanRequest& r) { r.degradations.rotateDegrees = 45; }},
        {"negative noise", [](ScanRequest& r) { r.degradations.noiseSigma = -1; }},
        {"QR too long", [](ScanRequest& r) { r.qrText = std::string(400, 'x'); }},
        {"corner 5", [](ScanRequest& r) { r.missingCorner = 5; }},
    };
    for (const Case& c : cases) {
        ScanRequest r = sampleRequest(150);
        // Each change is applied to a fresh valid request, so the exception can come only from
        // that one value and no case hides another.
        c.change(r);
        EXPECT_THROW(renderScan(r), std::invalid_argument) << c.what;
    }
}

TEST(ScannerScan, HomographyTellsWhereCellsWentAfterTurnAndTilt)
{
    ScanRequest r = sampleRequest(150);
    r.seed = 11;
    r.degradations.rotateDegrees = -2.5;
    r.degradations.perspective = 0.015;
    cv::Mat h;
    const cv::Mat scan = renderScan(r, &h);
    ASSERT_EQ(h.size(), cv::Size(3, 3));
    auto at = [&](sheet::Cell c) {
        // The rectangle is not cut to the picture, so the homography must put the whole 5 x 5
        // patch inside it; OpenCV throws otherwise.
        const cv::Point2d p = scannerCellInPicture(h, c.column, c.row);
        return cv::mean(scan(cv::Rect(int(p.x) - 2, int(p.y) - 2, 5, 5)))[0];
    };
    EXPECT_LT(at(sheet::questionChoiceCell(1, 0)), 70.0);
    EXPECT_GT(at(sheet::questionChoiceCell(1, 1)), 170.0);
    EXPECT_LT(at(sheet::questionChoiceCell(120, 4)), 70.0);
    EXPECT_LT(at(sheet::binaryDigitCell(7, 0)), 70.0);
    EXPECT_GT(at(sheet::binaryDigitCell(7, 1)), 170.0);

    // Without degradations the mapping is the plain change of resolution.
    cv::Mat plain;
    // At 300 dpi the picture has the page's own scale, so the mapping must return the ink point
    // itself, here to within rounding error. Only the matrix is needed and the picture is dropped.
    renderScan(sampleRequest(300), &plain);
    const cv::Point2d p = scannerCellInPicture(plain, 5, 9);
    const PagePoint want = scannerInkPoint(scanner::cellCentre(5, 9));
    EXPECT_NEAR(p.x, want.x, 1e-9);
    EXPECT_NEAR(p.y, want.y, 1e-9);
}

TEST(ScannerScan, MissingCornerLeavesOnlyThatMarkOut)
{
    for (int corner = 1; corner <= 4; ++corner) {
        ScanRequest r = sampleRequest(300);
        r.missingCorner = corner;
        const cv::Mat scan = renderScan(r);
        for (int i = 0; i < 4; ++i) {
            const double grey = meanAround(scan, ink(scanner::kCornerMarks[i]), 300, 20);
            // missingCorner counts from 1 and kCornerMarks from 0, hence the i + 1. A mean of
            // exactly 255 means that all 41 x 41 pixels are pure white, with no trace of the mark
            // left.
            if (i + 1 == corner)
                EXPECT_EQ(grey, 255.0) << corner;
            else
                EXPECT_LT(grey, 80.0) << corner << " " << i;
        }
    }
}
