#pragma once
// The order of a group of students over several exams: each student's
// Score in one section (0: the whole exam) averaged over the exams where it
// has one, lowest first. A national exam's -1 (the student does not qualify)
// is no result; a student without any result comes first, below every score.

#include "model/id_table.h"
#include "model/list_registry.h"

#include <span>
#include <vector>

namespace zembrik {

// Each exam's sheets by student, made once for the several rankings (one
// per section) of a build, from the sitting a report reads (SittingOf: the
// chosen one of its exam, else the first). `ownFlags[k]` non-zero: exam k is
// an own exam. Exams that do not resolve or have no instance are left out.
class ExamRankingIndex {
public:
    ExamRankingIndex(const ListRegistry& lists, std::span<const int> examIds, std::span<const int> ownFlags,
                     const ExamInstance* chosen = nullptr);
    std::size_t examCount() const { return sheets_.size(); }
    // The student's first sheet in exam k of the resolved ones, or null.
    const Eval* find(std::size_t k, int studentId) const;
    // The resolved exams, in the order of `find`'s k.
    std::span<const Exam* const> exams() const { return exams_; }

private:
    std::vector<IdTable<const Eval>> sheets_;
    std::vector<const Exam*> exams_;
};

// The average a student is ranked by: his computed Scores among `records`
// (his record of the ranked section in each of `exams`, null where he has
// none) averaged, or the lowest double when none is a score.
double AcrossExamsAverage(std::span<const EvalSect* const> records, std::span<const Exam* const> exams);
// Fills `order` (as many entries as `averages`) with indexes into
// `averages`, the lowest first; the averages are left in that order.
void OrderByAverage(std::span<double> averages, std::span<int> order);

// Fills `order` (as many entries as students) with indexes into
// `studentIds`, the lowest average first; returns the student count.
int RankStudentsAcrossExams(const ExamRankingIndex& index, std::span<const int> studentIds, std::span<int> order,
                            int sectionId);
// The same with an index made for this one call.
int RankStudentsAcrossExams(const ListRegistry& lists, std::span<const int> examIds, std::span<const int> ownFlags,
                            std::span<const int> studentIds, std::span<int> order, int sectionId);

} // namespace zembrik
