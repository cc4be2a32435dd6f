// Camera frames of the camera card.

#include <gtest/gtest.h>

#include <set>

#include <opencv2/imgproc.hpp>

#include "sheetgen/camera_renderer.h"
#include "sheetgen/scan_request.h"

using namespace zembrik::sheetgen;

namespace {

// Question 6 is left blank, and the two-digit number is expected on the card's three digit columns
// as 095.
CameraRequest sampleCamera()
{
    CameraRequest r;
    r.marks.answers = "ABCDE_EDCA";
    r.marks.student = "95";
    return r;
}

// Applies the homography in homogeneous form. With perspective the third component is no longer 1,
// so leaving out the division would misplace the point.
cv::Point2d project(const cv::Mat& h, PagePoint p)
{
    const cv::Mat v = h * (cv::Mat_<double>(3, 1) << p.x, p.y, 1.0);
    return {v.at<double>(0) / v.at<double>(2), v.at<double>(1) / v.at<double>(2)};
}

// Averages a square, 5 by 5 pixels for a half of 2, clipped because OpenCV throws on a region
// outside the image. Only channel 0 is returned, so colour frames must be made grey first.
double meanAt(const cv::Mat& img, cv::Point2d p, int half)
{
    const cv::Rect box(int(p.x) - half, int(p.y) - half, 2 * half + 1, 2 * half + 1);
    return cv::mean(img(box & cv::Rect(0, 0, img.cols, img.rows)))[0];
}

} // namespace

TEST(CameraFrame, MarksSitWhereTheCardModelPutsThem)
{
    for (double rotate : {0.0, 4.0}) {
        SCOPED_TRACE(rotate);
        cv::Mat card = renderCameraCardPage();
        cv::RNG rng(3);
        drawCameraMarks(card, sampleCamera().marks, MarkStyle::Pen, rng);
        cv::Mat h;
        const cv::Mat view = placeCardInCameraView(card, rotate, 0.02, rng, &h);
        ASSERT_EQ(view.size(), cv::Size(640, 480));
        // Cells are found through h, so the same checks serve both angles. Below 80 counts as
        // marked, above 170 as bare paper.
        auto at = [&](int column, int row) { return meanAt(view, project(h, camera::cellCentre(column, row)), 2); };
        // Answers A to E are columns 4 to 8, with the question number as row. Digit 0 is row 1,
        // which puts 9 in row 10 and 5 in row 6.
        EXPECT_LT(at(4, 1), 80.0);  // question 1 A
        EXPECT_GT(at(5, 1), 170.0); // question 1 B
        EXPECT_LT(at(8, 5), 80.0);  // question 5 E
        EXPECT_GT(at(4, 6), 170.0); // question 6 blank
        EXPECT_LT(at(1, 1), 80.0);  // student 095: digit 0 in the first column
        EXPECT_LT(at(2, 10), 80.0); // 9
        EXPECT_LT(at(3, 6), 80.0);  // 5
        // Timing marks and the frame are black.
        EXPECT_LT(meanAt(view, project(h, camera::rowMarkCentre(7)), 1), 60.0);
        EXPECT_LT(meanAt(view, project(h, camera::columnMarkCentre(8)), 1), 60.0);
    }
}

TEST(CameraFrame, RenderedFrameHandsOutItsHomography)
{
    CameraRequest r = sampleCamera();
    r.degradations.rotateDegrees = -3;
    r.degradations.perspective = 0.02;
    r.seed = 5;
    cv::Mat h;
    const cv::Mat frame = renderCameraFrame(r, &h);
    cv::Mat grey;
    cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    EXPECT_LT(meanAt(grey, cameraCellInFrame(h, 7, 4), 2), 80.0);  // question 4 D
    EXPECT_GT(meanAt(grey, cameraCellInFrame(h, 6, 4), 2), 170.0); // question 4 C
}

TEST(CameraFrame, FrameIsTheLargestDarkBlobWithTheExpectedShape)
{
    const cv::Mat frame = renderCameraFrame(sampleCamera());
    ASSERT_EQ(frame.type(), CV_8UC3);
    ASSERT_EQ(frame.size(), cv::Size(640, 480));
    cv::Mat work, grey, dark;
    cv::resize(frame, work, cv::Size(320, 240));
    cv::cvtColor(work, grey, cv::COLOR_BGR2GRAY);
    cv::Scalar m, s;
    cv::meanStdDev(grey, m, s);
    // The threshold follows the picture: with a mean of 200 and a deviation of 50, pixels darker
    // than 140 count as dark.
    cv::compare(grey, m[0] - 1.2 * s[0], dark, cv::CMP_LT);
    cv::Mat labels, stats, centroids;
    // Four-way connection keeps blobs that touch only at a corner apart. Label 0 is the
    // background, so the search starts at 1 and a best of 0 means nothing was found.
    const int n = cv::connectedComponentsWithStats(dark, labels, stats, centroids, 4);
    int best = 0;
    for (int i = 1; i < n; ++i)
        if (best == 0 || stats.at<int>(i, cv::CC_STAT_AREA) > stats.at<int>(best, cv::CC_STAT_AREA)) best = i;
    ASSERT_GT(best, 0);
    const double w = stats.at<int>(best, cv::CC_STAT_WIDTH), h = stats.at<int>(best, cv::CC_STAT_HEIGHT);
    EXPECT_GT(w, 0.3 * 320);
    EXPECT_GT(h, 0.2 * 240);
    EXPECT_NEAR(w / h, 1.51, 0.03);

    // Each timing mark is a blob of its own at the reader's scale, apart from the frame and
    // squat enough (aspect below 3) for the reader to place it on the timing lines.
    cv::Mat hom;
    renderCameraFrame(sampleCamera(), &hom);
    std::vector<PagePoint> marks;
    for (int row = 1; row <= camera::kRows; ++row) marks.push_back(camera::rowMarkCentre(row));
    for (int column = 1; column <= camera::kColumns; ++column) marks.push_back(camera::columnMarkCentre(column));
    std::set<int> seen;
    for (const PagePoint& m : marks) {
        // The homography speaks of the 640 by 480 frame, while the labels come from the half-size
        // copy.
        const cv::Point2d p = project(hom, m) * 0.5;
        const int id = labels.at<int>(cv::Point(int(p.x), int(p.y)));
        ASSERT_GT(id, 0) << p;
        EXPECT_NE(id, best);
        // A failed insert means that two marks share a label, so they have run together.
        EXPECT_TRUE(seen.insert(id).second);
        const double mw = stats.at<int>(id, cv::CC_STAT_WIDTH), mh = stats.at<int>(id, cv::CC_STAT_HEIGHT);
        EXPECT_LT(std::max(mw, mh) / std::min(mw, mh), 3.0);
        EXPECT_GE(std::min(mw, mh), 3.0);
    }
}

TEST(CameraFrame, SeedDecidesTheNoiseOnly)
{
    CameraRequest a = sampleCamera();
    CameraRequest b = a;
    b.seed = 2;
    // Both requests keep the default degradations, and under them the seed must not change a byte.
    EXPECT_EQ(encodePng(renderCameraFrame(a)), encodePng(renderCameraFrame(b)));
    a.degradations.noiseSigma = 5;
    b.degradations.noiseSigma = 5;
    EXPECT_EQ(encodePng(renderCameraFrame(a)), encodePng(renderCameraFrame(a)));
    EXPECT_NE(encodePng(renderCameraFrame(a)), encodePng(renderCameraFrame(b)));
}

TEST(CameraFrame, CardHasNoBookletOrSessionField)
{
    CameraRequest r = sampleCamera();
    r.marks.booklet = 'A';
    EXPECT_THROW(renderCameraFrame(r), std::invalid_argument);
    // Starting again from the sample leaves one bad field per case: here eleven answers where the
    // card takes ten, below four digits for three columns.
    r = sampleCamera();
    r.marks.answers = std::string(11, 'A');
    EXPECT_THROW(renderCameraFrame(r), std::invalid_argument);
    r = sampleCamera();
    r.marks.student = "1234";
    EXPECT_THROW(renderCameraFrame(r), std::invalid_argument);
}
