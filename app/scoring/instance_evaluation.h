#pragma once
// The one entry that (re)computes an instance's statistics, the freshness
// check before a student's results are read, and a student's results over
// every exam.

#include "model/exam_records.h"
#include "scoring/scoring_context.h"

#include <vector>

namespace zembrik {

// Prepares the exam's keys (valid counts, topic and subsection links) and
// runs the engine of the exam's kind. Returns the engine's result.
int EvaluateExamInstance(Exam* exam, ExamInstance* instance, int ownExamFlag, const ScoringContext& context);

// Every change of an instance's sheets calls this: it stamps LastModified
// and raises the in-memory revision, so the change counts even in the
// second of the last evaluation.
void MarkInstanceChanged(ExamInstance* instance, const ScoringContext& context);

// A student's first sheet and first statistics record in a sitting, as a
// walk of its lists from the head finds them; a caller that reads many
// students gives one that looks them up in constant time.
class GroupRecords;

class StudentRecordLookup {
public:
    virtual ~StudentRecordLookup() = default;
    virtual Scan* scanIn(const ExamInstance* instance, int studentId) const = 0;
    virtual Eval* evalIn(const ExamInstance* instance, int studentId) const = 0;
    // The first class of the id, as FindClass finds it.
    virtual Class* classOf(int classId) const = 0;
    // The sitting's group records by id; null: the lists are walked.
    virtual const GroupRecords* groupsIn(const ExamInstance* /*instance*/) const { return nullptr; }
    // The classes (classOf) of the sitting's whole-exam class records of one
    // school, in record order. This walks the records; a lookup that keeps
    // them by school answers without a walk per school.
    virtual std::vector<const Class*> recordedClassesIn(const ExamInstance* instance, int schoolId) const;
};

// Evaluates the instance again unless its statistics are current
// (StatisticsCurrent): 1 when it did, 0 when they were. A student that the
// last run left out does not force another run.
int EnsureStudentStatisticsFresh(Exam* exam, ExamInstance* instance, const Student* student,
                                 const ScoringContext& context);

// Parallel entries, as many as the student has results.
struct StudentExamResults {
    std::vector<Eval*> evals;
    std::vector<Exam*> exams;
    std::vector<ExamInstance*> instances; // the sitting each result is from
    std::vector<int> order;               // entry indexes, oldest instance first
    std::vector<int> ownFlags;            // 1: the entry is of an own exam
};

// The student's results in every exam of the class's grade (catalogue
// exams first, then own exams), evaluating stale instances first. A filter
// with the top bit set takes every kind, else only that Evaluation. Returns
// the number of entries. `lookup` (null: the lists are walked) finds the
// student's records.
int CollectStudentExamResults(const Student* student, StudentExamResults& out, int kindFilter, ListRegistry& lists,
                              const ScoringContext& context, const StudentRecordLookup* lookup = nullptr);

} // namespace zembrik
