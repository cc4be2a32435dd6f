// The Excel and PDF buttons on a page of "all" at 1,000 and 10,000 pupils
// ("bench-small", "bench"): every class's or school's score list, the school
// item analysis of every school, the student exam summary of every pupil and
// every pupil's card. The page is built once, unmeasured; a run is the whole
// export as the button makes it (the walk over the page's frames and the
// file written). The catalogue's card
// request (every pupil's card straight to a PDF) is measured with its peak;
// one size a run keeps the process's peak its own:
//   /usr/bin/time -v taskset -c N ./bench_all_page_exports --benchmark_filter=CardRequest/10000

#include "exports/excel_screen/class_scores_excel.h"
#include "exports/excel_screen/list_excel.h"
#include "exports/excel_screen/report_cards_excel.h"
#include "exports/pdf_request/report_card_pdf.h"
#include "exports/pdf_screen/pdf_exports.h"
#include "report_model/answer_reports.h"
#include "report_model/exam_summary.h"
#include "report_model/report_cards.h"
#include "report_model/report_options.h"
#include "report_model/score_list_pages.h"

#include "bench/peak_memory.h"
#include "bench/program_heap.h"
#include "bench/size_ratios.h"
#include "model/list_registry.h"
#include "model/settings_records.h"
#include "platform/file_opener.h"
#include "scoring/instance_evaluation.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

using namespace zembrik;

// Nothing opens on the machine that measures.
class ClosedOpener : public FileOpener {
protected:
    bool openUrl(const QUrl&) override { return true; }
};

// The roll of one size, scored, with the selectors' every school and class.
struct Roll {
    ScoringContext scoring;
    Exam* exam = nullptr;
    ExamInstance* instance = nullptr;
    ReportInputs in;
    ClosedOpener opener;
    // One folder a process: two runs at once must not remove each other's files.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zembrik_bench_all_exports_" + std::to_string(getpid()));

    explicit Roll(std::int64_t pupils)
    {
        const bench::DataLoad load;
        FreeDatabase(Lists());
        datagen::Generate(Lists(), {bench::PresetOfSize(pupils), 24});
        scoring.lists = &Lists();
        scoring.clock = [] { return std::int64_t{1'800'000'000}; };
        for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next) {
            for (ExamInstance* i = e->instances.head; i != nullptr; i = i->next) EvaluateExamInstance(e, i, 0, scoring);
            if (e->Info.utf8() == "Kapsamlı Deneme") exam = e;
        }
        instance = exam->instances.head;
        in.lists = &Lists();
        in.selections.context = {8, exam};
        in.selections.exam = exam;
        in.selections.instance = instance;
        in.population.lists = &Lists();
        in.population.exam = exam;
        in.population.developerMode = true; // every sheet's pupil
        for (const School* s = Lists().Schools.head; s != nullptr; s = s->next) in.schoolSelectIds.push_back(s->ScID);
        in.population.schoolIds = in.schoolSelectIds;
        for (const Class* c = Lists().Classes.head; c != nullptr; c = c->next) in.classSelectIds.push_back(c->CID);
        AdjustmentInfo shipped{};
        SetDefaultAdjustments(shipped);
        in.options = ReadReportOptions(shipped);
        in.scoring = &scoring;
        std::filesystem::create_directories(folder);
    }
    Roll(const Roll&) = delete;
    Roll& operator=(const Roll&) = delete;
    ~Roll()
    {
        std::filesystem::remove_all(folder);
        FreeDatabase(Lists());
    }

    ExportEnv env() const
    {
        ExportEnv e;
        e.reportFolder = folder;
        e.exam = exam;
        e.userType = 8;
        e.options = in.options;
        e.opener = const_cast<ClosedOpener*>(&opener);
        return e;
    }

    // The page of "all" of `kind`, as the select page's "all" row asks for it.
    std::vector<FrameModel> page(int kind) const
    {
        const auto models = [](std::vector<PageFrame> placed) {
            std::vector<FrameModel> out;
            out.reserve(placed.size());
            for (PageFrame& f : placed) out.push_back(std::move(f.frame));
            return out;
        };
        ReportInputs all = in;
        ReportRequest r{};
        r.Kind = static_cast<std::int8_t>(kind);
        r.ExamID = exam->EID;
        r.InstanceID = instance->InstanceID;
        switch (kind) {
        case 3:
            for (const Scan* s = instance->scans.head; s != nullptr; s = s->next) all.listedIds.push_back({s->SID});
            return models(BuildStudentCardReport(all, exam, instance, false, r, 0).frames);
        case 4:
            for (int id : all.classSelectIds) all.listedIds.push_back({id, 0, 0});
            return models(BuildClassScoresPage(ScoreInputsOf(all, exam, instance, false), r, 0));
        case 11:
            for (int id : all.schoolSelectIds) all.listedIds.push_back({id, 0, 0});
            return models(BuildSchoolScoresPage(ScoreInputsOf(all, exam, instance, false), r, 0));
        case 16: {
            AnswerReportInputs a = AnswerInputsOf(all);
            for (int id : all.schoolSelectIds) a.listedIds.push_back({id, 0, 0});
            return BuildSchoolItemsReport(a, exam, instance, r, 0).frames;
        }
        default:
            for (const Scan* s = instance->scans.head; s != nullptr; s = s->next) all.listedIds.push_back({s->SID});
            return models(BuildStudentExamSummaryReport(all, r).frames);
        }
    }
};

std::unique_ptr<Roll> shared;

Roll& RollOf(std::int64_t pupils)
{
    static std::int64_t made = 0;
    if (!shared || made != pupils) {
        shared.reset();
        shared = std::make_unique<Roll>(pupils);
        made = pupils;
    }
    return *shared;
}

std::vector<const FrameModel*> Models(const std::vector<FrameModel>& page)
{
    std::vector<const FrameModel*> out;
    out.reserve(page.size());
    for (const FrameModel& f : page) out.push_back(&f);
    return out;
}

using ExcelExporter = ExcelExportOutcome (*)(const ExcelExportEnv&, const std::vector<const FrameModel*>&);

ExcelExporter ExcelOf(int kind)
{
    switch (kind) {
    case 3:
        return ExportStudentReportToExcel;
    case 4:
        return ExportClassScoresToExcel;
    case 11:
        return ExportSchoolScoresToExcel;
    case 16:
        return ExportSchoolItemAnalysisToExcel;
    default:
        return ExportStudentExamSummaryToExcel;
    }
}

// The written file's size, and the file gone.
void FileCounter(benchmark::State& state, const std::filesystem::path& file)
{
    if (!std::filesystem::exists(file)) return;
    state.counters["file_mib"] = static_cast<double>(std::filesystem::file_size(file)) / (1024.0 * 1024);
    std::filesystem::remove(file);
}

// Args: pupils, kind.
void BM_AllPageExcel(benchmark::State& state)
{
    const Roll& roll = RollOf(state.range(0));
    const int kind = static_cast<int>(state.range(1));
    const std::vector<FrameModel> page = roll.page(kind);
    const std::vector<const FrameModel*> frames = Models(page);
    // The roll and the page alone: what the export adds is the rest.
    const double before = bench::PeakRssMiB();
    ExcelExportOutcome out;
    for (auto _ : state) {
        out = ExcelOf(kind)(roll.env(), frames);
        if (!out.written) state.SkipWithError(out.error.c_str());
    }
    FileCounter(state, out.path);
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["peak_rss_mib_before"] = before;
    state.counters["peak_rss_mib"] = bench::PeakRssMiB();
}

// Args: pupils, kind. The export as ExportReportPdf makes it: the walk over
// the frames, the pages written as it leaves each section.
void BM_AllPagePdf(benchmark::State& state)
{
    const Roll& roll = RollOf(state.range(0));
    const int kind = static_cast<int>(state.range(1));
    const std::vector<FrameModel> page = roll.page(kind);
    const std::vector<const FrameModel*> frames = Models(page);
    const std::filesystem::path file = roll.folder / "all.pdf";
    for (auto _ : state) {
        try {
            WriteReportPdf(*ReportPdfExporter(kind), frames, {roll.env()}, file);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
        }
    }
    FileCounter(state, file);
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["peak_rss_mib"] = bench::PeakRssMiB();
}

void AllPageArgs(benchmark::internal::Benchmark* b)
{
    for (std::int64_t size : bench::RollSizes())
        for (int kind : {4, 11, 16, 7, 3}) b->Args({size, kind});
}
BENCHMARK(BM_AllPageExcel)->Apply(AllPageArgs)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AllPagePdf)->Apply(AllPageArgs)->Unit(benchmark::kMillisecond)->Iterations(1);

// Arg: pupils. Every pupil's card straight to a PDF file, as the catalogue's
// card request writes it behind the progress dialog.
void BM_CardRequestPdf(benchmark::State& state)
{
    const Roll& roll = RollOf(state.range(0));
    const double before = bench::PeakRssMiB();
    RequestPdfContext context;
    context.env = roll.env();
    context.population = roll.in.population;
    context.scoring = &roll.scoring;
    for (const Scan* s = roll.instance->scans.head; s != nullptr; s = s->next) context.listedIds.push_back(s->SID);
    std::vector<std::function<void()>> finishes; // opening the file: never run
    context.finishes = &finishes;
    ReportRequest request{};
    request.Kind = 3;
    request.ExamID = roll.exam->EID;
    request.InstanceID = roll.instance->InstanceID;
    RequestPdfOutcome out;
    for (auto _ : state) {
        out = MakeStudentReportsPDF(context, roll.exam, roll.instance, false, request);
        if (!out.written) state.SkipWithError(out.error.c_str());
    }
    FileCounter(state, out.path);
    state.counters["cards"] = static_cast<double>(context.listedIds.size());
    state.counters["peak_rss_mib_before"] = before;
    state.counters["peak_rss_mib"] = bench::PeakRssMiB();
}
BENCHMARK(BM_CardRequestPdf)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    zembrik::bench::PrepareProgramHeap();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    zembrik::bench::SizeRatioReporter ratios;
    benchmark::RunSpecifiedBenchmarks(&ratios);
    benchmark::Shutdown();
    shared.reset();
    return 0;
}
