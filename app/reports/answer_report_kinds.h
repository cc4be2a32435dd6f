#pragma once
// Registers the answer reports (item analysis, answer lists, exam
// statistics, question detail, difficulty) in the kind table, with their
// frames' drill-downs and the question detail's message boxes.

#include "reports/reports_tab.h"

#include <vector>

class QWidget;

namespace zembrik {

void RegisterAnswerReports(ReportsController& controller, const ReportsHost& host);

// Gives a frame of these reports its clicks (others go to the controller).
void WireAnswerReportFrame(ReportsController& controller, ReportFrame* frame);

// A builder's messages to the user (what to choose first, what is missing):
// guidance, so with the information icon.
void ShowPageMessages(QWidget* parent, const std::vector<int>& messages);

} // namespace zembrik
