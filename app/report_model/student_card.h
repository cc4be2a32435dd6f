#pragma once
// The student report card: the key against the student's answers, the
// section breakdown beside the class, school and overall averages, the
// ranks and the score chart over the latest exams of the same kind.

#include "report_model/frame_model.h"
#include "report_model/key_readings.h"
#include "report_model/record_index.h"

#include "model/exam_records.h"
#include "model/roster_records.h"
#include "scoring/instance_evaluation.h"

namespace zembrik {

struct CardOptions {
    int showStudentOrders = 1;
    int showClassSchoolSuccess = 1;
    int AllowPercentageNets = 0;
    int showGraphics = 1;
    int userType = 0;
};

// The student's results over exams (CollectStudentExamResults), read for
// the chart; null or empty: the chart shows no points.
struct CardHistory {
    const StudentExamResults* results = nullptr;
    int count = 0;
};

// Fills the card. A sheet without a booklet shows in the one it reads as,
// and stays as read. `index` (of the sitting; null: its lists are walked) finds the
// group statistics. `own` tells whether the exam is an own exam (kept with its id).
// `keys` (null: none) reads the keys once for the cards of a page.
FrameModel FillStudentCard(int top, int left, const Eval* eval, const Scan* sheet, const Student* student,
                           const ExamInstance* instance, const Exam* exam, bool own, const CardOptions& options,
                           const CardHistory& history, const RecordIndex* index = nullptr, KeyReadings* keys = nullptr);

// The design height of the rank grid, by which the card shrinks when the
// ranks are hidden.
inline constexpr int kSuccessOrderGridHeight = 81;

// The answer table: a numbers row, then per section chunks of 25 questions
// as a key row over a marks row. Without `extraItems` every question shows
// as a multiple-choice one.
void FillCardAnswerGrid(GridModel& g, const Exam* exam, const AnswerKey* key, const Scan* sheet, bool extraItems,
                        KeyReadings* readings = nullptr);
// The score chart over the window of at most six results that ends with
// the card's sitting `instance` of `exam` (`options.showGraphics` 0 or below
// hides it). A score that was not computed gets no point.
void FillCardChart(ChartModel& c, const Exam* exam, const ExamInstance* instance, const Student* student,
                   const CardOptions& options, const CardHistory& history);

// The cards' grids and headings at their design places, and cell writes
// (grids grow when written past their size).
GridModel MakeCardGrid(std::string name, int x, int y, int w, int h, int cols, int rows, int colWidth, int rowHeight);
FrameItem CardHeading(std::string name, int x, int y, std::u16string caption, bool transparent);
void SetCardText(GridModel& g, int col, int row, std::u16string text);
void SetCardColored(GridModel& g, int col, int row, std::u16string text, FrameColor c);
// The score progress chart under a card, `w` wide at `y`.
ChartModel CardProgressChart(int y, int w, std::u16string overallTitle);
// The 1-based list position of the section with that id; 0 when none.
int CardSectionPosition(const Exam* exam, int sectionId);
// The sum of a grid's widths or heights.
int CardSum(const std::vector<int>& v);

// The text's first `n` UTF-16 units, not splitting a surrogate pair.
std::u16string FirstChars(std::u16string_view text, std::size_t n);

} // namespace zembrik
