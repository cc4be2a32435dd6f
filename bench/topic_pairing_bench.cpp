// The topic pairing dialog with a tree of 5,000 nodes on 7 levels and an
// exam of 200 questions: each step pairs one question (or removes one
// pairing), rebuilds the exam's topic map and refills the right panel
// (goal: a median of 30 ms or less per step).

#include "editors/my_topic_edit_form.h"

#include "model/list_registry.h"

#include "datagen/topic_trees.h"

#include <QApplication>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using namespace zembrik;

// Measures how long one edit in MyTopicEditForm takes, on a real dialog drawn offscreen. The
// benchmark fills a registry with one random topic tree, builds an exam that points to that tree
// and opens the dialog on both. Each iteration pairs all 200 questions, then removes the 200
// pairings; every step is timed by itself, and the median and 90th percentile go out as counters.
constexpr int kNodes = 5000;
constexpr int kQuestions = 200;
constexpr int kTreeId = 2;

Exam* BenchExam()
{
    Exam* e = NewExam();
    e->Info = u"bench";
    e->ATTID = kTreeId;
    for (int s = 1; s <= 4; ++s) {
        Section* section = NewSection();
        section->SectionID = s;
        section->Name = u"Ders";
        section->NumQS = kQuestions / 4;
        AppendSection(e, section);
    }
    AnswerKey* key = NewAnswerKey();
    key->Set = 1;
    key->Len = kQuestions;
    std::u16string letters;
    // Answers cycle through A to E: question 7 gets 7 % 5 = 2, so C.
    for (int q = 0; q < kQuestions; ++q) letters += static_cast<char16_t>(u'A' + q % 5);
    key->Answers = letters;
    AppendAnswerKey(e, key);
    return e;
}

void BM_PairAndRemoveOneAtATime(benchmark::State& state)
{
    ListRegistry lists;
    AppendTopicTree(lists, datagen::RandomTopicTree(2026, kTreeId, kTopicLevels, kNodes, false));
    Exam* exam = BenchExam();
    std::vector<double> steps;
    {
        // The inner block destroys the dialog before FreeExam releases the exam it was given.
        MyTopicEditForm dialog(nullptr, exam, lists, kTreeId);
        std::vector<QTreeWidgetItem*> nodes;
        for (QTreeWidgetItemIterator it(dialog.TopicTreeView); *it != nullptr; ++it) nodes.push_back(*it);
        for (auto _ : state) {
            for (int q = 0; q < 2 * kQuestions; ++q) {
                const auto start = std::chrono::steady_clock::now();
                if (q < kQuestions) {
                    // 7919 shares no factor with 5,000, so with that many nodes the 200 picks are
                    // all different: q = 1 gives 2919, q = 2 gives 838.
                    dialog.TopicTreeView->setCurrentItem(nodes[static_cast<std::size_t>(q * 7919) % nodes.size()]);
                    dialog.QuestionListViewDragDrop(dialog.TopicTreeView, q);
                } else {
                    QTreeWidgetItem* row = dialog.QuestionListView->topLevelItem(q - kQuestions);
                    // RemovePairingClick works on the selection, so rows left selected by earlier
                    // steps must go first.
                    dialog.QuestionListView->clearSelection();
                    row->setSelected(true);
                    dialog.RemovePairingClick();
                }
                steps.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            }
        }
    }
    std::sort(steps.begin(), steps.end());
    // Three iterations of 400 steps give 1,200 samples; the median is sample 600 after sorting.
    state.counters["median_step_ms"] = steps.empty() ? 0 : steps[steps.size() / 2];
    state.counters["p90_step_ms"] = steps.empty() ? 0 : steps[steps.size() * 9 / 10];
    FreeExam(exam);
}
BENCHMARK(BM_PairAndRemoveOneAtATime)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin in the QApplication constructor, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
