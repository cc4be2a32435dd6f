#pragma once
// The result frames of the combined, comparison and full reports in a PDF:
// a class against its school, the classes of a school, the schools of an
// institution. One table per frame: the nodes the tree shows, indented,
// with their icons, beside the grid's values in the grid's own fonts. The
// comparison report puts its frames into the section of the title above
// them; every other report opens a section per frame.

#include "exports/pdf_screen/pdf_export_frame.h"

namespace zembrik {

void AddClassSchoolResults(const FrameModel& frame, PdfExportState& state); // TShowCS*ResultsFrm
void AddComparisonResults(const FrameModel& frame, PdfExportState& state);  // TShowSchoolComp*, TShowCoordComp*

// The destination of a question's row in the difficulty list.
std::string QuestionRowAnchor(int number); // "qDiff_<n>"

} // namespace zembrik
