#pragma once
// The four-test national score list of the combined family: the four-test
// list (kind 19, and kinds 4, 11 and 14 on such exams) writes all twenty
// score columns in small type and leaves the sizes as it set them; the
// institution full report (kind 15) writes the six score types, the four
// tests and the total, and gives the sizes back after each frame.

#include "exports/pdf_screen/ygs_score_tables.h"

namespace zembrik {

YgsTableLayout CombinedYgsLayout(const PdfExportState& state);

// The four tables' conversions on that layout.
void AddYgsRules(std::vector<FrameRule>& rules);

} // namespace zembrik
