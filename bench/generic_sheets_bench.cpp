// Sheets on our generic template 50: the pre-filled run for 1,500 students
// (60 PDF files of 25), and one test-data picture (drawn, painted at 300
// dpi, resampled to 1240 x 1754 and encoded as JPEG past the size gate).

#include "sheets/generic_template_sheet.h"
#include "sheets/test_data_run.h"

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

namespace {

namespace fs = std::filesystem;
using namespace zembrik;

// Selects the template in the engine and the layout in the sheet choice; both must name the same
// one.
constexpr int kTemplate = 50;

// The state both benchmarks share. Building it also changes the process's current directory and
// the engine's selected template, so it is built once and not per benchmark.
struct Setup {
    fs::path work, picture;
    ListRegistry lists;
    datagen::SheetRoster roster;
    Exam* exam = nullptr;
    SheetChoice choice;

    Setup()
    {
        const fs::path data = fs::path(ZEMBRIK_SOURCE_DIR) / "data";
        // The process id keeps runs that overlap in separate folders.
        work = fs::temp_directory_path() / ("generic_sheets_bench_" + std::to_string(::getpid()));
        fs::create_directories(work / "templates");
        fs::create_directories(work / "db");
        fs::create_directories(work / "log");
        fs::copy_file(data / "templates/templeyt.tmt", work / "templates/templeyt.tmt",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(data / "db/GenericTemplatesData.xml", work / "db/GenericTemplatesData.xml",
                      fs::copy_options::overwrite_existing);
        picture = data / "ourforms/zembrik_form_70_300dpi.png";
        // From here on relative paths resolve inside the work folder. The two copied files are in
        // place before the move, and the engine is started only after it.
        fs::current_path(work);
        initialize_scanner_handle();
        switchTheGenericKey(kTemplate, 0);
        roster = datagen::SheetSchool(lists, 1500, 321, 1500);
        exam = datagen::SheetExam(lists, 1501, 4567, 6, 0);
        datagen::SheetAnswerKey(exam, 1502);
        choice.SheetFormType = kGenericFormType;
        choice.SheetLayoutNo = kTemplate;
        choice.OurFormMarkFrame = kOurFormMarkFrame;
    }
};

Setup& Shared()
{
    static Setup setup;
    // The first caller pays for the set-up; both benchmarks call this before their loops, so it
    // stays out of their times.
    return setup;
}

void BM_GenericRunInBatches(benchmark::State& state)
{
    Setup& s = Shared();
    RecordingFileOpener opener;
    ScriptedDialogs dialogs;
    PdfFormOptions options;
    options.session = 1;
    SheetRunInputs in = GenericTemplateRunInputs(s.choice, s.picture, options);
    in.context.CurrentSchool = s.roster.school;
    in.context.CurrentExam = s.exam;
    in.logFolder = s.work / "log";
    in.lists = &s.lists;
    in.studentIds = s.roster.studentIds;
    in.opener = &opener;
    in.dialogs = &dialogs;
    int run = 0;
    std::uintmax_t bytes = 0;
    for (auto _ : state) {
        // The last field counts the rounds, 0 and then 1, so no two rounds share a moment. The
        // picture benchmark uses another day, which keeps its moments apart from these.
        in.moment = {2026, 1, 1, 0, 0, run++};
        const SheetRunResult result = RunSheetBatches(in);
        // 1,500 students at 25 a file give 60. SkipWithError marks the result as failed but does
        // not leave the loop body, so the sizes are still added up.
        if (result.files.size() != 60) state.SkipWithError("not 60 files");
        bytes = 0;
        for (const fs::path& f : result.files) bytes += fs::file_size(f);
    }
    state.counters["file_MiB_total"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    state.counters["peak_rss_MiB"] = bench::PeakRssMiB();
}
BENCHMARK(BM_GenericRunInBatches)->Unit(benchmark::kMillisecond)->Iterations(1);

// Time per test-data picture over a run of `range(0)` students.
void BM_TestDataPerSheet(benchmark::State& state)
{
    Setup& s = Shared();
    const int n = static_cast<int>(state.range(0));
    PdfFormOptions options;
    options.session = 1;
    TestDataInputs in;
    in.context = GenericTemplateRunInputs(s.choice, s.picture, options).context;
    in.context.CurrentSchool = s.roster.school;
    in.context.CurrentExam = s.exam;
    in.picture = s.picture;
    in.logFolder = s.work / "log";
    in.lists = &s.lists;
    // Takes the first n students; n must not exceed the roster's length, or the end iterator would
    // lie past the list.
    in.studentIds.assign(s.roster.studentIds.begin(), s.roster.studentIds.begin() + n);
    in.minFileBytes = std::size_t{85} * 1024;
    int run = 0;
    std::uintmax_t bytes = 0;
    std::chrono::steady_clock::duration spent{};
    for (auto _ : state) {
        in.moment = {2026, 1, 2, 0, 0, run++};
        const auto start = std::chrono::steady_clock::now();
        const TestDataResult result = GenerateTestData(in);
        // Assigned, not added up: with more than one round only the last would count, as with
        // bytes. The check and the file sizes below fall outside this span.
        spent = std::chrono::steady_clock::now() - start;
        if (static_cast<int>(result.pictures.size()) != n) state.SkipWithError("pictures missing");
        bytes = 0;
        for (const fs::path& f : result.pictures) bytes += fs::file_size(f);
    }
    // Wall time: the smooth resampling and the conversions run on Qt's
    // worker threads, which the main thread's processor time leaves out.
    state.counters["ms_per_sheet"] = std::chrono::duration<double, std::milli>(spent).count() / n;
    state.counters["sheet_KiB"] = static_cast<double>(bytes) / 1024.0 / n;
    state.counters["peak_rss_MiB"] = bench::PeakRssMiB();
}
BENCHMARK(BM_TestDataPerSheet)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // Qt needs its application object before text is drawn, so it comes ahead of the first
    // benchmark.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The folder is still the current directory, so nothing after this may rely on relative paths.
    // If the filter chose no benchmark, this call first builds the set-up.
    fs::remove_all(Shared().work);
    return 0;
}
