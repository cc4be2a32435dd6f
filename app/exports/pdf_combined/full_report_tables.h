#pragma once
// The institution full report's own tables in a PDF: the exam statistics
// and the question difficulty list under the title of their part, each
// question row the destination of the comparison tables' question links.
// Its score list is the landscape one of the report on screen.

#include "exports/pdf_screen/pdf_export_frame.h"

namespace zembrik {

void AddFullDifficultyCaption(const FrameModel& frame, PdfExportState& state); // TQuestionDifficultyHeaderFrame
void AddFullDifficultyRow(const FrameModel& frame, PdfExportState& state);     // TQuestionDifficultyFrame
void AddFullExamStats(const FrameModel& frame, PdfExportState& state);         // TExamStatsFrame

} // namespace zembrik
