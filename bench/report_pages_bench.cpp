// The report pages at size, one core:
// - the institution score list and full report as models for 1,000 and
//   10,000 students of the "bench" preset (10 and 100 schools of the same
//   data), so the two sizes show how the time grows;
// - each large page of 1,500 students ("report-bench"; the school full report
//   on "report-full-bench", one school) built and shown on a report page;
// - the school score list of those 1,500 students printed to a PDF file;
// - the pages that grow with the whole roll (the full reports, question
//   difficulty and every card) as models for 1,000, 10,000 and 100,000
//   students ("bench-small", "bench", "bench-large");
// - the institution score list's workbook at the same sizes, with the
//   longest stretch in which its Cancel could not act;
// - the longest stretch between two build steps of the pages of every
//   school or student at 10,000 and 100,000 students;
// - every page of "all" (every class, school or pupil: the class and school
//   score lists, the class and school answer lists, the question difficulty
//   of every school and class, the student and the combined exam summary,
//   the comparison, the SMS list, a section's detail of every pupil from the
//   institution list's tree) and the pupil select pages at 1,000 and 10,000
//   pupils, each with its CPU seconds and their ratio to the smaller size,
//   built again and again and from a cold cache;
//   bench_report_pages_large adds 100,000 (a long run, left out of CI);
//   with --interleave=ROUNDS the same pages with the sizes taken in turn,
//   page by page, the ratios a shared host's load moves least.
// Run pinned: taskset -c N bench_report_pages (offscreen without a display).

#include "exports/excel_request/request_workbooks.h"
#include "exports/excel_request/sms_list_workbook.h"
#include "platform/export_worker.h"
#include "platform/file_opener.h"
#include "report_model/answer_reports.h"
#include "report_model/build_steps.h"
#include "report_model/comparison_reports.h"
#include "report_model/detail_reports.h"
#include "report_model/exam_summary.h"
#include "report_model/full_reports.h"
#include "report_model/multi_exam_summary.h"
#include "report_model/report_cards.h"
#include "report_model/report_options.h"
#include "report_model/score_list_pages.h"
#include "report_model/select_pages.h"
#include "report_model/ygs_lists.h"
#include "reports/report_page.h"
#include "reports/report_printing_run.h"
#include "reports/score_list_kinds.h"

#include "bench/peak_memory.h"
#include "bench/program_heap.h"
#include "bench/size_ratios.h"
#include "datagen/datagen.h"
#include "model/exam_links.h"
#include "model/list_registry.h"
#include "scoring/coefficient_files.h"
#include "scoring/instance_evaluation.h"

#include <QApplication>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace zembrik;

// One generated preset, its first exam (or the exam of `info`) scored.
struct Data {
    CoefficientTables tables;
    ScoringContext context;
    Exam* exam = nullptr;
    ExamInstance* instance = nullptr;
    // The data's four-test exam, scored with the shipped coefficients; null
    // when it has none.
    Exam* ygsExam = nullptr;
    ReportInputs in;

    Data(datagen::Preset preset, std::string_view info)
    {
        FreeDatabase(Lists());
        datagen::Generate(Lists(), {preset, 24});
        context.lists = &Lists();
        context.clock = [] { return std::int64_t{1'800'000'000}; };
        LoadNationalCoefficientFiles(std::filesystem::path(ZEMBRIK_SOURCE_DIR) / "data/db", tables);
        context.tables = &tables;
        for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next) {
            if (exam == nullptr || e->Info.utf8() == info) exam = e;
            if (ygsExam == nullptr && e->Evaluation == 2 && e->instances.head != nullptr) ygsExam = e;
        }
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
        // Every sheet's student, whatever their own exam choices.
        in.population.developerMode = true;
        for (const School* s = Lists().Schools.head; s != nullptr; s = s->next)
            in.population.schoolIds.push_back(s->ScID);
        in.schoolSelectIds = in.population.schoolIds;
        for (const Class* c = Lists().Classes.head; c != nullptr; c = c->next) in.classSelectIds.push_back(c->CID);
        in.classSelectEntries = static_cast<int>(in.classSelectIds.size()) + 1;
        AdjustmentInfo shipped;
        SetDefaultAdjustments(shipped);
        in.options = ReadReportOptions(shipped);
        in.scoring = &context;
    }
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;
    ~Data() { FreeDatabase(Lists()); }

    // The inputs limited to the first `schools` schools.
    ReportInputs schools(int count) const
    {
        ReportInputs limited = in;
        limited.population.schoolIds.resize(static_cast<std::size_t>(count));
        limited.schoolSelectIds = limited.population.schoolIds;
        return limited;
    }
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
        const bench::DataLoad load;
        const bool bench = preset == datagen::Preset::Bench || preset == datagen::Preset::BenchSmall ||
                           preset == datagen::Preset::BenchLarge;
        current = std::make_unique<Data>(preset, bench ? "Kapsamlı Deneme" : datagen::kReportExamInfo);
        currentPreset = preset;
    }
    return *current;
}

int StudentRows(const std::vector<PageFrame>& frames)
{
    int rows = 0;
    for (const PageFrame& f : frames) rows += f.frame.className == "TScoresFrame" ? 1 : 0;
    return rows;
}

// Arg: schools of the 100 (20 students each).
void BM_InstitutionScoresModels(benchmark::State& state)
{
    const Data& d = DataOf(datagen::Preset::Bench);
    const ReportInputs in = d.schools(static_cast<int>(state.range(0)));
    const ScoreListInputs scores = ScoreInputsOf(in, d.exam, d.instance, false);
    const ReportRequest r = d.request(14);
    int rows = 0;
    for (auto _ : state) rows = StudentRows(BuildInstitutionScoresPage(scores, r, 0));
    state.counters["student_rows"] = rows;
    state.counters["peak_rss_mib"] = bench::PeakRssMiB();
}
BENCHMARK(BM_InstitutionScoresModels)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_InstitutionFullReportModels(benchmark::State& state)
{
    const Data& d = DataOf(datagen::Preset::Bench);
    int rows = 0;
    for (auto _ : state) {
        ReportInputs in = d.schools(static_cast<int>(state.range(0)));
        ReportRequest r = d.request(15);
        rows = StudentRows(BuildInstitutionFullReport(in, d.exam, d.instance, false, r).frames);
    }
    state.counters["student_rows"] = rows;
    state.counters["peak_rss_mib"] = bench::PeakRssMiB();
}
BENCHMARK(BM_InstitutionFullReportModels)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);

// The history and pending flag a page's links run with.
struct Spine {
    RecordList<ReportRequest> history;
    bool pending = false;
    ReportSpine spine;

    Spine()
    {
        spine.history = &history;
        spine.pending = &pending;
    }
    Spine(const Spine&) = delete;
    Spine& operator=(const Spine&) = delete;
};

// The page of `kind` for the 1,500 students, built and placed on a shown page.
std::vector<PageFrame> BuildPage(const Data& d, int kind)
{
    ReportInputs in = d.in;
    ReportRequest r = d.request(kind);
    const School* school = Lists().Schools.head;
    switch (kind) {
    case 11:
        // Every school's list: all 1,500 students.
        for (int id : in.schoolSelectIds) in.listedIds.push_back({id, 0, 0});
        r.SchoolSel = 0;
        return BuildSchoolScoresPage(ScoreInputsOf(in, d.exam, d.instance, false), r, 0);
    case 14:
        return BuildInstitutionScoresPage(ScoreInputsOf(in, d.exam, d.instance, false), r, 0);
    case 12:
        r.SchoolSel = school->ScID;
        r.ClassSel = -1;
        r.StudentSel = -1;
        return BuildSchoolFullReport(in, d.exam, d.instance, false, r).frames;
    case 15:
        return BuildInstitutionFullReport(in, d.exam, d.instance, false, r).frames;
    case 3: {
        for (const Scan* s = d.instance->scans.head; s != nullptr; s = s->next) in.listedIds.push_back({s->SID, 0, 0});
        r.StudentSel = 0;
        return BuildStudentCardReport(in, d.exam, d.instance, false, r, 0).frames;
    }
    default: {
        r.SchoolSel = 0;
        r.ClassSel = 0;
        AnswerReportInputs a = AnswerInputsOf(in);
        a.listedIds = {{school->ScID, 0, 0}};
        AnswerReportPage page = kind == 16 ? BuildSchoolItemsReport(a, d.exam, d.instance, r, 0)
                                           : BuildClassItemsReport(a, d.exam, d.instance, r, 0);
        std::vector<PageFrame> out;
        for (FrameModel& f : page.frames) out.push_back({std::move(f), nullptr});
        return out;
    }
    }
}

// Arg: the kind (11 every school's list, 14 institution list, 12 school
// full report, 15 institution full report, 3 every card, 2 class answer
// lists, 16 school answer list).
void BM_PageBuiltAndShown(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    // The school full report of one school of 1,500 students; the rest over
    // the three schools of 500.
    const Data& d = DataOf(kind == 12 ? datagen::Preset::ReportFullBench : datagen::Preset::ReportBench);
    ReportPage page;
    page.resize(1200, 800);
    page.show();
    Spine spine;
    std::size_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        page.clearPage();
        QApplication::processEvents();
        state.ResumeTiming();
        {
            const ReportPage::Placement placing(page);
            PlaceReportFrames(&page, BuildPage(d, kind), spine.spine, 0);
        }
        QApplication::processEvents();
        frames = page.frames().size();
    }
    if (frames == 0) state.SkipWithError("nothing was built");
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["page_height"] = page.pageSize().height();
    state.counters["peak_rss_mib"] = bench::PeakRssMiB();
    page.clearPage();
}
BENCHMARK(BM_PageBuiltAndShown)
    ->Arg(11)
    ->Arg(14)
    ->Arg(12)
    ->Arg(15)
    ->Arg(3)
    ->Arg(2)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// The same pages as models only: what the building takes of the time above.
void BM_PageModels(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    const Data& d = DataOf(kind == 12 ? datagen::Preset::ReportFullBench : datagen::Preset::ReportBench);
    std::size_t frames = 0;
    for (auto _ : state) frames = BuildPage(d, kind).size();
    state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_PageModels)->Arg(12)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(2);

using bench::PresetOfSize;

// The page of `kind` over every student of the data: 15 institution full
// report, 10 question difficulty of everyone, 12 school full report of
// every school, 3 every card.
std::size_t BuildWholeRoll(const Data& d, int kind)
{
    ReportInputs in = d.in;
    ReportRequest r = d.request(kind);
    switch (kind) {
    case 15:
        return BuildInstitutionFullReport(in, d.exam, d.instance, false, r).frames.size();
    case 10: {
        AnswerReportInputs a = AnswerInputsOf(in);
        a.listedIds = {{0, 1, 0}};
        return BuildQuestionDifficultyReport(a, d.exam, d.instance, r, 0).frames.size();
    }
    case 12:
        for (int id : in.schoolSelectIds) in.listedIds.push_back({id, 0, 0});
        r.SchoolSel = 0;
        r.ClassSel = -1;
        r.StudentSel = -1;
        return BuildSchoolFullReport(in, d.exam, d.instance, false, r).frames.size();
    default:
        for (const Scan* s = d.instance->scans.head; s != nullptr; s = s->next) in.listedIds.push_back({s->SID, 0, 0});
        r.StudentSel = 0;
        return BuildStudentCardReport(in, d.exam, d.instance, false, r, 0).frames.size();
    }
}

// Args: students, kind (as above). One core: run pinned.
void BM_WholeRollModels(benchmark::State& state)
{
    const Data& d = DataOf(PresetOfSize(state.range(0)));
    const int kind = static_cast<int>(state.range(1));
    std::size_t frames = 0;
    for (auto _ : state) frames = BuildWholeRoll(d, kind);
    if (frames == 0) state.SkipWithError("nothing was built");
    state.counters["sheets"] = d.instance->scans.count;
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["peak_rss_mib"] = bench::PeakRssMiB();
}
// The cards at 100,000 are left out: their frames alone outgrow a shared
// machine's memory.
BENCHMARK(BM_WholeRollModels)
    ->Args({1000, 15})
    ->Args({1000, 10})
    ->Args({1000, 12})
    ->Args({1000, 3})
    ->Args({10000, 15})
    ->Args({10000, 10})
    ->Args({10000, 12})
    ->Args({10000, 3})
    ->Args({100000, 15})
    ->Args({100000, 10})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Args: pupils, kind (3 every card, 24 the first section's detail of every
// pupil). The page placed on a report page and then cleared, as the next
// page replaces it: the resident memory with the page and after it, and
// the time the clear takes.
void BM_PageReleased(benchmark::State& state)
{
    const Data& d = DataOf(PresetOfSize(state.range(0)));
    const int kind = static_cast<int>(state.range(1));
    ReportPage page;
    Spine spine;
    double held = 0, released = 0, clearMs = 0;
    std::size_t frames = 0;
    for (auto _ : state) {
        ReportInputs in = d.in;
        ReportRequest r = d.request(kind);
        std::vector<PageFrame> built;
        if (kind == 3) {
            for (const Scan* s = d.instance->scans.head; s != nullptr; s = s->next)
                in.listedIds.push_back({s->SID, 0, 0});
            r.StudentSel = 0;
            built = BuildStudentCardReport(in, d.exam, d.instance, false, r, 0).frames;
        } else {
            if (d.exam->sectionMap == nullptr) d.exam->sectionMap = BuildSubsectionMap(d.exam);
            r.NodeID = d.exam->sectionMap->firstRoot->ID;
            built = BuildDetailReport(in, TreeMapKind::Subsections, d.exam, d.instance, r, 0).frames;
        }
        {
            const ReportPage::Placement placing(page);
            PlaceReportFrames(&page, std::move(built), spine.spine, 0);
        }
        frames = page.frames().size();
        held = bench::RssMiB();
        const auto start = std::chrono::steady_clock::now();
        page.clearPage();
        clearMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        released = bench::RssMiB();
    }
    state.counters["clear_ms"] = clearMs;
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["rss_with_page_mib"] = held;
    state.counters["rss_released_mib"] = released;
}
BENCHMARK(BM_PageReleased)
    ->Args({10000, 3})
#ifdef ZEMBRIK_BENCH_LARGE
    ->Args({100000, 24})
#endif
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Opens nothing: the benchmark's files stay where they are written.
class NoOpener : public FileOpener {
protected:
    bool openUrl(const QUrl&) override { return true; }
};

// Args: students. The institution score list ("Kurum Puan Listesi") of
// every school as its request workbook, built and written behind the
// progress dialog as its link does: the CPU seconds, the longest stretch in
// which the dialog could not take Cancel before the file is packed
// (longest_gap_ms), the packing and the finish after the last step, which
// Cancel cannot stop half way (packing_ms), and the file's size.
void BM_InstitutionScoreWorkbook(benchmark::State& state)
{
    const Data& d = DataOf(PresetOfSize(state.range(0)));
    const QTemporaryDir dir;
    NoOpener opener;
    RequestPdfContext context;
    context.env.reportFolder = std::filesystem::path(dir.path().toStdString());
    context.env.exam = d.exam;
    context.env.userType = 8;
    context.env.options = d.in.options;
    context.env.opener = &opener;
    context.population = d.in.population;
    context.listedIds = d.in.population.schoolIds;
    context.schoolSelectIds = d.in.schoolSelectIds;
    double longest = 0, packing = 0;
    std::uintmax_t bytes = 0;
    int steps = 0;
    for (auto _ : state) {
        ExportProgress progress;
        auto last = std::chrono::steady_clock::now();
        double gap = 0;
        progress.onStep = [&](ExportProgress& p) {
            const auto now = std::chrono::steady_clock::now();
            gap = std::max(gap, std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
            steps = p.Steps();
        };
        std::vector<ExportOutcome> files;
        RunExportOnWindow(nullptr, QString(), progress,
                          [&] { files = MakeCoordScoresWorkbook(context, d.exam, d.instance, d.request(14)); });
        longest = gap;
        packing = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - last).count();
        if (files.size() != 1 || !files.front().written) {
            state.SkipWithError(files.empty() ? "no file" : files.front().error.c_str());
            return;
        }
        bytes = std::filesystem::file_size(files.front().path);
        std::filesystem::remove(files.front().path);
    }
    state.counters["sheets"] = d.instance->scans.count;
    state.counters["steps"] = steps;
    state.counters["longest_gap_ms"] = longest;
    state.counters["packing_ms"] = packing;
    state.counters["file_mib"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    state.counters["peak_rss_mib"] = bench::PeakRssMiB();
}
BENCHMARK(BM_InstitutionScoreWorkbook)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

using Clock = std::chrono::steady_clock;

// Builds the page of `kind` over every school or student; `built` is told
// the frames made as the builder returns, before the page is freed.
void BuildMeasured(const Data& d, int kind, const std::function<void(std::size_t)>& built)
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

// How long a page build runs between two of its steps: the longest stretch
// in which the window can neither paint its progress dialog nor take its
// Cancel (longest_gap_ms; the goal is well under the half second after
// which the dialog shows), the stretch before the first step
// (first_step_ms) and the steps.
// Args: students (10,000 or 100,000), kind (16 school item analysis of
// every school, 14 institution list, 10 question difficulty of everyone,
// 15 institution full report, 9 the exam summary's select page).
void BM_LongestStretchBetweenSteps(benchmark::State& state)
{
    const Data& d = DataOf(PresetOfSize(state.range(0)));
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
        BuildMeasured(d, kind, [&](std::size_t made) {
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

// The select page of `kind` over every school or pupil of the data.
SelectPage SelectPageOf(const Data& d, int kind)
{
    SelectPageInputs s;
    s.selections = d.in.selections;
    s.population = d.in.population;
    s.scoring = &d.context;
    s.lists = d.in.lists;
    ReportRequest r = d.request(9);
    r.SubKind = static_cast<std::int8_t>(kind);
    r.SchoolSel = 0;
    r.ClassSel = 0;
    r.StudentSel = 0;
    return BuildSelectPage(s, d.exam, d.instance, r);
}

// The page of "all" of `kind` over every class, school or pupil of the data,
// as the select page's "all" row asks for it: 2 the class answer lists, 4
// the class score lists, 10 the question difficulty of every school and
// class the select page lists, 11 the school score lists, 16 the school item
// analyses, 7 the student exam summaries, 21 the combined exam summary, 22
// the comparison of everyone, 24 the first section's detail of every pupil
// (a click in the institution list's tree), 25 the SMS lists; 3 and 7 + 100 the card's and
// the exam summary's pupil select pages; 4 and 11 + 200 the class and school
// score lists of the four-test exam. (Every card, 3, is
// BM_WholeRollModels; the question detail's "all", 5, is one class's.)
std::size_t BuildAll(const Data& d, int kind)
{
    ReportInputs in = d.in;
    ReportRequest r = d.request(kind);
    r.SchoolSel = 0;
    r.ClassSel = 0;
    r.StudentSel = 0;
    switch (kind) {
    case 2:
        return BuildClassItemsReport(AnswerInputsOf(in), d.exam, d.instance, r, 0).frames.size();
    case 10: {
        AnswerReportInputs a = AnswerInputsOf(in);
        a.listedIds = SelectPageOf(d, 10).listed;
        return BuildQuestionDifficultyReport(a, d.exam, d.instance, r, 0).frames.size();
    }
    case 22:
        return BuildComparisonReport(in, d.exam, d.instance, r, 0).frames.size();
    case 24:
        if (d.exam->sectionMap == nullptr) d.exam->sectionMap = BuildSubsectionMap(d.exam);
        r.NodeID = d.exam->sectionMap->firstRoot->ID;
        return BuildDetailReport(in, TreeMapKind::Subsections, d.exam, d.instance, r, 0).frames.size();
    case 4:
        for (int id : in.classSelectIds) in.listedIds.push_back({id, 0, 0});
        return BuildClassScoresPage(ScoreInputsOf(in, d.exam, d.instance, false), r, 0).size();
    case 11:
        for (int id : in.schoolSelectIds) in.listedIds.push_back({id, 0, 0});
        return BuildSchoolScoresPage(ScoreInputsOf(in, d.exam, d.instance, false), r, 0).size();
    case 204:
    case 211: {
        if (d.ygsExam == nullptr) return 0;
        r = d.request(kind - 200);
        r.ExamID = d.ygsExam->EID;
        r.InstanceID = d.ygsExam->instances.head->InstanceID;
        for (int id : kind == 204 ? in.classSelectIds : in.schoolSelectIds) in.listedIds.push_back({id, 0, 0});
        return BuildYgsPageForRequest(ScoreInputsOf(in, d.ygsExam, d.ygsExam->instances.head, false), r, 0).size();
    }
    case 16: {
        AnswerReportInputs a = AnswerInputsOf(in);
        for (int id : in.schoolSelectIds) a.listedIds.push_back({id, 0, 0});
        return BuildSchoolItemsReport(a, d.exam, d.instance, r, 0).frames.size();
    }
    case 7:
        for (const Scan* s = d.instance->scans.head; s != nullptr; s = s->next) in.listedIds.push_back({s->SID, 0, 0});
        return BuildStudentExamSummaryReport(in, r).frames.size();
    case 21: {
        MultiExamInputs m;
        m.lists = in.lists;
        m.userType = 8;
        m.population = in.population;
        for (const Exam* e = Lists().Exams.head; e != nullptr; e = e->next)
            if (e->instances.head != nullptr && e->GradeID == d.exam->GradeID) m.listedIds.push_back({e->EID, 0, 0});
        return BuildMultiExamSummaryReport(m, d.exam, d.instance, nullptr, nullptr, r).frames.size();
    }
    case 25: {
        RequestPdfContext context;
        context.population = in.population;
        context.listedIds = in.schoolSelectIds;
        context.schoolSelectIds = in.schoolSelectIds;
        context.scoring = &d.context;
        return SMSListFrames(context, d.exam, d.instance, r, 0).size();
    }
    default:
        return SelectPageOf(d, kind % 100).frames.size();
    }
}

// CPU seconds of the calling thread.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The fastest of a few builds of the page, each after every cache has been
// filled with other data: the page as a teacher's click meets it, with the
// roll's records in memory only. Built again and again, a thousand pupils'
// records stay in the core's own cache and ten thousand's do not, which the
// warm figure's ratio shows on top of the work's growth. At least three
// builds, and a short page's up to a second of them: a fastest of three
// builds of a millisecond is as noisy as the host.
double ColdSeconds(const Data& d, int kind)
{
    static std::vector<unsigned char> other(std::size_t{128} << 20);
    double fastest = 0, spent = 0;
    for (int round = 0; round < 3 || (round < 20 && spent < 1.0); ++round) {
        for (std::size_t at = 0; at < other.size(); at += 64) other[at] = static_cast<unsigned char>(other[at] + 1);
        const double start = ThreadSeconds();
        benchmark::DoNotOptimize(BuildAll(d, kind));
        const double took = ThreadSeconds() - start;
        fastest = round == 0 ? took : std::min(fastest, took);
        spent += took;
    }
    return fastest;
}

// Args: pupils, kind (as above).
void BM_AllPages(benchmark::State& state)
{
    const Data& d = DataOf(PresetOfSize(state.range(0)));
    const int kind = static_cast<int>(state.range(1));
    std::size_t frames = 0;
    for (auto _ : state) frames = BuildAll(d, kind);
    if (frames == 0) state.SkipWithError("nothing was built");
    state.counters[bench::kColdSeconds] = ColdSeconds(d, kind);
    state.counters["sheets"] = d.instance->scans.count;
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["peak_rss_mib"] = bench::PeakRssMiB();
}
constexpr int kAllPageKinds[] = {2, 4, 10, 11, 16, 7, 21, 22, 24, 25, 3, 107, 204, 211};

void AllPageArgs(benchmark::internal::Benchmark* b)
{
    for (std::int64_t size : bench::RollSizes())
        for (int kind : kAllPageKinds) b->Args({size, kind});
}
// A page of a few milliseconds is built again until half a second has
// passed, so its figure and the ratios to it hold still; a long one once.
// Each size is built first unmeasured, so a size measured once does not pay
// the fresh heap's page faults that a size measured many times spreads thin.
BENCHMARK(BM_AllPages)->Apply(AllPageArgs)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2)->MinTime(0.5);

// --interleave=ROUNDS: the pages of "all" as BM_AllPages builds them, but with
// the sizes taken in turn page by page, ROUNDS times over, each figure the
// fastest of its rounds. Run one size after the other, a spell of other load
// on a shared host that lasts minutes falls on one size of every page and
// not on the next, and moves the ratios by half; taken in turn, the three
// sizes of a page are built within seconds of each other. The roll is the
// program's one list registry, so each size's data lives in a process of its
// own that builds a page when asked and answers with its two figures.
struct PageSeconds {
    double warm = -1; // none built
    double cold = -1;
};

// Built unmeasured for a fifth of a second, then again and again for half a
// second (a long page once): BM_AllPages's figure, and its cold one.
PageSeconds MeasurePage(const Data& d, int kind)
{
    for (const double start = ThreadSeconds(); ThreadSeconds() - start < 0.2;)
        if (BuildAll(d, kind) == 0) return {};
    int builds = 0;
    const double start = ThreadSeconds();
    do {
        benchmark::DoNotOptimize(BuildAll(d, kind));
        ++builds;
    } while (ThreadSeconds() - start < 0.5);
    const double warm = (ThreadSeconds() - start) / builds;
    return {warm, ColdSeconds(d, kind)};
}

bool ReadAll(int fd, void* data, std::size_t size)
{
    auto* at = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = read(fd, at, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        at += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool WriteAll(int fd, const void* data, std::size_t size)
{
    const auto* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t put = write(fd, at, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        at += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

// The process of one size: makes its data, says so, then answers each kind
// it is sent with the page's figures until its pipe closes.
[[noreturn]] void ServeSize(int argc, char** argv, std::int64_t pupils, int commands, int answers)
{
    QApplication app(argc, argv);
    int status = 1;
    {
        const Data& d = DataOf(PresetOfSize(pupils));
        const char ready = 1;
        int kind = 0;
        if (WriteAll(answers, &ready, 1)) {
            while (ReadAll(commands, &kind, sizeof kind)) {
                const PageSeconds measured = MeasurePage(d, kind);
                if (!WriteAll(answers, &measured, sizeof measured)) break;
            }
            status = 0;
        }
    }
    current.reset();
    std::fflush(stdout);
    _exit(status);
}

std::string Ms(double seconds)
{
    if (seconds < 0) return "-";
    const double ms = seconds * 1e3;
    return FormatFixed(ms, ms >= 100 ? 0 : ms >= 10 ? 1 : ms >= 1 ? 2 : 3);
}

std::string Ratios(const std::vector<double>& seconds)
{
    std::string text;
    for (std::size_t i = 1; i < seconds.size(); ++i) {
        if (i > 1) text += ", ";
        text += seconds[i - 1] > 0 && seconds[i] > 0 ? FormatFixed(seconds[i] / seconds[i - 1], 1) : "-";
    }
    return text;
}

int RunInterleaved(int argc, char** argv, int rounds)
{
    struct Size {
        std::int64_t pupils = 0;
        pid_t pid = -1;
        int commands = -1;
        int answers = -1;
    };
    // A size's process that has ended is reported, not a signal that ends this one.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<Size> sizes;
    bool failed = false;
    for (std::int64_t pupils : bench::RollSizes()) {
        int down[2], up[2];
        if (pipe(down) != 0 || pipe(up) != 0) {
            std::perror("pipe");
            return 1;
        }
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid < 0) {
            std::perror("fork");
            return 1;
        }
        if (pid == 0) {
            for (const Size& other : sizes) {
                close(other.commands);
                close(other.answers);
            }
            close(down[1]);
            close(up[0]);
            ServeSize(argc, argv, pupils, down[0], up[1]);
        }
        close(down[0]);
        close(up[1]);
        sizes.push_back({pupils, pid, down[1], up[0]});
        // One size's data at a time, each made alone on the core as a
        // single size's run makes it.
        char ready = 0;
        if (!ReadAll(up[0], &ready, 1)) {
            std::fprintf(stderr, "the data of %lld pupils was not made\n", static_cast<long long>(pupils));
            failed = true;
            break;
        }
    }
    const CLocaleScope numbers;
    std::map<int, std::vector<PageSeconds>> fastest;
    for (int round = 1; round <= rounds && !failed; ++round) {
        for (int kind : kAllPageKinds) {
            if (failed) break;
            std::vector<PageSeconds>& best = fastest[kind];
            best.resize(sizes.size());
            std::string line = "round " + FormatInt(round) + " kind " + FormatInt(kind) + ":";
            for (std::size_t i = 0; i < sizes.size() && !failed; ++i) {
                PageSeconds measured;
                if (!WriteAll(sizes[i].commands, &kind, sizeof kind) ||
                    !ReadAll(sizes[i].answers, &measured, sizeof measured)) {
                    std::fprintf(stderr, "the process of %lld pupils ended\n", static_cast<long long>(sizes[i].pupils));
                    failed = true;
                    break;
                }
                auto faster = [](double& kept, double now) {
                    if (now >= 0 && (kept < 0 || now < kept)) kept = now;
                };
                faster(best[i].warm, measured.warm);
                faster(best[i].cold, measured.cold);
                line += ' ';
                line += Ms(measured.warm);
                line += " / ";
                line += Ms(measured.cold);
                line += " ms";
            }
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        }
    }
    for (Size& s : sizes) {
        close(s.commands);
        close(s.answers);
        int status = 0;
        waitpid(s.pid, &status, 0);
        failed = failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    }
    if (failed) return 1;
    std::string sizeNames;
    for (const Size& s : sizes) {
        if (!sizeNames.empty()) sizeNames += " / ";
        sizeNames += FormatInt(s.pupils);
    }
    std::printf("\nfastest of %d rounds, CPU ms at %s pupils, and each size's ratio to the one below\n", rounds,
                sizeNames.c_str());
    std::printf("| kind | warm ms | warm ratios | cold ms | cold ratios |\n|---|---|---|---|---|\n");
    for (int kind : kAllPageKinds) {
        std::vector<double> warm, cold;
        for (const PageSeconds& p : fastest[kind]) {
            warm.push_back(p.warm);
            cold.push_back(p.cold);
        }
        std::string warmText, coldText;
        for (std::size_t i = 0; i < warm.size(); ++i) {
            if (i > 0) {
                warmText += " / ";
                coldText += " / ";
            }
            warmText += Ms(warm[i]);
            coldText += Ms(cold[i]);
        }
        std::printf("| %d | %s | %s | %s | %s |\n", kind, warmText.c_str(), Ratios(warm).c_str(), coldText.c_str(),
                    Ratios(cold).c_str());
    }
    return 0;
}

// ROUNDS of --interleave=ROUNDS, or 0.
int InterleaveRounds(int argc, char** argv)
{
    constexpr std::string_view flag = "--interleave=";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.substr(0, flag.size()) == flag) return std::max(1, std::atoi(argv[i] + flag.size()));
    }
    return 0;
}

void BM_PrintSchoolScoreListToPdf(benchmark::State& state)
{
    const Data& d = DataOf(datagen::Preset::ReportBench);
    ReportPage page;
    Spine spine;
    PlaceReportFrames(&page, BuildPage(d, 11), spine.spine, 0);
    int rows = 0;
    for (const FrameModel* f : page.models()) rows += f->className == "TScoresFrame" ? 1 : 0;
    QTemporaryDir dir;
    int pages = 0, message = 0;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("scores.pdf")));
        printer.setResolution(300);
        const PrintRoutine& routine = *PrintRoutineOf(11);
        printer.setPageOrientation(WantsLandscape(printer, PrintFramesOf(page), routine) ? QPageLayout::Landscape
                                                                                         : QPageLayout::Portrait);
        message = PrintPageOnPrinter(printer, page, routine, 1, [&pages](int p) { pages = p; });
    }
    if (message != 0) state.SkipWithError("printing failed");
    state.counters["student_rows"] = rows;
    state.counters["pages"] = pages;
    state.counters["pdf_kib"] =
        static_cast<double>(QFileInfo(dir.filePath(QStringLiteral("scores.pdf"))).size()) / 1024;
}
BENCHMARK(BM_PrintSchoolScoreListToPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    zembrik::bench::PrepareProgramHeap();
    if (const int rounds = InterleaveRounds(argc, argv); rounds > 0) return RunInterleaved(argc, argv, rounds);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    zembrik::bench::SizeRatioReporter ratios;
    benchmark::RunSpecifiedBenchmarks(&ratios);
    benchmark::Shutdown();
    current.reset();
    return 0;
}
