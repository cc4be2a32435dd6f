#pragma once
// The list pages on screen as workbooks: the class item analysis (kind 2,
// answer cells in their screen colours), the question detail (kind 5, text
// lines on one sheet) and the student exam summary (kind 7, a sheet per
// student with the counts, nets, scores and orders as numbers).

#include "exports/excel_screen/excel_export_frame.h"

namespace zembrik {

void WriteClassItemAnalysis(ExcelRun& run, const std::vector<const FrameModel*>& frames);
void WriteQuestionDetail(ExcelRun& run, const std::vector<const FrameModel*>& frames);
void WriteStudentExamSummary(ExcelRun& run, const std::vector<const FrameModel*>& frames);

ExcelExportOutcome ExportClassItemAnalysisToExcel(const ExcelExportEnv& env,
                                                  const std::vector<const FrameModel*>& frames);
ExcelExportOutcome ExportQuestionDetailToExcel(const ExcelExportEnv& env, const std::vector<const FrameModel*>& frames);
ExcelExportOutcome ExportStudentExamSummaryToExcel(const ExcelExportEnv& env,
                                                   const std::vector<const FrameModel*>& frames);

} // namespace zembrik
