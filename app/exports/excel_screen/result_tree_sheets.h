#pragma once
// A student's results by subsection or by topic as a sheet of their own:
// the tree's visible nodes one per row, indented by level with their icons,
// and the grid's counts and percentages beside them.

#include "exports/excel_screen/excel_export_frame.h"
#include "report_model/frame_classes.h"

namespace zembrik {

// Appends the sheet (it stays the current one) for a frame_class::kShowSubsectResultsFrm
// or frame_class::kShowTopicResultsFrm frame, named `studentPart` and the kind's suffix;
// none for a tree that shows no row.
void WriteResultTreeSheet(ExcelRun& run, const FrameModel& frame, std::u16string_view studentPart);

// The student trees' node pictures: icons 1 to 7, none for the others.
QImage StudentTreeIcon(int index);

} // namespace zembrik
