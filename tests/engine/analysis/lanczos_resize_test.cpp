// Our Lanczos resize of a grey page against OpenCV's, pixel for pixel: the
// work images, and so every reading, depend on it.

#include "analysis/lanczos_resize.h"

#include "sheetgen/scan_request.h"
#include "sheetgen/sheet_renderer.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <vector>

namespace {

namespace sg = zembrik::sheetgen;
using zembrik::engine::LanczosInstructions;
using zembrik::engine::resizeLanczos;

// Every vector width this processor has, each of which must give the same
// pixels.
std::vector<LanczosInstructions> widths()
{
    std::vector<LanczosInstructions> out{LanczosInstructions::Sse2};
    if (zembrik::engine::widestLanczosInstructions() >= LanczosInstructions::Avx2)
        out.push_back(LanczosInstructions::Avx2);
    return out;
}

cv::Mat opencvResize(const cv::Mat& picture, double fx, double fy)
{
    cv::Mat out;
    cv::resize(picture, out, cv::Size(), fx, fy, cv::INTER_LANCZOS4);
    return out;
}

bool samePixels(const cv::Mat& a, const cv::Mat& b)
{
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

// Random pixels with hard black and white edges: the negative lobes drive
// sums below 0 and above 255, where the rounding and clamping show.
cv::Mat hardEdges(int rows, int cols, unsigned seed)
{
    cv::Mat m(rows, cols, CV_8UC1);
    cv::RNG rng(seed);
    rng.fill(m, cv::RNG::UNIFORM, 0, 256);
    for (int x = 0; x < cols; x += 7) m.col(x).setTo(x % 2 ? 0 : 255);
    for (int y = 0; y < rows; y += 5) m.row(y).setTo(y % 2 ? 255 : 0);
    return m;
}

TEST(LanczosResize, GivesOpenCvsPixelsOverSizesAndScales)
{
    // The work-image scale on 150- and 300-dpi pages, plain and awkward
    // shrinks, enlargements, and pictures narrower than the eight taps, where
    // every pixel is an edge; widths on both sides of whole vectors.
    const double work = 290.0 / 1240.0;
    const struct {
        int rows, cols;
        double fx, fy;
    } cases[] = {
        {1754, 1240, work, work}, {1755, 1241, work, work}, {877, 620, work, work},   {410, 290, 0.5, 0.5},
        {300, 200, 0.31, 0.77},   {101, 99, 1.0, 1.0},      {64, 48, 1.7, 2.3},       {9, 9, 0.5, 0.5},
        {3, 5, 2.0, 3.0},         {1, 1, 4.0, 4.0},         {1, 40, 0.25, 1.0},       {40, 1, 1.0, 0.25},
        {13, 1000, 0.1, 0.9},     {2000, 7, 0.5, 0.05},     {3508, 2480, work, work}, {40, 15, 0.5, 0.5},
        {40, 16, 0.5, 0.5},       {40, 16, 0.53, 0.5},      {40, 17, 0.5, 0.5},       {33, 47, 0.9, 0.9},
    };
    for (const auto& c : cases) {
        const cv::Mat picture = hardEdges(c.rows, c.cols, static_cast<unsigned>(c.rows * 7 + c.cols));
        const cv::Mat theirs = opencvResize(picture, c.fx, c.fy);
        for (const LanczosInstructions width : widths())
            EXPECT_TRUE(samePixels(resizeLanczos(picture, c.fx, c.fy, width), theirs))
                << c.rows << " x " << c.cols << " by " << c.fx << ", " << c.fy << " vectors "
                << static_cast<int>(width);
    }
}

TEST(LanczosResize, GivesOpenCvsPixelsOnAScanAndAView)
{
    sg::ScanRequest request;
    request.marks.answers = "ABCDE_ABCDE";
    request.marks.student = "4071";
    request.degradations.rotateDegrees = 1.1;
    request.degradations.noiseSigma = 4;
    const cv::Mat scan = sg::renderScan(request);
    ASSERT_EQ(scan.type(), CV_8UC1);
    const double work = 290.0 / 1240.0;
    const cv::Mat view = scan(cv::Rect(31, 17, 999, 1201));
    ASSERT_FALSE(view.isContinuous());
    for (const LanczosInstructions width : widths()) {
        EXPECT_TRUE(samePixels(resizeLanczos(scan, work, work, width), opencvResize(scan, work, work)));
        EXPECT_TRUE(samePixels(resizeLanczos(view, work, work, width), opencvResize(view, work, work)));
    }
}

TEST(LanczosResize, ColourPicturesAndOthersAsOpenCv)
{
    // Colour channel by channel, including the edges where OpenCV steps
    // back whole pixels; other depths go to OpenCV itself.
    for (const int type : {CV_8UC3, CV_8UC4, CV_8UC2, CV_16UC1, CV_32FC3}) {
        cv::Mat picture(53, 41, type);
        cv::RNG(5).fill(picture, cv::RNG::UNIFORM, 0, 256);
        for (const LanczosInstructions width : widths())
            EXPECT_TRUE(samePixels(resizeLanczos(picture, 0.3, 0.45, width), opencvResize(picture, 0.3, 0.45)))
                << type << " vectors " << static_cast<int>(width);
    }
    cv::Mat page(1754, 1240, CV_8UC3);
    cv::RNG(6).fill(page, cv::RNG::UNIFORM, 0, 256);
    const double work = 290.0 / 1240.0;
    for (const LanczosInstructions width : widths())
        EXPECT_TRUE(samePixels(resizeLanczos(page, work, work, width), opencvResize(page, work, work)));
    // A size that rounds to nothing is refused as OpenCV refuses it.
    EXPECT_THROW(resizeLanczos(cv::Mat(2, 2, CV_8UC1, cv::Scalar(1)), 0.1, 0.1), cv::Exception);
}

} // namespace
