#pragma once
// The score list of the four-test national format: the averages heading
// with its score-type chooser, the averages rows of everyone, the schools
// and their classes, the students' heading and one row per student. The
// places follow the standard shape (tests 1-4; subsections 201-204,
// 301-302 and 401-403).

#include "report_model/score_list_pages.h"

#include <string>

namespace zembrik {

FrameModel FillYGSFooterFrame(int kind, int scoreType, int top, int left, const ReportRequest& request,
                              FrameColor colour, const Class* cls, const School* school, const Exam* exam);
FrameModel FillYGSHeaderFrame(int kind, int top, int left, const ReportRequest& request, FrameColor colour,
                              const Class* cls, const School* school, const Exam* exam);
// One student's row: six score types with orders, the tests and their
// subsections, the whole exam; never more than its 20 columns.
FrameModel FillYGSFrame(const ListRegistry& lists, int top, int left, const ReportRequest& request, FrameColor colour,
                        const Eval* eval, const Student* student, const Exam* exam, int userType);
// The averages of a class (when given), else a school, else everyone.
FrameModel FillYGSAvrgFrame(int top, int left, const ReportRequest& request, FrameColor colour, const Class* cls,
                            const School* school, const ExamInstance* instance, const Exam* exam, int userType);

// The request a click or the score-type chooser asks for; false when the
// item opens nothing.
bool YgsDrillDown(const FrameModel& frame, const std::string& item, ReportRequest& out);

// The whole page for a school and a class (either may be null).
std::vector<PageFrame> BuildYgsScoresPage(const ScoreListInputs& in, const ReportRequest& request, const School* school,
                                          const Class* cls, int top);
// Kinds 4, 11, 14 and 19 of a four-test exam: the classes or schools of the
// request's selector one below the other, or the one list.
std::vector<PageFrame> BuildYgsPageForRequest(const ScoreListInputs& in, const ReportRequest& request, int top);

} // namespace zembrik
