// Evaluation of a large instance: 10,000 sheets of a 6-section exam of 200
// questions with subsections and topics (100 schools, 500 classes), and
// 10,000 YGS sheets.
// The reports page evaluates on the user-interface thread, so one run must
// stay within about 100 ms on one core. "Evaluate" runs replace statistics
// of the run before (the usual case: a page shown again); "FirstEvaluation"
// starts from an instance without statistics, as after a load.
// "AnswerTextPass" is the floor: one plain pass over the same sheets' answer
// texts against their booklets' keys. Run pinned to one core:
//   taskset -c 3 build/bench/bench_scoring
// Wall and CPU times swing on a loaded machine; instruction counts do not.
// Under callgrind each repetition is a single run, the first one a first
// evaluation and the others re-evaluations:
//   valgrind --tool=callgrind --collect-atstart=no
//     --toggle-collect='zembrik::EvaluateExamInstance*' build/bench/bench_scoring
//     --benchmark_filter='BM_EvaluateSixSectionExam/' --benchmark_repetitions=3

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

// Counts the marks equal to the key, sheet by sheet: what any evaluation reads
// at the least.
void AnswerTextPass(benchmark::State& state, int kind)
{
    BenchData& data = Data();
    const Exam* exam = data.exam(kind);
    const ExamInstance* instance = exam->instances.head;
    const AnswerKey* keys[8] = {};
    for (const AnswerKey* k = exam->answerKeys.head; k != nullptr; k = k->next)
        if (k->Set >= 0 && k->Set < 8 && keys[k->Set] == nullptr) keys[k->Set] = k;
    constexpr int n = static_cast<int>(decltype(Scan::Answers)::capacity);
    for (auto _ : state) {
        long right = 0;
        for (const Scan* sheet = instance->scans.head; sheet != nullptr; sheet = sheet->next) {
            const AnswerKey* key = sheet->Set >= 0 && sheet->Set < 8 ? keys[sheet->Set] : nullptr;
            if (key == nullptr) continue;
            for (int p = 0; p < n; ++p) right += sheet->Answers.buf[p] == key->Answers.buf[p] ? 1 : 0;
        }
        benchmark::DoNotOptimize(right);
    }
    state.counters["questions"] = exam->answerKeys.head->Len;
}

void BM_AnswerTextPassSixSectionExam(benchmark::State& state) { AnswerTextPass(state, 0); }
void BM_EvaluateSixSectionExam(benchmark::State& state) { Evaluate(state, 0); }
void BM_EvaluateYgsExam(benchmark::State& state) { Evaluate(state, 2); }
void BM_FirstEvaluationSixSectionExam(benchmark::State& state) { EvaluateFirst(state, 0); }
void BM_FirstEvaluationYgsExam(benchmark::State& state) { EvaluateFirst(state, 2); }

BENCHMARK(BM_AnswerTextPassSixSectionExam)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_EvaluateSixSectionExam)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_EvaluateYgsExam)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FirstEvaluationSixSectionExam)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FirstEvaluationYgsExam)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
