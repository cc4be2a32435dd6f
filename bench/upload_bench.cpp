// The exam results upload of a large school: 10,000 students, one exam
// administration with 10,000 sheets, cut into chunks of 150. Goal: the
// texts in 50 ms; the file copies in the log folder are measured apart.

#include "model/exam_results_upload.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

using namespace zembrik;

// Times the building of upload texts for one exam administration. Upload creates the students, the
// exam and its scans once per benchmark, outside the timed loop. The first benchmark collects the
// scans and builds each chunk's text in memory; the second makes the chunks in one call that also
// gets a folder for the file copies.
constexpr int kStudents = 10000;
constexpr int kSheets = 10000;

struct Upload {
    ListRegistry r;
    Exam* exam = NewExam();
    ExamInstance* instance = NewExamInstance();

    Upload()
    {
        exam->EID = 12;
        exam->Evaluation = 2;
        instance->InstanceID = 5012;
        instance->CTS = 1765000000u;
        LinkAtTail(exam->instances, instance);
        AppendExam(r, exam);
        for (int s = 1; s <= kStudents; ++s) {
            Student* st = NewStudent();
            st->SID = s;
            st->ScID = 1 + s % 3;
            AppendStudent(r, st);
        }
        std::u16string answers;
        // Every sixth answer is a blank, which makes 20 blanks among the 120.
        for (int q = 0; q < 120; ++q) answers.push_back(u"ABCDE "[q % 6]);
        for (int i = 0; i < kSheets; ++i) {
            Scan* scan = new Scan{};
            // 7919 and 10,000 share no factor, so each student gets exactly one sheet, in
            // scattered order: i = 1 gives SID 7920, i = 2 gives 5839.
            scan->SID = 1 + (i * 7919) % kStudents;
            scan->Set = 1 + i % 4;
            scan->Answers = answers;
            scan->BDate.setUtf8("12.06.09");
            if (i % 10 == 0) {
                Fib* fib = new Fib{};
                fib->Section = 1;
                fib->Index = 3;
                // The < and & have to be escaped in XML, so a tenth of the sheets exercise that
                // path.
                fib->Answer.setUtf8("x < 4 & y");
                LinkAtTail(scan->fibs, fib);
            }
            LinkAtTail(instance->scans, scan);
        }
    }
};

void BM_UploadTexts(benchmark::State& state)
{
    Upload u;
    for (auto _ : state) {
        std::vector<const Scan*> scans = UploadingScans(u.r, nullptr, *u.exam, *u.instance);
        // Rounds up: 10,000 scans give 10,149 / 150 = 67 chunks, the last with 100 scans. Chunks
        // are numbered from 1.
        const int total = static_cast<int>((scans.size() + 149) / 150);
        std::size_t bytes = 0;
        for (int seq = 1; seq <= total; ++seq)
            bytes += BuildExamResultsText(*u.exam, u.instance, scans, 150, total, seq).size();
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_UploadTexts)->Unit(benchmark::kMillisecond);

void BM_UploadTextsWithFileCopies(benchmark::State& state)
{
    Upload u;
    const auto folder = std::filesystem::temp_directory_path() / ("zembrik_upload_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    for (auto _ : state) {
        // Declared inside the loop, so each run starts at 150 whatever the call does to the
        // variable.
        int chunk = 150;
        ExamResultsUpload up = BuildExamResultsChunks(u.r, nullptr, *u.exam, u.instance, chunk, folder);
        if (!up.result) state.SkipWithError(up.result.error.c_str());
        benchmark::DoNotOptimize(up.texts.size());
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_UploadTextsWithFileCopies)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
