// The two-stage combined scores over 5,000 students, the national
// evaluations of every exam included (each run makes them anew), and a
// grade-level run over 5,000 sheets. A combined report evaluates on the
// user-interface thread: the goal is 200 ms a run on one core.

#include "datagen/datagen.h"
#include "scoring/coefficient_files.h"
#include "scoring/combined_evaluation.h"
#include "scoring/instance_evaluation.h"

#include <benchmark/benchmark.h>

#include "peak_memory.h"

namespace {

using namespace zembrik;

using zembrik::bench::PeakRssMiB;

struct CombinedData {
    double rssOfTheDataMiB = 0.0;
    ListRegistry lists;
    CoefficientTables tables;
    ScoringContext context;
    ExamInstance* combined = NewExamInstance();

    CombinedData()
    {
        lists.followsUseMySchoolInfo = false;
        datagen::Generate(lists, {datagen::Preset::Combined, 42});
        LoadNationalCoefficientFiles(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db", tables);
        context.lists = &lists;
        context.tables = &tables;
        context.defaultSectionText = u"Bölüm";
        rssOfTheDataMiB = PeakRssMiB();
    }
    ~CombinedData() { FreeExamInstance(combined); }

    Exam* exam(int kind)
    {
        for (Exam* e = lists.Exams.head; e != nullptr; e = e->next)
            if (e->Evaluation == kind) return e;
        return nullptr;
    }
};

CombinedData& Data()
{
    static CombinedData data;
    return data;
}

void Report(benchmark::State& state, const ExamInstance* instance)
{
    state.counters["students"] = instance->evals.count;
    state.counters["peak_rss_MiB"] = PeakRssMiB();
    state.counters["data_rss_MiB"] = Data().rssOfTheDataMiB;
}

void BM_CombinedYgsLys(benchmark::State& state)
{
    CombinedData& d = Data();
    const std::array<Exam*, 5> lys{d.exam(3), d.exam(4), d.exam(5), d.exam(6), d.exam(7)};
    for (auto _ : state) benchmark::DoNotOptimize(EvaluateCombinedYgsLys(d.combined, d.exam(2), lys, d.context));
    Report(state, d.combined);
}
BENCHMARK(BM_CombinedYgsLys)->Unit(benchmark::kMillisecond);

// The same when no exam holds statistics yet, so every record is new (the
// run above reuses the previous run's records).
void BM_CombinedYgsLysFirstRun(benchmark::State& state)
{
    CombinedData& d = Data();
    const std::array<Exam*, 5> lys{d.exam(3), d.exam(4), d.exam(5), d.exam(6), d.exam(7)};
    for (auto _ : state) {
        state.PauseTiming();
        ClearInstanceStatistics(d.combined);
        for (int kind = 2; kind <= 7; ++kind) ClearInstanceStatistics(d.exam(kind)->instances.head);
        state.ResumeTiming();
        benchmark::DoNotOptimize(EvaluateCombinedYgsLys(d.combined, d.exam(2), lys, d.context));
    }
    Report(state, d.combined);
}
BENCHMARK(BM_CombinedYgsLysFirstRun)->Unit(benchmark::kMillisecond);

// The national evaluations a YGS+LYS run makes, alone: the rest of that
// run is the combined step.
void BM_NationalPartOfYgsLys(benchmark::State& state)
{
    CombinedData& d = Data();
    for (auto _ : state)
        for (int kind = 2; kind <= 7; ++kind) {
            Exam* e = d.exam(kind);
            benchmark::DoNotOptimize(EvaluateExamInstance(e, e->instances.head, 0, d.context));
        }
}
BENCHMARK(BM_NationalPartOfYgsLys)->Unit(benchmark::kMillisecond);

void BM_CombinedTytAyt(benchmark::State& state)
{
    CombinedData& d = Data();
    for (auto _ : state)
        benchmark::DoNotOptimize(EvaluateCombinedTytAyt(d.combined, d.exam(9), d.exam(10), d.exam(11), d.context));
    Report(state, d.combined);
}
BENCHMARK(BM_CombinedTytAyt)->Unit(benchmark::kMillisecond);

void BM_GradeLevel(benchmark::State& state)
{
    CombinedData& d = Data();
    Exam* exam = d.exam(12);
    ExamInstance* instance = exam->instances.head;
    for (auto _ : state) benchmark::DoNotOptimize(EvaluateExamInstance(exam, instance, 0, d.context));
    state.counters["sheets"] = instance->scans.count;
    Report(state, instance);
}
BENCHMARK(BM_GradeLevel)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
