#pragma once
// The institution full report's own tables in a PDF: the exam statistics
// and the question difficulty list under the title of their part, each
// question row the destination of the comparison tables' question links,
// and the ordinary score list in small type.

#include "exports/pdf_screen/pdf_export_frame.h"

namespace zembrik {

void AddFullDifficultyCaption(const FrameModel& frame, PdfExportState& state); // TQuestionDifficultyHeaderFrame
void AddFullDifficultyRow(const FrameModel& frame, PdfExportState& state);     // TQuestionDifficultyFrame
void AddFullExamStats(const FrameModel& frame, PdfExportState& state);         // TExamStatsFrame

void AddFullScoreStudentCaption(const FrameModel& frame, PdfExportState& state);  // TScoresHeaderFrame
void AddFullScoreStudentRow(const FrameModel& frame, PdfExportState& state);      // TScoresFrame
void AddFullScoreAveragesCaption(const FrameModel& frame, PdfExportState& state); // TScoresFooterFrame
void AddFullScoreAveragesRow(const FrameModel& frame, PdfExportState& state);     // TScoresAvrgFrame

} // namespace zembrik
