#pragma once
// The report catalogue (kind 8) and the selection lists (kind 9) in a PDF:
// plain lists of the page's rows, with no title block.

#include "exports/pdf_screen/pdf_export_frame.h"

namespace zembrik {

// Kind 8: the catalogue table, then each row's name and its explanation.
void BeginCatalogue(const FrameModel& unused, PdfExportState& state);
void AddCatalogueRow(const FrameModel& frame, PdfExportState& state); // TRootReportFrame
// Frames that a list passes over in silence.
void SkipFrame(const FrameModel& frame, PdfExportState& state);
// Kind 9: each row's name after an empty line, in its label's font.
void BeginSelectList(const FrameModel& unused, PdfExportState& state);
void AddSelectRow(const FrameModel& frame, PdfExportState& state); // TSelectItemFrame

} // namespace zembrik
