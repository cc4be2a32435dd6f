#pragma once
// Report cards straight to PDF (kind 3): one file holding the card of every
// student the request's student selector picks, in its order; each card
// starts a page under the repeated title and its student's header.

#include "exports/pdf_request/request_pdf_run.h"

#include <functional>

namespace zembrik {

// The cards' frames in document order: a student without a sheet, record
// or statistics in the instance gets none.
std::vector<FrameModel> StudentReportFrames(const RequestPdfContext& context, Exam* exam, ExamInstance* instance,
                                            bool own, const ReportRequest& request);
// The students whose cards the request's student selector picks, in order.
std::vector<int> StudentReportIds(const RequestPdfContext& context, const ReportRequest& request);
// The same a card at a time: `card` gets each student's frames, which go
// when it returns, so that a long run never holds them all. Each student is
// a counted step; with `ownCount` the dialog counts them toward their
// number, else toward the total of the walk they are part of.
void ForEachStudentReport(const RequestPdfContext& context, Exam* exam, ExamInstance* instance, bool own,
                          const ReportRequest& request, const std::function<void(std::vector<FrameModel>&)>& card,
                          bool ownCount = true);

// Writes and opens the file; a selection without cards still gives one.
RequestPdfOutcome MakeStudentReportsPDF(const RequestPdfContext& context, Exam* exam, ExamInstance* instance, bool own,
                                        const ReportRequest& request);

} // namespace zembrik
