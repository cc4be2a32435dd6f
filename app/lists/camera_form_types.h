#pragma once
// The answer-sheet form types the camera engine tries for a catalogue exam,
// in the order it tries them, from the exam's kind, question count and grade.

#include <array>
#include <vector>

namespace zembrik {

struct Exam;

// Every candidate code, in order; empty for more than 160 questions.
std::vector<int> CandidateFormTypes(int evaluation, int questions, int grade);

// The list the main window hands the camera engine: rebuilt from the exam's
// first answer key; an exam without a key leaves it as it was. All codes are
// kept (at most 40): how many the camera thread takes is its own matter.
void RebuildCameraFormTypes(const Exam& exam, std::array<int, 40>& codes, int& count);

// The same for an own exam, whose sheets come from a different set of forms.
std::vector<int> OwnExamFormTypes(int evaluation, int questions, int grade);
void RebuildOwnExamCameraFormTypes(const Exam& exam, std::array<int, 40>& codes, int& count);

} // namespace zembrik
