#pragma once
// The school and institution full reports (kinds 12 and 15): the score
// list, the exam statistics and the question difficulty, then for a school
// its classes' answer lists and every student's card, one under another.
// Each piece is the builder of its own report; none adds a frame of its own.

#include "report_model/report_card_inputs.h"

namespace zembrik {

// The request is rewritten in place (negative selectors become 0) and
// `in.listedIds` ends holding what the report listed: the school's students
// with a sheet, or the schools of the exam's level. The difficulty covers
// the request's school (all students for the institution), never what an
// earlier select page left behind.
StackedPage BuildSchoolFullReport(ReportInputs& in, Exam* exam, ExamInstance* instance, bool own,
                                  ReportRequest& request);
StackedPage BuildInstitutionFullReport(ReportInputs& in, Exam* exam, ExamInstance* instance, bool own,
                                       ReportRequest& request);

// Whether a school of that level's type takes an exam of grade `grade`; a
// school of no given level (type 0) takes every grade.
bool SchoolTakesGrade(int schoolType, int grade);

} // namespace zembrik
