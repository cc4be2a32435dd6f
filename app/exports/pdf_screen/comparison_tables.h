#pragma once
// The comparison frames in a PDF (a class against its school, the classes
// of a school, the schools of an institution): one table per frame on a
// page of its own, the tree's shown nodes beside the grid's values in the
// grid's fonts. In the class full report a school comparison's question
// rows lead to their difficulty rows.

#include "exports/pdf_screen/pdf_export_frame.h"

namespace zembrik {

void AddComparisonTable(const FrameModel& frame, PdfExportState& state); // TShowCS*, TShowSchoolComp*, TShowCoordComp*

} // namespace zembrik
