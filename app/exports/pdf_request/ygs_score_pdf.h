#pragma once
// Score lists of exams scored in the four-test national format straight to
// PDF (kind 11): per school one landscape file with the score legend, the
// overall, school and class averages ranked by the request's score type,
// the school's students ranked the same way, and the school's classes
// compared by subsection and by topic when the exam and the options ask.

#include "exports/pdf_request/request_pdf_run.h"
#include "report_model/record_index.h"

#include <vector>

namespace zembrik {

const PdfExporter& YgsScoresExporter();

// The students of the instance's results who belong to the school (any
// school when its id is below 1), in the results' order.
std::vector<int> YgsSchoolStudentIds(const ExamInstance& instance, const School& school);

// The frames of one school's file, in document order, ranked as the page
// ranks them; `index` (made for the instance when missing) finds the rows'
// records.
std::vector<FrameModel> YgsScoresFrames(const RequestPdfContext& context, Exam* exam, ExamInstance* instance,
                                        const School& school, const std::vector<int>& studentIds,
                                        const ReportRequest& request, RecordIndexPtr index = nullptr);

// One school's file; nothing for an exam without an answer key.
std::optional<RequestPdfOutcome> MakeYGSScoresPDF(const RequestPdfContext& context, Exam* exam, ExamInstance* instance,
                                                  const ReportRequest& request, const School& school);

// The schools the request's school selector picks: one, the ticked (below
// 0) or the listed (0); ids that name no school are passed over.
std::vector<RequestPdfOutcome> MakeYGSScoresPDFs(const RequestPdfContext& context, Exam* exam, ExamInstance* instance,
                                                 const ReportRequest& request);

} // namespace zembrik
