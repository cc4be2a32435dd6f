// The report cards' Excel export over generated, scored students: the
// whole export (sheets written, the file saved) for 100, 400 and 1,000
// cards, the same with the cards built by the card page first (what the
// user waits for), one save of the finished workbook alone, and one card's
// chart painted and placed as a picture. Run pinned:
// taskset -c 6 ./bench_excel_export --benchmark_filter=CardsExport/1000

#include "exports/excel_screen/report_cards_excel.h"
#include "report_model/report_cards.h"
#include "report_model/report_frames.h"
#include "report_model/report_options.h"
#include "report_model/student_card.h"
#include "report_render/frame_painter.h"

#include "bench/peak_memory.h"
#include "datagen/datagen.h"
#include "model/list_registry.h"
#include "scoring/instance_evaluation.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

using namespace zembrik;

struct Data {
    Exam* exam = nullptr;
    ExamInstance* instance = nullptr;
    ScoringContext context;
    std::vector<FrameModel> frames; // title block and card per student
    std::filesystem::path folder;

    Data()
    {
        FreeDatabase(Lists());
        datagen::Generate(Lists(), {datagen::Preset::ReportBench, 24});
        context.lists = &Lists();
        context.clock = [] { return std::int64_t{1'800'000'000}; };
        for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next) {
            for (ExamInstance* i = e->instances.head; i != nullptr; i = i->next) EvaluateExamInstance(e, i, 0, context);
            exam = e; // the report exam is generated last
        }
        instance = exam->instances.head;
        for (Scan* s = instance->scans.head; s != nullptr && frames.size() < 2000; s = s->next) {
            const Student* st = FindStudent(Lists(), s->SID);
            const Eval* eval = FindEval(instance, s->SID);
            if (st == nullptr || eval == nullptr) continue;
            ReportTitleInfo info;
            info.id = st->SID;
            info.examName = exam->Info.str();
            info.schoolClass = u"Okul / 9-A";
            info.studentName = st->Name.str() + u" " + st->Last.str();
            info.studentNumber = u"0000";
            frames.push_back(FillStReportsHdrFrm(0, 0, info, {8, exam}));
            frames.push_back(FillStudentCard(0, 0, eval, s, st, instance, exam, false, {1, 1, 1, 1, 8}, {}));
        }
        folder = std::filesystem::temp_directory_path() / ("zembrik_excel_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    ~Data() { std::filesystem::remove_all(folder); }

    std::vector<const FrameModel*> cards(std::size_t n) const
    {
        std::vector<const FrameModel*> out;
        for (std::size_t i = 0; i < 2 * n && i < frames.size(); ++i) out.push_back(&frames[i]);
        return out;
    }
};

Data* shared = nullptr;

ExcelExportEnv Env()
{
    ExcelExportEnv env;
    env.options.showStudentOrders = 1;
    return env;
}

void BM_CardsExport(benchmark::State& state)
{
    const std::vector<const FrameModel*> frames = shared->cards(static_cast<std::size_t>(state.range(0)));
    const ExcelExportEnv env = Env();
    std::uintmax_t bytes = 0;
    for (auto _ : state) {
        ExcelRun run(env, shared->folder / "cards.xlsx");
        WriteStudentReports(run, frames);
        run.save();
        bytes = std::filesystem::file_size(run.path);
    }
    // For comparing the written workbooks of two builds.
    if (const char* keep = std::getenv("ZEMBRIK_BENCH_KEEP"))
        std::filesystem::copy_file(shared->folder / "cards.xlsx",
                                   std::filesystem::path(keep) / ("cards_" + std::to_string(state.range(0)) + ".xlsx"),
                                   std::filesystem::copy_options::overwrite_existing);
    const std::size_t cards = frames.size() / 2; // a title block and a card each
    state.counters["cards"] = static_cast<double>(cards);
    state.counters["file_kib"] = static_cast<double>(bytes) / 1024.0;
    state.counters["peak_rss_mib"] = bench::PeakRssMiB();
}
BENCHMARK(BM_CardsExport)->Arg(100)->Arg(400)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The card page's frames for the first `n` students, built as the Reports
// tab builds them (title, card with its chart, result trees).
std::vector<FrameModel> BuildCardPage(std::size_t n)
{
    ReportInputs in;
    in.lists = &Lists();
    in.selections.context = {8, shared->exam};
    in.selections.exam = shared->exam;
    in.selections.instance = shared->instance;
    AdjustmentInfo shipped;
    SetDefaultAdjustments(shipped);
    in.options = ReadReportOptions(shipped);
    in.scoring = &shared->context;
    for (const Scan* s = shared->instance->scans.head; s != nullptr && in.listedIds.size() < n; s = s->next)
        in.listedIds.push_back({s->SID, 0, 0});
    ReportRequest r{};
    r.Kind = 3;
    StackedPage page = BuildStudentCardReport(in, shared->exam, shared->instance, false, r, 0);
    std::vector<FrameModel> frames;
    for (PageFrame& f : page.frames) frames.push_back(std::move(f.frame));
    return frames;
}

void BM_CardsBuiltAndExported(benchmark::State& state)
{
    const ExcelExportEnv env = Env();
    std::size_t frames = 0;
    for (auto _ : state) {
        const std::vector<FrameModel> built = BuildCardPage(static_cast<std::size_t>(state.range(0)));
        std::vector<const FrameModel*> pointers;
        pointers.reserve(built.size());
        for (const FrameModel& f : built) pointers.push_back(&f);
        ExcelRun run(env, shared->folder / "built.xlsx");
        WriteStudentReports(run, pointers);
        run.save();
        frames = built.size();
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["peak_rss_mib"] = bench::PeakRssMiB();
}
BENCHMARK(BM_CardsBuiltAndExported)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CardsSaveOnce(benchmark::State& state)
{
    const std::vector<const FrameModel*> frames = shared->cards(static_cast<std::size_t>(state.range(0)));
    const ExcelExportEnv env = Env();
    ExcelRun run(env, shared->folder / "cards_once.xlsx");
    // Written under another path, so that only the final save below counts.
    ExcelRun scratch(env, shared->folder / "scratch.xlsx");
    WriteStudentReports(scratch, frames);
    for (auto _ : state) {
        const FileWriteResult r = scratch.book->save(run.path);
        if (!r.ok) state.SkipWithError(r.error.c_str());
    }
    const std::size_t cards = frames.size() / 2; // a title block and a card each
    state.counters["cards"] = static_cast<double>(cards);
}
BENCHMARK(BM_CardsSaveOnce)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(1);

// A card's chart with three exams' bars (the generated cards have no
// earlier exams, so their charts are empty).
void BM_CardChartPicture(benchmark::State& state)
{
    ChartModel chart = *shared->frames[1].chart("Chart1");
    for (std::size_t s = 0; s < chart.series.size(); ++s)
        for (int e = 0; e < 3; ++e)
            chart.series[s].points.push_back(
                {double(e), 40.0 + 10.0 * e + 7.0 * double(s), u"Sınav " + std::u16string(1, char16_t(u'1' + e))});
    Workbook book;
    std::size_t bytes = 0;
    for (auto _ : state) {
        Worksheet& s = book.sheetCount() > 0 ? book.sheet(0) : book.addWorksheet();
        const std::size_t index = s.addPicture(PaintChart(chart, QSize(chart.w, chart.h)), true);
        bytes = static_cast<std::size_t>(s.pictures()[index].png.size());
    }
    state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CardChartPicture)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Data data;
    shared = &data;
    std::printf("cards available: %zu\n", data.frames.size() / 2);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FreeDatabase(Lists());
    return 0;
}
