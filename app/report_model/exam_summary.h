#pragma once
// The student exam summary: per student a title block, the column heading
// and one row per exam result, oldest first, each row's exam name a link
// to that exam's statistics for the student's class.

#include "report_model/report_card_inputs.h"

#include <functional>
#include <string_view>
#include <vector>

namespace zembrik {

FrameModel FillStExamSummaryHdrFrm(int top, int left, const ReportTitleInfo& info, const FrameContext& context);
FrameModel FillStudentExamSummaryHeaderFrame(int top, int left, FrameColor colour, const Student& student,
                                             int userType);
// One result row; `eval` may be null or lack its whole-exam record (the row
// then keeps its design samples). `named` is the instance the result is
// from, which keeps rows of one exam's two sittings apart.
FrameModel FillStudentExamSummaryFrame(int top, int left, const ReportRequest& request, FrameColor colour,
                                       const Eval* eval, const Student& student, const ExamInstance* instance,
                                       const Exam& exam, const ExamInstance* named, int userType);

// Kind 7 for the request's student selector. Needs no exam.
StackedPage BuildStudentExamSummaryReport(const ReportInputs& in, const ReportRequest& request);

// The width in pixels a caption takes in a font, as the frames are drawn.
using CaptionWidth = std::function<int(const FontSpec& font, std::u16string_view text)>;
// Widens the score column of the page's caption and result rows to the
// widest score a row shows (a sum of weights can reach four figures), the
// columns after it moved right; nothing when every score fits.
void FitStudentExamSummaryScores(std::vector<PageFrame>& frames, const CaptionWidth& widthOf);

// The request a click on a row's exam name opens; false for other items.
bool ExamSummaryDrillDown(const FrameModel& frame, const std::string& item, ReportRequest& to);

} // namespace zembrik
