// The institution's full report as the catalogue's PDF link writes it, over
// a whole roll of the "bench" data: 1,000 or 10,000 students in schools of
// 100 ("bench-small", "bench"), a card each. One size a run, so that the
// process's peak is the bundle's own:
//   /usr/bin/time -v taskset -c 2 ./bench_bundle_pdf --benchmark_filter=/1000/
// The written file is read back for its page count before the figures count.
// BM_InstitutionBundleFromReportsPage writes the same report as the program
// does: the generator's database (seed 7) in a working folder, the demo
// user's login, the trial exam's sitting clicked with every school's pupils
// listed, and the catalogue's PDF link of the institution's full report
// clicked on the Reports tab; its peak is the program's.

#include "exports/pdf_request/bundle_drivers.h"
#include "lists/catalogue_lists.h"
#include "reports/report_page.h"
#include "reports/reports_tab.h"
#include "shell/main_win.h"
#include "shell/splash_screen_form.h"

#include "bench/demo_login.h"
#include "bench/peak_memory.h"
#include "bench/program_heap.h"
#include "datagen/datagen.h"
#include "datagen/demo_user.h"
#include "model/list_registry.h"
#include "model/settings_records.h"
#include "platform/dialogs.h"
#include "platform/file_opener.h"
#include "scoring/instance_evaluation.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>

namespace {

using namespace zembrik;

struct Data {
    Exam* exam = nullptr;
    ExamInstance* instance = nullptr;
    ScoringContext scoring;
    RequestPdfContext context;
    std::vector<std::function<void()>> finishes;

    explicit Data(datagen::Preset preset)
    {
        FreeDatabase(Lists());
        datagen::Generate(Lists(), {preset, 24});
        scoring.lists = &Lists();
        scoring.clock = [] { return std::int64_t{1'800'000'000}; };
        for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next) {
            for (ExamInstance* i = e->instances.head; i != nullptr; i = i->next) EvaluateExamInstance(e, i, 0, scoring);
            if (e->Info.utf8() == "Kapsamlı Deneme") exam = e;
        }
        instance = exam->instances.head;
        context.population.lists = &Lists();
        context.population.exam = exam;
        context.population.developerMode = true; // every sheet's student
        for (const School* s = Lists().Schools.head; s != nullptr; s = s->next) {
            context.schoolSelectIds.push_back(s->ScID);
            context.population.schoolIds.push_back(s->ScID);
        }
        context.scoring = &scoring;
        context.env.userType = 8;
        context.env.options.showSubsects = 1;
        context.env.options.showSubjectAnalysis = 1;
        context.env.reportFolder = std::filesystem::temp_directory_path() / "zembrik_bench_bundle";
        std::filesystem::create_directories(context.env.reportFolder);
        // The finish steps (opening the file) are queued and never run.
        context.finishes = &finishes;
    }
};

// Read a piece at a time: a file of half a gigabyte read whole would be the
// process's peak, not the bundle's.
int PagesOf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    static const std::regex page("/Type\\s*/Page[^s]");
    constexpr std::size_t kPiece = std::size_t{4} << 20, kOverlap = 64;
    std::string bytes;
    std::vector<char> piece(kPiece);
    int pages = 0;
    while (in) {
        in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        bytes.append(piece.data(), static_cast<std::size_t>(in.gcount()));
        // A match ends before the piece's last few bytes, which the next
        // piece reads again at its start.
        const std::size_t keep = in ? std::min(bytes.size(), kOverlap) : 0;
        const auto end = bytes.end() - static_cast<std::ptrdiff_t>(keep);
        std::size_t last = 0;
        for (auto it = std::sregex_iterator(bytes.begin(), end, page); it != std::sregex_iterator(); ++it) {
            ++pages;
            last = static_cast<std::size_t>(it->position() + it->length());
        }
        bytes.erase(0, std::max(bytes.size() - keep, last));
    }
    return pages;
}

void BM_InstitutionBundlePdf(benchmark::State& state)
{
    const auto students = state.range(0);
    const auto data = std::make_unique<Data>(students <= 1000 ? datagen::Preset::BenchSmall : datagen::Preset::Bench);
    const double before = bench::PeakRssMiB();
    RequestPdfOutcome outcome;
    for (auto _ : state) {
        RequestPdfContext context = data->context;
        ReportRequest request{};
        request.Kind = 15;
        request.ExamID = data->exam->EID;
        request.InstanceID = data->instance->InstanceID;
        request.PdfFlag = 1;
        outcome = MakeCoordBundlePDF(context, data->exam, data->instance, false, request);
        if (!outcome.written) state.SkipWithError(outcome.error.c_str());
    }
    if (outcome.written) {
        state.counters["pages"] = PagesOf(outcome.path);
        state.counters["file_mib"] = static_cast<double>(std::filesystem::file_size(outcome.path)) / (1024.0 * 1024);
        std::filesystem::remove(outcome.path);
    }
    state.counters["students"] = static_cast<double>(data->instance->scans.count);
    state.counters["peak_rss_mib_before"] = before;
    state.counters["peak_rss_mib"] = bench::PeakRssMiB();
}
BENCHMARK(BM_InstitutionBundlePdf)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The PDF files under a folder.
std::vector<std::filesystem::path> PdfsUnder(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder, ec))
        if (e.is_regular_file() && e.path().extension() == ".pdf" && e.path().parent_path().filename() != "db")
            out.push_back(e.path());
    return out;
}

// Arg: pupils. Run one size a process for its peak.
void BM_InstitutionBundleFromReportsPage(benchmark::State& state)
{
    const auto students = state.range(0);
    const std::filesystem::path work = std::filesystem::temp_directory_path() / "zembrik_bench_bundle_program";
    std::filesystem::remove_all(work);
    std::filesystem::copy(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data", work,
                          std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(work / "backup");
    datagen::Options options;
    options.preset = students <= 1000 ? datagen::Preset::BenchSmall : datagen::Preset::Bench;
    options.seed = 7;
    // Written by a child process, as the generator is a tool of its own: the
    // generated records freed here would stay with this process's heap.
    const pid_t writer = fork();
    if (writer == 0) _exit(datagen::WriteDatabase(work / "db" / "ZembrikData.xml", options).empty() ? 0 : 1);
    int status = -1;
    if (writer < 0 || waitpid(writer, &status, 0) != writer || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        state.SkipWithError("the database was not written");
        return;
    }
    ScriptedDialogs dialogs;
    SetAppDialogs(&dialogs);
    RecordingFileOpener opener;
    SetAppFileOpener(&opener);
    UserSettings = UserSettingsRecord{};
    FreeDatabase(Lists());
    ClearUsers(Lists());
    int pages = 0;
    double fileMiB = 0;
    {
        SplashScreenForm form(work, nullptr, nullptr);
        MainWin main(work);
        bench::FillDemoLogin(form, main);
        form.LoginBtnClick();
        QApplication::processEvents();
        if (!main.isVisible()) {
            state.SkipWithError("the demo user did not log in");
            return;
        }
        CatalogueLists& lists = main.catalogueLists();
        int examRow = 0;
        for (std::size_t r = 0; r < lists.examRows().size(); ++r) {
            const Exam* e = FindExam(Lists(), lists.examRows()[r].id);
            if (e != nullptr && e->instances.count > 0 && e->Info.utf8() == "Kapsamlı Deneme")
                examRow = static_cast<int>(r) + 1;
        }
        lists.ExamListGridSelectCell(examRow);
        lists.InstanceListGridSelectCell(1);
        // Every school's pupils listed: a card each.
        lists.SchoolSelect->setCurrentIndex(0);
        lists.SchoolSelectChange();
        // The Reports tab shown: the sitting is scored as the user sees it.
        if (QWidget* tab = main.tabs()->findChild<QWidget*>(QStringLiteral("ReportsTab")))
            main.tabs()->setCurrentWidget(tab);
        ReportsController& reports = main.reports();
        const double before = bench::PeakRssMiB();
        for (auto _ : state) {
            reports.HomeBtnClick();
            reports.ReportTimerTimer();
            ReportFrame* link = nullptr;
            for (ReportFrame* f : reports.ItemAnalysisReport->frames())
                if (f->model().objectName == "R_1515") link = f;
            if (link == nullptr) {
                state.SkipWithError("no institution full report in the catalogue");
                break;
            }
            // Its pages are said first: Yes.
            dialogs.answer(true);
            link->clickLink("PDFButton");
            reports.ReportTimerTimer();
        }
        const std::vector<std::filesystem::path> written = PdfsUnder(work);
        if (written.size() != 1) {
            state.SkipWithError("no PDF was written");
        } else {
            pages = PagesOf(written.front());
            fileMiB = static_cast<double>(std::filesystem::file_size(written.front())) / (1024.0 * 1024);
        }
        state.counters["peak_rss_mib_before"] = before;
        state.counters["cards"] = static_cast<double>(reports.spine.listedIds.size());
        state.counters["asked"] = static_cast<double>(dialogs.shown().size());
        main.databaseLoaded = false;
        main.hide();
    }
    state.counters["pages"] = pages;
    state.counters["file_mib"] = fileMiB;
    state.counters["students"] = static_cast<double>(students);
    state.counters["peak_rss_mib"] = bench::PeakRssMiB();
    std::filesystem::remove_all(work);
    FreeDatabase(Lists());
    SetAppFileOpener(nullptr);
    SetAppDialogs(nullptr);
}
BENCHMARK(BM_InstitutionBundleFromReportsPage)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // The heap as the program's own start sets it up: its peak is the one
    // the program reaches.
    zembrik::bench::PrepareProgramHeap();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FreeDatabase(Lists());
    return 0;
}
