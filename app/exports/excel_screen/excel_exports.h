#pragma once
// Gives the report kinds their Excel exports of the report on screen.

#include "exports/excel_screen/excel_export_frame.h"
#include "reports/reports_tab.h"

namespace zembrik {

// The window's state an export reads, at the moment of the click.
ExcelExportEnv ExcelEnvFromHost(const ReportsHost& host);

// Sets the Excel button's exporter of every kind built here.
void RegisterExcelExports(ReportsController& controller, const ReportsHost& host);

} // namespace zembrik
