// The institution score list of 1,500 students (30 schools) with both
// coordinator trees, built as models and placed on a report page; and one
// grid redraw after a node of the seven-level topic tree (about 200
// question rows, 30 school columns) is expanded by hand.

#include "report_model/score_list_pages.h"
#include "reports/report_page.h"
#include "reports/score_list_kinds.h"

#include "bench/peak_memory.h"
#include "datagen/datagen.h"
#include "model/list_registry.h"
#include "scoring/instance_evaluation.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using namespace zembrik;

// Fills the global registry with a generated database, evaluates the first exam in it and gathers
// the inputs the benchmarks share. main() makes one Data object and hands it over through the
// shared pointer. The first benchmark builds only the page models, the second also places them on
// a page, and the third toggles one tree node. The registry must stay filled until the last run is
// over, because the inputs point into it.
struct Data {
    ScoreListInputs in;
    ReportRequest request{};
    ScoringContext context;

    Data()
    {
        FreeDatabase(Lists());
        datagen::Generate(Lists(), {datagen::Preset::ReportTreeBench, 26});
        context.lists = &Lists();
        // A constant clock keeps whatever depends on the time equal from run to run.
        context.clock = [] { return std::int64_t{1'800'000'000}; };
        Exam* exam = Lists().Exams.head;
        for (ExamInstance* i = exam->instances.head; i != nullptr; i = i->next)
            EvaluateExamInstance(exam, i, 0, context);
        in.lists = &Lists();
        in.exam = exam;
        in.instance = exam->instances.head;
        in.userType = 8;
        in.options.showSubsects = 1;
        in.options.showSubjectAnalysis = 1;
        in.options.subsectTreeShowLevelOthers = 2;
        in.options.topicTreeShowLevelOthers = 3;
        in.population.lists = &Lists();
        in.population.exam = exam;
        // Every sheet's student, whatever their own exam choices.
        in.population.developerMode = true;
        for (const School* s = Lists().Schools.head; s != nullptr; s = s->next)
            in.population.schoolIds.push_back(s->ScID);
        request.Kind = 14;
    }
};

// Points at a local of main(), which has to set it before the benchmarks run.
Data* shared = nullptr;

void BM_InstitutionListModels(benchmark::State& state)
{
    const Data& d = *shared;
    std::size_t frames = 0, rows = 0;
    bool whole = false;
    for (auto _ : state) {
        std::vector<PageFrame> page = BuildInstitutionScoresPage(d.in, d.request, 0);
        frames = page.size();
        state.PauseTiming();
        rows = 0;
        for (const PageFrame& f : page) rows += f.frame.className == "TScoresFrame" ? 1 : 0;
        // rows > 0 comes first because it proves the page is not empty, which back() needs. A list
        // without student frames, or without a tree in its last frame, is reported as an error.
        whole = rows > 0 && !page.back().frame.tree.empty();
        state.ResumeTiming();
    }
    if (!whole) state.SkipWithError("the list is not whole");
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["student_rows"] = static_cast<double>(rows);
    state.counters["peak_rss_mib"] = bench::PeakRssMiB();
}
BENCHMARK(BM_InstitutionListModels)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_InstitutionListOnPage(benchmark::State& state)
{
    const Data& d = *shared;
    RecordList<ReportRequest> history;
    bool pending = false;
    ReportSpine spine;
    spine.history = &history;
    spine.pending = &pending;
    ReportPage page;
    int height = 0;
    for (auto _ : state) {
        // Cleared at the start of an iteration, not at the end, so the last page is still there
        // for the counters.
        page.clearPage();
        height = PlaceReportFrames(&page, BuildInstitutionScoresPage(d.in, d.request, 0), spine, 0);
    }
    state.counters["frames"] = static_cast<double>(page.frames().size());
    state.counters["page_height"] = height;
    state.counters["peak_rss_mib"] = bench::PeakRssMiB();
}
BENCHMARK(BM_InstitutionListOnPage)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_RedrawAfterExpand(benchmark::State& state)
{
    const Data& d = *shared;
    ResultTreeFrame t =
        FillCoordinatorResultTree(TreeMapKind::Topics, Lists(), d.in.exam, d.in.instance, 1, {}, 0, 0, 7, {8, 1});
    int questions = 0;
    for (const TreeNodeModel& n : t.frame.tree) questions += n.questionNumbers.empty() ? 0 : 1;
    // A second-level node with children: collapsing it hides a subtree.
    int node = -1;
    // The tree is a flat list read parents first, so a deeper entry right after a level-1 entry is
    // taken as its child. Levels 0, 1, 1, 2 give node 2.
    for (std::size_t i = 0; i + 1 < t.frame.tree.size() && node < 0; ++i)
        if (t.frame.tree[i].level == 1 && t.frame.tree[i + 1].level > 1) node = static_cast<int>(i);
    t.tree->TreeClick();
    for (auto _ : state) {
        state.PauseTiming();
        // The collapse runs untimed and with the redraw flag off; the flag is on again for the
        // expansion, the one timed call.
        t.tree->RedrawOnExpand = false;
        t.tree->NodeExpansionChanged(t.frame, node, false);
        t.tree->RedrawOnExpand = true;
        state.ResumeTiming();
        t.tree->NodeExpansionChanged(t.frame, node, true);
    }
    state.counters["nodes"] = static_cast<double>(t.frame.tree.size());
    state.counters["question_rows"] = questions;
    state.counters["columns"] = t.frame.grids.front().colCount();
}
BENCHMARK(BM_RedrawAfterExpand)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt reads this variable when QApplication is constructed, so it has to be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Data data;
    shared = &data;
    std::printf("students: %d, sheets: %d\n", Lists().Students.count, data.in.instance->scans.count);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // data.in still holds pointers into the lists, so nothing may use it from here on.
    FreeDatabase(Lists());
    return 0;
}
