#pragma once
// The combined YGS+LYS report's frames: each title block starts a sheet;
// the averages heading, the averages rows, the column header and the
// student rows follow it, each in two sheet rows, over twelve score types.

#include "exports/excel_institution/export_state.h"

namespace zembrik {

void WriteCombinedTitle(SheetExport& x, const FrameModel& frame);
void WriteCombinedAveragesHeading(SheetExport& x, const FrameModel& frame);
void WriteCombinedAverages(SheetExport& x, const FrameModel& frame);
void WriteCombinedHeader(SheetExport& x, const FrameModel& frame);
void WriteCombinedRow(SheetExport& x, const FrameModel& frame);

} // namespace zembrik
