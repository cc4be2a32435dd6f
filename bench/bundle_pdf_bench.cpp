// The institution's full report as the catalogue's PDF link writes it, over
// a whole roll of the "bench" data: 1,000 or 10,000 students in schools of
// 100 ("bench-small", "bench"), a card each. One size a run, so that the
// process's peak is the bundle's own:
//   /usr/bin/time -v taskset -c 2 ./bench_bundle_pdf --benchmark_filter=/1000/
// The written file is read back for its page count before the figures count.

#include "exports/pdf_request/bundle_drivers.h"

#include "bench/peak_memory.h"
#include "datagen/datagen.h"
#include "model/list_registry.h"
#include "scoring/instance_evaluation.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>

namespace {

using namespace zembrik;

struct Data {
    Exam* exam = nullptr;
    ExamInstance* instance = nullptr;
    ScoringContext scoring;
    RequestPdfContext context;
    std::vector<std::function<void()>> finishes;

    explicit Data(datagen::Preset preset)
    {
        FreeDatabase(Lists());
        datagen::Generate(Lists(), {preset, 24});
        scoring.lists = &Lists();
        scoring.clock = [] { return std::int64_t{1'800'000'000}; };
        for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next) {
            for (ExamInstance* i = e->instances.head; i != nullptr; i = i->next) EvaluateExamInstance(e, i, 0, scoring);
            if (e->Info.utf8() == "Kapsamlı Deneme") exam = e;
        }
        instance = exam->instances.head;
        context.population.lists = &Lists();
        context.population.exam = exam;
        context.population.developerMode = true; // every sheet's student
        for (const School* s = Lists().Schools.head; s != nullptr; s = s->next) {
            context.schoolSelectIds.push_back(s->ScID);
            context.population.schoolIds.push_back(s->ScID);
        }
        context.scoring = &scoring;
        context.env.userType = 8;
        context.env.options.showSubsects = 1;
        context.env.options.showSubjectAnalysis = 1;
        context.env.reportFolder = std::filesystem::temp_directory_path() / "zembrik_bench_bundle";
        std::filesystem::create_directories(context.env.reportFolder);
        // The finish steps (opening the file) are queued and never run.
        context.finishes = &finishes;
    }
};

int PagesOf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const std::regex page("/Type\\s*/Page[^s]");
    return static_cast<int>(std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page), {}));
}

void BM_InstitutionBundlePdf(benchmark::State& state)
{
    const auto students = state.range(0);
    const auto data = std::make_unique<Data>(students <= 1000 ? datagen::Preset::BenchSmall : datagen::Preset::Bench);
    const double before = bench::PeakRssMiB();
    RequestPdfOutcome outcome;
    for (auto _ : state) {
        RequestPdfContext context = data->context;
        ReportRequest request{};
        request.Kind = 15;
        request.ExamID = data->exam->EID;
        request.InstanceID = data->instance->InstanceID;
        request.PdfFlag = 1;
        outcome = MakeCoordBundlePDF(context, data->exam, data->instance, false, request);
        if (!outcome.written) state.SkipWithError(outcome.error.c_str());
    }
    if (outcome.written) {
        state.counters["pages"] = PagesOf(outcome.path);
        state.counters["file_mib"] = static_cast<double>(std::filesystem::file_size(outcome.path)) / (1024.0 * 1024);
        std::filesystem::remove(outcome.path);
    }
    state.counters["students"] = static_cast<double>(data->instance->scans.count);
    state.counters["peak_rss_mib_before"] = before;
    state.counters["peak_rss_mib"] = bench::PeakRssMiB();
}
BENCHMARK(BM_InstitutionBundlePdf)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FreeDatabase(Lists());
    return 0;
}
