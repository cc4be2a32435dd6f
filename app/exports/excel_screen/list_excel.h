#pragma once
// The list pages on screen as workbooks: the class and school item analyses
// (kinds 2 and 16, answer cells in their screen colours; the school's with
// the class in a column of its own and a sheet per booklet), the question detail (kind 5, text
// lines on one sheet) and the student exam summary (kind 7, a sheet per
// student with the counts, nets, scores and orders as numbers, a score
// that was not computed in its words).

#include "exports/excel_screen/excel_export_frame.h"

namespace zembrik {

void WriteClassItemAnalysis(ExcelRun& run, const std::vector<const FrameModel*>& frames);
void WriteSchoolItemAnalysis(ExcelRun& run, const std::vector<const FrameModel*>& frames);
void WriteQuestionDetail(ExcelRun& run, const std::vector<const FrameModel*>& frames);
void WriteStudentExamSummary(ExcelRun& run, const std::vector<const FrameModel*>& frames);

ExcelExportOutcome ExportClassItemAnalysisToExcel(const ExcelExportEnv& env,
                                                  const std::vector<const FrameModel*>& frames);
ExcelExportOutcome ExportSchoolItemAnalysisToExcel(const ExcelExportEnv& env,
                                                   const std::vector<const FrameModel*>& frames);
ExcelExportOutcome ExportQuestionDetailToExcel(const ExcelExportEnv& env, const std::vector<const FrameModel*>& frames);
ExcelExportOutcome ExportStudentExamSummaryToExcel(const ExcelExportEnv& env,
                                                   const std::vector<const FrameModel*>& frames);

} // namespace zembrik
