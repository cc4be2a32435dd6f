/*
 * Ranks students by their mean result over several exams. An index first maps student ids to
 * sheets for each exam that resolves; each student's records of one section are then averaged, and
 * the averages are sorted with the student positions carried along. The index keeps plain pointers
 * to exams and sheets, so it must not outlive them.
 */
#include "scoring/exam_ranking.h"

#include "model/exam_links.h"
#include "model/number_sorts.h"
#include "model/sitting_sheets.h"
#include "scoring/statistics_formulas.h"

#include <algorithm>
#include <limits>

namespace zembrik {

ExamRankingIndex::ExamRankingIndex(const ListRegistry& lists, std::span<const int> examIds,
                                   std::span<const int> ownFlags, const ExamInstance* chosen)
{
    const std::size_t exams = std::min(examIds.size(), ownFlags.size());
    for (std::size_t k = 0; k < exams; ++k) {
        const Exam* exam = ownFlags[k] != 0 ? FindMyExam(lists, examIds[k]) : FindExam(lists, examIds[k]);
        // A skipped exam enters neither vector, which keeps exams_ and sheets_ parallel: with ids
        // 5, 9, 12 and 9 unresolved, exam 12 is k = 1.
        if (exam == nullptr || exam->instances.head == nullptr) continue;
        const ExamInstance* instance = SittingOf(exam, chosen);
        exams_.push_back(exam);
        auto& map = sheets_.emplace_back();
        map.reserve(static_cast<std::size_t>(instance->evals.count));
        // emplace keeps the first sheet of a student, as a search from the head would.
        for (const Eval* e = instance->evals.head; e != nullptr; e = e->next) map.emplace(e->SID, e);
    }
}

const Eval* ExamRankingIndex::find(std::size_t k, int studentId) const
{
    return k < sheets_.size() ? sheets_[k].find(studentId) : nullptr;
}

double AcrossExamsAverage(std::span<const EvalSect* const> records, std::span<const Exam* const> exams)
{
    ScoreMean mean;
    for (std::size_t k = 0; k < std::min(records.size(), exams.size()); ++k)
        if (const EvalSect* r = records[k]; r != nullptr) mean.add(r->Score, ScoreComputed(*exams[k], r->Score));
    // The lowest double instead of 0 keeps a student without results below one whose real average
    // is 0 or negative.
    return mean.any() ? mean.mean() : std::numeric_limits<double>::lowest();
}

void OrderByAverage(std::span<double> averages, std::span<int> order)
{
    const int count = static_cast<int>(std::min(averages.size(), order.size()));
    for (int i = 0; i < count; ++i) order[static_cast<std::size_t>(i)] = i;
    // The sort takes the last index, not the count, so an empty list must not reach it. Averages
    // 70, 50, 60 become 50, 60, 70 and the order 1, 2, 0.
    if (count > 0) SortDoublesWithInts(averages.data(), count - 1, order.data());
}

int RankStudentsAcrossExams(const ExamRankingIndex& index, std::span<const int> studentIds, std::span<int> order,
                            int sectionId)
{
    const int students = static_cast<int>(std::min(studentIds.size(), order.size()));
    if (students <= 0) return 0;
    std::vector<double> averages(static_cast<std::size_t>(students));
    std::vector<const EvalSect*> records(index.examCount());
    for (int i = 0; i < students; ++i) {
        // The records buffer is shared by all students; each slot is overwritten, with null too,
        // so nothing carries over.
        for (std::size_t k = 0; k < index.examCount(); ++k)
            records[k] = FirstEvalSect(index.find(k, studentIds[static_cast<std::size_t>(i)]), sectionId);
        averages[static_cast<std::size_t>(i)] = AcrossExamsAverage(records, index.exams());
    }
    OrderByAverage(averages, order.first(static_cast<std::size_t>(students)));
    return students;
}

int RankStudentsAcrossExams(const ListRegistry& lists, std::span<const int> examIds, std::span<const int> ownFlags,
                            std::span<const int> studentIds, std::span<int> order, int sectionId)
{
    // Leaves before the index is built, which would walk the sheets of each exam for nothing.
    if (std::min(studentIds.size(), order.size()) == 0) return 0;
    return RankStudentsAcrossExams(ExamRankingIndex(lists, examIds, ownFlags), studentIds, order, sectionId);
}

} // namespace zembrik
