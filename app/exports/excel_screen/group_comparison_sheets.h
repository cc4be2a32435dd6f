#pragma once
// A comparison frame (the classes of a school, or the schools, by topic or
// by subsection) as a sheet of its own: the shown tree nodes one per row
// with their icons, the question count and one percentage per compared
// group beside them.

#include "exports/excel_screen/excel_export_frame.h"

namespace zembrik {

// Whether the class is one of the four comparison frames.
bool IsGroupComparisonClass(std::string_view className);

// Appends the sheet (it stays the current one; run.row below its last row);
// none for a tree that shows no row.
void WriteGroupComparisonFrame(ExcelRun& run, const FrameModel& frame);

} // namespace zembrik
