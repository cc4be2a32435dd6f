// The Lanczos work image of a grey A4 page at the reading's scale, from a
// 150-dpi page (1240 x 1754, what every reading resizes) and a 300-dpi one,
// beside OpenCV's resize of the same page on one thread, and with the
// narrower vectors of other processors. Run on one core (taskset -c N).

#include "analysis/lanczos_resize.h"

#include "sheetgen/scan_request.h"
#include "sheetgen/sheet_renderer.h"

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace {

constexpr double kWork = 290.0 / 1240.0;

const cv::Mat& page(int dpi)
{
    const auto render = [](int dots) {
        zembrik::sheetgen::ScanRequest request;
        request.marks.answers = "ABCDEABCDEABCDEABCDEABCDEABCDE_ABCDE";
        request.marks.student = "4071";
        request.dpi = dots;
        request.degradations.rotateDegrees = 0.7;
        request.degradations.noiseSigma = 4;
        return zembrik::sheetgen::renderScan(request);
    };
    static const cv::Mat at150 = render(150), at300 = render(300);
    return dpi == 300 ? at300 : at150;
}

void ours(benchmark::State& state, int dpi)
{
    const cv::Mat& picture = page(dpi);
    for (auto _ : state) {
        cv::Mat out = zembrik::engine::resizeLanczos(picture, kWork, kWork);
        benchmark::DoNotOptimize(out.data);
    }
}

void narrower(benchmark::State& state, int dpi)
{
    const cv::Mat& picture = page(dpi);
    for (auto _ : state) {
        cv::Mat out = zembrik::engine::resizeLanczos(picture, kWork, kWork, zembrik::engine::LanczosInstructions::Sse2);
        benchmark::DoNotOptimize(out.data);
    }
}

void openCv(benchmark::State& state, int dpi)
{
    cv::setNumThreads(1);
    const cv::Mat& picture = page(dpi);
    for (auto _ : state) {
        cv::Mat out;
        cv::resize(picture, out, cv::Size(), kWork, kWork, cv::INTER_LANCZOS4);
        benchmark::DoNotOptimize(out.data);
    }
}

BENCHMARK_CAPTURE(ours, page150, 150)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(narrower, page150, 150)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(openCv, page150, 150)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ours, page300, 300)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(openCv, page300, 300)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
