// The school answer lists of 1,500 students on the 120-question exam (about
// 12,000 row frames) built as models, and the question detail of every
// question for a class of 40. One row is checked against its sheet before
// the figures count.

#include "report_model/answer_list_frames.h"
#include "report_model/answer_reports.h"

#include "bench/peak_memory.h"
#include "datagen/datagen.h"
#include "model/exam_lookups.h"
#include "model/list_registry.h"
#include "scoring/instance_evaluation.h"
#include "scoring/sheet_scoring.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <malloc.h>

namespace {

using namespace zembrik;

// Fills the global lists and keeps pointers into them, so an instance is usable only until the
// next FreeDatabase(Lists()).
struct Data {
    Exam* exam = nullptr;
    ExamInstance* instance = nullptr;
    AnswerReportInputs in;

    Data()
    {
        FreeDatabase(Lists());
        datagen::Generate(Lists(), {datagen::Preset::ReportBench, 24});
        ScoringContext context;
        context.lists = &Lists();
        // A fixed clock gives every evaluation the same time, whenever the benchmark runs.
        context.clock = [] { return std::int64_t{1'800'000'000}; };
        for (Exam* e = Lists().Exams.head; e != nullptr; e = e->next) {
            for (ExamInstance* i = e->instances.head; i != nullptr; i = i->next) EvaluateExamInstance(e, i, 0, context);
            exam = e; // the report exam is generated last
        }
        // Needs at least one generated exam with a sitting; the report is built for the exam's
        // first one.
        instance = exam->instances.head;
        in.lists = &Lists();
        in.selections.exam = exam;
        in.selections.instance = instance;
        in.selections.context.currentExam = exam;
        in.population.lists = &Lists();
        in.population.exam = exam;
        for (const School* s = Lists().Schools.head; s != nullptr; s = s->next)
            in.population.schoolIds.push_back(s->ScID);
        // Every school is selected, so the lists cover the whole roll.
        in.schoolSelectIds = in.population.schoolIds;
    }
};

Data* shared = nullptr;

// Bytes in allocated heap blocks; glibc leaves blocks it serves by mmap out of this figure.
std::size_t HeapInUse() { return mallinfo2().uordblks; }

// A row's first cell holds its sheet's mark of booklet A's first question.
bool RowMatchesSheet(const FrameModel& row, const Exam* exam, const ExamInstance* instance)
{
    const Scan* sheet = FindScan(instance, row.fields.SheetStudentId);
    const AnswerKey* key = exam->answerKeys.head;
    while (key != nullptr && key->Set != sheet->Set) key = key->next;
    if (key == nullptr) return false;
    // The row's first question as a 0-based index: base 0 and first question 1 give 0.
    int p = row.fields.QuestionBase + row.fields.FirstQuestion - 1;
    // Where the key has an order, p becomes the place in the sheet's own booklet that holds the
    // question. With p = 0 and Order 2, 0, 1, the match is at k = 1, so the sheet's second answer
    // is compared. Without an order p stays as it is.
    for (int k = 0; key->OEs != 0 && k < key->Len; ++k)
        if (key->Order[k] == p) {
            p = k;
            break;
        }
    // A starred key passes whatever the cell shows, as do fill-in and essay questions below; only
    // other questions compare the letter.
    if (key->Answers.buf[p] == u'*') return true;
    const std::u16string_view cell = row.grid("ScoresGrid")->text(0, 0);
    return FindFibQuestionByNumber(exam, p) != nullptr || FindEssayQuestionByNumber(exam, p) != nullptr ||
           cell == std::u16string(1, sheet->Answers.buf[p]);
}

void BM_SchoolAnswerLists(benchmark::State& state)
{
    Data& d = *shared;
    std::size_t rows = 0, perRow = 0;
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        const AnswerReportPage page = BuildSchoolItemsReport(d.in, d.exam, d.instance, ReportRequest{}, 0);
        // Read while the page is still alive, so the difference is what the finished page holds,
        // not the peak while building it.
        const std::size_t after = HeapInUse();
        state.PauseTiming();
        rows = 0;
        const FrameModel* last = nullptr;
        for (const FrameModel& f : page.frames)
            if (f.className == "TSchoolItemsFrame2") {
                ++rows;
                last = &f;
            }
        // The sizes are unsigned, so a heap that did not grow gives 0 instead of wrapping round.
        // The divisor counts all frames, not just the student rows.
        perRow = after > before ? (after - before) / page.frames.size() : 0;
        if (last == nullptr || !RowMatchesSheet(*last, d.exam, d.instance))
            state.SkipWithError("the last row does not show its sheet");
        // The page is destroyed after this, so freeing it is part of the measured time.
        state.ResumeTiming();
    }
    state.counters["row_frames"] = static_cast<double>(rows);
    state.counters["bytes_per_frame"] = static_cast<double>(perRow);
    state.counters["peak_rss_mib"] = bench::PeakRssMiB();
}
BENCHMARK(BM_SchoolAnswerLists)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_QuestionDetailOfAClass(benchmark::State& state)
{
    Data& d = *shared;
    // A class of 40: its first 40 students, as the student list hands them over.
    AnswerReportInputs in = d.in;
    const Class* cls = Lists().Classes.head;
    in.population.currentSchool = FindSchool(Lists(), cls->ScID);
    // Stops at 40 students or at the end of the list; a smaller class gives fewer, and the
    // "students" counter shows the real number.
    for (const Student* s = Lists().Students.head; s != nullptr && in.population.studentListIds.size() < 40;
         s = s->next)
        if (s->CID == cls->CID) in.population.studentListIds.push_back(s->SID);
    in.selections.cls = cls;
    ReportRequest request{};
    request.SchoolSel = cls->ScID;
    request.ClassSel = cls->CID;
    std::size_t frames = 0;
    for (auto _ : state) {
        const AnswerReportPage page = BuildQuestionDetailReport(in, d.exam, d.instance, request);
        frames = page.frames.size();
        benchmark::DoNotOptimize(page.frames.data());
    }
    state.counters["students"] = static_cast<double>(in.population.studentListIds.size());
    state.counters["questions"] = static_cast<double>(d.exam->answerKeys.head->Len);
    state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_QuestionDetailOfAClass)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    Data data;
    // Must be set before the benchmarks run, as they use it unchecked. Building the data here
    // keeps it out of their timings.
    shared = &data;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Freed only after the last run, since the shared data points into these lists.
    FreeDatabase(Lists());
    return 0;
}
