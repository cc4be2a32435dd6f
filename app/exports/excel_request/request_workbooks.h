#pragma once
// Score lists and item analyses straight to workbooks for a queued request
// with the Excel flag: the same off-screen frames the request PDFs are made
// of, written by the screen exports' writers. One file per school (kind 11),
// one for the sitting (kind 14), one per school or per school and answer-key
// set (kind 16); the school's id (and the set) in the name keeps files made
// within one second apart.

#include "exports/excel_screen/excel_export_frame.h"
#include "exports/pdf_request/request_pdf_run.h"

#include <functional>
#include <vector>

namespace zembrik {

// Writes one workbook named `fileName` into the report folder with `body`
// over `frames` and ends in FinishExport; a failure, with `failureText`
// on the status bar, writes nothing.
ExportOutcome WriteRequestWorkbook(const RequestPdfContext& context, const std::vector<const FrameModel*>& frames,
                                   const std::string& fileName, const ExcelExportBody& body);

// "<title>_YYYYMMDD_HHMMSS[_id[_set]].xlsx".
std::string RequestWorkbookFileName(std::u16string_view title, const std::tm& when, std::optional<int> id = {},
                                    std::optional<int> set = {});

// Calls `write` with each school a request's school selector picks and its
// students: the school itself above 0, even without students; else the
// ticked (below 0) or listed (0) schools of the last select page that
// exist and have students.
void ForEachRequestSchool(const RequestPdfContext& context, int selector,
                          const std::function<void(int, const std::vector<int>&)>& write);

// Nothing for an exam without an answer key. A school picked alone gets its
// file even without students; in a list such a school is passed over.
std::vector<ExportOutcome> MakeSchoolScoresWorkbooks(const RequestPdfContext& context, Exam* exam,
                                                     ExamInstance* instance, const ReportRequest& request);
std::vector<ExportOutcome> MakeCoordScoresWorkbook(const RequestPdfContext& context, Exam* exam, ExamInstance* instance,
                                                   const ReportRequest& request);
// The score lists of an exam of the four-test national format, as its
// screen list shows them: one file per school the selector picks (kind
// 11), or one for the sitting (kind 14).
std::vector<ExportOutcome> MakeYgsSchoolScoresWorkbooks(const RequestPdfContext& context, Exam* exam,
                                                        ExamInstance* instance, const ReportRequest& request);
std::vector<ExportOutcome> MakeYgsCoordScoresWorkbook(const RequestPdfContext& context, Exam* exam,
                                                      ExamInstance* instance, const ReportRequest& request);
std::vector<ExportOutcome> MakeSchoolItemAnalysisWorkbooks(const RequestPdfContext& context, Exam* exam,
                                                           ExamInstance* instance, const ReportRequest& request);

} // namespace zembrik
