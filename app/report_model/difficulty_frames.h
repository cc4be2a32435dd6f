#pragma once
// The question difficulty page's frames: the column header with the order
// choice, and one row per question with its counts and difficulty bar.

#include "report_model/item_stats.h"
#include "report_model/report_frames.h"

namespace zembrik {

// Choice columns by grade: 3 up to grade 5, 4 up to grade 10, else 5.
int GradeChoiceCount(int grade);

// The order choice's items index the request's order field.
FrameModel FillQuestionDifficultyHeaderFrame(int booklet, int top, int left, const ReportRequest& request,
                                             FrameColor colour, const Exam& exam, int userType = 0);
FrameModel FillQuestionDifficultyFrame(int booklet, int top, int left, const ReportRequest& request,
                                       const ItemStats& row, const Exam& exam);

// The bar's colour for an easiness e: red below 0.2001, yellow below
// 0.6001, else lime.
FrameColor DifficultyBarColour(double easiness);

} // namespace zembrik
