#pragma once
// Puts a score list page's frames on the report page and wires their
// clicks: names, classes and schools open their lists or the student's
// card, the result trees' percentages open the detail reports.

#include "reports/report_page.h"
#include "reports/result_tree_view.h"

#include "report_model/report_spine.h"
#include "report_model/score_list_pages.h"

#include <functional>
#include <memory>
#include <vector>

namespace zembrik {

// Returns the position below the last frame (`start` when none).
int PlaceReportFrames(ReportPage* page, std::vector<PageFrame> frames, ReportSpine& spine, int start);

// The live tree and depth slider of each widget a result tree frame gets;
// a percentage cell queues its detail report on the spine.
std::function<void(ReportFrameWidget&)> ResultTreeParts(std::shared_ptr<ResultTree> tree, ReportSpine& spine);

// The detail report a result tree's cell opens, from the frame's request.
void FillTreeDrillDown(const ReportRequest& from, const CellTarget& target, ReportRequest& to);

} // namespace zembrik
