#pragma once
// The question difficulty report in a PDF: one table of the header frame's
// captions and one row per question with its counts, each in its label's
// font (the key's count bold), and the difficulty gauge as a picture. In the
// class full report each row and its item analysis column link both ways.

#include "exports/pdf_screen/pdf_export_frame.h"

namespace zembrik {

void AddDifficultyCaption(const FrameModel& frame, PdfExportState& state); // TQuestionDifficultyHeaderFrame
void AddDifficultyRow(const FrameModel& frame, PdfExportState& state);     // TQuestionDifficultyFrame

} // namespace zembrik
