#pragma once
// The student exam summary in a PDF: per student a section with a small
// title table and a table of the student's exams.

#include "exports/pdf_screen/pdf_export_frame.h"

namespace zembrik {

void AddStudentSummaryTitle(const FrameModel& frame, PdfExportState& state);   // TStExamSummaryHdrFrm
void AddStudentSummaryCaption(const FrameModel& frame, PdfExportState& state); // TStudentExamSummaryHeaderFrame
void AddStudentSummaryRow(const FrameModel& frame, PdfExportState& state);     // TStudentExamSummaryFrame

} // namespace zembrik
