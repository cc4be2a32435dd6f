#pragma once
// The frames of the combined national reports (YGS with LYS, TYT with
// AYT): their title blocks, the exam choice rows, the score-type selector
// with the averages rows, the column header and the student rows. Each
// pair of twins is one fill function with a flag.

#include "report_model/frame_model.h"
#include "report_model/page_serials.h"
#include "report_model/report_frames.h"

#include "model/id_table.h"
#include "model/list_registry.h"
#include "report_model/record_index.h"

#include <array>
#include <string>
#include <vector>

namespace zembrik {

// Which pair of twins: false YGS+LYS (kind 18), true TYT+AYT (kind 26).
struct CombinedShape {
    bool tytAyt = false;
    int kind = 18;
    int types = 12;      // score columns
    int firstIndex = 0;  // combined score index of the first column
    int choiceKind = 17; // the choice page's kind
};
CombinedShape CombinedShapeOf(bool tytAyt);
// The shape a report kind stands for: 26 and 27 TYT+AYT, others YGS+LYS.
CombinedShape CombinedShapeOfKind(int kind);
// The score type names in column order ("MF-1" ... / "SAY" ...).
const std::vector<std::u16string>& CombinedTypeNames(bool tytAyt);
// The combined score index of a sub-score type; -1 outside the shape's range.
int CombinedIndexOfType(const CombinedShape& shape, int subType);

// An exam id per `Evaluation` value; values outside the table are never
// used as an index: reads give 0 and writes are dropped.
// The exam chosen for each evaluation kind. A catalogue exam and an own
// exam may carry the same id, so the choice keeps which list it is from.
struct ExamChoiceTable {
    static constexpr int kSize = 21;
    std::array<int, kSize> ids{};
    std::array<bool, kSize> own{};
    int get(int evaluation) const;
    bool ownAt(int evaluation) const;
    void set(int evaluation, int examId, bool ownExam = false);
    // The chosen exam itself, from the list it was chosen in; null when none.
    Exam* exam(const ListRegistry& lists, int evaluation) const;
};

// Title block of kinds 18, 21 and 26; `columnCount` goes to the exporters.
FrameModel FillCombinedReportsHdrFrm(bool tytAyt, const ReportHeaderInfo& info, int left, int top, int columnCount);

// An exam choice row; its box is ticked when the table holds its exam.
FrameModel FillCombinedSelectFrame(bool tytAyt, const std::u16string& text, const Exam* exam,
                                   const ReportRequest& request, bool boxShown, int row, int left, int top,
                                   const ExamChoiceTable& choices);
// After the row's box changed: the other rows of the same class and
// `Evaluation` whose boxes must be unticked (indexes into `page`), and the
// table records a ticked row's exam. Unticking records nothing.
std::vector<std::size_t> ChoiceRowClicked(const std::vector<const FrameModel*>& page, const FrameModel& row,
                                          ExamChoiceTable& choices);
bool IsCombinedChoiceRow(const std::string& className);

// The score-type selector with the averages block's titles.
FrameModel FillCombinedFooterFrame(bool tytAyt, FrameColor colour, const ReportRequest& request, int left, int top,
                                   int subType, int kind);
// An averages row of a class (given), else a school (given), else everyone;
// named by the page's `serials`.
FrameModel FillCombinedAvrgFrame(PageSerials& serials, bool tytAyt, const ExamInstance* instance, const School* school,
                                 const Class* cls, FrameColor colour, int left, int top, int userType);
// The column header over the student rows.
FrameModel FillCombinedHeaderFrame(bool tytAyt, FrameColor colour, const ReportRequest& request, int left, int top,
                                   int kind);
// One student's row.
FrameModel FillCombinedRowFrame(bool tytAyt, const ListRegistry& lists, const Student& student, const Eval* eval,
                                FrameColor colour, const ReportRequest& request, int left, int top, int userType,
                                const RecordIndex* index = nullptr);

// The request a click or the selector asks for; false when it opens nothing.
bool CombinedDrillDown(const FrameModel& frame, const std::string& item, ReportRequest& out);

// First-match lookups made once for a build of many rows.
class EvalIndex {
public:
    explicit EvalIndex(const ExamInstance* instance);
    const Eval* find(int studentId) const;

private:
    IdTable<const Eval> map_;
};
class StudentIndex {
public:
    explicit StudentIndex(const ListRegistry& lists);
    const Student* find(int studentId) const;

private:
    IdTable<const Student> map_;
};

// A combined statistics record's block, or null.
const CombinedFigures* CombinedOf(const Eval* eval);
// True when the figures hold a score above 0 at an index of the shape.
bool HasCombinedScore(const CombinedShape& shape, const double (&values)[kCombinedScores]);

} // namespace zembrik
