#pragma once
// Registers the answer reports (item analysis, answer lists, exam
// statistics, question detail, difficulty) in the kind table, with their
// frames' drill-downs and the question detail's message boxes.

#include "reports/reports_tab.h"

namespace zembrik {

void RegisterAnswerReports(ReportsController& controller, const ReportsHost& host);

// Gives a frame of these reports its clicks (others go to the controller).
void WireAnswerReportFrame(ReportsController& controller, ReportFrame* frame);

} // namespace zembrik
