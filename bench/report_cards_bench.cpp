// 1,500 students' report pages: each student's title block and report card
// (chart on) built from generated, scored data and stacked as the report
// page stacks them; the same pages placed as frames on a report page; and
// one chart drawn by our painter against Qt Charts; and the card page as the
// Reports tab builds it (cards with result trees) placed on a report page,
// which is what the user waits for. The last card is painted
// and checked before the figures count.

#include "report_model/report_cards.h"
#include "report_model/report_frames.h"
#include "report_model/report_options.h"
#include "report_model/student_card.h"
#include "report_render/frame_painter.h"
#include "reports/report_page.h"

#include "bench/peak_memory.h"
#include "datagen/datagen.h"
#include "model/list_registry.h"
#include "scoring/instance_evaluation.h"

#include <QApplication>
#include <QPainter>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <malloc.h>

namespace {

using namespace zembrik;

// The data all benchmarks here share. It holds plain pointers into Lists(), so it is of use only
// until the lists are freed at the end of main.
struct Data {
    Exam* exam = nullptr;
    ExamInstance* instance = nullptr;
    ScoringContext context;
    std::vector<Scan*> sheets; // one per student with statistics, in list order

    Data()
    {
        // The lists are global, so they are emptied before the generator fills them.
        FreeDatabase(Lists());
        datagen::Generate(Lists(), {datagen::Preset::ReportBench, 24});
        context.lists = &Lists();
        // A fixed clock, so nothing that depends on the time differs between runs.
        context.clock = [] { return std::int64_t{1'800'000'000}; };
        for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next) {
            // Every instance of every exam is scored, not just the report exam's, because
            // BuildStudent later collects a student's results from the whole lists.
            for (ExamInstance* i = e->instances.head; i != nullptr; i = i->next) EvaluateExamInstance(e, i, 0, context);
            exam = e; // the report exam is generated last
        }
        instance = exam->instances.head;
        // Only sheets with both statistics and a student record are kept. BuildStudent relies on
        // this: it uses the student it looks up without a null check.
        for (Scan* s = instance->scans.head; s != nullptr; s = s->next)
            if (FindEval(instance, s->SID) != nullptr && FindStudent(Lists(), s->SID) != nullptr) sheets.push_back(s);
    }
};

// Set by main once the data is made and before any benchmark runs; the benchmarks are only
// registered before that.
Data* shared = nullptr;

// One student's title block and card at `top`; returns the top below them.
int BuildStudent(const Data& d, Scan* sheet, int top, std::vector<FrameModel>& out)
{
    const Student* st = FindStudent(Lists(), sheet->SID);
    ReportTitleInfo info;
    info.id = st->SID;
    info.examName = d.exam->Info.str();
    info.date = d.instance->ITS.str();
    info.studentName = st->Name.str() + u" " + st->Last.str();
    info.studentNumber = u"0000";
    // Set 0 and set 1 both give A, set 2 gives B and set 3 gives C.
    info.booklet = static_cast<char16_t>(u'A' + std::max(sheet->Set, 1) - 1);
    out.push_back(FillStReportsHdrFrm(top, 0, info, {8, d.exam}));
    // The height is taken from the title block before the card is added behind it. With top 0, a
    // title 60 high and a card 900 high, the next student starts at 60 + 900 + 50 = 1010.
    top += out.back().h;
    StudentExamResults results;
    const int count = CollectStudentExamResults(st, results, d.exam->Evaluation, Lists(), d.context);
    out.push_back(FillStudentCard(top, 0, FindEval(d.instance, sheet->SID), sheet, st, d.instance, d.exam, false,
                                  {1, 1, 1, 1, 8}, {&results, count}));
    return top + out.back().h + 50;
}

std::vector<FrameModel> BuildAll(const Data& d)
{
    std::vector<FrameModel> frames;
    // Two frames for each student, so 1,500 students need 3,000 places and the vector does not
    // move its frames while it grows.
    frames.reserve(d.sheets.size() * 2);
    int top = 0;
    for (Scan* s : d.sheets) top = BuildStudent(d, s, top, frames);
    return frames;
}

// The last card as the page would paint it: its answer grid's ticks green,
// its chart's student bars in their colour.
bool LastCardPaintsRight(const FrameModel& card)
{
    // The card must hold both Chart1 and StResultGrid, as neither lookup is checked. The caller
    // passes the last frame built, which is a card because BuildStudent adds the title first.
    const QImage image = FrameImage(card);
    const ChartModel& chart = *card.chart("Chart1");
    const QColor bar = ToQColor(chart.series[0].color);
    bool barSeen = false, tickSeen = false;
    for (int y = chart.y; y < chart.y + chart.h && !barSeen; ++y)
        for (int x = 0; x < chart.w && !barSeen; ++x) barSeen = image.pixelColor(x, y) == bar;
    const GridModel& grid = *card.grid("StResultGrid");
    for (int y = grid.y; y < grid.y + grid.h && !tickSeen; ++y)
        for (int x = grid.x; x < grid.x + grid.w && !tickSeen; ++x) {
            const QColor c = image.pixelColor(x, y);
            // Ticks are matched by a range of colour, not one exact value: (0, 128, 0) counts,
            // while white fails on its red and blue.
            tickSeen = c.green() > 60 && c.red() < 40 && c.blue() < 40;
        }
    return barSeen && tickSeen && chart.series[0].points.size() == 3;
}

std::size_t HeapInUse()
{
    // Uses glibc's own count of bytes in allocated blocks. Blocks it maps separately with mmap are
    // counted in another field, hblkhd.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks;
}

void BM_BuildCards(benchmark::State& state)
{
    const Data& d = *shared;
    std::size_t frames = 0, perFrame = 0;
    for (auto _ : state) {
        // Read just before and just after the build while the frames are still held, so the
        // difference is what they keep, not what was used on the way.
        const std::size_t before = HeapInUse();
        std::vector<FrameModel> built = BuildAll(d);
        const std::size_t after = HeapInUse();
        frames = built.size();
        // The test keeps the unsigned subtraction from wrapping when the heap did not grow. A
        // growth of 30,000,000 bytes over 3,000 frames gives 10,000 a frame.
        perFrame = after > before ? (after - before) / frames : 0;
        state.PauseTiming();
        // Painting and checking happen with the timer stopped. The frames are freed at the end of
        // the pass, after it resumes, so their release is part of the time.
        if (!LastCardPaintsRight(built.back())) state.SkipWithError("the last card does not paint right");
        state.ResumeTiming();
    }
    state.counters["students"] = static_cast<double>(d.sheets.size());
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["bytes_per_frame"] = static_cast<double>(perFrame);
    state.counters["peak_rss_mib"] = bench::PeakRssMiB();
}
BENCHMARK(BM_BuildCards)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BuildAndPlaceOnPage(benchmark::State& state)
{
    const Data& d = *shared;
    // One page serves every pass. From the second pass on, clearing the frames of the pass before
    // is timed too.
    ReportPage page;
    for (auto _ : state) {
        page.clearPage();
        // The frames are moved, not copied, on to the page, so the time is that of building and
        // placing.
        for (FrameModel& f : BuildAll(d)) page.addFrame(std::move(f));
    }
    state.counters["frames"] = static_cast<double>(page.frames().size());
    state.counters["page_height"] = static_cast<double>(page.pageSize().height());
    state.counters["peak_rss_mib"] = bench::PeakRssMiB();
}
BENCHMARK(BM_BuildAndPlaceOnPage)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_CardPageBuiltAndPlaced(benchmark::State& state)
{
    const Data& d = *shared;
    ReportInputs in;
    in.lists = &Lists();
    in.selections.context = {8, d.exam};
    in.selections.exam = d.exam;
    in.selections.instance = d.instance;
    AdjustmentInfo shipped;
    // The options come from the default adjustments, so the figures do not depend on settings
    // somebody has saved.
    SetDefaultAdjustments(shipped);
    in.options = ReadReportOptions(shipped);
    in.scoring = &d.context;
    // Lists the same students as the other benchmarks, in the same order.
    for (const Scan* s : d.sheets) in.listedIds.push_back({s->SID, 0, 0});
    ReportRequest r{};
    r.Kind = 3;
    ReportPage page;
    for (auto _ : state) {
        page.clearPage();
        for (PageFrame& f : BuildStudentCardReport(in, d.exam, d.instance, false, r, 0).frames)
            page.addFrame(std::move(f.frame));
    }
    state.counters["frames"] = static_cast<double>(page.frames().size());
    state.counters["peak_rss_mib"] = bench::PeakRssMiB();
}
BENCHMARK(BM_CardPageBuiltAndPlaced)->Unit(benchmark::kMillisecond)->Iterations(2);

// Builds the last student's card, the one BM_BuildCards checks, and returns its chart by value, as
// the frames it comes from end with this function. Both chart benchmarks draw this same model.
ChartModel SampleChart()
{
    std::vector<FrameModel> frames;
    BuildStudent(*shared, shared->sheets.back(), 0, frames);
    return *frames.back().chart("Chart1");
}

void BM_ChartPainted(benchmark::State& state)
{
    const ChartModel chart = SampleChart();
    for (auto _ : state) benchmark::DoNotOptimize(PaintChart(chart));
}
BENCHMARK(BM_ChartPainted)->Unit(benchmark::kMicrosecond);

void BM_ChartQtCharts(benchmark::State& state)
{
    const ChartModel chart = SampleChart();
    for (auto _ : state) {
        // The whole chart is made anew on each pass, so the figure covers building the Qt objects
        // as well as drawing them.
        auto* qchart = new QChart;
        auto* series = new QBarSeries;
        for (const ChartSeries& s : chart.series) {
            if (!s.active) continue;
            auto* set = new QBarSet(QString::fromStdU16String(s.title));
            for (const ChartPoint& p : s.points) *set << p.value;
            set->setColor(ToQColor(s.color));
            // Ownership passes up the chain: the series takes the set, the chart takes the series
            // and the view takes the chart. All of it goes when the view is destroyed at the end
            // of the pass.
            series->append(set);
        }
        qchart->addSeries(series);
        // Must follow addSeries, because the default axes are made from the series the chart
        // already holds.
        qchart->createDefaultAxes();
        qchart->setTitle(QString::fromStdU16String(chart.title));
        QChartView view(qchart);
        view.resize(chart.w, chart.h);
        QImage image(chart.w, chart.h, QImage::Format_RGB32);
        // A new QImage has undefined pixels, so it is filled before anything is drawn.
        image.fill(Qt::white);
        QPainter p(&image);
        view.render(&p);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_ChartQtCharts)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Made after the application and before the benchmarks, and kept in main so that `shared`
    // stays valid while they run.
    Data data;
    shared = &data;
    std::printf("students with a card: %zu\n", data.sheets.size());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FreeDatabase(Lists());
    return 0;
}
