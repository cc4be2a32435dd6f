// The maker's row of the pre-filled run: 1,500 students on the 'D' sheet in
// files of 25, with the digits over their columns and the bubbles filled;
// once upright and once after a landscape template turned the bubbles.

#include "sheets/havremont_sheet.h"
#include "sheets/my_forms_tab.h"

#include "platform/dialogs.h"
#include "platform/file_opener.h"

#include "datagen/sheet_rosters.h"
#include "model/list_registry.h"

#include <benchmark/benchmark.h>
#include <zembrik/zembrik_web_engine.h>

#include <QApplication>

#include "peak_memory.h"

#include <chrono>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace zembrik;

// Times a run that writes answer sheets for 1,500 students, split over 60 files. The shared setup
// copies its template and form picture into a scratch folder, moves the process there, starts the
// scanner handle and makes the students and their exam. The benchmark hands all of this to
// RunSheetBatches, with a recording opener and scripted dialogs in place of real ones. The scratch
// folder outlasts both runs, and main removes it after the benchmarks.
struct Setup {
    fs::path work;
    ListRegistry lists;
    datagen::SheetRoster roster;
    Exam* exam = nullptr;

    Setup()
    {
        const fs::path data = fs::path(ZEMBRIK_SOURCE_DIR) / "data";
        work = fs::temp_directory_path() / ("makers_sheets_bench_" + std::to_string(::getpid()));
        fs::create_directories(work / "templates");
        fs::create_directories(work / "havremontforms");
        fs::create_directories(work / "log");
        fs::copy_file(data / "templates/templeyt.tmt", work / "templates/templeyt.tmt",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(data / "havremontforms/HVR-12_D_300dpi.jpg", work / "havremontforms/HVR-12_D_300dpi.jpg",
                      fs::copy_options::overwrite_existing);
        fs::current_path(work);
        initialize_scanner_handle();
        roster = datagen::SheetSchool(lists, 1500, 321, 1500);
        exam = datagen::SheetExam(lists, 1501, 4567, 6, 2);
    }
};

Setup& Shared()
{
    // Built on the first call and kept for both arguments, so its cost stays out of the spent time
    // measured below.
    static Setup setup;
    return setup;
}

void BM_MakersRunInBatches(benchmark::State& state)
{
    Setup& s = Shared();
    SheetChoice choice;
    choice.SheetFormType = 'D';
    choice.SheetLayoutNo = 12;
    choice.OurFormLandscape = static_cast<int>(state.range(0));
    PdfFormOptions options;
    options.session = 1;
    RecordingFileOpener opener;
    ScriptedDialogs dialogs;
    SheetRunInputs in = HavremontRunInputs(choice, options, s.work / "havremontforms/HVR-12_D_300dpi.jpg");
    in.context.CurrentSchool = s.roster.school;
    in.context.CurrentExam = s.exam;
    in.logFolder = s.work / "log";
    in.lists = &s.lists;
    in.studentIds = s.roster.studentIds;
    in.opener = &opener;
    in.dialogs = &dialogs;
    int run = 0;
    std::uintmax_t bytes = 0;
    std::chrono::steady_clock::duration spent{};
    // The time is also taken by hand because adding up the file sizes falls inside the benchmark's
    // own timing. The spent value covers RunSheetBatches alone and holds the last pass.
    for (auto _ : state) {
        in.moment = {2026, 1, 1, 0, static_cast<int>(state.range(0)), run++};
        const auto start = std::chrono::steady_clock::now();
        const SheetRunResult result = RunSheetBatches(in);
        spent = std::chrono::steady_clock::now() - start;
        // 1,500 students at 25 to a file make 60 files; another number means the run was not the
        // one to be measured.
        if (result.files.size() != 60) state.SkipWithError("not 60 files");
        bytes = 0;
        for (const fs::path& f : result.files) bytes += fs::file_size(f);
    }
    state.counters["ms_per_sheet"] = std::chrono::duration<double, std::milli>(spent).count() / 1500.0;
    state.counters["file_MiB_total"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    // The peak belongs to the whole process, so the figure for the second argument cannot be lower
    // than that for the first.
    state.counters["peak_rss_MiB"] = bench::PeakRssMiB();
}
BENCHMARK(BM_MakersRunInBatches)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(Shared().work);
    return 0;
}
