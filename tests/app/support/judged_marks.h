#pragma once
// Every question of every sheet of the generated presets against the one
// judge of a question: a report surface hands over the marks it drew and
// each is compared with the mark the judge's verdict reads as.

#include "report_model/key_readings.h"

#include "model/exam_ptr.h"
#include "model/exam_records.h"
#include "model/roster_records.h"

#include <functional>
#include <ostream>
#include <utility>
#include <vector>

namespace zembrik {

struct QuestionVerdict;

// A mark as a reader of a report takes it: right, wrong, blank, an
// open-ended credit, or none. `credit` -1 with no kind: a cell drawn in no
// form the report uses.
struct JudgedMark {
    enum class Kind { None, Right, Wrong, Blank, Credit };
    Kind kind = Kind::None;
    int credit = 0;
    friend bool operator==(const JudgedMark&, const JudgedMark&) = default;
    friend void PrintTo(const JudgedMark& m, std::ostream* os);
};

// The mark a verdict reads as: a cancelled question that counts is right
// (an open-ended one too), one that counts for nobody shows nothing.
JudgedMark ExpectedMark(const QuestionVerdict& v);

// The marks a surface drew for one sheet, by the key position they stand for.
using DrawnMarks = std::vector<std::pair<int, JudgedMark>>;

struct JudgedSheet {
    Exam* exam = nullptr;
    ExamInstance* instance = nullptr;
    Scan* sheet = nullptr; // its booklet detected, with an answer key
    const Student* student = nullptr;
    bool firstOfExam = false;    // what a surface shares across an exam's sheets starts here
    KeyReadings* keys = nullptr; // the exam's, shared by its sheets as a page shares them
};

// Generates the reports, national and small presets in turn and hands every
// sheet of a known, scored student in each exam's first sitting to `draw`.
// Of each exam one sheet is drawn with half its answers and one with its
// first fill-in question cancelled by its key (both put back afterwards).
// Expects of each preset more than 100 marks and some past a cut sheet's
// end, and of them all some of a cancelled fill-in question.
void ExpectMarksOfTheJudge(const std::function<DrawnMarks(const JudgedSheet&)>& draw);

// A one-section exam of the given evaluation kind whose one key (booklet 1)
// cancels a multiple-choice, a fill-in and an open-ended question, followed
// by a multiple-choice question keyed 'A'.
ExamPtr CancelledItemsExam(int evaluation);

} // namespace zembrik
