#pragma once
// The combined national score lists in a PDF (the four-test exam with its
// companions: twelve score types; the two newer exams: four): the averages
// table and the students' table. A student's name leads to the student's
// report card further on, and the card's name leads back to the row.

#include "exports/pdf_screen/pdf_export_frame.h"

namespace zembrik {

void AddCombinedAveragesCaption(const FrameModel& frame, PdfExportState& state); // TCombined*FooterFrame
void AddCombinedAveragesRow(const FrameModel& frame, PdfExportState& state);     // TCombined*AvrgFrame
void AddCombinedStudentCaption(const FrameModel& frame, PdfExportState& state);  // TCombined*HeaderFrame
void AddCombinedStudentRow(const FrameModel& frame, PdfExportState& state);      // TCombined*Frame

} // namespace zembrik
