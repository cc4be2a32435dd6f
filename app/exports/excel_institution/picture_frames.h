#pragma once
// The question difficulty table, with each question's difficulty bar as a
// picture, and the exam statistics with the picture of its score bands.

#include "exports/excel_institution/export_state.h"

#include <QRect>

namespace zembrik {

void WriteDifficultyHeader(SheetExport& x, const FrameModel& frame);
void WriteDifficultyRow(SheetExport& x, const FrameModel& frame);
void WriteExamStats(SheetExport& x, const FrameModel& frame);

// The area of the statistics frame that holds the score bands: their bars,
// counts and captions.
QRect ScoreBandArea(const FrameModel& frame);

} // namespace zembrik
