#pragma once
// The two list pages as workbooks: the report catalogue (kind 8, each
// report's name in bold over its explanation) and the select list (kind 9,
// one row per choice), all on one sheet from row 2.

#include "exports/excel_screen/excel_export_frame.h"

namespace zembrik {

void WriteReportCatalogue(ExcelRun& run, const std::vector<const FrameModel*>& frames);
void WriteSelectList(ExcelRun& run, const std::vector<const FrameModel*>& frames);

ExcelExportOutcome ExportReportCatalogueToExcel(const ExcelExportEnv& env,
                                                const std::vector<const FrameModel*>& frames);
ExcelExportOutcome ExportSelectListToExcel(const ExcelExportEnv& env, const std::vector<const FrameModel*>& frames);

} // namespace zembrik
