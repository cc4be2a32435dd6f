#pragma once
// How the 100 points of an own exam are spread: section weights (shares of
// the exam) and booklet A's question weights (shares of their section), the
// three policies that set them, and the rows the weights dialog shows.

#include "model/exam_lookups.h"
#include "model/exam_records.h"

#include <string>
#include <string_view>
#include <vector>

namespace zembrik {

enum WeightPolicy { kAllQuestionsEqual = 0, kAllSectionsEqual = 1, kUserDefined = 2 };

// Which policy the exam's weights follow (0.001 tolerance).
int CheckExamWeightPolicy(Exam* exam);
// Each applies its policy and carries booklet A's weights to the others.
void ApplyAllQuestionsEqual(Exam* exam);
void ApplyAllSectionsEqual(Exam* exam);
// `rows`: the 1-based section rows chosen; the points are shared equally.
void ApplySectionPoints(Exam* exam, double points, const std::vector<int>& rows);
// `questions`: the 1-based question numbers chosen; each gets `points`. With
// `autoFill` a section's rest goes to its unchosen valid questions. A section
// worth 0 points is left alone: its question shares cannot be derived.
void ApplyQuestionPoints(Exam* exam, double points, const std::vector<int>& questions, bool autoFill);
// After the section counts changed from `before`, booklet A's question
// weights add up to their section again: the policy they followed is
// applied to the counts now, and weights of the user's own are scaled within
// each section. An exam without question weights keeps none.
void ShareWeightsAfterCountChange(Exam* exam, const SectionCounts& before);

// The point edits: the last character typed goes when it is not a digit or '.'.
std::u16string FilterPointsText(std::u16string text);
// The points of an entered text: true only when the whole text (blanks
// around it allowed) is a number of 0 or more; "12a.5" is not.
bool ReadPointsText(std::u16string_view text, double& value);
// "%5.2f", locale-independent.
std::u16string FormatPoints(double value);
// The platform's float-to-text: up to 15 significant digits.
std::u16string FormatGeneral(double value);

struct WeightRow {
    int number = 0; // section row or question number; 0 on a total row
    std::u16string section;
    int within = 0;     // question number within the section; section rows: valid questions
    bool shown = true;  // false for a cancelled question
    double percent = 0; // 100 x w or 100 x q
    double points = 0;  // 100 x w or 100 x w x q
    bool total = false;
    bool correct = false; // total rows only
};

struct WeightLists {
    std::vector<WeightRow> sections; // ends with the total row
    std::vector<WeightRow> questions;
    bool apply = false;
};

WeightLists ArrangeLists(Exam* exam);

} // namespace zembrik
