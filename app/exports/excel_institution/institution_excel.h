#pragma once
// The Excel button of the institution full report (kind 15) and of the
// combined YGS+LYS report (kind 18): the workbook of the report on screen is
// written to the log folder and opened with the desktop's program for it.

namespace zembrik {

class ReportsController;
struct ReportsHost;

void RegisterInstitutionExcelExports(ReportsController& controller, const ReportsHost& host);

} // namespace zembrik
