#pragma once
// The Excel exports of the report on screen for the kinds that span several
// exams or compare groups: the four-test national score list (19, and 4, 11
// and 14 on an exam scored that way), combined report cards (20), the
// multi-exam summary (21), comparisons (22), topic details (23, 24) and the
// combined TYT/AYT report (26).

#include "exports/excel_combined/excel_export_context.h"

// Its helpers share names with the other exports' own; they keep to this
// namespace.
namespace zembrik::combined_excel {

CombinedExcelResult ExportYGSScoresToExcel(const std::vector<const FrameModel*>& frames, const CombinedExcelHost& host);
CombinedExcelResult ExportCombinedStudentResultsToExcel(const std::vector<const FrameModel*>& frames,
                                                        const CombinedExcelHost& host);
CombinedExcelResult ExportCombinedExamSummaryToExcel(const std::vector<const FrameModel*>& frames,
                                                     const CombinedExcelHost& host);
CombinedExcelResult ExportComparisonToExcel(const std::vector<const FrameModel*>& frames,
                                            const CombinedExcelHost& host);
CombinedExcelResult ExportTopicDetailToExcel(const std::vector<const FrameModel*>& frames,
                                             const CombinedExcelHost& host);
CombinedExcelResult ExportCombinedTYTAYTToExcel(const std::vector<const FrameModel*>& frames,
                                                const CombinedExcelHost& host);

} // namespace zembrik::combined_excel
