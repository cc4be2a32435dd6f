#pragma once
// The score list of an exam scored in the YGS format: six score types and
// four tests with their total. Every screen row of values becomes two sheet
// rows, the values above and, smaller, the ranks or counts shown under them.

#include "exports/excel_institution/export_state.h"

namespace zembrik {

void WriteYgsFooter(SheetExport& x, const FrameModel& frame);
void WriteYgsAverages(SheetExport& x, const FrameModel& frame);
void WriteYgsHeader(SheetExport& x, const FrameModel& frame);
void WriteYgsRow(SheetExport& x, const FrameModel& frame);

} // namespace zembrik
