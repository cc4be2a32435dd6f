// The own data on the web service, one core: the upload texts of a
// 200-question own exam with 10,000 sheets (67 chunks of 150; goal 100 ms,
// the file copies measured apart), the full merge of that exam into a local
// copy with 10,000 sheets (goal 50 ms), and the bodies of a 20,000-node
// topic tree (with and without their file copies) and their decipher, join
// and read (goal 100 ms each).

#include "bench/program_heap.h"
#include "datagen/own_service_replies.h"
#include "datagen/topic_trees.h"
#include "model/exam_results_upload.h"
#include "model/own_exam_merges.h"
#include "model/own_exam_upload.h"
#include "model/store_secrets.h"
#include "model/topic_store.h"
#include "model/topic_tree_upload.h"
#include "model/utf.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

using namespace zembrik;

// Measures the own exam and topic tree texts on their way to the service and back. The exam
// benchmarks build upload chunks in memory, then with file copies, and merge two overlapping
// copies of one exam. The tree benchmarks encipher the tree's text in pieces, with and without
// files, then decipher, join and parse such pieces. Inputs are generated outside the timed part,
// and the merge has to make its two exams anew for each pass because merging changes them.
constexpr int kQuestions = 200;
constexpr int kSheets = 10000;

// The process number ends the name, so two runs at the same time do not share a folder. The caller
// removes it.
std::filesystem::path TempFolder(const char* name)
{
    auto folder = std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

void BM_OwnExamChunkTexts(benchmark::State& state)
{
    ListRegistry r;
    r.followsUseMySchoolInfo = false;
    Exam* exam = datagen::SharedOwnExam(r, 1, 900, kQuestions, kSheets, 1);
    // The chunk builder takes the sheets as a list of pointers. They are gathered before timing
    // and still belong to the exam, so the exam must outlive the list.
    std::vector<const Scan*> sheets;
    for (const Scan* s = exam->instances.head->scans.head; s; s = s->next) sheets.push_back(s);
    for (auto _ : state) {
        // Rounds up, so a partly filled last chunk counts: (10,000 + 149) / 150 gives 67, which is
        // 66 full chunks and one of 100 sheets. The chunks are numbered from 1.
        const int total = static_cast<int>((sheets.size() + 149) / 150);
        std::size_t bytes = 0;
        for (int seq = 1; seq <= total; ++seq)
            bytes += BuildMyExamChunk(*exam, false, 150, total, seq, exam->instances.head, sheets).size();
        benchmark::DoNotOptimize(bytes);
    }
    // The exam was not appended to the registry's lists, so it is freed by itself. In the merge
    // benchmark the exams are appended, and there FreeDatabase is enough.
    FreeExam(exam);
    FreeDatabase(r);
}
BENCHMARK(BM_OwnExamChunkTexts)->Unit(benchmark::kMillisecond);

void BM_OwnExamChunksWithFileCopies(benchmark::State& state)
{
    ListRegistry r;
    r.followsUseMySchoolInfo = false;
    Exam* exam = datagen::SharedOwnExam(r, 1, 900, kQuestions, kSheets, 1);
    const auto folder = TempFolder("zembrik_own_upload_bench_");
    for (auto _ : state) {
        int size = 150;
        const OwnExamUpload up = BuildMyExamChunks(r, *exam, false, exam->instances.head, size, folder);
        if (!up.result.ok) state.SkipWithError(up.result.error.c_str());
        if (up.texts.size() != 67) state.SkipWithError("not 67 chunks");
        benchmark::DoNotOptimize(up.texts.size());
    }
    std::filesystem::remove_all(folder);
    FreeExam(exam);
    FreeDatabase(r);
}
BENCHMARK(BM_OwnExamChunksWithFileCopies)->Unit(benchmark::kMillisecond);

void BM_OwnExamFullMerge(benchmark::State& state)
{
    ListRegistry scratch;
    scratch.followsUseMySchoolInfo = false;
    for (auto _ : state) {
        state.PauseTiming();
        ListRegistry r;
        r.followsUseMySchoolInfo = false;
        // The local copy and the service's, each with 10,000 sheets (a tenth of them other students).
        AppendMyExam(r, datagen::SharedOwnExam(scratch, 1, 900, kQuestions, kSheets, 1));
        // The last argument shifts the students by 1,000 against the local copy: 9,000 are in
        // both, 1,000 are just in the local copy and 1,000 just in the service's. The merged
        // sitting must therefore hold 11,000 sheets, which is checked after the merge.
        AppendDownloadedExam(r, datagen::SharedOwnExam(scratch, 2, 900, kQuestions, kSheets, 1001));
        // The generator works on the scratch registry, so its students are cleared before the next
        // pass makes them again.
        ClearStudents(scratch);
        state.ResumeTiming();
        // The merge in memory; writing the database file is the writer's own benchmark.
        MergeStagedMyExams(r, true);
        benchmark::DoNotOptimize(r.MyExams.head);
        state.PauseTiming();
        if (r.MyExams.head->instances.head->scans.count != kSheets + 1000) state.SkipWithError("sheets were lost");
        FreeDatabase(r);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OwnExamFullMerge)->Unit(benchmark::kMillisecond);

// Owns one generated tree of 20,000 nodes for the length of a benchmark. The tree is made before
// the constructor's body runs, which is why its GlobalID can be set there.
struct BigTree {
    TopicTree* tree = datagen::RandomTopicTree(5, 3, 7, 20000, false);
    BigTree() { tree->GlobalID = 40; }
    ~BigTree() { FreeTopicTree(tree); }
};

void BM_TopicTreeBodies(benchmark::State& state)
{
    BigTree t;
    const std::u16string key = DefaultStoreSecrets().storePassPhrase;
    const auto folder = TempFolder("zembrik_tree_upload_bench_");
    std::size_t chunks = 0;
    for (auto _ : state) {
        const TopicTreeUpload up = BuildTopicTreeUploadBodies(*t.tree, false, key, folder);
        if (!up.result.ok) state.SkipWithError(up.result.error.c_str());
        chunks = up.texts.size();
        benchmark::DoNotOptimize(chunks);
    }
    state.counters["chunks"] = static_cast<double>(chunks);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_TopicTreeBodies)->Unit(benchmark::kMillisecond);

// The same bodies without their file copies: what the flushes leave.
void BM_TopicTreeBodyTexts(benchmark::State& state)
{
    BigTree t;
    const std::u16string key = DefaultStoreSecrets().storePassPhrase;
    std::size_t chunks = 0;
    for (auto _ : state) {
        const std::u16string text = TopicTreeText(*t.tree, false);
        // A text that fills its chunks exactly gets one more, empty piece: 2.5 chunks of text give
        // 3 pieces, and so do exactly 2. An empty text still gives one. The last substr then
        // starts at the text's end at the latest, which is allowed.
        const int n = static_cast<int>(text.size() / kTopicChunkUnits) + 1;
        std::size_t bytes = 0;
        for (int k = 1; k <= n; ++k) {
            const std::u16string_view piece =
                std::u16string_view(text).substr(kTopicChunkUnits * static_cast<std::size_t>(k - 1), kTopicChunkUnits);
            bytes += BuildTopicTreeUploadChunk(*t.tree, false, EncipherTopicChunk(piece, key), n, k).size();
        }
        chunks = static_cast<std::size_t>(n);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["chunks"] = static_cast<double>(chunks);
}
BENCHMARK(BM_TopicTreeBodyTexts)->Unit(benchmark::kMillisecond);

void BM_TopicTreeDecipherJoinRead(benchmark::State& state)
{
    BigTree t;
    const std::u16string key = DefaultStoreSecrets().storePassPhrase;
    const std::u16string text = TopicTreeText(*t.tree, false);
    std::vector<std::string> pieces;
    // The loop runs up to and including the text's end, so it cuts the same number of pieces as
    // the division in BM_TopicTreeBodyTexts, with an empty last one on an exact multiple.
    for (std::size_t at = 0; at <= text.size(); at += kTopicChunkUnits)
        pieces.push_back(EncipherTopicChunk(std::u16string_view(text).substr(at, kTopicChunkUnits), key));
    for (auto _ : state) {
        std::u16string joined = u"<Topics>\n";
        for (const std::string& p : pieces) joined += *DecipherTopicChunk(p, key);
        joined += u"</Topics>\n";
        RecordList<TopicTree> trees;
        // The pieces are cut by UTF-16 units, so a cut may fall inside a surrogate pair. Turning
        // the text into UTF-8 after the join keeps such a pair whole.
        ReadTopicTreesText(Utf16ToUtf8(joined), trees);
        benchmark::DoNotOptimize(trees.head);
        // Freeing the trees just read is part of the timed pass and keeps memory from growing over
        // the passes.
        FreeAll(trees, FreeTopicTree);
    }
    state.counters["chunks"] = static_cast<double>(pieces.size());
}
BENCHMARK(BM_TopicTreeDecipherJoinRead)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Runs before the benchmark library starts and before the large exams and trees are allocated.
    zembrik::bench::PrepareProgramHeap();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
