#pragma once
// Student report cards in a PDF: each card header (TStReportsHdrFrm) ends
// the previous card and opens the next on a new page. Alone (kind 3) a card
// is a one-column table whose first row, the student's header, repeats on
// each of its pages; in the class full report it carries the anchor the
// score list's names lead to, and links back.

#include "exports/pdf_screen/pdf_export_frame.h"

namespace zembrik {

void AddReportCardHeader(const FrameModel& frame, PdfExportState& state); // TStReportsHdrFrm
// Opens a student table headed by the header's student table (kind 3).
void OpenCardTable(const FrameModel& header, PdfExportState& state);
// Puts the open card's table into its section (kind 3, after the walk and
// before each result tree).
void FinishReportCard(const FrameModel& unused, PdfExportState& state);

// The result card (TShowResultsSectionedFrm, TShowResultsSectionedYGSFrm):
// answer key, item breakdown, success order and chart, as card items.
void AddReportCardResults(const FrameModel& frame, PdfExportState& state);

} // namespace zembrik
