#include "scoring/exam_ranking.h"

#include "model/number_sorts.h"

#include <algorithm>
#include <vector>

namespace zembrik {

int RankStudentsAcrossExams(const ListRegistry& lists, std::span<const int> examIds, std::span<const int> ownFlags,
                            std::span<const int> studentIds, std::span<int> order, int sectionId)
{
    const int students = static_cast<int>(std::min(studentIds.size(), order.size()));
    if (students <= 0) return 0;
    std::vector<const ExamInstance*> instances;
    const std::size_t exams = std::min(examIds.size(), ownFlags.size());
    for (std::size_t k = 0; k < exams; ++k) {
        const Exam* exam = ownFlags[k] != 0 ? FindMyExam(lists, examIds[k]) : FindExam(lists, examIds[k]);
        if (exam != nullptr && exam->instances.head != nullptr) instances.push_back(exam->instances.head);
    }
    std::vector<double> averages(static_cast<std::size_t>(students), 0.0);
    for (int i = 0; i < students; ++i) {
        order[i] = i;
        double sum = 0.0;
        int count = 0;
        for (const ExamInstance* instance : instances) {
            const Eval* eval = FindEval(instance, studentIds[i]);
            if (eval == nullptr) continue;
            for (const EvalSect* r = eval->sections.head; r != nullptr; r = r->next) {
                if (r->SectionID != sectionId) continue;
                sum += r->Score;
                ++count;
                break;
            }
        }
        averages[i] = count > 0 ? sum / count : 0.0;
    }
    SortDoublesWithInts(averages.data(), students - 1, order.data());
    return students;
}

} // namespace zembrik
