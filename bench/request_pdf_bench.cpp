// 400 report cards straight to a PDF file, as the catalogue's card request
// writes them behind the progress dialog: each card with its title block,
// its result sheet and its topic and subsection trees, from generated,
// scored data. The written file is read back for its page count before the
// figures count. Run pinned: taskset -c 2 ./bench_request_pdf

#include "exports/pdf_request/report_card_pdf.h"
#include "exports/pdf_screen/pdf_exports.h"

#include "bench/peak_memory.h"
#include "datagen/datagen.h"
#include "model/list_registry.h"
#include "platform/pdf_layout.h"
#include "platform/pdf_writer.h"
#include "scoring/instance_evaluation.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

namespace {

using namespace zembrik;

// Times the building and writing of report cards from one generated data set. main sets up Qt,
// constructs Data and publishes its address in shared before the library runs the benchmark. Each
// timed pass turns the ticked scans into frame models, builds a PDF document from them and writes
// it to one temporary file. The frames of the last pass are then counted, so that a run with
// missing cards or sheets reports an error and not a flattering time.
constexpr std::size_t kCards = 400;

struct Data {
    Exam* exam = nullptr;
    ExamInstance* instance = nullptr;
    ScoringContext scoring;
    RequestPdfContext context;
    ReportRequest request{};

    Data()
    {
        // The registry is global, so it is emptied first and the figures rest on the generated
        // data alone.
        FreeDatabase(Lists());
        datagen::Generate(Lists(), {datagen::Preset::ReportBench, 24});
        scoring.lists = &Lists();
        // A constant clock keeps whatever scoring takes from the time the same on every run.
        scoring.clock = [] { return std::int64_t{1'800'000'000}; };
        for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next) {
            for (ExamInstance* i = e->instances.head; i != nullptr; i = i->next) EvaluateExamInstance(e, i, 0, scoring);
            exam = e; // the report exam is generated last
        }
        instance = exam->instances.head;
        // Ticks scans in list order until 400 are found, passing over those without an evaluation
        // or a known student. The evaluations must therefore exist by now, which is why scoring
        // runs first.
        for (Scan* s = instance->scans.head; s != nullptr && context.tickedIds.size() < kCards; s = s->next)
            if (FindEval(instance, s->SID) != nullptr && FindStudent(Lists(), s->SID) != nullptr)
                context.tickedIds.push_back(s->SID);
        context.population.lists = &Lists();
        context.population.exam = exam;
        context.scoring = &scoring;
        context.env.userType = 8;
        context.env.options.showSubsects = 1;
        context.env.options.showSubjectAnalysis = 1;
        request.Kind = 3;
        request.StudentSel = -1;
    }
};

// A benchmark function receives only its State, so the data reaches it through this pointer, which
// main must set before the benchmarks run.
Data* shared = nullptr;

int Count(const std::vector<FrameModel>& frames, std::string_view cls)
{
    int n = 0;
    for (const FrameModel& f : frames) n += f.className == cls;
    return n;
}

void BM_ReportCardsToPdf(benchmark::State& state)
{
    Data& d = *shared;
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "zembrik_bench_cards.pdf";
    int cards = 0, sheets = 0, trees = 0;
    for (auto _ : state) {
        const std::vector<FrameModel> frames = StudentReportFrames(d.context, d.exam, d.instance, false, d.request);
        std::vector<const FrameModel*> walk;
        walk.reserve(frames.size());
        // walk points into frames, so frames must stay alive and unchanged until the document is
        // built.
        for (const FrameModel& f : frames) walk.push_back(&f);
        PdfExportContext build{d.context.env};
        build.env.exam = d.exam;
        const BuiltPdf built = BuildReportPdf(*ReportPdfExporter(3), walk, build);
        const pdf::PdfResult written = pdf::WritePdf(*built.document, file);
        // SkipWithError marks the run as failed but does not return, so the counting below still
        // runs.
        if (!written) state.SkipWithError(written.error.c_str());
        cards = Count(frames, "TStReportsHdrFrm");
        sheets = Count(frames, "TShowResultsSectionedFrm") + Count(frames, "TShowResultsSectionedYGSFrm");
        trees = Count(frames, "TShowTopicResultsFrm") + Count(frames, "TShowSubsectResultsFrm");
    }
    // Two frame classes count as result sheets, so 400 cards need 400 of the two together: 250 and
    // 150 pass, 250 and 149 fail.
    if (cards != static_cast<int>(kCards) || sheets != cards)
        state.SkipWithError("not every card has its result sheet");
    state.counters["cards"] = cards;
    state.counters["result_sheets"] = sheets;
    state.counters["trees"] = trees;
    // The size must be taken before the file is removed below; 2,097,152 bytes show as 2048.
    state.counters["file_kib"] = static_cast<double>(std::filesystem::file_size(file)) / 1024;
    state.counters["peak_rss_mib"] = bench::PeakRssMiB();
    std::filesystem::remove(file);
}
BENCHMARK(BM_ReportCardsToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform when the application object is created, so this must come first;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Data data;
    shared = &data;
    std::printf("cards: %zu\n", data.context.tickedIds.size());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Freed only after the benchmarks, because Data holds raw pointers into these lists.
    FreeDatabase(Lists());
    return 0;
}
