// The school full report of a school of 1,500 students (score list,
// statistics, difficulty, the classes' answer lists and every student's
// card with the shipped report options, result trees included), built from
// generated, scored data; each piece alone shows where the time goes. The
// first build on fresh data, with the other exams not yet evaluated, is
// timed apart from the later ones. The page is checked before the figures
// count. Last, the full reports over rolls of 1,000 to 100,000 students.

#include "report_model/answer_reports.h"
#include "report_model/full_reports.h"
#include "report_model/report_cards.h"
#include "report_model/report_options.h"
#include "report_model/score_list_pages.h"

#include "bench/peak_memory.h"
#include "bench/program_heap.h"
#include "datagen/datagen.h"
#include "model/language_file.h"
#include "model/list_registry.h"
#include "model/ui_text_tables.h"
#include "scoring/instance_evaluation.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string_view>

namespace {

using namespace zembrik;

struct Data {
    Exam* exam = nullptr;
    ExamInstance* instance = nullptr;
    ScoringContext context;
    ReportInputs in;
    int students = 0;

    // `evaluateAll` false leaves freshly generated data as the Reports tab
    // finds it: only the report exam's instance evaluated (the tab does that
    // before a build), the other exams' instances stale.
    // `info` names the report exam; without it the exam generated last.
    explicit Data(bool evaluateAll = true, datagen::Preset preset = datagen::Preset::ReportFullBench,
                  std::string_view info = {})
    {
        FreeDatabase(Lists());
        datagen::Generate(Lists(), {preset, 24});
        context.lists = &Lists();
        context.clock = [] { return std::int64_t{1'800'000'000}; };
        for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next) {
            if (evaluateAll)
                for (ExamInstance* i = e->instances.head; i != nullptr; i = i->next)
                    EvaluateExamInstance(e, i, 0, context);
            if (info.empty() || e->Info.utf8() == info) exam = e;
        }
        instance = exam->instances.head;
        if (!evaluateAll) EvaluateExamInstance(exam, instance, 0, context);
        in.lists = &Lists();
        in.selections.context.userType = 0;
        in.selections.context.currentExam = exam;
        in.selections.exam = exam;
        in.selections.instance = instance;
        in.population.lists = &Lists();
        in.population.exam = exam;
        for (const School* s = Lists().Schools.head; s != nullptr; s = s->next)
            in.population.schoolIds.push_back(s->ScID);
        in.schoolSelectIds = in.population.schoolIds;
        for (const Class* c = Lists().Classes.head; c != nullptr; c = c->next) in.classSelectIds.push_back(c->CID);
        in.classSelectEntries = static_cast<int>(in.classSelectIds.size()) + 1;
        AdjustmentInfo shipped;
        SetDefaultAdjustments(shipped);
        in.options = ReadReportOptions(shipped);
        in.scoring = &context;
        students = instance->scans.count;
    }
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;
    ReportRequest request() const
    {
        ReportRequest r{};
        r.Kind = 12;
        r.ExamID = exam->EID;
        r.InstanceID = instance->InstanceID;
        r.SchoolSel = Lists().Schools.head->ScID;
        r.ClassSel = -1;
        r.StudentSel = -1;
        return r;
    }
};

// The evaluated data of every benchmark but the first builds'; made again
// after those, which generate their own.
std::unique_ptr<Data> evaluated;

Data& Evaluated()
{
    if (!evaluated) {
        const bench::DataLoad load;
        evaluated = std::make_unique<Data>(true);
    }
    return *evaluated;
}

void Count(benchmark::State& state, std::size_t frames)
{
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["peak_rss_mib"] = bench::PeakRssMiB();
}

double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Builds the school full report and checks that every listed student of the
// school has a card; false (the state skipped) when not.
bool BuildChecked(benchmark::State& state, const Data& d, std::size_t& frames, double* cpuMs = nullptr)
{
    ReportInputs in = d.in;
    ReportRequest r = d.request();
    const double start = ProcessCpuMs();
    const StackedPage page = BuildSchoolFullReport(in, d.exam, d.instance, false, r);
    if (cpuMs != nullptr) *cpuMs = ProcessCpuMs() - start;
    state.PauseTiming();
    frames = page.frames.size();
    int cards = 0;
    for (const PageFrame& f : page.frames) cards += f.frame.className == "TStReportsHdrFrm";
    if (cards != static_cast<int>(in.listedIds.size()) || cards < d.students * 8 / 10 || page.failed) {
        state.SkipWithError("the page lacks cards");
        return false;
    }
    state.counters["cards"] = cards;
    state.ResumeTiming();
    return true;
}

// The first build on freshly generated data: the other exams' instances are
// stale until the cards' score charts ask for them. Each round generates its
// data untimed. Registered first: its first round is also the process's
// first build, which pays for growing the heap; that round's CPU time is
// counted apart.
void BM_SchoolFullReportFirstBuild(benchmark::State& state)
{
    evaluated.reset();
    std::unique_ptr<Data> d;
    std::size_t frames = 0;
    int students = 0;
    double firstRound = -1;
    for (auto _ : state) {
        state.PauseTiming();
        d.reset();
        d = std::make_unique<Data>(false);
        students = d->students;
        state.ResumeTiming();
        double cpu = 0;
        if (!BuildChecked(state, *d, frames, &cpu)) break;
        if (firstRound < 0) firstRound = cpu;
    }
    state.counters["first_round_cpu_ms"] = firstRound;
    d.reset();
    state.counters["students"] = students;
    Count(state, frames);
}
BENCHMARK(BM_SchoolFullReportFirstBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SchoolFullReport(benchmark::State& state)
{
    Data& d = Evaluated();
    std::size_t frames = 0;
    for (auto _ : state)
        if (!BuildChecked(state, d, frames)) break;
    state.counters["students"] = d.students;
    Count(state, frames);
}
BENCHMARK(BM_SchoolFullReport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PieceScoreList(benchmark::State& state)
{
    Data& d = Evaluated();
    std::size_t frames = 0;
    for (auto _ : state) {
        const ReportRequest r = d.request();
        frames = BuildSchoolScoresPage(ScoreInputsOf(d.in, d.exam, d.instance, false), r, 0).size();
    }
    Count(state, frames);
}
BENCHMARK(BM_PieceScoreList)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PieceStatisticsAndDifficulty(benchmark::State& state)
{
    Data& d = Evaluated();
    std::size_t frames = 0;
    for (auto _ : state) {
        AnswerReportInputs a = AnswerInputsOf(d.in);
        ReportRequest r = d.request();
        r.ClassSel = 0;
        a.listedIds = {{r.SchoolSel, 1, 0}};
        frames = BuildExamStatsReport(a, d.exam, d.instance, r, 0).frames.size();
        frames += BuildQuestionDifficultyReport(a, d.exam, d.instance, r, 0).frames.size();
    }
    Count(state, frames);
}
BENCHMARK(BM_PieceStatisticsAndDifficulty)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PieceAnswerLists(benchmark::State& state)
{
    Data& d = Evaluated();
    std::size_t frames = 0;
    for (auto _ : state) {
        ReportRequest r = d.request();
        r.ClassSel = 0;
        frames = BuildClassItemsReport(AnswerInputsOf(d.in), d.exam, d.instance, r, 0).frames.size();
    }
    Count(state, frames);
}
BENCHMARK(BM_PieceAnswerLists)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PieceCards(benchmark::State& state)
{
    Data& d = Evaluated();
    std::size_t frames = 0;
    ReportInputs in = d.in;
    for (const Scan* s = d.instance->scans.head; s != nullptr; s = s->next) in.listedIds.push_back({s->SID, 0, 0});
    for (auto _ : state) {
        ReportRequest r = d.request();
        r.StudentSel = 0;
        frames = BuildStudentCardReport(in, d.exam, d.instance, false, r, 0).frames.size();
    }
    Count(state, frames);
}
BENCHMARK(BM_PieceCards)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PieceCardsWithoutTrees(benchmark::State& state)
{
    Data& d = Evaluated();
    std::size_t frames = 0;
    ReportInputs in = d.in;
    in.options.showSubsects = in.options.showSubjectAnalysis = 0;
    for (const Scan* s = d.instance->scans.head; s != nullptr; s = s->next) in.listedIds.push_back({s->SID, 0, 0});
    for (auto _ : state) {
        ReportRequest r = d.request();
        r.StudentSel = 0;
        frames = BuildStudentCardReport(in, d.exam, d.instance, false, r, 0).frames.size();
    }
    Count(state, frames);
}
BENCHMARK(BM_PieceCardsWithoutTrees)->Unit(benchmark::kMillisecond)->Iterations(3);

// The full reports over a whole roll of the "bench" data: 1,000, 10,000 and
// 100,000 students in schools of 100 ("bench-small", "bench",
// "bench-large"). Arg 12: the school full report of every school on one
// page, a card per student; 15: the institution full report. A third arg
// of 1 loads the shipped Turkish texts first, as the program runs: every
// frame then takes its captions from them. Registered
// last: it replaces the data of the others. The school full report of
// 100,000 is left out: its frames alone (about 170 KB a student) outgrow a
// shared machine's memory.
void BM_FullReportsOfRoll(benchmark::State& state)
{
    const auto students = state.range(0);
    const int kind = static_cast<int>(state.range(1));
    static std::int64_t madeFor = 0;
    if (madeFor != students) {
        evaluated.reset();
        const bench::DataLoad load;
        const datagen::Preset preset = students <= 1000    ? datagen::Preset::BenchSmall
                                       : students <= 10000 ? datagen::Preset::Bench
                                                           : datagen::Preset::BenchLarge;
        evaluated = std::make_unique<Data>(true, preset, "Kapsamlı Deneme");
        evaluated->in.selections.context.userType = 8;
        evaluated->in.population.developerMode = true; // every sheet's student
        madeFor = students;
    }
    const Data& d = *evaluated;
    if (state.range(2) != 0 && !LoadLanguageFile(ZEMBRIK_SOURCE_DIR "/data/db/Language_tr.xml")) {
        state.SkipWithError("the Turkish texts did not load");
        return;
    }
    std::size_t frames = 0;
    int cards = 0;
    // At 10,000 students the page's gigabyte of fresh memory makes the
    // kernel's page faults a large share; the split shows it.
    const bench::KernelShare share;
    for (auto _ : state) {
        ReportInputs in = d.in;
        ReportRequest r = d.request();
        r.Kind = static_cast<std::int8_t>(kind);
        r.SchoolSel = 0;
        StackedPage page;
        if (kind == 12) {
            for (int id : in.schoolSelectIds) in.listedIds.push_back({id, 0, 0});
            page = BuildSchoolFullReport(in, d.exam, d.instance, false, r);
        } else {
            page = BuildInstitutionFullReport(in, d.exam, d.instance, false, r);
        }
        state.PauseTiming();
        frames = page.frames.size();
        cards = 0;
        for (const PageFrame& f : page.frames) cards += f.frame.className == "TStReportsHdrFrm";
        const bool whole = kind != 12 || cards >= d.students * 8 / 10;
        state.ResumeTiming();
        if (!whole || page.failed || frames == 0) {
            state.SkipWithError("the page lacks cards");
            break;
        }
    }
    state.counters["user_ms"] = share.userMs();
    state.counters["system_ms"] = share.systemMs();
    state.counters["page_faults"] = share.pageFaults();
    ClearTextTables();
    state.counters["students"] = d.students;
    state.counters["cards"] = cards;
    Count(state, frames);
}
BENCHMARK(BM_FullReportsOfRoll)
    ->Args({1000, 12, 0})
    ->Args({1000, 12, 1})
    ->Args({1000, 15, 0})
    ->Args({10000, 12, 0})
    ->Args({10000, 12, 1})
    ->Args({10000, 15, 0})
    ->Args({100000, 15, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    bench::PrepareProgramHeap();
    const Data& data = Evaluated();
    std::printf("students: %d, report options: subsections %d topics %d graphics %d\n", data.students,
                data.in.options.showSubsects, data.in.options.showSubjectAnalysis, data.in.options.showGraphics);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    evaluated.reset();
    FreeDatabase(Lists());
    return 0;
}
