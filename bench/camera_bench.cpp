// One camera frame read by the camera engine (evaluate_zembrik_image's work):
// 640 x 480 frames of cards 66, 67 and 3 from the sheet generator, clean and degraded,
// and frames without a card, which take both attempts. Run on one core
// (taskset) for figures comparable to the goal.

#include "evaluate/evaluate_zembrik_track.h"
#include "sheetgen/scan_request.h"

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

#include <cstdint>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
namespace sheetgen = zembrik::sheetgen;

namespace {

// The engine reads its layouts from the working directory.
void enterDataFolder()
{
    static bool done = false;
    if (done) return;
    const fs::path work = fs::temp_directory_path() / "zembrik_camera_bench";
    fs::create_directories(work / "templates");
    fs::copy_file(fs::path(ZEMBRIK_SOURCE_DIR) / "data/templates/templeyt.tmt", work / "templates/templeyt.tmt",
                  fs::copy_options::overwrite_existing);
    fs::current_path(work);
    cv::setNumThreads(1);
    done = true;
}

cv::Mat cardFrame(bool degraded, int card = 66, std::uint64_t seed = 1)
{
    sheetgen::CameraRequest request;
    request.card = card;
    request.seed = seed;
    request.marks.answers = "ABCDEABCDE";
    request.marks.student = "123";
    request.degradations.rotateDegrees = 2;
    if (degraded) {
        request.degradations.rotateDegrees = -4;
        request.degradations.perspective = 0.03;
        request.degradations.noiseSigma = 4;
        request.degradations.blurSigma = 1;
    }
    return sheetgen::renderCameraFrame(request);
}

void readFrames(benchmark::State& state, const cv::Mat& frame, int card = 66)
{
    enterDataFolder();
    zembrik::engine::EvaluateZembrikTrack engine;
    std::string text;
    int result = 0;
    for (auto _ : state) {
        result = engine.evaluateImage(frame, card, 0, nullptr, text);
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["result"] = result;
}

void BM_CleanFrame(benchmark::State& state) { readFrames(state, cardFrame(false)); }
void BM_DegradedFrame(benchmark::State& state) { readFrames(state, cardFrame(true)); }
void BM_FrameWithoutCard(benchmark::State& state)
{
    cv::Mat grey(480, 640, CV_8UC3);
    cv::randu(grey, 100, 160);
    readFrames(state, grey);
}

// A card of many marks (67, 120 questions) and the printed-mark card (3).
// Seed 2 tilts card 67 so that it still reads: under the tilt of seed 1 its frame looks closer in
// shape to another code of 54 marks and is refused after both attempts.
void BM_DegradedFrame67(benchmark::State& state) { readFrames(state, cardFrame(true, 67, 2), 67); }
void BM_DegradedFramePrintedMarks(benchmark::State& state) { readFrames(state, cardFrame(true, 3), 3); }

BENCHMARK(BM_DegradedFrame67)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DegradedFramePrintedMarks)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CleanFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DegradedFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameWithoutCard)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
