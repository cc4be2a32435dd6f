#pragma once
// The exam statistics in a PDF: the figures as a ruled table beside the
// score distribution chart, cut out of the frame's painting.

#include "exports/pdf_screen/pdf_export_frame.h"

namespace zembrik {

// The figures and the chart of a TExamStatsFrame; reads the frame only.
std::shared_ptr<pdf::RenderTable> BuildExamStatsTable(const FrameModel& frame, const pdf::PdfFontSet& fonts);
// Places it: after two empty lines in the current section, or in the next
// row of the bundle's section layout table.
void AddExamStats(const FrameModel& frame, PdfExportState& state); // TExamStatsFrame

} // namespace zembrik
