#pragma once
// The bundle's report cards: each selected student's card laid straight
// into the bundle's sections, its title the anchor "grade_report_<id>"
// that the score lists' names lead to, the student's name leading back to
// "school_report_<id>", the exam and school texts to the statistics and the
// institution's list.

#include "exports/pdf_request/bundle_sections.h"

namespace zembrik {

// The title block of one card (a TStReportsHdrFrm) in a new section.
void AddBundleCardTitle(const FrameModel& header, PdfExportState& state);

// The cards of the request's student selector, as the report card PDF
// picks them; returns the last section index used.
int AddBundleReportCards(PdfExportState& state, const RequestPdfContext& context, Exam* exam, ExamInstance* instance,
                         bool own, const ReportRequest& request);

} // namespace zembrik
