#pragma once
// Booklet detection of an answer sheet, deep copies of exams and roster
// records for the editors, and whether a student takes an own exam.

#include "model/exam_links.h"
#include "model/list_registry.h"

namespace zembrik {

// 1-based position of the answer key that matches the most answers (the
// first of equals; 1 without keys). Only the first six keys count.
int DetectBookletSet(const Exam* exam, const Scan* scan);
// The same for a sheet that holds the questions of the sections a to b.
int DetectBookletSetInRange(const Exam* exam, const Scan* scan, int firstSectionId, int lastSectionId);
// The booklet a sheet is read in, and its key (null when the exam has none
// for it): the sheet's own booklet, or the one its answers match best when
// it has none. Writes nothing: page builds read sheets.
struct SheetBookletKey {
    int set = 0;
    const AnswerKey* key = nullptr;
};
SheetBookletKey BookletOfSheet(const Exam* exam, const Scan* sheet);

// Makes `target` a copy of the source's definition; its instances stay.
// The topic map comes from `buildTopicMap`, or without one from the
// program's topic trees.
void CopyExam(Exam* target, Exam* source, const TopicMapBuilder& buildTopicMap = {});
void CopyClass(Class* target, const Class* source);
void CopyTeacher(Teacher* target, const Teacher* source);
// A new student copied from the one in Students with that id, or null.
Student* CopyStudent(const ListRegistry& r, int studentId);
void CopyStudentValues(Student* target, const Student* source);

bool StudentTakesExam(const Student* student, int myExamId);

} // namespace zembrik
