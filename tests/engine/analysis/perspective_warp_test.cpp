#include "analysis/perspective_warp.h"

#include "sheetgen/scan_request.h"
#include "sheetgen/sheet_renderer.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <iterator>
#include <vector>

using zembrik::engine::WarpInstructions;
using zembrik::engine::warpPerspectiveOnWhite;
namespace sg = zembrik::sheetgen;

namespace {

// OpenCV's own warp, on one thread: that is the arithmetic the reading was
// measured with (more threads may move a last-bit rounding at stripe edges).
cv::Mat openCvWarp(const cv::Mat& picture, const cv::Mat& forward, cv::Size size)
{
    const int threads = cv::getNumThreads();
    cv::setNumThreads(1);
    cv::Mat out;
    cv::warpPerspective(picture, out, forward, size, cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                        cv::Scalar(255, 255, 255, 0));
    cv::setNumThreads(threads);
    return out;
}

int differingPixels(const cv::Mat& a, const cv::Mat& b)
{
    if (a.size() != b.size() || a.type() != b.type()) return -1;
    cv::Mat diff;
    cv::absdiff(a.reshape(1), b.reshape(1), diff);
    return cv::countNonZero(diff);
}

// Every vector width this processor has, narrowest first.
std::vector<WarpInstructions> instructionSets()
{
    std::vector<WarpInstructions> sets;
    for (const WarpInstructions set : {WarpInstructions::Sse2, WarpInstructions::Avx2, WarpInstructions::Avx512})
        if (set <= zembrik::engine::widestWarpInstructions()) sets.push_back(set);
    return sets;
}

const char* nameOf(WarpInstructions set)
{
    return set == WarpInstructions::Sse2 ? "SSE2" : set == WarpInstructions::Avx2 ? "AVX2" : "AVX-512";
}

// Corners moved by up to `spread` of the side: small for a scanner's skew,
// large so that much of the output falls off the picture.
cv::Mat jitteredTransform(cv::RNG& rng, int cols, int rows, double spread)
{
    const float w = static_cast<float>(cols), h = static_cast<float>(rows);
    const std::vector<cv::Point2f> from{{0, 0}, {w, 0}, {0, h}, {w, h}};
    std::vector<cv::Point2f> to = from;
    for (cv::Point2f& p : to) {
        p.x += static_cast<float>(rng.uniform(-spread, spread) * w);
        p.y += static_cast<float>(rng.uniform(-spread, spread) * h);
    }
    return cv::getPerspectiveTransform(from, to, cv::DECOMP_LU);
}

TEST(PerspectiveWarp, GivesOpenCvsPixelsOnRandomPictures)
{
    struct Case {
        int cols, rows;
        double spread;
        cv::Size out; // empty: the picture's size
    };
    const Case cases[] = {
        {1, 1, 0.3, {}},     {3, 2, 0.3, {}},         {63, 17, 0.01, {}},
        {65, 33, 0.2, {}},   {200, 300, 0.005, {}},   {200, 300, 0.4, {}},
        {301, 97, 0.05, {}}, {1240, 1754, 0.004, {}}, {120, 90, 0.02, {150, 70}},
        {64, 1, 0.1, {}},    {1, 64, 0.1, {}},        {999, 31, 0.02, {1000, 40}},
    };
    cv::RNG rng(20261213);
    for (const Case& c : cases) {
        cv::Mat picture(c.rows, c.cols, CV_8UC1);
        rng.fill(picture, cv::RNG::UNIFORM, 0, 256);
        const cv::Size size = c.out.empty() ? picture.size() : c.out;
        for (int trial = 0; trial < 3; ++trial) {
            const cv::Mat forward = jitteredTransform(rng, c.cols, c.rows, c.spread);
            const cv::Mat expected = openCvWarp(picture, forward, size);
            EXPECT_EQ(differingPixels(warpPerspectiveOnWhite(picture, forward, size), expected), 0)
                << c.cols << "x" << c.rows << " spread " << c.spread << " trial " << trial;
            for (const WarpInstructions set : instructionSets())
                EXPECT_EQ(differingPixels(warpPerspectiveOnWhite(picture, forward, size, set), expected), 0)
                    << c.cols << "x" << c.rows << " spread " << c.spread << " trial " << trial << " " << nameOf(set);
        }
    }
}

TEST(PerspectiveWarp, GivesOpenCvsPixelsOnAScanAndForOtherTransforms)
{
    sg::ScanRequest request;
    request.marks.answers = "ABCDE_ABCDE";
    request.marks.student = "4071";
    request.degradations.rotateDegrees = 1.3;
    request.degradations.noiseSigma = 3;
    const cv::Mat scan = sg::renderScan(request);
    ASSERT_EQ(scan.type(), CV_8UC1);
    const double turn = 0.7 * CV_PI / 180;
    cv::RNG rng(3);
    const cv::Mat transforms[] = {
        jitteredTransform(rng, scan.cols, scan.rows, 0.006),
        (cv::Mat_<double>(3, 3) << std::cos(turn), -std::sin(turn), 12.5, std::sin(turn), std::cos(turn), -7.25, 0, 0,
         1),
        (cv::Mat_<double>(3, 3) << 1, 0, 0, 0, 1, 0, 0, 0, 1),
        (cv::Mat_<double>(3, 3) << 1, 0, 0.5, 0, 1, -0.5, 0, 0, 1),
        (cv::Mat_<float>(3, 3) << 1.01f, 0.002f, -3, -0.003f, 0.99f, 4, 1e-6f, -2e-6f, 1),
    };
    for (std::size_t i = 0; i < std::size(transforms); ++i) {
        const cv::Mat expected = openCvWarp(scan, transforms[i], scan.size());
        for (const WarpInstructions set : instructionSets())
            EXPECT_EQ(differingPixels(warpPerspectiveOnWhite(scan, transforms[i], scan.size(), set), expected), 0)
                << "transform " << i << " " << nameOf(set);
    }
}

TEST(PerspectiveWarp, LeavesWhiteWhereNothingMapsAndReadsViewsAndColour)
{
    const cv::Mat black(40, 40, CV_8UC1, cv::Scalar(0));
    // Moved 20 pixels right: the left half has nothing to sample.
    const cv::Mat shift = (cv::Mat_<double>(3, 3) << 1, 0, 20, 0, 1, 0, 0, 0, 1);
    const cv::Mat out = warpPerspectiveOnWhite(black, shift, black.size());
    EXPECT_EQ(cv::countNonZero(out.colRange(0, 19) != 255), 0);
    EXPECT_EQ(cv::countNonZero(out.colRange(21, 40)), 0);

    // A view into a wider picture: rows are a stride apart, not a width.
    cv::Mat wide(70, 90, CV_8UC1);
    cv::RNG(4).fill(wide, cv::RNG::UNIFORM, 0, 256);
    const cv::Mat view = wide(cv::Rect(7, 3, 61, 52));
    cv::RNG viewRng(8);
    const cv::Mat viewForward = jitteredTransform(viewRng, view.cols, view.rows, 0.05);
    for (const WarpInstructions set : instructionSets())
        EXPECT_EQ(differingPixels(warpPerspectiveOnWhite(view, viewForward, view.size(), set),
                                  openCvWarp(view, viewForward, view.size())),
                  0)
            << nameOf(set);

    cv::Mat colour(50, 60, CV_8UC3);
    cv::RNG(5).fill(colour, cv::RNG::UNIFORM, 0, 256);
    cv::RNG rng(9);
    const cv::Mat forward = jitteredTransform(rng, 60, 50, 0.1);
    EXPECT_EQ(differingPixels(warpPerspectiveOnWhite(colour, forward, colour.size()),
                              openCvWarp(colour, forward, colour.size())),
              0);
    // A colour page under a scanner's skew, and one mostly off the picture;
    // four channels still go to OpenCV.
    cv::Mat page(1754, 1240, CV_8UC3);
    cv::RNG(6).fill(page, cv::RNG::UNIFORM, 0, 256);
    for (const double spread : {0.004, 0.3}) {
        const cv::Mat skew = jitteredTransform(rng, page.cols, page.rows, spread);
        EXPECT_EQ(differingPixels(warpPerspectiveOnWhite(page, skew, page.size()), openCvWarp(page, skew, page.size())),
                  0)
            << spread;
    }
    cv::Mat withAlpha(30, 20, CV_8UC4);
    cv::RNG(7).fill(withAlpha, cv::RNG::UNIFORM, 0, 256);
    EXPECT_EQ(differingPixels(warpPerspectiveOnWhite(withAlpha, forward, withAlpha.size()),
                              openCvWarp(withAlpha, forward, withAlpha.size())),
              0);
}

// Shapes around the vector and block sizes (sixteen pixels, 64-column
// blocks, the 32 x 4 window, 256 columns of a mask's count), with outputs of
// other sizes than the picture, under transforms that keep pixels close
// together and ones that spread, turn, mirror or lose them off the picture.
TEST(PerspectiveWarp, GivesOpenCvsPixelsAtVectorAndBlockEdges)
{
    struct Shape {
        int cols, rows;
        cv::Size out;
    };
    const Shape shapes[] = {
        {31, 40, {31, 40}},   {32, 4, {32, 4}},     {33, 3, {47, 5}},       {17, 90, {15, 90}},
        {48, 48, {16, 16}},   {300, 10, {301, 10}}, {40, 33, {1025, 2}},    {257, 20, {273, 20}},
        {128, 70, {129, 17}}, {64, 64, {63, 65}},   {520, 600, {511, 600}},
    };
    struct Move {
        const char* name;
        double scale, turnDegrees, tilt;
        bool mirror;
        double offX, offY; // shares of the picture's side
    };
    const Move moves[] = {
        {"near", 1.0, 0.4, 1e-5, false, 0.001, -0.002},  {"turned", 1.0, -3.0, 0, false, 0, 0},
        {"quarter", 1.0, 90.0, 0, false, 0, 0},          {"shrunk", 0.2, 1.0, 0, false, 0.1, 0.1},
        {"enlarged", 3.0, -1.0, 2e-5, false, -0.1, 0.2}, {"mirrored", 1.0, 0.5, 0, true, 0, 0},
        {"half off", 1.0, 0.7, 0, false, 0.5, -0.3},     {"far off", 1.0, 0, 0, false, 3.0, 2.0},
        {"steep", 1.0, 5.0, 1e-5, false, 0, 0},          {"steep back", 1.0, -5.0, 0, true, 0, 0},
    };
    cv::RNG rng(20261214);
    // Grey pages, and the colour frames of a camera, whose channels are
    // weighed together from their interleaved bytes.
    for (const Shape& shape : shapes)
        for (const int type : {CV_8UC1, CV_8UC3}) {
            cv::Mat picture(shape.rows, shape.cols, type);
            rng.fill(picture, cv::RNG::UNIFORM, 0, 256);
            const cv::Point2d centre(shape.cols / 2.0, shape.rows / 2.0);
            for (const Move& move : moves) {
                const double turn = move.turnDegrees * CV_PI / 180, flip = move.mirror ? -1 : 1;
                const double a = move.scale * std::cos(turn), b = move.scale * std::sin(turn);
                // Around the picture's centre, then moved.
                const cv::Mat forward =
                    (cv::Mat_<double>(3, 3) << flip * a, -b,
                     centre.x - flip * a * centre.x + b * centre.y + move.offX * shape.cols, flip * b, a,
                     centre.y - flip * b * centre.x - a * centre.y + move.offY * shape.rows, move.tilt, -move.tilt, 1);
                const cv::Mat expected = openCvWarp(picture, forward, shape.out);
                for (const WarpInstructions set : instructionSets())
                    EXPECT_EQ(differingPixels(warpPerspectiveOnWhite(picture, forward, shape.out, set), expected), 0)
                        << shape.cols << "x" << shape.rows << "x" << picture.channels() << " to " << shape.out.width
                        << "x" << shape.out.height << " " << move.name << " " << nameOf(set);
            }
        }
}

// A colour picture straightened into a view of a copy of itself, as a
// camera reading straightens only the card's box: every vector width gives
// OpenCV's pixels there, and the copy keeps its own pixels around the view.
TEST(PerspectiveWarp, WritesColourIntoAViewWithOpenCvsPixels)
{
    cv::Mat colour(480, 640, CV_8UC3);
    cv::RNG(12).fill(colour, cv::RNG::UNIFORM, 0, 256);
    const cv::Rect box(37, 21, 541, 433);
    const cv::Mat shift = (cv::Mat_<double>(3, 3) << 1, 0, -box.x, 0, 1, -box.y, 0, 0, 1);
    cv::RNG rng(13);
    for (const double spread : {0.01, 0.06}) {
        const cv::Mat forward = shift * jitteredTransform(rng, colour.cols, colour.rows, spread);
        cv::Mat expected = colour.clone();
        cv::Mat expectedView = expected(box);
        const int threads = cv::getNumThreads();
        cv::setNumThreads(1);
        cv::warpPerspective(colour, expectedView, forward, box.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                            cv::Scalar(255, 255, 255, 0));
        cv::setNumThreads(threads);
        for (const WarpInstructions set : instructionSets()) {
            cv::Mat straight = colour.clone();
            cv::Mat view = straight(box);
            zembrik::engine::warpPerspectiveOnWhiteInto(colour, forward, view, set);
            EXPECT_EQ(view.data, straight.ptr(box.y, box.x)) << nameOf(set);
            EXPECT_EQ(differingPixels(straight, expected), 0) << "spread " << spread << " " << nameOf(set);
        }
    }
}

// Transforms whose denominator reaches zero inside the output (positions
// beyond any int, infinite or undefined there) and one that cannot be
// inverted.
TEST(PerspectiveWarp, GivesOpenCvsPixelsWhereTheDenominatorVanishes)
{
    cv::Mat grey(90, 120, CV_8UC1), colour(90, 120, CV_8UC3);
    cv::RNG(11).fill(grey, cv::RNG::UNIFORM, 0, 256);
    cv::RNG(12).fill(colour, cv::RNG::UNIFORM, 0, 256);
    const cv::Mat transforms[] = {
        // The horizon runs through the output.
        (cv::Mat_<double>(3, 3) << 1, 0, 0, 0, 1, 0, 0.02, 0.01, -1),
        (cv::Mat_<double>(3, 3) << 1, 0.1, 3, -0.2, 1, 2, -0.015, 0.004, 0.5),
        // Its own inverse: row 32 gets a denominator of exactly zero.
        (cv::Mat_<double>(3, 3) << 1, 0, 0, 0, 1, 0, 0, 0.03125, -1),
        (cv::Mat_<double>(3, 3) << 1, 2, 3, 2, 4, 6, 0, 0, 0),
    };
    for (const cv::Mat& picture : {grey, colour})
        for (std::size_t i = 0; i < std::size(transforms); ++i) {
            const cv::Mat expected = openCvWarp(picture, transforms[i], picture.size());
            for (const WarpInstructions set : instructionSets())
                EXPECT_EQ(
                    differingPixels(warpPerspectiveOnWhite(picture, transforms[i], picture.size(), set), expected), 0)
                    << "transform " << i << " channels " << picture.channels() << " " << nameOf(set);
        }
}

} // namespace
