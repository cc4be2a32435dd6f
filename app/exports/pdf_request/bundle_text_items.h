#pragma once
// The bundle's text-items section: per school (and answer-key set) one
// document section holding the school's item analysis under its section
// title block. Each question's heading cell is the anchor "cItems_<n>" and
// leads to its difficulty row "qDiff_<n>"; each student's name leads to the
// student's card "grade_report_<id>".

#include "exports/pdf_request/bundle_sections.h"

namespace zembrik {

// The schools whose text items a bundle walks: those the request's school
// selector picks, as the school item analysis picks them; none without a key.
std::vector<int> TextItemSchoolIds(const RequestPdfContext& context, const Exam& exam, const ReportRequest& request);
// Each of them, a counted step; returns the last section index used.
int AddBundleTextItems(PdfExportState& state, const RequestPdfContext& context, Exam* exam, ExamInstance* instance,
                       const ReportRequest& request);

// One school, per set when the exam's booklets are separate sets.
int AddBundleSchoolTextItems(PdfExportState& state, const RequestPdfContext& context, Exam* exam,
                             ExamInstance* instance, const std::vector<int>& studentIds, int schoolId);

} // namespace zembrik
