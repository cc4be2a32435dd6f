#pragma once
// The one entry that (re)computes an instance's statistics, the freshness
// check before a student's results are read, and a student's results over
// every exam.

#include "model/exam_records.h"
#include "scoring/scoring_context.h"

namespace zembrik {

// Prepares the exam's keys (valid counts, topic and subsection links) and
// runs the engine of the exam's kind. Returns the engine's result.
int EvaluateExamInstance(Exam* exam, ExamInstance* instance, int ownExamFlag, const ScoringContext& context);

// Every change of an instance's sheets calls this: it stamps LastModified
// and raises the in-memory revision, so the change counts even in the
// second of the last evaluation.
void MarkInstanceChanged(ExamInstance* instance, const ScoringContext& context);

// Evaluates the instance again when its statistics are older than its
// sheets; 1 when it did, 0 when they were fresh. A student that the last run
// of this session left out does not force another run.
int EnsureStudentStatisticsFresh(Exam* exam, ExamInstance* instance, const Student* student,
                                 const ScoringContext& context);

inline constexpr int kMaxStudentResults = 100;

struct StudentExamResults {
    Eval* evals[kMaxStudentResults] = {};
    Exam* exams[kMaxStudentResults] = {};
    int order[kMaxStudentResults] = {};    // entry indexes, oldest instance first
    int ownFlags[kMaxStudentResults] = {}; // 1: the entry is of an own exam
};

// The student's results in every exam of the class's grade (catalogue
// exams first, then own exams), evaluating stale instances first. A filter
// with the top bit set takes every kind, else only that Evaluation. At most
// 100 entries; returns their number.
int CollectStudentExamResults(const Student* student, StudentExamResults& out, int kindFilter, ListRegistry& lists,
                              const ScoringContext& context);

} // namespace zembrik
