#pragma once
// The analysis pages on screen as workbooks: the item analysis (kind 1,
// two question frames side by side with their gauges as pictures), the
// exam statistics (kind 6, the table with the score distribution as a
// picture) and the question difficulty (kind 10, a row per question with
// its gauge as a picture).

#include "exports/excel_screen/excel_export_frame.h"

namespace zembrik {

void WriteItemAnalysis(ExcelRun& run, const std::vector<const FrameModel*>& frames);
void WriteExamStats(ExcelRun& run, const std::vector<const FrameModel*>& frames);
void WriteQuestionDifficulty(ExcelRun& run, const std::vector<const FrameModel*>& frames);

ExcelExportOutcome ExportItemAnalysisToExcel(const ExcelExportEnv& env, const std::vector<const FrameModel*>& frames);
ExcelExportOutcome ExportExamStatsToExcel(const ExcelExportEnv& env, const std::vector<const FrameModel*>& frames);
ExcelExportOutcome ExportQuestionDifficultyToExcel(const ExcelExportEnv& env,
                                                   const std::vector<const FrameModel*>& frames);

} // namespace zembrik
