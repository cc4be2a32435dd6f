// The whole-file job over a folder of 200 generated 300-dpi JPEG scans, on
// one core: the reading alone (evaluateFile), the job (reading plus filing,
// check copies, overlay, crops and result lines), the console driver as a
// process, and the job's steps one by one (decode, barcode search, overlay
// and crop encodes, the file copies and moves). The folder is restored from
// pristine copies outside the timing. Run pinned: taskset -c N.

#include "run_folder.h"
#include "scan_accuracy.h"

#include "analysis/file_utils.h"
#include "evaluate/barcode_info.h"
#include "evaluate/evaluate_scanner_track.h"
#include "sheetgen/scan_folder.h"

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

// Benchmarks share one set of generated scans, built by folder() on its first call and kept until
// the process ends. Those that work on changed files use a second directory, which restore()
// refills from the pristine one while the timer is paused; the decode and barcode steps only read
// the pristine one. Where the engine is driven, a single object takes the sheets in sorted name
// order. perSheet() then turns the fixed sheet count into a rate.
extern char** environ;

namespace fs = std::filesystem;
namespace sheetgen = zembrik::sheetgen;
using zembrik::engine::EvaluateScannerTrack;

namespace {

constexpr int kSheets = 200;

struct Folder {
    fs::path pristine;
    fs::path work;
    std::vector<std::string> names;
};

// The static is filled once, by the first benchmark that asks. Each benchmark calls this before
// its loop, so writing the scans stays out of the timed iterations.
const Folder& folder()
{
    static Folder f = [] {
        Folder f;
        // The scans and the work folder go once the run is over.
        static const zembrik::bench::RunFolder work("zembrik_job_bench");
        const fs::path& root = work.path();
        zembrik::test::prepareWorkFolder(fs::path(ZEMBRIK_SOURCE_DIR) / "data");
        // This setting holds for this process alone. The console driver is a separate process and
        // is not reached by it, but inherits the CPU affinity given by taskset.
        cv::setNumThreads(1);
        sheetgen::FolderRequest r;
        r.count = kSheets;
        r.rejects = 0;
        r.seed = 11;
        r.jpeg = true;
        r.dpi = 300;
        r.withoutQr = 10;
        r.repeatCode = 25;
        f.pristine = root / "pristine";
        f.work = root / "scans";
        std::fprintf(stderr, "writing %d scans at 300 dpi...\n", kSheets);
        sheetgen::writeScanFolder(f.pristine, r);
        // Both files must go before the listing below, or names would hold them and they would be
        // handed to the engine as scans.
        fs::remove(f.pristine / "truth.csv");
        fs::remove(f.pristine / "optic.txt");
        for (const auto& e : fs::directory_iterator(f.pristine)) f.names.push_back(e.path().filename().string());
        // directory_iterator gives no fixed order. Sorting matters to wholeJob, whose counters are
        // shared from one sheet to the next.
        std::sort(f.names.begin(), f.names.end());
        return f;
    }();
    return f;
}

// Clearing comes first because fs::copy throws when a target file exists, and folders such as
// success would stay from an earlier pass. The copy takes the files directly in pristine and does
// not descend, so that folder has to stay flat.
void restore(const Folder& f)
{
    fs::remove_all(f.work);
    fs::copy(f.pristine, f.work);
}

// Call after the loop, when iterations() is final. Two iterations of 200 sheets make 400; over 20
// s of wall time kIsRate reports 20 sheets per second.
void perSheet(benchmark::State& state, int sheets)
{
    state.SetItemsProcessed(state.iterations() * sheets);
    state.counters["sheets_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * sheets), benchmark::Counter::kIsRate);
}

void readOnly(benchmark::State& state)
{
    const Folder& f = folder();
    EvaluateScannerTrack engine;
    int read = 0;
    for (auto _ : state) {
        state.PauseTiming();
        restore(f);
        state.ResumeTiming();
        for (const std::string& n : f.names) {
            std::string output, barcode;
            read += engine.evaluateFile((f.work / n).string(), output, barcode) == 0;
        }
    }
    state.counters["read"] = read / static_cast<double>(state.iterations());
    perSheet(state, kSheets);
}

void wholeJob(benchmark::State& state)
{
    const Folder& f = folder();
    EvaluateScannerTrack engine;
    int filed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        restore(f);
        // These paths are relative to the current directory, so restore() does not clear them and
        // each pass has to.
        fs::remove("result.txt");
        fs::remove("correction.txt");
        int counter = 0, processed = 0;
        state.ResumeTiming();
        for (const std::string& n : f.names) {
            std::string output, barcode, web, log;
            filed += engine.performJob((f.work / n).string(), "result.txt", "correction.txt", output, barcode, counter,
                                       web, false, state.range(0) != 0, true, log, processed) == 0;
        }
    }
    state.counters["filed"] = filed / static_cast<double>(state.iterations());
    perSheet(state, kSheets);
}

void consoleDriver(benchmark::State& state)
{
    const Folder& f = folder();
    std::vector<std::string> args{ZEMBRIK_ENGINE_CONSOLE, "-d", f.work.string(), "-v"};
    // The pointers refer to the characters inside args, so args must not change while argv is in
    // use. posix_spawn needs the closing null pointer.
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        restore(f);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        state.ResumeTiming();
        pid_t pid = 0;
        // waitpid holds the iteration open until the child ends, so the time covers the whole life
        // of the process, start-up included.
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) waitpid(pid, nullptr, 0);
        state.PauseTiming();
        posix_spawn_file_actions_destroy(&actions);
        state.ResumeTiming();
    }
    perSheet(state, kSheets);
}

// The steps one at a time, each over every sheet of the folder.

void decodeStep(benchmark::State& state)
{
    // Nothing here changes the scans, so no restore is needed. The flag decodes to half width and
    // half height, a quarter of the pixels.
    const Folder& f = folder();
    for (auto _ : state)
        for (const std::string& n : f.names)
            benchmark::DoNotOptimize(cv::imread((f.pristine / n).string(), cv::IMREAD_REDUCED_COLOR_2));
    perSheet(state, kSheets);
}

void barcodeStep(benchmark::State& state)
{
    // Decoding before the loop keeps it out of the timing, at the price of holding all pictures in
    // memory. Index i must mean the same sheet in pictures and names.
    const Folder& f = folder();
    std::vector<cv::Mat> pictures;
    for (const std::string& n : f.names)
        pictures.push_back(cv::imread((f.pristine / n).string(), cv::IMREAD_REDUCED_COLOR_2));
    for (auto _ : state)
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            zembrik::engine::barcode_info barcode;
            benchmark::DoNotOptimize(barcode.readFromPicture((f.pristine / f.names[i]).string(), pictures[i], 0.5));
        }
    perSheet(state, kSheets);
}

// Overlay and crop encodes after a reading of each sheet (the reading is
// outside the timing).
void encodeSteps(benchmark::State& state)
{
    const Folder& f = folder();
    EvaluateScannerTrack engine;
    const bool crops = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        restore(f);
        state.ResumeTiming();
        for (const std::string& n : f.names) {
            state.PauseTiming();
            std::string output, barcode, line;
            const bool read = engine.evaluateFile((f.work / n).string(), output, barcode) == 0;
            if (read) engine.buildResultLine(line);
            // Resumed before the continue, so that a sheet that was not read still leaves the
            // timer running for the next PauseTiming().
            state.ResumeTiming();
            if (!read) continue;
            if (crops) {
                cv::Mat picture = engine.getImage();
                std::string log;
                // A null key means no crops for that sheet; otherwise the key's linked list is
                // walked to its null end.
                if (const answer_key* key = engine.getAnswerKeys().findKey(engine.getFormType()))
                    for (const crop_info* c = key->firstCrop; c; c = c->next)
                        engine.saveQuestionCrop(picture, *c, false, log);
            } else {
                cv::Mat overlay;
                engine.drawOverlay(overlay, 0);
                std::vector<unsigned char> bytes;
                cv::imencode(".jpg", overlay, bytes);
                benchmark::DoNotOptimize(bytes.data());
            }
        }
    }
    perSheet(state, kSheets);
}

// The job's file work per sheet: the kept copy, one check copy, the move
// into success and the removal of the working file.
void fileStep(benchmark::State& state)
{
    const Folder& f = folder();
    for (auto _ : state) {
        state.PauseTiming();
        restore(f);
        // restore() leaves no subfolders, so each pass makes these again, outside the timing.
        fs::create_directories(f.work / "original_temp");
        fs::create_directories(f.work / "success");
        fs::create_directories(f.work / "noqrcode");
        state.ResumeTiming();
        for (const std::string& n : f.names) {
            const std::string path = (f.work / n).string();
            // The order matters: both copies need the working file, the move needs the copy in
            // original_temp, and the removal comes last.
            zembrik::engine::copyFileIfExists(path, (f.work / "original_temp" / n).string());
            zembrik::engine::copyFileIfExists(path, (f.work / "noqrcode" / n).string());
            zembrik::engine::moveFile((f.work / "original_temp" / n).string(), (f.work / "success" / n).string());
            zembrik::engine::removeAll(path);
        }
    }
    perSheet(state, kSheets);
}

} // namespace

// Rates in wall time: the disk and the console's own process count too.
BENCHMARK(readOnly)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(wholeJob)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(consoleDriver)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(decodeStep)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(barcodeStep)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(encodeSteps)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(fileStep)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize() has taken the flags it knows out of argv; anything left ends the program here,
    // before any scan is written.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
