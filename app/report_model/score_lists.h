#pragma once
// The score lists' frames: the statistics heading, the averages rows of a
// class, a school or everyone, the column heading and one row per student.
// All four lay their values out on one column plan: a score column, then
// each section followed by its subsections, then the whole exam.

#include "report_model/frame_model.h"
#include "report_model/page_serials.h"
#include "report_model/record_index.h"

#include "model/exam_records.h"
#include "model/list_registry.h"
#include "model/roster_records.h"

#include <string>
#include <string_view>

namespace zembrik {

struct ScoreListOptions {
    int userType = 0;
    int AllowPercentageNets = 0;
};

// The heading over the student rows. `kept` is the drill-down template's kind.
FrameModel FillScoresHeaderFrame(int kept, int top, int left, const ReportRequest& request, FrameColor colour,
                                 const Class* cls, const School* school, const Exam* exam);
// The heading over the averages rows; `kind` is the list's report kind.
FrameModel FillScoresFooterFrame(int kind, int top, int left, const ReportRequest& request, FrameColor colour,
                                 const Class* cls, const School* school, const Exam* exam);
// One student's row. A sheet without a booklet shows in the one it reads as.
// `index` (of these lists; null: they are walked) finds the school and class.
FrameModel FillScoresFrame(const ListRegistry& lists, int scope, int top, int left, const ReportRequest& request,
                           FrameColor colour, const Eval* eval, const Scan* sheet, const Student* student,
                           const Exam* exam, const ScoreListOptions& options, const RecordIndex* index = nullptr);
// The averages of a class (when given), else of a school, else of everyone.
// `index` (of the sitting; null: its lists are walked) finds the records;
// the page's `serials` name the row.
FrameModel FillScoresAvrgFrame(PageSerials& serials, int top, int left, const ReportRequest& request, FrameColor colour,
                               const Class* cls, const School* school, const ExamInstance* instance, const Exam* exam,
                               const ScoreListOptions& options, const RecordIndex* index = nullptr);

// What a click on a score-list frame's item asks for; false when the item
// opens nothing. The frame's kept ids travel in its fields (ItemId class,
// ItemExtra school, ItemType level of an averages row).
bool ScoreListDrillDown(const FrameModel& frame, const std::string& item, ReportRequest& out);
// The same for a list whose student rows are of class `rowClass` and whose
// averages rows are of class `averagesClass`.
bool ScoreRowDrillDown(const FrameModel& frame, const std::string& item, std::string_view rowClass,
                       std::string_view averagesClass, ReportRequest& out);
// What every click of a score list passes on from the frame's request: the
// session, node, student, teacher, exam and sitting.
void KeepClickSelection(const ReportRequest& from, ReportRequest& to);

// "%<width>.<decimals>f" in every locale, padded with zeros when `zeros`.
std::u16string FixedNumber(double value, int width, int decimals, bool zeros = false);

// A student's score as the lists show it: zero-padded, with four decimals on
// the exams scored to four and three on the others.
std::u16string ListScoreNumber(const Exam& exam, double score);
// A student's whole-exam score on a list, whatever its sign; a score that
// was not computed shows the summaries' no-score words and takes no rank.
std::u16string ListScoreText(const Exam& exam, double score);

} // namespace zembrik
