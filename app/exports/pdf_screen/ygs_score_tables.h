#pragma once
// The YGS-format score list of the class full report in a PDF: the same two
// tables as the ordinary score list, on fixed columns for the six score
// types, the four sections and the total, with the bundle's links.

#include "exports/pdf_screen/pdf_export_frame.h"

namespace zembrik {

void AddYgsAveragesCaption(const FrameModel& frame, PdfExportState& state); // TYGSFooterFrame
void AddYgsAveragesRow(const FrameModel& frame, PdfExportState& state);     // TYGSAvrgFrame
void AddYgsStudentCaption(const FrameModel& frame, PdfExportState& state);  // TYGSHeaderFrame
void AddYgsStudentRow(const FrameModel& frame, PdfExportState& state);      // TYGSFrame

// The student rows' grid columns under the eleven captions: the score
// types, then each section's own column (its subsections are left out)
// and the total.
inline constexpr int kYgsRowColumns[11] = {0, 1, 2, 3, 4, 5, 6, 7, 12, 15, 19};

} // namespace zembrik
