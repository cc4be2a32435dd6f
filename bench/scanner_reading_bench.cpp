// Scanner reading through the program: a folder of generated 300-dpi JPEG
// scans read by the bare whole-file job, by the scanner road's controller
// into an instance of 1,000 students (worker job, queued completion,
// store, next file), and by batch mode. Reports sheets/s, the program's own
// work per sheet between one job's end and the next one's start (median,
// and the longest as the UI thread's longest stall). Run once pinned
// (taskset -c N) and once on all cores. ZEMBRIK_BENCH_SHEETS sets the count
// (200 by default).

#include "datagen/scan_fixture.h"
#include "model/list_registry.h"
#include "scanning/scanner_reading.h"
#include "sheetgen/scan_folder.h"
#include "shell/batch_mode.h"

#include <zembrik/zembrik_web_engine.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;
using namespace zembrik;
using Clock = std::chrono::steady_clock;

namespace {

// Passes one set of generated scans through three readers. Scans() makes the set once, moves the
// process into its own work folder and sets up the engine handle that stays in place between
// benchmarks; Restore() gives each pass a fresh copy with the timer paused. BM_Controller wraps
// the same RunScannerJob call that BM_BareJob makes in a host callback, so the gaps between jobs
// can be measured apart from the jobs. BM_BatchMode gives up the shared handle for its run and
// sets it up again afterwards.
int Sheets()
{
    // Unset gives 200. atoi turns text that is not a number into 0, and the floor raises that to 1
    // sheet.
    const char* n = std::getenv("ZEMBRIK_BENCH_SHEETS");
    return n != nullptr ? std::max(1, std::atoi(n)) : 200;
}

struct Folder {
    fs::path work, pristine, run;
    std::vector<std::string> numbers;
};

Folder& Scans()
{
    static Folder f = [] {
        Folder folder;
        folder.work = fs::temp_directory_path() / "zembrik_scanner_reading_bench";
        // The name in the temp directory is fixed, so what an earlier run left is cleared first;
        // copy_file below throws if its target exists.
        fs::remove_all(folder.work);
        fs::create_directories(folder.work / "templates");
        fs::create_directories(folder.work / "db");
        const fs::path data = fs::path(ZEMBRIK_SOURCE_DIR) / "data";
        fs::copy_file(data / "templates" / "templeyt.tmt", folder.work / "templates" / "templeyt.tmt");
        fs::copy_file(data / "db" / "GenericTemplatesData.xml", folder.work / "db" / "GenericTemplatesData.xml");
        // Set before initialize_scanner_handle(), so that a relative path such as templates or db
        // resolves inside the work folder.
        fs::current_path(folder.work);
        sheetgen::FolderRequest request;
        request.count = Sheets();
        request.rejects = 0;
        request.dpi = 300;
        request.jpeg = true;
        request.questions = 60;
        request.schoolId = 77;
        request.instanceId = 4321;
        folder.pristine = folder.work / "pristine";
        folder.run = folder.work / "scans";
        sheetgen::writeScanFolder(folder.pristine, request);
        fs::remove(folder.pristine / "truth.csv");
        fs::remove(folder.pristine / "optic.txt");
        for (const auto& row : sheetgen::folderTruth(request)) folder.numbers.push_back(row.student);
        initialize_scanner_handle();
        return folder;
    }();
    return f;
}

void Restore(const Folder& f)
{
    fs::remove_all(f.run);
    fs::copy(f.pristine, f.run);
}

QCoreApplication& App()
{
    // QCoreApplication keeps using argc and argv for its whole life, so these are static and stand
    // before app.
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

void BM_BareJob(benchmark::State& state)
{
    const Folder& f = Scans();
    std::int64_t sheets = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Restore(f);
        // Listed before the first job, because both logs go into the same folder and must not be
        // taken for scans. The next Restore() clears them.
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(f.run)) files.push_back(e.path());
        std::sort(files.begin(), files.end());
        state.ResumeTiming();
        int counter = 0;
        for (const fs::path& file : files) {
            ScannerJobInput in;
            in.image = file;
            in.resultLog = f.run / "result.txt";
            in.correctionLog = f.run / "correction.txt";
            in.sheetCounter = counter;
            const ScannerJobOutput out = RunScannerJob(in);
            // Each job gets the counter that the job before it returned, so the jobs must run one
            // after another.
            counter = out.sheetCounter;
            benchmark::DoNotOptimize(out.code);
        }
        sheets += static_cast<std::int64_t>(files.size());
    }
    state.counters["sheets/s"] = benchmark::Counter(static_cast<double>(sheets), benchmark::Counter::kIsRate);
}

void BM_Controller(benchmark::State& state)
{
    const Folder& f = Scans();
    App();
    std::int64_t sheets = 0;
    std::vector<double> ownWork;
    int stored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Restore(f);
        ListRegistry lists;
        datagen::ScanFixtureRequest r;
        r.schoolId = 77;
        r.instanceId = 4321;
        r.classSize = 1000;
        r.numbers = f.numbers;
        datagen::MakeScanFixture(lists, r);
        // The job callback runs on a worker, so appends to jobs are locked. The lock is taken
        // after RunScannerJob and does not lengthen the job.
        std::mutex m;
        std::vector<std::pair<Clock::time_point, Clock::time_point>> jobs;
        ScannerReadingHost host;
        host.lists = &lists;
        host.dateTimeText = [](long long) { return std::u16string(u"now"); };
        host.sheetStored = [&](const ScannerStoreResult& s) { stored += s.sheet != nullptr; };
        host.job = [&](const ScannerJobInput& in) {
            const auto start = Clock::now();
            ScannerJobOutput out = RunScannerJob(in);
            std::lock_guard lock(m);
            jobs.emplace_back(start, Clock::now());
            return out;
        };
        // The callbacks hold references to lists, m and jobs; road is declared after them and so
        // is destroyed first.
        ScannerReading road(host);
        road.ScanFolder = f.run;
        state.ResumeTiming();
        // Completions are queued to this thread, so the loop below has to keep processing events
        // until the controller reports the folder as stopped.
        road.StartBtnClick();
        while (!road.FolderReadingStopped) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        state.PauseTiming();
        // Measured from the end of one job to the start of the next: an end at 120 ms and a start
        // at 123.5 ms give 3.5 ms. 200 jobs give 199 gaps; a single job gives none, and the
        // counters show 0.
        for (std::size_t i = 1; i < jobs.size(); ++i)
            ownWork.push_back(std::chrono::duration<double, std::milli>(jobs[i].first - jobs[i - 1].second).count());
        sheets += static_cast<std::int64_t>(jobs.size());
        state.ResumeTiming();
    }
    std::sort(ownWork.begin(), ownWork.end());
    state.counters["sheets/s"] = benchmark::Counter(static_cast<double>(sheets), benchmark::Counter::kIsRate);
    state.counters["own_ms_median"] = ownWork.empty() ? 0 : ownWork[ownWork.size() / 2];
    // The UI thread's longest stall: the longest completion, with the start
    // of the next job, that the worker waited for.
    state.counters["ui_stall_ms_max"] = ownWork.empty() ? 0 : ownWork.back();
    state.counters["stored"] = stored;
}

void BM_BatchMode(benchmark::State& state)
{
    const Folder& f = Scans();
    App();
    std::int64_t sheets = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Restore(f);
        const auto count = std::distance(fs::directory_iterator(f.run), fs::directory_iterator());
        state.ResumeTiming();
        std::ostringstream out;
        char name[] = "bench";
        char* argv[] = {name, nullptr};
        // The batch run makes and releases the engine's handle itself.
        release_scanner_handle();
        benchmark::DoNotOptimize(ReadBatchFolder(1, argv, out, f.run.u16string()));
        // Puts back the handle that Scans() set up, since later calls of Scans() return the
        // finished folder without setting it up again.
        initialize_scanner_handle();
        sheets += count;
    }
    state.counters["sheets/s"] = benchmark::Counter(static_cast<double>(sheets), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_BareJob)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Controller)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_BatchMode)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK_MAIN();
