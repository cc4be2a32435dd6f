// Topic maps of a whole catalogue: the database load rebuilds every exam's
// map from the topic trees at each login.

#include "model/list_registry.h"
#include "model/topic_maps.h"

#include "datagen/topic_trees.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace zembrik;

// Times building and freeing the topic maps of 200 exams with 200 questions each, against one
// tree. Tree and exams are made before the loop; each pass makes one builder, uses it for all the
// exams and frees each map before the next is built.
constexpr int kExams = 200;
constexpr int kQuestions = 200;
constexpr int kNodes = 5000;

void BM_TopicMapsForACatalogue(benchmark::State& state)
{
    ListRegistry r;
    AppendTopicTree(r, datagen::RandomTopicTree(2026, 1, kTopicLevels, kNodes, false));
    std::vector<Exam*> exams;
    for (int e = 0; e < kExams; ++e) {
        Exam* exam = NewExam();
        exam->ATTID = 1;
        AnswerKey* key = NewAnswerKey();
        key->Len = kQuestions;
        key->TEs = kQuestions;
        // Spreads the questions over topics 1 to 5,000, the same in every run: e = 1, q = 1 gives
        // 1 + 112,648 % 5,000 = 2,649.
        for (int q = 0; q < kQuestions; ++q) key->Topics[q] = 1 + (e * 7919 + q * 104729) % kNodes;
        AppendAnswerKey(exam, key);
        exams.push_back(exam);
    }
    for (auto _ : state) {
        TopicMapBuilder build = MakeTopicMapBuilder(r);
        for (Exam* exam : exams) {
            ExamTreeMap* map = build(exam);
            benchmark::DoNotOptimize(map);
            FreeExamTreeMap(map);
        }
    }
    for (Exam* exam : exams) FreeExam(exam);
}
BENCHMARK(BM_TopicMapsForACatalogue)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
