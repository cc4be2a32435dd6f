#pragma once
// Registers the report cards (kind 3), the exam summary (7), the full
// reports (12, 15), the comparison (22) and the detail pages (23, 24) in
// the kind table, and places their frames with their clicks.

#include "reports/reports_tab.h"

#include "report_model/report_card_inputs.h"

namespace zembrik {

void RegisterCardReports(ReportsController& controller, const ReportsHost& host);

// Puts a page's frames on the report page and gives every frame its clicks;
// returns the position below the last one.
int PlaceCardReportFrames(ReportsController& controller, ReportPage* page, StackedPage frames);

} // namespace zembrik
