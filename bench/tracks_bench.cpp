// Track collection on a 290 x 410 work image: dark pixels gathered column by
// column, grouped into tracks (8-neighbour), touching tracks merged and noise
// removed. Clean marks, and the same marks under Gaussian noise.

#include "analysis/bgr_greys.h"
#include "analysis/tracks.h"

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <sys/resource.h>

#include <random>

using zembrik::engine::PlotsDB;
using zembrik::engine::TracksDB;

namespace {

constexpr int kWidth = 290;
constexpr int kHeight = 410;
constexpr int kThreshold = 130;

// A sheet-like work image: light paper, a few hundred filled bubbles and
// printed marks.
cv::Mat makeWorkImage(int marks, bool noisy)
{
    cv::Mat image(kHeight, kWidth, CV_8UC3, cv::Scalar(185, 190, 195));
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> x(4, kWidth - 5), y(4, kHeight - 5), grey(20, 90), kind(0, 3);
    for (int i = 0; i < marks; ++i) {
        const cv::Point c(x(rng), y(rng));
        const cv::Scalar ink(grey(rng), grey(rng), grey(rng));
        if (kind(rng) == 0)
            cv::rectangle(image, cv::Rect(c.x - 2, c.y - 1, 5, 3), ink, cv::FILLED);
        else
            cv::ellipse(image, c, cv::Size(3, 2), 0, 0, 360, ink, cv::FILLED);
    }
    if (noisy) {
        cv::Mat noise(image.size(), CV_16SC3);
        cv::RNG noiseRng(4321); // the same noise in every benchmark
        noiseRng.fill(noise, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(35));
        cv::Mat wide;
        image.convertTo(wide, CV_16SC3);
        wide += noise;
        wide.convertTo(image, CV_8UC3);
    }
    return image;
}

void collectDarkPixels(const cv::Mat& image, PlotsDB& plots)
{
    for (int col = 0; col < image.cols; ++col)
        for (int row = 0; row < image.rows; ++row) {
            const int g = zembrik::engine::greyOfBgr(image.at<cv::Vec3b>(row, col).val);
            if (g < kThreshold) plots.addPlot(col, row, g);
        }
}

void collectTracks(benchmark::State& state, bool noisy)
{
    const cv::Mat image = makeWorkImage(static_cast<int>(state.range(0)), noisy);
    PlotsDB plots;
    TracksDB tracks;
    int pixels = 0, grouped = 0, merged = 0, kept = 0;
    for (auto _ : state) {
        tracks.reset();
        collectDarkPixels(image, plots);
        pixels = plots.count;
        grouped = tracks.groupPixels8(plots);
        merged = tracks.mergeTouchingTracks();
        kept = tracks.removeNoiseTracks();
        benchmark::DoNotOptimize(tracks.first);
    }
    state.counters["darkPixels"] = pixels;
    state.counters["grouped"] = grouped;
    state.counters["merged"] = merged;
    state.counters["kept"] = kept;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peakRssKiB"] = static_cast<double>(usage.ru_maxrss);
}

void BM_CollectTracksClean(benchmark::State& state) { collectTracks(state, false); }
void BM_CollectTracksNoisy(benchmark::State& state) { collectTracks(state, true); }

// Grouping alone, the part that walks the tracks for every pixel.
void BM_GroupPixels(benchmark::State& state)
{
    const cv::Mat image = makeWorkImage(static_cast<int>(state.range(0)), state.range(1) != 0);
    PlotsDB plots;
    TracksDB tracks;
    for (auto _ : state) {
        state.PauseTiming();
        tracks.reset();
        collectDarkPixels(image, plots);
        state.ResumeTiming();
        benchmark::DoNotOptimize(tracks.groupPixels8(plots));
    }
}

// Merging alone: quadratic in the number of tracks.
void BM_MergeTouchingTracks(benchmark::State& state)
{
    const cv::Mat image = makeWorkImage(static_cast<int>(state.range(0)), state.range(1) != 0);
    PlotsDB plots;
    TracksDB tracks;
    for (auto _ : state) {
        state.PauseTiming();
        tracks.reset();
        collectDarkPixels(image, plots);
        tracks.groupPixels8(plots);
        state.ResumeTiming();
        benchmark::DoNotOptimize(tracks.mergeTouchingTracks());
    }
}

// Grouping with the 4-neighbour rule and the merging pass, as the camera
// searches do: the two steps against the one pass that gives the same tracks.
void groupAndMerge(benchmark::State& state, bool onePass)
{
    const cv::Mat image = makeWorkImage(static_cast<int>(state.range(0)), state.range(1) != 0);
    PlotsDB plots;
    TracksDB tracks;
    int kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tracks.reset();
        collectDarkPixels(image, plots);
        state.ResumeTiming();
        if (onePass) {
            kept = tracks.groupAndMergePixels4(plots);
        } else {
            tracks.groupPixels4(plots);
            kept = tracks.mergeTouchingTracks();
        }
        benchmark::DoNotOptimize(tracks.first);
    }
    state.counters["tracks"] = kept;
}

void BM_GroupThenMerge(benchmark::State& state) { groupAndMerge(state, false); }
void BM_GroupAndMergeOnePass(benchmark::State& state) { groupAndMerge(state, true); }

} // namespace

BENCHMARK(BM_GroupThenMerge)->Args({400, 0})->Args({400, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupAndMergeOnePass)->Args({400, 0})->Args({400, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollectTracksClean)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollectTracksNoisy)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupPixels)->Args({400, 0})->Args({400, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeTouchingTracks)->Args({400, 0})->Args({400, 1})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
