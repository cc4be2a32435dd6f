// The reports of screen 5 on generated, scored data: the multi-exam summary
// of 6 exams for 1,500 students (the whole exam and 4 sections: 7,500 rows
// with their charts), the combined YGS+LYS report of 5,000 students with
// its evaluation (every build runs it again), and a 1,500-row score list
// printed to the PDF printer at 300 dpi, timed per page. Goals: 2 s or less
// for each report on one core.

#include "report_model/combined_reports.h"
#include "report_model/multi_exam_summary.h"
#include "report_model/report_printing.h"
#include "report_model/score_lists.h"
#include "report_render/frame_painter.h"
#include "reports/report_printing_run.h"

#include "bench/peak_memory.h"
#include "datagen/datagen.h"
#include "model/list_registry.h"
#include "scoring/coefficient_files.h"
#include "scoring/instance_evaluation.h"

#include <QApplication>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>

#include <benchmark/benchmark.h>

namespace {

using namespace zembrik;

// Measures building and printing reports on generated lists. Scored generates the lists for one
// preset, loads the national coefficients and evaluates every exam instance, so scores exist
// before a timed loop starts. Two function-local statics each keep one Scored for the whole
// process; the summary and score-list benchmarks share the first, the combined report uses the
// second. The first two benchmarks build pages of frame models, while the third prepares its
// frames untimed and sends them through PainterTarget to a PDF. main must create the Qt
// application before the benchmarks run.
struct Scored {
    ListRegistry lists;
    CoefficientTables tables;
    ScoringContext context;

    explicit Scored(datagen::Preset preset)
    {
        lists.followsUseMySchoolInfo = false;
        datagen::Generate(lists, {preset, 42});
        LoadNationalCoefficientFiles(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db", tables);
        // The context points into this same object, so a copied or moved Scored would keep
        // pointers to the old one. The static instances never move.
        context.lists = &lists;
        context.tables = &tables;
        context.defaultSectionText = u"Bölüm";
        // Runs last in the constructor because evaluation reads the lists and the coefficient
        // tables through the context.
        for (Exam* e = lists.Exams.head; e != nullptr; e = e->next)
            for (ExamInstance* i = e->instances.head; i != nullptr; i = i->next) EvaluateExamInstance(e, i, 0, context);
    }
    // Returns the first grade 15 exam of this evaluation kind that has an instance, or null. A
    // non-null result therefore lets callers use instances.head without a check.
    Exam* exam(int evaluation)
    {
        for (Exam* e = lists.Exams.head; e != nullptr; e = e->next)
            if (e->Evaluation == evaluation && e->GradeID == 15 && e->instances.head != nullptr) return e;
        return nullptr;
    }
    std::vector<int> schoolIds() const
    {
        std::vector<int> ids;
        for (const School* s = lists.Schools.head; s != nullptr; s = s->next) ids.push_back(s->ScID);
        return ids;
    }
};

Scored& SummaryData()
{
    // Built on the first call and kept until the process ends. Callers ask for it before their
    // timed loop, so generation and scoring stay out of the measured time.
    static Scored data(datagen::Preset::CombinedReportBench);
    return data;
}

Scored& CombinedData()
{
    static Scored data(datagen::Preset::Combined);
    return data;
}

void BM_MultiExamSummary(benchmark::State& state)
{
    Scored& d = SummaryData();
    MultiExamInputs in;
    in.lists = &d.lists;
    in.userType = 8;
    std::vector<Exam*> exams;
    // exams and in.listedIds grow together and keep the list order. The first exam found also
    // supplies the population and the instance the report is built for, so at least one must
    // match.
    for (Exam* e = d.lists.Exams.head; e != nullptr; e = e->next)
        if (e->Evaluation == 0 && e->GradeID == 15 && e->instances.head != nullptr) {
            exams.push_back(e);
            in.listedIds.push_back({e->EID, 0, 0});
        }
    in.population.lists = &d.lists;
    in.population.exam = exams.front();
    in.population.schoolIds = d.schoolIds();
    ReportRequest r{};
    r.Kind = 21;
    std::size_t frames = 0, rows = 0;
    for (auto _ : state) {
        const MultiExamPage page =
            BuildMultiExamSummaryReport(in, exams.front(), exams.front()->instances.head, nullptr, nullptr, r);
        // Overwritten on each pass, so the counters describe the last page built. The row count
        // runs inside the timed loop.
        frames = page.frames.size();
        rows = static_cast<std::size_t>(std::count_if(page.frames.begin(), page.frames.end(), [](const FrameModel& f) {
            return f.className == "TCombinedExamSummaryFrame";
        }));
        // With 1: every row's chart drawn as well, as a page or a print draws them.
        int painted = 0;
        // Paints just the first chart of each frame that has one. The tally goes to DoNotOptimize
        // so that the drawing has a used result.
        if (state.range(0) == 1)
            for (const FrameModel& f : page.frames)
                if (!f.charts.empty()) painted += PaintChart(f.charts.front()).width() > 0 ? 1 : 0;
        benchmark::DoNotOptimize(painted);
    }
    state.counters["exams"] = static_cast<double>(exams.size());
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["rows"] = static_cast<double>(rows);
    // The added 1 stands for the whole exam: 4 sections give 5 rows a student, and 1,500 students
    // give 7,500 rows.
    state.counters["sections"] = static_cast<double>(exams.front()->sections.count + 1);
    state.counters["peak_rss_MiB"] = bench::PeakRssMiB();
}
// Registers two runs, one without painting and one with it. The iteration count is fixed at 3, so
// the library does not search for one.
BENCHMARK(BM_MultiExamSummary)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CombinedYgsLysReport(benchmark::State& state)
{
    Scored& d = CombinedData();
    // Lives outside the loop because every build works on the same state, and the students counter
    // reads its CombinedInstance after the last pass.
    CombinedState combined;
    // Records the exam ID chosen for each evaluation kind from 2 to 7. A kind with no matching
    // exam is left as it was.
    for (int v = 2; v <= 7; ++v)
        if (const Exam* e = d.exam(v)) combined.LysExamChoice.set(v, e->EID);
    CombinedInputs in;
    in.lists = &d.lists;
    in.userType = 8;
    in.exam = d.exam(2);
    in.scoring = &d.context;
    // A constant instead of the clock, so every run gets the same input.
    in.now = 1'800'000'000u;
    ReportRequest r{};
    r.Kind = 18;
    std::size_t frames = 0, listed = 0;
    for (auto _ : state) {
        const CombinedPage page = BuildCombinedReport(in, false, in.exam, r, 0, combined);
        frames = page.frames.size();
        listed = page.listed ? page.listed->size() : 0;
    }
    state.counters["students"] = static_cast<double>(combined.CombinedInstance->evals.count);
    state.counters["listed"] = static_cast<double>(listed);
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["peak_rss_MiB"] = bench::PeakRssMiB();
}
BENCHMARK(BM_CombinedYgsLysReport)->Unit(benchmark::kMillisecond)->Iterations(3);

// Draws onto a painter; counts pages.
class PainterTarget : public PrintTarget {
public:
    // Keeps references only, so the printer, the painter and the frames must outlive this object.
    PainterTarget(QPrinter& printer, QPainter& painter, const std::vector<FrameModel>& frames)
        : printer_(printer), painter_(painter), frames_(frames)
    {}
    void newPage() override
    {
        printer_.newPage();
        ++pages;
    }
    void drawFrame(std::size_t frame, int sourceTop, int sourceRows, const PrintRect& dest) override
    {
        // The index given by the placement code selects from frames_, so the placed rectangles
        // must be in the same order as the frame models.
        PrintFramePart(painter_, frames_[frame], sourceTop, sourceRows, dest);
    }
    // Starts at 1 because the first page is open as soon as the painter begins, without a newPage
    // call. Two calls thus mean 3 pages.
    int pages = 1;

private:
    QPrinter& printer_;
    QPainter& painter_;
    const std::vector<FrameModel>& frames_;
};

void BM_PrintScoreList(benchmark::State& state)
{
    Scored& d = SummaryData();
    const Exam* exam = d.exam(0);
    const ExamInstance* instance = exam->instances.head;
    std::vector<FrameModel> frames;
    std::vector<PrintFrame> placed;
    int top = 0;
    ScoreListOptions options;
    options.userType = 8;
    // Stacks one frame per evaluated student. An evaluation whose student is not found is skipped
    // before either vector grows, which keeps frames and placed index for index.
    for (const Eval* e = instance->evals.head; e != nullptr; e = e->next) {
        const Student* st = FindStudent(d.lists, e->SID);
        if (st == nullptr) continue;
        FrameModel f =
            FillScoresFrame(d.lists, 2, top, 0, {}, colours::kWhite, e, FindScan(instance, e->SID), st, exam, options);
        // The next frame starts where this one ends: a frame at y 40 with height 25 puts the next
        // at 65. Both this line and the placed entry must read f before it is moved away.
        top = f.y + f.h;
        placed.push_back({f.className, f.x, f.y, f.w, f.h});
        frames.push_back(std::move(f));
    }
    // The directory and its PDF are deleted when this object goes out of scope. Each pass writes
    // to the same file name.
    QTemporaryDir dir;
    int pages = 0;
    double seconds = 0;
    for (auto _ : state) {
        // Timed by hand as well, because the per-page counter needs the elapsed seconds. The span
        // covers printer setup, placement, drawing and finishing the PDF.
        const auto start = std::chrono::steady_clock::now();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("scores.pdf")));
        printer.setResolution(300);
        // Constructing the painter starts the document, so format, file name and resolution have
        // to be set before it.
        QPainter painter(&printer);
        const int f = PrintResolutionFactor(true, printer.resolution());
        const QRect paper = printer.pageLayout().paintRectPixels(printer.resolution());
        PainterTarget target(printer, painter, frames);
        PlaceReportPrint(*PrintRoutineOf(4), placed, f, paper.height(), paper.width(), 1, target);
        // Ending the painter completes the PDF, so it comes before the clock is read and its cost
        // is counted.
        painter.end();
        pages = target.pages;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["rows"] = static_cast<double>(frames.size());
    state.counters["pages"] = pages;
    // seconds sums all passes while pages is the count of one pass, hence the product. With 3 s
    // over 2 passes of 50 pages, 3000 / (50 * 2) gives 30 ms a page.
    state.counters["ms_per_page"] = seconds * 1000.0 / (static_cast<double>(pages) * state.iterations());
}
BENCHMARK(BM_PrintScoreList)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while the application object is constructed, so this must come
    // first. The offscreen plugin needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Takes Qt's own options out of argc and argv before the benchmark library parses the rest.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
