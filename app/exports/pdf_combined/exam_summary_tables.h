#pragma once
// The combined exam summary in a PDF: one table of the students, each row
// with the student's trend chart as a picture and the student's values
// over the exams as a nested table in the grid's own fonts.

#include "exports/pdf_screen/pdf_export_frame.h"

namespace zembrik {

void AddExamSummaryCaption(const FrameModel& frame, PdfExportState& state); // TCombinedExamSummaryHeaderFrame
void AddExamSummaryRow(const FrameModel& frame, PdfExportState& state);     // TCombinedExamSummaryFrame

} // namespace zembrik
