#pragma once
// School item analyses straight to PDF (kind 16): per school one file, or
// one per answer-key set when the exam's booklets are separate question
// sets. Each section comes in blocks of up to 25 questions: a heading
// table, then an answer table whose first row holds the question numbers
// with their key letters and whose rows copy each student's coloured marks.

#include "exports/pdf_request/request_pdf_run.h"

namespace zembrik {

const PdfExporter& SchoolItemsExporter();

// The frames of one school's file for answer-key set `set` (0: the whole
// exam, on its first key). Empty when the school does not exist or the set
// has no key. Its rows find their pupils and classes through the context's
// index when it has one (IndexedContext).
std::vector<FrameModel> SchoolItemFrames(const RequestPdfContext& context, Exam* exam, ExamInstance* instance,
                                         int schoolId, const std::vector<int>& studentIds, int set);

// The key letter shown over question i (0-based over the whole exam) of
// set `set`: "BD" for a fill-in item, "AU" for an essay, else the letter of
// the set's key at the booklet position that holds i.
std::string ItemKeyMark(const Exam& exam, int set, int i);

// The files of the schools the request's school selector picks: one school
// (even without students), else the ticked (below 0) or the school
// selector's (0) schools that have students. Nothing without a key.
std::vector<RequestPdfOutcome> MakeSchoolItemAnalysisPDFs(const RequestPdfContext& context, Exam* exam,
                                                          ExamInstance* instance, const ReportRequest& request);

} // namespace zembrik
