#pragma once
// Small hand-made exams and sheets that show one rule each.

#include "model/exam_ptr.h"
#include "model/exam_records.h"

#include <string>
#include <vector>

namespace zembrik::test {

// An exam of one kind: sections of the given lengths (ids 1, 2, ...), and one
// key per text (booklets 1, 2, ...).
ExamPtr MakeExam(int evaluation, int numWpt, const std::vector<int>& sections, const std::vector<std::u16string>& keys);
// An instance of the exam with id `instanceId`.
ExamInstance* AddInstance(Exam* exam, int instanceId);
// A sheet of student `sid` in booklet `set`.
Scan* AddSheet(ExamInstance* instance, int sid, int set, std::u16string_view answers);
// An open-ended item at 1-based section position `index` with credits "100,75,50,25,0".
void AddEssay(Exam* exam, int section, int index, const char* credits = "100,75,50,25,0");
// A numeric fill-in item whose answer is `answer`; the sheet's answer when given.
void AddFib(Exam* exam, int section, int index, const char* answer);
void AddSheetFib(Scan* sheet, int section, int index, const char* answer);

} // namespace zembrik::test
