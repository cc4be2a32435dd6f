// Evaluation of a large instance: 10,000 sheets of a 6-section exam with
// subsections and topics (100 schools, 500 classes), and 10,000 YGS sheets.
// The reports page evaluates on the user-interface thread, so one run must
// stay within about 100 ms on one core. "Evaluate" runs replace statistics
// of the run before (the usual case: a page shown again); "FirstEvaluation"
// starts from an instance without statistics, as after a load.

#include "datagen/datagen.h"
#include "scoring/coefficient_files.h"
#include "scoring/instance_evaluation.h"

#include <benchmark/benchmark.h>

#include "peak_memory.h"

namespace {

using namespace zembrik;

using zembrik::bench::PeakRssMiB;

struct BenchData {
    double rssOfTheDataMiB = 0.0;
    ListRegistry lists;
    CoefficientTables tables;
    ScoringContext context;

    BenchData()
    {
        lists.followsUseMySchoolInfo = false;
        datagen::Generate(lists, {datagen::Preset::Bench, 42});
        LoadNationalCoefficientFiles(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db", tables);
        context.lists = &lists;
        context.tables = &tables;
        context.defaultSectionText = u"Bölüm";
        rssOfTheDataMiB = PeakRssMiB();
    }

    Exam* exam(int kind)
    {
        for (Exam* e = lists.Exams.head; e != nullptr; e = e->next)
            if (e->Evaluation == kind) return e;
        return nullptr;
    }
};

BenchData& Data()
{
    static BenchData data;
    return data;
}

void Evaluate(benchmark::State& state, int kind)
{
    BenchData& data = Data();
    Exam* exam = data.exam(kind);
    ExamInstance* instance = exam->instances.head;
    for (auto _ : state) benchmark::DoNotOptimize(EvaluateExamInstance(exam, instance, 0, data.context));
    state.counters["sheets"] = instance->scans.count;
    state.counters["evaluated"] = instance->evals.count;
    state.counters["peak_rss_MiB"] = PeakRssMiB();
    state.counters["data_rss_MiB"] = data.rssOfTheDataMiB;
}

// The first evaluation after a load: no earlier statistics to replace.
void EvaluateFirst(benchmark::State& state, int kind)
{
    BenchData& data = Data();
    Exam* exam = data.exam(kind);
    ExamInstance* instance = exam->instances.head;
    for (auto _ : state) {
        state.PauseTiming();
        ClearInstanceStatistics(instance);
        state.ResumeTiming();
        benchmark::DoNotOptimize(EvaluateExamInstance(exam, instance, 0, data.context));
    }
}

void BM_EvaluateSixSectionExam(benchmark::State& state) { Evaluate(state, 0); }
void BM_EvaluateYgsExam(benchmark::State& state) { Evaluate(state, 2); }
void BM_FirstEvaluationSixSectionExam(benchmark::State& state) { EvaluateFirst(state, 0); }
void BM_FirstEvaluationYgsExam(benchmark::State& state) { EvaluateFirst(state, 2); }

BENCHMARK(BM_EvaluateSixSectionExam)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_EvaluateYgsExam)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FirstEvaluationSixSectionExam)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FirstEvaluationYgsExam)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
