#pragma once
// Score lists straight to PDF (kind 11 on exams not scored in the
// four-test format): one file per school with the score legend and the
// class, school and overall averages, the school's students ranked by the
// request's score type, and the school's classes compared by subsection
// and by topic when the exam and the options ask for them.

#include "exports/pdf_request/request_pdf_run.h"

namespace zembrik {

// The rules that turn the frames of one school's list into its document.
const PdfExporter& SchoolScoresExporter();

// The frames of one school's list, in document order; empty when the
// school does not exist.
std::vector<FrameModel> SchoolScoresFrames(const RequestPdfContext& context, Exam* exam, ExamInstance* instance,
                                           int schoolId, const std::vector<int>& studentIds,
                                           const ReportRequest& request);

// One file per school the request's school selector picks: one school
// (even without students), else the ticked (below 0) or listed (0) schools
// that have students. Nothing for an exam without an answer key.
std::vector<RequestPdfOutcome> MakeSchoolScoresPDFs(const RequestPdfContext& context, Exam* exam,
                                                    ExamInstance* instance, const ReportRequest& request);

} // namespace zembrik
