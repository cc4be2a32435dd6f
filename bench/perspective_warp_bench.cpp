// The straightening warp alone on a 150-dpi grey A4 page (1240 x 1754) that
// a feeder turned by 0.7 degrees and a flatbed tilted a little, beside
// OpenCV's warp of the same page on one thread; a page warped half off the
// picture; and the same skew with the narrower vectors of other processors.
// Run on one core (taskset -c N).

#include "analysis/perspective_warp.h"

#include "sheetgen/camera_cards.h"
#include "sheetgen/scan_request.h"

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <vector>

namespace {

const cv::Mat& page()
{
    static const cv::Mat picture = [] {
        zembrik::sheetgen::ScanRequest request;
        request.marks.answers = "ABCDEABCDEABCDEABCDEABCDEABCDE_ABCDE";
        request.marks.student = "4071";
        request.dpi = 150;
        request.degradations.rotateDegrees = 0.7;
        return zembrik::sheetgen::renderScan(request);
    }();
    return picture;
}

// The corners' moves a reading finds on such a page; `off` moves the whole
// page that share of its width to the right.
cv::Mat straightening(const cv::Mat& picture, double off)
{
    const float w = static_cast<float>(picture.cols), h = static_cast<float>(picture.rows);
    const std::vector<cv::Point2f> from{{0, 0}, {w, 0}, {0, h}, {w, h}};
    const double turn = -0.7 * CV_PI / 180;
    const cv::Point2f centre(w / 2, h / 2);
    std::vector<cv::Point2f> to;
    for (const cv::Point2f& p : from) {
        const cv::Point2f d = p - centre;
        to.emplace_back(static_cast<float>(centre.x + d.x * std::cos(turn) - d.y * std::sin(turn) + off * w),
                        static_cast<float>(centre.y + d.x * std::sin(turn) + d.y * std::cos(turn)));
    }
    to[3].x += 3.5f; // a slight tilt
    to[1].y -= 2.0f;
    return cv::getPerspectiveTransform(from, to, cv::DECOMP_LU);
}

void ours(benchmark::State& state, double off)
{
    const cv::Mat& picture = page();
    const cv::Mat forward = straightening(picture, off);
    for (auto _ : state) {
        cv::Mat out = zembrik::engine::warpPerspectiveOnWhite(picture, forward, picture.size());
        benchmark::DoNotOptimize(out.data);
    }
}

// The narrower vectors other processors get.
void narrower(benchmark::State& state, zembrik::engine::WarpInstructions widest)
{
    if (widest > zembrik::engine::widestWarpInstructions()) {
        state.SkipWithError("not on this processor");
        return;
    }
    const cv::Mat& picture = page();
    const cv::Mat forward = straightening(picture, 0.0);
    for (auto _ : state) {
        cv::Mat out = zembrik::engine::warpPerspectiveOnWhite(picture, forward, picture.size(), widest);
        benchmark::DoNotOptimize(out.data);
    }
}

void openCv(benchmark::State& state, double off)
{
    cv::setNumThreads(1);
    const cv::Mat& picture = page();
    const cv::Mat forward = straightening(picture, off);
    for (auto _ : state) {
        cv::Mat out;
        cv::warpPerspective(picture, out, forward, picture.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                            cv::Scalar(255));
        benchmark::DoNotOptimize(out.data);
    }
}

// A 640 x 480 colour camera frame of a card turned by 4 degrees and tilted,
// straightened as a camera reading does.
const cv::Mat& cameraFrame()
{
    static const cv::Mat picture = [] {
        zembrik::sheetgen::CameraRequest request;
        request.card = 52;
        request.seed = 2;
        request.degradations.rotateDegrees = -4;
        request.degradations.perspective = 0.03;
        return zembrik::sheetgen::renderCameraFrame(request);
    }();
    return picture;
}

cv::Mat cameraStraightening()
{
    const std::vector<cv::Point2f> from{{118, 64}, {530, 92}, {96, 380}, {512, 410}};
    const std::vector<cv::Point2f> to{{118, 64}, {530, 64}, {118, 380}, {530, 380}};
    return cv::getPerspectiveTransform(from, to, cv::DECOMP_LU);
}

void oursColour(benchmark::State& state)
{
    const cv::Mat& picture = cameraFrame();
    const cv::Mat forward = cameraStraightening();
    for (auto _ : state) {
        cv::Mat out = zembrik::engine::warpPerspectiveOnWhite(picture, forward, picture.size());
        benchmark::DoNotOptimize(out.data);
    }
}

void openCvColour(benchmark::State& state)
{
    cv::setNumThreads(1);
    const cv::Mat& picture = cameraFrame();
    const cv::Mat forward = cameraStraightening();
    for (auto _ : state) {
        cv::Mat out;
        cv::warpPerspective(picture, out, forward, picture.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                            cv::Scalar(255, 255, 255, 0));
        benchmark::DoNotOptimize(out.data);
    }
}

BENCHMARK(oursColour)->Unit(benchmark::kMillisecond);
BENCHMARK(openCvColour)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ours, skew, 0.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(openCv, skew, 0.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ours, half_off, 0.5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(narrower, avx2_skew, zembrik::engine::WarpInstructions::Avx2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(narrower, sse2_skew, zembrik::engine::WarpInstructions::Sse2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
