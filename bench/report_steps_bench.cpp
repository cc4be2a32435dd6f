// How long the large report pages run between two of their build steps: the
// longest stretch in which the window can neither paint its progress
// dialog nor take its Cancel. Each page as the model build of its kind, at
// 10,000 students ("bench": 100 schools) and, for the institution list,
// 100,000 ("bench-large"). Counters: longest_gap_ms (the goal is well under
// the half second after which the dialog shows), first_step_ms (before the
// first step), steps.
// Run pinned: taskset -c N bench_report_steps.

#include "report_model/answer_reports.h"
#include "report_model/build_steps.h"
#include "report_model/full_reports.h"
#include "report_model/report_options.h"
#include "report_model/score_list_pages.h"
#include "report_model/select_pages.h"

#include "datagen/datagen.h"
#include "model/list_registry.h"
#include "scoring/instance_evaluation.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

namespace {

using namespace zembrik;
using Clock = std::chrono::steady_clock;

struct Data {
    ScoringContext context;
    Exam* exam = nullptr;
    ExamInstance* instance = nullptr;
    ReportInputs in;

    explicit Data(datagen::Preset preset)
    {
        FreeDatabase(Lists());
        datagen::Generate(Lists(), {preset, 24});
        context.lists = &Lists();
        context.clock = [] { return std::int64_t{1'800'000'000}; };
        for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next)
            if (exam == nullptr || e->Info.utf8() == "Kapsamlı Deneme") exam = e;
        instance = exam->instances.head;
        for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next)
            for (ExamInstance* i = e->instances.head; i != nullptr; i = i->next) EvaluateExamInstance(e, i, 0, context);
        in.lists = &Lists();
        in.selections.context.userType = 8;
        in.selections.context.currentExam = exam;
        in.selections.exam = exam;
        in.selections.instance = instance;
        in.population.lists = &Lists();
        in.population.exam = exam;
        in.population.developerMode = true;
        for (const School* s = Lists().Schools.head; s != nullptr; s = s->next)
            in.population.schoolIds.push_back(s->ScID);
        in.schoolSelectIds = in.population.schoolIds;
        AdjustmentInfo shipped;
        SetDefaultAdjustments(shipped);
        in.options = ReadReportOptions(shipped);
        in.scoring = &context;
    }
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;
    ~Data() { FreeDatabase(Lists()); }

    ReportRequest request(int kind) const
    {
        ReportRequest r{};
        r.Kind = static_cast<std::int8_t>(kind);
        r.ExamID = exam->EID;
        r.InstanceID = instance->InstanceID;
        return r;
    }
};

std::unique_ptr<Data> current;
datagen::Preset currentPreset{};

Data& DataOf(datagen::Preset preset)
{
    if (!current || currentPreset != preset) {
        current.reset();
        current = std::make_unique<Data>(preset);
        currentPreset = preset;
    }
    return *current;
}

// Builds the page of `kind` over every school or student; `built` is told
// the frames made as the builder returns, before the page is freed.
void Build(const Data& d, int kind, const std::function<void(std::size_t)>& built)
{
    ReportInputs in = d.in;
    ReportRequest r = d.request(kind);
    switch (kind) {
    case 14: {
        const std::vector<PageFrame> page =
            BuildInstitutionScoresPage(ScoreInputsOf(in, d.exam, d.instance, false), r, 0);
        built(page.size());
        return;
    }
    case 15: {
        const StackedPage page = BuildInstitutionFullReport(in, d.exam, d.instance, false, r);
        built(page.frames.size());
        return;
    }
    case 9: {
        // The combined exam summary's select page of every student.
        SelectPageInputs s;
        s.selections = in.selections;
        s.population = in.population;
        s.scoring = &d.context;
        s.lists = in.lists;
        for (const Exam* e = Lists().Exams.head; e != nullptr; e = e->next) s.examRowIds.push_back(e->EID);
        r.SubKind = 21;
        r.SchoolSel = 0;
        r.ClassSel = 0;
        const SelectPage page = BuildSelectPage(s, d.exam, d.instance, r);
        built(page.frames.size());
        return;
    }
    default: {
        AnswerReportInputs a = AnswerInputsOf(in);
        r.SchoolSel = 0;
        r.ClassSel = 0;
        if (kind == 10) {
            a.listedIds = {{0, 1, 0}};
        } else {
            for (int id : in.schoolSelectIds) a.listedIds.push_back({id, 0, 0});
        }
        const AnswerReportPage page = kind == 10 ? BuildQuestionDifficultyReport(a, d.exam, d.instance, r, 0)
                                                 : BuildSchoolItemsReport(a, d.exam, d.instance, r, 0);
        built(page.frames.size());
        return;
    }
    }
}

// Args: students (10,000 or 100,000), kind (16 school item analysis of
// every school, 14 institution list, 10 question difficulty of everyone,
// 15 institution full report, 9 the exam summary's select page).
void BM_LongestStretchBetweenSteps(benchmark::State& state)
{
    const Data& d = DataOf(state.range(0) > 10000 ? datagen::Preset::BenchLarge : datagen::Preset::Bench);
    const int kind = static_cast<int>(state.range(1));
    double longest = 0, first = 0;
    std::size_t frames = 0;
    int steps = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now(), last = start;
        double gap = 0;
        int n = 0;
        const BuildSteps measure([&] {
            const Clock::time_point now = Clock::now();
            gap = std::max(gap, std::chrono::duration<double, std::milli>(now - last).count());
            if (n++ == 0) first = std::chrono::duration<double, std::milli>(now - start).count();
            last = now;
        });
        Build(d, kind, [&](std::size_t made) {
            gap = std::max(gap, std::chrono::duration<double, std::milli>(Clock::now() - last).count());
            frames = made;
        });
        longest = gap;
        steps = n;
    }
    if (frames == 0) state.SkipWithError("nothing was built");
    state.counters["longest_gap_ms"] = longest;
    state.counters["first_step_ms"] = first;
    state.counters["steps"] = steps;
    state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_LongestStretchBetweenSteps)
    ->Args({10000, 16})
    ->Args({10000, 14})
    ->Args({10000, 10})
    ->Args({10000, 15})
    ->Args({10000, 9})
    ->Args({100000, 14})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
