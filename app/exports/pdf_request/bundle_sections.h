#pragma once
// Sections of a full-report bundle: one document that several sections fill
// in turn, joined by anchors and links. The bundle's state carries the
// running section index (`section`, the last document section filled);
// each section adds one before each block it places and returns the index
// of the last section it used, or the index unchanged when it adds nothing.
//
// Anchors: the exam statistics' title is named by the text of
// ("NoForm", "ReportItems", 4), each question-difficulty row "qDiff_<n>"
// (n running over the whole exam); the rows link to "cItems_<n>".

#include "exports/pdf_request/request_pdf_run.h"

namespace zembrik {

// A section's title block: the title (an anchor for the exam statistics
// and the score lists' titles), the exam text linked to the exam
// statistics, the school and class linked to the institution's score list.
// Opens the section's outer table, whose first row repeats on its pages.
void AddBundleSectionTitle(const FrameModel& header, PdfExportState& state);

// The exam statistics of the instance for the request's school, class and
// teacher (each only when its selector names one).
int AddBundleExamStats(PdfExportState& state, const RequestPdfContext& context, Exam* exam, ExamInstance* instance,
                       const ReportRequest& request);
int WriteBundleExamStats(PdfExportState& state, const RequestPdfContext& context, Exam* exam, ExamInstance* instance,
                         const Class* cls, const School* school, const Teacher* teacher);

// The question difficulty over the students of the request's school and
// class selectors, in the request's order: once per answer-key set when the
// exam's booklets are separate sets, else once in the first key's order.
int AddBundleQuestionDifficulty(PdfExportState& state, const RequestPdfContext& context, Exam* exam,
                                ExamInstance* instance, const ReportRequest& request);

} // namespace zembrik
